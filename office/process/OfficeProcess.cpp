#include "office/process/OfficeProcess.h"

#include "automation/Error.h"
#include "office/process/ChildEnvironment.h"
#include "office/process/Launcher.h"
#include "office/process/Profile.h"
#include "office/process/SessionFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace office {

using automation::ServerError;

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The connection to the office is a pipe: when the office dies (or is ended for hanging) while
// the bridge writes to it, the write must fail with EPIPE and the call with a plain error, not
// end the whole program with SIGPIPE (or a crash handler's report of it).
void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    });
}

} // namespace

QString programDirOf(const ProcessOptions& options) {
    return options.programDir.isEmpty() ? QStringLiteral(KOLVENT_LO_PROGRAM_DIR)
                                        : options.programDir;
}

bool officeInstalled(const QString& programDir) {
    const QByteArray bin = QFile::encodeName(programDir + QStringLiteral("/soffice.bin"));
    return ::access(bin.constData(), X_OK) == 0;
}

OfficeProcess::OfficeProcess(const Settings& settings, Start when)
    : m_settings(settings)
    , m_pending(when == Start::Later) {
    if (when == Start::Now)
        prepareAndSpawn();
}

void OfficeProcess::start() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending)
            return;
        if (m_abandoned) {
            m_pending = false;
            throw ServerError(QStringLiteral("LibreOffice wurde beendet, bevor es starten konnte"));
        }
    }
    try {
        prepareAndSpawn();
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_pending = false;
        throw;
    }
    bool abandoned = false;
    {
        std::lock_guard lock(m_mutex);
        m_pending = false;
        abandoned = m_abandoned;
    }
    // Ended while it was being started: it goes now.
    if (abandoned)
        kill();
}

void OfficeProcess::prepareAndSpawn() {
    removeStaleSessions();
    {
        const QString folder =
            makeSessionFolder(QStringLiteral("LibreOffice kann nicht gestartet werden"));
        std::lock_guard lock(m_mutex);
        m_folder = folder;
    }
    m_leftover.set({0, {}, QFile::encodeName(m_folder)});
    // A private profile per session: an office on someone else's profile would hand our work
    // to that office and return at once.
    try {
        m_template = prepareProfile(m_settings.programDir, m_folder + QStringLiteral("/profile"));
    } catch (...) {
        QDir(m_folder).removeRecursively();
        throw;
    }
    m_pipeName = newPipeName();
    try {
        spawn();
    } catch (...) {
        QDir(m_folder).removeRecursively();
        throw;
    }
}

