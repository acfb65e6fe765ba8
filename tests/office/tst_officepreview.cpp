// The print preview on a screen: the office shows the document's window, switches it into its
// preview and back, and closes it; with the German language pack it speaks German.

#include "OfficeTestSupport.h"
#include "RawNames.h"

#include "automation/Error.h"
#include "office/writer/Application.h"
#include "util/PathBytes.h"
#include "word/Word.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using automation::Variant;
using namespace officetest;

namespace {

// The names of the mapped windows on the display, when xdotool is there to ask: as the window
// manager reads them, whether the office writes them as UTF-8 or as compound text.
std::optional<QString> windowList() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QStringLiteral("."), QStringLiteral("getwindowname"),
                   QStringLiteral("%@")});
    if (!xdotool.waitForFinished(10000))
        return std::nullopt;
    return windowNames(xdotool.readAllStandardOutput());
}

// The titles of the windows on the display as the window manager gets them, when xdotool is
// there to ask.
std::optional<QStringList> windowTitles() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("."),
                   QStringLiteral("getwindowname"), QStringLiteral("%@")});
    if (!xdotool.waitForFinished(10000))
        return std::nullopt;
    const QString text = windowNames(xdotool.readAllStandardOutput());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class OfficePreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void previewShownAndClosed();
    void previewOnAndOffOnABusyMachine();
    void previewSpeaksGerman();
    void foreignNameTitle();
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
    // The way out of the preview waits for what comes next; what comes is served as usual.
    QString pdf = m_dir.filePath(QStringLiteral("nach der Vorschau.pdf"));
    word::saveAs(document, pdf, word::wdFormatPDF);
    QVERIFY(pdfText(pdf).contains(QStringLiteral("KolventVorschau")));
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

void OfficePreviewTest::previewSpeaksGerman() {
    if (!QFileInfo::exists(
            QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/../share/registry/Langpack-de.xcd")))
        QSKIP("LibreOffice's German language pack (libreoffice-l10n-de) is not installed");
    if (!windowTitles())
        QSKIP("xdotool is not installed");
    // An English system: the office speaks German all the same.
    office::Options options;
    options.environment = {{QStringLiteral("LANGUAGE"), QStringLiteral("en_US:en")},
                           {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")},
                           {QStringLiteral("LC_ALL"), QString()},
                           {QStringLiteral("LC_MESSAGES"), QStringLiteral("C.UTF-8")}};
    Variant word = createWord(options);
    word::setVisible(word, true);
    word::open(word::documents(word), m_source);
    const Variant document = word::activeDocument(word);
    word::printPreview(document);
    // The documents are opened read-only, which the title says in the office's language.
    auto german = [] {
        const QStringList titles = windowTitles().value_or(QStringList());
        return std::any_of(titles.begin(), titles.end(), [](const QString& title) {
            return title.contains(QStringLiteral("Vorschau #1")) &&
                   title.contains(QStringLiteral("(Schreibgeschützt)"));
        });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(german(), qPrintable(windowTitles()->join(QLatin1Char('|'))), 10000);
    word::closePrintPreview(document);
    word::close(document, false);
    word::quit(word, false);
}

// The office titles its window after the file's URL; a name that is not UTF-8 reads there as
// the list shows it, not as URL escapes ("M%FCller").
void OfficePreviewTest::foreignNameTitle() {
    if (!windowTitles())
        QSKIP("xdotool is not installed");
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    const QByteArray source = dir.path() + "/Vorschau M\xFC"
                                           "ller.docx";
    QVERIFY(rawnames::writeRaw(source, fileContent(m_source)));
    Variant word = createWord();
    word::setVisible(word, true);
    word::open(word::documents(word), util::pathFromBytes(source));
    const Variant document = word::activeDocument(word);
    word::printPreview(document);
    auto readable = [] {
        const QStringList titles = windowTitles().value_or(QStringList());
        return std::any_of(titles.begin(), titles.end(), [](const QString& title) {
            return title.startsWith(QStringLiteral("Vorschau Müller.docx"));
        });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(readable(), qPrintable(windowTitles()->join(QLatin1Char('|'))),
                              10000);
    word::closePrintPreview(document);
    word::close(document, false);
    word::quit(word, false);
}

void OfficePreviewTest::cleanupTestCase() {
    QCOMPARE(officeChildren().size(), 0);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(OfficePreviewTest)
#include "tst_officepreview.moc"
