// PDF export of 40 documents through the server (warm session, the call sequence of a run) and
// from the main window (with one office, and with the next documents loading in further
// offices), against one `soffice --convert-to pdf` of the same files; also the server's own
// share of each document beyond the office's load and export, and the time until the office is
// connected; and a new window's first run against its next. bench_officepdf [offices [pause]]:
// the window runs with that many offices, the user's pauses before a first run in ms.

#include "OfficeTestSupport.h"
#include "TestWindow.h"
#include "util/Tree.h"

#include "framework/Application.h"

#include "office/calls/OfficeCount.h"
#include "office/calls/SupervisedOffice.h"
#include "office/process/Bridge.h"
#include "office/process/OfficeProcess.h"
#include "office/process/ProcessGroup.h"
#include "office/writer/Application.h"
#include "office/writer/PdfExport.h"
#include "word/Word.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using automation::Variant;
using namespace office;
template <class T> using Ref = css::uno::Reference<T>;

namespace {

constexpr int documentCount = 40;
constexpr int rounds = 5;

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// The office's own load and export of each file, straight over UNO on this thread, in an office
// of its own that stays up between rounds.
class DirectUno {
public:
    explicit DirectUno(const QString& outDir)
        : m_process(OfficeProcess::Settings{QStringLiteral(KOLVENT_LO_PROGRAM_DIR), false, {}})
        , m_connection(m_process, std::chrono::steady_clock::now() + std::chrono::seconds(60),
                       nullptr)
        , m_outDir(outDir) {}
    ~DirectUno() { m_connection.desktop()->terminate(); }
    pid_t pid() const { return m_process.pid(); }

    double run(const QStringList& sources) {
        once(sources.first(), m_outDir + QStringLiteral("/warm.pdf"));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < sources.size(); ++i)
            once(sources[i], m_outDir + QStringLiteral("/%1.pdf").arg(i));
        return seconds(t);
    }

private:
    void once(const QString& source, const QString& target) {
        Ref<css::frame::XComponentLoader> loader(m_connection.desktop(), css::uno::UNO_QUERY_THROW);
        css::beans::PropertyValue load[] = {property("Hidden", css::uno::Any(true)),
                                            property("ReadOnly", css::uno::Any(true))};
        const auto document = loader->loadComponentFromURL(
            toOU(QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded)), OUString("_blank"), 0,
            css::uno::Sequence<css::beans::PropertyValue>(load, 2));
        // The server's own export settings, so that the difference is the server's share alone.
        Ref<css::frame::XStorable>(document, css::uno::UNO_QUERY_THROW)
            ->storeToURL(toOU(QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)),
                         pdfExportArguments());
        Ref<css::util::XCloseable>(document, css::uno::UNO_QUERY_THROW)->close(true);
    }

    OfficeProcess m_process;
    Bridge m_connection;
    QString m_outDir;
};

// The processor time this process has used so far: what the program itself costs, whatever
// else the machine is doing.
double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time the offices of this process have used so far, those idle included.
double officesCpuSeconds() {
    double ticks = 0;
    for (const pid_t pid : officetest::officeChildren()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After "pid (comm) ": state, ppid, ... utime and stime are the 12th and 13th.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 12)
            ticks += rest[11].toDouble() + rest[12].toDouble();
    }
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

