#include "office/calls/OfficeSlot.h"

#include "automation/Error.h"

#include <algorithm>

namespace office {

using automation::ServerError;

namespace {

// Gentle end of an office before it is killed.
constexpr std::chrono::milliseconds quitLimit = std::chrono::seconds(10);
// How near its bounds an office is when its successor starts: early enough for the successor to
// be up and warm when the office is due (about a second), late enough that the two run side by
// side only briefly.
constexpr double successorLead = 0.9;

} // namespace

OfficeSlot::OfficeSlot(const Options& options, bool display)
    : m_options(options)
    , m_office(std::make_shared<SupervisedOffice>(m_options, display)) {}

OfficeSlot::~OfficeSlot() {
    quit();
}

std::shared_ptr<SupervisedOffice> OfficeSlot::office(const QString& failure, bool display,
                                                     bool idle) {
    if (m_quit)
        throw ServerError(failure + QStringLiteral(": LibreOffice wurde bereits beendet"));
    if (m_successor && m_successor->display() != display)
        dropSuccessor();
    if (m_office && !m_office->dead() && m_office->display() != display && idle) {
        // No document of the caller lives in it: one of the other kind takes its place.
        auto old = std::move(m_office);
        old->shutdown(quitLimit);
    }
    if (!m_office || m_office->dead()) {
        m_office.reset();
        m_documents = 0;
        m_freshBytes = 0;
        try {
            m_office = std::make_shared<SupervisedOffice>(m_options, display);
        } catch (const ServerError& e) {
            throw ServerError(failure + QStringLiteral(": ") + e.description());
        }
    }
    return m_office;
}

void OfficeSlot::documentDone(const std::shared_ptr<SupervisedOffice>& office, bool idle,
                              const std::function<void(Bridge&)>& warmUp) {
    reapRetired(false);
    if (m_quit || office != m_office || office->dead())
        return;
    ++m_documents;
    const auto resident = office->residentBytes();
    // After its first document the office has loaded what every document needs (the word
    // processor, its import filters, the fonts); that is the size it grows from.
    if (m_documents == 1 && resident)
        m_freshBytes = *resident;
    if (!idle)
        return;
    const Recycling& limits = m_options.recycling;
    // early: near enough for the successor to start.
    auto reached = [&](bool early) {
        const double growth = early ? 1 + (limits.growth - 1) * successorLead : limits.growth;
        const int documents =
            early ? limits.documents - std::max(1, int(limits.documents * (1 - successorLead)))
                  : limits.documents;
        const bool grown = limits.growth > 0 && m_freshBytes > 0 && resident &&
                           double(*resident) > double(m_freshBytes) * growth;
        const bool aged = limits.documents > 0 && m_documents >= documents;
        return grown || aged;
    };
    if (!m_successor && warmUp && reached(true))
        prepareSuccessor(warmUp);
    if (reached(false))
        recycle();
}

void OfficeSlot::prepareSuccessor(const std::function<void(Bridge&)>& warmUp) {
    try {
        m_successor = std::make_shared<SupervisedOffice>(m_options, m_office->display());
        m_warmUp = m_successor->prepare(warmUp);
    } catch (const ServerError&) {
        // The recycling itself tries again.
        m_successor.reset();
    }
}

std::shared_ptr<SupervisedOffice> OfficeSlot::takeSuccessor() {
    auto successor = std::move(m_successor);
    m_successor.reset();
    if (!successor)
        return {};
    if (m_warmUp.valid() &&
        m_warmUp.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        try {
            // Waits behind the warm-up, supervised as every call is.
            successor->run(QStringLiteral("LibreOffice kann nicht vorbereitet werden"),
                           [](Bridge&) {});
        } catch (const ServerError&) {
        }
    }
    m_warmUp = {};
    if (successor->dead()) {
        m_retired.push_back({successor, successor->retire(quitLimit)});
        return {};
    }
    return successor;
}

void OfficeSlot::dropSuccessor() {
    if (m_successor) {
        auto gone = m_successor->retire(quitLimit);
        m_retired.push_back({std::move(m_successor), std::move(gone)});
        m_successor.reset();
    }
    m_warmUp = {};
}

void OfficeSlot::recycle() {
    auto old = std::move(m_office);
    const bool display = old->display();
    m_documents = 0;
    m_freshBytes = 0;
    ++m_recycled;
    auto gone = old->retire(quitLimit);
    m_retired.push_back({std::move(old), std::move(gone)});
    m_office = takeSuccessor();
    if (m_office)
        return;
    try {
        m_office = std::make_shared<SupervisedOffice>(m_options, display);
    } catch (const ServerError&) {
        // The next call tries again and fails as after an office that died.
    }
}

void OfficeSlot::reapRetired(bool wait) {
    std::erase_if(m_retired, [wait](Retired& r) {
        if (wait && r.gone.wait_for(quitLimit) != std::future_status::ready)
            r.office->kill();
        return wait || r.gone.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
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
