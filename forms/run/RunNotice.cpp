/*
 * Counts the finished documents of a run, shows their share on the desktop and at the end composes
 * a German sentence about them. The constructor sets the progress to 0 and notes the time,
 * documentDone() follows each document, and end() comes last. With a total of 0 the desktop is
 * told nothing.
 */
#include "forms/run/RunNotice.h"

#include "framework/Clock.h"
#include "framework/Desktop.h"
#include "util/FileNames.h"

#include <QLocale>

RunNotice::RunNotice(framework::Desktop& desktop, const framework::Clock& clock, QString what,
                     int total)
    : m_desktop(desktop)
    , m_clock(clock)
    , m_what(std::move(what))
    , m_total(total)
    , m_started(clock.msecs()) {
    if (m_total > 0)
        m_desktop.setProgress(0.0);
}

void RunNotice::documentDone() {
    ++m_done;
    if (m_total > 0)
        m_desktop.setProgress(double(m_done) / m_total);
}

void RunNotice::end(Outcome outcome, const QString& failedPath) {
    if (m_total > 0)
        m_desktop.clearProgress();
    // The progress is already cleared here, so a short run, or one that ends under the user's
    // eyes, just goes quiet. A run of exactly 10000 ms does notify.
    if (m_total == 0 || m_clock.msecs() - m_started < NotifyAfterMs || m_desktop.programActive())
        return;
    m_desktop.notify(summary(outcome),
                     body(m_what, outcome, m_done, m_total,
                          failedPath.isEmpty() ? QString() : util::displayName(failedPath)),
                     outcome == Outcome::Failed);
}

QString RunNotice::summary(Outcome outcome) {
    switch (outcome) {
    case Outcome::Completed:
        return QStringLiteral("Durchgang beendet");
    case Outcome::Cancelled:
        return QStringLiteral("Durchgang abgebrochen");
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("Durchgang mit Fehler beendet");
}

QString RunNotice::body(const QString& what, Outcome outcome, int done, int total,
                        const QString& failedName) {
    const QLocale german(QLocale::German);
    const QString count = german.toString(done);
    // Completed with 5 gives "5 Dokumente gedruckt."; stopped after 2 of 5 gives "2 von 5
    // Dokumenten gedruckt.". The singular hangs on done in the first form and on total in the
    // second.
    QString text =
        outcome == Outcome::Completed
            ? QStringLiteral("%1 %2 %3.")
                  .arg(count, done == 1 ? QStringLiteral("Dokument") : QStringLiteral("Dokumente"),
                       what)
            : QStringLiteral("%1 von %2 %3 %4.")
                  .arg(count, german.toString(total),
                       total == 1 ? QStringLiteral("Dokument") : QStringLiteral("Dokumenten"),
                       what);
    if (outcome == Outcome::Failed && !failedName.isEmpty())
        text += QStringLiteral(" Bei „%1“ ist ein Fehler aufgetreten.").arg(failedName);
    return text;
}
