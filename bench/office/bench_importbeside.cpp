// The folder import while the further offices start: the main window on the real office, two
// documents listed (which starts the further offices and warms them up), then at once the
// "< Ordner wählen" import of 10,000 documents; against the same import where the session has
// one office and nothing starts. bench_importbeside [offices]: the further offices' row with
// that many offices.
#include "TestWindow.h"
#include "util/Tree.h"

#include "framework/Application.h"
#include "office/calls/OfficeCount.h"
#include "office/writer/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double importBeside(int offices, const QString& tree) {
    TestWindow t([offices](automation::Registry& registry) {
        office::Options options;
        options.offices = offices;
        office::registerServer(registry, options);
    });
    t.window->show();
    // The first office is up, as it is when a user has found the folder to choose.
    QTest::qWait(1500);
    t.window->AddFile(QStringLiteral("/nirgends/Vorab 1.docx"));
    t.window->AddFile(QStringLiteral("/nirgends/Vorab 2.docx"));
    // The session is told now; the offices start while the import runs.
    QCoreApplication::processEvents();
    t.browser.answers = {tree};
    QElapsedTimer timer;
    timer.start();
    t.click("BtOrdnerDazu");
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (t.window->paths().size() != 10002)
        qFatal("the import listed %lld", static_cast<long long>(t.window->paths().size()));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::Application::installGermanTranslations(app);
    const int requested = argc > 1 ? std::max(0, std::atoi(argv[1])) : 0;
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::makeTree(dir.path()))
        qFatal("cannot make the tree");
    bench::findNames(dir.path(), {QStringLiteral("*.doc")});
    std::vector<double> alone, beside;
    // In turn, so that what else the machine does meets both alike.
    for (int round = 0; round < 5; ++round) {
        alone.push_back(importBeside(1, dir.path()));
        beside.push_back(importBeside(requested, dir.path()));
    }
    std::printf("folder import, one office:             %.1f ms (median of 5)\n",
                bench::median(alone));
    std::printf("folder import, %d offices starting:     %.1f ms (median of 5)\n",
                office::officeCount(requested), bench::median(beside));
    std::printf("ratio:                                 %.2f\n",
                bench::median(beside) / bench::median(alone));
    return 0;
}
