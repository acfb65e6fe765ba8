#pragma once

#include "office/calls/Options.h"
#include "office/calls/SupervisedOffice.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace office {

// The place a session's office runs in. It holds one office at a time: started afresh when the
// last one died, exchanged for one of the other kind (headless, or able to show frames) while
// none of the caller's documents is open in it, and recycled between documents once it has
// grown (Options::recycling), so that however long a run is, the office's memory stays bounded
// and its pace stays that of a fresh one. Recycling is invisible and costs the run next to
// nothing: shortly before it is due, the successor starts beside the office and loads a
// document once, hidden, on the other core (a fresh office needs several times as long for its
// first document as for any later one); after the last document of the old office was closed,
// the next call goes to the successor and the old office ends in the background.
class OfficeSlot {
public:
    // Starts the first office in the background; throws automation::ServerError when there is
    // none to start. memory watches every office of the slot with the session's others.
    OfficeSlot(const Options& options, bool display,
               const std::shared_ptr<MemoryWatch>& memory = {});
    ~OfficeSlot();

    OfficeSlot(const OfficeSlot&) = delete;
    OfficeSlot& operator=(const OfficeSlot&) = delete;

    // The office for the next call, of the kind display asks for where idle (none of the
    // caller's documents is open in it) lets it change; started afresh when there is none or it
    // died. Throws ServerError "<failure>: <reason>" when none can start, or after quit.
    std::shared_ptr<SupervisedOffice> office(const QString& failure, bool display, bool idle);
    // The office calls go to now, dead or alive; empty when none started.
    const std::shared_ptr<SupervisedOffice>& current() const { return m_office; }

    // One of the caller's documents in office was closed; idle: none is open in it any more;
    // display: the kind of office the caller wants now. Recycles the office when it is due and
    // idle; due but not idle, it is recycled after the next document that leaves it idle.
    // warmUp readies a successor (loads and closes a document like the one just done); it runs
    // on the successor's call thread.
    void documentDone(const std::shared_ptr<SupervisedOffice>& office, bool display, bool idle,
                      const std::function<void(Bridge&)>& warmUp = {});

    // Has a fresh office (no document of the caller's done in it, not warmed up yet) run task
    // once in the background, queued before whatever comes next: documents loaded and closed
    // so that the caller's first one costs no more than any later one.
    void warmUp(const std::function<void(Bridge&)>& task);

    // Ends the office in the background while none of the caller's documents is open in it (an
    // office nobody needs for a while); the next call starts a fresh one.
    void rest();

    // Ends the office for good: closeOpen runs on it first (the caller's documents, so that the
    // office asks nothing about them), then it is terminated; offices still ending in the
    // background are waited for. Every later call fails.
    void quit(const std::function<void(Bridge&)>& closeOpen = {});
    bool ended() const { return m_quit; }
    // Whether a document more may go to the office while held of the caller's are open or
    // on their way in it (always where none is): not where that would keep it past its
    // bounds, since it is recycled only once idle.
    bool takesAnother(int held) const;

private:
    // Starts the successor of the current office and has it warm up.
    void prepareSuccessor(const std::function<void(Bridge&)>& warmUp);
    // The successor, when there is one of that kind and it answers (waited for, supervised,
    // while its warm-up still runs); empty otherwise.
    std::shared_ptr<SupervisedOffice> takeSuccessor(bool display);
    void dropSuccessor();
    void recycle();
    // What the slot knows of its office's documents, for a new office.
    void forgetCounts();
    void startFresh(bool display);
    void retire(std::shared_ptr<SupervisedOffice> office);
    // Forgets the offices that have ended in the background, and kills those that take too
    // long; with wait, waits for all of them first.
    void reapRetired(bool wait);

    struct Retired {
        std::shared_ptr<SupervisedOffice> office;
        std::future<void> gone;
        std::chrono::steady_clock::time_point since;
    };

    Options m_options;
    std::shared_ptr<MemoryWatch> m_memory;
    bool m_quit = false;
    std::shared_ptr<SupervisedOffice> m_office;
    std::shared_ptr<SupervisedOffice> m_successor;
    std::future<void> m_warmUp;
    // Of the current office: documents done in it, and what it held after the first.
    int m_documents = 0;
    unsigned long long m_freshBytes = 0;
    // Past its bounds while not idle: recycled once it is.
    bool m_due = false;
    // Near its memory bounds.
    bool m_nearBound = false;
    std::vector<Retired> m_retired;
    std::weak_ptr<SupervisedOffice> m_warmed;
};

} // namespace office
