#include "office/writer/Document.h"

#include "automation/Error.h"
#include "office/writer/Arguments.h"
#include "office/writer/Components.h"
#include "office/writer/Failure.h"
#include "office/writer/PdfExport.h"
#include "office/writer/PdfTarget.h"
#include "office/writer/PreviewState.h"
#include "office/writer/PrintWatcher.h"
#include "util/FileNames.h"
#include "util/PathBytes.h"
#include "word/Contract.h"

#include <com/sun/star/awt/XToolkitExperimental.hpp>

#include <atomic>
#include <thread>

namespace office {

using automation::Arguments;
using automation::InvokeKind;
using automation::ServerError;
using automation::Variant;
using Clock = std::chrono::steady_clock;
template <class T> using Ref = css::uno::Reference<T>;

Document::Document(std::weak_ptr<WriterSession> session, std::shared_ptr<SupervisedOffice> office,
                   std::shared_ptr<LoadedDocument> state)
    : m_session(std::move(session))
    , m_office(std::move(office))
    , m_state(std::move(state)) {}

Document::~Document() {
    settleLeave(PreviewLeave::Next::Other);
    // The last reference to the office's document goes on the call thread.
    m_office->release([state = std::move(m_state)] {});
}

int Document::memberId(const QString& name) {
    return memberIdIn(name, {{word::member::PrintOut, PrintOut},
                             {word::member::PrintPreview, PrintPreview},
                             {word::member::ClosePrintPreview, ClosePrintPreview},
                             {word::member::SaveAs, SaveAs},
                             {word::member::Close, Close}});
}

Variant Document::invokeMember(int id, unsigned kind, Arguments& args) {
    if (!(kind & InvokeKind::Method))
        throwUnknownName();
    switch (id) {
    case PrintOut:
        requireArguments(args, 1);
        boolArgument(args, 0); // printing is always synchronous here
        printOut();
        break;
    case PrintPreview:
        requireArguments(args, 0);
        preview(true);
        break;
    case ClosePrintPreview:
        requireArguments(args, 0);
        preview(false);
        break;
    case SaveAs: {
        requireArguments(args, 2);
        const QString target = stringArgument(args, 0);
        saveAs(target, intArgument(args, 1));
        break;
    }
    case Close:
        requireArguments(args, 1);
        boolArgument(args, 0); // the documents are read-only; nothing is ever saved
        close();
        break;
    default:
        throwUnknownName();
    }
    return {};
}

void Document::requireOpen(const QString& failure) const {
    if (m_closed)
        throw ServerError(failure + QStringLiteral(": Das Dokument ist bereits geschlossen"));
    if (m_office->dead()) {
        throw ServerError(failure + QStringLiteral(": LibreOffice wurde zwischenzeitlich "
                                                   "beendet, das Dokument ist nicht mehr "
                                                   "geöffnet"));
    }
}

void Document::printOut() {
    const QString failure =
        QStringLiteral("Das Dokument %1 kann nicht gedruckt werden").arg(quoted(m_state->path));
    requireOpen(failure);
    settleLeave(PreviewLeave::Next::Other);
    const auto deadline = Clock::now() + m_office->ceiling();
    m_office->run(failure, [state = m_state, failure, deadline](Bridge& c) {
        auto fail = [&](const QString& reason) {
            return ServerError(failure + QStringLiteral(": ") + reason);
        };
        const auto server = css::awt::PrinterServer::create(c.context());
        const auto printers = server->getPrinterNames();
        // Without a print server the office lists just its built-in PostScript fallback.
        const bool onlyFallback = printers.getLength() == 1 && printers[0] == "Generic Printer";
        if (!printers.hasElements() || onlyFallback)
            throw fail(QStringLiteral("Es ist kein Drucker eingerichtet"));
        const OUString defaultPrinter = server->getDefaultPrinterName();
        Ref<css::view::XPrintable> printable(state->component, css::uno::UNO_QUERY_THROW);
        OUString current;
        for (const auto& p : printable->getPrinter()) {
            if (p.Name == "Name")
                p.Value >>= current;
        }
        if (current != defaultPrinter && !defaultPrinter.isEmpty())
            printable->setPrinter(properties({property("Name", css::uno::Any(defaultPrinter))}));
        rtl::Reference<PrintWatcher> watcher(new PrintWatcher);
        const Ref<css::view::XPrintJobListener> listener(watcher.get());
        Ref<css::view::XPrintJobBroadcaster> broadcaster(state->component,
                                                         css::uno::UNO_QUERY_THROW);
        broadcaster->addPrintJobListener(listener);
        try {
            printable->print(properties({property("Wait", css::uno::Any(true))}));
        } catch (const css::lang::IllegalArgumentException&) {
            broadcaster->removePrintJobListener(listener);
            throw fail(QStringLiteral("Der Drucker „%1“ nimmt den Auftrag nicht an")
                           .arg(toQ(defaultPrinter)));
        }
        const auto outcome = watcher->outcome(deadline);
        broadcaster->removePrintJobListener(listener);
        switch (outcome) {
        case css::view::PrintableState_JOB_SPOOLED:
            return;
        case css::view::PrintableState_JOB_SPOOLING_FAILED:
            throw fail(QStringLiteral("Der Drucker „%1“ hat den Druckauftrag abgelehnt")
                           .arg(toQ(defaultPrinter)));
        case css::view::PrintableState_JOB_ABORTED:
            throw fail(QStringLiteral("Der Druckauftrag wurde abgebrochen"));
        case css::view::PrintableState_JOB_FAILED:
            throw fail(QStringLiteral("Beim Aufbereiten für den Drucker ist ein Fehler "
                                      "aufgetreten"));
        default:
            throw fail(QStringLiteral("Der Druckauftrag wurde nicht an den Drucker „%1“ "
                                      "übergeben")
                           .arg(toQ(defaultPrinter)));
        }
    });
}

namespace {

// How long a leave from the preview waits for the caller's next request: a run closes the
// document at once, and a caller that keeps it sees its normal view about as soon as before.
constexpr auto leavePatience = std::chrono::milliseconds(250);

// Switches the document's view to the preview or back, and waits until it has changed.
void switchPreview(Bridge& c, const LoadedDocument& state, const QString& failure, bool show) {
    // The frame stays while its view changes; the model's current controller does not (it is
    // missing for a moment), so the frame found at loading is the one to ask.
    const auto frame = state.frame.is() ? state.frame : frameOf(state.component);
    if (!frame.is())
        throw ServerError(failure + QStringLiteral(": Das Dokument hat kein Fenster"));
    if (inPreview(c.context(), frame) == show)
        return;
    const auto helper = css::frame::DispatchHelper::create(c.context());
    helper->executeDispatch(Ref<css::frame::XDispatchProvider>(frame, css::uno::UNO_QUERY_THROW),
                            show ? OUString(".uno:PrintPreview") : OUString(".uno:ClosePreview"),
                            OUString(), 0, {});
    // The view switch may finish after the command returns.
    // An unknown state (no controller for a moment) is no answer either way.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (inPreview(c.context(), frame) != show) {
        if (Clock::now() >= until) {
            throw ServerError(failure + (show ? QStringLiteral(": LibreOffice zeigt keine "
                                                               "Seitenansicht (kein Bildschirm?)")
                                              : QStringLiteral(": LibreOffice verlässt die "
                                                               "Seitenansicht nicht")));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Returns once the preview is drawn, not only switched to: what drawing its pages costs
    // (pictures unpacked at full size, say) belongs to this call and its supervision, before
    // the caller asks the user about it.
    if (show) {
        const Ref<css::awt::XToolkitExperimental> toolkit(css::awt::Toolkit::create(c.context()),
                                                          css::uno::UNO_QUERY);
        if (toolkit.is())
            toolkit->processEventsToIdle();
    }
}

} // namespace

void Document::settleLeave(PreviewLeave::Next next) {
    if (!m_leave)
        return;
    m_leave->decide(next);
    m_leave.reset();
}

void Document::preview(bool show) {
    const QString failure =
        (show ? QStringLiteral("Die Seitenansicht des Dokuments %1 kann nicht angezeigt werden")
              : QStringLiteral("Die Seitenansicht des Dokuments %1 kann nicht geschlossen "
                               "werden"))
            .arg(quoted(m_state->path));
    requireOpen(failure);
    if (!show) {
        if (m_leave)
            return;
        // What the leave meets, the document's next request reports, in the leave's own words.
        auto leave = std::make_shared<PreviewLeave>();
        m_office->runLater(Call{failure, {}, {}}, [state = m_state, failure, leave](Bridge& c) {
            if (leave->wanted(leavePatience))
                switchPreview(c, *state, failure, false);
        });
        m_leave = std::move(leave);
        return;
    }
    settleLeave(PreviewLeave::Next::Other);
    m_office->run(failure, [state = m_state, failure](Bridge& c) {
        switchPreview(c, *state, failure, true);
    });
    m_office->runLater(Call{failure, {}, {}},
                       [state = m_state](Bridge&) { countWords(state->component); });
}

void Document::saveAs(const QString& target, qint32 format) {
    const QString absolute = util::absolutePath(target);
    const QString failure = QStringLiteral("Das Dokument %1 kann nicht als %2 gespeichert werden")
                                .arg(quoted(m_state->path), quoted(absolute));
    if (format != word::wdFormatPDF) {
        throw ServerError(failure + QStringLiteral(": Das Dateiformat %1 wird nicht "
                                                   "unterstützt, nur PDF (%2)")
                                        .arg(format)
                                        .arg(word::wdFormatPDF));
    }
    requireOpen(failure);
    settleLeave(PreviewLeave::Next::Other);
    const QString folder = util::containingFolder(absolute);
    if (!util::pathStatus(folder).isFolder) {
        throw ServerError(failure +
                          QStringLiteral(": Der Ordner %1 existiert nicht").arg(quoted(folder)));
    }
    if (util::pathStatus(absolute).isFolder)
        throw ServerError(failure + QStringLiteral(": Dort liegt ein Ordner"));
    PdfTarget pdf(absolute, failure, m_office->folder());
    // A run that saves PDFs: the further offices make the PDFs of its next documents ahead.
    if (const auto session = m_session.lock())
        session->pdfsWanted();
    if (useAheadPdf(pdf, failure)) {
        pdf.commit();
        return;
    }
    auto writeFailed = std::make_shared<std::atomic<bool>>(false);
    m_office->run(failure,
                  [state = m_state, url = fileUrl(pdf.exportPath()), writeFailed](Bridge&) {
                      if (!storePdf(*state, url))
                          *writeFailed = true;
                  });
    if (*writeFailed) {
        throw ServerError(failure + QStringLiteral(": ") +
                          pdf.writeFailure(4 * util::pathStatus(m_state->path).size));
    }
    pdf.commit();
}

bool Document::useAheadPdf(PdfTarget& pdf, const QString& failure) {
    if (!m_state->aheadPdf)
        return false;
    LoadedDocument::AheadPdf ahead = std::move(*m_state->aheadPdf);
    m_state->aheadPdf.reset();
    pdf.adoptExport(ahead.path);
    // Still being made: waited for as the run's own export, supervised, with its failures.
    m_office->await(Call{failure, {}, {}}, ahead.done);
    // The run's own export says what the office could not write.
    return !*ahead.writeFailed;
}

void Document::close() {
    const QString failure =
        QStringLiteral("Das Dokument %1 kann nicht geschlossen werden").arg(quoted(m_state->path));
    requireOpen(failure);
    // Straight from the preview, where the caller left it just now.
    settleLeave(PreviewLeave::Next::Close);
    const auto session = m_session.lock();
    if (session)
        session->forget(m_state);
    m_closed = true;
    auto close = [state = m_state](Bridge&) { closeLoaded(*state); };
    // A hidden document goes while the run goes on with its next one in another office: waiting
    // here for each close was the larger part of a PDF run with the PDFs made ahead. What the
    // close meets, the office's next call reports, in the close's own words.
    if (m_office->display())
        m_office->run(failure, close);
    else
        m_office->runLater(Call{failure, {}, {}}, close);
    if (!session)
        return;
    try {
        session->closed(m_office, m_state->path);
    } catch (...) {
        // The document is closed; whatever the office's recycling met, the next call learns.
    }
}

} // namespace office
