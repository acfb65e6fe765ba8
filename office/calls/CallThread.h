#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace office {

// The thread the calls into one office run on. The caller waits for each call under its own
// supervision, so a hung office cannot block it; a thread stuck in such a call is abandoned.
class CallThread {
public:
    CallThread();
    // Waits briefly for the running call; a worker that does not finish is left to itself.
    ~CallThread();

    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // Queues task; the future carries its exception.
    std::future<void> post(std::function<void()> task);
    // The destructor then does not wait: the thread runs what is queued and ends by itself.
    void detach() { m_detached = true; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    bool m_detached = false;
};

} // namespace office
