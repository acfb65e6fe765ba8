// Printing through the system's default printer: a PDF queue (cups-pdf), whose output the test
// reads back, and no printer at all.

#include "OfficeTestSupport.h"
#include "PdfLayout.h"
#include "WordXml.h"

#include "automation/Error.h"
#include "office/writer/Application.h"
#include "word/Word.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using automation::Variant;
using namespace officetest;

namespace {

void printDocument(const Variant& word, const QString& source) {
    word::setVisible(word, true);
    word::open(word::documents(word), source);
    const Variant document = word::activeDocument(word);
    word::printOut(document, false);
    word::close(document, false);
}

} // namespace

class OfficePrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printReachesDefaultPrinter();
    void noPrinterFailsTheCall();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_source;
    QString m_marker;
};

void OfficePrintTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Unique per run, so an older printout in the output folder cannot pass for this one.
    m_marker = QStringLiteral("KolventDruck%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The printed PDF carries no text to read back, but the queue names it after the job, i.e.
    // the document's name. Set in a font the machine lacks, it shows the page in its stand-in.
    m_source = m_dir.filePath(QStringLiteral("Druck %1 #1 Übersicht.docx").arg(m_marker));
    WordXml document;
    document.font = QStringLiteral("Aptos");
    document.body = paragraph(m_marker);
    writeFile(m_source, docx(document));
}

void OfficePrintTest::printReachesDefaultPrinter() {
    const QString printer = defaultPrinter();
    if (printer.isEmpty())
        QSKIP("no default printer; scripts/services.sh start_print_queue sets up a PDF queue");
    const QString folder = cupsPdfFolder();
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    Variant word = createWord();
    printDocument(word, m_source);
    word::quit(word, false);

    // The queue converts and writes asynchronously.
    QElapsedTimer waited;
    waited.start();
    bool found = false;
    QStringList fonts;
    while (!found && waited.elapsed() < 60000) {
        const auto entries = QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        for (const QFileInfo& info : entries) {
            if (info.lastModified() >= started && info.fileName().contains(m_marker) &&
                pdfHasInk(info.filePath())) {
                found = true;
                fonts = pdfFonts(info.filePath());
                QFile::remove(info.filePath());
            }
        }
        if (!found)
            QTest::qWait(200);
    }
    QVERIFY2(
        found,
        qPrintable(
            QStringLiteral("no printout with the marker in %1 (printer %2)").arg(folder, printer)));
    // Paper gets the fonts the PDF export gets.
    QVERIFY2(fonts.size() == 1 && fonts.first().startsWith(QLatin1String("KolventFreeSans")),
             qPrintable(fonts.join(QLatin1Char(' '))));
}

void OfficePrintTest::noPrinterFailsTheCall() {
    // An office that cannot reach any print server has no printer at all.
    office::Options options;
    options.environment = {
        {QStringLiteral("CUPS_SERVER"), m_dir.filePath(QStringLiteral("kein-cups.sock"))}};
    Variant word = createWord(options);
    try {
        printDocument(word, m_source);
        QFAIL("printed without a printer");
    } catch (const automation::Error& e) {
        QVERIFY2(
            e.text().startsWith(
                QStringLiteral("Das Dokument „%1“ kann nicht gedruckt werden: ").arg(m_source)),
            qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("kein Drucker")), qPrintable(e.text()));
    }
    word::quit(word, false);
}

void OfficePrintTest::cleanupTestCase() {
    QCOMPARE(officeChildren().size(), 0);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(OfficePrintTest)
#include "tst_officeprint.moc"
