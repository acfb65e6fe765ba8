#include "office/writer/WriterSession.h"

#include "automation/Error.h"
#include "office/writer/Components.h"
#include "office/writer/Document.h"
#include "office/writer/DocumentLoader.h"
#include "office/writer/Failure.h"
#include "util/FileNames.h"
#include "util/PathBytes.h"

namespace office {

using automation::DispatchPtr;
using automation::ServerError;

namespace {

bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

WriterSession::WriterSession(const Options& options)
    : m_display(haveDisplay())
    , m_slot(options, false) {}

bool WriterSession::wantDisplay() const {
    // An office on the screen may put up questions and warnings of its own, which no
    // interaction handler sees; a headless one cannot show anything. So the office gets the
    // screen only once the documents are to be shown.
    return m_display && m_visible;
}

WriterSession::~WriterSession() {
    quit();
}

std::shared_ptr<SupervisedOffice> WriterSession::office(const QString& failure) {
    if (const auto& current = m_slot.current(); !current || current->dead()) {
        // Whatever was open went with the office.
        m_open.clear();
        m_active.reset();
        m_activeState.reset();
    }
    return m_slot.office(failure, wantDisplay(), m_open.empty());
}

void WriterSession::quit() {
    m_active.reset();
    m_activeState.reset();
    auto open = std::move(m_open);
    m_open.clear();
    // Closing them first keeps the office from asking about any of them on terminate.
    m_slot.quit([open](Bridge&) {
        for (const auto& document : open) {
            try {
                closeComponent(document->component);
            } catch (const css::uno::Exception&) {
            }
            document->component.clear();
            document->frame.clear();
        }
    });
}

void WriterSession::setVisible(bool visible) {
    m_visible = visible;
    if (!m_display || m_slot.ended())
        return;
    if (m_open.empty()) {
        // Starts the office of the new kind now, so the first document need not wait for it.
        office(QStringLiteral("LibreOffice kann nicht angezeigt werden"));
        return;
    }
    const auto& current = m_slot.current();
    if (!current || current->dead() || !current->display())
        return;
    current->run(QStringLiteral("LibreOffice kann nicht angezeigt werden"),
                 [open = m_open, visible](Bridge&) {
                     for (const auto& document : open) {
                         if (document->component.is())
                             showFrame(document->component, visible);
                     }
                 });
}

void WriterSession::forget(const std::shared_ptr<LoadedDocument>& document) {
    std::erase(m_open, document);
    if (m_activeState == document) {
        m_active.reset();
        m_activeState.reset();
    }
}

void WriterSession::closed(const std::shared_ptr<SupervisedOffice>& office, const QString& path) {
    // The document just done readies an office that takes over: it loads what the run's
    // documents need, with every guard of a document the run opens.
    const LoadRequest request{fileUrl(path), true, {}, {}};
    m_slot.documentDone(office, wantDisplay(), m_open.empty(), [request](Bridge& bridge) {
        LoadedDocument document;
        loadDocument(bridge, request, document);
        closeComponent(document.component);
    });
}

DispatchPtr WriterSession::open(const QString& given) {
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
    auto state = std::make_shared<LoadedDocument>();
    state->path = path;
    // Where the office asks about the file with a window of its own, it found it damaged.
    const Call call{failure,
                    QStringLiteral("Die Datei ist beschädigt oder unvollständig (LibreOffice "
                                   "wollte fragen, ob es sie trotzdem laden soll)"),
                    {}};
    // The office would title a name that is not UTF-8 with its URL's escapes ("M%FCller").
    const QString title =
        util::hasForeignBytes(path) ? util::readablePath(util::fileNamePart(path)) : QString();
    const LoadRequest request{fileUrl(path), !m_visible || !office->display(), title, failure};
    office->run(call, [state, request](Bridge& c) { loadDocument(c, request, *state); });
    m_open.push_back(state);
    m_active = std::make_shared<Document>(weak_from_this(), office, state);
    m_activeState = state;
    return m_active;
}

DispatchPtr WriterSession::activeDocument() {
    if (!m_active)
        throw ServerError(QStringLiteral("Es ist kein Dokument geöffnet"));
    return m_active;
}

} // namespace office
