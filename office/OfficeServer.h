#pragma once

#include "automation/Dispatch.h"
#include "automation/Registry.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

namespace office {

// A call counts as hung once the office has done nothing at all, neither computed nor read nor
// written, for this long. A working office never pauses that long: even a slow share or a busy
// machine gives it some time and some bytes every second, while an office that waits for an
// answer nobody gives, or is stopped, shows none. Short enough that a user waits no longer
// than for a slow document.
constexpr std::chrono::milliseconds defaultStallWindow = std::chrono::seconds(15);
// The last resort against an office that works without end on a damaged file. Ten minutes is
// several times what the office needs for the longest documents met in practice (about 90 s
// for 9,000 pages here), so no real document reaches it.
constexpr std::chrono::milliseconds defaultCallCeiling = std::chrono::minutes(10);
// How long a new office may take until it accepts its first connection.
constexpr std::chrono::milliseconds defaultStartLimit = std::chrono::seconds(60);

struct Options {
    std::chrono::milliseconds stallWindow = defaultStallWindow;
    std::chrono::milliseconds callCeiling = defaultCallCeiling;
    std::chrono::milliseconds startLimit = defaultStartLimit;
    // The office's program folder (soffice.bin); empty means the one the program was built for.
    QString programDir;
    // Variables set, or removed when the value is empty, in the office's environment.
    QHash<QString, QString> environment;
    // Run again and again on the calling thread while it waits for the office. Unset, it lets
    // the application's windows paint, its timers run and the window manager's pings be
    // answered, while clicks, keys and close requests wait for the caller's next message drain.
    std::function<void()> whileWaiting;
};

// The word processor application object, backed by a LibreOffice Writer of its own. Returns at
// once; the office starts in the background and the first call waits for it. Throws
// automation::ServerError when no office is installed.
automation::DispatchPtr createApplication(const Options& options = {});

// Registers createApplication under the word processor's ProgID.
void registerServer(automation::Registry& registry, const Options& options = {});

} // namespace office
