#pragma once

#include "office/process/ProcessGroup.h"

#include <chrono>

#include <sys/types.h>

namespace office {

// Tells a working office from a still one. An office counts as still while, since its last
// progress, it has used less than one percent of the elapsed time on the processor, read and
// written less than a few kilobytes and caused no page to be read in; idle timers and a
// blinking cursor stay below that, any real work is far above it.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    StallWatch(pid_t group, std::chrono::milliseconds window);

    // Takes a sample when one is due; true once the office has been still for the window.
    bool stalled(Clock::time_point now);
    // How long the office has been still at the last sample.
    std::chrono::milliseconds stillFor() const { return m_stillFor; }
    // Follows the office to a new process group (it restarted itself).
    void follow(pid_t group);

private:
    void restart(Clock::time_point now);

    pid_t m_group;
    std::chrono::milliseconds m_window;
    std::chrono::milliseconds m_interval;
    long m_ticksPerSecond;
    Clock::time_point m_nextSample;
    Clock::time_point m_since; // the last progress
    Activity m_at;             // what had been done then
    bool m_known = false;
    std::chrono::milliseconds m_stillFor{0};
};

} // namespace office
