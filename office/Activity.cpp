/*
 * Tells a still process group from a busy one by what /proc says of it. groupActivity sums
 * processor ticks, bytes read and written and major faults over the group's members. StallWatch
 * keeps one such sum as its baseline and compares later sums with it: enough progress moves the
 * baseline forward, otherwise the still time grows until it reaches the window. stalled has to be
 * called repeatedly, since samples are taken nowhere else.
 */
#include "office/Activity.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace office {

namespace {

// Reads a small /proc file whole; false when it is gone.
bool readProc(const char* path, char* buffer, std::size_t size, std::size_t& length) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte is kept back for the terminator that the string functions below rely on.
    const ssize_t n = ::read(fd, buffer, size - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    length = std::size_t(n);
    buffer[length] = '\0';
    return true;
}

struct Stat {
    pid_t group = 0;
    Activity activity;
};

// The fields after the command name, which may itself hold blanks and parentheses.
bool readStat(const char* pid, Stat& stat) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    char buffer[1024];
    std::size_t length = 0;
    if (!readProc(path, buffer, sizeof buffer, length))
        return false;
    // The last parenthesis ends the name: in "7 (a) b) S 1 7" the first one would still be inside
    // it.
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return false;
    ++p;
    // Field 3 (state) comes first; we need 5 (pgrp), 12 (majflt) and 14 to 17 (times).
    unsigned long long fields[18] = {};
    char* end = nullptr;
    int field = 3;
    while (*p == ' ')
        ++p;
    ++p; // the state letter
    for (field = 4; field <= 17 && *p; ++field) {
        fields[field] = std::strtoull(p, &end, 10);
        if (end == p)
            return false;
        p = end;
    }
    // Only a loop that has read field 17 leaves field at 18; a shorter line is refused.
    if (field <= 17)
        return false;
    stat.group = pid_t(fields[5]);
    stat.activity.majorFaults = fields[12];
    stat.activity.cpuTicks = fields[14] + fields[15] + fields[16] + fields[17];
    return true;
}

unsigned long long ioBytes(const char* pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/io", pid);
    char buffer[1024];
    std::size_t length = 0;
    // An unreadable io file counts as no bytes, leaving ticks and faults to show progress.
    if (!readProc(path, buffer, sizeof buffer, length))
        return 0;
    unsigned long long total = 0;
    for (const char* key : {"rchar:", "wchar:"}) {
        if (const char* at = std::strstr(buffer, key))
            total += std::strtoull(at + std::strlen(key), nullptr, 10);
    }
    return total;
}

void add(Activity& sum, const Activity& part) {
    sum.cpuTicks += part.cpuTicks;
    sum.ioBytes += part.ioBytes;
    sum.majorFaults += part.majorFaults;
}

} // namespace

std::optional<Activity> groupActivity(pid_t group) {
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    Activity sum;
    bool any = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        Stat stat;
        // A process may end between the listing and this read; it is then passed over.
        if (!readStat(entry->d_name, stat) || stat.group != group)
            continue;
        stat.activity.ioBytes = ioBytes(entry->d_name);
        add(sum, stat.activity);
        any = true;
    }
    ::closedir(proc);
    if (!any)
        return std::nullopt;
    return sum;
}

// A window of 2 s gives a sample every 200 ms at most, one of 60 s every 500 ms.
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
    // The next sample then only sets a new baseline, so still time counts from that sample, not
    // from the restart.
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
    // Between samples the last verdict stands.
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
    // When a member leaves the group the sum can fall; the unsigned difference then wraps to a
    // huge value and counts as progress.
    const unsigned long long busyTicks = activity->cpuTicks - m_at.cpuTicks;
    // One percent of one processor, at least one tick: at 100 ticks a second, 5000 ms allow 5
    // ticks.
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
    // The baseline stays, so small amounts add up: at 3 KiB a sample, the sixth passes the 16 KiB
    // limit.
    m_stillFor = elapsed;
    return m_stillFor >= m_window;
}

} // namespace office
