#include "office/writer/LoadedDocument.h"

#include "office/writer/Components.h"

namespace office {

void closeLoaded(LoadedDocument& document) {
    const auto component = std::move(document.component);
    document.component.clear();
    document.frame.clear();
    closeComponent(component);
}

} // namespace office
