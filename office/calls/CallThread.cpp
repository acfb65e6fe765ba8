#include "office/calls/CallThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace office {

struct CallThread::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<std::packaged_task<void()>> tasks;
    bool stop = false;
    bool done = false;
};

CallThread::CallThread()
    : m_state(std::make_shared<State>()) {
    // The thread shares the state, so an abandoned worker stays valid after we are gone.
    std::thread([state = m_state] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->stop || !state->tasks.empty(); });
            if (state->tasks.empty())
                break;
            auto task = std::move(state->tasks.front());
            state->tasks.pop_front();
            lock.unlock();
            task();
            task = {}; // drops what the task held (office references) on this thread
            lock.lock();
        }
        state->done = true;
        state->finished.notify_all();
    }).detach();
}

CallThread::~CallThread() {
    std::unique_lock lock(m_state->mutex);
    m_state->stop = true;
    m_state->wake.notify_one();
    if (m_detached)
        return;
    m_state->finished.wait_for(lock, std::chrono::seconds(5), [&] { return m_state->done; });
}

std::future<void> CallThread::post(std::function<void()> task) {
    std::packaged_task<void()> job(std::move(task));
    auto result = job.get_future();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(job));
    }
    m_state->wake.notify_one();
    return result;
}

} // namespace office
