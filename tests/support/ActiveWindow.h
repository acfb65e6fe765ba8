#pragma once

#include <QApplication>
#include <QWidget>

// Makes a widget the application's active window (none with nullptr), as the window manager does
// when the user clicks a window or turns to another program. A Wayland client may not activate
// itself and the offscreen platform has no window manager, so Qt's own idea of the active window
// is set directly; newer Qt only deprecates that call, with no replacement for this use.
inline void setActiveWindowForTest(QWidget* window) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}
