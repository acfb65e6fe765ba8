/*
 * Sends progress and notifications to the desktop over the D-Bus session bus. Both go through
 * bus(), which connects on first use and returns null where there is no connection; the senders
 * then do nothing. Messages go out without waiting for an answer, so a desktop that ignores them
 * does not hold up the caller.
 */
#include "framework/DBusDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

namespace framework {

namespace {

const QString LauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString LauncherPath = QStringLiteral("/invalid/kolvent/LauncherEntry");
const QString NotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString NotifyPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DBusDesktop::DBusDesktop(QString desktopId)
    : m_desktopId(std::move(desktopId)) {}

DBusDesktop::~DBusDesktop() = default;

QDBusConnection* DBusDesktop::bus() {
    if (!m_looked) {
        // Set before the attempt, so a failure is remembered as well: the bus is looked for once
        // per object, and one that appears later is not picked up.
        m_looked = true;
        // Only when a session bus is named or at its usual place: libdbus would otherwise try to
        // launch one of its own through the X server.
        const bool named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const bool usual =
            !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
        if (named || usual) {
            auto connection = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
            if (connection->isConnected())
                m_bus = std::move(connection);
        }
    }
    return m_bus.get();
}

void DBusDesktop::sendProgress(double fraction, bool visible) {
    QDBusConnection* connection = bus();
    if (!connection)
        return;
    QDBusMessage update =
        QDBusMessage::createSignal(LauncherPath, LauncherInterface, QStringLiteral("Update"));
    update << QStringLiteral("application://") + m_desktopId
           << QVariantMap{{QStringLiteral("progress"), fraction},
                          {QStringLiteral("progress-visible"), visible}};
    connection->send(update);
}

void DBusDesktop::setProgress(double fraction) {
    sendProgress(qBound(0.0, fraction, 1.0), true);
}

void DBusDesktop::clearProgress() {
    // The fraction does not matter here, since progress-visible is false.
    sendProgress(0.0, false);
}

void DBusDesktop::notify(const QString& summary, const QString& body, bool failed) {
    QDBusConnection* connection = bus();
    if (!connection)
        return;
    QString entry = m_desktopId;
    // Cuts the last 8 characters without looking at them, so the id has to end in ".desktop".
    entry.chop(QStringLiteral(".desktop").size());
    // The arguments below must keep the order and types of the Notify call, hence 0u and the
    // uchar. The 0u replaces no earlier notification, the empty list offers no actions, and -1
    // leaves the display time to the notification server.
    QDBusMessage call = QDBusMessage::createMethodCall(NotifyService, NotifyPath, NotifyService,
                                                       QStringLiteral("Notify"));
    // Urgency: 1 normal, 2 critical (stays until the user has seen it).
    call << QStringLiteral("Kolvent") << 0u << (failed ? QStringLiteral("dialog-error") : entry)
         << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), entry},
                        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(failed ? 2 : 1)}}
         << -1;
    connection->send(call);
}

bool DBusDesktop::programActive() const {
    // Qt reports an active window only among this application's own, so null means the focus is
    // elsewhere.
    return QApplication::activeWindow() != nullptr;
}

} // namespace framework
