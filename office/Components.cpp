/*
 * Helpers over the office's UNO interfaces: a path becomes a file URL, a component is closed, or
 * its window is reached through model, controller and frame and then shown or hidden.
 */
#include "office/Components.h"

#include <QUrl>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

OUString fileUrl(const QString& path) {
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(toOU(path), url) != osl::FileBase::E_None)
        return toOU(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return url;
}

void closeComponent(const Ref<css::lang::XComponent>& component) {
    if (!component.is())
        return;
    Ref<css::util::XCloseable> closeable(component, css::uno::UNO_QUERY);
    try {
        if (closeable.is()) {
            // With true, whoever vetoes takes over the duty to close. Exceptions other than the
            // veto go on to the caller.
            closeable->close(true);
            return;
        }
    } catch (const css::util::CloseVetoException&) {
        // Someone holds on to it; dispose takes it away regardless.
    }
    component->dispose();
}

Ref<css::frame::XFrame> frameOf(const Ref<css::lang::XComponent>& component) {
    // A component that is null or no model throws here, whereas a model without a controller gives
    // an empty frame.
    Ref<css::frame::XModel> model(component, css::uno::UNO_QUERY_THROW);
    const auto controller = model->getCurrentController();
    if (!controller.is())
        return {};
    return controller->getFrame();
}

void showFrame(const Ref<css::lang::XComponent>& component, bool visible) {
    if (const auto frame = frameOf(component); frame.is()) {
        if (const auto window = frame->getContainerWindow(); window.is())
            window->setVisible(visible);
    }
}

} // namespace office
