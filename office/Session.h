#pragma once

#include "office/CallRunner.h"
#include "office/Connection.h"
#include "office/OfficeProcess.h"
#include "office/OfficeServer.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace office {

// What the worker thread shares with the calls it runs. Tasks hold it by shared_ptr so that a
// task still running after its caller gave up never touches freed memory.
struct Link {
    std::unique_ptr<Connection> connection; // set and cleared on the worker thread
    QString startError;                     // why the connection failed
    std::atomic<bool> connected = false;
    std::atomic<bool> bridgeGone = false;
};

// One started office: its process, its worker thread and the bridge to it.
class Office {
public:
    Office(const Options& options, bool display);
    // Ends the office at once (SIGKILL); shutdown() first for a regular end.
    ~Office();

    // Runs task on the worker thread within limit. A limit exceeded or an office that died makes
    // this office dead (killed) and throws ServerError "<failure>: <reason>"; ServerErrors of
    // the task pass unchanged, other office errors get the failure text in front.
    void run(const QString& failure, std::function<void(Connection&)> task,
             std::chrono::milliseconds limit);
    void run(const QString& failure, std::function<void(Connection&)> task) {
        run(failure, std::move(task), m_limit);
    }

    // Hands the release of office references to the worker thread.
    void release(std::function<void()> drop);

    bool dead() const { return m_dead; }
    // Terminates the office, waits briefly for it to end, then kills what is left.
    void shutdown(std::chrono::milliseconds limit);

    std::chrono::milliseconds limit() const { return m_limit; }

private:
    void kill();

    std::chrono::milliseconds m_limit;
    std::shared_ptr<OfficeProcess> m_process;
    std::shared_ptr<Link> m_link;
    std::unique_ptr<CallRunner> m_runner;
    std::atomic<bool> m_dead = false;
};

QString secondsText(std::chrono::milliseconds limit);

} // namespace office
