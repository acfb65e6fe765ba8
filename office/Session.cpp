#include "office/Session.h"

#include "automation/Error.h"
#include "office/AbortHandler.h"
#include "office/Components.h"
#include "office/Document.h"
#include "office/Failure.h"
#include "util/FileNames.h"
#include "util/PathBytes.h"

namespace office {

using automation::DispatchPtr;
using automation::ServerError;
template <class T> using Ref = css::uno::Reference<T>;

namespace {

// Gentle end of the office before it is killed.
constexpr std::chrono::milliseconds quitLimit = std::chrono::seconds(10);

} // namespace

Session::Session(const Options& options)
    : m_options(options)
    , m_display(!qEnvironmentVariableIsEmpty("DISPLAY") ||
                !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    m_office = std::make_shared<Office>(m_options, wantDisplay());
}

bool Session::wantDisplay() const {
    // An office on the screen may put up questions and warnings of its own, which no
    // interaction handler sees; a headless one cannot show anything. So the office gets the
    // screen only once the documents are to be shown.
    return m_display && m_visible;
}

Session::~Session() {
    if (m_office)
        quit();
}

std::shared_ptr<Office> Session::office(const QString& failure) {
    if (m_quit)
        throw ServerError(failure + QStringLiteral(": LibreOffice wurde bereits beendet"));
    if (m_office && !m_office->dead() && m_office->display() != wantDisplay() && m_open.empty()) {
        // No document of the caller lives in it: one of the other kind takes its place.
        auto old = std::move(m_office);
        old->shutdown(quitLimit);
    }
    if (!m_office || m_office->dead()) {
        m_office.reset();
        m_open.clear();
        m_active.reset();
        m_activeState.reset();
        try {
            m_office = std::make_shared<Office>(m_options, wantDisplay());
        } catch (const ServerError& e) {
            throw ServerError(failure + QStringLiteral(": ") + e.description());
        }
    }
    return m_office;
}

void Session::quit() {
    m_quit = true;
    m_active.reset();
    m_activeState.reset();
    if (!m_office)
        return;
    auto office = std::move(m_office);
    auto open = std::move(m_open);
    if (!office->dead() && !open.empty()) {
        // Closing them first keeps the office from asking about any of them on terminate.
        try {
            office->run(
                Call{QStringLiteral("LibreOffice kann nicht beendet werden"), {}, quitLimit},
                [open](Connection&) {
                    for (const auto& document : open) {
                        try {
                            closeComponent(document->component);
                        } catch (const css::uno::Exception&) {
                        }
                        document->component.clear();
                        document->frame.clear();
                    }
                });
        } catch (const ServerError&) {
        }
    }
    office->shutdown(quitLimit);
}

void Session::setVisible(bool visible) {
    m_visible = visible;
    if (!m_display || m_quit)
        return;
    if (m_open.empty()) {
        // Starts the office of the new kind now, so the first document need not wait for it.
        office(QStringLiteral("LibreOffice kann nicht angezeigt werden"));
        return;
    }
    if (!m_office || m_office->dead() || !m_office->display())
        return;
    m_office->run(QStringLiteral("LibreOffice kann nicht angezeigt werden"),
                  [open = m_open, visible](Connection&) {
                      for (const auto& document : open) {
                          if (document->component.is())
                              showFrame(document->component, visible);
                      }
                  });
}

void Session::forget(const std::shared_ptr<DocumentState>& document) {
    std::erase(m_open, document);
    if (m_activeState == document) {
        m_active.reset();
        m_activeState.reset();
    }
}

DispatchPtr Session::open(const QString& given) {
    const QString path = util::absolutePath(given);
    const QString failure =
        QStringLiteral("Das Dokument %1 kann nicht geöffnet werden").arg(quoted(path));
    const util::PathStatus info = util::pathStatus(path);
    if (!info.exists) {
        const QString folder = util::containingFolder(path);
        throw ServerError(failure +
                          (util::pathStatus(folder).isFolder
                               ? QStringLiteral(": Datei nicht gefunden")
                               : QStringLiteral(": Ordner %1 nicht gefunden").arg(quoted(folder))));
    }
    if (info.isFolder)
        throw ServerError(failure + QStringLiteral(": Das ist ein Ordner, kein Dokument"));
    if (!info.readable)
        throw ServerError(failure + QStringLiteral(": Keine Leseberechtigung"));
    // The office would open it as a new, empty document of the suffix's type.
    if (info.size == 0)
        throw ServerError(failure + QStringLiteral(": Die Datei ist leer"));

    auto office = this->office(failure);
    auto state = std::make_shared<DocumentState>();
    state->path = path;
    // Where the office asks about the file with a window of its own, it found it damaged.
    const Call call{failure,
                    QStringLiteral("Die Datei ist beschädigt oder unvollständig (LibreOffice "
                                   "wollte fragen, ob es sie trotzdem laden soll)"),
                    {}};
    // The office would title a name that is not UTF-8 with its URL's escapes ("M%FCller").
    const QString title =
        util::hasForeignBytes(path) ? util::readablePath(util::fileNamePart(path)) : QString();
    office->run(call, [state, failure, url = fileUrl(path), title,
                       hidden = !m_visible || !office->display()](Connection& c) {
        auto fail = [&](const QString& reason) {
            return ServerError(failure + QStringLiteral(": ") + reason);
        };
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
        const QString unreadable = QStringLiteral("Die Datei ist beschädigt oder unvollständig");
        Ref<css::lang::XComponent> component;
        try {
            component = Ref<css::frame::XComponentLoader>(c.desktop(), css::uno::UNO_QUERY_THROW)
                            ->loadComponentFromURL(url, OUString("_blank"), 0, arguments);
        } catch (const css::lang::IllegalArgumentException&) {
            throw fail(handler->passwordRequested()
                           ? encrypted
                           : QStringLiteral("Das Dateiformat wird nicht erkannt"));
        } catch (const css::io::IOException&) {
            // The office's text names its own source files; what the user needs to know is
            // whether the file is still there and readable, and that is checked below.
            throw fail(handler->passwordRequested() ? encrypted : unreadable);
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
        const bool text =
            info.is() && info->supportsService(OUString("com.sun.star.text.TextDocument"));
        if (!text || filter.startsWith("Text")) {
            closeComponent(component);
            throw fail(text ? QStringLiteral("Die Datei ist kein Word-Dokument (LibreOffice liest "
                                             "sie nur als reinen Text)")
                            : QStringLiteral("Die Datei ist kein Textdokument"));
        }
        if (Ref<css::frame::XTitle> titled{component, css::uno::UNO_QUERY};
            titled.is() && !title.isEmpty())
            titled->setTitle(toOU(title));
        state->component = component;
        state->frame = frameOf(component);
    });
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

} // namespace office