OfficeProcess::~OfficeProcess() {
    kill();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

// What the office leaves when it does not end by itself: its sockets stay, and its process
// group stays to be killed while it runs.
void OfficeProcess::keepLeftover(pid_t group) {
    util::Leftover::Traces traces{group, {}, QFile::encodeName(m_folder)};
    if (!m_pipeName.isEmpty())
        traces.files = officeSockets(m_folder, m_pipeName);
    m_leftover.set(std::move(traces));
}

void OfficeProcess::removeSockets() {
    if (m_pipeName.isEmpty())
        return;
    for (const QByteArray& socket : officeSockets(m_folder, m_pipeName))
        ::unlink(socket.constData());
}

void OfficeProcess::spawn() {
    ignoreBrokenPipes();
    const QString bin = m_settings.programDir + QStringLiteral("/soffice.bin");
    const QString profileUrl = profileUrlOf(m_folder);
    std::vector<std::string> args = {
        QFile::encodeName(bin).toStdString(),
        ("-env:UserInstallation=" + profileUrl).toStdString(),
        ("--accept=pipe,name=" + m_pipeName + ";urp;").toStdString(),
        m_settings.display ? "--invisible" : "--headless",
        "--norestore",
        "--nologo",
        "--nodefault",
        "--nolockcheck",
        "--nofirststartwizard",
    };
    // The office's own temporary files go into the session folder, and with it.
    const QString temp = m_folder + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    QHash<QString, QString> environment = m_settings.environment;
    environment.insert(QStringLiteral("TMPDIR"), temp);
    // On an X session an office that shows documents draws them through X11 itself rather than
    // GTK, unless the user chose otherwise: under GTK, LibreOffice 25.2 formats a document
    // loaded ahead once more when its office shows a window for the first time (1.4 s for 200
    // pages, which the user waits for after answering), and every change between a document
    // and its preview takes 0.2 to 0.3 s longer. Not through XWayland: its window titles are in
    // compound text there, which Wayland compositors do not all read.
    if (m_settings.display && !qEnvironmentVariableIsSet("SAL_USE_VCLPLUGIN") &&
        !environment.contains(QStringLiteral("SAL_USE_VCLPLUGIN")) &&
        !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        QFile::exists(m_settings.programDir + QStringLiteral("/libvclplug_genlo.so")))
        environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gen"));
    std::vector<std::string> env = childEnvironment(environment);
    const QString logName = m_folder + QStringLiteral("/soffice.log");
    const QByteArray logPath = QFile::encodeName(logName);
    m_logStart = QFileInfo(logName).size();

    int error = 0;
    pid_t pid = -1;
    onLauncherThread([&] {
        const int log =
            ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (log < 0 || null < 0) {
            error = errno;
            if (log >= 0)
                ::close(log);
            if (null >= 0)
                ::close(null);
            return;
        }
        auto argv = pointers(args);
        auto envp = pointers(env);
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here to exec.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(null, STDIN_FILENO);
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
            ::close_range(3, ~0U, 0);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGCHLD, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (pid < 0)
            error = errno;
        else
            ::setpgid(pid, pid); // also here, so a kill right after the fork reaches the group
        ::close(log);
        ::close(null);
    });
    if (pid < 0) {
        throw ServerError(QStringLiteral("LibreOffice kann nicht gestartet werden: %1 (%2)")
                              .arg(bin, systemError(error)));
    }
    std::lock_guard lock(m_mutex);
    m_pid = pid;
    m_running = true;
    m_status = 0;
    keepLeftover(pid);
}

bool OfficeProcess::ending() {
    if (!running())
        return true;
    const pid_t process = pid();
    if (process <= 0)
        return false; // not started yet
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    if (name < 0 || name + 2 >= line.size())
        return false;
    const char state = line.at(name + 2);
    return state == 'Z' || state == 'X';
}

QString OfficeProcess::folder() const {
    std::lock_guard lock(m_mutex);
    return m_folder;
}

pid_t OfficeProcess::pid() const {
    std::lock_guard lock(m_mutex);
    return m_pid;
}

pid_t OfficeProcess::runningPid() const {
    std::lock_guard lock(m_mutex);
    return m_running ? m_pid : -1;
}

bool OfficeProcess::running() {
    std::lock_guard lock(m_mutex);
    if (m_pending && !m_abandoned)
        return true; // being started
    if (m_running) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_running = false;
            m_status = r == m_pid ? status : 0;
            // Helpers it left behind go with it; once it is reaped its id may be reused.
            ::kill(-m_pid, SIGKILL);
            removeSockets(); // a crashed office leaves them as a killed one does
            keepLeftover(0);
        }
    }
    return m_running;
}

int OfficeProcess::waitStatus() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

void OfficeProcess::restart() {
    if (running())
        kill();
    // Right after the set-up restart the profile is complete and no office writes to it.
    if (!m_template.isEmpty()) {
        keepProfileTemplate(m_folder + QStringLiteral("/profile"), m_template);
        m_template.clear();
    }
    spawn();
}

void OfficeProcess::startAgain() {
    if (running())
        kill();
    spawn();
}

bool OfficeProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void OfficeProcess::kill() {
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    if (m_running) {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(m_pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        m_running = false;
        m_status = status;
        // Killed, it could not take its sockets along.
        removeSockets();
        keepLeftover(0);
    }
}

void OfficeProcess::signalKill() {
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    if (m_running)
        ::kill(-m_pid, SIGKILL);
}

namespace {

// Xlib's report of a failed request starts with this line; the lines after it name the
// request, and its last line says least.
const QString XErrorLine = QStringLiteral("X Error of failed request");

} // namespace

QString OfficeProcess::logTail() const {
    QFile log(m_folder + QStringLiteral("/soffice.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    if (log.size() > 2000)
        log.seek(log.size() - 2000);
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->contains(XErrorLine))
            return line->simplified();
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

bool OfficeProcess::endedOnDisplayError() const {
    const int status = waitStatus();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
        return false;
    QFile log(m_folder + QStringLiteral("/soffice.log"));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logStart))
        return false;
    return QString::fromUtf8(log.read(64 * 1024)).contains(XErrorLine);
}

} // namespace office