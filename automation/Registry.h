#pragma once

#include "automation/Variant.h"

#include <QHash>

#include <functional>

namespace automation {

// The program's class registry: which factory creates the object behind a ProgID. The program
// entry fills it with the real servers, tests with scripted ones.
class Registry {
public:
    // A factory throws when it cannot create its object.
    using Factory = std::function<DispatchPtr()>;

    void add(const QString& progId, Factory factory);
    void remove(const QString& progId);

    // Raises automation::Error when nothing is registered or the factory fails.
    Variant createObject(const QString& progId) const;

private:
    QHash<QString, Factory> m_factories; // keyed by the ProgID in lower case
};

} // namespace automation
