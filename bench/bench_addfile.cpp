// Time per AddFile into the real main window, for two list sizes: it must not grow with the list.
#include "TestWindow.h"

#include "framework/Application.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace {

double perAddMicroseconds(int count) {
    TestWindow t(TestWindow::Word::None);
    t.window->show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        t.window->AddFile(
            QStringLiteral("/home/u/Archiv/%1/Dokument Nr %2.docx").arg(i % 97).arg(i));
    QCoreApplication::processEvents();
    const double us = timer.nsecsElapsed() / 1000.0 / count;
    if (t.window->paths().size() != count)
        qFatal("list holds %lld entries, expected %d", qlonglong(t.window->paths().size()), count);
    return us;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::Application::installGermanTranslations(app);
    QTextStream out(stdout);
    const double small = perAddMicroseconds(10000);
    const double large = perAddMicroseconds(100000);
    out << QStringLiteral("AddFile, 10000 paths:  %1 us per add\n").arg(small, 0, 'f', 2);
    out << QStringLiteral("AddFile, 100000 paths: %1 us per add\n").arg(large, 0, 'f', 2);
    out << QStringLiteral("growth factor (100000 vs 10000): %1\n").arg(large / small, 0, 'f', 2);
    return 0;
}
