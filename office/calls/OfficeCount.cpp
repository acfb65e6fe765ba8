#include "office/calls/OfficeCount.h"

#include "office/calls/MemoryWatch.h"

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

} // namespace

int officeCount(int requested) {
    if (requested > 0)
        return requested;
    const unsigned long long available = availableMemory();
    const int processors = usableProcessors();
    // Unknown memory: the processors alone decide.
    const int byMemory =
        available ? int(std::min<unsigned long long>(available / 2 / officeBytes, processors))
                  : processors;
    return std::max(1, std::min(processors, byMemory));
}

} // namespace office
