/*
 * Splits a uri-list buffer into lines and turns each usable one into a path string.
 * localPathsFromUriList passes a line to localPath, which cuts off scheme, query, fragment and
 * host before it decodes any escape, so "%23" ends up as a "#" in the name instead of starting a
 * fragment. An empty array from localPath means rejection: that line is dropped and the rest go
 * on.
 */
#include "util/UriList.h"

#include "util/PathBytes.h"

#include <algorithm>

namespace util {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of one file URI; empty when the URI names no local file.
QByteArray localPath(QByteArrayView uri) {
    constexpr QByteArrayView scheme("file:");
    if (uri.size() < scheme.size() ||
        QByteArrayView(uri.first(scheme.size())).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    QByteArrayView rest = uri.sliced(scheme.size());
    // Neither a query nor a fragment belongs to a file's name.
    const qsizetype end = std::min(rest.indexOf('?') < 0 ? rest.size() : rest.indexOf('?'),
                                   rest.indexOf('#') < 0 ? rest.size() : rest.indexOf('#'));
    rest = rest.first(end);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return {};
        const QByteArrayView host = rest.first(slash);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return {};
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/'))
        return {};
    QByteArray path;
    path.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        // A "%" without two hex digits after it is kept literally. "%C3" gives 12 << 4 | 3 = 195,
        // a single byte that may be only part of a character.
        if (c == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            c = char(hexValue(rest[i + 1]) << 4 | hexValue(rest[i + 2]));
            i += 2;
        }
        if (c == '\0')
            return {};
        path.append(c);
    }
    return path;
}

} // namespace

QStringList localPathsFromUriList(QByteArrayView list) {
    QStringList paths;
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        QByteArrayView line = list.sliced(start, end - start);
        // For an unterminated last line this is one past the size, which ends the loop.
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray path = localPath(line);
        if (!path.isEmpty())
            paths << pathFromBytes(path);
    }
    return paths;
}

} // namespace util
