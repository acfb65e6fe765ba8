#pragma once

#include "office/process/Uno.h"

#include <QString>

namespace office {

// The file URL of a path (util/PathBytes.h), every byte outside the unreserved characters
// percent-encoded.
OUString fileUrl(const QString& path);

// Closes a document without saving; disposes it when someone vetoes the close.
void closeComponent(const css::uno::Reference<css::lang::XComponent>& component);

// The frame a document is shown in; empty when it has none (yet).
css::uno::Reference<css::frame::XFrame>
frameOf(const css::uno::Reference<css::lang::XComponent>& component);
// The same from the document's model at hand, without asking the office for it again.
css::uno::Reference<css::frame::XFrame>
frameOf(const css::uno::Reference<css::frame::XModel>& model);

void showFrame(const css::uno::Reference<css::lang::XComponent>& component, bool visible);

} // namespace office
