// Archive-sized PDF runs through the server as the program's run makes them (the next documents
// in the further offices), with the offices recycled and without: 3,000
// documents that are all different (made here: own words, fonts and a picture each), and 5,000
// copies of documents as the tests make them. Prints the office's largest resident size, its
// size along the run, the time of the first and of the last fifth, and the total.
//
//   bench_longrun [distinct documents] [copies] [reverse|forward] [offices]
//   (defaults 3000, 5000, forward, as many offices as the machine gets)
//
// With reverse the documents go in the opposite order, to tell a slower last fifth caused by its
// documents from one caused by the run's length.
//
// Beside it the peer a user would script instead, on the same documents in the same run: one
// plain `soffice --convert-to pdf` per processor side by side, each with a profile of its own set
// up beforehand, 200 files a call, the next 200 to whichever is free; and the ratio.

#include "ArchiveDocuments.h"
#include "OfficeTestSupport.h"

#include "office/calls/OfficeCount.h"
#include "office/process/ProcessGroup.h"
#include "office/writer/Application.h"
#include "word/Word.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <sys/resource.h>

using automation::Variant;

namespace {

struct Figures {
    double total = 0;
    double firstFifth = 0;
    double lastFifth = 0;
    double peakMb = 0;
    double peakAllMb = 0;
    double peakAllPssMb = 0;
    double peakSampledMb = 0; // every office, read every 10 ms: what the memory watch bounds
    int offices = 0;
    std::vector<double> alongMb; // after every tenth of the run
    std::vector<double> tenths;  // the time each tenth took
    // The run's own thread per document, in seconds summed: opening (the hand-over of a
    // document loaded ahead), SaveAs (waiting for the PDF made ahead, putting it in its place),
    // closing.
    double opening = 0, saving = 0, closing = 0;
    // The benchmark's own look at the offices' memory after each document.
    double looking = 0;
    // Processor time, user and system, in seconds: of the offices (once they have ended) and of
    // this process (the run's threads, the call threads, the sampler).
    double officesUser = 0, officesSystem = 0, ownUser = 0, ownSystem = 0;
};

struct Processor {
    double user = 0, system = 0;
};

Processor processorTime(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// The proportional set size: resident memory with the pages shared between processes (the
// office's libraries) divided among them, what two offices side by side really take.
double pssMb(pid_t pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Memory {
    double largestMb = 0; // the largest single office
    double allMb = 0;     // every office of this process, as resident sizes
    double allPssMb = 0;  // every office, shared pages counted once
};

// What the offices of this process hold now, those starting or ending beside the working one
// included.
// Shared pages are counted for every 25th document only: the kernel walks all of an office's
// mappings for them, which would weigh on a large office's run.
Memory officesMemory(std::set<pid_t>& seen, bool proportional) {
    Memory m;
    for (const pid_t pid : officetest::officeChildren()) {
        seen.insert(pid);
        const double mb = double(office::groupResidentBytes(pid).value_or(0)) / (1024.0 * 1024.0);
        m.largestMb = std::max(m.largestMb, mb);
        m.allMb += mb;
        if (proportional)
            m.allPssMb += pssMb(pid);
    }
    return m;
}

int officesWanted = 0; // as the machine gets, unless given

Figures run(const QStringList& sources, bool recycle) {
    office::Options options;
    options.offices = officesWanted;
    if (!recycle)
        options.recycling = {0, 0, 0};
    const Processor childrenBefore = processorTime(RUSAGE_CHILDREN);
    const Processor ownBefore = processorTime(RUSAGE_SELF);
    Variant word = officetest::createWord(options);
    officetest::MemorySampler sampler;
    const int n = int(sources.size());
    const int fifth = std::max(1, n / 5);
    Figures f;
    std::set<pid_t> seen;
    QElapsedTimer all;
    QElapsedTimer part;
    QElapsedTimer tenth;
    all.start();
    part.start();
    tenth.start();
    // As the program's run: the next documents load, and their PDFs are made, in the further
    // offices.
    word::lookahead(word, sources);
    for (int i = 0; i < n; ++i) {
        QElapsedTimer call;
        call.start();
        word::open(word::documents(word), sources[i]);
        const Variant document = word::activeDocument(word);
        f.opening += double(call.nsecsElapsed()) / 1e9;
        call.restart();
        QString out = officetest::pdfBeside(sources[i]);
        word::saveAs(document, out, word::wdFormatPDF);
        f.saving += double(call.nsecsElapsed()) / 1e9;
        call.restart();
        word::close(document, false);
        f.closing += double(call.nsecsElapsed()) / 1e9;
        // A look at every office takes about 6 ms with 15 of them, most of what a document
        // takes the run: every 25th document, and at every tenth of the run. The sampler
        // beside the run reads their sum every 10 ms.
        const bool tenthEnds = (i + 1) % std::max(1, n / 10) == 0;
        Memory m;
        if (i % 25 == 0 || tenthEnds) {
            call.restart();
            m = officesMemory(seen, i % 100 == 0);
            f.looking += double(call.nsecsElapsed()) / 1e9;
        }
        f.peakMb = std::max(f.peakMb, m.largestMb);
        f.peakAllMb = std::max(f.peakAllMb, m.allMb);
        f.peakAllPssMb = std::max(f.peakAllPssMb, m.allPssMb);
        if (tenthEnds) {
            f.alongMb.push_back(m.largestMb);
            f.tenths.push_back(double(tenth.nsecsElapsed()) / 1e9);
            tenth.restart();
        }
        if (i + 1 == fifth) {
            f.firstFifth = double(part.nsecsElapsed()) / 1e9;
        }
        if (i + 1 == n - fifth)
            part.restart();
    }
    word::lookahead(word, {});
    f.lastFifth = double(part.nsecsElapsed()) / 1e9;
    f.total = double(all.nsecsElapsed()) / 1e9;
    f.offices = int(seen.size());
    f.peakSampledMb = double(sampler.peak()) / (1024.0 * 1024.0);
    word::quit(word, false);
    // Ended offices only count once reaped; quit waits for them.
    const Processor children = processorTime(RUSAGE_CHILDREN);
    const Processor own = processorTime(RUSAGE_SELF);
    f.officesUser = children.user - childrenBefore.user;
    f.officesSystem = children.system - childrenBefore.system;
    f.ownUser = own.user - ownBefore.user;
    f.ownSystem = own.system - ownBefore.system;
    for (const QString& s : sources)
        QFile::remove(officetest::pdfBeside(s));
    return f;
}

// The peer's time to its last PDF, with as many conversion processes as given; its processor
// time, user and system, in processor.
double plainPeer(Processor& processor, const QStringList& sources, int processes,
                 const QString& scratch) {
    constexpr int batch = 200;
    auto convert = [&](int worker, const QStringList& files) {
        const QString profile =
            QUrl::fromLocalFile(scratch + QStringLiteral("/profile %1").arg(worker))
                .toString(QUrl::FullyEncoded);
        QProcess soffice;
        soffice.setStandardOutputFile(QProcess::nullDevice());
        soffice.setStandardErrorFile(QProcess::nullDevice());
        soffice.start(QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/soffice"),
                      QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                  scratch + QStringLiteral("/out %1").arg(worker)} +
                          files);
        soffice.waitForFinished(-1);
    };
    // Each profile set up once, as a user's script would have it after its first call.
    {
        std::vector<std::thread> warm;
        for (int w = 0; w < processes; ++w)
            warm.emplace_back([&, w] { convert(w, {sources.first()}); });
        for (std::thread& t : warm)
            t.join();
    }
    std::atomic<int> next{0};
    const Processor before = processorTime(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < processes; ++w) {
        workers.emplace_back([&, w] {
            for (int at; (at = next.fetch_add(batch)) < sources.size();)
                convert(w, sources.mid(at, batch));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const Processor after = processorTime(RUSAGE_CHILDREN);
    processor = {after.user - before.user, after.system - before.system};
    int made = 0;
    for (int w = 0; w < processes; ++w)
        made += int(QDir(scratch + QStringLiteral("/out %1").arg(w))
                        .entryList({QStringLiteral("*.pdf")})
                        .size());
    if (made < sources.size())
        std::printf("the peer made %d PDFs of %lld\n", made, qlonglong(sources.size()));
    QDir(scratch).removeRecursively();
    return seconds;
}

void print(const char* what, int n, const Figures& f) {
    std::printf("%-34s %5d docs  total %7.1f s  first fifth %6.1f s  last fifth %6.1f s  "
                "(%.2fx)\n",
                what, n, f.total, f.firstFifth, f.lastFifth, f.lastFifth / f.firstFifth);
    std::printf("%-34s largest office %.0f MB; all offices at once at most %.0f MB resident, "
                "%.0f MB proportional; %d offices\n",
                "", f.peakMb, f.peakAllMb, f.peakAllPssMb, f.offices);
    std::printf("%-34s all offices at once, read every 10 ms: at most %.0f MB resident\n", "",
                f.peakSampledMb);
    std::printf("%-34s office MB after each tenth:", "");
    for (const double mb : f.alongMb)
        std::printf(" %.0f", mb);
    std::printf("\n%-34s seconds of each tenth:", "");
    for (const double s : f.tenths)
        std::printf(" %.1f", s);
    std::printf("\n%-34s the run's thread per document: Open %.2f ms, SaveAs %.2f ms, Close "
                "%.2f ms; the benchmark's look at the offices %.2f ms\n",
                "", 1000 * f.opening / n, 1000 * f.saving / n, 1000 * f.closing / n,
                1000 * f.looking / n);
    std::printf("%-34s processor per document: offices %.1f ms user + %.1f ms system, this "
                "process %.1f + %.1f ms\n",
                "", 1000 * f.officesUser / n, 1000 * f.officesSystem / n, 1000 * f.ownUser / n,
                1000 * f.ownSystem / n);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int distinct = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int copies = argc > 2 ? std::atoi(argv[2]) : 5000;
    const bool reverse = argc > 3 && std::strcmp(argv[3], "reverse") == 0;
    officesWanted = argc > 4 ? std::atoi(argv[4]) : 0;
    std::printf("offices: %d\n", office::officeCount(officesWanted));
    QTemporaryDir dir;

    // An archive: thirty folders of documents that are all different.
    QStringList archive;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < distinct; ++i) {
        const QString folder = dir.filePath(QStringLiteral("Archiv/Ordner %1").arg(i % 30));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Akte %1.docx").arg(i);
        officetest::writeFile(path, bench::archiveDocument(i));
        archive << path;
    }
    std::printf("%d distinct documents made in %.1f s\n", distinct, double(t.elapsed()) / 1000);

    // Forty documents as the tests make them, in both formats, under many names.
    QStringList copied;
    {
        officetest::DocumentMaker maker;
        QStringList fixtures;
        const QString folder = dir.filePath(QStringLiteral("Vorlagen"));
        QDir().mkpath(folder);
        for (int i = 0; i < 40; ++i) {
            const QString path =
                folder +
                QStringLiteral("/Brief %1 Übersicht.%2").arg(i).arg(i % 4 ? "docx" : "doc");
            QString text;
            for (int line = 0; line < 10 + 5 * i; ++line)
                text += QStringLiteral("Brief %1, Zeile %2: Sehr geehrte Damen und Herren.\n")
                            .arg(i)
                            .arg(line);
            maker.writeText(path, text);
            fixtures << path;
        }
        for (int i = 0; i < copies; ++i) {
            const QString folder = dir.filePath(QStringLiteral("Kopien/Ordner %1").arg(i % 50));
            QDir().mkpath(folder);
            const QString& from = fixtures[i % fixtures.size()];
            const QString path =
                folder + QStringLiteral("/Kopie %1.%2").arg(i).arg(from.section(u'.', -1));
            QFile::copy(from, path);
            copied << path;
        }
    }

    if (reverse) {
        std::reverse(archive.begin(), archive.end());
        std::reverse(copied.begin(), copied.end());
    }
    if (distinct > 0) {
        print("all different, not recycled", distinct, run(archive, false));
        const Figures recycled = run(archive, true);
        print("all different, recycled", distinct, recycled);
        const int processes = office::usableProcessors();
        Processor peerProcessor;
        const double peer =
            plainPeer(peerProcessor, archive, processes, dir.filePath(QStringLiteral("Peer")));
        std::printf("%-34s %5d docs  total %7.1f s  (%d soffice --convert-to side by side, 200 "
                    "files a call)\n",
                    "plain peer", distinct, peer, processes);
        std::printf("%-34s processor per document: %.1f ms user + %.1f ms system\n", "",
                    1000 * peerProcessor.user / distinct, 1000 * peerProcessor.system / distinct);
        std::printf("%-34s %.2f (goal <= 0.85)\n", "ratio Kolvent recycled / peer",
                    recycled.total / peer);
        std::fflush(stdout);
    }
    if (copies > 0) {
        print("test fixtures copied, not recycled", copies, run(copied, false));
        print("test fixtures copied, recycled", copies, run(copied, true));
    }
    return 0;
}
