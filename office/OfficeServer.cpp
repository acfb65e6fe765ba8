/*
 * Lets a caller drive LibreOffice through a small automation object model: the application object
 * hands out a document list, opening a path there yields a document, and that document can be
 * printed, previewed, exported as PDF or closed. The application owns one session, which owns the
 * office and the list of open documents, while the other objects only refer back to it weakly.
 * Arguments and paths are checked on the calling side; work on the office's documents is passed as
 * a task to Office::run and touches their components on the worker thread. When an office has
 * died, the session starts another and forgets the old documents, whose objects then answer with
 * an error. After a quit, the session starts no office again.
 */
#include "office/OfficeServer.h"

#include "automation/Error.h"
#include "office/AbortHandler.h"
#include "office/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

using automation::Arguments;
using automation::DispatchPtr;
using automation::InvokeKind;
using automation::ServerError;
using automation::Variant;
using Clock = std::chrono::steady_clock;
template <class T> using Ref = css::uno::Reference<T>;

namespace {

// DISP_E_BADPARAMCOUNT and DISP_E_TYPEMISMATCH, as a caller of an automation server expects.
constexpr quint32 badParamCount = 0x8002000E;
constexpr quint32 typeMismatch = 0x80020005;

// The word processor's save format for PDF, the only one this server writes.
constexpr qint32 formatPdf = 17;

// Gentle end of the office before it is killed.
constexpr std::chrono::milliseconds quitLimit = std::chrono::seconds(10);

// Named outright in saveAs because the file it stores to ends in random characters instead of
// .pdf, so the suffix cannot select the filter.
const OUString pdfFilter = OUString("writer_pdf_Export");

QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(path);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The count must match exactly: there are no optional arguments, so SaveAs with just a file name
// is refused. Calling this first is also what makes the later args[i] accesses stay in range.
void requireArguments(const Arguments& args, qsizetype count) {
    if (args.size() != count)
        throw ServerError(QStringLiteral("Falsche Anzahl an Argumenten"), badParamCount);
}

// Looks through a by-reference argument, then insists on a string: a number is refused instead of
// being converted. The caller must have checked that index i exists.
QString stringArgument(const Arguments& args, qsizetype i) {
    const Variant& v = args[i].deref();
    if (v.type() != Variant::Type::String)
        throw ServerError(QStringLiteral("Typen unverträglich"), typeMismatch);
    return v.toString();
}

// Integers count as truth values as well, so -1 and 1 both give true and 0 gives false; other
// types are refused. Several callers drop the result and use this only to check the type.
bool boolArgument(const Arguments& args, qsizetype i) {
    const Variant& v = args[i].deref();
    if (v.type() != Variant::Type::Bool && v.type() != Variant::Type::Int)
        throw ServerError(QStringLiteral("Typen unverträglich"), typeMismatch);
    return v.type() == Variant::Type::Bool ? v.toBool() : v.toInt() != 0;
}

// The office's own conversion, which is what it uses to read its file URLs back.
OUString fileUrl(const QString& path) {
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(toOU(path), url) != osl::FileBase::E_None)
        return toOU(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return url;
}

// Asks the component to close and falls back to dispose when it cannot be closed that way or when
// a listener vetoes. An empty reference is ignored. Other UNO exceptions pass through to the
// caller, and as components belong to the worker thread, this must run there.
void closeComponent(const Ref<css::lang::XComponent>& component) {
    if (!component.is())
        return;
    Ref<css::util::XCloseable> closeable(component, css::uno::UNO_QUERY);
    try {
        if (closeable.is()) {
            closeable->close(true);
            return;
        }
    } catch (const css::util::CloseVetoException&) {
        // Someone holds on to it; dispose takes it away regardless.
    }
    component->dispose();
}

// Goes from the document's model through its current controller to the frame. A document without a
// controller gives an empty reference, whereas a component that is no model at all throws from the
// query.
Ref<css::frame::XFrame> frameOf(const Ref<css::lang::XComponent>& component) {
    Ref<css::frame::XModel> model(component, css::uno::UNO_QUERY_THROW);
    const auto controller = model->getCurrentController();
    if (!controller.is())
        return {};
    return controller->getFrame();
}

// A document without a frame or window is skipped silently, so showing a whole list does not stop
// at one that has nothing to show.
void showFrame(const Ref<css::lang::XComponent>& component, bool visible) {
    if (const auto frame = frameOf(component); frame.is()) {
        if (const auto window = frame->getContainerWindow(); window.is())
            window->setVisible(visible);
    }
}

// Whether the document's frame shows the print preview: the preview command is a toggle whose
// state says so.
bool inPreview(const Ref<css::uno::XComponentContext>& context,
               const Ref<css::frame::XFrame>& frame);

// Collects the states of one print job so that printOut can wait for the one that settles it.
// States are stored, not just signalled, because they may arrive while print() is still running,
// before outcome() begins to wait. The mutex covers events delivered on another thread during that
// wait.
class PrintWatcher : public cppu::WeakImplHelper1<css::view::XPrintJobListener> {
public:
    void SAL_CALL printJobEvent(const css::view::PrintJobEvent& event) override {
        std::lock_guard lock(m_mutex);
        m_states.push_back(event.State);
        m_changed.notify_all();
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

    // The state that ended the job, or JOB_STARTED when none did by the deadline.
    css::view::PrintableState outcome(Clock::time_point deadline) {
        using css::view::PrintableState_JOB_STARTED;
        std::unique_lock lock(m_mutex);
        css::view::PrintableState result = PrintableState_JOB_STARTED;
        // The whole list is searched on each wake-up, and started and completed are passed over as
        // intermediate: after started, completed, spooled the result is spooled. The predicate is
        // also evaluated when the deadline has already passed, so a final state that was recorded
        // in time is still returned.
        m_changed.wait_until(lock, deadline, [&] {
            for (const auto state : m_states) {
                if (state != PrintableState_JOB_STARTED &&
                    state != css::view::PrintableState_JOB_COMPLETED) {
                    result = state;
                    return true;
                }
            }
            return false;
        });
        return result;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<css::view::PrintableState> m_states;
};

// Catches the state of a command for inPreview. Known and state are kept apart so that an answer
// carrying no boolean is not mistaken for a real "off".
class StateListener : public cppu::WeakImplHelper1<css::frame::XStatusListener> {
public:
    void SAL_CALL statusChanged(const css::frame::FeatureStateEvent& event) override {
        bool state = false;
        // The extraction yields false and leaves the local variable untouched when the event
        // carries something other than a boolean.
        m_known = (event.State >>= state);
        m_state = state;
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}
    bool known() const { return m_known; }
    bool state() const { return m_state; }

private:
    bool m_known = false;
    bool m_state = false;
};

bool inPreview(const Ref<css::uno::XComponentContext>& context,
               const Ref<css::frame::XFrame>& frame) {
    Ref<css::frame::XDispatchProvider> provider(frame, css::uno::UNO_QUERY_THROW);
    css::util::URL url;
    url.Complete = OUString(".uno:PrintPreview");
    // Only Complete is filled in so far; parsing splits it into the protocol and path parts by
    // which a dispatch provider finds the command.
    css::util::URLTransformer::create(context)->parseStrict(url);
    const auto dispatch = provider->queryDispatch(url, OUString(), 0);
    // A frame that offers no such command counts as not being in the preview.
    if (!dispatch.is())
        return false;
    rtl::Reference<StateListener> state(new StateListener);
    const Ref<css::frame::XStatusListener> listener(state.get());
    // The current state arrives synchronously on registration.
    dispatch->addStatusListener(listener, url);
    dispatch->removeStatusListener(listener, url);
    return state->known() && state->state();
}

class Application;

// A document opened in the office; dead once its office is.
struct DocumentState {
    QString path;
    Ref<css::lang::XComponent> component; // touched on the worker thread only
};

// Keeps the office and the bookkeeping of its documents for one Application. It must be owned by a
// shared_ptr, because open() gives each Document a weak reference obtained from weak_from_this().
// The lists and flags are handled on the calling side without a lock; tasks for the worker receive
// copies of what they need.
class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(const Options& options)
        : m_options(options)
        // Without a screen nothing can be shown: documents then always load hidden, which
        // spares the office laying out and painting windows nobody sees.
        , m_display(!qEnvironmentVariableIsEmpty("DISPLAY") ||
                    !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // The first office starts together with the session, so an exception from starting it
        // leaves createApplication and no application object comes into being.
        m_office = std::make_shared<Office>(m_options, m_display);
    }

    // Covers callers that drop the application without calling Quit. After an explicit quit
    // m_office is empty and nothing is left to do here.
    ~Session() {
        if (m_office)
            quit();
    }

    // The running office, started afresh when the last one died.
    std::shared_ptr<Office> office(const QString& failure) {
        if (m_quit)
            throw ServerError(failure + QStringLiteral(": LibreOffice wurde bereits beendet"));
        // The pointer is also empty after a failed restart, so the next call simply tries again.
        if (!m_office || m_office->dead()) {
            m_office.reset();
            // These documents lived in the dead office and cannot be carried over. Document
            // objects a caller still holds keep their own pointer to that old office, which is how
            // requireOpen can tell that their document is gone.
            m_open.clear();
            m_active.reset();
            m_activeState.reset();
            try {
                m_office = std::make_shared<Office>(m_options, m_display);
            } catch (const ServerError& e) {
                throw ServerError(failure + QStringLiteral(": ") + e.description());
            }
        }
        return m_office;
    }

    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    DispatchPtr open(const QString& path);
    DispatchPtr activeDocument();
    void forget(const std::shared_ptr<DocumentState>& document);

    // Closes the open documents, then shuts the office down. Both steps get the office's limit
    // capped at ten seconds: a limit of 60 seconds becomes 10, one of 5 stays 5. A failure while
    // closing does not prevent the shutdown.
    void quit() {
        m_quit = true;
        m_active.reset();
        m_activeState.reset();
        if (!m_office)
            return;
        // Moved out before any work starts, so a second quit, including the one from the
        // destructor, finds no office and returns early.
        auto office = std::move(m_office);
        auto open = std::move(m_open);
        if (!office->dead() && !open.empty()) {
            // Closing them first keeps the office from asking about any of them on terminate.
            try {
                office->run(
                    QString(),
                    [open](Connection&) {
                        for (const auto& document : open) {
                            // Caught separately for each document, so one that fails to close does
                            // not keep the rest open. The reference is dropped here in either
                            // case, while still on the worker thread.
                            try {
                                closeComponent(document->component);
                            } catch (const css::uno::Exception&) {
                            }
                            document->component.clear();
                        }
                    },
                    std::min(office->limit(), quitLimit));
            } catch (const ServerError&) {
            }
        }
        office->shutdown(std::min(office->limit(), quitLimit));
    }

private:
    Options m_options;
    bool m_display;
    bool m_visible = false;
    // Never reset: once it is set, office() refuses to start another office for this session.
    bool m_quit = false;
    std::shared_ptr<Office> m_office;
    // Documents loaded in the current office. An entry is added only after a successful load and
    // leaves on close, on quit or when a dead office is replaced.
    std::vector<std::shared_ptr<DocumentState>> m_open;
    // Held here: the caller asks for the document only after dropping what Open returned.
    DispatchPtr m_active;
    // The state behind m_active, kept beside it so that forget() can tell by comparing pointers
    // whether the closed document is the active one. The two are set and reset together.
    std::shared_ptr<DocumentState> m_activeState;
};

// One opened document as the caller sees it. It holds the office that loaded it, not whichever one
// the session uses now, so a later restart cannot direct its calls to the wrong office. The
// session is held weakly because the session itself holds the active Document, and a strong
// pointer back would keep both alive forever.
class Document : public automation::Dispatch {
public:
    enum Member { PrintOut = 1, PrintPreview, ClosePrintPreview, SaveAs, Close };

