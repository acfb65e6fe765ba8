#include "office/corrections/HiddenListItems.h"

#include "office/corrections/Enumeration.h"
#include "office/corrections/Unmodified.h"
#include "office/corrections/Unrecorded.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <iterator>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// Whether any of the body's text is hidden: one question for the whole body, which in most
// documents spares the walk over every paragraph.
bool holdsHiddenText(const Ref<css::text::XText>& body) {
    // From start to end by moving, not by the body's own ends: a range from one to the other
    // fails where the body begins with a table.
    const auto all = body->createTextCursor();
    all->gotoStart(false);
    all->gotoEnd(true);
    const Ref<css::beans::XPropertyState> state(all, css::uno::UNO_QUERY_THROW);
    if (state->getPropertyState("CharHidden") == css::beans::PropertyState_AMBIGUOUS_VALUE)
        return true;
    bool hidden = false;
    Ref<css::beans::XPropertySet>(all, css::uno::UNO_QUERY_THROW)
        ->getPropertyValue("CharHidden") >>= hidden;
    return hidden;
}

bool markHidden(const css::uno::Any& markFormat) {
    css::uno::Sequence<css::beans::NamedValue> entries;
    markFormat >>= entries;
    for (const auto& entry : entries) {
        bool hidden = false;
        if (entry.Name == "CharHidden" && (entry.Value >>= hidden))
            return hidden;
    }
    return false;
}

// A numbered paragraph that Word counts and nobody sees: its mark hidden, no text, and nothing
// else that a hidden section would take out of sight with it (a page break, a page style, an
// anchored picture or frame).
bool hiddenListItem(const Ref<css::text::XTextContent>& paragraph) {
    static const OUString list[] = {"ListId", "NumberingIsNumber", "ListAutoFormat", "PageDescName",
                                    "BreakType"};
    static const css::uno::Sequence<OUString> names(list, std::size(list));
    const Ref<css::beans::XMultiPropertySet> properties(paragraph, css::uno::UNO_QUERY);
    if (!properties.is())
        return false;
    css::uno::Sequence<css::uno::Any> values;
    try {
        values = properties->getPropertyValues(names);
    } catch (const css::uno::RuntimeException&) {
        return false; // a table, or whatever else is not a paragraph
    }
    OUString listId, pageStyle;
    bool numbered = false;
    css::style::BreakType pageBreak = css::style::BreakType_NONE;
    if (values.getLength() != names.getLength() || !(values[0] >>= listId) || listId.isEmpty() ||
        !(values[1] >>= numbered) || !numbered || !markHidden(values[2]))
        return false;
    values[3] >>= pageStyle;
    values[4] >>= pageBreak;
    if (!pageStyle.isEmpty() || pageBreak != css::style::BreakType_NONE)
        return false;
    if (!Ref<css::text::XTextRange>(paragraph, css::uno::UNO_QUERY_THROW)->getString().isEmpty())
        return false;
    const Ref<css::container::XContentEnumerationAccess> anchored(paragraph, css::uno::UNO_QUERY);
    return !anchored.is() ||
           !anchored->createContentEnumeration("com.sun.star.text.TextContent")->hasMoreElements();
}

// The office's layout counts list items anew only where it lays their paragraphs out anew: as it
// does all of them where the view switches between showing tracked changes and not.
void recountLists(Bridge& c, const Ref<css::frame::XFrame>& frame) {
    const auto dispatch = css::frame::DispatchHelper::create(c.context());
    const Ref<css::frame::XDispatchProvider> provider(frame, css::uno::UNO_QUERY_THROW);
    for (const bool shown : {false, true}) {
        css::beans::PropertyValue show;
        show.Name = "ShowTrackedChanges";
        show.Value <<= shown;
        dispatch->executeDispatch(provider, OUString(".uno:ShowTrackedChanges"), OUString(), 0,
                                  css::uno::Sequence<css::beans::PropertyValue>(&show, 1));
    }
}

} // namespace

void countHiddenListItems(Bridge& c, const Ref<css::lang::XComponent>& document,
                          const Ref<css::frame::XFrame>& frame) {
    try {
        const Ref<css::text::XTextDocument> text(document, css::uno::UNO_QUERY);
        if (!text.is() || !frame.is())
            return;
        const Ref<css::text::XText> body = text->getText();
        if (!holdsHiddenText(body))
            return;
        // Runs of such paragraphs one after another, each to go into one hidden section.
        std::vector<std::vector<Ref<css::text::XTextContent>>> runs;
        bool inRun = false;
        const auto each = Ref<css::container::XEnumerationAccess>(body, css::uno::UNO_QUERY_THROW)
                              ->createEnumeration();
        while (const auto element = nextElement(each)) {
            const Ref<css::text::XTextContent> paragraph(*element, css::uno::UNO_QUERY);
            if (!paragraph.is() || !hiddenListItem(paragraph)) {
                inRun = false;
                continue;
            }
            if (!inRun)
                runs.emplace_back();
            runs.back().push_back(paragraph);
            inRun = true;
        }
        if (runs.empty())
            return;
        const Unrecorded unrecorded(document);
        // Their marks shown, so that the layout counts them; a hidden section then keeps them out
        // of sight, as Word's hidden marks do.
        const css::beans::NamedValue shownMark("CharHidden", css::uno::Any(false));
        for (const auto& run : runs) {
            for (const auto& paragraph : run) {
                const Ref<css::beans::XPropertySet> properties(paragraph,
                                                               css::uno::UNO_QUERY_THROW);
                properties->setPropertyValue(
                    "ListAutoFormat",
                    css::uno::Any(css::uno::Sequence<css::beans::NamedValue>(&shownMark, 1)));
                properties->setPropertyValue("CharHidden", css::uno::Any(false));
            }
        }
        recountLists(c, frame);
        const Ref<css::lang::XMultiServiceFactory> factory(document, css::uno::UNO_QUERY_THROW);
        for (const auto& run : runs) {
            const auto range = body->createTextCursorByRange(run.front()->getAnchor()->getStart());
            range->gotoRange(run.back()->getAnchor()->getEnd(), true);
            const Ref<css::text::XTextContent> section(
                factory->createInstance("com.sun.star.text.TextSection"),
                css::uno::UNO_QUERY_THROW);
            Ref<css::beans::XPropertySet>(section, css::uno::UNO_QUERY_THROW)
                ->setPropertyValue("IsVisible", css::uno::Any(false));
            body->insertTextContent(Ref<css::text::XTextRange>(range, css::uno::UNO_QUERY_THROW),
                                    section, true);
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The items stay as the office counts them; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
