#pragma once

#include "automation/Variant.h"
#include "office/calls/Options.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

#include <sys/types.h>

namespace officetest {

// The URLs of the documents open in the office that listens on the UNO pipe pipeName.
QStringList documentsOpenIn(const QString& pipeName);

// The UNO pipe an office of this process listens on, from its command line.
QString pipeOf(pid_t pid);
// The offices of this process that have the document open, asked for a few seconds until one
// answers that it has.
QList<pid_t> officesHolding(const QString& path);

// xdotool's list of window names as text: the legacy name it reads is Latin-1 where the office
// sets no UTF-8 one.
QString windowNames(const QByteArray& output);

// The soffice.bin processes this test process started.
QList<pid_t> officeChildren();
bool processAlive(pid_t pid);
// Blocks until pid is gone or the limit passes; true when gone.
bool waitForProcessGone(pid_t pid, int limitMs);

// Session folders of this process, and of dead ones, in the temp folder.
QStringList sessionFolders();

// The server as the program creates it, with options of its own.
automation::Variant createWord(const office::Options& options = {});
struct WordXml;
// The server as the program creates it, and a folder for the documents a test writes and the PDFs
// the server saves of them (kept for a look when KEEP is set).
class DocumentPdfs {
public:
    // False where the folder cannot be made.
    bool start();
    // Quits the server.
    void finish();
    // The document written into the folder as name.docx and saved beside it as a PDF, as a run
    // saves it; the PDF's path.
    QString exportPdf(const QString& name, const WordXml& document);
    // The document at source saved beside it as a PDF, as a run saves it; the PDF's path.
    QString exportFile(const QString& source);
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    automation::Variant m_word;
};

// While it lives, the offices' profile templates are cached in a folder of its own: a template is
// tied to its program folder, and a test's own program folder must leave none in the user's cache.
class OwnProfileCache {
public:
    OwnProfileCache();
    ~OwnProfileCache();
    OwnProfileCache(const OwnProfileCache&) = delete;
    OwnProfileCache& operator=(const OwnProfileCache&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_userCache;
};

// Options with a stall window of their own.
inline office::Options withStallWindow(std::chrono::milliseconds window) {
    office::Options options;
    options.stallWindow = window;
    return options;
}

} // namespace officetest
