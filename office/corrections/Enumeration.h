#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>

#include <optional>

namespace office {

// The enumeration's next element, or none at its end: one round trip an element, where asking
// first whether there is another takes two.
inline std::optional<css::uno::Any>
nextElement(const css::uno::Reference<css::container::XEnumeration>& each) {
    try {
        return each->nextElement();
    } catch (const css::container::NoSuchElementException&) {
        return std::nullopt;
    }
}

} // namespace office
