#pragma once

#include <QString>

namespace framework {
class Clock;
class Desktop;
} // namespace framework

// What a print or PDF run tells the desktop beside its own window: documents done of the run's
// on the taskbar entry while it runs, and, when a run that took a while ends while none of the
// program's windows is active, one notification saying what was done.
class RunNotice {
public:
    enum class Outcome { Completed, Cancelled, Failed };
    // A run shorter than this is over before a user has turned to something else.
    static constexpr qint64 NotifyAfterMs = 10000;

    // what says what was done with the documents, as the kind's row says it ("gedruckt").
    RunNotice(framework::Desktop& desktop, const framework::Clock& clock, QString what, int total);
    RunNotice(const RunNotice&) = delete;
    RunNotice& operator=(const RunNotice&) = delete;

    void documentDone();
    // Clears the progress and notifies as above; failedPath names the document of a failure.
    void end(Outcome outcome, const QString& failedPath = {});

    static QString summary(Outcome outcome);
    static QString body(const QString& what, Outcome outcome, int done, int total,
                        const QString& failedName = {});

private:
    framework::Desktop& m_desktop;
    const framework::Clock& m_clock;
    QString m_what;
    int m_total;
    int m_done = 0;
    qint64 m_started;
};
