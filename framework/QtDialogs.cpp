#include "framework/QtDialogs.h"

#include "util/PathBytes.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace framework {

namespace {

QString qtFilter(const FileFilter& f) {
    const QString details = QStringLiteral("(%1)").arg(f.pattern);
    return f.text.endsWith(details) ? f.text : f.text + u' ' + details;
}

} // namespace

std::optional<OpenFileResult> QtDialogs::openFile(QWidget* owner, const OpenFileRequest& request) {
    QFileDialog dialog(owner, request.title);
    // Qt's own dialog everywhere, so the texts are the same German ones on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted, existing or not: whether the word processor can use it shows in a run.
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& f : request.filters)
        filters << qtFilter(f);
    dialog.setNameFilters(filters);

    // "*.*" means every name on the original platform, names without a dot included; Qt's model
    // would take the dot literally.
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto applyAllFiles = [&](const QString& selected) {
        const int i = filters.indexOf(selected);
        if (model && i >= 0 && request.filters[i].pattern == QLatin1String("*.*"))
            model->setNameFilters({QStringLiteral("*")});
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, applyAllFiles);

    if (request.filterIndex >= 0 && request.filterIndex < filters.size()) {
        dialog.selectNameFilter(filters[request.filterIndex]);
        applyAllFiles(filters[request.filterIndex]);
    }
    const QString offered = util::qtSpelling(request.fileName);
    if (!offered.isEmpty())
        dialog.selectFile(offered);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt's text loses the bytes of a name that are not UTF-8; the folder still has them. The last
    // choice confirmed as offered is exactly that file, even where others look alike to Qt.
    return OpenFileResult{
        util::pathFromQtText(dialog.selectedFiles().constFirst(), request.fileName),
        static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

void QtDialogs::error(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

Answer QtDialogs::confirm(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, owner);
    // One role for both, so that no desktop's button order can put "&Nein" first.
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    // Qt would make "&Nein" the escape button; Escape and the close box must not answer "Nein".
    QPushButton* closed = box.addButton(QStringLiteral("closed"), QMessageBox::RejectRole);
    closed->hide();
    box.setEscapeButton(closed);

    // Centred on the work area of the monitor, not on the owner.
    box.adjustSize();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }

    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Closed;
}

} // namespace framework
