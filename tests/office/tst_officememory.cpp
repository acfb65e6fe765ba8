// A document on which the office grows without bound: the office is ended at once, the run
// reports that document and ends there, and no other office is given it in the same run.
#include "OfficeTestSupport.h"
#include "OfficeWindow.h"

#include "office/calls/MemoryWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace officetest;
using Clock = MemorySampler::Clock;

namespace {

constexpr unsigned long long MB = 1ull << 20;
// The tests' ceiling lies this far below what a plain office reaches on the greedy document
// (LibreOffice 25.2 about 1.4 GB, 7.4 about 0.8 GB): far above what the two offices of a run hold
// at rest (about 500 MB and 400 MB), within reach of the office that works on the document.
constexpr unsigned long long belowPlain = 150 * MB;
// More than the two offices of a run hold at rest.
constexpr unsigned long long atRest = 500 * MB;

// Counts the offices of this process that open the file; with kill, it also kills each, as the
// kernel's out-of-memory killer ends an office that grows on a document.
class Openers {
public:
    Openers(const QString& path, bool kill)
        : m_path(QFileInfo(path).canonicalFilePath())
        , m_kill(kill)
        , m_thread([this] { loop(); }) {}
    ~Openers() {
        m_stop = true;
        m_thread.join();
    }
    QSet<pid_t> offices() const {
        std::lock_guard lock(m_mutex);
        return m_offices;
    }

private:
    void loop() {
        QList<pid_t> offices;
        for (int round = 0; !m_stop; ++round) {
            if (round % 20 == 0)
                offices = officeChildren();
            for (const pid_t pid : offices) {
                const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
                for (const QString& fd :
                     fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
                    if (QFile::symLinkTarget(fds.filePath(fd)) != m_path)
                        continue;
                    if (m_kill)
                        ::kill(pid, SIGKILL);
                    std::lock_guard lock(m_mutex);
                    m_offices.insert(pid);
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const QString m_path;
    const bool m_kill;
    mutable std::mutex m_mutex;
    QSet<pid_t> m_offices;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

std::unique_ptr<TestWindow> windowWithCeiling(int offices, unsigned long long bytes) {
    return std::make_unique<TestWindow>([=](automation::Registry& registry) {
        office::Options options;
        options.offices = offices;
        options.memory.bytes = bytes;
        office::registerServer(registry, options);
    });
}

} // namespace

class OfficeMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void plainOfficeOutgrowsTheCeiling();
    void greedyDocumentEndsTheRun_data();
    void greedyDocumentEndsTheRun();
    void officeDiesUnderTheDocument_data();
    void officeDiesUnderTheDocument();

private:
    void removePdfs();

    QTemporaryDir m_dir;
    QStringList m_ordinary;
    QStringList m_markers;
    QString m_greedy;
    unsigned long long m_ceiling = 0;
};

void OfficeMemoryTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    for (const char* name : {"Brief 1", "Brief 2", "Brief 4"}) {
        const QString marker = QStringLiteral("KolventSpeicher%1").arg(m_ordinary.size() + 1);
        WordXml document;
        document.body = paragraph(marker);
        m_ordinary << m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".docx"));
        m_markers << marker;
        writeFile(m_ordinary.last(), docx(document));
    }
    m_greedy = m_dir.filePath(QStringLiteral("Bilder 3.docx"));
    writeFile(m_greedy, greedyDocument(3));
}

void OfficeMemoryTest::init() {
    removePdfs();
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 10000);
}

void OfficeMemoryTest::removePdfs() {
    for (const QString& s : m_ordinary + QStringList{m_greedy})
        QFile::remove(pdfBeside(s));
}

// Control: an office with nothing to bound it grows on the document, well past the ceiling the
// tests then set.
void OfficeMemoryTest::plainOfficeOutgrowsTheCeiling() {
    MemorySampler memory;
    {
        PlainOffice office;
        try {
            office.open(m_greedy);
        } catch (const std::exception&) {
            // Whether it gives up on the pictures or not, it grew on them.
        }
    }
    qInfo("a plain office on the document held %llu MB at most", memory.peak() / MB);
    QVERIFY2(memory.peak() > atRest + belowPlain, qPrintable(QString::number(memory.peak() / MB)));
    m_ceiling = memory.peak() - belowPlain;
}

void OfficeMemoryTest::greedyDocumentEndsTheRun_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("offices");
    QTest::newRow("PDF, loaded and exported ahead") << "btPDF" << 2;
    QTest::newRow("PDF, one office") << "btPDF" << 1;
    QTest::newRow("print, loaded ahead") << "btDruck" << 2;
    QTest::newRow("preview, loaded ahead") << "btVorschau" << 2;
}

