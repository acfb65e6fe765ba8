// The memory of a process group as the recycling and the benchmarks read it, on process groups
// made here: a leader that holds 64 MB and its children.
#include "office/process/ProcessGroup.h"

#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t held = 64u << 20;

unsigned long long residentOf(pid_t pid) {
    FILE* statm = std::fopen(QByteArray("/proc/" + QByteArray::number(pid) + "/statm"), "r");
    if (!statm)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) : 0;
}

// The children of pid, as the kernel lists them.
QList<pid_t> childrenOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<pid_t> children;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children << pid_t(child.trimmed().toInt());
        }
    }
    return children;
}

// A group leader that touches 64 MB and then forks its child: one that stays a copy of it, or
// one that runs a program holding 64 MB of its own.
pid_t startGroup(const QByteArray& helper) {
    const pid_t leader = ::fork();
    if (leader == 0) {
        ::setpgid(0, 0);
        char* memory = static_cast<char*>(std::malloc(held));
        std::memset(memory, 1, held);
        if (::fork() == 0) {
            if (!helper.isEmpty())
                ::execl(helper.constData(), helper.constData(), "-c",
                        "x = bytearray(64 << 20)\nimport time\ntime.sleep(60)", nullptr);
            ::pause();
            ::_exit(0);
        }
        ::pause();
        ::_exit(0);
    }
    return leader;
}

} // namespace

class ProcessGroupTest : public QObject {
    Q_OBJECT

private slots:
    void forkCountsOnce_data() {
        QTest::addColumn<bool>("ownProgram");
        QTest::newRow("a fork not yet running a program of its own") << false;
        QTest::newRow("a helper running its own program") << true;
    }

    void forkCountsOnce() {
        QFETCH(bool, ownProgram);
        QByteArray helper;
        if (ownProgram) {
            helper = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("python3")));
            if (helper.isEmpty())
                QSKIP("python3 is not installed");
        }
        const pid_t leader = startGroup(helper);
        QVERIFY(leader > 0);
        auto end = qScopeGuard([&] {
            ::kill(-leader, SIGKILL);
            ::waitpid(leader, nullptr, 0);
        });
        pid_t child = 0;
        QTRY_VERIFY_WITH_TIMEOUT((child = childrenOf(leader).value(0)) > 0 &&
                                     residentOf(leader) >= held && residentOf(child) >= held,
                                 20000);

        // The kernel counts the shared pages in both: the sum that must not be taken.
        QVERIFY(residentOf(leader) + residentOf(child) >= 2 * held);
        const auto group = office::groupResidentBytes(leader);
        QVERIFY(group);
        if (ownProgram)
            QVERIFY2(*group >= 2 * held, QByteArray::number(*group >> 20));
        else
            QVERIFY2(*group < held + held / 2, QByteArray::number(*group >> 20));
    }
};

QTEST_GUILESS_MAIN(ProcessGroupTest)
#include "tst_processgroup.moc"
