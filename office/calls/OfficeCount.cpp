#include "office/calls/OfficeCount.h"

#include "office/calls/MemoryWatch.h"

#include <algorithm>

#include <sched.h>

namespace office {

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The processors this process may run on: a container or taskset may allow fewer than the
    // machine has.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

int officeCount(int requested) {
    if (requested > 0)
        return requested;
    const unsigned long long available = availableMemory();
    const int processors = usableProcessors();
    // Half as many again as processors: an office works about 0.7 of the time it has a
    // document, waiting the rest for the calls that go back and forth with it and for its own
    // threads; the further offices fill those gaps. Measured: more than that only takes memory.
    const int wanted = processors == 1 ? 1 : (3 * processors + 1) / 2;
    // Unknown memory: the processors alone decide.
    const int byMemory =
        available ? int(std::min<unsigned long long>(available / 2 / officeBytes, wanted)) : wanted;
    return std::max(1, std::min(wanted, byMemory));
}

} // namespace office
