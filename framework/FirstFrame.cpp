/*
 * Puts work off until a window has painted, by way of event filters. afterFirstFrame hangs a
 * one-shot watcher on the window, whose first paint event queues the work. DeferredWindowIcon uses
 * that for the main window and also watches the whole application, so whichever comes first, that
 * queued call or another window's show, sets the icon.
 */
#include "framework/FirstFrame.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace framework {

namespace {

class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> work)
        : QObject(window)
        , m_work(std::move(work)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Further paints can come before deleteLater takes effect; still watching, they would
            // queue the moved-from m_work.
            watched->removeEventFilter(this);
            // After the paint has returned and its frame gone to the screen.
            QTimer::singleShot(0, watched, std::move(m_work));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void afterFirstFrame(QWidget* window, std::function<void()> work) {
    new FirstFrameWatch(window, std::move(work));
}

} // namespace framework

namespace framework {

DeferredWindowIcon::DeferredWindowIcon(std::function<QIcon()> icon)
    : m_icon(std::move(icon)) {
    qApp->installEventFilter(this);
}

void DeferredWindowIcon::setMainWindow(QWidget* window) {
    m_main = window;
    afterFirstFrame(window, [this] { apply(); });
}

bool DeferredWindowIcon::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != m_main && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        apply();
    return false;
}

void DeferredWindowIcon::apply() {
    if (m_done)
        return;
    // Set before m_icon runs, so the later of the two triggers does nothing.
    m_done = true;
    qApp->removeEventFilter(this);
    QApplication::setWindowIcon(m_icon());
}

} // namespace framework
