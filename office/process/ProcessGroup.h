#pragma once

#include <optional>

#include <sys/types.h>

namespace office {

// What the processes of one process group have done so far, as the kernel counts it.
struct Activity {
    unsigned long long cpuTicks = 0; // user and system time, ended children included
    unsigned long long ioBytes = 0;  // read and written, files, pipes and sockets alike
    unsigned long long majorFaults = 0;
    unsigned long long residentBytes = 0; // memory in use now, not what was ever used
};

// Sums /proc/<pid>/stat and /proc/<pid>/io over every process of the group; nothing when the
// group has no process left.
std::optional<Activity> groupActivity(pid_t group);

// The memory the processes of the group led by leader hold now (their resident sizes; a fork of
// the leader that has not started a program of its own shares the leader's and is left out);
// nothing when the leader is gone.
std::optional<unsigned long long> groupResidentBytes(pid_t leader);

} // namespace office
