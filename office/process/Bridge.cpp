#include "office/process/Bridge.h"

#include "automation/Error.h"
#include "office/process/OfficeProcess.h"

#include <mutex>
#include <thread>

#include <sys/wait.h>

namespace office {

using automation::ServerError;

namespace {

QString startFailure(const QString& reason) {
    return QStringLiteral("LibreOffice kann nicht gestartet werden: %1").arg(reason);
}

QString endedText(OfficeProcess& process) {
    const int status = process.waitStatus();
    QString text;
    if (WIFSIGNALED(status))
        text = QStringLiteral("LibreOffice wurde beim Start durch Signal %1 beendet")
                   .arg(WTERMSIG(status));
    else
        text = QStringLiteral("LibreOffice hat sich beim Start mit Code %1 beendet")
                   .arg(WEXITSTATUS(status));
    const QString log = process.logTail();
    if (!log.isEmpty())
        text += QStringLiteral(" (%1)").arg(log);
    return text;
}

// Tells the session that the bridge ended.
class BridgeListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    explicit BridgeListener(std::function<void()> onGone)
        : m_onGone(std::move(onGone)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override {
        if (m_onGone)
            m_onGone();
    }

private:
    std::function<void()> m_onGone;
};

} // namespace

css::uno::Reference<css::uno::XComponentContext> localContext() {
    static std::mutex mutex;
    // Never released: the UNO runtime must not be torn down by static destructors.
    static css::uno::Reference<css::uno::XComponentContext>* context = nullptr;
    std::lock_guard lock(mutex);
    if (!context) {
        // Without it the type manager lacks the office's types.
        rtl::Bootstrap::set(
            OUString("URE_BOOTSTRAP"),
            OUString("vnd.sun.star.pathname:" KOLVENT_LO_PROGRAM_DIR "/fundamentalrc"));
        try {
            context = new css::uno::Reference<css::uno::XComponentContext>(
                cppu::defaultBootstrap_InitialComponentContext());
        } catch (const css::uno::Exception&) {
            throw ServerError(startFailure(
                QStringLiteral("Die Laufzeitumgebung für die Verbindung zu LibreOffice lässt sich "
                               "nicht einrichten")));
        }
    }
    return *context;
}

Bridge::Bridge(OfficeProcess& process, std::chrono::steady_clock::time_point deadline,
               std::function<void()> onGone) {
    const auto local = localContext();
    const auto connector = css::connection::Connector::create(local);
    const OUString address = "pipe,name=" + toOU(process.pipeName());
    css::uno::Reference<css::connection::XConnection> connection;
    bool restarted = false;
    bool startedAgain = false;
    auto pause = std::chrono::milliseconds(2);
    while (!connection.is()) {
        try {
            connection = connector->connect(address);
            break;
        } catch (const css::connection::NoConnectException&) {
        }
        if (!process.running()) {
            const int status = process.waitStatus();
            if (!restarted && WIFEXITED(status) &&
                WEXITSTATUS(status) == OfficeProcess::RestartExitCode) {
                restarted = true;
                process.restart();
                continue;
            }
            if (!startedAgain && process.endedOnDisplayError()) {
                startedAgain = true;
                process.startAgain();
                continue;
            }
            throw ServerError(startFailure(endedText(process)));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw ServerError(
                startFailure(QStringLiteral("LibreOffice nimmt keine Verbindung an")));
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    m_bridge = css::bridge::BridgeFactory::create(local)->createBridge(OUString(), OUString("urp"),
                                                                       connection, nullptr);
    css::uno::Reference<css::lang::XComponent>(m_bridge, css::uno::UNO_QUERY_THROW)
        ->addEventListener(new BridgeListener(std::move(onGone)));
    m_context.set(m_bridge->getInstance(OUString("StarOffice.ComponentContext")),
                  css::uno::UNO_QUERY_THROW);
    m_desktop = css::frame::Desktop::create(m_context);
}

Bridge::~Bridge() {
    m_desktop.clear();
    m_context.clear();
    css::uno::Reference<css::lang::XComponent> bridge(m_bridge, css::uno::UNO_QUERY);
    m_bridge.clear();
    if (bridge.is()) {
        try {
            bridge->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
}

} // namespace office
