// The yardstick of the start-up benchmark: a bare Qt window with the program's caption.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kolvent V 2.0"));
    window.resize(477, 361);
    window.show();
    return app.exec();
}
