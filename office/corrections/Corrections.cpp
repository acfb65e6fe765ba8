#include "office/corrections/Corrections.h"

#include "office/corrections/AsianSpaces.h"
#include "office/corrections/BrokenReferences.h"
#include "office/corrections/CellMargins.h"
#include "office/corrections/Citations.h"
#include "office/corrections/Compounds.h"
#include "office/corrections/Contents.h"
#include "office/corrections/FieldFormats.h"
#include "office/corrections/HiddenListItems.h"
#include "office/corrections/HyphenationRules.h"
#include "office/corrections/ListSpacing.h"
#include "office/corrections/MathObjects.h"
#include "office/corrections/PageTopSpacing.h"
#include "office/corrections/RowSplits.h"
#include "office/corrections/StyleReferences.h"
#include "office/corrections/TrackedChanges.h"

#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

namespace office {

namespace {

// What the supplier's getter returns, where it holds anything: asked once, in the one round trip
// that most documents need, which have none.
template <class Supplier, class Getter>
const css::uno::Reference<css::container::XIndexAccess>&
present(std::optional<css::uno::Reference<css::container::XIndexAccess>>& asked,
        const css::uno::Reference<css::lang::XComponent>& component, Getter get) {
    if (!asked) {
        asked.emplace();
        try {
            const css::uno::Reference<Supplier> supplier(component, css::uno::UNO_QUERY);
            const auto named = supplier.is() ? get(supplier) : nullptr;
            if (named.is() && named->hasElements())
                asked->set(named, css::uno::UNO_QUERY);
        } catch (const css::uno::Exception&) {
            // Nothing to correct; an office gone meanwhile fails the next call.
        }
    }
    return *asked;
}

const Correction list[] = {
    {"the character spacing control the .docx import drops", true,
     [](const JustLoaded& d) { restoreDroppedSettings(d.component, d.dropped); }},
    {"numbered paragraphs with hidden marks, which Word counts in their lists", false,
     [](const JustLoaded& d) { countHiddenListItems(d.bridge, d.component, d.frame); }},
    {"the cell widths the .docx import rounds away", true,
     [](const JustLoaded& d) {
         if (d.tables().is())
             restoreCellWidths(d.component, d.tables());
     }},
    {"the table rows Word keeps on one page by its widow and orphan control", true,
     [](const JustLoaded& d) {
         if (d.tables().is())
             keepShortRowsWhole(d.component, d.tables());
     }},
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
    {"cross-references to bookmarks the document lacks, which Word shows with their saved result",
     true, [](const JustLoaded& d) { showSavedResultsOfBrokenReferences(d.bridge, d.component); }},
    {"fields that begin a paragraph of a header or footer, which the .docx import sets in the "
     "paragraph's style after a table of contents",
     true, [](const JustLoaded& d) { formatHeaderFieldsAsWord(d.bridge, d.component); }},
    {"style references in headers that find the office's own heading style", false,
     [](const JustLoaded& d) { pointStyleReferences(d.component); }},
    {"the page numbers Word works out anew in its tables of contents, and their hyphenation", false,
     [](const JustLoaded& d) {
         if (d.sections().is())
             setContentsAsWord(d.component);
     }},
    {"spaces after Hangul, which Word sets in the run's Latin font", true,
     [](const JustLoaded& d) { setSpacesInLatinFonts(d.bridge, d.component); }},
    {"tracked changes marked up where Word prints them made", false,
     [](const JustLoaded& d) { showFinalText(d.bridge, d.component, d.frame); }},
    {"the shortest words hyphenated, and hyphens at a page's end, by Word's rules", false,
     [](const JustLoaded& d) {
         // As the compounds below: a .docx's request read beside the load, a .doc's asked. A .doc
         // is laid out as Word 2003 does, which hyphenates at a page's end.
         if (!d.docx || d.dropped.autoHyphenation)
             hyphenateByWordsRules(d.component, !d.docx || d.dropped.hyphenationAtPageEnd);
     }},
    {"words joined by hyphens, which Word hyphenates only before their first hyphen", false,
     [](const JustLoaded& d) {
         // A .docx says in its settings whether it hyphenates, read beside the load; a .doc's
         // request comes through its import, which the correction asks.
         if (!d.docx || d.dropped.autoHyphenation)
             hyphenateCompoundsAsWord(d.bridge, d.component);
     }},
};

} // namespace

const css::uno::Reference<css::container::XIndexAccess>& JustLoaded::sections() const {
    return present<css::text::XTextSectionsSupplier>(
        m_sections, component, [](const auto& s) { return s->getTextSections(); });
}

const css::uno::Reference<css::container::XIndexAccess>& JustLoaded::tables() const {
    return present<css::text::XTextTablesSupplier>(
        m_tables, component, [](const auto& s) { return s->getTextTables(); });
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
