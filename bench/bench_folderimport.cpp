// The whole "< Ordner wählen" import into the real main window, against find over the same tree.
#include "TestWindow.h"
#include "util/Tree.h"

#include "framework/Application.h"

#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::Application::installGermanTranslations(app);
    QTextStream out(stdout);

    QTemporaryDir dir;
    if (!dir.isValid() || !bench::makeTree(dir.path()))
        qFatal("cannot make the tree");
    out << "tree: 1000 folders, 100000 files, 10000 documents\n";
    // Warm the directory cache for both sides alike.
    bench::findNames(dir.path(), {QStringLiteral("*.doc")});

    qsizetype listed = 0;
    const double import = bench::bestMilliseconds(3, [&] {
        TestWindow t(TestWindow::Word::None);
        t.browser.answers = {dir.path()};
        t.window->show();
        t.click("BtOrdnerDazu");
        QCoreApplication::processEvents();
        listed = t.window->paths().size();
    });
    qsizetype found = 0;
    const double find = bench::bestMilliseconds(3, [&] {
        found = bench::findNames(dir.path(), {QStringLiteral("*.doc"), QStringLiteral("*.docx")});
    });
    out << QStringLiteral("import into the window: %1 ms (%2 listed)\n")
               .arg(import, 0, 'f', 1)
               .arg(listed);
    out << QStringLiteral("find -iname *.doc + *.docx: %1 ms (%2 found)\n")
               .arg(find, 0, 'f', 1)
               .arg(found);
    out << QStringLiteral("ratio import/find: %1 (goal <= 1.5)\n").arg(import / find, 0, 'f', 2);
    return 0;
}
