#include "office/writer/Failure.h"

#include <cerrno>

namespace office {

QString folderFailure(const QString& folder, int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner %1 existiert nicht (mehr)").arg(quoted(folder));
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Schreibberechtigung für den Ordner %1").arg(quoted(folder));
    case EROFS:
        return QStringLiteral("Der Ordner %1 liegt auf einem schreibgeschützten Datenträger")
            .arg(quoted(folder));
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger des Ordners %1 ist nicht genug Platz frei")
            .arg(quoted(folder));
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EIO:
        return QStringLiteral("Der Datenträger des Ordners %1 meldet einen Lese- oder "
                              "Schreibfehler")
            .arg(quoted(folder));
    default:
        return QStringLiteral("In den Ordner %1 kann nicht geschrieben werden").arg(quoted(folder));
    }
}

} // namespace office
