#include "office/corrections/CellMargins.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/table/TableBorderDistances.hpp>

#include <cmath>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// The office keeps margins in twips and hands them out in hundredths of a millimetre.
sal_Int16 twipNarrower(sal_Int16 hundredths) {
    const long twips = std::lround(hundredths * 72.0 / 127.0);
    return twips > 0 ? sal_Int16(std::lround((twips - 1) * 127.0 / 72.0)) : hundredths;
}

} // namespace

void restoreCellWidths(const Ref<css::lang::XComponent>& document,
                       const Ref<css::container::XIndexAccess>& tables) {
    try {
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        bool changed = false;
        for (sal_Int32 i = 0, n = tables->getCount(); i < n; ++i) {
            const Ref<css::beans::XPropertySet> table(tables->getByIndex(i), css::uno::UNO_QUERY);
            css::table::TableBorderDistances margins;
            if (!table.is() || !(table->getPropertyValue("TableBorderDistances") >>= margins))
                continue;
            // The table's margins replace each cell's own: only where they are all the same.
            if (!margins.IsRightDistanceValid)
                continue;
            // A twip, not the whole loss: where the rounding gave a column a twip more than
            // Word's, a line that Word breaks must still break.
            margins.RightDistance = twipNarrower(margins.RightDistance);
            table->setPropertyValue("TableBorderDistances", css::uno::Any(margins));
            changed = true;
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The tables stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
