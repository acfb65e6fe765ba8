#include "office/calls/OfficeCount.h"

#include <QFile>

#include <algorithm>

#include <sched.h>

namespace office {

namespace {

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The processors this process may run on: a container or taskset may allow fewer than the
    // machine has.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

// MemAvailable from /proc/meminfo; 0 when it cannot be read.
unsigned long long availableBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            const auto kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
            return ok ? kb * 1024 : 0;
        }
    }
    return 0;
}

} // namespace

int officeCount(int requested) {
    if (requested > 0)
        return requested;
    const unsigned long long available = availableBytes();
    const int processors = usableProcessors();
    // Unknown memory: the processors alone decide.
    const int byMemory =
        available ? int(std::min<unsigned long long>(available / 2 / officeBytes, processors))
                  : processors;
    return std::max(1, std::min(processors, byMemory));
}

} // namespace office
