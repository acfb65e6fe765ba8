#pragma once

#include "office/process/Uno.h"

#include <chrono>
#include <functional>

namespace office {

class OfficeProcess;

// A UNO bridge to one office process. Made and used on its office's call thread.
class Bridge {
public:
    // Retries until the office accepts on its pipe or the deadline passes; restarts the office
    // once when a fresh profile makes it exit for a restart. Throws automation::ServerError.
    // onGone is called (on a bridge thread) when the bridge ends, e.g. because the office died.
    Bridge(OfficeProcess& process, std::chrono::steady_clock::time_point deadline,
           std::function<void()> onGone);
    // Disposes the bridge.
    ~Bridge();

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    const css::uno::Reference<css::uno::XComponentContext>& context() const { return m_context; }
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return m_desktop; }

private:
    css::uno::Reference<css::bridge::XBridge> m_bridge;
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
};

// Our own process's UNO context, bootstrapped once from the office's type libraries.
css::uno::Reference<css::uno::XComponentContext> localContext();

} // namespace office
