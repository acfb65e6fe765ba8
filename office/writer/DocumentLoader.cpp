#include "office/writer/DocumentLoader.h"

#include "automation/Error.h"
#include "office/corrections/Corrections.h"
#include "office/writer/AbortHandler.h"
#include "office/writer/Components.h"
#include "office/writer/Failure.h"
#include "util/FileNames.h"
#include "util/PathBytes.h"

#include <future>

namespace office {

using automation::ServerError;
template <class T> using Ref = css::uno::Reference<T>;

namespace {

QString openFailure(const QString& path) {
    return QStringLiteral("Das Dokument %1 kann nicht geöffnet werden").arg(quoted(path));
}

} // namespace

LoadRequest openRequest(const QString& path, bool hidden) {
    // The office would title a name that is not UTF-8 with its URL's escapes ("M%FCller").
    const QString title =
        util::hasForeignBytes(path) ? util::readablePath(util::fileNamePart(path)) : QString();
    return LoadRequest{fileUrl(path), hidden, title, openFailure(path)};
}

Call openCall(const QString& path) {
    // Where the office asks about the file with a window of its own, it found it damaged.
    return Call{openFailure(path),
                QStringLiteral("Die Datei ist beschädigt oder unvollständig (LibreOffice "
                               "wollte fragen, ob es sie trotzdem laden soll)"),
                {}};
}

void loadDocument(Bridge& c, const LoadRequest& request, LoadedDocument& document) {
    auto fail = [&](const QString& reason) {
        return ServerError(request.failure + QStringLiteral(": ") + reason);
    };
    rtl::Reference<AbortHandler> handler(new AbortHandler);
    const Ref<css::task::XInteractionHandler> interaction(handler.get());
    const auto arguments = properties({
        property("Hidden", css::uno::Any(request.hidden)),
        property("ReadOnly", css::uno::Any(true)),
        property("MacroExecutionMode", css::uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", css::uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
        property("InteractionHandler", css::uno::Any(interaction)),
    });
    const QString encrypted = QStringLiteral("Das Dokument ist kennwortgeschützt");
    const QString unreadable = QStringLiteral("Die Datei ist beschädigt oder unvollständig");
    // Read beside the load, which it needs nothing of, so that the run does not wait for it.
    auto dropped =
        std::async(std::launch::async, [&c, url = request.url] { return droppedSettings(c, url); });
    Ref<css::lang::XComponent> component;
    try {
        component = Ref<css::frame::XComponentLoader>(c.desktop(), css::uno::UNO_QUERY_THROW)
                        ->loadComponentFromURL(request.url, OUString("_blank"), 0, arguments);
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
    const Ref<css::frame::XModel> model(component, css::uno::UNO_QUERY);
    if (model.is()) {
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
    // Each question to the office is a round trip: the title only where there is one to set.
    if (!request.title.isEmpty()) {
        if (const Ref<css::frame::XTitle> titled{component, css::uno::UNO_QUERY}; titled.is())
            titled->setTitle(toOU(request.title));
    }
    document.component = component;
    document.frame = frameOf(model);
    const bool docx =
        filter.startsWith("MS Word 2007") || filter.startsWith("Office Open XML Text");
    DroppedSettings settings = dropped.get();
    // A Word package whose settings the office failed to read beside the load gets a second
    // reading now, on its own: without it the corrections would take the import's word.
    if (docx && !settings.read)
        settings = droppedSettings(c, request.url);
    correct(JustLoaded{c, component, document.frame, docx, settings});
}

void loadAndClose(Bridge& bridge, const LoadRequest& request) {
    LoadedDocument document;
    loadDocument(bridge, request, document);
    closeLoaded(document);
}

} // namespace office
