#include "automation/Dispatch.h"

#include "automation/Error.h"

namespace automation {

Variant Dispatch::invoke(const QString& member, unsigned kind, Arguments& args) {
    const int id = memberId(member);
    if (id < 0)
        throw Error(unknownMemberText(member));
    try {
        return invokeMember(id, kind, args);
    } catch (const ServerError& e) {
        throw Error(serverErrorText(e.description(), e.code()));
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(serverErrorText(QString::fromUtf8(e.what()), unspecifiedFailure));
    } catch (...) {
        throw Error(serverErrorText(QString(), unexpectedFailure));
    }
}

} // namespace automation
