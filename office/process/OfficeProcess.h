#pragma once

#include "office/process/ProcessOptions.h"

#include "util/Leftover.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

#include <sys/types.h>

namespace office {

// One soffice.bin of our own: its session folder (private profile, log), its process group and
// the pipe it accepts UNO connections on. The process never outlives this object, and dies with
// the program even when the program is killed.
class OfficeProcess {
public:
    struct Settings {
        QString programDir;
        // Starts with --invisible instead of --headless, so frames can be shown.
        bool display = false;
        // Variables set (or, when empty, removed) in the office's environment.
        QHash<QString, QString> environment;
    };

    enum class Start { Now, Later };
    // Creates the session folder and starts the office, now or at start(); throws
    // automation::ServerError. Until a later start is done the office counts as running, with
    // no pid yet, and may already be killed.
    explicit OfficeProcess(const Settings& settings, Start when = Start::Now);
    // The start of an office made to start later, on any one thread; throws
    // automation::ServerError.
    void start();
    ~OfficeProcess();

    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    const QString& pipeName() const { return m_pipeName; }
    // Empty until the office has been started (a later start makes it on its call thread).
    QString folder() const;
    pid_t pid() const;
    // The pid while the process has not been reaped (so that it cannot name another process),
    // -1 otherwise; does not reap it.
    pid_t runningPid() const;

    // Reaps the process if it ended; true while it runs.
    bool running();
    // Whether it ended or is ending: reaped, or its main thread is gone while the kernel still
    // tears the rest down (a process killed a moment ago, not yet to be reaped).
    bool ending();
    // The wait status of the ended process.
    int waitStatus() const;
    // A fresh profile makes the office restart itself once with this exit code.
    static constexpr int RestartExitCode = 81;
    // Starts the office again after it ended, keeping a profile it just set up for the next
    // sessions; throws automation::ServerError.
    void restart();
    // Starts the office once more after it ended on an error, keeping no profile of that start.
    void startAgain();
    // Whether the office's last start ended on an error that an X server reported: a window
    // of another client that went while the office looked at it (offices starting while
    // another closes its windows) makes Xlib end the process.
    bool endedOnDisplayError() const;

    bool waitForExit(std::chrono::milliseconds limit);
    // SIGKILL to the whole process group, then reaps.
    void kill();
    // SIGKILL to the whole process group without waiting for it: safe from any thread, also
    // from within a call the office makes to us.
    void signalKill();

    // The end of the office's own output, for messages about a failed start: the X server's
    // error where there is one, else the last line.
    QString logTail() const;

private:
    void prepareAndSpawn();
    void spawn();
    void keepLeftover(pid_t group);
    void removeSockets();

    Settings m_settings;
    QString m_folder;
    QString m_pipeName;
    QString m_template; // where to keep the profile once the office has set it up
    mutable std::mutex m_mutex;
    pid_t m_pid = -1;
    bool m_running = false;
    bool m_pending = false;   // to be started
    bool m_abandoned = false; // killed: a start still to come does not happen or ends at once
    int m_status = 0;
    qint64 m_logStart = 0; // where the log's lines of the last start begin
    util::Leftover m_leftover;
};

// Whether an office can be started from programDir at all.
bool officeInstalled(const QString& programDir);

} // namespace office
