#pragma once

#include <QString>

#include <memory>

namespace officetest {

// An office with the office's own default settings on a fresh profile, opening a document as a
// user's office does: with a frame, its links updated as when the user agrees to the office's
// question (headless, so the questions it asks outside the interaction handler count as agreed),
// every question it routes through the handler approved. None of the program's guards: it shows
// what a document does when nothing stops it.
class PlainOffice {
public:
    // What a user may have set otherwise than the office's defaults.
    struct Settings {
        // The language of the office's user interface ("de-DE"); the office's own choice when
        // empty.
        QString uiLocale;
        // The PDF export leaves out the empty pages the office adds between sections.
        bool skipEmptyPages = false;
    };

    PlainOffice()
        : PlainOffice(Settings{}) {}
    explicit PlainOffice(const Settings& settings);
    ~PlainOffice();

    // Opens the document (with its macros allowed when macros is set), exports it as a PDF into
    // the office's own folder and closes it; the PDF's path, until the next document. Throws
    // std::runtime_error on failure.
    QString open(const QString& path, bool macros = false);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace officetest
