#include "office/Session.h"

#include "automation/Error.h"

#include <QLocale>

#include <thread>

namespace office {

using automation::ServerError;
using Clock = std::chrono::steady_clock;

namespace {

QString programDirOf(const Options& options) {
    return options.programDir.isEmpty() ? QStringLiteral(KOLVENT_LO_PROGRAM_DIR)
                                        : options.programDir;
}

const QString diedText = QStringLiteral("LibreOffice wurde unerwartet beendet");

} // namespace

QString secondsText(std::chrono::milliseconds limit) {
    return QLocale(QLocale::German).toString(double(limit.count()) / 1000.0, 'g', 4);
}

Office::Office(const Options& options, bool display)
    : m_limit(options.callLimit)
    , m_link(std::make_shared<Link>()) {
    const QString programDir = programDirOf(options);
    if (!officeInstalled(programDir)) {
        throw ServerError(
            QStringLiteral("LibreOffice kann nicht gestartet werden: „%1/soffice.bin“ "
                           "fehlt oder ist nicht ausführbar")
                .arg(programDir));
    }
    auto process = std::make_shared<OfficeProcess>(
        OfficeProcess::Settings{programDir, display, options.environment});
    m_runner = std::make_unique<CallRunner>();
    const auto deadline = Clock::now() + m_limit;
    std::weak_ptr<Link> weakLink = m_link;
    m_runner->post([link = m_link, process, deadline, weakLink] {
        try {
            link->connection = std::make_unique<Connection>(*process, deadline, [weakLink] {
                if (auto l = weakLink.lock())
                    l->bridgeGone = true;
            });
            link->connected = true;
        } catch (const ServerError& e) {
            link->startError = e.description();
        } catch (const css::uno::Exception& e) {
            link->startError =
                QStringLiteral("LibreOffice kann nicht gestartet werden: %1").arg(toQ(e.Message));
        }
    });
    m_process = std::move(process);
}

Office::~Office() {
    kill();
    m_runner->post([link = m_link] { link->connection.reset(); });
    m_runner.reset();
}

void Office::kill() {
    m_dead = true;
    if (m_process)
        m_process->kill();
}

void Office::run(const QString& failure, std::function<void(Connection&)> task,
                 std::chrono::milliseconds limit) {
    auto fail = [&](const QString& reason) {
        return ServerError(failure + QStringLiteral(": ") + reason);
    };
    if (m_dead)
        throw fail(diedText);
    auto call = m_runner->post([link = m_link, task = std::move(task)] {
        if (!link->connection)
            throw ServerError(link->startError);
        task(*link->connection);
    });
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
    Outcome outcome;
    try {
        outcome = waitFor(call, Clock::now() + limit);
    } catch (const ServerError& e) {
        if (!m_link->connected) {
            kill();
            throw fail(e.description());
        }
        throw;
    } catch (const css::lang::DisposedException&) {
        if (officeGone()) {
            kill();
            throw fail(diedText);
        }
        throw fail(QStringLiteral("Das Dokument ist in LibreOffice nicht mehr geöffnet"));
    } catch (const css::uno::RuntimeException& e) {
        if (officeGone()) {
            kill();
            throw fail(diedText);
        }
        throw fail(toQ(e.Message));
    } catch (const css::uno::Exception& e) {
        throw fail(toQ(e.Message));
    }
    if (outcome == Outcome::TimedOut) {
        const bool connected = m_link->connected;
        kill();
        if (!connected) {
            throw fail(QStringLiteral("LibreOffice kann nicht gestartet werden (keine Verbindung "
                                      "nach %1 s)")
                           .arg(secondsText(limit)));
        }
        throw fail(QStringLiteral("LibreOffice antwortet nicht (keine Antwort nach %1 s) und wurde "
                                  "beendet")
                       .arg(secondsText(limit)));
    }
}

void Office::release(std::function<void()> drop) {
    if (m_runner)
        m_runner->post(std::move(drop));
}

void Office::shutdown(std::chrono::milliseconds limit) {
    if (m_dead)
        return;
    try {
        run(
            QString(), [](Connection& c) { c.desktop()->terminate(); }, limit);
    } catch (const ServerError&) {
        // Whatever remains is killed below.
    }
    if (!m_dead) {
        auto drop = m_runner->post([link = m_link] { link->connection.reset(); });
        drop.wait_for(limit);
        m_process->waitForExit(std::min(limit, std::chrono::milliseconds(3000)));
    }
    kill();
}

} // namespace office
