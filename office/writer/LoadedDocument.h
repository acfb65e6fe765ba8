#pragma once

#include "office/process/Uno.h"

#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace office {

// A document opened in an office; dead once its office is.
struct LoadedDocument {
    QString path;
    // Touched on the office's call thread only.
    css::uno::Reference<css::lang::XComponent> component;
    css::uno::Reference<css::frame::XFrame> frame; // what it is shown in, found at loading

    // Its PDF, made ahead in its office's own folder before the run asked for it. On the
    // caller's thread only.
    struct AheadPdf {
        QString path;
        std::future<void> done; // the export, with what it met
        // The office could not write the file: the run's own export finds out why.
        std::shared_ptr<std::atomic<bool>> writeFailed;
    };
    std::optional<AheadPdf> aheadPdf;

    // Set while its office works on it ahead of the run (loads it, makes its PDF), and left set
    // when that work ends with an exception: an office that died then died of this document.
    std::atomic<bool> busy = false;
};

// Runs work on the document for the run ahead of it, as busy tells.
template <class Work> void workAhead(LoadedDocument& document, Work&& work) {
    document.busy = true;
    work();
    document.busy = false;
}

// Closes the document in its office, on the office's call thread, its references let go first
// so that nothing is left pointing at a closed document. Throws what the close meets.
void closeLoaded(LoadedDocument& document);

} // namespace office
