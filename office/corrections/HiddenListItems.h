#pragma once

#include "office/process/Bridge.h"

namespace office {

// Counts the numbered paragraphs whose paragraph mark is hidden, and that hold no text, in their
// lists as Word does, while they stay out of sight: Word writes them where its user skips numbers
// ("advance value"), and the office's layout leaves them out of the count, so that every later
// item of the list shows a number too low ("3.1.6" for Word's "3.2.1"). Changes nothing where the
// document has none; it stays unmodified. Runs on the office's call thread.
void countHiddenListItems(Bridge& bridge,
                          const css::uno::Reference<css::lang::XComponent>& document,
                          const css::uno::Reference<css::frame::XFrame>& frame);

} // namespace office
