// A PDF run ended from outside, as a crash, the OOM killer or a logout ends it: nothing of it
// may stay beside the documents or in the temporary folder, and no PDF may be broken.
#include "OfficeTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace officetest;

namespace {

// The offices a process started: its soffice.bin children.
QList<pid_t> officesOf(pid_t parent) {
    QList<pid_t> offices;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The process name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one. From "4242 (soffice.bin) S 4200 ..." the fields are
        // "S", "4200" and so on, which puts the parent's id at index 1.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(soffice.bin)") && fields.size() > 1 && fields[1].toInt() == parent)
            offices << entry.toInt();
    }
    return offices;
}

// The paths of the Unix sockets the processes have bound, as the kernel lists them.
QSet<QString> socketsBoundBy(const QList<pid_t>& processes) {
    QSet<QString> inodes;
    for (pid_t pid : processes) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System)) {
            const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
            char buffer[64] = {};
            // readlink ends nothing with a zero byte, so the text is built from the returned
            // length. A failure gives -1 and so an empty text, which the prefix test drops;
            // "socket:[5312]" yields the inode 5312.
            const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
            const QByteArray text(buffer, n > 0 ? n : 0);
            if (text.startsWith("socket:["))
                inodes << QString::fromLatin1(text.mid(8, text.size() - 9));
        }
    }
    QSet<QString> paths;
    QFile unix(QStringLiteral("/proc/net/unix"));
    if (!unix.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray& line : unix.readAll().split('\n')) {
        // The columns end with the inode at index 6 and the path at 7. An unbound socket has no
        // path and so only seven fields; abstract names start with "@" and leave no file, and the
        // heading's "Path" fails the slash test as well.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[7].startsWith('/') &&
            inodes.contains(QString::fromLatin1(fields[6])))
            paths << QString::fromLocal8Bit(fields[7]);
    }
    return paths;
}

// Hidden and System are needed here: the temporary files start with a dot, and sockets are listed
// only as system entries.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The condition is asked before the clock, so one that already holds succeeds whatever the limit.
// No event loop runs meanwhile; a condition that depends on Qt events has to process them itself.
bool waitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A socket file as a living program's office has one, at path.
bool bindSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    // Closing the descriptor does not remove the file that bind made, so the path stays until the
    // caller unlinks it.
    return bound;
}

} // namespace

class OfficeEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void endedMidExport_data();
    void endedMidExport();

private:
    QTemporaryDir m_dir;
    QStringList m_sources;
    // Runs parallel to m_sources: m_markers[i] is the text written into document i, by which its
    // PDF is recognised later.
    QStringList m_markers;
    // Index of the one long document. The three before it are finished when its export is under
    // way, and two more are still to come; the list of written PDFs in endedMidExport relies on
    // this value.
    int m_long = 3;
};

void OfficeEndTest::initTestCase() {
    DocumentMaker maker;
    for (int i = 0; i < 6; ++i) {
        m_markers << QStringLiteral("KolventEnde%1").arg(i);
        m_sources << m_dir.filePath(QStringLiteral("Akte %1.docx").arg(i));
        if (i == m_long)
            maker.writeLong(m_sources.last(), 120, m_markers.last());
        else
            maker.writeText(m_sources.last(), m_markers.last());
    }
}

void OfficeEndTest::endedMidExport_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << SIGKILL;
    QTest::newRow("asked to end") << SIGTERM;
    QTest::newRow("hung up") << SIGHUP;
}

