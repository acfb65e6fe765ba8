#include "automation/Variant.h"

#include "automation/Dispatch.h"
#include "automation/Error.h"

namespace automation {

Variant Variant::fromBool(bool b) {
    Variant v;
    v.m_value = BoolValue{b ? True : False};
    return v;
}

Variant Variant::fromInt(qint32 i) {
    Variant v;
    v.m_value = i;
    return v;
}

Variant Variant::fromString(const QString& s) {
    Variant v;
    v.m_value = s;
    return v;
}

Variant Variant::fromDispatch(DispatchPtr d) {
    Variant v;
    if (d)
        v.m_value = std::move(d);
    return v;
}

Variant Variant::byRef(Variant* target) {
    Variant v;
    v.m_value = target;
    return v;
}

Variant::Type Variant::type() const {
    return static_cast<Type>(m_value.index());
}

const Variant& Variant::deref() const {
    if (auto* const* p = std::get_if<Variant*>(&m_value); p && *p)
        return **p;
    return *this;
}

Variant& Variant::deref() {
    if (auto** p = std::get_if<Variant*>(&m_value); p && *p)
        return **p;
    return *this;
}

qint16 Variant::boolBits() const {
    const Variant& v = deref();
    if (auto* b = std::get_if<BoolValue>(&v.m_value))
        return b->bits;
    throw Error(invalidVariantOperationText());
}

bool Variant::toBool() const {
    const Variant& v = deref();
    if (auto* b = std::get_if<BoolValue>(&v.m_value))
        return b->bits != 0;
    if (auto* i = std::get_if<qint32>(&v.m_value))
        return *i != 0;
    throw Error(invalidVariantOperationText());
}

qint32 Variant::toInt() const {
    const Variant& v = deref();
    if (auto* i = std::get_if<qint32>(&v.m_value))
        return *i;
    if (auto* b = std::get_if<BoolValue>(&v.m_value))
        return b->bits;
    throw Error(invalidVariantOperationText());
}

QString Variant::toString() const {
    const Variant& v = deref();
    if (auto* s = std::get_if<QString>(&v.m_value))
        return *s;
    if (auto* i = std::get_if<qint32>(&v.m_value))
        return QString::number(*i);
    if (std::holds_alternative<std::monostate>(v.m_value))
        return QString();
    throw Error(invalidVariantOperationText());
}

DispatchPtr Variant::toDispatch() const {
    const Variant& v = deref();
    if (auto* d = std::get_if<DispatchPtr>(&v.m_value))
        return *d;
    return nullptr;
}

Variant* Variant::refTarget() const {
    if (auto* const* p = std::get_if<Variant*>(&m_value))
        return *p;
    return nullptr;
}

Variant Variant::invoke(const QString& member, unsigned kind, Arguments args) const {
    DispatchPtr target = toDispatch();
    if (!target)
        throw Error(invalidVariantOperationText());
    return target->invoke(member, kind, args);
}

bool operator==(const Variant& a, const Variant& b) {
    return a.m_value == b.m_value;
}

QString Variant::debugText() const {
    switch (type()) {
    case Type::Empty:
        return QStringLiteral("Empty");
    case Type::Bool:
        return QStringLiteral("Bool(%1)").arg(boolBits());
    case Type::Int:
        return QStringLiteral("Int(%1)").arg(toInt());
    case Type::String:
        return QStringLiteral("String(%1)").arg(toString());
    case Type::Dispatch:
        return QStringLiteral("Dispatch");
    case Type::ByRef:
        return QStringLiteral("ByRef(%1)").arg(refTarget() ? refTarget()->debugText() : QString());
    }
    return QString();
}

} // namespace automation
