// The three runs from the main window on the real word processor: what a user gets.
#include "OfficeTestSupport.h"
#include "RawNames.h"
#include "TestWindow.h"

#include "framework/Application.h"
#include "office/writer/Application.h"
#include "util/PathBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace officetest;

namespace {

void registerOffice(automation::Registry& registry) {
    office::registerServer(registry);
}

// The files of folder as they are, PDFs apart: what a run must leave alone.
QHash<QString, FileState> sourcesState(const QString& folder) {
    auto state = folderState(folder);
    for (auto it = state.begin(); it != state.end();)
        it = it.key().endsWith(QLatin1String(".pdf")) ? state.erase(it) : std::next(it);
    return state;
}

// The PDF beside a source named by bytes: its last extension replaced.
QByteArray pdfBesideBytes(const QByteArray& source) {
    const qsizetype slash = source.lastIndexOf('/');
    const qsizetype dot = source.lastIndexOf('.');
    return (dot > slash ? source.left(dot) : source) + ".pdf";
}

// The text of a PDF whose name Qt cannot spell, read through a plain second name for it.
QString pdfTextOfBytes(const QByteArray& pdf) {
    QTemporaryDir plain;
    const QByteArray link = QFile::encodeName(plain.filePath(QStringLiteral("p.pdf")));
    if (::link(pdf.constData(), link.constData()) != 0)
        return {};
    return pdfText(QFile::decodeName(link));
}

struct RawState {
    QByteArray content;
    qint64 modified;
    bool operator==(const RawState&) const = default;
};

RawState rawState(const QByteArray& path) {
    struct stat st = {};
    ::stat(path.constData(), &st);
    return {rawnames::readRaw(path), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool readableText(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSurrogate() || c == QChar::ReplacementCharacter;
    });
}

} // namespace

class OfficeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfRun();
    void printRun();
    void previewRun();
    void badDocumentEndsTheRun();
    void officeKilledDuringRun();
    void foreignNamesPdfRun();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QStringList m_sources;
    QStringList m_markers;
};

void OfficeWindowTest::initTestCase() {
    framework::Application::installGermanTranslations(*qApp);
    QVERIFY(m_dir.isValid());
    DocumentMaker maker;
    const QStringList names = {"Angebot Nr #1 100%.docx", "Übersicht Müller.doc",
                               "Brief & Co.docx"};
    for (int i = 0; i < names.size(); ++i) {
        m_sources << m_dir.filePath(names[i]);
        m_markers
            << QStringLiteral("KolventMarke%1x%2").arg(i).arg(QDateTime::currentSecsSinceEpoch());
        maker.writeText(m_sources.last(), m_markers.last());
    }
}

