#pragma once

#include <QString>

namespace util {

// "/" is the only separator; ":" is an ordinary file-name character here.

// What follows the last "/", or the whole path when it has none.
QString fileNamePart(const QString& path);

// Everything up to and including the last "/"; empty when there is none.
QString folderPart(const QString& path);

// The folder the path names a file in, without the final "/" (but "/" itself for the root); empty
// when the path has no "/".
QString containingFolder(const QString& path);

// From the file name's last "." to the end, "." included; empty when the file name has none.
QString extensionPart(const QString& path);

// The file name without its last extension.
QString FileBaseName(const QString& path);

// The name shown for a path in the document list: its file name as the user reads it (bytes that
// are not UTF-8 as Windows-1252) cut to at most 255 UTF-16 code units and at most 255 UTF-8 bytes,
// never inside a character.
QString displayName(const QString& path);

} // namespace util
