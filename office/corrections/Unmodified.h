#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/util/XModifiable.hpp>

namespace office {

// Marks a document that a correction changed as it was loaded, so that closing it asks nothing.
inline void leaveUnmodified(const css::uno::Reference<css::lang::XComponent>& document) {
    if (const css::uno::Reference<css::util::XModifiable> modifiable{document, css::uno::UNO_QUERY};
        modifiable.is() && modifiable->isModified())
        modifiable->setModified(false);
}

} // namespace office
