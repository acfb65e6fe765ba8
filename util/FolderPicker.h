#pragma once

#include <QString>

#include <functional>

class QObject;

namespace util {

// The chooser while it is open, as far as the picker steers it.
class FolderBrowserWindow {
public:
    virtual ~FolderBrowserWindow() = default;
    // Selects the folder at path in the chooser.
    virtual void setSelection(const QString& path) = 0;
};

// The platform's folder chooser, behind a seam so that tests can script it.
class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;
    // Shows a modal folder chooser owned by owner with title above its folder view; calls notify
    // with the chooser whenever it reports (at least once, when it first reports, before the user
    // can choose). Returns the chosen folder's path, or empty on cancel or a choice without a path.
    virtual QString browse(QObject* owner, const QString& title,
                           const std::function<void(FolderBrowserWindow&)>& notify) = 0;
};

// Asks for a folder, opening each chooser at the folder picked last.
class FolderPicker {
public:
    explicit FolderPicker(FolderBrowser& browser);

    // The chosen folder's path, empty on cancel. No length limit is imposed.
    QString SelectFolder(QObject* Owner, const QString& Title);

    // The folder to preselect in the next chooser; empty when there is none.
    const QString& LastFolder() const { return m_lastFolder; }

    // Preselects LastFolder in window and forgets it, so that only a chooser's first notification
    // selects and a cancelled chooser leaves nothing for the next.
    void BrowseCallback(FolderBrowserWindow& window);

private:
    FolderBrowser& m_browser;
    QString m_lastFolder;
};

} // namespace util
