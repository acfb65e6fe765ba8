#include "office/writer/PrintWatcher.h"

namespace office {

void PrintWatcher::printJobEvent(const css::view::PrintJobEvent& event) {
    std::lock_guard lock(m_mutex);
    m_states.push_back(event.State);
    m_changed.notify_all();
}

css::view::PrintableState PrintWatcher::outcome(std::chrono::steady_clock::time_point deadline) {
    using css::view::PrintableState_JOB_STARTED;
    std::unique_lock lock(m_mutex);
    css::view::PrintableState result = PrintableState_JOB_STARTED;
    m_changed.wait_until(lock, deadline, [&] {
        for (const auto state : m_states) {
            if (state != PrintableState_JOB_STARTED &&
                state != css::view::PrintableState_JOB_COMPLETED) {
                result = state;
                return true;
            }
        }
        return false;
    });
    return result;
}

} // namespace office
