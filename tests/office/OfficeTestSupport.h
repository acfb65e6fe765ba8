#pragma once

#include "automation/Registry.h"
#include "automation/Variant.h"
#include "office/writer/Application.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include <sys/types.h>

namespace office {
class OfficeProcess;
class Bridge;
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
    // The document at from, saved in the format target's suffix names.
    void convert(const QString& from, const QString& target);

private:
    std::unique_ptr<office::OfficeProcess> m_process;
    std::unique_ptr<office::Bridge> m_connection;
};

// A zip archive whose entries are stored uncompressed, as Office Open XML packages may be.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries);

// A web server on 127.0.0.1, on a port it picks itself, that records the request line of every
// request it gets and answers each with a small picture, style sheet or page. It serves from a
// thread of its own, so it answers while the test waits for an office.
class RequestLog {
public:
    RequestLog();
    ~RequestLog();

    // http://127.0.0.1:<port>/<path>
    QString url(const QString& path) const;
    // "GET /path", in the order they came.
    QStringList requests() const;
    void clear();

private:
    class Server;
    std::unique_ptr<Server> m_server;
};

// An office with the office's own default settings on a fresh profile, opening a document as a
// user's office does: with a frame, its links updated as when the user agrees to the office's
// question (headless, so the questions it asks outside the interaction handler count as agreed),
// every question it routes through the handler approved. None of the program's guards: it shows
// what a document does when nothing stops it.
class PlainOffice {
public:
    PlainOffice();
    ~PlainOffice();

    // Opens the document (with its macros allowed when macros is set), exports it as a PDF into
    // the office's own folder and closes it. Throws std::runtime_error on failure.
    void open(const QString& path, bool macros = false);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The URLs of the documents open in the office that listens on the UNO pipe pipeName.
QStringList documentsOpenIn(const QString& pipeName);

// The PDF a document's export goes to: beside it, its suffix replaced.
QString pdfBeside(const QString& source);
// A file's bytes; empty when it cannot be read.
QByteArray fileContent(const QString& path);
// Writes a fixture file; throws std::runtime_error when it cannot.
void writeFile(const QString& path, const QByteArray& content);
// The temporary files an export leaves in folder while it runs.
QStringList tempFiles(const QString& folder);

// The text of a PDF, as pdftotext reads it; empty when it is no readable PDF.
QString pdfText(const QString& path);

// The UNO pipe an office of this process listens on, from its command line.
QString pipeOf(pid_t pid);
// The offices of this process that have the document open, asked for a few seconds until one
// answers that it has.
QList<pid_t> officesHolding(const QString& path);

// The jobs of the default print queue (done or not) after the job id after, in their order.
struct PrintJob {
    int id;
    QString name;
};
QList<PrintJob> printJobs(int after = 0);

// xdotool's list of window names as text: the legacy name it reads is Latin-1 where the office
// sets no UTF-8 one.
QString windowNames(const QByteArray& output);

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
