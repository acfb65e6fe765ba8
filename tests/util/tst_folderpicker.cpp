/*
 * Checks which folder a FolderPicker preselects, returns and remembers over a series of browses,
 * with no dialog shown. Each data row is a script of browses that lifecycle() plays through a
 * single picker, so what one browse leaves behind shapes the next. The scripted browser takes one
 * step per call, notifies the picker as often as the step says and records the selections it
 * receives. Those records and LastFolder() are then compared with the row.
 */
#include "util/FolderPicker.h"

#include <QObject>
#include <QTest>

namespace {

// An aggregate, so {"/d"} means the folder was picked after one notification.
struct Browse {
    QString answer; // empty: cancelled
    int notifications = 1;
};

// Plays the scripted browses and records what each was asked to select.
class ScriptedBrowser final : public util::FolderBrowser {
public:
    explicit ScriptedBrowser(QList<Browse> script)
        : m_script(std::move(script)) {}

    QString browse(QObject* owner, const QString& title,
                   const std::function<void(util::FolderBrowserWindow&)>& notify) override {
        owners << owner;
        titles << title;
        // Each call uses up one step, and takeFirst() needs a non-empty list, so a script must
        // hold as many steps as there are SelectFolder() calls.
        const Browse step = m_script.takeFirst();
        // A new window per browse keeps the selections of different browses apart.
        Window window;
        for (int i = 0; i < step.notifications; ++i)
            notify(window);
        // Added even when nothing was selected, so that the index in selections stays the number
        // of the browse.
        selections << window.selected;
        return step.answer;
    }

    QList<QObject*> owners;
    QStringList titles;
    QList<QStringList> selections; // per browse, every setSelection in order

private:
    struct Window final : util::FolderBrowserWindow {
        void setSelection(const QString& path) override { selected << path; }
        QStringList selected;
    };
    QList<Browse> m_script;
};

} // namespace

// The script column holds Browse values inside a QVariant.
Q_DECLARE_METATYPE(Browse)

class TestFolderPicker : public QObject {
    Q_OBJECT

private slots:
    void lifecycle_data();
    void lifecycle();
    void ownerAndTitleReachTheBrowser();
};

void TestFolderPicker::lifecycle_data() {
    QTest::addColumn<QList<Browse>>("script");
    QTest::addColumn<QList<QStringList>>("selections");
    QTest::addColumn<QString>("lastFolder");

    // The inner {} is the first browse's empty selection list: with no earlier pick there is
    // nothing to preselect.
    QTest::newRow("first use") << QList<Browse>{{"/d"}} << QList<QStringList>{{}} << "/d";
    QTest::newRow("opens at the last pick")
        << QList<Browse>{{"/d"}, {"/e"}, {"/f"}} << QList<QStringList>{{}, {"/d"}, {"/e"}} << "/f";
    QTest::newRow("picking the same folder again")
        << QList<Browse>{{"/d"}, {"/d"}, {""}} << QList<QStringList>{{}, {"/d"}, {"/d"}} << "";
    QTest::newRow("cancel forgets")
        << QList<Browse>{{"/d"}, {""}} << QList<QStringList>{{}, {"/d"}} << "";
    // The cancelled second browse clears the memory, so the third gets no selection; its pick "/e"
    // is then preselected in the fourth.
    QTest::newRow("after a cancel no preselection")
        << QList<Browse>{{"/d"}, {""}, {"/e"}, {"/f"}} << QList<QStringList>{{}, {"/d"}, {}, {"/e"}}
        << "/f";
    // The second browse notifies three times, yet "/d" may be selected only once, or a later
    // notification would undo what the user has chosen meanwhile.
    QTest::newRow("only the first notification selects")
        << QList<Browse>{{"/d", 1}, {"/e", 3}} << QList<QStringList>{{}, {"/d"}} << "/e";
    // 1 + 300 + 10 = 311 characters with a non-ASCII letter near the end, so a shortened or
    // re-encoded path would be noticed.
    const QString longPath = u'/' + QString(300, u'x') + QString::fromUtf8("/Übersicht");
    QTest::newRow("long path kept whole")
        << QList<Browse>{{longPath}, {""}} << QList<QStringList>{{}, {longPath}} << "";
}

void TestFolderPicker::lifecycle() {
    QFETCH(QList<Browse>, script);
    QFETCH(QList<QStringList>, selections);
    QFETCH(QString, lastFolder);

    ScriptedBrowser browser(script);
    util::FolderPicker picker(browser);
    QCOMPARE(picker.LastFolder(), QString());
    // The picker lives through the whole script; a new one per step would have no last folder to
    // offer.
    for (const Browse& step : script)
        QCOMPARE(picker.SelectFolder(nullptr, QStringLiteral("Ordner")), step.answer);
    QCOMPARE(browser.selections, selections);
    QCOMPARE(picker.LastFolder(), lastFolder);
}

void TestFolderPicker::ownerAndTitleReachTheBrowser() {
    ScriptedBrowser browser({{"/d"}});
    util::FolderPicker picker(browser);
    // Only the pointer is passed on and compared, so a plain QObject will do as owner.
    QObject owner;
    picker.SelectFolder(&owner, QStringLiteral("Bitte wählen Sie den Ordner aus"));
    QCOMPARE(browser.owners, QList<QObject*>{&owner});
    QCOMPARE(browser.titles, QStringList{QStringLiteral("Bitte wählen Sie den Ordner aus")});
}

QTEST_GUILESS_MAIN(TestFolderPicker)
#include "tst_folderpicker.moc"
