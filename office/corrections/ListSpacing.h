#pragma once

#include "office/process/Bridge.h"

namespace office {

// Gives list items back the space before them that Word sets and the office's .docx import
// takes away. Word leaves out the automatic space ("auto" spacing) between the items of a list;
// the import does so too, but it takes a paragraph for one with automatic space as soon as the
// paragraph says anything about automatic space, also where it switches it off and sets a space
// of its own. Such lists (pasted from web pages, in the style "Normal (Web)") lost 12 pt per item,
// and their pages broke ever earlier than Word's. (The space after the items it takes away
// as well is left: there Word's documents commonly have none but after the last item.) An item
// whose space was taken gets the space of its list's first item, which the import leaves alone.
// Only documents whose paragraphs use a paragraph style that has automatic space are walked. The
// document stays unmodified; changes nothing where the office refuses. Runs on the office's call
// thread.
void restoreListItemSpacing(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
