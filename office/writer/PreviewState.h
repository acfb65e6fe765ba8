#pragma once

#include "office/process/Uno.h"

#include <optional>

namespace office {

// Whether the frame shows the print preview: the preview command is a toggle whose state says
// so. Nothing while the frame cannot tell, as while its view is being exchanged.
std::optional<bool> inPreview(const css::uno::Reference<css::uno::XComponentContext>& context,
                              const css::uno::Reference<css::frame::XFrame>& frame);

// Counts the document's words, which the office's status bar shows once the preview closes. The
// office counts them in its idle time after a load, unless a preview takes that time at once:
// then the count fell into the preview's close, a quarter second for a 600-page document, after
// the user's answer. Nothing where the document cannot tell.
void countWords(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