qint64 realtimeNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 modifiedNs(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offices of the second window run: chosen from the machine unless given.
    const int requested = argc > 1 ? std::max(0, std::atoi(argv[1])) : 0;
    // The user's pauses before a first run: window to list, list to click.
    const int pauseMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1000;
    framework::Application::installGermanTranslations(app);
    QTemporaryDir dir;
    QStringList sources;
    {
        officetest::DocumentMaker maker;
        for (int i = 1; i <= documentCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("Brief %1 Übersicht.docx").arg(i));
            QString text;
            for (int line = 0; line < 40; ++line)
                text += QStringLiteral("Brief %1, Zeile %2: Sehr geehrte Damen und Herren.\n")
                            .arg(i)
                            .arg(line);
            maker.writeText(path, text);
            sources.append(path);
        }
    }

    // Creating the object, and the time until its office accepts calls.
    QElapsedTimer t;
    t.start();
    Variant word = officetest::createWord();
    const double create = seconds(t);
    word::setVisible(word, true);
    {
        const QString warm = dir.filePath(QStringLiteral("warm.pdf"));
        word::open(word::documents(word), sources.first());
        const Variant document = word::activeDocument(word);
        QString out = warm;
        word::saveAs(document, out, word::wdFormatPDF);
        word::close(document, false);
    }
    const double firstDocument = seconds(t);
    double connect = 0;
    {
        SupervisedOffice office(Options{}, false);
        QElapsedTimer c;
        c.start();
        office.run(QString(), [](Bridge&) {});
        connect = seconds(c);
        office.shutdown(std::chrono::seconds(10));
    }

    // Rounds of the same runs in turn, so that what else the machine does meets all of them
    // alike; the medians are compared. The main window runs once with a single office and once
    // with as many as the machine gets, each timed from the click to the last PDF written.
    auto makeWindow = [](int offices) {
        return std::make_unique<TestWindow>([offices](automation::Registry& r) {
            office::Options options;
            options.offices = offices;
            office::registerServer(r, options);
        });
    };
    const QList<pid_t> before = officetest::officeChildren();
    auto single = makeWindow(1);
    auto chosen = makeWindow(requested);
    for (auto* w : {single.get(), chosen.get()}) {
        w->window->AddFile(sources.first());
        w->click("btPDF");
        w->window->btLoeschen->click();
        for (const QString& source : sources)
            w->window->AddFile(source);
    }
    auto windowRun = [&](TestWindow& w) {
        for (const QString& source : sources)
            QFile::remove(officetest::pdfBeside(source));
        const qint64 click = realtimeNs();
        w.click("btPDF");
        if (!w.dialogs.errors.isEmpty())
            qFatal("the window run failed: %s", qPrintable(w.dialogs.errors.first().text));
        qint64 last = 0;
        for (const QString& source : sources)
            last = std::max(last, modifiedNs(officetest::pdfBeside(source)));
        return double(last - click) / 1e9;
    };
    const QString unoDir = dir.filePath(QStringLiteral("uno"));
    QDir().mkpath(unoDir);
    DirectUno direct(unoDir);
    std::vector<double> servers, singles, chosens, unos, serverCpu, unoCpu;
    // The offices' processor time over each window run's: how much of the run they work.
    std::vector<double> singleBusy, chosenBusy;
    for (int round = 0; round < rounds; ++round) {
        const double cpu = ownCpuSeconds();
        t.restart();
        for (const QString& source : sources) {
            word::open(word::documents(word), source);
            const Variant document = word::activeDocument(word);
            QString out = source.left(source.size() - 5) + QStringLiteral(".pdf");
            word::saveAs(document, out, word::wdFormatPDF);
            word::close(document, false);
        }
        servers.push_back(seconds(t));
        serverCpu.push_back(ownCpuSeconds() - cpu);
        double offices = officesCpuSeconds();
        singles.push_back(windowRun(*single));
        singleBusy.push_back((officesCpuSeconds() - offices) / singles.back());
        offices = officesCpuSeconds();
        chosens.push_back(windowRun(*chosen));
        chosenBusy.push_back((officesCpuSeconds() - offices) / chosens.back());
        const double before = ownCpuSeconds();
        unos.push_back(direct.run(sources));
        unoCpu.push_back(ownCpuSeconds() - before);
    }
    // A new user's first run: the window opens, the list is filled a moment later (as after a
    // folder chosen), the click comes a moment after that; then the next run over the same list.
    std::vector<double> firsts, nexts;
    std::vector<double> readyBytes;
    for (int round = 0; round < 3; ++round) {
        const QList<pid_t> earlier = officetest::officeChildren();
        auto fresh = makeWindow(requested);
        QTest::qWait(pauseMs);
        for (const QString& source : sources)
            fresh->window->AddFile(source);
        QTest::qWait(pauseMs);
        // What the session's offices hold, ready and warm, before the run.
        double bytes = 0;
        for (const pid_t pid : officetest::officeChildren()) {
            if (!earlier.contains(pid))
                bytes += double(office::groupResidentBytes(pid).value_or(0));
        }
        readyBytes.push_back(bytes);
        firsts.push_back(windowRun(*fresh));
        nexts.push_back(windowRun(*fresh));
    }
    // What the chosen offices hold at the end of a run.
    single.reset();
    QTest::qWait(2000);
    unsigned long long officeBytes = 0;
    int officesRunning = 0;
    for (const pid_t pid : officetest::officeChildren()) {
        if (before.contains(pid) || pid == direct.pid())
            continue;
        if (const auto bytes = office::groupResidentBytes(pid)) {
            officeBytes += *bytes;
            ++officesRunning;
        }
    }
    const int chosenCount = office::officeCount(requested);
    const double server = bench::median(servers);
    const double singleRun = bench::median(singles);
    const double chosenRun = bench::median(chosens);
    const double uno = bench::median(unos);
    word::quit(word, false);
    word = {};

    // One conversion call, on a profile the office has already set up.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("convert-profile")))
                                .toString(QUrl::FullyEncoded);
    const QString convertDir = dir.filePath(QStringLiteral("convert"));
    auto convert = [&](const QStringList& files) {
        QProcess soffice;
        QStringList args = {QStringLiteral("-env:UserInstallation=") + profile,
                            QStringLiteral("--headless"),
                            QStringLiteral("--convert-to"),
                            QStringLiteral("pdf"),
                            QStringLiteral("--outdir"),
                            convertDir};
        soffice.start(QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/soffice"), args + files);
        soffice.waitForFinished(600000);
    };
    convert({sources.first()});
    std::vector<double> converts;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        convert(sources);
        converts.push_back(seconds(t));
    }
    const double convertTime = bench::median(converts);
    const int converted = QDir(convertDir).entryList({QStringLiteral("*.pdf")}).size();

    std::printf("documents:                          %d (medians of %d rounds)\n", documentCount,
                rounds);
    std::printf("object created (factory returns):   %.1f ms\n", create * 1000);
    std::printf("start to connected:                 %.1f ms\n", connect * 1000);
    std::printf("create to first PDF written:        %.1f ms\n", firstDocument * 1000);
    std::printf("server, warm session:               %.3f s (%.1f ms per document)\n", server,
                server * 1000 / documentCount);
    std::printf("main window PDF run, one office:    %.3f s (%.1f ms per document), click to "
                "last PDF\n",
                singleRun, singleRun * 1000 / documentCount);
    std::printf("main window PDF run, %d offices:     %.3f s (%.1f ms per document), click to "
                "last PDF\n",
                chosenCount, chosenRun, chosenRun * 1000 / documentCount);
    // One office works on one document at a time: what its processor time leaves of the run is
    // the program's own share, the hand-over to and from it included.
    std::printf("offices' processor time over the run's: one office %.2f (outside it %.0f %% of "
                "the run), %d offices %.2f (%.2f each)\n",
                bench::median(singleBusy), 100 * std::max(0.0, 1 - bench::median(singleBusy)),
                chosenCount, bench::median(chosenBusy), bench::median(chosenBusy) / chosenCount);
    std::printf("offices of that run at its end:     %d, %.0f MB resident together\n",
                officesRunning, double(officeBytes) / 1048576.0);
    std::printf("office's own load+export over UNO:  %.3f s (%.1f ms per document)\n", uno,
                uno * 1000 / documentCount);
    std::printf("own CPU per document, server / UNO: %.2f ms / %.2f ms (overhead %.2f ms)\n",
                bench::median(serverCpu) * 1000 / documentCount,
                bench::median(unoCpu) * 1000 / documentCount,
                (bench::median(serverCpu) - bench::median(unoCpu)) * 1000 / documentCount);
    std::printf("server overhead per document:       %.2f ms (goal <= 2)\n",
                (server - uno) * 1000 / documentCount);
    std::printf("soffice --convert-to pdf, one call: %.3f s (%d PDFs, median of 3)\n", convertTime,
                converted);
    std::printf("ratio server / convert-to:          %.2f (goal <= 0.5)\n", server / convertTime);
    std::printf("ratio window run / convert-to:      %.2f one office, %.2f with %d (goal <= 0.5)\n",
                singleRun / convertTime, chosenRun / convertTime, chosenCount);
    std::printf("new window, %d offices, %d ms pauses: first run %.3f s, next run %.3f s (medians "
                "of 3)\n",
                chosenCount, pauseMs, bench::median(firsts), bench::median(nexts));
    std::printf("its offices before the first run:   %.0f MB resident together\n",
                bench::median(readyBytes) / 1048576.0);
    std::printf("ratio first / next run to convert-to: %.2f / %.2f (goal first <= 0.25, equal)\n",
                bench::median(firsts) / convertTime, bench::median(nexts) / convertTime);
    return 0;
}
