#pragma once

#include "office/process/Bridge.h"

namespace office {

// Sets the labels of the document's lists in their font's variant without descent, where it has
// one (fonts::labelFamily): Word counts a label's ascent in its line's height but not its
// descent, the office both, and a bullet larger than its text (14 pt over 12) made the first line
// of each item a little deeper than Word's, and the pages of a long list break ever earlier. Only
// the list styles that paragraphs use are looked at. The document stays unmodified; changes
// nothing where the office refuses. Runs on the office's call thread.
void setLabelsWithoutDescent(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
