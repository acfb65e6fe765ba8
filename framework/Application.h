#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <memory>

namespace framework {

// The program's application object: the Qt application, Qt's own texts in German, and the title
// that error reports carry.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const QString& title() const { return m_title; }

    // Runs the message loop until the main window closes.
    int run();

    // Handles every pending message, then returns.
    static void processMessages();

    // The title derived from an executable's path: its file name up to the first ".", every
    // character after the first in lower case.
    static QString titleFromExecutable(const QString& path);

    // Loads Qt's German translations into the running application, whatever the user's locale.
    static void installGermanTranslations(QCoreApplication& app);

private:
    std::unique_ptr<QApplication> m_app;
    QString m_title;
};

} // namespace framework
