#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace office {

// A worker thread for the calls into the office. The caller waits for each call under its own
// supervision, so a hung office cannot block it; a worker stuck in such a call is abandoned.
class CallRunner {
public:
    CallRunner();
    // Waits briefly for the running call; a worker that does not finish is left to itself.
    ~CallRunner();

    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    // Queues task; the future carries its exception.
    std::future<void> post(std::function<void()> task);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace office
