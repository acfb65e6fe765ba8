/*
 * Picks a PDF name in the source document's folder, checking candidates against the run's own set
 * only, not the disk.
 */
#include "forms/run/PdfNames.h"

#include "util/FileNames.h"
#include "util/PathBytes.h"

QString pdfPathFor(const QString& Path, const QSet<QString>& written) {
    const QString folder = util::folderPart(Path);
    QString Out = folder + util::FileBaseName(Path) + QStringLiteral(".pdf");
    auto taken = [&](const QString& p) { return written.contains(util::absolutePath(p)); };
    if (!taken(Out))
        return Out;
    const QString stem = folder + util::fileNamePart(Path);
    Out = stem + QStringLiteral(".pdf");
    // The last resort numbers from 2: "stem (2).pdf", then "stem (3).pdf".
    for (int n = 2; taken(Out); ++n)
        Out = stem + QStringLiteral(" (%1).pdf").arg(n);
    return Out;
}
