#include "office/writer/AbortHandler.h"

namespace office {

void AbortHandler::handle(const css::uno::Reference<css::task::XInteractionRequest>& request) {
    if (!request.is())
        return;
    css::task::PasswordRequest password;
    if (request->getRequest() >>= password)
        m_password = true;
    const auto continuations = request->getContinuations();
    for (const auto& continuation : continuations) {
        css::uno::Reference<css::task::XInteractionAbort> abort(continuation, css::uno::UNO_QUERY);
        if (abort.is()) {
            abort->select();
            return;
        }
    }
}

} // namespace office
