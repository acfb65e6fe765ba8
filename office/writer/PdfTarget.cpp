#include "office/writer/PdfTarget.h"

#include "automation/Error.h"
#include "office/writer/Failure.h"

#include "util/FileNames.h"
#include "util/PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

using automation::ServerError;

PdfTarget::PdfTarget(const QString& target, const QString& failure)
    : m_target(target)
    , m_failure(failure) {
    m_folder = util::containingFolder(target);
    // The temporary name is the PDF's own with a mark around it, unless that would be too long
    // for the file system where the PDF's name is not.
    const QByteArray name = util::pathToBytes(util::fileNamePart(target));
    const QByteArray mark = ".kolvent-XXXXXX";
    m_temp = util::pathToBytes(util::folderPart(target)) +
             (name.size() + 1 + mark.size() <= NAME_MAX ? '.' + name + mark : mark);
    const int fd = ::mkstemp(m_temp.data());
    if (fd < 0)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    m_tempPath = util::pathFromBytes(m_temp);
}

PdfTarget::~PdfTarget() {
    if (!m_committed)
        ::unlink(m_temp.constData());
}

void PdfTarget::commit() {
    char head[5] = {};
    const int fd = ::open(m_temp.constData(), O_RDONLY | O_CLOEXEC);
    const bool pdf = fd >= 0 && ::read(fd, head, sizeof head) == sizeof head &&
                     std::equal(head, head + sizeof head, "%PDF-");
    if (fd >= 0)
        ::close(fd);
    if (!pdf)
        throw ServerError(m_failure +
                          QStringLiteral(": LibreOffice hat keine PDF-Datei geschrieben"));
    if (::rename(m_temp.constData(), util::pathToBytes(m_target).constData()) != 0)
        throw ServerError(m_failure + QStringLiteral(": ") + folderFailure(m_folder, errno));
    m_committed = true;
}

QString PdfTarget::writeFailure(qint64 expected) const {
    const QByteArray folder = util::pathToBytes(m_folder);
    struct stat st = {};
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return folderFailure(m_folder, ENOENT);
    if (::access(folder.constData(), W_OK) != 0)
        return folderFailure(m_folder, errno);
    // A full disk: reserving room in our own file fails at once, where the office's write
    // failed somewhere in the middle.
    const int fd = ::open(m_temp.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return folderFailure(m_folder, errno == ENOENT ? ENOENT : errno);
    const int reserved = ::posix_fallocate(fd, 0, std::clamp<qint64>(expected, 1 << 20, 1 << 28));
    if (::ftruncate(fd, 0) != 0) {
        // Nothing else to learn; the file is removed anyway.
    }
    ::close(fd);
    if (reserved == ENOSPC || reserved == EDQUOT || reserved == EIO)
        return folderFailure(m_folder, reserved);
    return QStringLiteral("LibreOffice kann die PDF-Datei nicht schreiben");
}

} // namespace office
