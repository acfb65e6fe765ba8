#pragma once

#include "automation/Dispatch.h"
#include "automation/Registry.h"
#include "office/calls/Options.h"

namespace office {

// The word processor's application object (with its documents collection), backed by LibreOffice
// Writer offices of its own. Returns at once; the office starts in the background and the first
// call waits for it. Throws automation::ServerError when no office is installed.
automation::DispatchPtr createApplication(const Options& options = {});

// Registers createApplication under the word processor's ProgID.
void registerServer(automation::Registry& registry, const Options& options = {});

} // namespace office
