#include "office/writer/WriterSession.h"

#include "automation/Error.h"
#include "office/calls/FutureEnded.h"
#include "office/calls/OfficeCount.h"
#include "office/writer/Components.h"
#include "office/writer/Document.h"
#include "office/writer/DocumentLoader.h"
#include "office/writer/Failure.h"
#include "util/FileNames.h"
#include "util/PathBytes.h"

#include <algorithm>

namespace office {

using automation::DispatchPtr;
using automation::ServerError;

namespace {

bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

WriterSession::WriterSession(const Options& options)
    : m_options(options)
    , m_display(haveDisplay())
    , m_memory(std::make_shared<MemoryWatch>(options.memory)) {
    m_slots.push_back(std::make_unique<OfficeSlot>(options, false, m_memory));
    // Where there will be further offices, the first warms up as it starts: later, when the
    // further ones start, it would take a core from the window as well.
    if (officeCount(m_options.offices) >= 2)
        m_slots.front()->warmUp(m_warmUp.task());
    m_furtherIdle.setSingleShot(true);
    m_furtherIdle.setInterval(options.furtherIdle);
    QObject::connect(&m_furtherIdle, &QTimer::timeout, [this] { restFurther(); });
}

bool WriterSession::wantDisplay() const {
    // An office on the screen may put up questions and warnings of its own, which no
    // interaction handler sees; a headless one cannot show anything. So the office gets the
    // screen only once the documents are to be shown.
    return m_display && m_visible;
}

WriterSession::~WriterSession() {
    quit();
}

void WriterSession::pruneDead() {
    // Whatever was open in an office went with it.
    std::erase_if(m_open, [this](const OpenDocument& d) {
        if (!d.office->dead())
            return false;
        if (d.state == m_activeState) {
            m_active.reset();
            m_activeState.reset();
        }
        return true;
    });
}

bool WriterSession::idle(const OfficeSlot* slot) const {
    return std::none_of(m_open.begin(), m_open.end(),
                        [slot](const OpenDocument& d) { return d.slot == slot; }) &&
           !m_lookahead.holds(slot);
}

std::vector<OfficeSlot*> WriterSession::freeSlots() const {
    std::vector<OfficeSlot*> free;
    for (const auto& slot : m_slots) {
        if (!slot->ended() && idle(slot.get()))
            free.push_back(slot.get());
    }
    return free;
}

void WriterSession::fillLookahead() {
    std::vector<Lookahead::Room> rooms;
    for (const auto& slot : m_slots) {
        if (slot->ended())
            continue;
        const auto open = std::count_if(m_open.begin(), m_open.end(), [&](const OpenDocument& d) {
            return d.slot == slot.get();
        });
        rooms.push_back({slot.get(), int(open)});
    }
    m_lookahead.fill(rooms, wantDisplay());
}

std::shared_ptr<SupervisedOffice> WriterSession::office(const QString& failure) {
    pruneDead();
    OfficeSlot* first = m_slots.front().get();
    return first->office(failure, wantDisplay(), idle(first));
}

void WriterSession::quit() {
    m_furtherIdle.stop();
    m_active.reset();
    m_activeState.reset();
    m_lookahead.stop();
    auto open = std::move(m_open);
    m_open.clear();
    for (const auto& slot : m_slots) {
        std::vector<std::shared_ptr<LoadedDocument>> documents;
        for (const OpenDocument& d : open) {
            if (d.slot == slot.get())
                documents.push_back(d.state);
        }
        // Closing them first keeps the office from asking about any of them on terminate.
        slot->quit([documents](Bridge&) {
            for (const auto& document : documents) {
                try {
                    closeLoaded(*document);
                } catch (const css::uno::Exception&) {
                }
            }
        });
    }
}

void WriterSession::setVisible(bool visible) {
    // What was loaded ahead was loaded for the other kind of office.
    if (visible != m_visible)
        m_lookahead.stop();
    m_visible = visible;
    if (!m_display || m_slots.front()->ended())
        return;
    pruneDead();
    if (m_open.empty()) {
        // Starts the office of the new kind now, so the first document need not wait for it.
        office(QStringLiteral("LibreOffice kann nicht angezeigt werden"));
        return;
    }
    for (const auto& slot : m_slots) {
        std::vector<std::shared_ptr<LoadedDocument>> documents;
        std::shared_ptr<SupervisedOffice> office;
        for (const OpenDocument& d : m_open) {
            if (d.slot == slot.get() && d.office->display()) {
                documents.push_back(d.state);
                office = d.office;
            }
        }
        if (!office)
            continue;
        office->run(QStringLiteral("LibreOffice kann nicht angezeigt werden"),
                    [documents, visible](Bridge&) {
                        for (const auto& document : documents) {
                            if (document->component.is())
                                showFrame(document->component, visible);
                        }
                    });
    }
}

std::vector<OfficeSlot*> WriterSession::addFurtherSlots() {
    std::vector<OfficeSlot*> added;
    const int count = officeCount(m_options.offices);
    try {
        while (int(m_slots.size()) < count) {
            m_slots.push_back(std::make_unique<OfficeSlot>(m_options, wantDisplay(), m_memory));
            added.push_back(m_slots.back().get());
        }
    } catch (const ServerError&) {
        // No further office: the run goes on with those there are.
    }
    return added;
}

void WriterSession::lookahead(const QStringList& paths) {
    m_lookahead.stop();
    // The offices' bound is what the machine has when the run begins; the further offices the
    // run starts count against it.
    m_inRun = !paths.isEmpty();
    if (m_inRun)
        m_memory->beginRun();
    if (paths.size() < 2 || m_slots.front()->ended())
        return;
    if (officeCount(m_options.offices) < 2)
        return;
    m_furtherIdle.start();
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(util::absolutePath(path));
    addFurtherSlots();
    m_lookahead.start(absolute);
    fillLookahead();
}

void WriterSession::prepare() {
    // Within a call a run is under way, and has its offices.
    if (m_slots.front()->ended() || officeCount(m_options.offices) < 2 ||
        SupervisedOffice::waitingForACall())
        return;
    m_furtherIdle.start();
    addFurtherSlots();
    // Those that ended while idle start again; each fresh one warms up (the first office did as
    // it started, unless it has been started afresh since).
    for (const auto& slot : m_slots) {
        if (!idle(slot.get()))
            continue;
        try {
            slot->office(QStringLiteral("LibreOffice kann nicht vorbereitet werden"), wantDisplay(),
                         true);
            slot->warmUp(m_warmUp.task());
        } catch (const ServerError&) {
            // The run starts it when it needs it, as without.
        }
    }
}

void WriterSession::restFurther() {
    if (m_lookahead.active() || SupervisedOffice::waitingForACall()) {
        m_furtherIdle.start();
        return;
    }
    pruneDead();
    for (std::size_t i = 1; i < m_slots.size(); ++i) {
        OfficeSlot* slot = m_slots[i].get();
        if (slot->ended() || !idle(slot)) {
            // A document is still open there (a preview looked at for long): later.
            m_furtherIdle.start();
            continue;
        }
        slot->rest();
    }
}

void WriterSession::pdfsWanted() {
    m_lookahead.exportAhead();
}

void WriterSession::forget(const std::shared_ptr<LoadedDocument>& document) {
    std::erase_if(m_open, [&](const OpenDocument& d) { return d.state == document; });
    if (m_activeState == document) {
        m_active.reset();
        m_activeState.reset();
    }
}

void WriterSession::closed(const std::shared_ptr<SupervisedOffice>& office, const QString& path) {
    const auto slot = std::find_if(m_slots.begin(), m_slots.end(),
                                   [&](const auto& s) { return s->current() == office; });
    if (slot != m_slots.end()) {
        // The document just done readies an office that takes over: it loads what the run's
        // documents need, with every guard of a document the run opens.
        const LoadRequest request = openRequest(path, true);
        (*slot)->documentDone(office, wantDisplay(), idle(slot->get()),
                              [request](Bridge& bridge) { loadAndClose(bridge, request); });
    }
    fillLookahead();
}

DispatchPtr WriterSession::adopt(const std::shared_ptr<LoadedDocument>& state, OfficeSlot* slot,
                                 const std::shared_ptr<SupervisedOffice>& office) {
    m_open.push_back({state, slot, office});
    m_active = std::make_shared<Document>(weak_from_this(), office, state);
    m_activeState = state;
    return m_active;
}

bool WriterSession::handOver(AheadDocument& document) {
    const QString& path = document.state->path;
    const Call call = openCall(path);
    auto unchanged = [&] { return util::pathStatus(path).sameVersion(document.version); };
    // What ended its office would end the next one too (a document that takes more memory
    // than the offices may, or kills the office that reads it): the run reports it here, and
    // no other office is given it.
    auto lostWithItsOffice = [&] {
        const auto& office = document.office;
        return office->exhausted() ||
               (office->exited() && office->crashed() && document.state->busy);
    };
    auto fail = [&] {
        const QString reason = document.office->endReason();
        drop(document);
        return ServerError(call.failure + QStringLiteral(": ") + reason);
    };
    if (futureEnded(document.loaded)) {
        if (lostWithItsOffice())
            throw fail();
        // A failed load is loaded again as the run's own, which says what is wrong, in a fresh
        // office.
        if (!loadSucceeded(document)) {
            drop(document);
            return false;
        }
    } else {
        // Still loading: waited for as the run's own load, with its failures.
        try {
            document.office->await(call, document.loaded);
        } catch (const ServerError&) {
            const bool changed = !unchanged();
            // An office that ended by itself before the load began (all offices killed at once
            // from outside) says nothing about the document: the run's own load, in a fresh
            // office, says whether it is to blame.
            const bool before = document.office->crashed() && !document.state->busy;
            drop(document);
            if (changed || before)
                return false;
            throw;
        }
    }
    if (lostWithItsOffice())
        throw fail();
    if (!unchanged() || document.office->dead()) {
        // The stale copy goes with its office (nothing else of the caller's is in it): closed
        // there, the office stumbles when the same file is loaded into it again at once.
        document.office->kill();
        drop(document);
        return false;
    }
    if (m_visible && document.office->display()) {
        try {
            document.office->run(
                call, [state = document.state](Bridge&) { showFrame(state->component, true); });
        } catch (const ServerError&) {
            drop(document);
            throw;
        }
    }
    adopt(document.state, document.slot, document.office);
    return true;
}

DispatchPtr WriterSession::open(const QString& given) {
    const QString path = util::absolutePath(given);
    const Call call = openCall(path);
    const QString& failure = call.failure;
    const util::PathStatus info = util::pathStatus(path);
    if (!info.exists) {
        const QString folder = util::containingFolder(path);
        throw ServerError(failure +
                          (util::pathStatus(folder).isFolder
                               ? QStringLiteral(": Datei nicht gefunden")
                               : QStringLiteral(": Ordner %1 nicht gefunden").arg(quoted(folder))));
    }
    if (info.isFolder)
        throw ServerError(failure + QStringLiteral(": Das ist ein Ordner, kein Dokument"));
    if (!info.readable)
        throw ServerError(failure + QStringLiteral(": Keine Leseberechtigung"));
    // The office would open it as a new, empty document of the suffix's type.
    if (info.size == 0)
        throw ServerError(failure + QStringLiteral(": Die Datei ist leer"));

    pruneDead();
    // A document opened on its own is a run of its own.
    if (!m_inRun && m_open.empty())
        m_memory->beginRun();
    if (m_slots.size() > 1)
        m_furtherIdle.start();
    if (auto ahead = m_lookahead.take(path); ahead && handOver(*ahead)) {
        fillLookahead();
        return m_active;
    }
    const auto free = freeSlots();
    OfficeSlot* slot = free.empty() ? m_slots.front().get() : free.front();
    auto office = slot->office(failure, wantDisplay(), idle(slot));
    auto state = std::make_shared<LoadedDocument>();
    state->path = path;
    const LoadRequest request = openRequest(path, !m_visible || !office->display());
    office->run(call, [state, request](Bridge& c) { loadDocument(c, request, *state); });
    auto document = adopt(state, slot, office);
    fillLookahead();
    return document;
}

DispatchPtr WriterSession::activeDocument() {
    if (!m_active)
        throw ServerError(QStringLiteral("Es ist kein Dokument geöffnet"));
    return m_active;
}

} // namespace office
