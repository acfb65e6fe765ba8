#pragma once

#include "util/FolderPicker.h"

namespace framework {

// The folder chooser as the user sees it: Qt's own file dialog showing folders only, with the
// title above the folder view.
class QtFolderBrowser final : public util::FolderBrowser {
public:
    QString browse(QObject* owner, const QString& title,
                   const std::function<void(util::FolderBrowserWindow&)>& notify) override;
};

} // namespace framework
