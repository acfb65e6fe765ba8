#pragma once

#include "office/process/Uno.h"

#include <optional>

namespace office {

// Whether the frame shows the print preview: the preview command is a toggle whose state says
// so. Nothing while the frame cannot tell, as while its view is being exchanged.
std::optional<bool> inPreview(const css::uno::Reference<css::uno::XComponentContext>& context,
                              const css::uno::Reference<css::frame::XFrame>& frame);

} // namespace office
