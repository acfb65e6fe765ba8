#include "office/calls/WindowGuard.h"

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

void WindowGuard::windowOpened(const css::lang::EventObject& event) {
    // Document frames are plain top windows; what the office asks or warns with is a dialog.
    const Ref<css::awt::XMessageBox> box(event.Source, css::uno::UNO_QUERY);
    const Ref<css::awt::XDialog> dialog(event.Source, css::uno::UNO_QUERY);
    if ((box.is() || dialog.is()) && m_onWindow)
        m_onWindow();
}

Ref<css::uno::XInterface> WindowGuard::watch(const Ref<css::uno::XComponentContext>& context,
                                             std::function<void()> onWindow) {
    const Ref<css::awt::XExtendedToolkit> toolkit(css::awt::Toolkit::create(context),
                                                  css::uno::UNO_QUERY_THROW);
    // Marked deprecated in the office's API, yet the only place that reports every top-level
    // window, its own message boxes included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    toolkit->addTopWindowListener(new WindowGuard(std::move(onWindow)));
#pragma GCC diagnostic pop
    return toolkit;
}

} // namespace office
