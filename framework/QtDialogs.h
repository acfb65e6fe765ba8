#pragma once

#include "framework/Dialogs.h"

namespace framework {

// The dialogs as the user sees them, built from Qt's own.
class QtDialogs final : public Dialogs {
public:
    std::optional<OpenFileResult> openFile(QWidget* owner, const OpenFileRequest& request) override;
    void error(QWidget* owner, const QString& caption, const QString& text) override;
    Answer confirm(QWidget* owner, const QString& caption, const QString& text) override;
};

} // namespace framework
