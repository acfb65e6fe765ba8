#include "office/writer/WarmUp.h"

#include "office/writer/DocumentLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <mutex>

namespace office {

struct WarmUp::Files {
    std::once_flag written;
    // The office loads files, not resources.
    std::unique_ptr<QTemporaryDir> folder;
    std::vector<QString> paths;

    void write() {
        folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            return;
        for (const char* name : {"Warmup.docx", "Warmup.doc"}) {
            const QString path = folder->filePath(QLatin1String(name));
            if (QFile::copy(QStringLiteral(":/kolvent/warmup/") + QLatin1String(name), path))
                paths.push_back(path);
        }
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
