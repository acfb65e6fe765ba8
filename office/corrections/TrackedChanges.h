#pragma once

#include "office/process/Bridge.h"

namespace office {

// Shows a loaded document as Word prints it and saves it as a PDF: its tracked changes made,
// deleted text gone and inserted text plain, without the office's marks (struck through,
// underlined, coloured). The changes stay in the document, which stays unmodified. Changes
// nothing where the document has none or the office refuses. Runs on the office's call thread.
// Switches the frame's view between tracked changes marked up (shown) and made; the office lays
// every paragraph out anew as it does. Throws css::uno::Exception where the office refuses.
void showTrackedChanges(Bridge& bridge, const css::uno::Reference<css::frame::XFrame>& frame,
                        bool shown);

void showFinalText(Bridge& bridge, const css::uno::Reference<css::lang::XComponent>& document,
                   const css::uno::Reference<css::frame::XFrame>& frame);

} // namespace office
