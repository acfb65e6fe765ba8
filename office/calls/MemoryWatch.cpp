#include "office/calls/MemoryWatch.h"

#include "office/process/ProcessGroup.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace office {

struct MemoryWatch::Entry {
    std::mutex mutex; // held while a function of the office is called
    std::function<pid_t()> leader;
    std::function<void(unsigned long long)> over;
    bool gone = false;  // its registration went
    bool ended = false; // told to end: its memory is about to be freed
};

MemoryWatch::Registration::~Registration() {
    std::lock_guard lock(m_entry->mutex);
    m_entry->gone = true;
    m_entry->leader = {};
    m_entry->over = {};
}

MemoryWatch::MemoryWatch(const MemoryCeiling& ceiling)
    : m_ceiling(ceiling) {
    beginRun();
    m_thread = std::thread([this] { loop(); });
}

MemoryWatch::~MemoryWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::unique_ptr<MemoryWatch::Registration>
MemoryWatch::watch(std::function<pid_t()> leader,
                   std::function<void(unsigned long long bound)> over) {
    auto entry = std::make_shared<Entry>();
    entry->leader = std::move(leader);
    entry->over = std::move(over);
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) {
            std::lock_guard entryLock(e->mutex);
            return e->gone;
        });
        m_entries.push_back(entry);
    }
    return std::make_unique<Registration>(std::move(entry));
}

void MemoryWatch::beginRun() {
    if (m_ceiling.bytes > 0) {
        m_bound = m_ceiling.bytes;
    } else {
        const unsigned long long available = availableMemory();
        m_bound = available ? held() + available / 2 : 0;
    }
    m_peak = 0;
}

std::vector<MemoryWatch::Held> MemoryWatch::read() {
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) {
            std::lock_guard entryLock(e->mutex);
            return e->gone;
        });
        entries = m_entries;
    }
    std::vector<Held> held;
    for (const auto& entry : entries) {
        std::lock_guard lock(entry->mutex);
        // One told to end is on its way out; counted, it would take the next one with it.
        if (entry->gone || entry->ended)
            continue;
        const pid_t leader = entry->leader();
        if (leader > 0)
            held.push_back({entry, groupResidentBytes(leader).value_or(0)});
    }
    return held;
}

unsigned long long MemoryWatch::held() {
    unsigned long long sum = 0;
    for (const Held& h : read())
        sum += h.bytes;
    return sum;
}

void MemoryWatch::loop() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        lock.unlock();
        look();
        lock.lock();
        m_wake.wait_for(lock, m_ceiling.interval, [this] { return m_stop; });
    }
}

void MemoryWatch::look() {
    unsigned long long sum = 0;
    unsigned long long largestBytes = 0;
    std::shared_ptr<Entry> largest;
    for (const Held& h : read()) {
        sum += h.bytes;
        if (h.bytes > largestBytes) {
            largestBytes = h.bytes;
            largest = h.entry;
        }
    }
    m_peak = std::max<unsigned long long>(m_peak, sum);
    // The rise at its rate since the last look, over the time to the next and half as long
    // again: a look comes late on a busy machine, and an office that is told to end takes a
    // moment to stop growing.
    const auto now = std::chrono::steady_clock::now();
    const double elapsed =
        std::max(1.0, std::chrono::duration<double, std::milli>(now - m_lastLook).count());
    const double ahead = 1.5 * double(m_ceiling.interval.count());
    const unsigned long long rise =
        sum > m_lastSum ? (unsigned long long)(double(sum - m_lastSum) / elapsed * ahead) : 0;
    m_lastSum = sum;
    m_lastLook = now;
    const unsigned long long bound = m_bound;
    if (bound == 0 || !largest || sum + rise <= bound)
        return;
    std::lock_guard lock(largest->mutex);
    if (largest->gone || largest->ended)
        return;
    largest->ended = true;
    largest->over(bound);
    // What it held is being freed: the next look must not count its rise against the others.
    m_lastSum = sum - largestBytes;
}

unsigned long long availableMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            const auto kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
            return ok ? kb * 1024 : 0;
        }
    }
    return 0;
}

QString sizeText(unsigned long long bytes) {
    constexpr unsigned long long mb = 1ull << 20;
    if (bytes < 1000 * mb)
        return QStringLiteral("%1 MB").arg((bytes + mb / 2) / mb);
    return QStringLiteral("%1 GB").arg(
        QLocale(QLocale::German).toString(double(bytes) / double(1ull << 30), 'f', 1));
}

} // namespace office
