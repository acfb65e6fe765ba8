/*
 * Builds a main window whose dialogs, clock, desktop, folder chooser and word processor are all
 * scripted, and gives tests short ways to press its buttons and read its list. The servers have to
 * be in the registry before the window is built, because it asks for its word session while it is
 * being constructed.
 */
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "forms/TypeAheadListBox.h"

#include <QTest>

namespace {

class RecordingWindow final : public util::FolderBrowserWindow {
public:
    void setSelection(const QString& path) override { selected = path; }
    QString selected;
};

} // namespace

QString
ScriptedFolderBrowser::browse(QObject*, const QString& title,
                              const std::function<void(util::FolderBrowserWindow&)>& notify) {
    titles << title;
    RecordingWindow window;
    notify(window);
    notify(window); // a later report must not select again
    preselections << window.selected;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

TestWindow::TestWindow(Word kind) {
    if (kind == Word::Scripted)
        word.registerIn(objects);
    window = std::make_unique<TfrmHaupt>(
        HauptServices{dialogs, errors, clock, objects, folders, desktop});
}

TestWindow::TestWindow(const std::function<void(automation::Registry&)>& fill) {
    fill(objects);
    window = std::make_unique<TfrmHaupt>(
        HauptServices{dialogs, errors, clock, objects, folders, desktop});
}

// The window is declared last and so destroyed first, while the scripted word can still take its
// Quit.
TestWindow::~TestWindow() = default;

// Finds the button by its object name; the result is null when there is none.
QPushButton* TestWindow::button(const char* name) const {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
}

void TestWindow::click(const char* name) const {
    QTest::mouseClick(button(name), Qt::LeftButton);
}

QStringList TestWindow::items() const {
    QStringList names;
    for (int i = 0; i < window->ListBoxDatei->count(); ++i)
        names << window->ListBoxDatei->item(i)->text();
    return names;
}

TfrmWordWait* visibleProgressWindow(const TfrmHaupt& window) {
    // A progress window that was closed can still be a child of the main window, so visibility
    // decides, not existence.
    for (auto* p : window.findChildren<TfrmWordWait*>())
        if (p->isVisible())
            return p;
    return nullptr;
}
