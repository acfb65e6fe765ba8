#pragma once

#include "office/process/Uno.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace office {

// Collects the states a print job passes through, which the office reports on its own threads.
class PrintWatcher : public cppu::WeakImplHelper1<css::view::XPrintJobListener> {
public:
    void SAL_CALL printJobEvent(const css::view::PrintJobEvent& event) override;
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

    // The state that ended the job, or JOB_STARTED when none did by the deadline.
    css::view::PrintableState outcome(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<css::view::PrintableState> m_states;
};

} // namespace office
