#pragma once

#include "office/process/Uno.h"

#include <QString>

namespace office {

// A document opened in an office; dead once its office is.
struct LoadedDocument {
    QString path;
    // Touched on the office's call thread only.
    css::uno::Reference<css::lang::XComponent> component;
    css::uno::Reference<css::frame::XFrame> frame; // what it is shown in, found at loading
};

// Closes the document in its office, on the office's call thread, its references let go first
// so that nothing is left pointing at a closed document. Throws what the close meets.
void closeLoaded(LoadedDocument& document);

} // namespace office
