#include "office/writer/WarmUp.h"

#include "automation/Error.h"
#include "office/process/SessionFolder.h"
#include "office/writer/DocumentLoader.h"
#include "util/Leftover.h"

#include <QDir>
#include <QFile>

#include <mutex>

namespace office {

struct WarmUp::Files {
    std::once_flag written;
    // The office loads files, not resources; they live in a session folder of their own, which
    // a later start removes should this program not get to it.
    QString folder;
    util::Leftover leftover;
    std::vector<QString> paths;

    void write() {
        try {
            folder = makeSessionFolder(QStringLiteral("Aufwärmen"));
        } catch (const automation::ServerError&) {
            return;
        }
        leftover.set({0, {}, QFile::encodeName(folder)});
        for (const char* name : {"Warmup.docx", "Warmup.doc"}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(name);
            if (QFile::copy(QStringLiteral(":/kolvent/warmup/") + QLatin1String(name), path))
                paths.push_back(path);
        }
    }

    ~Files() {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
};

WarmUp::WarmUp()
    : m_files(std::make_shared<Files>()) {}

WarmUp::~WarmUp() = default;

std::function<void(Bridge&)> WarmUp::task() const {
    return [files = m_files](Bridge& bridge) {
        std::call_once(files->written, [&] { files->write(); });
        for (const QString& path : files->paths) {
            try {
                loadAndClose(bridge, openRequest(path, true));
            } catch (...) {
                // Only a help: the run's own first document then costs what it always did.
            }
        }
    };
}

} // namespace office
