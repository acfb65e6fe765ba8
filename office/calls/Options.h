#pragma once

#include "office/calls/MemoryWatch.h"
#include "office/process/ProcessOptions.h"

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

// When an office is replaced by a fresh one between documents. The office keeps part of every
// document it has loaded (fonts, pictures, styles, caches), so over an archive its memory grows
// in a straight line; and even where it levels off, its work slows as it ages.
struct Recycling {
    // Replaced once its memory has grown to this many times what it held after its first
    // document; 0 never. Each replacement costs the run about 0.3 s (the fresh office learns
    // anew what the old one had cached), and an office slows by about 3 µs a document for
    // every document it has done: over documents that are all different (0.3 MB each), the two
    // balance at about 400 documents, which is where an office of 140 MB has grown by 1.8.
    double growth = 1.8;
    // Replaced after this many documents whatever its memory; 0 never. Where the memory levels
    // off (the same documents again and again) the office still slows as it ages.
    int documents = 1000;
    // Replaced once it holds this much, whatever it held at first; 0 never. An office of
    // LibreOffice 25.2 holds about 230 MB after its first document, so growth alone would let
    // it reach 400 MB; this bound keeps it under 300 MB with the document that passes it.
    unsigned long long bytes = 280ull << 20;
};

// How the session's offices are started, supervised and recycled.
struct Options : ProcessOptions {
    std::chrono::milliseconds stallWindow = defaultStallWindow;
    std::chrono::milliseconds callCeiling = defaultCallCeiling;
    // Run again and again on the calling thread while it waits for the office. Unset, it lets
    // the application's windows paint, its timers run and the window manager's pings be
    // answered, while clicks, keys and close requests wait for the caller's next message drain.
    std::function<void()> whileWaiting;
    Recycling recycling;
    // What the session's offices may hold together while they work.
    MemoryCeiling memory;
    // How many offices a session may run at once: while a run works on one document in one
    // office, the next ones load in the others. 0 chooses from the machine (officeCount); 1 is
    // a single office, loading each document when it is opened.
    int offices = 0;
    // How long the further offices stay up without a run once a list of several documents has
    // started them; they start again at the next such list. Idle, each holds about as much as the
    // first office.
    std::chrono::milliseconds furtherIdle = std::chrono::minutes(5);
};

} // namespace office
