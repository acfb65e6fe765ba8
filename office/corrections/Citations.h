#pragma once

#include "office/process/Bridge.h"

namespace office {

// Sets a citation of Word's bibliography as Word shows it, "[Met17]": where Word's result of the
// citation field links its tag to the bibliography, the office's .docx import makes a
// bibliography field of the brackets alone and leaves the linked tag behind it, and every
// citation of a thesis read "[]Met17". The brackets take the field's place around the tag, in
// the paragraph's own formatting as in Word; citations that came through whole are left. The
// document stays unmodified; changes nothing where the office refuses. Runs on the office's call
// thread.
void repairCitations(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
