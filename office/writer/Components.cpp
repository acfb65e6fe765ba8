#include "office/writer/Components.h"

#include "util/PathBytes.h"

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

OUString fileUrl(const QString& path) {
    // Byte by byte, so that a name whose bytes are not UTF-8 reaches the office exactly as the
    // file system holds it: the office turns a file URL's escapes back into bytes as they are.
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = util::pathToBytes(util::absolutePath(path));
    QByteArray url("file://");
    url.reserve(url.size() + bytes.size() * 3);
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url.append(b);
        } else {
            url.append('%');
            url.append(hex[c >> 4]);
            url.append(hex[c & 0xF]);
        }
    }
    return OUString(url.constData(), url.size(), RTL_TEXTENCODING_ASCII_US);
}

void closeComponent(const Ref<css::lang::XComponent>& component) {
    if (!component.is())
        return;
    Ref<css::util::XCloseable> closeable(component, css::uno::UNO_QUERY);
    try {
        if (closeable.is()) {
            closeable->close(true);
            return;
        }
    } catch (const css::util::CloseVetoException&) {
        // Someone holds on to it; dispose takes it away regardless.
    }
    component->dispose();
}

Ref<css::frame::XFrame> frameOf(const Ref<css::lang::XComponent>& component) {
    return frameOf(Ref<css::frame::XModel>(component, css::uno::UNO_QUERY_THROW));
}

Ref<css::frame::XFrame> frameOf(const Ref<css::frame::XModel>& model) {
    const auto controller = model.is() ? model->getCurrentController() : nullptr;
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
