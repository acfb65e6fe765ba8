#pragma once

#include "framework/Dialogs.h"

#include <optional>

namespace framework {

// A file-open dialog that remembers the confirmed path and filter for its next use; a cancelled
// use changes neither.
class OpenDialog {
public:
    OpenDialog(Dialogs& dialogs, QString title, QList<FileFilter> filters);

    // Shows the dialog; the chosen full path, or nothing on cancel.
    std::optional<QString> execute(QWidget* owner);

    const QString& title() const { return m_request.title; }
    const QList<FileFilter>& filters() const { return m_request.filters; }
    const QString& fileName() const { return m_request.fileName; }
    int filterIndex() const { return m_request.filterIndex; }

private:
    Dialogs& m_dialogs;
    OpenFileRequest m_request;
};

} // namespace framework
