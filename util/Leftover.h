#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <vector>

namespace util {

// What the process keeps outside itself while it works: temporary files and folders, and the
// process groups of the programs it started. Each owner removes its own as it goes; kept here
// as well, for an end that no owner sees coming (a signal to end, or exit() from deep inside a
// library whose display connection broke), where only this list is left to say what to remove.
// Thread-safe.
class Leftover {
public:
    struct Traces {
        pid_t group = 0; // a process group to kill, 0 for none
        std::vector<QByteArray> files;
        QByteArray folder; // removed with all it holds
    };

    Leftover() = default;
    explicit Leftover(Traces traces) { set(std::move(traces)); }
    // Forgets the traces: their owner has removed them (or kept them on purpose).
    ~Leftover() { clear(); }

    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;

    // Replaces what this entry holds. After removeAll it removes the traces at once.
    void set(Traces traces);
    void clear();

    // Kills and removes every entry's traces, once, from any thread; a set() after it removes
    // its traces at once, so nothing made while the process ends outlives it.
    static void removeAll();

private:
    quint64 m_id = 0;
};

} // namespace util
