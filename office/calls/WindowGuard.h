#pragma once

#include "office/process/Uno.h"

#include <functional>

namespace office {

// Watches every top-level window the office opens. A message box or dialog of its own means it
// asks or warns about something: in a modal loop nobody may answer, and on the user's screen.
// Some of these questions bypass the interaction handler (a damaged document's "continue
// loading?"), so this is where they are caught: onWindow runs at once, on the office's call,
// before the office gets to draw the window.
class WindowGuard : public cppu::WeakImplHelper1<css::awt::XTopWindowListener> {
public:
    explicit WindowGuard(std::function<void()> onWindow)
        : m_onWindow(std::move(onWindow)) {}

    void SAL_CALL windowOpened(const css::lang::EventObject& event) override;
    void SAL_CALL windowClosing(const css::lang::EventObject&) override {}
    void SAL_CALL windowClosed(const css::lang::EventObject&) override {}
    void SAL_CALL windowMinimized(const css::lang::EventObject&) override {}
    void SAL_CALL windowNormalized(const css::lang::EventObject&) override {}
    void SAL_CALL windowActivated(const css::lang::EventObject&) override {}
    void SAL_CALL windowDeactivated(const css::lang::EventObject&) override {}
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

    // Registers a guard with the office's toolkit; it watches while the returned toolkit lives.
    static css::uno::Reference<css::uno::XInterface>
    watch(const css::uno::Reference<css::uno::XComponentContext>& context,
          std::function<void()> onWindow);

private:
    std::function<void()> m_onWindow;
};

} // namespace office
