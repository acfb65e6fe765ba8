// The yardstick of the start-up benchmark: a plain Qt window with the program's caption, its
// size and one label where the program has its first.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kolvent V 2.0"));
    window.resize(477, 361);
    QLabel label(QStringLiteral("ausgewählte Dateien:"), &window);
    label.move(8, 8);
    window.show();
    return app.exec();
}
