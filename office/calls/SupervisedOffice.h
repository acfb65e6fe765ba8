#pragma once

#include "office/calls/CallThread.h"
#include "office/calls/MemoryWatch.h"
#include "office/calls/Options.h"
#include "office/process/Bridge.h"
#include "office/process/OfficeProcess.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace office {

// What the call thread shares with the calls it runs. Tasks hold it by shared_ptr so that a
// task still running after its caller gave up never touches freed memory.
struct Link {
    std::unique_ptr<Bridge> bridge;                        // set and cleared on the call thread
    css::uno::Reference<css::uno::XInterface> windowWatch; // likewise
    QString startError;                                    // why the bridge could not be made
    std::atomic<bool> connected = false;
    std::atomic<bool> bridgeGone = false;
    // The office opened a window of its own (a question, a warning) and was ended for it.
    std::atomic<bool> windowOpened = false;
    // The offices held more memory together than they may, this one the most, and it was ended
    // for it; the bound it went over.
    std::atomic<bool> memoryExceeded = false;
    std::atomic<unsigned long long> memoryBound = 0;
    std::atomic<int> callsRunning = 0;
};

// How one call is supervised.
struct Call {
    // The text in front of every failure: what was asked, of which document.
    QString failure;
    // The reason given when the office opens a window of its own during the call; a general
    // one when empty.
    QString onWindow;
    // The longest the call may take however busy the office is; the office's ceiling when 0.
    std::chrono::milliseconds ceiling{0};
};

// One started office: its process, its call thread and the bridge to it, and the supervision of
// every call made on it.
class SupervisedOffice {
public:
    // display: the office may show document frames (and is watched for windows of its own);
    // otherwise it runs headless and can show nothing at all. memory watches it with the
    // session's other offices; none: its memory is not watched.
    SupervisedOffice(const Options& options, bool display,
                     const std::shared_ptr<MemoryWatch>& memory = {});
    // Ends the office at once (SIGKILL); shutdown() first for a regular end.
    ~SupervisedOffice();

    // Runs task on the call thread and waits for it, supervised: an office that stops making
    // progress for the stall window, passes the ceiling, opens a window of its own or dies
    // becomes dead (killed), and the call throws ServerError "<failure>: <reason>". ServerErrors
    // of the task pass unchanged, other office errors become a German text after the failure.
    void run(const Call& call, std::function<void(Bridge&)> task);
    void run(const QString& failure, std::function<void(Bridge&)> task) {
        run(Call{failure, {}, {}}, std::move(task));
    }

    // Hands the release of office references to the call thread.
    void release(std::function<void()> drop);
    // Queues task on the call thread without waiting for it or supervising it: work that
    // readies an office nobody waits for yet. A window of its own ends the office as during a
    // call. The future carries the task's exception.
    std::future<void> prepare(std::function<void(Bridge&)> task);
    // Waits for a prepared task as run waits for its own: supervised from now on, with the same
    // failures, as though the task had been asked for now.
    void await(const Call& call, std::future<void>& prepared);
    // Queues task as prepare does, for a call whose caller need not wait for it (a hidden
    // document closed): the next run or await on this office first waits for it, supervised,
    // and throws what it met with its own call's failure.
    void runLater(const Call& call, std::function<void(Bridge&)> task);

    bool dead() const { return m_dead; }
    // Whether the office has ended by itself (killed from outside, crashed) since its last call:
    // its bridge went or its process is gone. It then counts as dead.
    bool exited();
    // Whether the office ended by itself rather than by its supervision (a stall, the ceiling,
    // a window of its own, memory) or its caller.
    bool crashed() const { return m_crashed; }
    // Whether it was ended for holding more memory than the offices may.
    bool exhausted() const { return m_link->memoryExceeded; }
    // Why a call cannot be made on the ended office: memory, or that it ended by itself.
    QString endReason() const;
    bool display() const { return m_display; }
    // Terminates the office, waits at most limit for it to end, then kills what is left.
    void shutdown(std::chrono::milliseconds limit);
    // Ends the office in the background, as shutdown does, while the caller goes on at once (a
    // fresh office may start beside it). No call can be made on it any more. The future is
    // ready once the office is gone.
    std::future<void> retire(std::chrono::milliseconds limit);

    // The memory the office holds now; nothing once it is gone.
    std::optional<unsigned long long> residentBytes() const;
    pid_t pid() const { return m_process->pid(); }
    // The office's own session folder, for files that are only the office's and ours; empty
    // while it is still being started.
    QString folder() const { return m_process->folder(); }

    std::chrono::milliseconds ceiling() const { return m_ceiling; }

    // Whether this thread is handling its events inside a wait for an office call: what runs
    // then (a timer, a posted call) must not start, end or exchange offices.
    static bool waitingForACall();

    // Ends the office at once (SIGKILL to its process group).
    void kill();

private:
    // Waits for the posted call while keeping the caller alive; throws on stall or ceiling.
    void supervise(const Call& call, std::future<void>& future);
    // Supervises a posted call to its end and turns what it met into the call's failure.
    void finish(const Call& call, std::future<void>& future);

    bool m_display;
    std::chrono::milliseconds m_stallWindow;
    std::chrono::milliseconds m_ceiling;
    std::function<void()> m_whileWaiting;
    std::shared_ptr<OfficeProcess> m_process;
    std::shared_ptr<Link> m_link;
    struct Later {
        Call call;
        std::future<void> done;
    };
    std::vector<Later> m_later;
    void finishLater();
    std::unique_ptr<CallThread> m_callThread;
    std::atomic<bool> m_dead = false;
    std::atomic<bool> m_crashed = false;
    bool m_retired = false;
    // Set by the call thread once the retired office is gone.
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
    // Last, so that the watch lets go of the office before anything else of it goes.
    std::unique_ptr<MemoryWatch::Registration> m_memory;
};

// A duration as the failure texts give it: "15 s", "1,5 s", "10 min".
QString durationText(std::chrono::milliseconds duration);

} // namespace office
