#include "office/corrections/ListSpacing.h"

#include "office/corrections/Enumeration.h"
#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <iterator>
#include <optional>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

const OUString autoBefore("ParaTopMarginBeforeAutoSpacing");

// What the import noted of a paragraph's (or style's) automatic space: the space it stands
// for, negative where the paragraph switched it off, nothing where it said nothing.
std::optional<sal_Int32> noted(const css::uno::Any& grabBag, const OUString& name) {
    css::uno::Sequence<css::beans::PropertyValue> entries;
    grabBag >>= entries;
    for (const auto& entry : entries) {
        sal_Int32 value = 0;
        if (entry.Name == name && (entry.Value >>= value))
            return value;
    }
    return std::nullopt;
}

struct Item {
    Ref<css::beans::XMultiPropertySet> paragraph;
    OUString list, style;
    sal_Int32 top = 0;
    std::optional<sal_Int32> autoTop;

    bool follows(const Item& previous) const {
        return !list.isEmpty() && list == previous.list && style == previous.style;
    }
    // Whether the import took its space away: it switched automatic space off, yet has none.
    bool lostTop() const { return top == 0 && autoTop && *autoTop < 0; }
};

std::optional<Item> read(const css::uno::Any& element) {
    static const OUString list[] = {"NumberingStyleName", "ParaStyleName", "ParaTopMargin",
                                    "ParaInteropGrabBag"};
    static const css::uno::Sequence<OUString> names(list, std::size(list));
    Item item;
    item.paragraph.set(element, css::uno::UNO_QUERY);
    if (!item.paragraph.is())
        return std::nullopt;
    css::uno::Sequence<css::uno::Any> values;
    try {
        values = item.paragraph->getPropertyValues(names);
    } catch (const css::uno::RuntimeException&) {
        return std::nullopt; // a table, or whatever else is not a paragraph
    }
    if (values.getLength() != names.getLength())
        return std::nullopt;
    values[0] >>= item.list;
    values[1] >>= item.style;
    values[2] >>= item.top;
    item.autoTop = noted(values[3], autoBefore);
    return item;
}

void set(const Item& item, const char* property, sal_Int32 value) {
    const OUString name = OUString::createFromAscii(property);
    const css::uno::Any any(value);
    item.paragraph->setPropertyValues(css::uno::Sequence<OUString>(&name, 1),
                                      css::uno::Sequence<css::uno::Any>(&any, 1));
}

// Whether a paragraph style has automatic space: only then can the import have mistaken a
// paragraph for one.
bool autoSpacedStyle(const Ref<css::lang::XComponent>& document) {
    const Ref<css::style::XStyleFamiliesSupplier> families(document, css::uno::UNO_QUERY);
    if (!families.is())
        return false;
    const Ref<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("ParagraphStyles"), css::uno::UNO_QUERY);
    // Word's own style with automatic space before and after, the one pasted web text takes.
    const OUString web("Normal (Web)");
    if (!styles.is() || !styles->hasByName(web))
        return false;
    const Ref<css::beans::XPropertySet> style(styles->getByName(web), css::uno::UNO_QUERY);
    // Word writes the style into every document, and its paragraphs (the lists pasted from the
    // web) into few: a style no paragraph uses spares a long document's walk (half a
    // millisecond a paragraph).
    const Ref<css::style::XStyle> used(style, css::uno::UNO_QUERY);
    return style.is() && noted(style->getPropertyValue("ParaInteropGrabBag"), autoBefore) &&
           used.is() && used->isInUse();
}

} // namespace

void restoreListItemSpacing(const Ref<css::lang::XComponent>& document) {
    try {
        if (!autoSpacedStyle(document))
            return;
        const Ref<css::text::XTextDocument> text(document, css::uno::UNO_QUERY_THROW);
        const Ref<css::container::XEnumerationAccess> body(text->getText(),
                                                           css::uno::UNO_QUERY_THROW);
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        bool changed = false;
        // The paragraph before, and the space before the first of the list items in a row,
        // which the import left.
        std::optional<Item> previous;
        sal_Int32 firstTop = 0;
        const auto each = body->createEnumeration();
        // Without asking before each one whether there is another: a round trip a paragraph less.
        while (const auto element = nextElement(each)) {
            std::optional<Item> item = read(*element);
            if (item && previous && item->follows(*previous)) {
                if (item->lostTop() && firstTop > 0) {
                    set(*item, "ParaTopMargin", firstTop);
                    changed = true;
                }
            } else if (item && !item->list.isEmpty()) {
                firstTop = item->top;
            }
            previous = std::move(item);
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The items stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
