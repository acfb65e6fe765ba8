#include "framework/EndSignals.h"

#include "util/Leftover.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace framework {

namespace {

int wakePipe[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &number, 1);
    errno = saved;
}

// The removal takes locks and the file system: not for a signal handler, so a thread of its
// own does it, whatever the other threads are in the middle of (a modal dialog, a call that
// waits for an office, a nested event loop).
void watch() {
    unsigned char number = 0;
    for (;;) {
        const ssize_t got = ::read(wakePipe[0], &number, 1);
        if (got == 1)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
    util::Leftover::removeAll();
    ::signal(number, SIG_DFL);
    ::raise(number);
}

} // namespace

void endCleanlyOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(wakePipe, O_CLOEXEC) != 0)
            return;
        std::thread(watch).detach();
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
        std::atexit([] { util::Leftover::removeAll(); });
    });
}

} // namespace framework
