#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XIndexAccess.hpp>

namespace office {

// Sets the tables Word generates (contents, lists of figures and tables) as Word prints them.
//
// Their page numbers: Word numbers each entry by a field that it works out anew whenever it
// prints or saves a PDF, so the entries show the pages the headings stand on then; the office's
// import keeps the numbers Word last saved, as text, and a table of contents saved on another
// machine, or before the last edit, pointed at the wrong pages. An entry that links to its
// heading's bookmark, as Word's entries do, gets a reference to that bookmark's page in its
// number's place, in the number's own formatting; an entry whose bookmark is gone, or that shows
// no page, keeps its text.
//
// Their hyphenation: Word marks the entries it generates as text not to be proofed, and
// hyphenates none of them where the document hyphenates its text; the import drops that mark,
// and long entries (a figure's caption) broke at syllables where Word's do not. The tables'
// paragraphs hyphenate none.
//
// The document stays unmodified; changes nothing where the office refuses. Runs on the office's
// call thread. Looks at the document's indexes (none: nothing to do).
void setContentsAsWord(const css::uno::Reference<css::lang::XComponent>& document,
                       const css::uno::Reference<css::container::XIndexAccess>& indexes);

} // namespace office
