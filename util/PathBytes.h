#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace util {

// A path inside the program is a QString holding exactly the bytes the file system gave: valid
// UTF-8 as its characters, and every other byte b as the lone surrogate U+DC00 + b, which no
// valid UTF-8 can produce. So every name survives the trip from a listing to the office and the
// PDF's name, and names in UTF-8 are plain text. Such a path goes to Qt's file classes only
// through qtSpelling, to the system only through pathToBytes, to the user only through
// readablePath.

// The path of the file system's bytes; lossless.
QString pathFromBytes(QByteArrayView bytes);

// The bytes a path stands for; pathToBytes(pathFromBytes(b)) == b for every b.
QByteArray pathToBytes(QStringView path);

// Whether the path holds bytes that are not UTF-8.
bool hasForeignBytes(QStringView path);

// The path as the user reads it: bytes that are not UTF-8 shown as Windows-1252 characters.
QString readablePath(const QString& path);

// The path as Qt's own file classes and dialogs spell it: each byte that is not UTF-8 as U+FFFD.
// Lossy; only for handing a path to Qt's dialogs.
QString qtSpelling(const QString& path);

// The path that a Qt dialog's text names. Qt spells a byte that is not UTF-8 as U+FFFD and does
// not even list such names, so where the text names no existing entry, each part that names
// none is looked up among its folder's entries: by Qt's spelling, or by the spelling the program
// shows (readablePath), as a user types a name read in the list. Parts that match nothing stay
// as written; a text in which nothing was found is returned unchanged.
QString pathFromQtText(const QString& text);
// The same, except that text spelling offered (a dialog's preselection, confirmed as it stands)
// stands for offered itself: exactly that entry, even where others look alike to Qt.
QString pathFromQtText(const QString& text, const QString& offered);

// The path made absolute against the working folder and cleaned of "." and ".." parts and
// doubled "/", without Qt's file classes (they would lose bytes that are not UTF-8).
QString absolutePath(const QString& path);

struct PathStatus {
    bool exists = false;
    bool isFolder = false;
    bool readable = false;
    qint64 size = 0;
    // What tells one version of a file from another without reading it: a file replaced under
    // the same name (even by one of the same size and an old modification time) has another
    // inode or change time.
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    bool sameVersion(const PathStatus& other) const {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs && inode == other.inode;
    }
};

// What the file system says about path, links followed.
PathStatus pathStatus(const QString& path);

} // namespace util
