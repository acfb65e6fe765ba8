#include "office/corrections/RowSplits.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/TableBorderDistances.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <cmath>
#include <iterator>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// A character's advance, in em, taken wide: text averages about half an em in the fonts Word
// documents use, so a cell reckoned at three lines holds no more than three.
constexpr double charWidth = 0.58;

// How the text of a table's first cell is set: its size in points, and whether widow and orphan
// control holds two lines together at either end of a paragraph.
struct CellText {
    double points = 0;
    bool controlled = false;
};

bool controlled(const css::uno::Any& widows, const css::uno::Any& orphans) {
    sal_Int8 w = 0, o = 0;
    return (widows >>= w) && (orphans >>= o) && w >= 2 && o >= 2;
}

CellText firstCellText(const Ref<css::text::XTextTable>& table,
                       const Ref<css::container::XNameAccess>& families) {
    const Ref<css::text::XText> cell(table->getCellByName("A1"), css::uno::UNO_QUERY);
    if (!cell.is())
        return {};
    const Ref<css::beans::XMultiPropertySet> start(cell->createTextCursor(), css::uno::UNO_QUERY);
    if (!start.is())
        return {};
    static const OUString list[] = {"CharHeight", "ParaWidows", "ParaOrphans", "ParaStyleName"};
    static const css::uno::Sequence<OUString> names(list, std::size(list));
    const auto values = start->getPropertyValues(names);
    CellText text;
    float points = 0;
    OUString style;
    if (values.getLength() != 4 || !(values[0] >>= points) || !(values[3] >>= style))
        return text;
    text.points = points;
    text.controlled = controlled(values[1], values[2]);
    // LibreOffice 7.4's import switches the control off in every cell, whatever the document
    // says: there the paragraph's style tells what Word does.
    if (!text.controlled) {
        const Ref<css::container::XNameAccess> styles(families->getByName("ParagraphStyles"),
                                                      css::uno::UNO_QUERY);
        const Ref<css::beans::XMultiPropertySet> named(
            styles.is() && styles->hasByName(style) ? styles->getByName(style) : css::uno::Any(),
            css::uno::UNO_QUERY);
        if (named.is()) {
            const auto control =
                named->getPropertyValues(css::uno::Sequence<OUString>(list + 1, 2));
            text.controlled = control.getLength() == 2 && controlled(control[0], control[1]);
        }
    }
    return text;
}

// The width of each column's text, in hundredths of a millimetre; empty where the rows differ
// in their columns.
std::vector<double> textWidths(const Ref<css::beans::XPropertySet>& table, sal_Int32 columns) {
    sal_Int32 width = 0;
    sal_Int16 sum = 0;
    css::uno::Sequence<css::text::TableColumnSeparator> separators;
    css::table::TableBorderDistances margins;
    if (!(table->getPropertyValue("Width") >>= width) ||
        !(table->getPropertyValue("TableColumnRelativeSum") >>= sum) || sum <= 0 ||
        !(table->getPropertyValue("TableColumnSeparators") >>= separators) ||
        separators.getLength() != columns - 1)
        return {};
    table->getPropertyValue("TableBorderDistances") >>= margins;
    const double padding = double(margins.LeftDistance) + double(margins.RightDistance);
    std::vector<double> widths;
    double left = 0;
    for (sal_Int32 c = 0; c < columns; ++c) {
        const double right = c + 1 < columns ? separators[c].Position : sum;
        widths.push_back((right - left) * width / sum - padding);
        left = right;
    }
    return widths;
}

// Whether Word could break nowhere inside the row: each cell one paragraph of at most three
// lines, and at least one of two or more (a row of single lines the office cannot split either).
bool keptWhole(const css::uno::Sequence<css::uno::Any>& cells, const std::vector<double>& widths,
               double points) {
    bool several = false;
    for (sal_Int32 c = 0; c < cells.getLength(); ++c) {
        OUString text;
        if (!(cells[c] >>= text))
            continue; // a number: one short line
        if (text.indexOf('\n') >= 0 || text.indexOf('\r') >= 0)
            return false; // Word may break between its paragraphs
        if (widths[c] <= 0)
            return false;
        const double lines =
            std::ceil(text.getLength() * charWidth * points * 2540.0 / 72.0 / widths[c]);
        if (lines > 3)
            return false;
        several = several || lines >= 2;
    }
    return several;
}

} // namespace

void keepShortRowsWhole(const Ref<css::lang::XComponent>& document,
                        const Ref<css::container::XIndexAccess>& tables) {
    try {
        const sal_Int32 count = tables->getCount();
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const auto families =
            Ref<css::style::XStyleFamiliesSupplier>(document, css::uno::UNO_QUERY_THROW)
                ->getStyleFamilies();
        const LayoutLock locked(model);
        bool changed = false;
        for (sal_Int32 i = 0; i < count; ++i) {
            const Ref<css::text::XTextTable> table(tables->getByIndex(i), css::uno::UNO_QUERY);
            const Ref<css::sheet::XCellRangeData> data(table, css::uno::UNO_QUERY);
            const Ref<css::beans::XPropertySet> properties(table, css::uno::UNO_QUERY);
            if (!table.is() || !data.is() || !properties.is())
                continue;
            css::uno::Sequence<css::uno::Sequence<css::uno::Any>> rows;
            try {
                rows = data->getDataArray();
            } catch (const css::uno::RuntimeException&) {
                continue; // merged cells: no array of rows and columns
            }
            if (rows.getLength() == 0)
                continue;
            const std::vector<double> widths = textWidths(properties, rows[0].getLength());
            if (widths.empty())
                continue;
            const CellText text = firstCellText(table, families);
            if (!text.controlled || text.points <= 0)
                continue;
            const Ref<css::container::XIndexAccess> tableRows(table->getRows(),
                                                              css::uno::UNO_QUERY);
            if (!tableRows.is() || tableRows->getCount() != rows.getLength())
                continue;
            for (sal_Int32 r = 0; r < rows.getLength(); ++r) {
                if (rows[r].getLength() != sal_Int32(widths.size()) ||
                    !keptWhole(rows[r], widths, text.points))
                    continue;
                const Ref<css::beans::XPropertySet> row(tableRows->getByIndex(r),
                                                        css::uno::UNO_QUERY);
                if (!row.is())
                    continue;
                row->setPropertyValue("IsSplitAllowed", css::uno::Any(false));
                changed = true;
            }
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The rows stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
