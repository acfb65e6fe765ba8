#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace automation {

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

// How a member is invoked; a call may allow more than one kind, as "method or property get".
enum InvokeKind : unsigned {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,
};

class Variant;
using Arguments = QList<Variant>;

// An automation value: empty, Boolean, 32-bit integer, string, dispatch reference, or a
// reference to another variant (by-reference argument).
class Variant {
public:
    enum class Type { Empty, Bool, Int, String, Dispatch, ByRef };

    // Booleans travel as all bits set (True) or zero (False).
    static constexpr qint16 True = -1;
    static constexpr qint16 False = 0;

    Variant() = default;
    static Variant fromBool(bool b);
    static Variant fromInt(qint32 i);
    static Variant fromString(const QString& s);
    static Variant fromDispatch(DispatchPtr d);
    // The callee may read and write *target for the length of the call.
    static Variant byRef(Variant* target);

    Type type() const;
    bool isEmpty() const { return type() == Type::Empty; }

    // The value behind a by-reference variant, or this one.
    const Variant& deref() const;
    Variant& deref();

    qint16 boolBits() const;
    bool toBool() const;
    qint32 toInt() const;
    QString toString() const;
    DispatchPtr toDispatch() const;
    Variant* refTarget() const;

    // A late-bound call on the object this variant holds; raises automation::Error.
    Variant invoke(const QString& member, unsigned kind, Arguments args = {}) const;

    friend bool operator==(const Variant& a, const Variant& b);

    // For messages and test output.
    QString debugText() const;

private:
    struct BoolValue {
        qint16 bits;
        bool operator==(const BoolValue&) const = default;
    };
    std::variant<std::monostate, BoolValue, qint32, QString, DispatchPtr, Variant*> m_value;
};

} // namespace automation