    Document(std::weak_ptr<Session> session, std::shared_ptr<Office> office,
             std::shared_ptr<DocumentState> state)
        : m_session(std::move(session))
        , m_office(std::move(office))
        , m_state(std::move(state)) {}

    ~Document() override {
        // The last reference to the office's document goes on the worker thread.
        m_office->release([state = std::move(m_state)] {});
    }

    // Names match without regard to case, so "saveas" gives the same id as "SaveAs". An unknown
    // name gives -1, which no member uses because the ids start at 1.
    int memberId(const QString& name) override {
        static const QList<QPair<QString, int>> members = {
            {QStringLiteral("PrintOut"), PrintOut},
            {QStringLiteral("PrintPreview"), PrintPreview},
            {QStringLiteral("ClosePrintPreview"), ClosePrintPreview},
            {QStringLiteral("SaveAs"), SaveAs},
            {QStringLiteral("Close"), Close},
        };
        for (const auto& [member, id] : members) {
            if (name.compare(member, Qt::CaseInsensitive) == 0)
                return id;
        }
        return -1;
    }

    Variant invokeMember(int id, unsigned kind, Arguments& args) override {
        // The kind is a set of flags, so a call that combines the method flag with others is
        // accepted; a pure property access is refused.
        if (!(kind & InvokeKind::Method))
            throw ServerError(QStringLiteral("Unbekannter Name"), 0x80020006);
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
            const Variant& format = args[1].deref();
            if (format.type() != Variant::Type::Int)
                throw ServerError(QStringLiteral("Typen unverträglich"), typeMismatch);
            saveAs(target, format.toInt());
            break;
        }
        case Close:
            requireArguments(args, 1);
            boolArgument(args, 0); // the documents are read-only; nothing is ever saved
            close();
            break;
        default:
            throw ServerError(QStringLiteral("Unbekannter Name"), 0x80020006);
        }
        return {};
    }

private:
    // Fails when the document is gone: closed, or its office died since it was opened.
    void requireOpen(const QString& failure) const {
        // Checked before the office's state, so a document the caller closed is reported as closed
        // even if its office has died since.
        if (m_closed)
            throw ServerError(failure + QStringLiteral(": Das Dokument ist bereits geschlossen"));
        if (m_office->dead()) {
            throw ServerError(failure + QStringLiteral(": LibreOffice wurde zwischenzeitlich "
                                                       "beendet, das Dokument ist nicht mehr "
                                                       "geöffnet"));
        }
    }

