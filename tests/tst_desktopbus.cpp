// The taskbar progress and the finish notification as a desktop receives them, on a private
// session bus (the test runs under dbus-run-session), and a run without any bus.
#include "ActiveWindow.h"
#include "TestWindow.h"

#include "forms/run/RunNotice.h"
#include "framework/DBusDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

namespace {

// What a task manager and a notification service would hear.
class Listener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    QStringList updates; // "<app uri> <progress> <visible>"
    QList<Notice> notices;

public slots:
    void update(const QString& app, const QVariantMap& properties) {
        updates << QStringLiteral("%1 %2 %3")
                       .arg(app, properties.value(QStringLiteral("progress")).toString(),
                            properties.value(QStringLiteral("progress-visible")).toString());
    }
    Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap& hints,
                             int) {
        notices.append({app, icon, summary, body, hints});
        return uint(notices.size());
    }
};

const QString Uri = QStringLiteral("application://kolvent.desktop");
const QStringList three = {"/d/1.doc", "/d/2.doc", "/d/3.doc"};

// A window whose desktop is the real one; the run's clock passes the notice's threshold.
struct BusWindow {
    BusWindow() {
        t.word.registerIn(t.objects);
        t.window = std::make_unique<TfrmHaupt>(
            HauptServices{t.dialogs, t.errors, t.clock, t.objects, t.folders, desktop});
        for (const QString& p : three)
            t.window->AddFile(p);
        // The window made without a word processor has said so; this one has one.
        t.dialogs.errors.clear();
        t.word.onCall = [this](const ScriptedWord::Call& c) {
            if (c.member == "Close")
                t.clock.advance(RunNotice::NotifyAfterMs);
        };
    }
    TestWindow t{TestWindow::Word::None};
    framework::DBusDesktop desktop;
};

} // namespace

class TestDesktopBus : public QObject {
    Q_OBJECT
private slots:
    void onTheBus_data() {
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("active");
        QTest::newRow("notification service, window elsewhere") << true << false;
        QTest::newRow("window active: no notification") << true << true;
        QTest::newRow("no notification service") << false << false;
    }
    void onTheBus() {
        QFETCH(bool, service);
        QFETCH(bool, active);
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener"));
        QVERIFY2(bus.isConnected(), "no private session bus: run under dbus-run-session");
        Listener listener;
        QVERIFY(
            bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                        QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
        const QString name = QStringLiteral("org.freedesktop.Notifications");
        if (service) {
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &listener,
                                       QDBusConnection::ExportScriptableSlots));
            QVERIFY(bus.registerService(name));
        }
        const auto cleanup = qScopeGuard([&] {
            bus.unregisterService(name);
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
        });
        QVERIFY(bus.interface()->isServiceRegistered(name).value() == service);

        BusWindow w;
        if (active) {
            w.t.window->show();
            w.t.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.t.window.get()));
        }
        if (!active) {
            // The user turns to another program while the run works; the progress window
            // took the focus when it appeared.
            w.t.word.onCall = [&w](const ScriptedWord::Call& c) {
                if (c.member == "Close") {
                    w.t.clock.advance(RunNotice::NotifyAfterMs);
                    setActiveWindowForTest(nullptr);
                }
            };
        }
        w.t.click("btPDF");
        QVERIFY(w.t.dialogs.errors.isEmpty());
        const QStringList progress = {Uri + " 0 true", Uri + " 0.333333 true",
                                      Uri + " 0.666667 true", Uri + " 1 true", Uri + " 0 false"};
        QTRY_COMPARE(listener.updates.size(), progress.size());
        QStringList rounded;
        for (const QString& u : listener.updates) {
            QStringList parts = u.split(' ');
            parts[1] = QString::number(parts[1].toDouble());
            rounded << parts.join(' ');
        }
        QCOMPARE(rounded, progress);
        if (service && !active) {
            QTRY_COMPARE(listener.notices.size(), 1);
            const Listener::Notice& n = listener.notices.first();
            QCOMPARE(n.app, QStringLiteral("Kolvent"));
            QCOMPARE(n.summary, QStringLiteral("Durchgang beendet"));
            QCOMPARE(n.body, QStringLiteral("3 Dokumente als PDF gespeichert."));
            QCOMPARE(n.hints.value(QStringLiteral("desktop-entry")).toString(),
                     QStringLiteral("kolvent"));
        } else {
            // Whatever might still arrive has had the time a signal took.
            QTest::qWait(200);
            QCOMPARE(listener.notices.size(), 0);
        }
    }

    // Run with the session bus named somewhere nobody listens: the run is as without the desktop.
    void withoutBus() {
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        BusWindow w;
        w.t.click("btPDF");
        QVERIFY(w.t.dialogs.errors.isEmpty());
        QCOMPARE(w.t.word.count("SaveAs"), 3);
        QVERIFY(!w.t.window->isRunning());
    }
};

QTEST_MAIN(TestDesktopBus)
#include "tst_desktopbus.moc"
