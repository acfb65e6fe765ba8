#pragma once

#include "util/PathBytes.h"

#include <QString>

namespace office {

// A path as the failure texts show it.
inline QString quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(util::readablePath(path));
}

// What a failed file operation in folder means to the user, from its errno.
QString folderFailure(const QString& folder, int error);

} // namespace office
