// The program's three windows at once, for a screen reader's view of them over AT-SPI
// (tests/atspi_windows.py): the main window, the progress window and the question.
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "framework/Application.h"
#include "framework/QtDialogs.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    framework::Application::installGermanTranslations(app);
    TestWindow t;
    t.window->show();
    TfrmWordWait wait(t.window.get());
    wait.showCentred();
    framework::QtDialogs dialogs;
    QTimer::singleShot(0, [&] {
        dialogs.confirm(t.window.get(), QStringLiteral("Bestätigen"),
                        QStringLiteral("Weitermachen?"));
        QApplication::quit();
    });
    return app.exec();
}
