#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace util {

// The local paths a text/uri-list names (what a file manager's drag carries), in its order and
// as the file system's bytes (util/PathBytes.h): file URIs without a host or for localhost,
// percent-escapes decoded byte by byte. Comment lines, other schemes, other hosts and URIs
// that decode to a NUL byte are left out.
QStringList localPathsFromUriList(QByteArrayView list);

} // namespace util
