#include "office/writer/Arguments.h"

#include "automation/Error.h"

namespace office {

using automation::ServerError;
using automation::Variant;

namespace {

[[noreturn]] void throwTypeMismatch() {
    throw ServerError(QStringLiteral("Typen unverträglich"), typeMismatch);
}

} // namespace

void requireArguments(const automation::Arguments& args, qsizetype count) {
    if (args.size() != count)
        throw ServerError(QStringLiteral("Falsche Anzahl an Argumenten"), badParamCount);
}

QString stringArgument(const automation::Arguments& args, qsizetype i) {
    const Variant& v = args[i].deref();
    if (v.type() != Variant::Type::String)
        throwTypeMismatch();
    return v.toString();
}

qint32 intArgument(const automation::Arguments& args, qsizetype i) {
    const Variant& v = args[i].deref();
    if (v.type() != Variant::Type::Int)
        throwTypeMismatch();
    return v.toInt();
}

bool boolArgument(const automation::Arguments& args, qsizetype i) {
    const Variant& v = args[i].deref();
    if (v.type() != Variant::Type::Bool && v.type() != Variant::Type::Int)
        throwTypeMismatch();
    return v.type() == Variant::Type::Bool ? v.toBool() : v.toInt() != 0;
}

void throwUnknownName() {
    throw ServerError(QStringLiteral("Unbekannter Name"), unknownName);
}

int memberIdIn(const QString& name, std::initializer_list<std::pair<QString, int>> members) {
    for (const auto& [member, id] : members) {
        if (name.compare(member, Qt::CaseInsensitive) == 0)
            return id;
    }
    return -1;
}

} // namespace office
