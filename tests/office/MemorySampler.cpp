#include "MemorySampler.h"

#include "OfficeProbes.h"

#include <QFile>

#include <unistd.h>

namespace officetest {

namespace {

unsigned long long residentOf(pid_t pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

MemorySampler::MemorySampler(unsigned long long mark)
    : m_mark(mark)
    , m_thread([this] { loop(); }) {}

MemorySampler::~MemorySampler() {
    m_stop = true;
    m_thread.join();
}

unsigned long long MemorySampler::peak() const {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

MemorySampler::Clock::time_point MemorySampler::peakAt() const {
    std::lock_guard lock(m_mutex);
    return m_peakAt;
}

QSet<pid_t> MemorySampler::marked() const {
    std::lock_guard lock(m_mutex);
    return m_marked;
}

void MemorySampler::loop() {
    QList<pid_t> offices;
    for (int round = 0; !m_stop; ++round) {
        // Listing the processes takes milliseconds; offices start seldom.
        if (round % 10 == 0)
            offices = officeChildren();
        unsigned long long sum = 0;
        for (const pid_t pid : offices) {
            const unsigned long long bytes = residentOf(pid);
            sum += bytes;
            if (m_mark && bytes > m_mark) {
                std::lock_guard lock(m_mutex);
                m_marked.insert(pid);
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (sum > m_peak) {
                m_peak = sum;
                m_peakAt = Clock::now();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace officetest
