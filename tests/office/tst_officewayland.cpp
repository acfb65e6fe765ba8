// The program as a client of a Wayland session, as the compositor has its windows: the main
// window, and a preview whose office window comes through XWayland with the real question
// above it. Run on the test session's compositor (sway), asked over its IPC socket.
#include "OfficeTestSupport.h"
#include "TestWindow.h"

#include "framework/Application.h"
#include "framework/QtDialogs.h"
#include "office/writer/Application.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace officetest;

namespace {

struct Node {
    QString name, shell;
    bool focused = false, visible = false, floating = false;
    QRect rect;
};

void collect(const QJsonObject& node, bool floating, QList<Node>& into) {
    if (node.contains(QStringLiteral("shell"))) {
        // The window's own area, without the compositor's frame.
        const QJsonObject r = node.value(QStringLiteral("window_rect")).toObject();
        into.append(
            {node.value(QStringLiteral("name")).toString(),
             node.value(QStringLiteral("shell")).toString(),
             node.value(QStringLiteral("focused")).toBool(),
             node.value(QStringLiteral("visible")).toBool(), floating,
             QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                   r.value(QStringLiteral("width")).toInt(),
                   r.value(QStringLiteral("height")).toInt())});
    }
    for (const QJsonValue v : node.value(QStringLiteral("nodes")).toArray())
        collect(v.toObject(), floating, into);
    for (const QJsonValue v : node.value(QStringLiteral("floating_nodes")).toArray())
        collect(v.toObject(), true, into);
}

// The windows the compositor manages, from its own tree.
QList<Node> compositorWindows() {
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(10000))
        return {};
    QList<Node> nodes;
    // The compositor passes an X window's Latin-1 title on as it is, which is no UTF-8.
    const QByteArray json = QString::fromUtf8(swaymsg.readAllStandardOutput()).toUtf8();
    collect(QJsonDocument::fromJson(json).object(), false, nodes);
    return nodes;
}

QString describe(const QList<Node>& nodes) {
    QStringList lines;
    for (const Node& n : nodes)
        lines << QStringLiteral("%1 [%2%3%4%5]")
                     .arg(n.name, n.shell, n.focused ? QStringLiteral(" focused") : QString(),
                          n.visible ? QStringLiteral(" visible") : QString(),
                          n.floating ? QStringLiteral(" floating") : QString());
    return lines.join(QStringLiteral("; "));
}

const Node* find(const QList<Node>& nodes, const std::function<bool(const Node&)>& match) {
    for (const Node& n : nodes)
        if (match(n))
            return &n;
    return nullptr;
}

bool isQuestion(const Node& n) {
    return n.visible && n.name == QStringLiteral("Bestätigen");
}

// The office's frame of the document; its X title reaches the compositor without the umlaut.
bool isOffice(const Node& n) {
    return n.shell == QStringLiteral("xwayland") && n.visible &&
           n.name.contains(QStringLiteral("bersicht.docx"));
}

} // namespace

class OfficeWaylandTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            QSKIP("not a client of a Wayland session (tests/on-wayland.sh runs it as one)");
        if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
            QSKIP("the compositor is not sway: nothing to ask for its windows");
        framework::Application::installGermanTranslations(*qApp);
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("Wayland Übersicht.docx"));
        DocumentMaker().writeText(m_source, QStringLiteral("KolventWayland"));
    }

    void mainWindowMapped() {
        TestWindow t;
        t.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        QList<Node> nodes;
        const Node* main = nullptr;
        QTRY_VERIFY2((nodes = compositorWindows(),
                      main = find(nodes, [](const Node& n) { return n.name == "Kolvent V 2.0"; })),
                     qPrintable(describe(nodes)));
        QCOMPARE(main->shell, QStringLiteral("xdg_shell"));
        QVERIFY(main->visible);
        QCOMPARE(main->rect.size(), t.window->size());
    }

    // The office shows the preview through XWayland; the question is a window of ours, above
    // it.
    void previewQuestionAboveTheOffice() {
        framework::QtDialogs dialogs;
        TestWindow t([](automation::Registry& r) { office::registerServer(r); });
        t.window.reset(); // with the real question instead of the scripted one
        t.window = std::make_unique<TfrmHaupt>(
            HauptServices{dialogs, t.errors, t.clock, t.objects, t.folders, t.desktop});
        QVERIFY(t.window->hasWordSession());
        t.window->show();
        t.window->AddFile(m_source);
        QList<Node> atQuestion;
        bool asked = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || asked)
                return;
            asked = true;
            QElapsedTimer waited;
            waited.start();
            do {
                QTest::qWait(100);
                atQuestion = compositorWindows();
            } while (!(find(atQuestion, isQuestion) && find(atQuestion, isOffice)) &&
                     waited.elapsed() < 10000);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("&Nein"))
                    b->click();
        });
        poll.start(50);
        t.click("btVorschau");
        poll.stop();
        QVERIFY(asked);
        QCOMPARE(t.dialogs.errors.size(), 0);
        const QString seen = describe(atQuestion);
        QVERIFY2(find(atQuestion, isOffice), qPrintable(seen));
        const Node* question = find(atQuestion, isQuestion);
        QVERIFY2(question && question->shell == "xdg_shell", qPrintable(seen));
        // A floating window stays above the tiled ones, as the office's frame is here.
        QVERIFY2(question->floating && !find(atQuestion, isOffice)->floating, qPrintable(seen));
    }

private:
    QTemporaryDir m_dir;
    QString m_source;
};

QTEST_MAIN(OfficeWaylandTest)
#include "tst_officewayland.moc"
