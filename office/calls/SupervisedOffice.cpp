#include "office/calls/SupervisedOffice.h"

#include "automation/Error.h"
#include "office/calls/StallWatch.h"
#include "office/calls/WindowGuard.h"
#include "office/process/ProcessGroup.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QThread>

#include <thread>

namespace office {

using automation::ServerError;
using Clock = std::chrono::steady_clock;

namespace {

const QString diedText = QStringLiteral("LibreOffice wurde unerwartet beendet");

// How often the caller's windows get their turn while a call runs: often enough for smooth
// painting, and a call that is done is noticed at once anyway.
constexpr auto waitSlice = std::chrono::milliseconds(10);

// The windows of the calling application stay alive: paint, timers, the window manager's pings.
// The user's input (and a close request) stays queued until the caller drains its messages.
void keepApplicationAlive() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Set while a wait keeps the caller alive: a call made from within stays a plain wait.
thread_local bool keepingAlive = false;

// Lets go of the office's objects; on the call thread, where they were made.
void disconnect(Link& link) {
    link.windowWatch.clear();
    link.bridge.reset();
}

} // namespace

QString durationText(std::chrono::milliseconds duration) {
    if (duration >= std::chrono::minutes(2) && duration.count() % 60000 == 0)
        return QStringLiteral("%1 min").arg(duration.count() / 60000);
    if (duration >= std::chrono::seconds(1))
        return QStringLiteral("%1 s").arg((duration.count() + 500) / 1000);
    return QStringLiteral("%1 s").arg(
        QLocale(QLocale::German).toString(double(duration.count()) / 1000.0, 'g', 1));
}

QString SupervisedOffice::endReason() const {
    if (m_link->memoryExceeded) {
        return QStringLiteral("Das Dokument braucht mehr Arbeitsspeicher, als LibreOffice hier "
                              "belegen darf (höchstens %1), und LibreOffice wurde deshalb beendet")
            .arg(sizeText(m_link->memoryBound));
    }
    return diedText;
}

SupervisedOffice::SupervisedOffice(const Options& options, bool display,
                                   const std::shared_ptr<MemoryWatch>& memory)
    : m_display(display)
    , m_stallWindow(options.stallWindow)
    , m_ceiling(options.callCeiling)
    , m_whileWaiting(options.whileWaiting)
    , m_link(std::make_shared<Link>()) {
    const QString programDir = programDirOf(options);
    if (!officeInstalled(programDir)) {
        throw ServerError(
            QStringLiteral("LibreOffice kann nicht gestartet werden: „%1/soffice.bin“ "
                           "fehlt oder ist nicht ausführbar")
                .arg(programDir));
    }
    // The session folder, the profile and the spawn take tens of milliseconds: they happen on
    // the call thread, so that whoever creates the office (the main window, as it is built)
    // does not wait for them. The first call waits, as it waits for the connection.
    auto process = std::make_shared<OfficeProcess>(
        OfficeProcess::Settings{programDir, display, options.environment},
        OfficeProcess::Start::Later);
    m_callThread = std::make_unique<CallThread>();
    const auto deadline = Clock::now() + options.startLimit;
    std::weak_ptr<Link> weakLink = m_link;
    std::weak_ptr<OfficeProcess> weakProcess = process;
    m_callThread->post([link = m_link, process, deadline, weakLink, weakProcess, display] {
        try {
            process->start();
            link->bridge = std::make_unique<Bridge>(*process, deadline, [weakLink] {
                if (auto l = weakLink.lock())
                    l->bridgeGone = true;
            });
            if (display) {
                // Only during our calls: between them the user may work in a shown document.
                link->windowWatch =
                    WindowGuard::watch(link->bridge->context(), [weakLink, weakProcess] {
                        const auto l = weakLink.lock();
                        if (!l || l->callsRunning == 0)
                            return;
                        l->windowOpened = true;
                        if (const auto p = weakProcess.lock())
                            p->signalKill();
                    });
            }
            link->connected = true;
        } catch (const ServerError& e) {
            link->startError = e.description();
        } catch (const css::uno::Exception&) {
            link->startError = QStringLiteral("LibreOffice kann nicht gestartet werden: Die "
                                              "Verbindung zu LibreOffice lässt sich nicht "
                                              "einrichten");
        }
    });
    if (memory) {
        m_memory = memory->watch(
            [weakProcess] {
                const auto p = weakProcess.lock();
                return p ? p->runningPid() : pid_t(-1);
            },
            [weakLink, weakProcess](unsigned long long bound) {
                // Told before it dies, so that whoever sees it die knows why.
                if (const auto l = weakLink.lock()) {
                    l->memoryBound = bound;
                    l->memoryExceeded = true;
                }
                if (const auto p = weakProcess.lock())
                    p->signalKill();
            });
    }
    m_process = std::move(process);
}

SupervisedOffice::~SupervisedOffice() {
    if (m_retired) {
        // Still ending: the call thread finishes that and then itself. Otherwise it is joined,
        // so that what the office left behind goes before the caller does.
        if (!*m_gone)
            m_callThread->detach();
        m_callThread.reset();
        return;
    }
    kill();
    m_callThread->post([link = m_link] { disconnect(*link); });
    m_callThread.reset();
}

bool SupervisedOffice::exited() {
    if (!m_dead && (m_link->bridgeGone || m_process->ending())) {
        m_crashed = !m_link->memoryExceeded;
        kill();
    }
    return m_dead;
}

void SupervisedOffice::kill() {
    m_dead = true;
    if (m_process)
        m_process->kill();
}

void SupervisedOffice::supervise(const Call& call, std::future<void>& future) {
    const auto start = Clock::now();
    const auto ceiling = call.ceiling.count() > 0 ? call.ceiling : m_ceiling;
    StallWatch watch(m_process->pid(), m_stallWindow);
    const bool keepAlive = !keepingAlive;
    bool keptAlive = false;
    // Input held back during the wait is pending, but an event dispatcher that waits for news
    // from the window system would not look at it before the next mouse move: tell it.
    const auto wake = qScopeGuard([&keptAlive] {
        if (keptAlive) {
            if (auto* dispatcher = QCoreApplication::eventDispatcher())
                dispatcher->wakeUp();
        }
    });
    auto fail = [&](const QString& reason) {
        kill();
        return ServerError(call.failure + QStringLiteral(": ") + reason);
    };
    for (;;) {
        if (future.wait_for(waitSlice) == std::future_status::ready)
            return;
        if (m_link->windowOpened || m_link->memoryExceeded)
            return; // the office is being ended; the call fails with the reason shortly
        if (keepAlive) {
            keptAlive = true;
            keepingAlive = true;
            const auto reset = qScopeGuard([] { keepingAlive = false; });
            if (m_whileWaiting)
                m_whileWaiting();
            else
                keepApplicationAlive();
        }
        const auto now = Clock::now();
        watch.follow(m_process->pid());
        if (watch.stalled(now)) {
            const QString still = durationText(watch.stillFor());
            if (!m_link->connected) {
                throw fail(QStringLiteral("LibreOffice kann nicht gestartet werden: Es hat %1 "
                                          "lang weder gerechnet noch gelesen oder geschrieben")
                               .arg(still));
            }
            throw fail(QStringLiteral("LibreOffice antwortet nicht: Es hat %1 lang weder "
                                      "gerechnet noch gelesen oder geschrieben und wurde beendet")
                           .arg(still));
        }
        if (now - start >= ceiling) {
            throw fail(QStringLiteral("LibreOffice ist nach %1 nicht fertig geworden und wurde "
                                      "beendet")
                           .arg(durationText(ceiling)));
        }
    }
}

void SupervisedOffice::run(const Call& call, std::function<void(Bridge&)> task) {
    finishLater();
    if (m_dead)
        throw ServerError(call.failure + QStringLiteral(": ") + endReason());
    auto future = m_callThread->post([link = m_link, task = std::move(task)] {
        if (!link->bridge)
            throw ServerError(link->startError);
        task(*link->bridge);
    });
    ++m_link->callsRunning;
    const auto done = qScopeGuard([this] { --m_link->callsRunning; });
    finish(call, future);
}

void SupervisedOffice::runLater(const Call& call, std::function<void(Bridge&)> task) {
    m_later.push_back({call, prepare(std::move(task))});
}

void SupervisedOffice::finishLater() {
    while (!m_later.empty()) {
        Later later = std::move(m_later.front());
        m_later.erase(m_later.begin());
        if (m_dead && later.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            throw ServerError(later.call.failure + QStringLiteral(": ") + endReason());
        finish(later.call, later.done);
    }
}

void SupervisedOffice::await(const Call& call, std::future<void>& prepared) {
    finishLater();
    if (m_dead && prepared.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        throw ServerError(call.failure + QStringLiteral(": ") + endReason());
    // The prepared task counts itself as a running call for the window guard.
    finish(call, prepared);
}

void SupervisedOffice::finish(const Call& call, std::future<void>& future) {
    auto fail = [&](const QString& reason) {
        return ServerError(call.failure + QStringLiteral(": ") + reason);
    };
    supervise(call, future);

    // The bridge may report a dead office a moment before the process can be reaped.
    auto officeGone = [&] {
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        for (;;) {
            if (m_link->bridgeGone || !m_process->running())
                return true;
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // Ended for a window of its own: that is the reason, whatever the call saw of it.
    auto windowFailure = [&] {
        kill();
        return fail(call.onWindow.isEmpty()
                        ? QStringLiteral("LibreOffice wollte ein eigenes Fenster (eine Rückfrage "
                                         "oder Warnung) zeigen und wurde deshalb beendet")
                        : call.onWindow);
    };
    // Ended for its memory: that is the reason, whatever the call saw of it.
    auto memoryFailure = [&] {
        kill();
        return fail(endReason());
    };
    // What an exception of the office means: the memory watch, the window guard or the
    // office's death explain it, otherwise the reason given.
    auto officeFailure = [&](const QString& otherwise) {
        if (m_link->memoryExceeded)
            return memoryFailure();
        if (m_link->windowOpened)
            return windowFailure();
        if (officeGone()) {
            m_crashed = true;
            kill();
            return fail(diedText);
        }
        return fail(otherwise);
    };
    if (m_link->memoryExceeded) {
        future.wait_for(std::chrono::seconds(2));
        throw memoryFailure();
    }
    if (m_link->windowOpened) {
        future.wait_for(std::chrono::seconds(2));
        throw windowFailure();
    }
    try {
        future.get();
    } catch (const ServerError& e) {
        if (m_link->memoryExceeded)
            throw memoryFailure();
        if (m_link->windowOpened)
            throw windowFailure();
        if (!m_link->connected) {
            kill();
            throw fail(e.description());
        }
        throw;
    } catch (const css::lang::DisposedException&) {
        throw officeFailure(QStringLiteral("Das Dokument ist in LibreOffice nicht mehr geöffnet"));
    } catch (const css::uno::Exception&) {
        // The office's own text is for its developers (source files, error areas).
        throw officeFailure(QStringLiteral("LibreOffice meldet einen unerwarteten Fehler"));
    }
}

void SupervisedOffice::release(std::function<void()> drop) {
    if (m_callThread)
        m_callThread->post(std::move(drop));
}

std::future<void> SupervisedOffice::prepare(std::function<void(Bridge&)> task) {
    return m_callThread->post([link = m_link, task = std::move(task)] {
        if (!link->bridge)
            throw ServerError(link->startError);
        ++link->callsRunning;
        const auto done = qScopeGuard([&link] { --link->callsRunning; });
        task(*link->bridge);
    });
}

bool SupervisedOffice::waitingForACall() {
    return keepingAlive;
}

void SupervisedOffice::shutdown(std::chrono::milliseconds limit) {
    if (m_dead)
        return;
    try {
        run(Call{QStringLiteral("LibreOffice kann nicht beendet werden"), {}, limit},
            [](Bridge& c) { c.desktop()->terminate(); });
    } catch (const ServerError&) {
        // Whatever remains is killed below.
    }
    if (!m_dead) {
        auto drop = m_callThread->post([link = m_link] { disconnect(*link); });
        drop.wait_for(limit);
        m_process->waitForExit(std::min(limit, std::chrono::milliseconds(3000)));
    }
    kill();
}

std::future<void> SupervisedOffice::retire(std::chrono::milliseconds limit) {
    m_retired = true;
    m_dead = true;
    return m_callThread->post([link = m_link, process = m_process, limit, gone = m_gone]() mutable {
        if (link->bridge) {
            try {
                link->bridge->desktop()->terminate();
            } catch (const css::uno::Exception&) {
                // Whatever remains is killed below.
            }
        }
        disconnect(*link);
        process->waitForExit(limit);
        process->kill();
        // The last references go here, on this thread, before the office counts as gone.
        link.reset();
        process.reset();
        *gone = true;
    });
}

std::optional<unsigned long long> SupervisedOffice::residentBytes() const {
    return groupResidentBytes(m_process->pid());
}

} // namespace office
