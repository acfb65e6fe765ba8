// The program's windows while the office works on a long document, on the test X server: they
// keep painting, and a click on "Abbrechen" made meanwhile waits for the run's next message
// drain, so it stops the run before the next document and not inside the current call.

#include "OfficeTestSupport.h"
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "office/writer/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace officetest;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The main window on the real office, shown; whileWaiting replaces the program's wait when set.
std::unique_ptr<TestWindow> shownWindow(const std::function<void()>& whileWaiting) {
    auto t = std::make_unique<TestWindow>([whileWaiting](automation::Registry& r) {
        office::Options options;
        options.whileWaiting = whileWaiting;
        office::registerServer(r, options);
    });
    t->window->show();
    if (!QTest::qWaitForWindowExposed(t->window.get()))
        return nullptr;
    return t;
}

} // namespace

class OfficeAliveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsPaintDuringCalls_data();
    void windowsPaintDuringCalls();
    void cancelClickWaitsForTheDrain_data();
    void cancelClickWaitsForTheDrain();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_long;
    QString m_short;
};

void OfficeAliveTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("KOLVENT_TEST_DISPLAY is not set (scripts/services.sh starts an X server)");
    QVERIFY(m_dir.isValid());
    // A document that keeps the office busy for seconds in one call (it lays the pages out while
    // loading), and a short one after it.
    m_long = m_dir.filePath(QStringLiteral("Langer Bericht.docx"));
    m_short = m_dir.filePath(QStringLiteral("Kurzer Brief.docx"));
    DocumentMaker maker;
    maker.writeLong(m_long, 200);
    maker.writeText(m_short, QStringLiteral("KolventKurz"));
}

void OfficeAliveTest::windowsPaintDuringCalls_data() {
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("as the program runs") << true;
    // The control: a wait that lets nothing through leaves the window unpainted.
    QTest::newRow("without keeping the windows alive") << false;
}

void OfficeAliveTest::windowsPaintDuringCalls() {
    QFETCH(bool, keepAlive);
    const auto window = shownWindow(keepAlive ? std::function<void()>() : [] {});
    QVERIFY(window);
    TestWindow& t = *window;
    t.window->AddFile(m_long);
    QFile::remove(pdfBeside(m_long));

    // Something asks for a repaint all the time, as an expose after hiding and showing would.
    PaintCounter counter(t.window.get());
    QTimer repaint;
    repaint.setInterval(50);
    QObject::connect(&repaint, &QTimer::timeout, t.window.get(), [&] { t.window->update(); });
    repaint.start();
    QElapsedTimer run;
    run.start();
    t.click("btPDF");
    const qint64 took = run.elapsed();
    repaint.stop();
    QCOMPARE(t.dialogs.errors.size(), 0);
    QVERIFY(QFile::exists(pdfBeside(m_long)));
    QVERIFY2(took > 2000, qPrintable(QStringLiteral("the run took only %1 ms").arg(took)));
    // One paint every 50 ms would be took / 50; a third of that is plenty of margin.
    if (keepAlive)
        QVERIFY2(counter.paints > took / 150, qPrintable(QString::number(counter.paints)));
    else
        QVERIFY2(counter.paints < 10, qPrintable(QString::number(counter.paints)));
}

void OfficeAliveTest::cancelClickWaitsForTheDrain_data() {
    QTest::addColumn<bool>("inputWaits");
    QTest::newRow("as the program runs") << true;
    // The control: a wait that lets the user's input through handles the click inside the call.
    QTest::newRow("a wait that lets input through") << false;
}

void OfficeAliveTest::cancelClickWaitsForTheDrain() {
    QFETCH(bool, inputWaits);
    const auto window = shownWindow(inputWaits ? std::function<void()>()
                                               : [] { QCoreApplication::processEvents(); });
    QVERIFY(window);
    TestWindow& t = *window;
    t.window->AddFile(m_long);
    t.window->AddFile(m_short);
    QFile::remove(pdfBeside(m_long));
    QFile::remove(pdfBeside(m_short));

    // Well into the long document's first call, a real click on "Abbrechen" through the X
    // server; then, while the first document is not done, its Stop must stay unset.
    bool clicked = false;
    bool stoppedInsideCall = false;
    QTimer click;
    click.setSingleShot(true);
    click.setInterval(1500);
    QObject::connect(&click, &QTimer::timeout, [&] {
        auto* wait = t.window->findChild<TfrmWordWait*>();
        QVERIFY(wait && wait->isVisible());
        const QPoint at = wait->BtnCancel->mapToGlobal(wait->BtnCancel->rect().center());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(at.x()),
                                    QString::number(at.y()), QStringLiteral("click"),
                                    QStringLiteral("1")}),
                 0);
        clicked = true;
    });
    QTimer sample;
    sample.setInterval(20);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        auto* wait = t.window->findChild<TfrmWordWait*>();
        if (!wait || !clicked)
            return;
        if (wait->Stop && !QFile::exists(pdfBeside(m_long)))
            stoppedInsideCall = true;
    });
    click.start();
    sample.start();
    t.click("btPDF");
    QCOMPARE(t.dialogs.errors.size(), 0);
    QVERIFY(clicked);
    QCOMPARE(stoppedInsideCall, !inputWaits);
    // The click did arrive, at the drain before the second document, and the run stopped.
    QVERIFY(QFile::exists(pdfBeside(m_long)));
    QVERIFY(!QFile::exists(pdfBeside(m_short)));
}

void OfficeAliveTest::cleanupTestCase() {
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
}

int main(int argc, char** argv) {
    // Real windows on the test X server when there is one; the office uses it too.
    if (const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY"); !display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    OfficeAliveTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_officealive.moc"
