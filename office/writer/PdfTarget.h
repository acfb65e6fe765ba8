#pragma once

#include "util/Leftover.h"

#include <QByteArray>
#include <QString>

namespace office {

// Where an export writes: a file in the office's own session folder, which replaces the target
// only once it is a complete PDF on the disk, so a failure never leaves a broken file or costs
// an older one. Nothing of the office's own (it saves through temporary files beside what it
// writes) ever lands beside the user's documents. Where the PDF cannot move in one step, it
// goes through a temporary file beside the target whose name says which program made it:
// should that program end without removing it, the next run into the folder does.
class PdfTarget {
public:
    // Creates the files; throws ServerError "<failure>: <plain reason>".
    PdfTarget(const QString& target, const QString& failure, const QString& privateFolder);
    // Removes the files unless the export became the target.
    ~PdfTarget();

    PdfTarget(const PdfTarget&) = delete;
    PdfTarget& operator=(const PdfTarget&) = delete;

    // Where the office writes the PDF.
    const QString& exportPath() const { return m_exportPath; }
    // The office wrote the PDF to path (in its own folder) already; that file goes with this one.
    void adoptExport(const QString& path);
    // Replaces the target with what was written; throws when that is no PDF or cannot move.
    void commit();
    // Why the office could not write the file, found out afterwards: its folder has not even
    // room for expected bytes (what the PDF might need). The office's own report does not say
    // so plainly.
    QString writeFailure(qint64 expected) const;

private:
    void copyToTemporary(int from);

    QString m_target;
    QString m_folder;
    QString m_failure;
    QByteArray m_temp;
    QByteArray m_export;
    QString m_exportPath;
    bool m_committed = false;
    util::Leftover m_leftover;
};

} // namespace office
