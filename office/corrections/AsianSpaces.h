#pragma once

#include "office/process/Bridge.h"

namespace office {

// Word sets a space in its run's Latin font wherever it stands. The office gives a space the
// script of the letter before it, so that a space after Hangul takes the run's East Asian font,
// whose space is wider: the line holds fewer words than Word's. Sets the East Asian font of such
// spaces to their run's Latin font, for each font the document's font table names; leaves the
// document unmodified, and its tracked changes as they were.
void setSpacesInLatinFonts(Bridge& bridge,
                           const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
