#include "office/process/Launcher.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace office {

namespace {

class Launcher {
public:
    static Launcher& instance() {
        static auto* launcher = new Launcher; // never destroyed: must outlive every office
        return *launcher;
    }

    void run(const std::function<void()>& task) {
        std::packaged_task<void()> job(task);
        auto done = job.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        done.get();
    }

private:
    Launcher() {
        std::thread([this] {
            for (;;) {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                auto job = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                job();
            }
        }).detach();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
};

} // namespace

void onLauncherThread(const std::function<void()>& task) {
    Launcher::instance().run(task);
}

} // namespace office
