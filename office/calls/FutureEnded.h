#pragma once

#include <chrono>
#include <future>

namespace office {

// Whether the work behind future has ended, without waiting; an empty future was already
// waited for.
inline bool futureEnded(const std::future<void>& future) {
    return !future.valid() || future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace office
