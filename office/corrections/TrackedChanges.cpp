#include "office/corrections/TrackedChanges.h"

#include "office/corrections/Unmodified.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

void showTrackedChanges(Bridge& c, const Ref<css::frame::XFrame>& frame, bool shown) {
    // The view's command, not the document's ShowChanges: that one reads back as set, and the PDF
    // still marks the changes up.
    css::beans::PropertyValue show;
    show.Name = "ShowTrackedChanges";
    show.Value <<= shown;
    css::frame::DispatchHelper::create(c.context())
        ->executeDispatch(Ref<css::frame::XDispatchProvider>(frame, css::uno::UNO_QUERY_THROW),
                          OUString(".uno:ShowTrackedChanges"), OUString(), 0,
                          css::uno::Sequence<css::beans::PropertyValue>(&show, 1));
}

void showFinalText(Bridge& c, const Ref<css::lang::XComponent>& document,
                   const Ref<css::frame::XFrame>& frame) {
    try {
        const Ref<css::document::XRedlinesSupplier> supplier(document, css::uno::UNO_QUERY);
        if (!supplier.is() || !frame.is())
            return;
        const Ref<css::container::XEnumerationAccess> changes = supplier->getRedlines();
        if (!changes.is() || !changes->hasElements())
            return;
        showTrackedChanges(c, frame, false);
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The document stays as the office shows it; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