    void printOut() {
        const QString failure =
            QStringLiteral("Das Dokument %1 kann nicht gedruckt werden").arg(quoted(m_state->path));
        requireOpen(failure);
        // Taken before the task is handed over, so everything up to the end of the wait shares one
        // budget. With a limit of 60 seconds and 50 already spent when the wait begins, outcome()
        // has 10 left.
        const auto deadline = Clock::now() + m_office->limit();
        m_office->run(failure, [state = m_state, failure, deadline](Connection& c) {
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
            // The document may name a printer of its own, but the job is meant for the system's
            // default. If no default is known, the document's printer is left alone.
            if (current != defaultPrinter && !defaultPrinter.isEmpty())
                printable->setPrinter(
                    properties({property("Name", css::uno::Any(defaultPrinter))}));
            rtl::Reference<PrintWatcher> watcher(new PrintWatcher);
            const Ref<css::view::XPrintJobListener> listener(watcher.get());
            Ref<css::view::XPrintJobBroadcaster> broadcaster(state->component,
                                                             css::uno::UNO_QUERY_THROW);
            // Registered before printing starts, since a state reported during print() would
            // otherwise be missed and the job would look as if it had never been handed over.
            broadcaster->addPrintJobListener(listener);
            try {
                printable->print(properties({property("Wait", css::uno::Any(true))}));
            } catch (const css::lang::IllegalArgumentException& e) {
                broadcaster->removePrintJobListener(listener);
                throw fail(toQ(e.Message));
            }
            const auto outcome = watcher->outcome(deadline);
            broadcaster->removePrintJobListener(listener);
            // Spooled is the only success. The default branch also takes JOB_STARTED, which is
            // what outcome() returns when the deadline passes without a final state.
            switch (outcome) {
            case css::view::PrintableState_JOB_SPOOLED:
                return;
            case css::view::PrintableState_JOB_SPOOLING_FAILED:
                throw fail(QStringLiteral("Der Druckauftrag kann nicht an den Drucker „%1“ "
                                          "übergeben werden")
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

    void preview(bool show) {
        const QString failure =
            (show ? QStringLiteral("Die Seitenansicht des Dokuments %1 kann nicht angezeigt werden")
                  : QStringLiteral("Die Seitenansicht des Dokuments %1 kann nicht geschlossen "
                                   "werden"))
                .arg(quoted(m_state->path));
        requireOpen(failure);
        m_office->run(failure, [state = m_state, failure, show](Connection& c) {
            const auto frame = frameOf(state->component);
            if (!frame.is())
                throw ServerError(failure + QStringLiteral(": Das Dokument hat kein Fenster"));
            // Needed because the preview command is a toggle: sending it while the preview is
            // already showing would switch it off. Asking for the state the document is already in
            // therefore succeeds without doing anything.
            if (inPreview(c.context(), frame) == show)
                return;
            const auto helper = css::frame::DispatchHelper::create(c.context());
            helper->executeDispatch(
                Ref<css::frame::XDispatchProvider>(frame, css::uno::UNO_QUERY_THROW),
                show ? OUString(".uno:PrintPreview") : OUString(".uno:ClosePreview"), OUString(), 0,
                {});
            // The view switch may finish after the command returns.
            const auto until = Clock::now() + std::chrono::seconds(5);
            // Asks every 20 milliseconds for up to 5 seconds, about 250 times at most. The frame
            // is looked up again in each round instead of relying on the one found before the
            // switch.
            while (inPreview(c.context(), frameOf(state->component)) != show) {
                if (Clock::now() >= until) {
                    throw ServerError(failure +
                                      (show ? QStringLiteral(": LibreOffice zeigt keine "
                                                             "Seitenansicht (kein Bildschirm?)")
                                            : QStringLiteral(": LibreOffice verlässt die "
                                                             "Seitenansicht nicht")));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }

    void saveAs(const QString& target, qint32 format) {
        // A relative target is resolved against this program's working directory, so the office
        // receives a full path that does not depend on its own.
        const QString absolute = QFileInfo(target).absoluteFilePath();
        const QString failure =
            QStringLiteral("Das Dokument %1 kann nicht als %2 gespeichert werden")
                .arg(quoted(m_state->path), quoted(absolute));
        // Comes before the check that the document is open, so an unsupported format is reported
        // as such in any case; format 12, for example, gives a message naming 12 and the supported
        // 17.
        if (format != formatPdf) {
            throw ServerError(failure + QStringLiteral(": Das Dateiformat %1 wird nicht "
                                                       "unterstützt, nur PDF (%2)")
                                            .arg(format)
                                            .arg(formatPdf));
        }
        requireOpen(failure);
        const QFileInfo info(absolute);
        if (!info.dir().exists()) {
            throw ServerError(
                failure +
                QStringLiteral(": Der Ordner %1 existiert nicht").arg(quoted(info.path())));
        }
        if (info.isDir())
            throw ServerError(failure + QStringLiteral(": Dort liegt ein Ordner"));
        // The office writes a temporary file beside the target, which replaces the target only
        // once it is a complete PDF: a failure never leaves a broken file or costs an older one.
        QByteArray temp = QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName() +
                                            QStringLiteral(".kolvent-XXXXXX"));
        // Creates the file under a unique name in the target's own folder, for /out/a.pdf
        // something like /out/.a.pdf.kolvent-XXXXXX with the X's replaced. Sharing the folder
        // keeps the final rename within one file system, and a folder that cannot be written to
        // shows up before the office is involved.
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            throw ServerError(failure + QStringLiteral(": In den Ordner %1 kann nicht "
                                                       "geschrieben werden (%2)")
                                            .arg(quoted(info.path()), systemError(errno)));
        }
        // mkstemp creates the file readable by its owner only, and the rename would carry that
        // over to the target. The usual permissions are restored from the umask, which can only be
        // read by setting it: 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        const QString tempPath = QFile::decodeName(temp);
        // From here on the temporary file exists, so every failure up to and including the rename
        // must pass through the handler that deletes it.
        try {
            m_office->run(failure, [state = m_state, url = fileUrl(tempPath),
                                    failure](Connection&) {
                Ref<css::frame::XStorable> storable(state->component, css::uno::UNO_QUERY_THROW);
                try {
                    // Overwrite is required because mkstemp has already created the file at this
                    // URL.
                    storable->storeToURL(
                        url, properties({property("FilterName", css::uno::Any(pdfFilter)),
                                         property("Overwrite", css::uno::Any(true))}));
                } catch (const css::io::IOException& e) {
                    throw ServerError(failure + QStringLiteral(": LibreOffice meldet einen "
                                                               "Schreibfehler (%1)")
                                                    .arg(toQ(e.Message)));
                }
            });
            QFile written(tempPath);
            // The export counts only if the file begins with the PDF signature. A file left empty
            // yields fewer than five bytes and fails the same comparison.
            if (!written.open(QIODevice::ReadOnly) || written.read(5) != "%PDF-") {
                throw ServerError(failure +
                                  QStringLiteral(": LibreOffice hat keine PDF-Datei geschrieben"));
            }
            written.close();
            if (::rename(temp.constData(), QFile::encodeName(absolute).constData()) != 0) {
                throw ServerError(failure + QStringLiteral(": Die Datei kann nicht ersetzt werden "
                                                           "(%1)")
                                                .arg(systemError(errno)));
            }
        } catch (...) {
            ::unlink(temp.constData());
            throw;
        }
    }

    void close() {
        const QString failure = QStringLiteral("Das Dokument %1 kann nicht geschlossen werden")
                                    .arg(quoted(m_state->path));
        requireOpen(failure);
        // The session forgets the document and m_closed is set before the office is asked, so even
        // a failed close leaves it closed for the caller, and a second Close reports that. If the
        // session is already gone, only the office's part remains.
        if (auto session = m_session.lock())
            session->forget(m_state);
        m_closed = true;
        m_office->run(failure, [state = m_state](Connection&) {
            // Taken out of the shared state first, so others holding that state see an empty
            // component, and the last use of it happens here even if closing throws.
            const auto component = std::move(state->component);
            state->component.clear();
            closeComponent(component);
        });
    }

    std::weak_ptr<Session> m_session;
    std::shared_ptr<Office> m_office;
    std::shared_ptr<DocumentState> m_state;
    bool m_closed = false;
};

void Session::setVisible(bool visible) {
    // Stored even when nothing can be shown: the property reads back as it was set, and open()
    // uses it for documents loaded later. Only documents already open need the task below.
    m_visible = visible;
    if (!m_display || !m_office || m_office->dead() || m_open.empty())
        return;
    m_office->run(QStringLiteral("LibreOffice kann nicht angezeigt werden"),
                  [open = m_open, visible](Connection&) {
                      for (const auto& document : open) {
                          if (document->component.is())
                              showFrame(document->component, visible);
                      }
                  });
}

// No other document moves up to active: after opening A and then B, closing B leaves none active
// although A is still open, while closing A leaves B active.
void Session::forget(const std::shared_ptr<DocumentState>& document) {
    std::erase(m_open, document);
    if (m_activeState == document) {
        m_active.reset();
        m_activeState.reset();
    }
}

DispatchPtr Session::open(const QString& given) {
    const QString path = QFileInfo(given).absoluteFilePath();
    const QString failure =
        QStringLiteral("Das Dokument %1 kann nicht geöffnet werden").arg(quoted(path));
    const QFileInfo info(path);
    // Problems that can be seen from the file itself are reported here with a precise reason,
    // before an office is needed; a wrong path therefore does not start a new one.
    if (!info.exists()) {
        throw ServerError(
            failure +
            (info.dir().exists()
                 ? QStringLiteral(": Datei nicht gefunden")
                 : QStringLiteral(": Ordner %1 nicht gefunden").arg(quoted(info.path()))));
    }
    if (info.isDir())
        throw ServerError(failure + QStringLiteral(": Das ist ein Ordner, kein Dokument"));
    if (!info.isReadable())
        throw ServerError(failure + QStringLiteral(": Keine Leseberechtigung"));
    // The office would open it as a new, empty document of the suffix's type.
    if (info.size() == 0)
        throw ServerError(failure + QStringLiteral(": Die Datei ist leer"));

    auto office = this->office(failure);
    auto state = std::make_shared<DocumentState>();
    state->path = path;
    // The hidden flag and the URL are worked out on the calling side when the task is built.
    // Documents load hidden unless visibility was requested and a display exists.
    office->run(failure, [state, failure, url = fileUrl(path),
                          hidden = !m_visible || !m_display](Connection& c) {
        auto fail = [&](const QString& reason) {
            return ServerError(failure + QStringLiteral(": ") + reason);
        };
        // One handler for each load, so passwordRequested() speaks about this file alone. It is
        // asked on every failure route below, because a refused password may surface as either
        // exception or as an empty component.
        rtl::Reference<AbortHandler> handler(new AbortHandler);
        const Ref<css::task::XInteractionHandler> interaction(handler.get());
        const auto arguments = properties({
            property("Hidden", css::uno::Any(hidden)),
            property("ReadOnly", css::uno::Any(true)),
            property("MacroExecutionMode",
                     css::uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
            property("UpdateDocMode", css::uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
            property("InteractionHandler", css::uno::Any(interaction)),
        });
        const QString encrypted = QStringLiteral("Das Dokument ist kennwortgeschützt");
        Ref<css::lang::XComponent> component;
        try {
            component = Ref<css::frame::XComponentLoader>(c.desktop(), css::uno::UNO_QUERY_THROW)
                            ->loadComponentFromURL(url, OUString("_blank"), 0, arguments);
        } catch (const css::lang::IllegalArgumentException&) {
            throw fail(handler->passwordRequested()
                           ? encrypted
                           : QStringLiteral("Das Dateiformat wird nicht erkannt"));
        } catch (const css::io::IOException& e) {
            throw fail(handler->passwordRequested()
                           ? encrypted
                           : QStringLiteral("Die Datei kann nicht gelesen werden (%1)")
                                 .arg(toQ(e.Message)));
        }
        if (!component.is()) {
            throw fail(handler->passwordRequested()
                           ? encrypted
                           : QStringLiteral("Die Datei ist beschädigt oder kein Dokument, das "
                                            "LibreOffice lesen kann"));
        }
        // Anything else loads as well, but is not a document to print or convert: a file the
        // office reads only as plain text (garbage, say) or one it opens in another program.
        Ref<css::lang::XServiceInfo> info(component, css::uno::UNO_QUERY);
        OUString filter;
        if (Ref<css::frame::XModel> model{component, css::uno::UNO_QUERY}; model.is()) {
            for (const auto& a : model->getArgs()) {
                if (a.Name == "FilterName")
                    a.Value >>= filter;
            }
        }
        // A spreadsheet lacks this service and is refused. A file loaded through a filter whose
        // name starts with "Text" is a text document to the office, yet refused too.
        const bool text =
            info.is() && info->supportsService(OUString("com.sun.star.text.TextDocument"));
        if (!text || filter.startsWith("Text")) {
            // The component is not in any list yet, so without this the refused document would
            // stay open in the office with nobody able to close it.
            closeComponent(component);
            throw fail(text ? QStringLiteral("Die Datei ist kein Word-Dokument (LibreOffice liest "
                                             "sie nur als reinen Text)")
                            : QStringLiteral("Die Datei ist kein Textdokument"));
        }
        state->component = component;
    });
    // Reached only when the load succeeded, so a failed open leaves the previously active document
    // in place.
    m_open.push_back(state);
    m_active = std::make_shared<Document>(weak_from_this(), office, state);
    m_activeState = state;
    return m_active;
}

DispatchPtr Session::activeDocument() {
    if (!m_active)
        throw ServerError(QStringLiteral("Es ist kein Dokument geöffnet"));
    return m_active;
}

// The document list, which can do nothing but open. It refers to the session weakly, so a caller
// that keeps the list after releasing the application does not keep the office running; Open then
// reports that LibreOffice has ended.
class Documents : public automation::Dispatch {
public:
    explicit Documents(std::weak_ptr<Session> session)
        : m_session(std::move(session)) {}

    int memberId(const QString& name) override {
        return name.compare(QStringLiteral("Open"), Qt::CaseInsensitive) == 0 ? 1 : -1;
    }

    Variant invokeMember(int id, unsigned kind, Arguments& args) override {
        if (id != 1 || !(kind & InvokeKind::Method))
            throw ServerError(QStringLiteral("Unbekannter Name"), 0x80020006);
        // Only the first argument is used. Further ones are accepted and ignored, unlike the exact
        // counts the document's methods demand.
        if (args.isEmpty())
            throw ServerError(QStringLiteral("Falsche Anzahl an Argumenten"), badParamCount);
        const QString path = stringArgument(args, 0);
        auto session = m_session.lock();
        if (!session) {
            throw ServerError(QStringLiteral("Das Dokument %1 kann nicht geöffnet werden: "
                                             "LibreOffice wurde bereits beendet")
                                  .arg(quoted(path)));
        }
        return Variant::fromDispatch(session->open(path));
    }

private:
    std::weak_ptr<Session> m_session;
};

// The root object a caller receives. It is the lasting owner of the session, so releasing it ends
// the office even without a call to Quit.
class Application : public automation::Dispatch {
public:
    enum Member { Visible = 1, DocumentsMember, ActiveDocument, Quit };

    explicit Application(const Options& options)
        : m_session(std::make_shared<Session>(options))
        , m_documents(std::make_shared<Documents>(m_session)) {}

    int memberId(const QString& name) override {
        static const QList<QPair<QString, int>> members = {
            {QStringLiteral("Visible"), Visible},
            {QStringLiteral("Documents"), DocumentsMember},
            {QStringLiteral("ActiveDocument"), ActiveDocument},
            {QStringLiteral("Quit"), Quit},
        };
        for (const auto& [member, id] : members) {
            if (name.compare(member, Qt::CaseInsensitive) == 0)
                return id;
        }
        return -1;
    }

    Variant invokeMember(int id, unsigned kind, Arguments& args) override {
        switch (id) {
        case Visible:
            // The put flag alone decides between writing and reading; without it the stored value
            // is returned, whatever arguments came along.
            if (kind & InvokeKind::PropertyPut) {
                requireArguments(args, 1);
                m_session->setVisible(boolArgument(args, 0));
                return {};
            }
            return Variant::fromBool(m_session->visible());
        case DocumentsMember:
            // Starts a fresh office in the background when the last one died.
            m_session->office(QStringLiteral("Die Dokumentliste ist nicht verfügbar"));
            return Variant::fromDispatch(m_documents);
        case ActiveDocument:
            return Variant::fromDispatch(m_session->activeDocument());
        case Quit:
            m_session->quit();
            return {};
        default:
            throw ServerError(QStringLiteral("Unbekannter Name"), 0x80020006);
        }
    }

private:
    // Must stay declared before m_documents: members are initialised in declaration order, and the
    // document list is built from this pointer.
    std::shared_ptr<Session> m_session;
    DispatchPtr m_documents;
};

} // namespace

DispatchPtr createApplication(const Options& options) {
    return std::make_shared<Application>(options);
}

void registerServer(automation::Registry& registry, const Options& options) {
    // Registering starts nothing. The options are copied into the factory, and each call of it
    // creates an application with a session and an office of its own.
    registry.add(QStringLiteral("word.application"),
                 [options] { return createApplication(options); });
}

} // namespace office
