/*
 * Converts paths between the file system's bytes and a QString that can carry bytes which are not
 * UTF-8, and derives from that form the spellings for the user and for Qt. Decoding and encoding
 * must mirror each other: decodeSlowly turns a stray byte into a lone low surrogate, and
 * pathToBytes turns it back. Text that comes from a Qt dialog has already lost such bytes, so
 * pathFromQtText walks the folders on disk to find the entry meant. File status is read through
 * the encoded bytes.
 */
#include "util/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace util {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// A byte below 0x80 is UTF-8 by itself, so the escapes run only from 0xDC00 + 0x80 to 0xDC00 +
// 0xFF.
bool isEscape(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the well-formed UTF-8 sequence at p (at most end - p bytes), or 0 when there is
// none there: no overlong forms, no surrogates, nothing above U+10FFFF.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    auto continuation = [&](int i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    if (b < 0x80)
        return 1;
    // C0 and C1 could start only overlong forms, so they fall through to 0, as stray continuation
    // bytes do.
    if (b >= 0xC2 && b <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // The second byte's range carries the special cases: below A0 after E0 would be overlong,
        // and above 9F after ED would be a surrogate. F0 and F4 below are narrowed likewise,
        // against overlong forms and values above U+10FFFF.
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// Checks nothing itself: length must be a nonzero result of sequenceLength for the same p.
char32_t decodeSequence(const unsigned char* p, int length) {
    switch (length) {
    case 1:
        return p[0];
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
               char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    }
}

QString decodeSlowly(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const int length = sequenceLength(p, end);
        if (length == 0) {
            out.append(QChar(char16_t(escapeBase + *p)));
            // Moves on by one byte only, so what follows a broken start is examined afresh: E2 82
            // 41 gives U+DCE2, U+DC82 and "A".
            ++p;
            continue;
        }
        const char32_t c = decodeSequence(p, length);
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        p += length;
    }
    return out;
}

bool hasSurrogates(QStringView text) {
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | c >> 6));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | c >> 12));
        out.append(char(0x80 | (c >> 6 & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | c >> 18));
        out.append(char(0x80 | (c >> 12 & 0x3F)));
        out.append(char(0x80 | (c >> 6 & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their C1 code points,
// as the system's own conversion does. From 0xA0 on it equals Latin-1.
constexpr char16_t windows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Uses lstat, so a symbolic link whose target is missing still counts as an entry.
bool entryExists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The entry of folder that name stands for when it names none exactly: one that Qt spells so
// (U+FFFD for each byte that is not UTF-8), or one that reads so (Windows-1252), as a user types
// a name seen in the list. Where several do (names that differ only in such bytes look alike),
// the smallest is taken, so that the choice does not depend on the listing order.
QByteArray entryFor(const QByteArray& folder, const QString& name) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
    if (!dir)
        return {};
    QByteArray found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView candidate(entry->d_name);
        // A name in valid UTF-8 can be typed exactly, and the caller has already tried the exact
        // name.
        if (candidate.isValidUtf8())
            continue;
        const QString path = pathFromBytes(candidate);
        if (qtSpelling(path) != name && readablePath(path) != name)
            continue;
        // Copied because the next readdir may overwrite the entry that candidate points into.
        if (found.isNull() || candidate < QByteArrayView(found))
            found = candidate.toByteArray();
    }
    return found;
}

} // namespace

QString pathFromBytes(QByteArrayView bytes) {
    bool ascii = true;
    for (const char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    // Qt's conversion drops a leading byte order mark, which is part of such a name.
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return decodeSlowly(bytes);
}

QByteArray pathToBytes(QStringView path) {
    if (!hasSurrogates(path))
        return path.toUtf8();
    QByteArray out;
    // Three bytes per UTF-16 unit is the most needed, as a surrogate pair takes four bytes for two
    // units.
    out.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // Pairs must be tested before escapes, since a low half can lie in the escape range:
        // U+1F480 is D83D DC80, and its second unit is no stray byte.
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(c, path[i + 1].unicode()));
            ++i;
        } else if (isEscape(c)) {
            out.append(char(c - escapeBase));
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

bool hasForeignBytes(QStringView path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && path[i + 1].isLowSurrogate())
            ++i;
        else if (isEscape(c))
            return true;
    }
    return false;
}

QString readablePath(const QString& path) {
    if (!hasForeignBytes(path))
        return path;
    QString out = path;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!isEscape(c))
            continue;
        const int byte = c - escapeBase;
        // One unit replaces one unit, so the index stays valid. U+DC80 gives byte 0x80 and so
        // U+20AC from the table; U+DCE9 gives 0xE9, which is its own code point.
        out[i] = QChar(byte < 0xA0 ? windows1252[byte - 0x80] : char16_t(byte));
    }
    return out;
}

// Going through the real bytes lets Qt's decoder do the replacing, so the result matches what its
// dialogs show.
QString qtSpelling(const QString& path) {
    return hasForeignBytes(path) ? QFile::decodeName(pathToBytes(path)) : path;
}

QString pathFromQtText(const QString& text) {
    const QString absolute = absolutePath(text);
    if (text.isEmpty() || entryExists(absolute.toUtf8()))
        return text;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QByteArray bytes;
    bool recovered = false;
    // bytes grows into the path found so far, one part at a time, so each lookup runs in the
    // folder really matched before it. For "caf" plus U+FFFD, the exact name fails, and entryFor
    // can return the entry with bytes 63 61 66 E9.
    for (const QString& part : parts) {
        const QByteArray written = bytes + '/' + part.toUtf8();
        if (entryExists(written)) {
            bytes = written;
            continue;
        }
        const QByteArray entry = entryFor(bytes.isEmpty() ? QByteArray("/") : bytes, part);
        if (entry.isNull()) {
            // Keeps the part as written; a later part is then looked up in a folder that may not
            // exist, where entryFor returns null.
            bytes = written;
            continue;
        }
        bytes += '/' + entry;
        recovered = true;
    }
    // A recovered path is absolute even when text was relative; otherwise text comes back
    // untouched.
    return recovered ? pathFromBytes(bytes) : text;
}

QString pathFromQtText(const QString& text, const QString& offered) {
    // Both sides are made absolute, so a relative and an absolute spelling of the same place still
    // match.
    if (hasForeignBytes(offered) && absolutePath(text) == absolutePath(qtSpelling(offered)))
        return offered;
    return pathFromQtText(text);
}

QString absolutePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/'))
        return QDir::cleanPath(path);
    // With a null buffer getcwd allocates one of the needed size by malloc, hence std::free. If it
    // fails, the path is cleaned but stays relative.
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd)
        return QDir::cleanPath(path);
    return QDir::cleanPath(pathFromBytes(cwd.get()) + u'/' + path);
}

PathStatus pathStatus(const QString& path) {
    const QByteArray bytes = pathToBytes(path);
    struct stat st;
    // An empty path or a failed stat gives the default status: exists is false and the numbers are
    // 0.
    if (bytes.isEmpty() || ::stat(bytes.constData(), &st) != 0)
        return {};
    // Joins seconds and nanoseconds into one number: 2 s and 5 ns become 2000000005.
    auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    // The values are positional and must follow the order of PathStatus's fields. access tests the
    // real user's rights, not the effective user's.
    return {true,
            S_ISDIR(st.st_mode),
            ::access(bytes.constData(), R_OK) == 0,
            qint64(st.st_size),
            ns(st.st_mtim),
            ns(st.st_ctim),
            quint64(st.st_ino)};
}

} // namespace util
