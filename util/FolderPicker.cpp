/*
 * Remembers a chosen folder between calls and hands it to the next chooser from inside that
 * chooser's notification callback.
 */
#include "util/FolderPicker.h"

#include <utility>

namespace util {

FolderPicker::FolderPicker(FolderBrowser& browser)
    : m_browser(browser) {}

QString FolderPicker::SelectFolder(QObject* Owner, const QString& Title) {
    const QString result = m_browser.browse(
        Owner, Title, [this](FolderBrowserWindow& window) { BrowseCallback(window); });
    if (!result.isEmpty())
        m_lastFolder = result;
    return result;
}

void FolderPicker::BrowseCallback(FolderBrowserWindow& window) {
    if (m_lastFolder.isEmpty())
        return;
    // Emptied before setSelection, so a notification raised from within that call returns at the
    // check above.
    const QString text = std::exchange(m_lastFolder, QString());
    window.setSelection(text);
}

} // namespace util
