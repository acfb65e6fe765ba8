/*
 * Keeps one request across uses and writes each confirmed answer into it, so the next dialog
 * starts from there.
 */
#include "framework/OpenDialog.h"

#include <utility>

namespace framework {

OpenDialog::OpenDialog(Dialogs& dialogs, QString title, QList<FileFilter> filters)
    : m_dialogs(dialogs) {
    m_request.title = std::move(title);
    m_request.filters = std::move(filters);
}

std::optional<QString> OpenDialog::execute(QWidget* owner) {
    auto result = m_dialogs.openFile(owner, m_request);
    if (!result)
        return std::nullopt;
    m_request.fileName = result->path;
    // An index outside the filters, such as -1, leaves the remembered one standing.
    if (result->filterIndex >= 0 && result->filterIndex < m_request.filters.size())
        m_request.filterIndex = result->filterIndex;
    return result->path;
}

} // namespace framework
