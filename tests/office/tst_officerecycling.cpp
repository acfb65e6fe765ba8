// An office is replaced by a fresh one between documents once it has grown or aged, and nobody
// notices: every document is done in one office from Open to Close, every PDF is its own
// source's, and a fresh office that cannot start fails the next call as a dead one does.

#include "OfficeTestSupport.h"
#include "TestWindow.h"

#include "office/process/Uno.h"
#include "office/writer/Application.h"
#include "word/Word.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include <csignal>

using automation::Variant;
using namespace officetest;

namespace {

// The UNO pipe an office of ours listens on, from its command line.
office::Options recycling(double growth, int documents, unsigned long long bytes = 0) {
    office::Options options;
    options.recycling.growth = growth;
    options.recycling.documents = documents;
    options.recycling.bytes = bytes;
    return options;
}

} // namespace

class OfficeRecyclingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recyclesBetweenDocuments_data();
    void recyclesBetweenDocuments();
    void deadSuccessorIsNotUsed();
    void previewRecyclesBetweenDocuments();
    void freshOfficeThatCannotStart();

private:
    QTemporaryDir m_dir;
    QStringList m_sources;
    QStringList m_markers;
};

void OfficeRecyclingTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    DocumentMaker maker;
    for (int i = 0; i < 8; ++i) {
        // Each its own text, one in the older format.
        const QString marker = QStringLiteral("KolventFrisch%1").arg(QChar(u'A' + i));
        const QString path =
            m_dir.filePath(QStringLiteral("Akte %1.%2").arg(i + 1).arg(i == 5 ? "doc" : "docx"));
        QString text;
        for (int line = 0; line < 30 * (i + 1); ++line)
            text += QStringLiteral("%1 Zeile %2 des Dokuments.\n").arg(marker).arg(line);
        maker.writeText(path, text);
        m_sources << path;
        m_markers << marker;
    }
}

void OfficeRecyclingTest::recyclesBetweenDocuments_data() {
    QTest::addColumn<double>("growth");
    QTest::addColumn<int>("documents");
    QTest::addColumn<unsigned long long>("bytes");
    QTest::addColumn<bool>("recycles");
    // The run's next documents loaded, and their PDFs made, ahead in a second office: an
    // office then always holds the next document when the run closes one.
    QTest::addColumn<bool>("ahead");
    // Any growth over what it held after its first document is past the bound.
    QTest::newRow("memory past the bound") << 1.0 << 0 << 0ull << true << false;
    // Any office holds more than a megabyte.
    QTest::newRow("memory past a size") << 0.0 << 0 << (1ull << 20) << true << false;
    QTest::newRow("every second document") << 0.0 << 2 << 0ull << true << false;
    QTest::newRow("recycling off") << 0.0 << 0 << 0ull << false << false;
    QTest::newRow("memory past a size, loaded ahead") << 0.0 << 0 << (1ull << 20) << true << true;
    QTest::newRow("every second document, loaded ahead") << 0.0 << 2 << 0ull << true << true;
    QTest::newRow("recycling off, loaded ahead") << 0.0 << 0 << 0ull << false << true;
}

void OfficeRecyclingTest::recyclesBetweenDocuments() {
    QFETCH(double, growth);
    QFETCH(int, documents);
    QFETCH(unsigned long long, bytes);
    QFETCH(bool, recycles);
    QFETCH(bool, ahead);
    for (const QString& s : m_sources)
        QFile::remove(pdfBeside(s));
    office::Options options = recycling(growth, documents, bytes);
    if (ahead)
        options.offices = 2;
    Variant word = createWord(options);
    if (ahead)
        word::lookahead(word, m_sources);
    QList<pid_t> offices;
    QSet<pid_t> distinct;
    for (const QString& source : m_sources) {
        word::open(word::documents(word), source);
        const QList<pid_t> opened = officesHolding(source);
        QCOMPARE(opened.size(), 1);
        const Variant document = word::activeDocument(word);
        QString out = pdfBeside(source);
        word::saveAs(document, out, word::wdFormatPDF);
        // The document's office stays from Open to Close.
        QCOMPARE(officesHolding(source), opened);
        word::close(document, false);
        if (offices.isEmpty() || offices.last() != opened.first())
            offices << opened.first();
        distinct << opened.first();
    }
    if (ahead)
        word::lookahead(word, {});
    word::quit(word, false);
    word = {};
    for (int i = 0; i < m_sources.size(); ++i) {
        const QString text = pdfText(pdfBeside(m_sources[i]));
        for (int j = 0; j < m_markers.size(); ++j)
            QVERIFY2(text.contains(m_markers[j]) == (i == j), qPrintable(m_sources[i]));
    }
    if (recycles)
        QVERIFY2(distinct.size() >= 3,
                 qPrintable(QStringLiteral("%1 offices").arg(distinct.size())));
    else if (ahead)
        QCOMPARE(distinct.size(), 2);
    else
        QCOMPARE(offices.size(), 1);
    // The recycled offices ended as well, none left behind.
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
    QCOMPARE(sessionFolders(), QStringList());
}

