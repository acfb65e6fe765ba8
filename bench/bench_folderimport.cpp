// The whole "< Ordner wählen" import into the real main window, against find over the same tree:
// once with a scripted chooser (the import alone) and once through the real folder chooser, from
// its confirmation until the list is filled and painted.
#include "TestWindow.h"
#include "util/Tree.h"

#include "framework/Application.h"
#include "framework/QtFolderBrowser.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// The real chooser, noting when it has handed over its answer.
class TimedBrowser final : public util::FolderBrowser {
public:
    QString browse(QObject* owner, const QString& title,
                   const std::function<void(util::FolderBrowserWindow&)>& notify) override {
        QString chosen = m_real.browse(owner, title, notify);
        answered = timer ? double(timer->nsecsElapsed()) / 1e6 : 0;
        return chosen;
    }
    const QElapsedTimer* timer = nullptr;
    double answered = 0;

private:
    framework::QtFolderBrowser m_real;
};

struct ChooserTimes {
    double whole = 0;    // confirmation until the list is filled and shown
    double answered = 0; // confirmation until the chooser has returned its answer
};

// Confirms the chooser at folder once its view has settled.
ChooserTimes throughChooser(const QString& folder, qsizetype& listed) {
    TimedBrowser real;
    TestWindow t(TestWindow::Word::None);
    util::FolderPicker picker(real);
    t.window = std::make_unique<TfrmHaupt>(
        HauptServices{t.dialogs, t.errors, t.clock, t.objects, picker, t.desktop});
    t.window->show();
    QElapsedTimer timer;
    real.timer = &timer;
    // The chooser opens at the folder, as it would at the one picked last.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no chooser");
        dialog->setDirectory(folder);
        QTimer::singleShot(500, dialog, [&timer, dialog] {
            timer.start();
            QMetaObject::invokeMethod(dialog, "accept");
        });
    });
    t.click("BtOrdnerDazu");
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    listed = t.window->paths().size();
    return {ms, real.answered};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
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
    qsizetype chosenListed = 0;
    ChooserTimes chooser{std::numeric_limits<double>::max(), 0};
    for (int i = 0; i < 3; ++i) {
        const ChooserTimes times = throughChooser(dir.path(), chosenListed);
        if (times.whole < chooser.whole)
            chooser = times;
    }
    qsizetype found = 0;
    const double find = bench::bestMilliseconds(3, [&] {
        found = bench::findNames(dir.path(), {QStringLiteral("*.doc"), QStringLiteral("*.docx")});
    });
    out << QStringLiteral("import into the window: %1 ms (%2 listed)\n")
               .arg(import, 0, 'f', 1)
               .arg(listed);
    out << QStringLiteral("through the folder chooser: %1 ms (%2 listed), of which the chooser's "
                          "own work after the confirmation: %3 ms\n")
               .arg(chooser.whole, 0, 'f', 1)
               .arg(chosenListed)
               .arg(chooser.answered, 0, 'f', 1);
    out << QStringLiteral("find -iname *.doc + *.docx: %1 ms (%2 found)\n")
               .arg(find, 0, 'f', 1)
               .arg(found);
    out << QStringLiteral("ratio import/find: %1 (goal <= 1.0)\n").arg(import / find, 0, 'f', 2);
    out << QStringLiteral("ratio chooser/find: %1 (goal <= 1.2)\n")
               .arg(chooser.whole / find, 0, 'f', 2);
    return 0;
}
