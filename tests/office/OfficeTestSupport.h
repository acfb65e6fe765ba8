#pragma once

#include "automation/Registry.h"
#include "automation/Variant.h"
#include "office/OfficeServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include <sys/types.h>

namespace office {
class OfficeProcess;
class Connection;
} // namespace office

namespace officetest {

// An office of the tests' own that writes the documents the tests feed to the server.
class DocumentMaker {
public:
    DocumentMaker();
    ~DocumentMaker();

    // A Writer document holding text, in the format the suffix names (.docx, .doc, .odt),
    // encrypted when a password is given.
    void writeText(const QString& path, const QString& text, const QString& password = {});
    // A document of about pages pages in few, page-long paragraphs, ending in marker: the
    // office needs seconds to lay it out (which it does while loading it).
    void writeLong(const QString& path, int pages, const QString& marker = {});
    // A formula document (the office's own format), whatever the file is called: a document the
    // office opens, but not in Writer.
    void writeFormula(const QString& path);

private:
    std::unique_ptr<office::OfficeProcess> m_process;
    std::unique_ptr<office::Connection> m_connection;
};

// The URLs of the documents open in the office that listens on the UNO pipe pipeName.
QStringList documentsOpenIn(const QString& pipeName);

// The text of a PDF, as pdftotext reads it; empty when it is no readable PDF.
QString pdfText(const QString& path);

// The soffice.bin processes this test process started.
QList<pid_t> officeChildren();
bool processAlive(pid_t pid);
// Blocks until pid is gone or the limit passes; true when gone.
bool waitForProcessGone(pid_t pid, int limitMs);

// Contents and modification times of the files in a folder, to prove a run left them alone.
struct FileState {
    QByteArray content;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};
QHash<QString, FileState> folderState(const QString& folder);
// Lock files the office may have left in folder (and below it).
QStringList lockFiles(const QString& folder);

// Session folders of this process, and of dead ones, in the temp folder.
QStringList sessionFolders();

// The server as the program creates it, with options of its own.
automation::Variant createWord(const office::Options& options = {});
// Options with a stall window of their own.
inline office::Options withStallWindow(std::chrono::milliseconds window) {
    office::Options options;
    options.stallWindow = window;
    return options;
}

// Makes folder unwritable even for root (chattr +i) where the system allows it; false when it
// cannot. undoReadOnly restores it.
bool makeReadOnly(const QString& folder);
void undoReadOnly(const QString& folder);

// Where cups-pdf puts what it prints, from its "Out" setting.
QString cupsPdfFolder();
// The system's default printer, empty when there is none.
QString defaultPrinter();
// Whether the first page of a PDF shows anything but white.
bool pdfHasInk(const QString& path);

} // namespace officetest
