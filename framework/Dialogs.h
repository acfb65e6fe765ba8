#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace framework {

struct FileFilter {
    QString text;    // as shown, e.g. "Word Dateien (*.docx)"
    QString pattern; // e.g. "*.docx"; "*.*" matches every name, as on the original platform
};

struct OpenFileRequest {
    QString title;
    QList<FileFilter> filters;
    QString fileName; // fills the file-name field; may be a full path
    int filterIndex = 0;
};

struct OpenFileResult {
    QString path;
    int filterIndex = 0;
};

enum class Answer { Yes, No, Closed };

// The modal dialogs the windows use, behind one seam so that tests can script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A file-open dialog; nothing on cancel.
    virtual std::optional<OpenFileResult> openFile(QWidget* owner,
                                                   const OpenFileRequest& request) = 0;

    // The framework's error report: error icon, one OK button.
    virtual void error(QWidget* owner, const QString& caption, const QString& text) = 0;

    // A confirmation with the information icon and the buttons "&Ja" (default) and "&Nein".
    // Escape or the close box give Closed.
    virtual Answer confirm(QWidget* owner, const QString& caption, const QString& text) = 0;
};

} // namespace framework
