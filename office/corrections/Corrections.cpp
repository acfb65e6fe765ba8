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
#include "office/corrections/ListLabels.h"
#include "office/corrections/ListSpacing.h"
#include "office/corrections/MathObjects.h"
#include "office/corrections/PageTopSpacing.h"
#include "office/corrections/RowSplits.h"
#include "office/corrections/StyleReferences.h"
#include "office/corrections/TrackedChanges.h"

#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <type_traits>

namespace office {

namespace {

// What the supplier's getter returns, where it holds anything: asked once for every correction
// that looks at it, in the few round trips that most documents need, which have none.
template <class Supplier, class Access, class Getter>
const css::uno::Reference<Access>&
present(std::optional<css::uno::Reference<Access>>& asked,
        const css::uno::Reference<css::lang::XComponent>& component, Getter get) {
    if (!asked) {
        asked.emplace();
        try {
            const css::uno::Reference<Supplier> supplier(component, css::uno::UNO_QUERY);
            const auto named = supplier.is() ? get(supplier) : nullptr;
            if (named.is() && named->hasElements()) {
                // The interface the getter returns is taken as it is; another is asked for.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(named)>,
                                             css::uno::Reference<Access>>)
                    *asked = named;
                else
                    asked->set(named, css::uno::UNO_QUERY);
            }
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
     [](const JustLoaded& d) {
         // A citation is a field: most documents have none.
         if (d.fields().is())
             repairCitations(d.component);
     }},
    {"the formulas the .docx import sets in the office's own math fonts and size", true,
     [](const JustLoaded& d) { setFormulasAsWord(d.component); }},
    {"list labels larger than their text, whose descent Word leaves out of the line", true,
     [](const JustLoaded& d) {
         // Read beside the load: whether the document names a font with a variant for labels.
         if (d.dropped.labelFonts)
             setLabelsWithoutDescent(d.component);
     }},
    {"the space before list items the .docx import takes for automatic space", true,
     [](const JustLoaded& d) { restoreListItemSpacing(d.component); }},
    {"the space before a heading that its style begins on a new page", true,
     [](const JustLoaded& d) {
         if (d.sections().is())
             dropSpaceAtPageTop(d.component, d.sections());
     }},
    {"cross-references to bookmarks the document lacks, which Word shows with their saved result",
     true,
     [](const JustLoaded& d) {
         showSavedResultsOfBrokenReferences(d.bridge, d.component, d.fields());
     }},
    {"fields that begin a paragraph of a header or footer, which the .docx import sets in the "
     "paragraph's style after a table of contents",
     true,
     [](const JustLoaded& d) {
         // A table of contents stands in a section of its own: most documents have none.
         if (d.sections().is())
             formatHeaderFieldsAsWord(d.bridge, d.component, d.indexes());
     }},
    {"style references in headers that find the office's own heading style", false,
     [](const JustLoaded& d) { pointStyleReferences(d.component, d.fields()); }},
    {"the page numbers Word works out anew in its tables of contents, and their hyphenation", false,
     [](const JustLoaded& d) {
         if (d.sections().is())
             setContentsAsWord(d.component, d.indexes());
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

const css::uno::Reference<css::container::XEnumerationAccess>& JustLoaded::fields() const {
    return present<css::text::XTextFieldsSupplier>(
        m_fields, component, [](const auto& s) { return s->getTextFields(); });
}

const css::uno::Reference<css::container::XIndexAccess>& JustLoaded::indexes() const {
    return present<css::text::XDocumentIndexesSupplier>(
        m_indexes, component, [](const auto& s) { return s->getDocumentIndexes(); });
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
