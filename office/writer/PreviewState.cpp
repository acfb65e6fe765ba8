#include "office/writer/PreviewState.h"

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

class StateListener : public cppu::WeakImplHelper1<css::frame::XStatusListener> {
public:
    void SAL_CALL statusChanged(const css::frame::FeatureStateEvent& event) override {
        bool state = false;
        m_known = (event.State >>= state);
        m_state = state;
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}
    bool known() const { return m_known; }
    bool state() const { return m_state; }

private:
    bool m_known = false;
    bool m_state = false;
};

} // namespace

std::optional<bool> inPreview(const Ref<css::uno::XComponentContext>& context,
                              const Ref<css::frame::XFrame>& frame) {
    Ref<css::frame::XDispatchProvider> provider(frame, css::uno::UNO_QUERY);
    if (!provider.is())
        return std::nullopt;
    css::util::URL url;
    url.Complete = OUString(".uno:PrintPreview");
    css::util::URLTransformer::create(context)->parseStrict(url);
    const auto dispatch = provider->queryDispatch(url, OUString(), 0);
    if (!dispatch.is())
        return std::nullopt;
    rtl::Reference<StateListener> state(new StateListener);
    const Ref<css::frame::XStatusListener> listener(state.get());
    // The current state arrives synchronously on registration.
    dispatch->addStatusListener(listener, url);
    dispatch->removeStatusListener(listener, url);
    if (!state->known())
        return std::nullopt;
    return state->state();
}

void countWords(const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::beans::XPropertySet> properties(document, css::uno::UNO_QUERY);
        if (properties.is())
            properties->getPropertyValue("WordCount");
    } catch (const css::uno::Exception&) {
        // Counted at the close instead; an office gone meanwhile fails the next call.
    }
}

void PreviewLeave::decide(Next next) {
    {
        std::lock_guard lock(m_mutex);
        if (m_next == Next::Undecided)
            m_next = next;
    }
    m_decided.notify_all();
}

bool PreviewLeave::wanted(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    m_decided.wait_for(lock, patience, [this] { return m_next != Next::Undecided; });
    return m_next != Next::Close;
}

} // namespace office
