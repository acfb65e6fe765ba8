#pragma once

#include "automation/Variant.h"
#include "forms/run/RunKinds.h"

#include <QStringList>

namespace framework {
class Clock;
class Desktop;
} // namespace framework

// One run of a kind over a list: the documents one after another through the word processor,
// the server told the list ahead, and the desktop told the progress. Knows no window.
class BatchRun {
public:
    // The run works on list as it stands here, whatever happens to the window's list meanwhile.
    BatchRun(const automation::Variant& session, QStringList list, RunKind kind,
             framework::Desktop& desktop, const framework::Clock& clock);

    // Runs until the list's end, the user's stop or no, or the first failing call, which is
    // thrown on; what was told the server and the desktop is ended however it ends.
    void run(RunControl& control);

    // Whether a run is on the stack: one started meanwhile runs inside it.
    static bool running() { return s_depth > 0; }

private:
    const automation::Variant m_session;
    const QStringList m_list;
    const RunKind m_kind;
    framework::Desktop& m_desktop;
    const framework::Clock& m_clock;

    static inline int s_depth = 0;
};
