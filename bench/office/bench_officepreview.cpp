// The preview run from the main window over three long documents (bench_officepreview
// [paragraphs=28800], about 600 pages): how long the user waits from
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
#include <cstdlib>
#include <vector>

namespace {

// Paragraphs of each document unless the first argument says otherwise.
constexpr int defaultParagraphs = 28800;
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
    const int paragraphs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultParagraphs;
    framework::Application::installGermanTranslations(app);
    // The office shows its windows there; the bench's own stay offscreen.
    qputenv("DISPLAY", display);
    QTemporaryDir dir;
    QStringList sources;
    // Written as Word writes them, a paragraph each: text handed to the office in one piece
    // becomes a single paragraph of as many lines, which it lays out many times slower.
    for (int i = 1; i <= 3; ++i) {
        sources << dir.filePath(QStringLiteral("Handbuch %1.docx").arg(i));
        officetest::WordXml document;
        for (int p = 0; p < paragraphs; ++p)
            document.body += officetest::paragraph(
                QStringLiteral("Handbuch %1, Absatz %2: Sehr geehrte Damen und Herren, "
                               "hiermit erhalten Sie die Unterlagen.")
                    .arg(i)
                    .arg(p));
        officetest::writeFile(sources.last(), officetest::docx(document));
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
        std::printf(" (goal <= 0.2 s)\n");
        std::fflush(stdout);
    }
    std::printf("(%d paragraphs per document; %d s looked at each preview)\n", paragraphs,
                readingMs / 1000);
    return 0;
}
