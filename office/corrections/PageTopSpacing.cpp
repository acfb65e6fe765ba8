#include "office/corrections/PageTopSpacing.h"

#include "office/corrections/Enumeration.h"
#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XTextSection.hpp>

#include <utility>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// Whether the paragraph begins a page by its style's page break and keeps space before it.
bool breaksByStyle(const Ref<css::beans::XPropertySet>& paragraph) {
    const Ref<css::beans::XPropertyState> state(paragraph, css::uno::UNO_QUERY);
    css::style::BreakType type = css::style::BreakType_NONE;
    sal_Int32 before = 0;
    return state.is() && (paragraph->getPropertyValue("BreakType") >>= type) &&
           (type == css::style::BreakType_PAGE_BEFORE || type == css::style::BreakType_PAGE_BOTH) &&
           state->getPropertyState("BreakType") != css::beans::PropertyState_DIRECT_VALUE &&
           (paragraph->getPropertyValue("ParaTopMargin") >>= before) && before > 0;
}

} // namespace

void dropSpaceAtPageTop(const Ref<css::lang::XComponent>& document,
                        const Ref<css::container::XIndexAccess>& sections) {
    try {
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        bool changed = false;
        for (sal_Int32 i = 0, n = sections->getCount(); i < n; ++i) {
            const Ref<css::text::XTextSection> section(sections->getByIndex(i),
                                                       css::uno::UNO_QUERY);
            // A section inside another is walked with the outer one.
            if (!section.is() || section->getParentSection().is())
                continue;
            const Ref<css::container::XEnumerationAccess> text(section->getAnchor(),
                                                               css::uno::UNO_QUERY);
            if (!text.is())
                continue;
            const auto each = text->createEnumeration();
            // Word keeps the space before the section's first paragraph, where the section
            // begins a page.
            bool first = true;
            // Three round trips a paragraph, where there were six (a long standard's walk took
            // 0.9 s): no question before each whether there is another, and what it is only
            // where it breaks a page or may be the section's first (a table breaks too).
            while (const auto next = nextElement(each)) {
                const Ref<css::beans::XPropertySet> element(*next, css::uno::UNO_QUERY);
                css::style::BreakType type = css::style::BreakType_NONE;
                try {
                    if (!element.is() || !(element->getPropertyValue("BreakType") >>= type))
                        continue;
                } catch (const css::beans::UnknownPropertyException&) {
                    continue;
                }
                const bool breaks = type == css::style::BreakType_PAGE_BEFORE ||
                                    type == css::style::BreakType_PAGE_BOTH;
                if (!breaks && !first)
                    continue;
                const Ref<css::lang::XServiceInfo> info(element, css::uno::UNO_QUERY);
                if (!info.is() || !info->supportsService("com.sun.star.text.Paragraph"))
                    continue;
                const bool isFirst = std::exchange(first, false);
                if (!isFirst && breaks && breaksByStyle(element)) {
                    element->setPropertyValue("ParaTopMargin", css::uno::Any(sal_Int32(0)));
                    changed = true;
                }
            }
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The paragraphs stay as the import left them; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
