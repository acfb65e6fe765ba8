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
    } catch (const ServerError& e) {
        throw Error(serverErrorText(e.description(), e.code()));
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(serverErrorText(QString::fromUtf8(e.what()), unspecifiedFailure));
    } catch (...) {
        throw Error(serverErrorText(QString(), unexpectedFailure));
    }
    if (!object)
        throw Error(serverErrorText(QString(), unspecifiedFailure));
    return Variant::fromDispatch(std::move(object));
}

} // namespace automation
