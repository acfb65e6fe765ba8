#pragma once

#include "automation/Variant.h"

#include <initializer_list>
#include <utility>

namespace office {

// DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH and DISP_E_UNKNOWNNAME, as a caller of an
// automation server expects them.
constexpr quint32 badParamCount = 0x8002000E;
constexpr quint32 typeMismatch = 0x80020005;
constexpr quint32 unknownName = 0x80020006;

// The checks of the positional arguments a member receives; each throws ServerError.
void requireArguments(const automation::Arguments& args, qsizetype count);
QString stringArgument(const automation::Arguments& args, qsizetype i);
qint32 intArgument(const automation::Arguments& args, qsizetype i);
// A Boolean, or an integer read as one (nonzero is true).
bool boolArgument(const automation::Arguments& args, qsizetype i);

[[noreturn]] void throwUnknownName();

// The id of a member by its name, which callers may spell in any case; -1 when there is none.
int memberIdIn(const QString& name, std::initializer_list<std::pair<QString, int>> members);

} // namespace office