void OfficeWindowTest::pdfRun() {
    const auto before = sourcesState(m_dir.path());
    TestWindow t(registerOffice);
    QVERIFY(t.window->hasWordSession());
    for (const QString& s : m_sources)
        t.window->AddFile(s);
    t.click("btPDF");
    QVERIFY2(t.dialogs.errors.isEmpty(), qPrintable(t.dialogs.errors.value(0).text));
    for (int i = 0; i < m_sources.size(); ++i)
        QVERIFY2(pdfText(pdfBeside(m_sources[i])).contains(m_markers[i]), qPrintable(m_sources[i]));
    QCOMPARE(sourcesState(m_dir.path()), before);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
    t.window.reset();
    QVERIFY(t.dialogs.errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
}

void OfficeWindowTest::printRun() {
    if (defaultPrinter().isEmpty())
        QSKIP("no default printer; scripts/services.sh start_print_queue sets up a PDF queue");
    const QString marker =
        QStringLiteral("Fensterdruck%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString source = m_dir.filePath(marker + QStringLiteral(" Brief.docx"));
    DocumentMaker().writeText(source, marker);
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    {
        TestWindow t(registerOffice);
        t.window->AddFile(source);
        t.click("btDruck");
        QVERIFY2(t.dialogs.errors.isEmpty(), qPrintable(t.dialogs.errors.value(0).text));
    }
    // cups-pdf names the printout after the job, that is the document.
    QElapsedTimer waited;
    waited.start();
    QString printed;
    while (printed.isEmpty() && waited.elapsed() < 60000) {
        for (const QFileInfo& info :
             QDir(cupsPdfFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            if (info.lastModified() >= started && info.fileName().contains(marker) &&
                pdfHasInk(info.filePath()))
                printed = info.filePath();
        if (printed.isEmpty())
            QTest::qWait(200);
    }
    QVERIFY2(!printed.isEmpty(), "no printout arrived from the default queue");
    QFile::remove(printed);
    QFile::remove(source);
}

void OfficeWindowTest::previewRun() {
    const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("no X display for the preview (KOLVENT_TEST_DISPLAY unset)");
    // The office shows its windows there; the test's own windows stay offscreen.
    qputenv("DISPLAY", display);
    const auto unset = qScopeGuard([] { qunsetenv("DISPLAY"); });
    TestWindow t(registerOffice);
    for (const QString& s : m_sources.mid(0, 2))
        t.window->AddFile(s);
    t.dialogs.confirmAnswers = {framework::Answer::Closed, framework::Answer::No};
    t.click("btVorschau");
    QVERIFY2(t.dialogs.errors.isEmpty(), qPrintable(t.dialogs.errors.value(0).text));
    QCOMPARE(t.dialogs.questions.size(), 2);
    // The session stays visible; a PDF run afterwards works in it.
    t.window->btLoeschen->click();
    t.window->AddFile(m_sources[2]);
    QFile::remove(pdfBeside(m_sources[2]));
    t.click("btPDF");
    QVERIFY2(t.dialogs.errors.isEmpty(), qPrintable(t.dialogs.errors.value(0).text));
    QVERIFY(pdfText(pdfBeside(m_sources[2])).contains(m_markers[2]));
}

// A document the office cannot open ends the run there, with a message that names it.
void OfficeWindowTest::badDocumentEndsTheRun() {
    const QString broken = m_dir.filePath(QStringLiteral("kaputt.docx"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArrayLiteral("PK\x03\x04 this is no document"));
    }
    const QString missing = m_dir.filePath(QStringLiteral("fehlt.docx"));
    for (const QString& bad : {broken, missing}) {
        for (const QString& s : m_sources)
            QFile::remove(pdfBeside(s));
        TestWindow t(registerOffice);
        t.window->AddFile(m_sources[0]);
        t.window->AddFile(bad);
        t.window->AddFile(m_sources[1]);
        t.click("btPDF");
        QCOMPARE(t.dialogs.errors.size(), 1);
        QVERIFY2(t.dialogs.errors[0].text.contains(bad), qPrintable(t.dialogs.errors[0].text));
        QVERIFY(QFile::exists(pdfBeside(m_sources[0])));
        QVERIFY(!QFile::exists(pdfBeside(bad)));
        QVERIFY(!QFile::exists(pdfBeside(m_sources[1])));
    }
    QFile::remove(broken);
}

// The offices killed in the middle of a PDF run: a document whose office dies under it ends the
// run with a clear text, one whose office died between documents is done in a fresh office;
// either way the PDFs there are the list's first and each whole, and the next run does all.
void OfficeWindowTest::officeKilledDuringRun() {
    // Enough documents that the run is still under way a moment after its first PDF.
    QStringList sources;
    QList<QString> markers;
    const QString folder = m_dir.filePath(QStringLiteral("Getötet"));
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < 12; ++i) {
        const QString copy = folder + QStringLiteral("/Akte %1.docx").arg(i);
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_sources[i % m_sources.size()], copy));
        sources << copy;
        markers << m_markers[i % m_sources.size()];
    }
    TestWindow t(registerOffice);
    for (const QString& s : sources)
        t.window->AddFile(s);
    // Beside the run, not from its messages: a run whose PDFs are all made ahead may not wait
    // for anything after its first.
    std::atomic<bool> stop = false;
    QList<pid_t> killed;
    bool lastBeforeKill = false;
    std::thread killer([&] {
        while (!stop && !QFile::exists(pdfBeside(sources[0])))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (stop)
            return;
        lastBeforeKill = QFile::exists(pdfBeside(sources.last()));
        killed = officeChildren();
        for (pid_t pid : killed)
            ::kill(pid, SIGKILL);
    });
    t.click("btPDF");
    stop = true;
    killer.join();
    QVERIFY(!killed.isEmpty());
    // Killed in the middle of the run.
    QVERIFY(!lastBeforeKill);
    // The PDFs there are the list's first, each whole.
    int done = 0;
    while (done < sources.size() && QFile::exists(pdfBeside(sources[done])))
        ++done;
    for (int i = 0; i < sources.size(); ++i) {
        if (i < done)
            QVERIFY(pdfText(pdfBeside(sources[i])).contains(markers[i]));
        else
            QVERIFY2(!QFile::exists(pdfBeside(sources[i])),
                     qPrintable(QStringLiteral("%1 after the missing %2").arg(i).arg(done)));
    }
    if (!t.dialogs.errors.isEmpty()) {
        QCOMPARE(t.dialogs.errors.size(), 1);
        const QString& text = t.dialogs.errors[0].text;
        QVERIFY2(text.contains(QStringLiteral("LibreOffice")), qPrintable(text));
        int named = int(sources.size());
        while (named > 0 && !text.contains(sources[named - 1] + QStringLiteral("“")))
            --named;
        QVERIFY2(named > 0, qPrintable(text));
        // The document whose office died under it, which has no PDF; or one before, done, whose
        // close (which the run does not wait for) that office did not finish, reported by the
        // office's next call.
        QVERIFY2(named - 1 <= done, qPrintable(QStringLiteral("%1 done: %2").arg(done).arg(text)));
        if (named - 1 < done)
            QVERIFY2(text.contains(QStringLiteral("geschlossen")), qPrintable(text));
    }
    // Gone, not left behind; the kernel may still be tearing a killed office down as the run
    // ends.
    for (pid_t pid : killed)
        QTRY_VERIFY_WITH_TIMEOUT(!officeChildren().contains(pid), 10000);

    const auto shown = t.dialogs.errors.size();
    t.click("btPDF");
    QVERIFY2(t.dialogs.errors.size() == shown, qPrintable(t.dialogs.errors.value(shown).text));
    for (int i = 0; i < sources.size(); ++i)
        QVERIFY(pdfText(pdfBeside(sources[i])).contains(markers[i]));
}

// Names from an old archive through a whole PDF run: found, opened, their PDFs written beside
// them under the same bytes, the sources left alone; an error names the file as it reads.
void OfficeWindowTest::foreignNamesPdfRun() {
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.path() + "/Ablage \xC4";
    QVERIFY(rawnames::makeFolder(root));
    QVERIFY(rawnames::makeFolder(root + "/Unter \xFC"));
    QList<QByteArray> sources;
    for (const auto& name : rawnames::foreignNames())
        sources << root + '/' + name.bytes;
    // Two documents of one name, and one below a folder of such a name.
    sources << root + "/Bericht \xE4.doc" << root + "/Bericht \xE4.docx"
            << root + "/Unter \xFC/Akte.docx";
    QHash<QByteArray, QString> markers;
    {
        DocumentMaker maker;
        QTemporaryDir plain;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            const QString suffix = QFile::decodeName(sources[i].mid(sources[i].lastIndexOf('.')));
            const QString written = plain.filePath(QString::number(i) + suffix);
            markers[sources[i]] = QStringLiteral("Fremdname%1x%2").arg(i).arg(::getpid());
            maker.writeText(written, markers[sources[i]]);
            QVERIFY(::rename(QFile::encodeName(written).constData(), sources[i].constData()) == 0);
        }
    }
    QHash<QByteArray, RawState> before;
    for (const QByteArray& source : sources)
        before[source] = rawState(source);

    TestWindow t(registerOffice);
    t.browser.answers = {util::pathFromBytes(root)};
    t.click("BtOrdnerDazu");
    // The two names that read alike are listed once.
    QCOMPARE(t.window->paths().size(), sources.size() - 1);
    t.click("btPDF");
    QVERIFY2(t.dialogs.errors.isEmpty(), qPrintable(t.dialogs.errors.value(0).text));
    QList<QByteArray> converted;
    for (const QString& path : t.window->paths())
        converted << util::pathToBytes(path);
    const QByteArray twin = *std::find_if(sources.cbegin(), sources.cend(), [&](const auto& s) {
        return !converted.contains(s) && !s.contains("Bericht");
    });
    // The other one of the two, in a run of its own.
    t.window->btLoeschen->click();
    t.window->AddFile(util::pathFromBytes(twin));
    t.click("btPDF");
    QVERIFY2(t.dialogs.errors.isEmpty(), qPrintable(t.dialogs.errors.value(0).text));
    converted << twin;

    for (const QByteArray& source : converted) {
        const QByteArray pdf =
            source.endsWith("Bericht \xE4.docx") ? source + ".pdf" : pdfBesideBytes(source);
        QVERIFY2(pdfTextOfBytes(pdf).contains(markers[source]),
                 pdf.toPercentEncoding("/ ").constData());
        QCOMPARE(rawState(source), before[source]);
    }
    QCOMPARE(converted.size(), sources.size());

    const QByteArray broken = root + "/Kaputt \xFC.docx";
    QVERIFY(rawnames::writeRaw(broken, "PK\x03\x04 this is no document"));
    t.window->btLoeschen->click();
    t.window->AddFile(util::pathFromBytes(broken));
    t.click("btPDF");
    QCOMPARE(t.dialogs.errors.size(), 1);
    const QString text = t.dialogs.errors[0].text;
    QVERIFY2(text.contains(QStringLiteral("Ablage Ä/Kaputt ü.docx")) && readableText(text),
             qPrintable(text));
    QVERIFY(!rawnames::existsRaw(pdfBesideBytes(broken)));
}

void OfficeWindowTest::cleanupTestCase() {
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_MAIN(OfficeWindowTest)
#include "tst_officewindow.moc"
