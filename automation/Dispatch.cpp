#include "automation/Dispatch.h"

#include "automation/Error.h"

namespace automation {

Variant Dispatch::invoke(const QString& member, unsigned kind, Arguments& args) {
    const int id = memberId(member);
    if (id < 0)
        throw Error(unknownMemberText(member));
    try {
        return invokeMember(id, kind, args);
    } catch (...) {
        rethrowAsCallerError();
    }
}

} // namespace automation
