// A PDF run from the main window on the real office, in a process of its own that a test can
// end as a crash, a logout or a terminal does: the documents named on the command line, in
// order. It ends on signals as the program does.
#include "TestWindow.h"

#include "framework/Application.h"
#include "framework/EndSignals.h"
#include "office/writer/Application.h"

#include <cstdio>

int main(int argc, char** argv) {
    framework::endCleanlyOnSignals();
    QApplication app(argc, argv);
    TestWindow t([](automation::Registry& registry) { office::registerServer(registry); });
    for (int i = 1; i < argc; ++i)
        t.window->AddFile(QString::fromLocal8Bit(argv[i]));
    t.click("btPDF");
    for (const auto& shown : t.dialogs.errors)
        std::fprintf(stderr, "%s\n", qPrintable(shown.text));
    return t.dialogs.errors.isEmpty() ? 0 : 1;
}
