// The preview run from the main window over three long documents: how long the user waits from
// answering "Ja" until the next document's preview is there, with one office and with the next
// document loading in a second office while the user looks at the current one. Needs an X
// display (KOLVENT_TEST_DISPLAY or DISPLAY).

#include "OfficeTestSupport.h"
#include "TestWindow.h"

#include "framework/Application.h"
#include "office/writer/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int pages = 600;
// How long the user looks at each preview before answering.
constexpr int readingMs = 4000;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray display = qEnvironmentVariableIsEmpty("KOLVENT_TEST_DISPLAY")
                                   ? qgetenv("DISPLAY")
                                   : qgetenv("KOLVENT_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr, "no X display (set KOLVENT_TEST_DISPLAY or DISPLAY)\n");
        return 1;
    }
    QApplication app(argc, argv);
    framework::Application::installGermanTranslations(app);
    // The office shows its windows there; the bench's own stay offscreen.
    qputenv("DISPLAY", display);
    QTemporaryDir dir;
    QStringList sources;
    {
        officetest::DocumentMaker maker;
        for (int i = 1; i <= 3; ++i) {
            sources << dir.filePath(QStringLiteral("Handbuch %1.docx").arg(i));
            maker.writeLong(sources.last(), pages, QStringLiteral("Ende %1").arg(i));
        }
    }
    for (const int offices : {1, 2}) {
        TestWindow window([offices](automation::Registry& r) {
            office::Options options;
            options.offices = offices;
            office::registerServer(r, options);
        });
        for (const QString& source : sources)
            window.window->AddFile(source);
        QElapsedTimer clock;
        std::vector<double> waits; // from the answer to the next question, seconds
        double first = 0;
        qint64 answered = -1;
        window.dialogs.confirmAnswers = {framework::Answer::Yes, framework::Answer::Yes,
                                         framework::Answer::No};
        window.dialogs.duringConfirm = [&] {
            // The question comes once the preview is there.
            if (answered < 0)
                first = double(clock.nsecsElapsed()) / 1e9;
            else
                waits.push_back(double(clock.nsecsElapsed() - answered) / 1e9);
            QThread::msleep(readingMs);
            answered = clock.nsecsElapsed();
        };
        clock.start();
        window.click("btVorschau");
        if (!window.dialogs.errors.isEmpty())
            qFatal("the preview run failed: %s", qPrintable(window.dialogs.errors.first().text));
        std::printf("%d office%s: first preview after %.2f s; from \"Ja\" to the next preview:",
                    offices, offices > 1 ? "s" : " ", first);
        for (const double w : waits)
            std::printf(" %.2f s", w);
        std::printf(" (goal <= 1 s)\n");
    }
    std::printf("(%d pages per document, %d s looked at each preview)\n", pages, readingMs / 1000);
    return 0;
}
