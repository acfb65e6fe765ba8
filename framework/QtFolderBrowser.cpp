#include "framework/QtFolderBrowser.h"

#include "util/PathBytes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace framework {

namespace {

// Qt neither lists nor accepts a folder whose name is not UTF-8 (it looks for the name as it
// spells it and finds nothing), so the chooser takes such a folder itself when it is named in the
// name field: typed as the program shows it, or preselected.
class FolderDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The chosen folder as the file system's bytes; empty until confirmed.
    QString chosen;

    // Puts a folder Qt cannot open into the name field, relative to the nearest folder it can.
    void preselect(const QString& path) {
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        QString reachable = QStringLiteral("/");
        for (const QString& part : parts) {
            if (util::hasForeignBytes(part))
                break;
            reachable += part + u'/';
        }
        setDirectory(reachable);
        m_preselected = path;
        // Written directly: selectFile leaves the field alone once it has the focus.
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QDir::cleanPath(util::qtSpelling(path)).mid(reachable.size()));
    }

    // Qt greys its confirm button for a folder it cannot find, whenever it looks again; for such
    // a folder named in the field it is lit again.
    void letForeignFoldersBeConfirmed() {
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        m_confirm = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!name || !m_confirm)
            return;
        m_confirm->installEventFilter(this);
        // After Qt's own look at the text, which was connected first.
        connect(name, &QLineEdit::textChanged, this, [this] { lightConfirm(); });
    }

    void accept() override {
        const QStringList files = selectedFiles();
        const QString path = files.isEmpty() ? QString() : named(files.first());
        if (util::hasForeignBytes(path) && util::pathStatus(path).isFolder) {
            chosen = path;
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !files.isEmpty())
            chosen = path;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_confirm && event->type() == QEvent::EnabledChange &&
            !m_confirm->isEnabled()) {
            const auto light = [this] { lightConfirm(); };
            QMetaObject::invokeMethod(this, light, Qt::QueuedConnection);
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QString named(const QString& text) const { return util::pathFromQtText(text, m_preselected); }

    void lightConfirm() {
        if (!m_confirm || m_confirm->isEnabled())
            return;
        const QStringList files = selectedFiles();
        const QString path = files.isEmpty() ? QString() : named(files.first());
        if (util::hasForeignBytes(path) && util::pathStatus(path).isFolder)
            m_confirm->setEnabled(true);
    }

    QString m_preselected;
    QPushButton* m_confirm = nullptr;
};

class Window final : public util::FolderBrowserWindow {
public:
    explicit Window(FolderDialog& dialog)
        : m_dialog(dialog) {}
    void setSelection(const QString& path) override {
        if (util::hasForeignBytes(path))
            m_dialog.preselect(path);
        else
            m_dialog.setDirectory(path);
    }

private:
    FolderDialog& m_dialog;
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
    FolderDialog dialog(qobject_cast<QWidget*>(owner), title);
    // Qt's own dialog everywhere, so the texts are the same German ones on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    showTitleAboveView(dialog, title);
    dialog.letForeignFoldersBeConfirmed();

    Window window(dialog);
    // The chooser reports once it is on screen, before the user can act in it.
    QTimer::singleShot(0, &dialog, [&] {
        if (notify)
            notify(window);
    });

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen;
}

} // namespace framework
