#include "automation/Registry.h"

#include "automation/Dispatch.h"
#include "automation/Error.h"

namespace automation {

void Registry::add(const QString& progId, Factory factory) {
    m_factories.insert(progId.toLower(), std::move(factory));
}

void Registry::remove(const QString& progId) {
    m_factories.remove(progId.toLower());
}

Variant Registry::createObject(const QString& progId) const {
    const auto it = m_factories.constFind(progId.toLower());
    if (it == m_factories.constEnd())
        throw Error(QStringLiteral("Ungültige Klassenzeichenfolge"));
    DispatchPtr object;
    try {
        object = (*it)();
    } catch (...) {
        rethrowAsCallerError();
    }
    if (!object)
        throw Error(serverErrorText(QString(), unspecifiedFailure));
    return Variant::fromDispatch(std::move(object));
}

} // namespace automation
