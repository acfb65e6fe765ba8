#include "office/writer/WarmUp.h"

#include "office/writer/DocumentLoader.h"
#include "office/writer/LoadedDocument.h"

#include <QFile>

#include <vector>

namespace office {

std::function<void(Bridge&)> WarmUp::task() {
    // Written once for the session: the office loads files, not resources.
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>();
        for (const char* name : {"Warmup.docx", "Warmup.doc"})
            QFile::copy(QStringLiteral(":/kolvent/warmup/") + QLatin1String(name),
                        m_folder->filePath(QLatin1String(name)));
    }
    std::vector<LoadRequest> requests;
    for (const char* name : {"Warmup.docx", "Warmup.doc"}) {
        const QString path = m_folder->filePath(QLatin1String(name));
        if (QFile::exists(path))
            requests.push_back(openRequest(path, true));
    }
    return [requests](Bridge& bridge) {
        for (const LoadRequest& request : requests) {
            LoadedDocument document;
            try {
                loadDocument(bridge, request, document);
                closeLoaded(document);
            } catch (...) {
                // Only a help: the run's own first document then costs what it always did.
            }
        }
    };
}

} // namespace office