void OfficeMemoryTest::greedyDocumentEndsTheRun() {
    QFETCH(QString, button);
    QFETCH(int, offices);
    const bool print = button == QLatin1String("btDruck");
    const bool preview = button == QLatin1String("btVorschau");
    if (print && defaultPrinter().isEmpty())
        QSKIP("no default printer; scripts/services.sh start_print_queue sets up a PDF queue");
    const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY");
    if (preview && display.isEmpty())
        QSKIP("KOLVENT_TEST_DISPLAY is not set (scripts/services.sh starts an X server)");
    // The office shows the preview there; the test's own windows stay offscreen.
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    const auto restoreDisplay = qScopeGuard([&] { qputenv("DISPLAY", ownDisplay); });
    if (preview)
        qputenv("DISPLAY", display);
    const QStringList list{m_ordinary[0], m_ordinary[1], m_greedy, m_ordinary[2]};
    std::optional<PrintJobNames> jobs;
    if (print)
        jobs.emplace();
    if (!m_ceiling)
        QSKIP("no ceiling: the control did not run");
    const unsigned long long ceiling = m_ceiling;
    const auto t = windowWithCeiling(offices, ceiling);
    {
        MemorySampler memory;
        const Openers openers(m_greedy, false);
        for (const QString& s : list)
            t->window->AddFile(s);
        t->click(button.toLatin1().constData());
        const auto reported = Clock::now();
        // LibreOffice 7.4 shows the page without unpacking its pictures at full size: nothing to
        // bound there, and the run is rightly whole.
        if (preview && t->dialogs.errors.isEmpty() && memory.peak() <= ceiling) {
            QSKIP(
                qPrintable(QStringLiteral("this LibreOffice grows to %1 MB at most in the preview")
                               .arg(memory.peak() / MB)));
        }
        QCOMPARE(t->dialogs.errors.size(), 1);
        const QString text = t->dialogs.errors[0].text;
        QVERIFY2(text.contains(QStringLiteral("„%1“").arg(m_greedy)) &&
                     text.contains(
                         QStringLiteral(
                             ": Das Dokument braucht mehr Arbeitsspeicher, als LibreOffice hier "
                             "belegen darf (höchstens %1), und LibreOffice wurde deshalb beendet")
                             .arg(office::sizeText(ceiling))),
                 qPrintable(text));
        qInfo("offices' memory at most %llu MB; %lld ms from then to the message",
              memory.peak() / MB,
              qlonglong(
                  std::chrono::duration_cast<std::chrono::milliseconds>(reported - memory.peakAt())
                      .count()));
        QVERIFY2(memory.peak() <= ceiling, qPrintable(QString::number(memory.peak() / MB)));
        // No second office was given the document.
        QCOMPARE(openers.offices().size(), 1);
    }
    if (print) {
        QTRY_COMPARE_WITH_TIMEOUT(jobs->names().size(), 2, 30000);
        QCOMPARE(printJobs(jobs->after()).size(), 2);
        const QStringList names = jobs->names().values();
        QVERIFY2(names[0].contains(QFileInfo(list[0]).fileName()), qPrintable(names[0]));
        QVERIFY2(names[1].contains(QFileInfo(list[1]).fileName()), qPrintable(names[1]));
    } else if (preview) {
        // Asked after each document before it, never after it.
        QCOMPARE(t->dialogs.questions.size(), 2);
    } else {
        for (int i = 0; i < 2; ++i)
            QVERIFY(pdfText(pdfBeside(list[i])).contains(m_markers[i]));
        QVERIFY(!QFile::exists(pdfBeside(m_greedy)));
        QVERIFY(!QFile::exists(pdfBeside(list[3])));
    }
    QCOMPARE(tempFiles(m_dir.path()), QStringList());

    // The next run, over the ordinary documents, in the same session, is whole.
    removePdfs();
    t->dialogs.errors.clear();
    t->click("btLoeschen");
    for (const QString& s : m_ordinary)
        t->window->AddFile(s);
    t->click("btPDF");
    QCOMPARE(t->dialogs.errors.size(), 0);
    for (int i = 0; i < m_ordinary.size(); ++i)
        QVERIFY(pdfText(pdfBeside(m_ordinary[i])).contains(m_markers[i]));
}

void OfficeMemoryTest::officeDiesUnderTheDocument_data() {
    QTest::addColumn<int>("offices");
    QTest::newRow("one office") << 1;
    QTest::newRow("loaded ahead in a second office") << 2;
}

// An office that dies while it works on a document is not followed by another one on it.
void OfficeMemoryTest::officeDiesUnderTheDocument() {
    QFETCH(int, offices);
    const QString fatal = m_ordinary[1];
    const QStringList list{m_ordinary[0], fatal, m_ordinary[2]};
    const auto t = windowWithCeiling(offices, 0);
    QSet<pid_t> opened;
    {
        Openers reaper(fatal, true);
        for (const QString& s : list)
            t->window->AddFile(s);
        t->click("btPDF");
        opened = reaper.offices();
    }
    QCOMPARE(t->dialogs.errors.size(), 1);
    const QString text = t->dialogs.errors[0].text;
    QVERIFY2(text.contains(QStringLiteral("„%1“").arg(fatal)) &&
                 text.contains(QStringLiteral("LibreOffice wurde unerwartet beendet")),
             qPrintable(text));
    QCOMPARE(opened.size(), 1);
    QVERIFY(pdfText(pdfBeside(list[0])).contains(m_markers[0]));
    QVERIFY(!QFile::exists(pdfBeside(fatal)));
    QVERIFY(!QFile::exists(pdfBeside(list[2])));
    QCOMPARE(tempFiles(m_dir.path()), QStringList());
}

QTEST_MAIN(OfficeMemoryTest)
#include "tst_officememory.moc"
