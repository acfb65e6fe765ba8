#include "office/corrections/HiddenListItems.h"

#include "office/corrections/TrackedChanges.h"
#include "office/corrections/Unmodified.h"
#include "office/corrections/Unrecorded.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <iterator>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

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

// Whether the empty paragraph at range is a numbered list item with a hidden mark that a hidden
// section may take out of sight on its own: it breaks no page and holds no picture or frame.
bool hiddenListItem(const Ref<css::text::XTextRange>& range) {
    // Its mark first, in one round trip: most empty paragraphs have none hidden.
    const Ref<css::beans::XPropertySet> at(range, css::uno::UNO_QUERY);
    if (!at.is() || !markHidden(at->getPropertyValue("ListAutoFormat")))
        return false;
    const auto paragraphs =
        Ref<css::container::XEnumerationAccess>(range, css::uno::UNO_QUERY_THROW)
            ->createEnumeration();
    const css::uno::Any paragraph = paragraphs->nextElement();
    static const OUString list[] = {"ListId", "NumberingIsNumber", "PageDescName", "BreakType"};
    static const css::uno::Sequence<OUString> names(list, std::size(list));
    const Ref<css::beans::XMultiPropertySet> properties(paragraph, css::uno::UNO_QUERY);
    if (!properties.is())
        return false;
    const css::uno::Sequence<css::uno::Any> values = properties->getPropertyValues(names);
    OUString listId, pageStyle;
    bool numbered = false;
    css::style::BreakType pageBreak = css::style::BreakType_NONE;
    if (values.getLength() != names.getLength() || !(values[0] >>= listId) || listId.isEmpty() ||
        !(values[1] >>= numbered) || !numbered)
        return false;
    values[2] >>= pageStyle;
    values[3] >>= pageBreak;
    if (!pageStyle.isEmpty() || pageBreak != css::style::BreakType_NONE)
        return false;
    const Ref<css::container::XContentEnumerationAccess> anchored(paragraph, css::uno::UNO_QUERY);
    return !anchored.is() ||
           !anchored->createContentEnumeration("com.sun.star.text.TextContent")->hasMoreElements();
}

// Every such item: the office's search finds the empty paragraphs, few in most documents, where
// a walk over all paragraphs costs half a millisecond each.
std::vector<Ref<css::text::XTextRange>>
hiddenListItems(const Ref<css::lang::XComponent>& document) {
    std::vector<Ref<css::text::XTextRange>> items;
    const Ref<css::util::XSearchable> search(document, css::uno::UNO_QUERY);
    if (!search.is())
        return items;
    const auto empty = search->createSearchDescriptor();
    empty->setSearchString("^$");
    Ref<css::beans::XPropertySet>(empty, css::uno::UNO_QUERY_THROW)
        ->setPropertyValue("SearchRegularExpression", css::uno::Any(true));
    const Ref<css::container::XIndexAccess> found = search->findAll(empty);
    for (sal_Int32 i = 0, n = found.is() ? found->getCount() : 0; i < n; ++i) {
        const Ref<css::text::XTextRange> range(found->getByIndex(i), css::uno::UNO_QUERY);
        if (range.is() && hiddenListItem(range))
            items.push_back(range);
    }
    return items;
}

// The office's layout counts list items anew only where it lays their paragraphs out anew: as it
// does all of them where the view switches between showing tracked changes and not.
void recountLists(Bridge& c, const Ref<css::frame::XFrame>& frame) {
    showTrackedChanges(c, frame, false);
    showTrackedChanges(c, frame, true);
}

// Puts the empty paragraph at range alone into a hidden section. A section made over an empty
// range would bring a paragraph of its own: it is made over a character put there for the
// purpose, and taken away again.
void hide(const Ref<css::lang::XMultiServiceFactory>& factory,
          const Ref<css::text::XTextRange>& range) {
    const Ref<css::text::XText> text = range->getText();
    const auto filler = text->createTextCursorByRange(range->getStart());
    text->insertString(Ref<css::text::XTextRange>(filler, css::uno::UNO_QUERY_THROW), "x", true);
    const Ref<css::text::XTextContent> section(
        factory->createInstance("com.sun.star.text.TextSection"), css::uno::UNO_QUERY_THROW);
    Ref<css::beans::XPropertySet>(section, css::uno::UNO_QUERY_THROW)
        ->setPropertyValue("IsVisible", css::uno::Any(false));
    text->insertTextContent(Ref<css::text::XTextRange>(filler, css::uno::UNO_QUERY_THROW), section,
                            true);
    section->getAnchor()->setString(OUString());
}

} // namespace

void countHiddenListItems(Bridge& c, const Ref<css::lang::XComponent>& document,
                          const Ref<css::frame::XFrame>& frame) {
    try {
        if (!frame.is())
            return;
        const auto items = hiddenListItems(document);
        if (items.empty())
            return;
        const Unrecorded unrecorded(document);
        // Their marks shown, so that the layout counts them; a hidden section then keeps them out
        // of sight, as Word's hidden marks do.
        auto markShown = [](const Ref<css::text::XTextRange>& item, bool shown) {
            const css::beans::NamedValue mark("CharHidden", css::uno::Any(!shown));
            Ref<css::beans::XPropertySet>(item, css::uno::UNO_QUERY_THROW)
                ->setPropertyValue(
                    "ListAutoFormat",
                    css::uno::Any(css::uno::Sequence<css::beans::NamedValue>(&mark, 1)));
        };
        for (const auto& item : items)
            markShown(item, true);
        recountLists(c, frame);
        const Ref<css::lang::XMultiServiceFactory> factory(document, css::uno::UNO_QUERY_THROW);
        for (const auto& item : items) {
            try {
                hide(factory, item);
            } catch (const css::uno::Exception&) {
                // Out of the count again rather than in sight.
                markShown(item, false);
            }
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The items stay as the office counts them; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
