// The print preview on a screen: the office shows the document's window, switches it into its
// preview and back, and closes it.

#include "OfficeTestSupport.h"

#include "automation/Error.h"
#include "word/Word.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using automation::Variant;
using namespace officetest;

namespace {

// The names of the mapped top-level windows on the display, when xwininfo is there to ask.
std::optional<QString> windowList() {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

} // namespace

class OfficePreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void previewShownAndClosed();
    void previewOnAndOffOnABusyMachine();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_source;
};

void OfficePreviewTest::initTestCase() {
    const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("KOLVENT_TEST_DISPLAY is not set (scripts/services.sh starts an X server)");
    // The server decides between a visible and a headless office by this.
    qputenv("DISPLAY", display);
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath(QStringLiteral("Vorschau #1 Übersicht.docx"));
    DocumentMaker().writeText(m_source, QStringLiteral("KolventVorschau"));
}

void OfficePreviewTest::previewShownAndClosed() {
    Variant word = createWord();
    word::setVisible(word, true);
    word::open(word::documents(word), m_source);
    const Variant document = word::activeDocument(word);

    // The server itself verifies each switch and fails the call when the view did not change.
    word::printPreview(document);
    if (const auto windows = windowList()) {
        QTRY_VERIFY_WITH_TIMEOUT(windowList()->contains(QStringLiteral("Vorschau #1")), 10000);
    }
    // A second request while in the preview leaves it there.
    word::printPreview(document);
    word::closePrintPreview(document);
    word::close(document, false);
    if (const auto windows = windowList()) {
        QTRY_VERIFY_WITH_TIMEOUT(!windowList()->contains(QStringLiteral("Vorschau #1")), 10000);
    }
    // Preview calls on a closed document fail instead of acting on another one.
    QVERIFY_THROWS_EXCEPTION(automation::Error, word::printPreview(document));
    word::quit(word, false);
}

void OfficePreviewTest::previewOnAndOffOnABusyMachine() {
    // Two processes that keep both cores busy, as a compile or a virus scan would: the view
    // switches take their time, and the moments in between get longer.
    QList<QProcess*> busy;
    const auto stop = qScopeGuard([&] {
        for (QProcess* p : busy) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
    });
    for (int i = 0; i < 2; ++i) {
        busy << new QProcess;
        busy.last()->start(QStringLiteral("sh"),
                           {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        QVERIFY(busy.last()->waitForStarted());
    }
    Variant word = createWord();
    word::setVisible(word, true);
    for (int round = 1; round <= 25; ++round) {
        // As a preview run does it: a document opened, previewed, left and closed each round.
        word::open(word::documents(word), m_source);
        const Variant document = word::activeDocument(word);
        word::printPreview(document);
        word::closePrintPreview(document);
        if (round % 5 == 0) {
            // And the same document switched to and fro a few times in a row.
            for (int again = 0; again < 3; ++again) {
                word::printPreview(document);
                word::closePrintPreview(document);
            }
        }
        word::close(document, false);
    }
    word::quit(word, false);
}

void OfficePreviewTest::cleanupTestCase() {
    QCOMPARE(officeChildren(), QList<pid_t>());
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(OfficePreviewTest)
#include "tst_officepreview.moc"
