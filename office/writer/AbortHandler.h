#pragma once

#include "office/process/Uno.h"

#include <atomic>

namespace office {

// Answers every question the office asks while loading with "abort": the office's own handler
// would show a modal dialog (a password prompt even for hidden documents) and block the call.
class AbortHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL
    handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override;

    // Whether the office asked for a password, i.e. the document is encrypted.
    bool passwordRequested() const { return m_password; }

private:
    std::atomic<bool> m_password = false;
};

} // namespace office
