#pragma once

#include "automation/Dispatch.h"
#include "automation/Registry.h"

#include <QHash>
#include <QString>

#include <chrono>

namespace office {

// How long one call into the office may take before the office counts as hung.
constexpr std::chrono::milliseconds defaultCallLimit = std::chrono::seconds(60);

struct Options {
    std::chrono::milliseconds callLimit = defaultCallLimit;
    // The office's program folder (soffice.bin); empty means the one the program was built for.
    QString programDir;
    // Variables set, or removed when the value is empty, in the office's environment.
    QHash<QString, QString> environment;
};

// The word processor application object, backed by a LibreOffice Writer of its own. Returns at
// once; the office starts in the background and the first call waits for it. Throws
// automation::ServerError when no office is installed.
automation::DispatchPtr createApplication(const Options& options = {});

// Registers createApplication under the word processor's ProgID.
void registerServer(automation::Registry& registry, const Options& options = {});

} // namespace office
