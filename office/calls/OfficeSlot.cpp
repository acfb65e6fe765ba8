#include "office/calls/OfficeSlot.h"

#include "automation/Error.h"
#include "office/calls/FutureEnded.h"

#include <algorithm>

namespace office {

using automation::ServerError;

namespace {

using Clock = std::chrono::steady_clock;

// Gentle end of an office before it is killed.
constexpr std::chrono::milliseconds quitLimit = std::chrono::seconds(10);
// How near its bounds an office is when its successor starts: early enough for the successor to
// be up and warm when the office is due (a start and a load take about a second, a dozen
// documents), late enough that the two run side by side only briefly.
constexpr double growthLead = 0.95;
constexpr int documentLead = 12;

} // namespace

OfficeSlot::OfficeSlot(const Options& options, bool display,
                       const std::shared_ptr<MemoryWatch>& memory)
    : m_options(options)
    , m_memory(memory)
    , m_office(std::make_shared<SupervisedOffice>(m_options, display, m_memory)) {}

OfficeSlot::~OfficeSlot() {
    quit();
}

std::shared_ptr<SupervisedOffice> OfficeSlot::office(const QString& failure, bool display,
                                                     bool idle) {
    if (m_quit)
        throw ServerError(failure + QStringLiteral(": LibreOffice wurde bereits beendet"));
    if (m_office && !m_office->dead() && m_office->display() != display && idle) {
        // No document of the caller lives in it: one of the other kind takes its place.
        auto old = std::move(m_office);
        old->shutdown(quitLimit);
    }
    // An office that ended unnoticed between calls (killed from outside) would fail the call
    // with its death, as though the document were to blame.
    if (!m_office || m_office->exited()) {
        m_office.reset();
        forgetCounts();
        if (m_successor && m_successor->display() != display)
            dropSuccessor();
        if ((m_office = takeSuccessor(display)))
            return m_office;
        try {
            m_office = std::make_shared<SupervisedOffice>(m_options, display, m_memory);
        } catch (const ServerError& e) {
            throw ServerError(failure + QStringLiteral(": ") + e.description());
        }
    }
    return m_office;
}

void OfficeSlot::documentDone(const std::shared_ptr<SupervisedOffice>& office, bool display,
                              bool idle, const std::function<void(Bridge&)>& warmUp) {
    reapRetired(false);
    if (m_quit || office != m_office || office->dead())
        return;
    ++m_documents;
    const auto resident = office->residentBytes();
    // After its first document the office has loaded what every document needs (the word
    // processor, its import filters, the fonts); that is the size it grows from.
    if (m_documents == 1 && resident)
        m_freshBytes = *resident;
    // An office of the other kind takes over at the next call anyway.
    if (display != office->display())
        return;
    const Recycling& limits = m_options.recycling;
    // early: near enough for the successor to start.
    auto memoryPast = [&](bool early) {
        const double growth = early ? 1 + (limits.growth - 1) * growthLead : limits.growth;
        const bool grown = limits.growth > 0 && m_freshBytes > 0 && resident &&
                           double(*resident) > double(m_freshBytes) * growth;
        const bool full = limits.bytes > 0 && resident &&
                          double(*resident) > double(limits.bytes) * (early ? growthLead : 1.0);
        return grown || full;
    };
    auto aged = [&](bool early) {
        const int documents = early
                                  ? limits.documents - std::min(documentLead, limits.documents / 3)
                                  : limits.documents;
        return limits.documents > 0 && m_documents >= documents;
    };
    m_nearBound = memoryPast(true);
    const bool near = m_nearBound || aged(true);
    if (memoryPast(false) || aged(false)) {
        if (idle) {
            recycle();
            return;
        }
        m_due = true;
    }
    // Not when the office is due at once and idle: the caller would wait for a start and a
    // load. Near its bounds it takes one document at a time, and is idle between them.
    if (!m_successor && warmUp && (m_due || (near && idle)))
        prepareSuccessor(warmUp);
}

bool OfficeSlot::takesAnother(int held) const {
    if (held == 0)
        return true;
    // Near its bounds it is left idle between documents, so that its successor starts in time
    // and takes over when due; a document more than its count allows would be recycled only
    // after it.
    const int documents = m_options.recycling.documents;
    return !m_due && !m_nearBound && (documents <= 0 || m_documents + held + 1 <= documents);
}

void OfficeSlot::prepareSuccessor(const std::function<void(Bridge&)>& warmUp) {
    try {
        m_successor = std::make_shared<SupervisedOffice>(m_options, m_office->display(), m_memory);
        m_warmUp = m_successor->prepare(warmUp);
    } catch (const ServerError&) {
        // The recycling itself tries again.
        m_successor.reset();
    }
}

std::shared_ptr<SupervisedOffice> OfficeSlot::takeSuccessor(bool display) {
    if (!m_successor || m_successor->display() != display)
        return {};
    auto successor = std::move(m_successor);
    m_successor.reset();
    m_warmUp = {};
    try {
        // Waits behind the warm-up, supervised as every call is, and makes sure the office
        // answers: it may have died, or been ended for a window of its own, meanwhile.
        successor->run(QStringLiteral("LibreOffice kann nicht vorbereitet werden"),
                       [](Bridge& bridge) { bridge.desktop()->getFrames(); });
    } catch (const ServerError&) {
    }
    if (successor->dead()) {
        retire(std::move(successor));
        return {};
    }
    return successor;
}

void OfficeSlot::dropSuccessor() {
    if (m_successor) {
        // Nothing of the caller's is in it: no need for a gentle end.
        m_successor->kill();
        retire(std::move(m_successor));
        m_successor.reset();
    }
    m_warmUp = {};
}

void OfficeSlot::recycle() {
    const bool display = m_office->display();
    // The old office stays the current one while the successor is made ready.
    auto next = takeSuccessor(display);
    retire(std::move(m_office));
    m_office = std::move(next);
    forgetCounts();
    if (!m_office)
        startFresh(display);
}

void OfficeSlot::startFresh(bool display) {
    try {
        m_office = std::make_shared<SupervisedOffice>(m_options, display, m_memory);
    } catch (const ServerError&) {
        // The next call tries again and fails as after an office that died.
        m_office.reset();
    }
}

void OfficeSlot::retire(std::shared_ptr<SupervisedOffice> office) {
    auto gone = office->retire(quitLimit);
    m_retired.push_back({std::move(office), std::move(gone), Clock::now()});
}

void OfficeSlot::reapRetired(bool wait) {
    const auto deadline = Clock::now() + quitLimit;
    std::erase_if(m_retired, [&](Retired& r) {
        if (wait && r.gone.wait_until(deadline) != std::future_status::ready) {
            r.office->kill();
            // Killed, its call thread is done at once.
            r.gone.wait_for(std::chrono::seconds(2));
            return true;
        }
        if (!wait && !futureEnded(r.gone) && Clock::now() - r.since > quitLimit) {
            r.office->kill();
            return false; // reaped the next time round
        }
        return futureEnded(r.gone);
    });
}

void OfficeSlot::warmUp(const std::function<void(Bridge&)>& task) {
    if (m_quit || !m_office || m_office->dead() || m_documents > 0 || m_warmed.lock() == m_office)
        return;
    m_warmed = m_office;
    // Its outcome is nobody's: what it meets, the next call learns under supervision.
    m_office->prepare(task);
}

void OfficeSlot::rest() {
    reapRetired(false);
    dropSuccessor();
    if (m_office && !m_office->dead())
        retire(std::move(m_office));
    m_office.reset();
    forgetCounts();
}

void OfficeSlot::forgetCounts() {
    m_documents = 0;
    m_freshBytes = 0;
    m_due = false;
    m_nearBound = false;
}

void OfficeSlot::quit(const std::function<void(Bridge&)>& closeOpen) {
    if (m_quit)
        return;
    m_quit = true;
    dropSuccessor();
    if (auto office = std::move(m_office)) {
        if (!office->dead() && closeOpen) {
            try {
                office->run(
                    Call{QStringLiteral("LibreOffice kann nicht beendet werden"), {}, quitLimit},
                    closeOpen);
            } catch (const ServerError&) {
            }
        }
        office->shutdown(quitLimit);
    }
    reapRetired(true);
}

} // namespace office
