#include "office/calls/StallWatch.h"

#include "office/process/ProcessGroup.h"

#include <algorithm>
#include <unistd.h>

namespace office {

StallWatch::StallWatch(pid_t group, std::chrono::milliseconds window)
    : m_group(group)
    , m_window(window)
    // Often enough to notice a stall soon after the window, rarely enough to cost nothing.
    , m_interval(
          std::clamp(window / 10, std::chrono::milliseconds(50), std::chrono::milliseconds(500)))
    , m_ticksPerSecond(std::max(1L, ::sysconf(_SC_CLK_TCK))) {
    restart(Clock::now());
}

void StallWatch::restart(Clock::time_point now) {
    m_since = now;
    // Most calls are over long before that: they cost no look at the process table at all.
    m_nextSample = now + m_interval;
    m_known = false;
    m_stillFor = {};
}

void StallWatch::follow(pid_t group) {
    if (group == m_group)
        return;
    m_group = group;
    restart(Clock::now());
}

bool StallWatch::stalled(Clock::time_point now) {
    if (now < m_nextSample)
        return m_stillFor >= m_window;
    m_nextSample = now + m_interval;
    const auto activity = groupActivity(m_group);
    if (!activity) // gone: the caller learns that from the process itself
        return false;
    if (!m_known) {
        m_known = true;
        m_since = now;
        m_at = *activity;
        return false;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_since);
    const unsigned long long busyTicks = activity->cpuTicks - m_at.cpuTicks;
    const unsigned long long idleAllowance =
        std::max<unsigned long long>(1, elapsed.count() * m_ticksPerSecond / 100000);
    const bool progress = busyTicks > idleAllowance ||
                          activity->ioBytes - m_at.ioBytes > 16 * 1024 ||
                          activity->majorFaults != m_at.majorFaults;
    if (progress) {
        m_since = now;
        m_at = *activity;
        m_stillFor = {};
        return false;
    }
    m_stillFor = elapsed;
    return m_stillFor >= m_window;
}

} // namespace office
