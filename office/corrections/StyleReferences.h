#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>

namespace office {

// Points the document's style references (Word's STYLEREF, "the chapter in the page header") at
// the style they name. The office looks such a field's style up by the name its user interface
// shows, and ours speaks German: a style the document itself calls "Überschrift 1", as a German
// Word names its headings, is shown as "Überschrift 1 (user)", and the field finds the office's
// own heading style of that German name instead, which no paragraph uses, and prints an error
// in every header. Each field is given the name shown for the style it names. The document stays
// unmodified; changes nothing where the office refuses. Runs on the office's call thread. Looks
// at the document's fields (none: nothing to do).
void pointStyleReferences(const css::uno::Reference<css::lang::XComponent>& document,
                          const css::uno::Reference<css::container::XEnumerationAccess>& fields);

} // namespace office
