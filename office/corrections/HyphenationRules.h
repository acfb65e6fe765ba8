#pragma once

#include "office/process/Bridge.h"
#include "office/process/HyphenationPatterns.h"

namespace office {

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
