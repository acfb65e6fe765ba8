#pragma once

#include "framework/Desktop.h"

#include <QString>

#include <memory>

class QDBusConnection;

namespace framework {

// The desktop over the session bus: the taskbar progress as the LauncherEntry signal that task
// managers and docks read, notifications through the notification service. The bus is looked
// for only when first needed, so a start without one costs nothing; every message is sent
// without waiting for an answer, so a missing listener or service cannot hold up a run.
class DBusDesktop final : public Desktop {
public:
    // desktopId names the program's desktop file, which the taskbar entry belongs to.
    explicit DBusDesktop(QString desktopId = QStringLiteral("kolvent.desktop"));
    ~DBusDesktop() override;

    void setProgress(double fraction) override;
    void clearProgress() override;
    void notify(const QString& summary, const QString& body, bool failed) override;
    bool programActive() const override;

private:
    QDBusConnection* bus();
    void sendProgress(double fraction, bool visible);

    QString m_desktopId;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_looked = false;
};

} // namespace framework
