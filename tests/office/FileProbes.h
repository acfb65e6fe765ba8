#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace officetest {

// The PDF a document's export goes to: beside it, its suffix replaced.
QString pdfBeside(const QString& source);
// A file's bytes; empty when it cannot be read.
QByteArray fileContent(const QString& path);
// Writes a fixture file; throws std::runtime_error when it cannot.
void writeFile(const QString& path, const QByteArray& content);
// The temporary files an export leaves in folder while it runs.
QStringList tempFiles(const QString& folder);

// Contents and modification times of the files in a folder, to prove a run left them alone.
struct FileState {
    QByteArray content;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};
QHash<QString, FileState> folderState(const QString& folder);
// Lock files the office may have left in folder (and below it).
QStringList lockFiles(const QString& folder);

// Makes folder unwritable even for root (chattr +i) where the system allows it; false when it
// cannot. undoReadOnly restores it.
bool makeReadOnly(const QString& folder);
void undoReadOnly(const QString& folder);

} // namespace officetest
