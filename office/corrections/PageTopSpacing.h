#pragma once

#include "office/process/Bridge.h"

namespace office {

// Sets a heading that its style begins on a new page at the page's top, as Word does, without the
// space the style asks for before it: the office keeps that space there (24 pt of a
// specification's chapter headings), and each such page held a line less than Word's. Styles
// that inherit the space without the page break keep it. The document stays unmodified; changes
// nothing where the office refuses. Runs on the office's call thread.
void dropSpaceAtPageTop(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
