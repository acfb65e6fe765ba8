#pragma once

#include <QSet>
#include <QString>

// The run's own output names: a later document whose PDF this run already wrote (written holds
// their absolute paths) gets its full file name plus ".pdf", so the run never overwrites its own
// output.
QString pdfPathFor(const QString& Path, const QSet<QString>& written);
