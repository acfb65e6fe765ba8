#include "framework/QtFolderBrowser.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <vector>

namespace framework {

namespace {

class Window final : public util::FolderBrowserWindow {
public:
    explicit Window(QFileDialog& dialog)
        : m_dialog(dialog) {}
    void setSelection(const QString& path) override { m_dialog.setDirectory(path); }

private:
    QFileDialog& m_dialog;
};

// Qt's dialog has no place for a text above its view; a row is added on top of its grid instead.
// Without the expected grid the title stays in the window's title bar only.
void showTitleAboveView(QFileDialog& dialog, const QString& title) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    struct Cell {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Cell> cells;
    for (int i = grid->count() - 1; i >= 0; --i) {
        Cell cell{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(i, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
        cell.item = grid->takeAt(i);
        cells.push_back(cell);
    }
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        grid->addItem(it->item, it->row + 1, it->column, it->rowSpan, it->columnSpan);

    auto* label = new QLabel(title, &dialog);
    label->setObjectName(QStringLiteral("folderBrowserTitle"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0, 1, qMax(1, grid->columnCount()));
}

} // namespace

QString QtFolderBrowser::browse(QObject* owner, const QString& title,
                                const std::function<void(util::FolderBrowserWindow&)>& notify) {
    QFileDialog dialog(qobject_cast<QWidget*>(owner), title);
    // Qt's own dialog everywhere, so the texts are the same German ones on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    showTitleAboveView(dialog, title);

    Window window(dialog);
    // The chooser reports once it is on screen, before the user can act in it.
    QTimer::singleShot(0, &dialog, [&] {
        if (notify)
            notify(window);
    });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace framework
