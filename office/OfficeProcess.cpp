#include "office/OfficeProcess.h"

#include "automation/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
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

extern char** environ;

namespace office {

using automation::ServerError;

namespace {

// The parent-death signal fires when the thread that forked ends, not the process. Forking from
// whichever thread happens to call would kill the office when, say, an abandoned worker thread
// returns, so every start happens on this one thread that lives as long as the program.
class Launcher {
public:
    static Launcher& instance() {
        static auto* launcher = new Launcher; // never destroyed: must outlive every office
        return *launcher;
    }

    void run(const std::function<void()>& task) {
        std::packaged_task<void()> job(task);
        auto done = job.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        done.get();
    }

private:
    Launcher() {
        std::thread([this] {
            for (;;) {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                auto job = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                job();
            }
        }).detach();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
};

// Settings that keep a fresh profile from showing wizards, tips or recovery dialogs, from
// writing lock files beside the sources, and from warning about printers. A last version far
// ahead keeps the office from taking the profile for an upgrade, which costs seconds of
// graphics self-tests on every start.
//
// Documents stay sealed: nothing a document links to is fetched. Links are never updated (which
// also spares the question about them that the office asks past any interaction handler), links
// from a document in an untrusted place (every place is) are never followed, and the content
// broker knows only the office's own local schemes: whatever path the office takes to a linked
// picture, style sheet, section or object, an http, https, WebDAV, FTP, CMIS or desktop-VFS URL
// finds no provider to reach it.
const char seededRegistry[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.9</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentSystemFileLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentOOoLockFile" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="UserAutoSaveEnabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="NotFound" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="PaperSize" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="PaperOrientation" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="Transparency" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.ucb.Configuration/ContentProviders"><node oor:name="Local" oor:op="replace"><node oor:name="SecondaryKeys"><node oor:name="Office" oor:op="replace"><node oor:name="ProviderData">
<node oor:name="Provider1" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.HierarchyContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.hier</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider2" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.FileContentProvider</value></prop><prop oor:name="URLTemplate"><value>file</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider5" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.help.XMLHelp</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.help</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider8" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.PackageContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.pkg</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider9" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.ExpandContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.expand</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider10" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.TransientDocumentsContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.tdoc</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider11" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.PackageContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.zip</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider14" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.ExtensionContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.extension</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider16" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.ImageContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.libreoffice.image</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider900" oor:op="replace"><prop oor:name="ServiceName"><value/></prop><prop oor:name="URLTemplate"><value>private</value></prop><prop oor:name="Arguments"><value/></prop></node>
</node></node></node></node></item>
)";

const char registryEnd[] = "</oor:items>\n";

// The office speaks German like the program when its German language pack is installed, whatever
// the system's language; without the pack it picks its language as it always did.
QByteArray profileRegistry(const QString& programDir) {
    QByteArray registry = seededRegistry;
    if (QFileInfo::exists(programDir + QStringLiteral("/../share/registry/Langpack-de.xcd"))) {
        registry +=
            R"(<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="UILocale" oor:op="fuse"><value>de-DE</value></prop></item>
)";
    }
    return registry + registryEnd;
}

bool isUtf8Locale(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower.contains("utf-8") || lower.contains("utf8");
}

std::vector<std::string> childEnvironment(const QHash<QString, QString>& overrides) {
    QHash<QByteArray, QByteArray> env;
    QList<QByteArray> order;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        const qsizetype eq = entry.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = entry.left(eq);
        if (!env.contains(key))
            order.append(key);
        env.insert(key, entry.mid(eq + 1));
    }
    auto set = [&](const QByteArray& key, const QByteArray& value) {
        if (!env.contains(key))
            order.append(key);
        env.insert(key, value);
    };
    // Non-ASCII file names only survive the office's conversions under a UTF-8 character type.
    if (env.contains("LC_ALL") && !env.value("LC_ALL").isEmpty()) {
        if (!isUtf8Locale(env.value("LC_ALL")))
            set("LC_ALL", "C.UTF-8");
    } else {
        const QByteArray ctype = env.value("LC_CTYPE", env.value("LANG"));
        if (!isUtf8Locale(ctype))
            set("LC_CTYPE", "C.UTF-8");
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key().toUtf8());
        else
            set(it.key().toUtf8(), it.value().toUtf8());
    }
    std::vector<std::string> result;
    for (const QByteArray& key : order) {
        if (env.contains(key))
            result.push_back((key + '=' + env.value(key)).toStdString());
    }
    return result;
}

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

bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Where a profile the office has set up once is kept for the next sessions: a fresh profile
// makes the office restart itself on its first start. Tied to the installed office and to our
// settings, so an update of either starts a new one.
QString templateFolder(const QString& programDir) {
    QFile version(programDir + QStringLiteral("/versionrc"));
    QByteArray key = QFile::encodeName(programDir) + profileRegistry(programDir);
    if (version.open(QIODevice::ReadOnly))
        key += version.readAll();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QStringLiteral("/kolvent/office-profile-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

// Session folders of programs that ended without cleaning up (killed, crashed).
void removeStaleFolders() {
    const QDir temp(QDir::tempPath());
    const auto entries =
        temp.entryList({QStringLiteral("kolvent-office-*-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        bool number = false;
        const pid_t owner = name.section(QLatin1Char('-'), 2, 2).toInt(&number);
        if (number && owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
}

// The connection to the office is a pipe: when the office dies (or is ended for hanging) while
// the bridge writes to it, the write must fail with EPIPE and the call with a plain error, not
// end the whole program with SIGPIPE (or a crash handler's report of it).
void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    });
}

} // namespace

bool officeInstalled(const QString& programDir) {
    const QByteArray bin = QFile::encodeName(programDir + QStringLiteral("/soffice.bin"));
    return ::access(bin.constData(), X_OK) == 0;
}

OfficeProcess::OfficeProcess(const Settings& settings)
    : m_settings(settings) {
    removeStaleFolders();
    QByteArray pattern = QFile::encodeName(
        QDir::tempPath() + QStringLiteral("/kolvent-office-%1-XXXXXX").arg(::getpid()));
    if (!::mkdtemp(pattern.data())) {
        throw ServerError(
            QStringLiteral("LibreOffice kann nicht gestartet werden: Der Sitzungsordner in „%1“ "
                           "kann nicht angelegt werden (%2)")
                .arg(QDir::tempPath(), systemError(errno)));
    }
    m_folder = QFile::decodeName(pattern);
    // A private profile per session: an office on someone else's profile would hand our work
    // to that office and return at once.
    const QString profile = m_folder + QStringLiteral("/profile");
    m_template = templateFolder(m_settings.programDir);
    bool ready =
        !m_template.isEmpty() &&
        QFileInfo::exists(m_template + QStringLiteral("/user/registrymodifications.xcu")) &&
        copyTree(m_template, profile);
    if (ready) {
        m_template.clear(); // nothing to save later
    } else {
        QDir(profile).removeRecursively();
        const QString user = profile + QStringLiteral("/user");
        QFile registry(user + QStringLiteral("/registrymodifications.xcu"));
        const QByteArray settings = profileRegistry(m_settings.programDir);
        if (!QDir().mkpath(user) || !registry.open(QIODevice::WriteOnly) ||
            registry.write(settings) != settings.size()) {
            QDir(m_folder).removeRecursively();
            throw ServerError(QStringLiteral("LibreOffice kann nicht gestartet werden: Das Profil "
                                             "in „%1“ kann nicht angelegt werden")
                                  .arg(m_folder));
        }
    }
    m_pipeName = QStringLiteral("kolvent-%1-%2")
                     .arg(::getpid())
                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    try {
        spawn();
    } catch (...) {
        QDir(m_folder).removeRecursively();
        throw;
    }
}

OfficeProcess::~OfficeProcess() {
    kill();
    QDir(m_folder).removeRecursively();
}

void OfficeProcess::spawn() {
    ignoreBrokenPipes();
    const QString bin = m_settings.programDir + QStringLiteral("/soffice.bin");
    const QString profileUrl =
        QUrl::fromLocalFile(m_folder + QStringLiteral("/profile")).toString(QUrl::FullyEncoded);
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
    std::vector<std::string> env = childEnvironment(m_settings.environment);
    const QByteArray logPath = QFile::encodeName(m_folder + QStringLiteral("/soffice.log"));

    int error = 0;
    pid_t pid = -1;
    Launcher::instance().run([&] {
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
}

pid_t OfficeProcess::pid() const {
    std::lock_guard lock(m_mutex);
    return m_pid;
}

bool OfficeProcess::running() {
    std::lock_guard lock(m_mutex);
    if (m_running) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_running = false;
            m_status = r == m_pid ? status : 0;
            // Helpers it left behind go with it; once it is reaped its id may be reused.
            ::kill(-m_pid, SIGKILL);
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
        const QString partial = m_template + QStringLiteral(".part-%1").arg(::getpid());
        QDir(partial).removeRecursively();
        if (copyTree(m_folder + QStringLiteral("/profile"), partial)) {
            if (::rename(QFile::encodeName(partial).constData(),
                         QFile::encodeName(m_template).constData()) != 0)
                QDir(partial).removeRecursively(); // another session was quicker
        } else {
            QDir(partial).removeRecursively();
        }
        m_template.clear();
    }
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
    if (m_running) {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(m_pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        m_running = false;
        m_status = status;
    }
}

void OfficeProcess::signalKill() {
    std::lock_guard lock(m_mutex);
    if (m_running)
        ::kill(-m_pid, SIGKILL);
}

QString OfficeProcess::logTail() const {
    QFile log(m_folder + QStringLiteral("/soffice.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    if (log.size() > 2000)
        log.seek(log.size() - 2000);
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

} // namespace office
