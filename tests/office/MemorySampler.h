#pragma once

#include <QList>
#include <QSet>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace officetest {

// What the offices of this process hold together, read every 10 ms on a thread of its own while
// the caller's run goes on: the program's own bound is checked against what someone else reads.
class MemorySampler {
public:
    using Clock = std::chrono::steady_clock;

    // mark: an office that ever holds more counts as marked.
    explicit MemorySampler(unsigned long long mark = 0);
    ~MemorySampler();

    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;

    // The most the offices held together, and when.
    unsigned long long peak() const;
    Clock::time_point peakAt() const;
    // The offices that held more than the mark at some time.
    QSet<pid_t> marked() const;

private:
    void loop();

    const unsigned long long m_mark;
    mutable std::mutex m_mutex;
    unsigned long long m_peak = 0;
    Clock::time_point m_peakAt;
    QSet<pid_t> m_marked;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace officetest
