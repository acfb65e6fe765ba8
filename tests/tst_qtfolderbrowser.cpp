#include "ActiveWindow.h"
#include "RawNames.h"

#include "framework/QtFolderBrowser.h"
#include "util/PathBytes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Ends the modal dialog on screen once control is back in its event loop, so that a failed check
// cannot leave it open.
void closeModalLater(bool accept) {
    QTimer::singleShot(0, [accept] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            accept ? dialog->accept() : dialog->reject();
    });
}

// Closes the dialog should it never report, so that the test fails instead of hanging.
class Watchdog {
public:
    Watchdog() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { closeModalLater(false); });
        m_timer.start(10000);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestQtFolderBrowser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void titleAboveTheFolderView();
    void foreignFolderName();

private:
    QTemporaryDir m_dir;
};

void TestQtFolderBrowser::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Ablage/Unterordner")));
}

void TestQtFolderBrowser::choice_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("expectChosen");
    QTest::newRow("accepted") << true << true;
    QTest::newRow("cancelled") << false << false;
}

// The chooser reports once it is up; a selection made then is what OK returns.
void TestQtFolderBrowser::choice() {
    QFETCH(bool, accept);
    QFETCH(bool, expectChosen);

    const QString folder = m_dir.path() + QStringLiteral("/Ablage");
    QWidget owner;
    owner.show();
    int notifications = 0;
    QFileDialog* shown = nullptr;
    framework::QtFolderBrowser browser;
    const Watchdog watchdog;
    const QString chosen = browser.browse(
        &owner, QStringLiteral("Ordner wählen"), [&](util::FolderBrowserWindow& window) {
            ++notifications;
            closeModalLater(accept);
            shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            QVERIFY(shown->isVisible());
            QCOMPARE(shown->parentWidget(), &owner);
            QCOMPARE(shown->fileMode(), QFileDialog::Directory);
            QVERIFY(shown->testOption(QFileDialog::ShowDirsOnly));
            window.setSelection(folder);
            QCOMPARE(QDir(shown->directory()).canonicalPath(), QDir(folder).canonicalPath());
        });
    QCOMPARE(notifications, 1);
    QVERIFY(shown);
    QCOMPARE(chosen.isEmpty(), !expectChosen);
    if (expectChosen)
        QCOMPARE(QDir(chosen).canonicalPath(), QDir(folder).canonicalPath());
}

void TestQtFolderBrowser::titleAboveTheFolderView() {
    const QString title = QStringLiteral("Bitte wählen Sie den Ordner mit den Dokumenten aus");
    bool checked = false;
    framework::QtFolderBrowser browser;
    const Watchdog watchdog;
    browser.browse(nullptr, title, [&](util::FolderBrowserWindow&) {
        closeModalLater(false);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        const auto label = std::find_if(labels.cbegin(), labels.cend(),
                                        [&](const QLabel* l) { return l->text() == title; });
        QVERIFY(label != labels.cend());
        QVERIFY((*label)->isVisible());
        const auto* view = dialog->findChild<QSplitter*>();
        QVERIFY(view);
        QVERIFY2((*label)->geometry().bottom() < view->geometry().top(), "not above the view");
        // A row of its own: the dialog's other parts are moved, not covered.
        for (const QWidget* other : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != *label && other->isVisible() && !other->isWindow())
                QVERIFY2(!(*label)->geometry().intersects(other->geometry()),
                         qPrintable(other->objectName()));
        }
        checked = true;
    });
    QVERIFY(checked);
}

// Qt neither lists nor opens a folder whose name is not UTF-8; preselected, or typed as the list
// would show it, it is confirmed all the same and comes back as its own bytes.
void TestQtFolderBrowser::foreignFolderName() {
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    const QByteArray upper = dir.path() + "/Archiv \xC4";
    const QByteArray lower = upper + "/Akten \xFC";
    QVERIFY(rawnames::makeFolder(upper));
    QVERIFY(rawnames::makeFolder(lower));
    QVERIFY(rawnames::makeFolder(dir.path() + "/Anderes"));
    // Looks alike to Qt, and sorts after the first.
    const QByteArray twin = dir.path() + "/Archiv \xD6";
    QVERIFY(rawnames::makeFolder(twin));
    const struct {
        QByteArray folder;
        QString typed;
    } cases[] = {{upper, {}}, {lower, {}}, {twin, {}}, {upper, QStringLiteral("Archiv Ä")}};
    for (const auto& c : cases) {
        framework::QtFolderBrowser browser;
        const Watchdog watchdog;
        const QString chosen = browser.browse(
            nullptr, QStringLiteral("Ordner wählen"), [&](util::FolderBrowserWindow& window) {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                // As on a desktop, where the name field has the focus by now.
                setActiveWindowForTest(dialog);
                name->setFocus();
                QTRY_VERIFY(name->hasFocus());
                if (c.typed.isEmpty()) {
                    window.setSelection(util::pathFromBytes(c.folder));
                } else {
                    dialog->setDirectory(QFile::decodeName(dir.path()));
                    name->setText(c.typed);
                }
                // Confirmed with the button, as a user does: Qt would grey it for such a folder.
                QTimer::singleShot(300, dialog, [dialog] {
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    QPushButton* confirm =
                        buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                    QVERIFY(confirm);
                    QVERIFY(confirm->isEnabled());
                    QTest::mouseClick(confirm, Qt::LeftButton);
                });
            });
        QCOMPARE(util::pathToBytes(chosen), c.folder);
    }
}

QTEST_MAIN(TestQtFolderBrowser)
#include "tst_qtfolderbrowser.moc"
