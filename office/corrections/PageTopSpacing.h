#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XIndexAccess.hpp>

namespace office {

// Sets a heading that its style begins on a new page at the page's top, as Word does, without the
// space the style asks for before it, where the office keeps that space: in the sections its
// import makes of Word's continuous sections (a technical standard's chapters, 24 pt each, and
// each such page held a line less than Word's). Elsewhere the office drops it as Word does, and
// Word keeps it before a section's first paragraph. Walks the given sections of the document, the
// only places where the office keeps that space. The document stays unmodified; changes nothing
// where the office refuses. Runs on the office's call thread.
void dropSpaceAtPageTop(const css::uno::Reference<css::lang::XComponent>& document,
                        const css::uno::Reference<css::container::XIndexAccess>& sections);

} // namespace office
