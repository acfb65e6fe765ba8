#include "office/writer/PdfTarget.h"

#include "automation/Error.h"
#include "office/writer/Failure.h"

#include "util/FileNames.h"
#include "util/PathBytes.h"

#include <QFile>
#include <QList>
#include <QScopeGuard>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

using automation::ServerError;

namespace {

// The mark of our temporary files, with the process id of the program that made one, so that
// a later run can tell that its maker is gone.
const QByteArray mark = ".kolvent-";

// Whether name is a temporary file of ours whose maker has ended: ".<pdf name>.kolvent-<pid>-
// <six characters>" or, for a PDF name too long for that, ".kolvent-<pid>-<six characters>".
bool staleTemporaryName(const QByteArray& name) {
    const qsizetype at = name.lastIndexOf(mark);
    if (at < 0 || !name.startsWith('.') || (at != 0 && at < 2))
        return false;
    const QList<QByteArray> parts = name.mid(at + mark.size()).split('-');
    if (parts.size() != 2 || parts[1].size() != 6)
        return false;
    for (const char c : parts[1]) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    bool number = false;
    const pid_t maker = parts[0].toInt(&number);
    return number && maker > 0 && ::kill(maker, 0) != 0 && errno == ESRCH;
}

// What a run that was ended without a chance to tidy up (killed, a power cut) left in folder;
// looked at once per folder and program, since a run writes many PDFs into one folder.
void removeStaleTemporaries(const QByteArray& folder) {
    static std::mutex mutex;
    static std::set<QByteArray> seen;
    {
        std::lock_guard lock(mutex);
        if (!seen.insert(folder).second)
            return;
    }
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return;
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.contains(mark) && staleTemporaryName(name))
            stale.push_back(folder + name);
    }
    ::closedir(dir);
    for (const QByteArray& path : stale) {
        struct stat st = {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(path.constData());
    }
}

} // namespace

PdfTarget::PdfTarget(const QString& target, const QString& failure, const QString& privateFolder)
    : m_target(target)
    , m_failure(failure) {
    m_folder = util::containingFolder(target);
    const QByteArray folder = util::pathToBytes(util::folderPart(target));
    removeStaleTemporaries(folder);
    // The temporary name is the PDF's own with a mark around it, unless that would be too long
    // for the file system where the PDF's name is not. Made now, so that a folder that takes no
    // file fails the export before the office works on it.
    const QByteArray name = util::pathToBytes(util::fileNamePart(target));
    const QByteArray ours = mark + QByteArray::number(::getpid()) + "-XXXXXX";
    m_temp = folder + (name.size() + 1 + ours.size() <= NAME_MAX ? '.' + name + ours : ours);
    const int fd = ::mkstemp(m_temp.data());
    if (fd < 0)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
    ::close(fd);
    m_export = QFile::encodeName(privateFolder) + "/export-XXXXXX.pdf";
    const int exportFd = ::mkstemps(m_export.data(), 4);
    if (exportFd < 0) {
        const int error = errno;
        ::unlink(m_temp.constData());
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(privateFolder, error));
    }
    ::close(exportFd);
    m_leftover.set({0, {m_temp, m_export}, {}});
    m_exportPath = QFile::decodeName(m_export);
}

PdfTarget::~PdfTarget() {
    ::unlink(m_export.constData());
    if (!m_committed)
        ::unlink(m_temp.constData());
}

void PdfTarget::adoptExport(const QString& path) {
    ::unlink(m_export.constData());
    m_export = QFile::encodeName(path);
    m_exportPath = path;
    m_leftover.set({0, {m_temp, m_export}, {}});
}

void PdfTarget::commit() {
    char head[5] = {};
    const int fd = ::open(m_export.constData(), O_RDONLY | O_CLOEXEC);
    const auto closeExport = qScopeGuard([fd] {
        if (fd >= 0)
            ::close(fd);
    });
    const bool pdf = fd >= 0 && ::read(fd, head, sizeof head) == sizeof head &&
                     std::equal(head, head + sizeof head, "%PDF-");
    if (!pdf)
        throw ServerError(m_failure +
                          QStringLiteral(": LibreOffice hat keine PDF-Datei geschrieben"));
    copyToTemporary(fd);
    if (::rename(m_temp.constData(), util::pathToBytes(m_target).constData()) != 0)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
    m_committed = true;
    m_leftover.set({0, {m_export}, {}});
    // The new name itself is on the disk once the folder is.
    const QByteArray folder = util::pathToBytes(m_folder);
    const int dir =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The PDF written into the temporary file beside the target and on the disk before that takes
// the old PDF's place: after a power cut the name holds the old PDF or the whole new one, never
// an empty file. The file is ours, with the permissions a file the user makes gets.
void PdfTarget::copyToTemporary(int from) {
    const int to = ::open(m_temp.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (to < 0)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
    const auto closeTemp = qScopeGuard([to] { ::close(to); });
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(to, 0666 & ~mask);
    struct stat st = {};
    if (::fstat(from, &st) != 0)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
    off_t in = 0;
    while (in < st.st_size) {
        const ssize_t n = ::copy_file_range(from, &in, to, nullptr, size_t(st.st_size - in), 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
        // Without the kernel's copy between these file systems, through a buffer.
        char buffer[1 << 16];
        const ssize_t got = ::pread(from, buffer, sizeof buffer, in);
        if (got <= 0)
            throw ServerError(m_failure + QStringLiteral(": ") +
                              folderFailure(m_folder, got < 0 ? errno : EIO));
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                throw ServerError(m_failure + QStringLiteral(": ") +
                                  folderFailure(m_folder, put < 0 ? errno : EIO));
            done += put;
        }
        in += got;
    }
    if (::fsync(to) != 0 && errno != EINVAL && errno != EROFS)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
}

QString PdfTarget::writeFailure(qint64 expected) const {
    const QByteArray folder = util::pathToBytes(m_folder);
    struct stat st = {};
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return folderFailure(m_folder, ENOENT);
    // A full disk: reserving room in the office's file fails at once, where its write failed
    // somewhere in the middle.
    const int fd = ::open(m_export.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("LibreOffice kann die PDF-Datei nicht schreiben");
    const int reserved = ::posix_fallocate(fd, 0, std::clamp<qint64>(expected, 1 << 20, 1 << 28));
    if (::ftruncate(fd, 0) != 0) {
        // Nothing else to learn; the file is removed anyway.
    }
    ::close(fd);
    if (reserved == ENOSPC || reserved == EDQUOT || reserved == EIO)
        return folderFailure(util::containingFolder(m_exportPath), reserved);
    return QStringLiteral("LibreOffice kann die PDF-Datei nicht schreiben");
}

} // namespace office
