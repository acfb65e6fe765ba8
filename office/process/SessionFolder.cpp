#include "office/process/SessionFolder.h"

#include "automation/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

const QString folderPrefix = QStringLiteral("kolvent-office-");

bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The office keeps its pipes' sockets in /tmp whatever TMPDIR says, or in /var/tmp without one.
QByteArray socketFolder() {
    struct stat st = {};
    return ::stat("/tmp", &st) == 0 && S_ISDIR(st.st_mode) ? "/tmp/" : "/var/tmp/";
}

QByteArray socketPath(const QString& pipeName) {
    return socketFolder() + "OSL_PIPE_" + QByteArray::number(::getuid()) + '_' +
           QFile::encodeName(pipeName);
}

// The office names the pipe that finds an office on the same profile by the MD5 of the
// profile's URL in UTF-16, each byte in hexadecimal without a leading zero.
QString profilePipeName(const QString& sessionFolder) {
    const QString url = profileUrlOf(sessionFolder);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(url.utf16()), url.size() * 2),
        QCryptographicHash::Md5);
    QString hex;
    for (const char byte : digest)
        hex += QString::number(static_cast<unsigned char>(byte), 16);
    return QStringLiteral("SingleOfficeIPC_") + hex;
}

void removeOwnSocket(const QByteArray& path) {
    struct stat st = {};
    if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(path.constData());
}

} // namespace

QString makeSessionFolder(const QString& failure) {
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + folderPrefix +
                                           QStringLiteral("%1-XXXXXX").arg(::getpid()));
    if (!::mkdtemp(pattern.data())) {
        throw automation::ServerError(
            failure + QStringLiteral(": Der Sitzungsordner in „%1“ kann nicht angelegt werden (%2)")
                          .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(errno))));
    }
    return QFile::decodeName(pattern);
}

QString profileUrlOf(const QString& sessionFolder) {
    return QUrl::fromLocalFile(sessionFolder + QStringLiteral("/profile"))
        .toString(QUrl::FullyEncoded);
}

std::vector<QByteArray> officeSockets(const QString& sessionFolder, const QString& pipeName) {
    return {socketPath(pipeName), socketPath(profilePipeName(sessionFolder))};
}

QString newPipeName() {
    return QStringLiteral("kolvent-%1-%2")
        .arg(::getpid())
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

void removeStaleSessions() {
    const QDir temp(QDir::tempPath());
    const auto folders =
        temp.entryList({folderPrefix + QStringLiteral("*-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        bool number = false;
        const pid_t owner = name.section(QLatin1Char('-'), 2, 2).toInt(&number);
        if (!number || owner <= 0 || alive(owner))
            continue;
        const QString folder = temp.filePath(name);
        removeOwnSocket(socketPath(profilePipeName(folder)));
        // Taken under a name of this program's first: whoever renames it removes it (offices
        // that start side by side, or programs, all find the same stale folders), and should
        // this program end before it is gone, the next start finds it as this program's.
        const QString claimed = temp.filePath(
            folderPrefix + QStringLiteral("%1-%2-gone").arg(::getpid()).arg(name.section(u'-', 3)));
        if (::rename(QFile::encodeName(folder).constData(),
                     QFile::encodeName(claimed).constData()) == 0)
            QDir(claimed).removeRecursively();
    }
    // The bridge's sockets name the program that made them.
    const QByteArray sockets = socketFolder();
    const QByteArray prefix = "OSL_PIPE_" + QByteArray::number(::getuid()) + "_kolvent-";
    DIR* dir = ::opendir(sockets.constData());
    if (!dir)
        return;
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        const QList<QByteArray> parts = name.mid(prefix.size()).split('-');
        bool number = false;
        const pid_t owner = parts.size() == 2 ? parts[0].toInt(&number) : 0;
        if (number && owner > 0 && parts[1].size() == 16 && !alive(owner))
            stale.push_back(sockets + name);
    }
    ::closedir(dir);
    for (const QByteArray& path : stale)
        removeOwnSocket(path);
}

} // namespace office
