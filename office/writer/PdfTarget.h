#pragma once

#include <QByteArray>
#include <QString>

namespace office {

// Where an export writes first: a temporary file beside the target, which replaces the target
// only once it is a complete PDF, so a failure never leaves a broken file or costs an older one.
class PdfTarget {
public:
    // Creates the temporary file; throws ServerError "<failure>: <plain reason>".
    PdfTarget(const QString& target, const QString& failure);
    // Removes the temporary file unless it became the target.
    ~PdfTarget();

    PdfTarget(const PdfTarget&) = delete;
    PdfTarget& operator=(const PdfTarget&) = delete;

    const QString& tempPath() const { return m_tempPath; }
    // Replaces the target with what was written; throws when that is no PDF or cannot move.
    void commit();
    // Why the office could not write the file, found out afterwards: the folder is gone, not
    // writable, or its disk has not even room for expected bytes (what the PDF might need).
    // The office's own report does not say so plainly.
    QString writeFailure(qint64 expected) const;

private:
    QString m_target;
    QString m_folder;
    QString m_failure;
    QByteArray m_temp;
    QString m_tempPath;
    bool m_committed = false;
};

} // namespace office
