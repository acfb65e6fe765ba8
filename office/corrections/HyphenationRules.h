#pragma once

#include "office/process/Bridge.h"
#include "office/process/HyphenationPatterns.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

namespace office {

// The document's default paragraph style, which carries its request for hyphenation (every other
// style inherits it unless it says otherwise), as the interface I; empty where the document has
// no styles. Throws css::uno::Exception where the office refuses.
template <class I>
css::uno::Reference<I>
defaultParagraphStyle(const css::uno::Reference<css::lang::XComponent>& document) {
    const css::uno::Reference<css::style::XStyleFamiliesSupplier> styles(document,
                                                                         css::uno::UNO_QUERY);
    if (!styles.is())
        return {};
    const css::uno::Reference<css::container::XNameAccess> paragraphStyles(
        styles->getStyleFamilies()->getByName("ParagraphStyles"), css::uno::UNO_QUERY_THROW);
    return css::uno::Reference<I>(paragraphStyles->getByName("Standard"),
                                  css::uno::UNO_QUERY_THROW);
}

// Hyphenates by Word's rules where the document hyphenates its text: words down to the shortest
// above, where the office's imports leave words of fewer than five letters whole; and the last
// line of a page or column where Word hyphenates it (atPageEnd), where the .docx import carries
// such a line over to the next page whole. Both hold in the default paragraph style, which
// carries the document's request for hyphenation.
//
// The document stays unmodified; changes nothing where the office refuses. Runs on the office's
// call thread.
void hyphenateByWordsRules(const css::uno::Reference<css::lang::XComponent>& document,
                           bool atPageEnd);

} // namespace office
