#pragma once

#include "automation/Variant.h"

namespace automation {

// A late-bound automation object. Servers implement memberId and invokeMember; callers use
// invoke, which looks the member up by name on every call.
class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
    virtual ~Dispatch() = default;

    // The member's id, or -1 when the object has no member of that name.
    virtual int memberId(const QString& name) = 0;

    // Throws ServerError when the member fails; may read and write by-reference arguments.
    virtual Variant invokeMember(int id, unsigned kind, Arguments& args) = 0;

    // Raises automation::Error with the caller's text of any failure.
    Variant invoke(const QString& member, unsigned kind, Arguments& args);
};

} // namespace automation