void OfficeEndTest::endedMidExport() {
    QFETCH(int, signal);
    // One folder per signal, such as "9" for SIGKILL, so that what one row leaves behind cannot
    // count in another.
    const QString folder = m_dir.filePath(QString::number(signal));
    QVERIFY(QDir().mkpath(folder));
    QStringList sources;
    for (const QString& source : m_sources) {
        sources << folder + QLatin1Char('/') + QFileInfo(source).fileName();
        QVERIFY(QFile::copy(source, sources.last()));
    }
    // Taken before any run, as the base that the later listings are compared with.
    const QStringList documents = entriesOf(folder);
    // The program's own temporary folder, so that all it leaves there shows.
    QTemporaryDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Where a desktop session keeps the program's sockets; Qt would make one in TMPDIR.
    QTemporaryDir runtime;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Called a second time after SIGKILL, with the same documents and the same temporary and
    // runtime folders, so that the second run meets what the first left.
    auto start = [&] {
        auto run = std::make_unique<QProcess>();
        run->setProcessEnvironment(environment);
        run->setProcessChannelMode(QProcess::ForwardedChannels);
        run->start(QStringLiteral(KOLVENT_PDFRUN_CHILD), sources);
        return run;
    };

    auto run = start();
    QVERIFY(run->waitForStarted());
    const pid_t pid = pid_t(run->processId());
    // In the middle of the long document's export: its temporary file is there.
    const QString longName = QFileInfo(sources[m_long]).completeBaseName() + QStringLiteral(".pdf");
    // With process id 4242 the file looked for is named ".Akte 3.pdf.kolvent-4242-" and a suffix.
    const QString ownMark = QStringLiteral(".kolvent-%1-").arg(pid);
    auto exporting = [&] {
        const QStringList names = entriesOf(folder);
        return std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.startsWith(QLatin1Char('.') + longName) && name.contains(ownMark);
        });
    };
    // QProcess learns of the end only as it waits.
    auto ended = [&] { return run->state() == QProcess::NotRunning || run->waitForFinished(5); };
    // A run that ends too early also stops the wait, so the next check fails at once instead of
    // after four minutes.
    QVERIFY2(waitFor([&] { return exporting() || ended(); }, 240000),
             qPrintable(entriesOf(folder).join(u' ')));
    QVERIFY2(run->state() == QProcess::Running, qPrintable(entriesOf(folder).join(u' ')));
    // Offices and sockets have to be noted while the run lives: once it is dead, its children get
    // another parent and their descriptors vanish from /proc.
    const QList<pid_t> offices = officesOf(pid);
    QVERIFY(!offices.isEmpty());
    const QSet<QString> sockets = socketsBoundBy(offices);
    // Each office that is up has its two; one still starting may have none yet.
    QVERIFY2(sockets.size() >= 2, qPrintable(QStringList(sockets.values()).join(u' ')));
    // Without this, finding the folder empty after the end would prove nothing.
    QVERIFY(!entriesOf(temp.path()).isEmpty());

    ::kill(pid, signal);
    // Asked to end, it ends at once (the export it leaves would take seconds more).
    QVERIFY(waitFor(ended, 5000));
    // QProcess reports a crash only for a process that died of a signal, so a run that tidies up
    // and then exits with a code of its own would fail here.
    QCOMPARE(run->exitStatus(), QProcess::CrashExit);
    for (pid_t office : offices)
        QVERIFY(waitForProcessGone(office, 5000));

    const QStringList written = {QStringLiteral("Akte 0.pdf"), QStringLiteral("Akte 1.pdf"),
                                 QStringLiteral("Akte 2.pdf")};
    // Pairs pdfs[i] with m_markers[i], so the list passed in must begin with document 0 and follow
    // the order of the sources.
    auto wholePdfs = [&](const QStringList& pdfs) {
        for (int i = 0; i < pdfs.size(); ++i) {
            if (!pdfText(folder + QLatin1Char('/') + pdfs[i]).contains(m_markers[i]))
                return false;
        }
        return true;
    };
    // Joined lists are not in name order as entriesOf returns them, so they are sorted before the
    // comparison.
    auto sorted = [](QStringList names) {
        names.sort();
        return names.join(QStringLiteral(" | "));
    };
    auto listed = [&](const QString& path) { return entriesOf(path).join(QStringLiteral(" | ")); };
    auto socketsLeft = [&] {
        QStringList left;
        for (const QString& socket : sockets) {
            // exists() follows links and is false for a dangling one, hence the second test.
            if (QFileInfo::exists(socket) || QFileInfo(socket).isSymLink())
                left << socket;
        }
        return left;
    };
    if (signal != SIGKILL) {
        // Six documents and three PDFs, nine entries: neither the long document's temporary file
        // nor a partial PDF of it.
        QCOMPARE(listed(folder), sorted(documents + written));
        QVERIFY(wholePdfs(written));
        QCOMPARE(listed(temp.path()), QString());
        QCOMPARE(socketsLeft(), QStringList());
        return;
    }
    // Killed, it could not tidy up; the next start and run do, and touch nothing else.
    QVERIFY(entriesOf(folder).size() > documents.size() + written.size());
    QVERIFY(!entriesOf(temp.path()).isEmpty());
    QVERIFY(!socketsLeft().isEmpty());
    const QByteArray living = QByteArray::number(::getpid());
    // This test's own process id stands for another program that is still running, since it stays
    // alive throughout the second run. The file, session folder and socket named after it must
    // survive the tidying.
    const QString othersTemp = QStringLiteral(".Akte 5.pdf.kolvent-%1-AbCd3f").arg(::getpid());
    // This name carries no process id, so nothing tells whether its owner still lives; it has to
    // stay too.
    const QString oldTemp = QStringLiteral(".Akte 5.pdf.kolvent-X6Imse");
    const QString othersSession = QStringLiteral("kolvent-office-%1-Xy12Ab").arg(::getpid());
    const QByteArray othersSocket = "/tmp/OSL_PIPE_" + QByteArray::number(::getuid()) +
                                    "_kolvent-" + living + "-00112233445566ff";
    for (const QString& name : {othersTemp, oldTemp}) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(temp.path()).mkdir(othersSession));
    QVERIFY(bindSocket(othersSocket));
    // The socket lies in /tmp, outside the temporary folders that remove themselves, and a failing
    // check returns early; the guard covers both.
    const auto removeOthers = qScopeGuard([&] { ::unlink(othersSocket.constData()); });

    run = start();
    QVERIFY(run->waitForFinished(240000));
    QCOMPARE(run->exitCode(), 0);
    QStringList pdfs;
    for (const QString& source : sources)
        pdfs << QFileInfo(source).completeBaseName() + QStringLiteral(".pdf");
    // Fourteen entries: six documents, six PDFs and the two planted files. The killed run's own
    // temporary file must be gone.
    QCOMPARE(listed(folder), sorted(documents + pdfs + QStringList{othersTemp, oldTemp}));
    QVERIFY(wholePdfs(pdfs));
    QCOMPARE(listed(temp.path()), othersSession);
    // These are the sockets noted from the killed run, which its successor has to clear away.
    QCOMPARE(socketsLeft(), QStringList());
    QVERIFY(QFileInfo(QFile::decodeName(othersSocket)).exists());
}

QTEST_GUILESS_MAIN(OfficeEndTest)
#include "tst_officeend.moc"
