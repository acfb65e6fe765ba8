#include "office/corrections/Corrections.h"

#include "office/corrections/CellMargins.h"
#include "office/corrections/Citations.h"
#include "office/corrections/Contents.h"
#include "office/corrections/ListSpacing.h"
#include "office/corrections/MathObjects.h"
#include "office/corrections/PageTopSpacing.h"
#include "office/corrections/RowSplits.h"
#include "office/corrections/StyleReferences.h"
#include "office/corrections/TrackedChanges.h"

#include <com/sun/star/text/XTextSectionsSupplier.hpp>

namespace office {

namespace {

const Correction list[] = {
    {"the character spacing control the .docx import drops", true,
     [](const JustLoaded& d) { restoreDroppedSettings(d.component, d.dropped); }},
    {"the cell widths the .docx import rounds away", true,
     [](const JustLoaded& d) { restoreCellWidths(d.component); }},
    {"the table rows Word keeps on one page by its widow and orphan control", true,
     [](const JustLoaded& d) { keepShortRowsWhole(d.component); }},
    {"the citations the .docx import cuts apart where they link to the bibliography", true,
     [](const JustLoaded& d) { repairCitations(d.component); }},
    {"the formulas the .docx import sets in the office's own math fonts and size", true,
     [](const JustLoaded& d) { setFormulasAsWord(d.component); }},
    {"the space before list items the .docx import takes for automatic space", true,
     [](const JustLoaded& d) { restoreListItemSpacing(d.component); }},
    {"the space before a heading that its style begins on a new page", true,
     [](const JustLoaded& d) {
         if (d.sections().is())
             dropSpaceAtPageTop(d.component, d.sections());
     }},
    {"style references in headers that find the office's own heading style", false,
     [](const JustLoaded& d) { pointStyleReferences(d.component); }},
    {"the page numbers Word works out anew in its tables of contents, and their hyphenation", false,
     [](const JustLoaded& d) {
         if (d.sections().is())
             setContentsAsWord(d.component);
     }},
    {"tracked changes marked up where Word prints them made", false,
     [](const JustLoaded& d) { showFinalText(d.bridge, d.component, d.frame); }},
};

} // namespace

const css::uno::Reference<css::container::XIndexAccess>& JustLoaded::sections() const {
    if (!m_sections) {
        m_sections.emplace();
        try {
            const css::uno::Reference<css::text::XTextSectionsSupplier> supplier(
                component, css::uno::UNO_QUERY);
            const auto named = supplier.is() ? supplier->getTextSections() : nullptr;
            if (named.is() && named->hasElements())
                m_sections->set(named, css::uno::UNO_QUERY);
        } catch (const css::uno::Exception&) {
            // No sections to correct; an office gone meanwhile fails the next call.
        }
    }
    return *m_sections;
}

std::span<const Correction> corrections() {
    return list;
}

void correct(const JustLoaded& document) {
    for (const Correction& c : corrections()) {
        if (!c.docxOnly || document.docx)
            c.apply(document);
    }
}

} // namespace office
