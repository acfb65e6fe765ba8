#include "office/process/ProcessGroup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace office {

namespace {

// Reads a small /proc file whole; false when it is gone.
bool readProc(const char* path, char* buffer, std::size_t size, std::size_t& length) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, buffer, size - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    length = std::size_t(n);
    buffer[length] = '\0';
    return true;
}

unsigned long long pageSize() {
    static const unsigned long long size = std::max(1L, ::sysconf(_SC_PAGESIZE));
    return size;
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
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return false;
    ++p;
    // Field 3 (state) comes first; we need 5 (pgrp), 12 (majflt), 14 to 17 (times) and 24 (rss).
    unsigned long long fields[25] = {};
    char* end = nullptr;
    int field = 3;
    while (*p == ' ')
        ++p;
    if (!*p)
        return false;
    ++p; // the state letter
    for (field = 4; field <= 24 && *p; ++field) {
        fields[field] = std::strtoull(p, &end, 10);
        if (end == p)
            return false;
        p = end;
    }
    if (field <= 24)
        return false;
    stat.group = pid_t(fields[5]);
    stat.activity.majorFaults = fields[12];
    stat.activity.cpuTicks = fields[14] + fields[15] + fields[16] + fields[17];
    stat.activity.residentBytes = fields[24] * pageSize();
    return true;
}

unsigned long long ioBytes(const char* pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/io", pid);
    char buffer[1024];
    std::size_t length = 0;
    if (!readProc(path, buffer, sizeof buffer, length))
        return 0;
    unsigned long long total = 0;
    for (const char* key : {"rchar:", "wchar:"}) {
        if (const char* at = std::strstr(buffer, key))
            total += std::strtoull(at + std::strlen(key), nullptr, 10);
    }
    return total;
}

// The program a process runs, as the file it was started from; nothing when it is gone.
std::optional<std::pair<dev_t, ino_t>> programOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/exe", int(pid));
    struct stat st = {};
    if (::stat(path, &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

void add(Activity& sum, const Activity& part) {
    sum.cpuTicks += part.cpuTicks;
    sum.ioBytes += part.ioBytes;
    sum.majorFaults += part.majorFaults;
    sum.residentBytes += part.residentBytes;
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

std::optional<unsigned long long> groupResidentBytes(pid_t leader) {
    // The group is the leader and what it started, so following its children spares a walk
    // through every process of the system.
    std::vector<pid_t> pending{leader};
    std::set<pid_t> visited;
    // A child forked to start a helper (the office runs gpg's tools as it starts) holds the
    // leader's own pages until it starts its program: counted, they would be counted twice.
    const auto program = programOf(leader);
    unsigned long long sum = 0;
    bool any = false;
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        // A process id reused while we walk cannot lead round in circles.
        if (!visited.insert(pid).second)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "%d", int(pid));
        Stat stat;
        if (!readStat(name, stat))
            continue;
        if (stat.group == leader && (pid == leader || !program || programOf(pid) != program)) {
            sum += stat.activity.residentBytes;
            any = true;
        }
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
        DIR* tasks = ::opendir(path);
        if (!tasks)
            continue;
        while (const dirent* task = ::readdir(tasks)) {
            if (!std::isdigit(static_cast<unsigned char>(task->d_name[0])))
                continue;
            char childrenPath[300];
            std::snprintf(childrenPath, sizeof childrenPath, "/proc/%d/task/%s/children", int(pid),
                          task->d_name);
            char buffer[4096];
            std::size_t length = 0;
            if (!readProc(childrenPath, buffer, sizeof buffer, length))
                continue;
            for (char* p = buffer; *p;) {
                char* end = nullptr;
                const long child = std::strtol(p, &end, 10);
                if (end == p)
                    break;
                pending.push_back(pid_t(child));
                p = end;
            }
        }
        ::closedir(tasks);
    }
    if (!any)
        return std::nullopt;
    return sum;
}

} // namespace office
