#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>

namespace office {

// Word shows a cross-reference with the result it saved until the field is updated, which its
// PDF export does not do; where the bookmark it refers to is gone, that result is Word's error
// text of the day ("Fehler! Verweisquelle konnte nicht gefunden werden."). The office works a
// reference out as it loads and shows its own, shorter error instead, so that the line breaks
// elsewhere. Replaces such references by the result the .docx holds, bold and italic as it is;
// leaves the document unmodified, and its tracked changes as they were. Looks at the document's
// fields (none: nothing to do).
void showSavedResultsOfBrokenReferences(
    Bridge& bridge, const css::uno::Reference<css::lang::XComponent>& document,
    const css::uno::Reference<css::container::XEnumerationAccess>& fields);

} // namespace office
