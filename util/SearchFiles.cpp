#include "util/SearchFiles.h"

#include "util/PathBytes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <unordered_set>

namespace util {

namespace {

// Unit by unit, so that the text keeps its length ("ß" stays "ß" instead of becoming "SS").
QString upperUnits(const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// Whether text, upper-cased unit by unit, equals upper; without building the upper-cased copy.
bool equalsUpper(QStringView text, QStringView upper) {
    if (text.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].toUpper() != upper[i])
            return false;
    }
    return true;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    size_t operator()(const FileId& id) const noexcept {
        return std::hash<ino_t>()(id.ino) ^ (std::hash<dev_t>()(id.dev) * 0x9e3779b97f4a7c15ULL);
    }
};

DirHandle openFolder(const QString& path) {
    const int fd = open(pathToBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    if (!dir)
        close(fd);
    return DirHandle(dir);
}

} // namespace

void SearchFiles(const QString& Folder, const QString& Prefix, const QString& Suffix,
                 const QString& Ext, QStringList& Result) {
    const QString uPrefix = upperUnits(Prefix);
    const QString uSuffix = upperUnits(Suffix);
    QString uExt = upperUnits(Ext);
    if (!uExt.isEmpty() && uExt[0] != u'.')
        uExt.prepend(u'.');

    Result.clear();
    if (Folder.isEmpty())
        return;

    QStringList folderQueue{Folder.endsWith(u'/') ? Folder : Folder + u'/'};
    // Folders listed or queued so far, so that link cycles end and a folder is listed once.
    std::unordered_set<FileId, FileIdHash> seen;

    for (qsizetype i = 0; i < folderQueue.size(); ++i) {
        // A copy: appending to the queue may move its elements.
        const QString folder = folderQueue[i];
        const DirHandle dir = openFolder(folder);
        if (!dir)
            continue;
        const int fd = dirfd(dir.get());
        if (i == 0) {
            struct stat st;
            if (fstat(fd, &st) == 0)
                seen.insert({st.st_dev, st.st_ino});
        }

        // A read error ends this folder like its end would; what it matched stays.
        while (const dirent* entry = readdir(dir.get())) {
            // Hidden names, "." and ".." among them.
            if (entry->d_name[0] == '.')
                continue;

            bool isFolder = entry->d_type == DT_DIR;
            struct stat st;
            if (entry->d_type == DT_DIR) {
                if (fstatat(fd, entry->d_name, &st, 0) != 0)
                    continue;
            } else if (entry->d_type != DT_REG) {
                // Links and unknown types are judged by what they lead to; what leads nowhere or
                // to a device, FIFO or socket is a system entry.
                if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                    continue;
                if (fstatat(fd, entry->d_name, &st, 0) != 0)
                    continue;
                if (S_ISDIR(st.st_mode))
                    isFolder = true;
                else if (!S_ISREG(st.st_mode))
                    continue;
            }

            const QString name = pathFromBytes(entry->d_name);
            if (isFolder) {
                if (seen.insert({st.st_dev, st.st_ino}).second)
                    folderQueue.append(folder + name + u'/');
                continue;
            }

            const QStringView view(name);
            const qsizetype lastDot = view.lastIndexOf(u'.');
            const QStringView ext = lastDot < 0 ? QStringView() : view.mid(lastDot);
            if (!equalsUpper(ext, uExt))
                continue;
            if (!equalsUpper(view.left(uPrefix.size()), uPrefix))
                continue;
            const qsizetype firstDot = view.indexOf(u'.');
            const QStringView base = firstDot < 0 ? view : view.left(firstDot);
            if (!equalsUpper(base.right(uSuffix.size()), uSuffix))
                continue;
            Result.append(folder + name);
        }
    }
}

QString GetField(const QString& Text, QChar Separator, int N) {
    constexpr qsizetype maxRest = 2000000;
    QString s = Text;
    while (N > 0 && !s.isEmpty()) {
        const qsizetype sep = s.indexOf(Separator);
        s = sep < 0 ? QString() : s.mid(sep + 1, maxRest);
        --N;
    }
    const qsizetype sep = s.indexOf(Separator);
    return sep < 0 ? s : s.left(sep);
}

} // namespace util
