#pragma once

// Fixtures whose names are raw bytes, as old archives and shares with a legacy character set
// hold them. Qt's file classes would lose such names, so these go straight to the system.

#include <QByteArray>
#include <QList>
#include <QString>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rawnames {

struct ForeignName {
    const char* what;
    QByteArray bytes; // the file name on disk
    QString display;  // as the document list shows it
};

// File names a user meets, each in a different encoding; the last two look alike once read.
inline QList<ForeignName> foreignNames() {
    return {
        {"Latin-1",
         "M\xFC"
         "ller Brief.docx",
         QStringLiteral("Müller Brief.docx")},
        {"CP850",
         "B\x81ro Gr\x81\xE1"
         "e.doc",
         QStringLiteral("B\u0081ro Gr\u0081\u00E1e.doc")},
        {"lone continuation byte", "Notiz \x80.docx", QStringLiteral("Notiz €.docx")},
        {"cut-off UTF-8 sequence", "Preis \xE2\x82.doc", QStringLiteral("Preis â‚.doc")},
        {"UTF-8",
         "Gr\xC3\xB6\xC3\x9F"
         "e.docx",
         QStringLiteral("Größe.docx")},
        {"Latin-1 twin of the UTF-8 name",
         "Gr\xF6\xDF"
         "e.docx",
         QStringLiteral("Größe.docx")},
    };
}

inline bool makeFolder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0755) == 0;
}

inline bool writeRaw(const QByteArray& path, const QByteArray& content = {}) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// The file's bytes; a null array when it cannot be read.
inline QByteArray readRaw(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray content("");
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

// The file URI a file manager's drag carries for path.
inline QByteArray fileUri(const QByteArray& path) {
    return "file://" + path.toPercentEncoding("/");
}

inline bool existsRaw(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// A temporary folder that removes itself with whatever names it holds: Qt's removal would miss
// the names it cannot spell.
class RawDir {
public:
    RawDir() {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/kolvent-raw-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~RawDir() {
        if (!m_path.isEmpty())
            ::nftw(m_path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    RawDir(const RawDir&) = delete;
    RawDir& operator=(const RawDir&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
};

} // namespace rawnames
