#include "office/corrections/StyleReferences.h"

#include "office/corrections/Enumeration.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/util/XRefreshable.hpp>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// A reference to the text of a paragraph in a style; the constant came with LibreOffice 7.6,
// the value is older.
constexpr sal_Int16 styleSource = 5;

} // namespace

void pointStyleReferences(const Ref<css::lang::XComponent>& document,
                          const Ref<css::container::XEnumerationAccess>& fields) {
    if (!fields.is())
        return;
    try {
        // Each call goes to the office and back: the styles only once a field needs them.
        Ref<css::container::XNameAccess> styles;
        bool changed = false;
        const auto each = fields->createEnumeration();
        // Three round trips a field, where there were six (a thesis' citations and page
        // references): no question before each whether there is another, nor what it is; only
        // a reference has a reference's source.
        while (const auto next = nextElement(each)) {
            const Ref<css::beans::XPropertySet> field(*next, css::uno::UNO_QUERY);
            sal_Int16 source = -1;
            try {
                if (!field.is() || !(field->getPropertyValue("ReferenceFieldSource") >>= source))
                    continue;
            } catch (const css::beans::UnknownPropertyException&) {
                continue;
            }
            OUString name;
            if (source != styleSource || !(field->getPropertyValue("SourceName") >>= name))
                continue;
            if (!styles.is()) {
                const Ref<css::style::XStyleFamiliesSupplier> families(document,
                                                                       css::uno::UNO_QUERY_THROW);
                styles.set(families->getStyleFamilies()->getByName("ParagraphStyles"),
                           css::uno::UNO_QUERY_THROW);
            }
            if (!styles->hasByName(name))
                continue;
            const Ref<css::beans::XPropertySet> style(styles->getByName(name),
                                                      css::uno::UNO_QUERY_THROW);
            OUString shown;
            if ((style->getPropertyValue("DisplayName") >>= shown) && !shown.isEmpty() &&
                shown != name) {
                field->setPropertyValue("SourceName", css::uno::Any(shown));
                changed = true;
            }
        }
        if (!changed)
            return;
        if (const Ref<css::util::XRefreshable> refreshable{fields, css::uno::UNO_QUERY};
            refreshable.is())
            refreshable->refresh();
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The fields stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
