#include "forms/run/BatchRun.h"

#include "automation/Error.h"
#include "forms/run/RunNotice.h"
#include "framework/Application.h"
#include "word/Word.h"

#include <QScopeGuard>

#include <optional>

BatchRun::BatchRun(const automation::Variant& session, QStringList list, RunKind kind,
                   framework::Desktop& desktop, const framework::Clock& clock)
    : m_session(session)
    , m_list(std::move(list))
    , m_kind(kind)
    , m_desktop(desktop)
    , m_clock(clock) {}

void BatchRun::run(RunControl& control) {
    const RunKindInfo& kind = runKind(m_kind);
    ++s_depth;
    const auto leave = qScopeGuard([] { --s_depth; });

    if (kind.showsDocuments)
        word::setVisible(m_session, true);

    // The server may load the next documents while the run works on one. Told again when the
    // run ends, however it ends, so that nothing loaded for it outlives it. Only a help: a
    // server that cannot do it runs as without.
    bool ahead = false;
    if (m_list.size() > 1) {
        try {
            ahead = word::lookahead(m_session, m_list);
        } catch (const automation::Error&) {
        }
    }
    const auto endAhead = qScopeGuard([this, &ahead] {
        try {
            if (ahead)
                word::lookahead(m_session, {});
        } catch (const automation::Error&) {
        }
    });
    // Beside the run's own window, the desktop's taskbar entry and, at the end, maybe a
    // notification; for the outermost run only, so that a run started meanwhile does not
    // clear the progress of the run it interrupts.
    std::optional<RunNotice> notice;
    if (!kind.done.isEmpty() && s_depth == 1)
        notice.emplace(m_desktop, m_clock, kind.done, int(m_list.size()));
    auto outcome = RunNotice::Outcome::Failed;
    qsizetype current = 0;
    const auto tell = qScopeGuard([&] {
        if (notice)
            notice->end(outcome, current < m_list.size() ? m_list.at(current) : QString());
    });
    QSet<QString> written;
    for (const QString& path : m_list) {
        framework::Application::processMessages();
        if (control.stopAsked()) {
            outcome = RunNotice::Outcome::Cancelled;
            return;
        }
        word::open(word::documents(m_session), path);
        const automation::Variant document = word::activeDocument(m_session);
        if (!kind.handle({document, path, control, written})) {
            outcome = RunNotice::Outcome::Cancelled;
            return;
        }
        ++current;
        if (notice)
            notice->documentDone();
    }
    outcome = RunNotice::Outcome::Completed;
}
