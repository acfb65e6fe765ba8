#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace office {

// The most a session's offices may hold together, and how closely that is watched.
struct MemoryCeiling {
    // 0: set when a run begins, to what the offices hold then plus half of the memory the
    // machine has available then.
    unsigned long long bytes = 0;
    // How often the offices' memory is read. Where LibreOffice unpacks a picture it grows by
    // about half a gigabyte a second, so between two looks an office grows by some 25 MB; a
    // look at one office costs about 0.03 to 0.1 ms.
    std::chrono::milliseconds interval{50};
};

// Watches the memory of a session's offices all the time, whether a caller waits for them or
// they work ahead: LibreOffice has documents on which it grows without bound while it works,
// and neither the stall watch nor the recycling between documents would ever stop it. Once the
// offices together hold more than the bound, or would at their present rate of rise by the next
// look and half an interval more, the largest of them is ended at once and told why.
class MemoryWatch {
public:
    explicit MemoryWatch(const MemoryCeiling& ceiling);
    ~MemoryWatch();

    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    struct Entry;
    // One office watched until the registration goes; after that none of its functions is
    // called any more. It may outlive the watch.
    class Registration {
    public:
        explicit Registration(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry)) {}
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        std::shared_ptr<Entry> m_entry;
    };

    // Watches the process group that leader names (0 or less while the office has not started,
    // or has ended). over ends the office and is given the bound it went over; it is called on
    // the watch's own thread, at most once.
    std::unique_ptr<Registration> watch(std::function<pid_t()> leader,
                                        std::function<void(unsigned long long bound)> over);

    // A run begins: a bound of 0 is set anew from the offices and the machine as they are now.
    void beginRun();
    // The bound in force; 0 while there is none (the machine's memory cannot be read).
    unsigned long long bound() const { return m_bound; }
    // The most the offices held together, as read, since the last run began.
    unsigned long long peak() const { return m_peak; }

private:
    void loop();
    // Reads every office once and ends the largest where they hold too much.
    void look();
    // What each office that is not told to end holds now, and all of them.
    struct Held {
        std::shared_ptr<Entry> entry;
        unsigned long long bytes;
    };
    std::vector<Held> read();
    unsigned long long held();

    const MemoryCeiling m_ceiling;
    std::atomic<unsigned long long> m_bound = 0;
    std::atomic<unsigned long long> m_peak = 0;
    unsigned long long m_lastSum = 0; // on the watch's thread only, as the next
    std::chrono::steady_clock::time_point m_lastLook = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::thread m_thread;
};

// The memory the machine has available for new work now (MemAvailable); 0 when unknown.
unsigned long long availableMemory();

// A size as the failure texts give it: "800 MB", "11,5 GB".
QString sizeText(unsigned long long bytes);

} // namespace office
