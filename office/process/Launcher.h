#pragma once

#include <functional>

namespace office {

// Runs task on the one thread that starts every office, and waits for it. The parent-death
// signal fires when the thread that forked ends, not the process. Forking from whichever thread
// happens to call would kill the office when, say, an abandoned call thread returns, so every
// start happens on this one thread that lives as long as the program.
void onLauncherThread(const std::function<void()>& task);

} // namespace office
