#include "forms/FormHaupt.h"

#include "automation/Error.h"
#include "forms/FormWordReportWait.h"
#include "forms/PdfNames.h"
#include "forms/RunNotice.h"
#include "framework/Application.h"
#include "framework/Dialogs.h"
#include "util/PathBytes.h"
#include "word/Word.h"

#include <QScopeGuard>
#include <QSet>

#include <memory>
#include <optional>

// The runs over the list, in a file of their own beside the window's list commands.

void TfrmHaupt::RunBatch(BatchMode Mode) {
    ++m_runDepth;
    auto wait = std::make_unique<TfrmWordWait>(this);
    const auto release = qScopeGuard([this, &wait] {
        wait->close();
        wait.release()->deleteLater();
        if (--m_runDepth == 0 && m_closePending) {
            m_closePending = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });

    if (Mode == BatchMode::Preview)
        word::setVisible(FWordSrv, true);
    else
        wait->showCentred();

    // The run works on the list as it stood at its start, whatever happens to it meanwhile.
    const QStringList list = paths();
    // The server may load the next documents while the run works on one. Told again when the
    // run ends, however it ends, so that nothing loaded for it outlives it. Only a help: a
    // server that cannot do it runs as without.
    bool ahead = false;
    if (list.size() > 1) {
        try {
            ahead = word::lookahead(FWordSrv, list);
        } catch (const automation::Error&) {
        }
    }
    const auto endAhead = qScopeGuard([this, &ahead] {
        try {
            if (ahead)
                word::lookahead(FWordSrv, {});
        } catch (const automation::Error&) {
        }
    });
    // Beside the run's own window, the desktop's taskbar entry and, at the end, maybe a
    // notification; for the outermost run only, so that a run started meanwhile does not
    // clear the progress of the run it interrupts.
    std::optional<RunNotice> notice;
    if (Mode != BatchMode::Preview && m_runDepth == 1)
        notice.emplace(m_services.desktop, m_services.clock,
                       Mode == BatchMode::Print ? RunNotice::Kind::Print : RunNotice::Kind::Pdf,
                       int(list.size()));
    auto outcome = RunNotice::Outcome::Failed;
    qsizetype current = 0;
    const auto tell = qScopeGuard([&] {
        if (notice)
            notice->end(outcome, current < list.size() ? list.at(current) : QString());
    });
    QSet<QString> written;
    for (const QString& Path : list) {
        framework::Application::processMessages();
        if (wait->Stop) {
            outcome = RunNotice::Outcome::Cancelled;
            return;
        }
        word::open(word::documents(FWordSrv), Path);
        const automation::Variant Doc = word::activeDocument(FWordSrv);
        switch (Mode) {
        case BatchMode::Preview: {
            word::printPreview(Doc);
            const auto answer = m_services.dialogs.confirm(this, QStringLiteral("Bestätigen"),
                                                           QStringLiteral("Weitermachen?"));
            word::closePrintPreview(Doc);
            word::close(Doc, false);
            if (answer == framework::Answer::No)
                return;
            break;
        }
        case BatchMode::Pdf: {
            const QString target = pdfPathFor(Path, written);
            QString Out = target;
            word::saveAs(Doc, Out, word::wdFormatPDF);
            written.insert(util::absolutePath(target));
            word::close(Doc, false);
            break;
        }
        case BatchMode::Print:
            word::printOut(Doc, false);
            word::close(Doc, false);
            break;
        }
        ++current;
        if (notice)
            notice->documentDone();
    }
    outcome = RunNotice::Outcome::Completed;
}
