/*
 * Splits path strings at their last slash and last dot without asking the file system, and cuts
 * the readable form of a file name to a length limit.
 */
#include "util/FileNames.h"

#include "util/PathBytes.h"

namespace util {

QString fileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString folderPart(const QString& path) {
    // Without a slash lastIndexOf gives -1, so left(0) is empty here, while mid(0) in fileNamePart
    // keeps the whole path.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString containingFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash);
}

QString extensionPart(const QString& path) {
    // Searching the name alone keeps a folder's dot out of the result: "/a.b/c" has no extension.
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString FileBaseName(const QString& path) {
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString displayName(const QString& path) {
    constexpr qsizetype limit = 255;
    const QString name = readablePath(fileNamePart(path));
    qsizetype units = 0;
    qsizetype bytes = 0;
    while (units < name.size()) {
        const bool pair = name[units].isHighSurrogate() && units + 1 < name.size() &&
                          name[units + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(name[units], name[units + 1])
                                : char32_t(name[units].unicode());
        // A lone surrogate becomes U+FFFD in UTF-8, three bytes like any code point below 0x10000.
        const qsizetype utf8 = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // Tested before adding, so a character that would pass either limit is dropped whole:
        // after 127 two-byte characters bytes is 254, and the next would make it 256.
        if (units + width > limit || bytes + utf8 > limit)
            break;
        units += width;
        bytes += utf8;
    }
    return name.left(units);
}

} // namespace util