void OfficeRecyclingTest::deadSuccessorIsNotUsed() {
    // Two documents before the sixth, the successor starts beside the office; it dies before
    // it would take over, and a fresh office takes its place.
    for (const QString& s : m_sources)
        QFile::remove(pdfBeside(s));
    Variant word = createWord(recycling(0.0, 6));
    pid_t current = -1;
    for (int i = 0; i < m_sources.size(); ++i) {
        word::open(word::documents(word), m_sources[i]);
        const QList<pid_t> opened = officesHolding(m_sources[i]);
        QCOMPARE(opened.size(), 1);
        const Variant document = word::activeDocument(word);
        QString out = pdfBeside(m_sources[i]);
        word::saveAs(document, out, word::wdFormatPDF);
        word::close(document, false);
        if (i == 3) {
            current = opened.first();
            // The successor has been forked; it is an office once it has started.
            QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 2, 5000);
            QList<pid_t> offices = officeChildren();
            offices.removeAll(current);
            QCOMPARE(::kill(offices.first(), SIGKILL), 0);
        }
        if (i == 6)
            QVERIFY(opened.first() != current);
    }
    word::quit(word, false);
    word = {};
    for (int i = 0; i < m_sources.size(); ++i)
        QVERIFY2(pdfText(pdfBeside(m_sources[i])).contains(m_markers[i]), qPrintable(m_sources[i]));
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
}

void OfficeRecyclingTest::previewRecyclesBetweenDocuments() {
    const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("KOLVENT_TEST_DISPLAY is not set (scripts/services.sh starts an X server)");
    qputenv("DISPLAY", display);
    Variant word = createWord(recycling(0.0, 1));
    word::setVisible(word, true);
    QList<pid_t> offices;
    for (int i = 0; i < 3; ++i) {
        word::open(word::documents(word), m_sources[i]);
        const QList<pid_t> opened = officesHolding(m_sources[i]);
        QCOMPARE(opened.size(), 1);
        const Variant document = word::activeDocument(word);
        // The server fails the call when the view does not change.
        word::printPreview(document);
        // While the user looks at it, its office stays.
        QTest::qWait(200);
        QCOMPARE(officesHolding(m_sources[i]), opened);
        word::closePrintPreview(document);
        QCOMPARE(officesHolding(m_sources[i]), opened);
        word::close(document, false);
        offices << opened.first();
    }
    word::quit(word, false);
    word = {};
    qunsetenv("DISPLAY");
    QCOMPARE(QSet<pid_t>(offices.begin(), offices.end()).size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
}

void OfficeRecyclingTest::freshOfficeThatCannotStart() {
    // An office reached through a link that the test takes away once the first one runs. Its
    // profile template is its own (tied to the program folder): kept out of the user's cache.
    QTemporaryDir programs;
    const OwnProfileCache cache;
    const QString bin = programs.filePath(QStringLiteral("soffice.bin"));
    QVERIFY(QFile::link(QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/soffice.bin"), bin));
    office::Options options = recycling(0.0, 3);
    options.programDir = programs.path();
    for (const QString& s : m_sources)
        QFile::remove(pdfBeside(s));
    TestWindow t([&](automation::Registry& r) { office::registerServer(r, options); });
    QVERIFY(t.window->hasWordSession());
    t.window->AddFile(m_sources[0]);
    t.click("btPDF");
    QCOMPARE(t.dialogs.errors.size(), 0);
    QVERIFY(QFile::remove(bin));

    // The third document of this run is the office's third: it is recycled after it, and
    // neither its successor nor a fresh one can start.
    t.window->btLoeschen->click();
    for (int i = 1; i < 5; ++i)
        t.window->AddFile(m_sources[i]);
    t.click("btPDF");
    QCOMPARE(t.dialogs.errors.size(), 1);
    QCOMPARE(t.dialogs.errors.first().text,
             QStringLiteral("Die Dokumentliste ist nicht verfügbar: LibreOffice kann nicht "
                            "gestartet werden: „%1“ fehlt oder ist nicht ausführbar.")
                 .arg(bin));
    for (int i = 0; i < 3; ++i)
        QVERIFY(pdfText(pdfBeside(m_sources[i])).contains(m_markers[i]));
    QVERIFY(!QFile::exists(pdfBeside(m_sources[3])));
    QVERIFY(!QFile::exists(pdfBeside(m_sources[4])));
    QCOMPARE(tempFiles(m_dir.path()), QStringList());

    // Once the office is there again, the next run gets one.
    QVERIFY(QFile::link(QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/soffice.bin"), bin));
    t.click("btPDF");
    QCOMPARE(t.dialogs.errors.size(), 1);
    for (int i = 1; i < 5; ++i)
        QVERIFY(pdfText(pdfBeside(m_sources[i])).contains(m_markers[i]));
    t.window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
}

QTEST_MAIN(OfficeRecyclingTest)
#include "tst_officerecycling.moc"
