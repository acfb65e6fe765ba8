#include "office/writer/Lookahead.h"

#include "automation/Error.h"
#include "office/calls/FutureEnded.h"
#include "office/calls/OfficeCount.h"
#include "office/writer/Components.h"
#include "office/writer/DocumentLoader.h"
#include "office/writer/PdfExport.h"
#include "office/writer/PreviewState.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <unistd.h>

namespace office {

bool loadSucceeded(AheadDocument& document) {
    try {
        document.loaded.get();
        return true;
    } catch (...) {
        // A load that failed may have met a dead office nobody has noticed yet: the slot starts
        // afresh there.
        document.office->kill();
        return false;
    }
}

namespace {

void exportPdfAhead(AheadDocument& document) {
    if (document.state->aheadPdf)
        return;
    // An office still starting has no folder yet: the run's SaveAs exports that one itself.
    const QString folder = document.office->folder();
    if (folder.isEmpty())
        return;
    QByteArray path = QFile::encodeName(folder) + "/ahead-XXXXXX.pdf";
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0)
        return; // the run's SaveAs exports it as without
    ::close(fd);
    LoadedDocument::AheadPdf pdf;
    pdf.path = QFile::decodeName(path);
    pdf.writeFailed = std::make_shared<std::atomic<bool>>(false);
    pdf.done = document.office->prepare(
        [state = document.state, url = fileUrl(pdf.path), failed = pdf.writeFailed](Bridge&) {
            workAhead(*state, [&] {
                if (!storePdf(*state, url))
                    *failed = true;
            });
        });
    document.state->aheadPdf = std::move(pdf);
}

} // namespace

void drop(AheadDocument& document) {
    if (!document.office)
        return;
    auto& pdf = document.state->aheadPdf;
    const bool exporting = pdf && !futureEnded(pdf->done);
    // A load or export can take minutes (or hang); the office holds nothing else of the
    // caller's.
    if (!futureEnded(document.loaded) || exporting)
        document.office->kill();
    if (pdf) {
        ::unlink(QFile::encodeName(pdf->path).constData());
        pdf.reset();
    }
    if (futureEnded(document.loaded) && document.loaded.valid())
        loadSucceeded(document);
    // Behind the load on the office's own thread, where its objects go too; whatever the close
    // meets, the next call there learns of it under supervision.
    document.office->release([state = std::move(document.state)] {
        try {
            closeLoaded(*state);
        } catch (const css::uno::Exception&) {
        }
    });
    document.office.reset();
}

void Lookahead::start(const QStringList& paths) {
    stop();
    m_paths = paths;
    m_next = 0;
    m_exportAhead = false;
}

void Lookahead::exportAhead() {
    if (m_exportAhead || m_paths.isEmpty())
        return;
    m_exportAhead = true;
    for (AheadDocument& document : m_ahead)
        exportPdfAhead(document);
}

void Lookahead::stop() {
    for (AheadDocument& document : m_ahead)
        drop(document);
    m_ahead.clear();
    m_paths.clear();
    m_next = 0;
}

std::optional<AheadDocument> Lookahead::take(const QString& path) {
    if (m_next >= m_paths.size() || m_paths[m_next] != path)
        return std::nullopt;
    const int index = m_next++;
    if (m_ahead.empty() || m_ahead.front().index != index)
        return std::nullopt;
    AheadDocument document = std::move(m_ahead.front());
    m_ahead.pop_front();
    return document;
}

bool Lookahead::holds(const OfficeSlot* slot) const {
    return held(slot) > 0;
}

int Lookahead::held(const OfficeSlot* slot) const {
    return int(std::count_if(m_ahead.begin(), m_ahead.end(),
                             [slot](const AheadDocument& d) { return d.slot == slot; }));
}

void Lookahead::fill(const std::vector<Room>& rooms, bool display) {
    const int depth = m_exportAhead ? 2 : 1;
    // The offices beyond one per processor are there to fill the gaps of the others' work on
    // PDFs; a print or preview run takes its documents one after the other, and more loaded
    // ahead would only hold memory.
    const std::size_t used =
        m_exportAhead ? rooms.size() : std::min(rooms.size(), std::size_t(usableProcessors()));
    // Level by level, so that every office has one before any has two.
    for (int level = 0; level < depth; ++level) {
        for (const Room& room : std::span(rooms).first(used)) {
            const int held = this->held(room.slot) + room.open;
            if (held != level || !room.slot->takesAnother(held))
                continue;
            if (!loadNext(room.slot, display, held == 0))
                return;
        }
    }
}

bool Lookahead::loadNext(OfficeSlot* slot, bool display, bool idle) {
    const int index = m_next + int(m_ahead.size());
    if (index >= m_paths.size())
        return false;
    const QString& path = m_paths[index];
    const util::PathStatus version = util::pathStatus(path);
    // What cannot be loaded the run reports when it gets there, and ends there.
    if (!version.exists || version.isFolder || !version.readable || version.size == 0)
        return false;
    AheadDocument document;
    document.index = index;
    document.slot = slot;
    document.version = version;
    document.state = std::make_shared<LoadedDocument>();
    document.state->path = path;
    try {
        document.office = slot->office(openCall(path).failure, display, idle);
    } catch (const automation::ServerError&) {
        // No office there now: the run loads the document when it opens it.
        return false;
    }
    const LoadRequest request = openRequest(path, true);
    // A document to be shown gets its words counted too, which the office's status bar shows:
    // counted in the office's idle time instead, they were still due when its preview came up.
    // Not the one the run opens next, which would wait for them.
    const bool count = display && index > m_next;
    document.loaded =
        document.office->prepare([state = document.state, request, count](Bridge& bridge) {
            workAhead(*state, [&] {
                loadDocument(bridge, request, *state);
                if (count)
                    countWords(state->component);
            });
        });
    if (m_exportAhead)
        exportPdfAhead(document);
    m_ahead.push_back(std::move(document));
    return true;
}

} // namespace office
