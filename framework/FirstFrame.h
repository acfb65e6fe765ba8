#pragma once

#include <QIcon>
#include <QObject>

#include <functional>

class QWidget;

namespace framework {

// Runs work once window has drawn its first frame, when control is back in the event loop:
// for what the first frame does not show, so that the window is on the screen sooner.
void afterFirstFrame(QWidget* window, std::function<void()> work);

// The program's window icon, set once the main window has drawn its first frame (the icon's
// pictures are decoded for the window manager as it is set), or at once when another window
// comes first: a message shown before the main window has it as before.
class DeferredWindowIcon final : public QObject {
public:
    explicit DeferredWindowIcon(std::function<QIcon()> icon);
    void setMainWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    std::function<QIcon()> m_icon;
    QWidget* m_main = nullptr;
    bool m_done = false;
};

} // namespace framework
