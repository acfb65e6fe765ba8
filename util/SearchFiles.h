#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace util {

// Collects into Result (cleared first) every file below Folder, Folder included, whose name starts
// with Prefix, whose part before the first "." ends with Suffix and whose extension (from the last
// "." on; "doc" means ".doc", empty means "no extension") is Ext, all compared ignoring case.
// Folders are listed breadth first, each folder's matches in the order the file system lists
// them. Hidden entries (name starting with ".") and entries that are neither files nor folders are
// skipped; links are followed, a folder reached twice is listed once. Folders that cannot be
// listed are passed over silently. Every result is the listed folder's path followed by the name,
// both exactly as the file system gave them (util/PathBytes.h).
void SearchFiles(const QString& Folder, const QString& Prefix, const QString& Suffix,
                 const QString& Ext, QStringList& Result);

// The N-th (from 0) piece of Text between Separators; empty when Text has fewer pieces.
QString GetField(const QString& Text, QChar Separator, int N);

} // namespace util
