/*
 * Keeps a process-wide table of things to kill or delete, keyed by the number each owner object
 * holds, and empties it in one sweep under the mutex that also guards changes to it.
 */
#include "util/Leftover.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <map>
#include <mutex>
#include <unistd.h>

namespace util {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<quint64, Leftover::Traces> entries;
    // Starts at 1 because an m_id of 0 means that the object has no entry.
    quint64 next = 1;
    bool ended = false;
};

Registry& registry() {
    // Never destroyed: removeAll may run from an exit handler after static destructors.
    static Registry* r = new Registry;
    return *r;
}

void remove(const Leftover::Traces& traces) {
    // With 0, kill would signal the caller's own process group.
    if (traces.group > 0)
        ::kill(-traces.group, SIGKILL);
    for (const QByteArray& file : traces.files)
        ::unlink(file.constData());
    // QDir takes an empty path as the working folder, which would then be deleted.
    if (!traces.folder.isEmpty())
        QDir(QFile::decodeName(traces.folder)).removeRecursively();
}

} // namespace

void Leftover::set(Traces traces) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Checked under the lock, so traces are either in the table before the sweep starts or removed
    // here.
    if (r.ended) {
        remove(traces);
        return;
    }
    if (m_id == 0)
        m_id = r.next++;
    r.entries[m_id] = std::move(traces);
}

void Leftover::clear() {
    if (m_id == 0)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.erase(m_id);
    m_id = 0;
}

void Leftover::removeAll() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.ended = true;
    // Processes first, so that none writes into a folder as it goes.
    for (const auto& [id, traces] : r.entries) {
        if (traces.group > 0)
            ::kill(-traces.group, SIGKILL);
    }
    for (const auto& [id, traces] : r.entries)
        remove(traces);
    r.entries.clear();
}

} // namespace util
