// A drag from another program onto the main window over the X server's own drag protocol, as a
// file manager makes it: the list fills, and the source is told "copied", never "moved".
#include "RawNames.h"
#include "TestWindow.h"

#include "forms/TypeAheadListBox.h"
#include "framework/Application.h"
#include "util/PathBytes.h"

#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// The other program: a window that starts a drag of the uri-list in file as soon as it is
// pressed, offering to copy or move and preferring the move, and prints what the target did.
class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray list)
        : m_list(std::move(list)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), m_list);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        std::printf("%s\n", done == Qt::CopyAction   ? "copied"
                            : done == Qt::MoveAction ? "moved"
                                                     : "nothing");
        std::fflush(stdout);
        // The target fetches the data after the drop; a file manager stays to hand it over.
        QTimer::singleShot(5000, qApp, &QCoreApplication::quit);
    }

private:
    QByteArray m_list;
};

int runDragSource(int argc, char** argv) {
    QApplication app(argc, argv);
    QFile file(QFile::decodeName(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    DragSource source(file.readAll());
    source.setWindowTitle(QStringLiteral("Kolvent drag source"));
    source.setGeometry(20, 20, 160, 160);
    source.show();
    return app.exec();
}

// A window that takes whatever a drag proposes, as a careless target would.
class CarelessTarget : public QWidget {
public:
    CarelessTarget() { setAcceptDrops(true); }
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        event->acceptProposedAction();
        ++drops;
    }
};

} // namespace

class TestDropX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }
    void dropFromAnotherProgram_data();
    void dropFromAnotherProgram();

private:
    // Drags from the source program's window to target's middle with the pointer, as a user;
    // returns what the source printed.
    QString dragOnto(QWidget* target, const QByteArray& list, const std::function<bool()>& done);
};

QString TestDropX::dragOnto(QWidget* target, const QByteArray& list,
                            const std::function<bool()>& done) {
    QTemporaryFile listFile;
    if (!listFile.open())
        return QStringLiteral("no list file");
    listFile.write(list);
    listFile.flush();
    QProcess source;
    source.start(QCoreApplication::applicationFilePath(),
                 QStringList{QStringLiteral("--drag-source"), listFile.fileName()});
    if (!source.waitForStarted())
        return QStringLiteral("no source");
    QProcess search;
    for (int i = 0; i < 100; ++i) {
        search.start(QStringLiteral("xdotool"),
                     QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"),
                                 QStringLiteral("^Kolvent drag source$")});
        search.waitForFinished();
        if (!search.readAllStandardOutput().trimmed().isEmpty())
            break;
        QTest::qWait(100);
    }
    QTest::qWait(300);
    const QPoint to = target->mapToGlobal(target->rect().center());
    QStringList script{QStringLiteral("mousemove 100 100"), QStringLiteral("mousedown 1")};
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = QPoint(100, 100) + (to - QPoint(100, 100)) * step / 10;
        script << QStringLiteral("sleep 0.1")
               << QStringLiteral("mousemove %1 %2").arg(at.x()).arg(at.y());
    }
    script << QStringLiteral("sleep 0.3")
           << QStringLiteral("mousemove %1 %2").arg(to.x() + 2).arg(to.y())
           << QStringLiteral("sleep 0.3") << QStringLiteral("mouseup 1");
    QProcess pointer;
    QStringList args;
    for (const QString& line : script)
        args << line.split(u' ');
    pointer.start(QStringLiteral("xdotool"), args);
    // The window keeps answering the drag while the pointer moves.
    if (!QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, 15000))
        return QStringLiteral("pointer still moving");
    // Whether it got there shows in what the caller checks.
    (void)QTest::qWaitFor(done, 5000);
    QByteArray told;
    (void)QTest::qWaitFor(
        [&] {
            told += source.readAllStandardOutput();
            return told.contains('\n');
        },
        5000);
    source.kill();
    source.waitForFinished();
    return told.isEmpty() ? QStringLiteral("source still dragging")
                          : QString::fromLatin1(told.trimmed());
}

void TestDropX::dropFromAnotherProgram_data() {
    QTest::addColumn<bool>("careless");
    QTest::newRow("onto Kolvent") << false;
    // The same drag onto a window that takes the proposed move: the source is told to delete.
    QTest::newRow("control: a careless target") << true;
}

void TestDropX::dropFromAnotherProgram() {
    QFETCH(bool, careless);
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(rawnames::makeFolder(dir.path() + "/Ordner"));
    for (const QByteArray& f : {dir.path() + "/M\xFC"
                                             "ller Brief.docx",
                                dir.path() + "/Ordner/Alt.doc"})
        QVERIFY(rawnames::writeRaw(f));
    const QByteArray list = rawnames::fileUri(dir.path() + "/M\xFC"
                                                           "ller Brief.docx") +
                            "\r\n" + rawnames::fileUri(dir.path() + "/Ordner") + "\r\n";

    if (careless) {
        CarelessTarget target;
        target.setGeometry(400, 150, 300, 300);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        const QString told = dragOnto(&target, list, [&] { return target.drops > 0; });
        QCOMPARE(told, QStringLiteral("moved"));
        return;
    }
    TestWindow t;
    t.window->move(400, 150);
    t.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
    const QStringList expected{QStringLiteral("Müller Brief.docx"), QStringLiteral("Alt.doc")};
    const QString told =
        dragOnto(t.window->ListBoxDatei->viewport(), list, [&] { return t.items() == expected; });
    QCOMPARE(t.items(), expected);
    QCOMPARE(util::pathToBytes(t.window->paths().constFirst()), dir.path() + "/M\xFC"
                                                                             "ller Brief.docx");
    QCOMPARE(told, QStringLiteral("copied"));
    QVERIFY(rawnames::existsRaw(dir.path() + "/M\xFC"
                                             "ller Brief.docx"));
}

int main(int argc, char** argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--drag-source") == 0)
        return runDragSource(argc, argv);
    QApplication app(argc, argv);
    TestDropX test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dropx.moc"
