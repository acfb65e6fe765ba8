#include "RawNames.h"
#include "TestWindow.h"

#include "framework/Application.h"
#include "util/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// "< Ordner wählen": every .doc of the tree, then every .docx, each through the list's add.
class TestFolderImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    void importsDocBeforeDocx() {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/x.docx");
        touch(root + "/Alt/y.doc");
        touch(root + "/Brief.doc");
        touch(root + "/Alt/Brief.doc");
        touch(root + "/Alt/.versteckt.doc");
        touch(root + "/notiz.txt");
        TestWindow t;
        t.browser.answers = {root};
        t.click("BtOrdnerDazu");
        QCOMPARE(t.browser.titles, QStringList{"Word-Dateien wählen"});
        QCOMPARE(t.items(), (QStringList{"Brief.doc", "y.doc", "x.docx"}));
        QCOMPARE(t.window->paths(),
                 (QStringList{root + "/Brief.doc", root + "/Alt/y.doc", root + "/x.docx"}));
        QCOMPARE(t.window->LbDateiZahl->text(), QStringLiteral("3"));
        QVERIFY(t.window->btDruck->isEnabled());
    }

    void cancelAndEmptyTreeChangeNothing() {
        QTemporaryDir dir;
        touch(dir.path() + "/a/b/liesmich.txt");
        TestWindow t;
        t.browser.answers = {QString(), dir.path()};
        t.click("BtOrdnerDazu");
        t.click("BtOrdnerDazu");
        QVERIFY(t.window->paths().isEmpty());
        QCOMPARE(t.window->LbDateiZahl->text(), QStringLiteral("000"));
        QVERIFY(!t.window->btLoeschen->isEnabled());
    }

    // Names from old archives: listed as they read, kept as the bytes they are. Of two names that
    // read alike the first found is listed, as for any two equal display names.
    void foreignNames() {
        const rawnames::RawDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = dir.path() + "/Ablage \xC4";
        QVERIFY(rawnames::makeFolder(root));
        QHash<QString, QList<QByteArray>> byDisplay;
        for (const auto& name : rawnames::foreignNames()) {
            QVERIFY(rawnames::writeRaw(root + '/' + name.bytes));
            byDisplay[name.display] << root + '/' + name.bytes;
        }
        TestWindow t;
        t.browser.answers = {util::pathFromBytes(root)};
        t.click("BtOrdnerDazu");

        const QStringList items = t.items();
        QCOMPARE(QSet<QString>(items.cbegin(), items.cend()),
                 QSet<QString>(byDisplay.keyBegin(), byDisplay.keyEnd()));
        QCOMPARE(items.size(), byDisplay.size());
        for (int i = 0; i < items.size(); ++i) {
            const QByteArray bytes = util::pathToBytes(t.window->paths()[i]);
            QVERIFY2(byDisplay[items[i]].contains(bytes), bytes.toPercentEncoding().constData());
            QVERIFY(rawnames::existsRaw(bytes));
        }
        QCOMPARE(t.window->LbDateiZahl->text(), QString::number(byDisplay.size()));
    }

    // The chooser opens at the folder picked last; after a cancel, at none.
    void preselection() {
        QTemporaryDir dir;
        TestWindow t;
        t.browser.answers = {dir.path(), QString(), dir.path(), dir.path()};
        for (int i = 0; i < 5; ++i)
            t.click("BtOrdnerDazu");
        QCOMPARE(t.browser.preselections,
                 (QStringList{QString(), dir.path(), QString(), dir.path(), dir.path()}));
    }
};

QTEST_MAIN(TestFolderImport)
#include "tst_folderimport.moc"
