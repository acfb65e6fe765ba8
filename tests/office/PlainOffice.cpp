#include "PlainOffice.h"

#include "office/process/Bridge.h"
#include "office/process/OfficeProcess.h"
#include "office/writer/Components.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <future>
#include <stdexcept>

namespace officetest {

using namespace office;
template <class T> using Ref = css::uno::Reference<T>;

namespace {

class ApproveHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const Ref<css::task::XInteractionRequest>& request) override {
        if (!request.is())
            return;
        const auto continuations = request->getContinuations();
        for (const auto& continuation : continuations) {
            Ref<css::task::XInteractionApprove> approve(continuation, css::uno::UNO_QUERY);
            if (approve.is()) {
                approve->select();
                return;
            }
        }
    }
};

} // namespace

struct PlainOffice::State {
    QTemporaryDir dir;
    QString pipe =
        QStringLiteral("kolvent-plain-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QProcess process;
    Ref<css::bridge::XBridge> bridge;
    Ref<css::frame::XDesktop2> desktop;
    Settings settings;

    void start() {
        QStringList args = {
            QStringLiteral("-env:UserInstallation=") +
                QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile")))
                    .toString(QUrl::FullyEncoded),
            QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe),
            QStringLiteral("--norestore"),
            QStringLiteral("--nologo"),
            QStringLiteral("--nodefault"),
            QStringLiteral("--nolockcheck"),
            QStringLiteral("--headless"),
        };
        process.setProgram(QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/soffice.bin"));
        process.setArguments(args);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted(10000))
            throw std::runtime_error("the plain office does not start");
    }
};

PlainOffice::PlainOffice(const Settings& settings)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.settings = settings;
    if (!settings.uiLocale.isEmpty()) {
        QDir().mkpath(s.dir.filePath(QStringLiteral("profile/user")));
        QFile registry(s.dir.filePath(QStringLiteral("profile/user/registrymodifications.xcu")));
        if (!registry.open(QIODevice::WriteOnly))
            throw std::runtime_error("the plain office's profile cannot be written");
        registry.write(
            R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="UILocale" oor:op="fuse"><value>)" +
            settings.uiLocale.toUtf8() + "</value></prop></item>\n</oor:items>\n");
    }
    s.start();
    const auto local = localContext();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            const auto connection =
                css::connection::Connector::create(local)->connect("pipe,name=" + toOU(s.pipe));
            s.bridge = css::bridge::BridgeFactory::create(local)->createBridge(
                OUString(), OUString("urp"), connection, nullptr);
            Ref<css::uno::XComponentContext> context(
                s.bridge->getInstance(OUString("StarOffice.ComponentContext")),
                css::uno::UNO_QUERY_THROW);
            s.desktop = css::frame::Desktop::create(context);
            return;
        } catch (const css::connection::NoConnectException&) {
        }
        // A fresh profile makes the office restart itself once.
        if (s.process.waitForFinished(100)) {
            if (s.process.exitCode() != OfficeProcess::RestartExitCode)
                throw std::runtime_error("the plain office ended while starting");
            s.start();
        }
        if (waited.elapsed() > 60000)
            throw std::runtime_error("the plain office does not accept connections");
    }
}

PlainOffice::~PlainOffice() {
    State& s = *m_state;
    try {
        if (s.desktop.is())
            s.desktop->terminate();
    } catch (const css::uno::Exception&) {
    }
    try {
        if (s.bridge.is())
            Ref<css::lang::XComponent>(s.bridge, css::uno::UNO_QUERY_THROW)->dispose();
    } catch (const css::uno::Exception&) {
    }
    if (!s.process.waitForFinished(10000)) {
        s.process.kill();
        s.process.waitForFinished(5000);
    }
}

QString PlainOffice::open(const QString& path, bool macros) {
    State& s = *m_state;
    const QString pdfPath = s.dir.filePath(QStringLiteral("out.pdf"));
    const OUString pdf = fileUrl(pdfPath);
    auto call = std::async(std::launch::async, [&] {
        rtl::Reference<ApproveHandler> handler(new ApproveHandler);
        const Ref<css::task::XInteractionHandler> interaction(handler.get());
        const auto document =
            Ref<css::frame::XComponentLoader>(s.desktop, css::uno::UNO_QUERY_THROW)
                ->loadComponentFromURL(
                    fileUrl(path), OUString("_blank"), 0,
                    properties({
                        property("Hidden", css::uno::Any(false)),
                        property("MacroExecutionMode",
                                 css::uno::Any(
                                     macros ? css::document::MacroExecMode::ALWAYS_EXECUTE_NO_WARN
                                            : css::document::MacroExecMode::NEVER_EXECUTE)),
                        property("UpdateDocMode",
                                 css::uno::Any(css::document::UpdateDocMode::QUIET_UPDATE)),
                        property("InteractionHandler", css::uno::Any(interaction)),
                    }));
        if (!document.is())
            throw std::runtime_error(("the plain office cannot open " + path).toStdString());
        Ref<css::frame::XStorable>(document, css::uno::UNO_QUERY_THROW)
            ->storeToURL(
                pdf,
                properties(
                    {property("FilterName", css::uno::Any(OUString("writer_pdf_Export"))),
                     property("FilterData",
                              css::uno::Any(properties({property(
                                  "IsSkipEmptyPages", css::uno::Any(s.settings.skipEmptyPages))}))),
                     property("Overwrite", css::uno::Any(true))}));
        Ref<css::util::XCloseable>(document, css::uno::UNO_QUERY_THROW)->close(true);
    });
    // A question that bypasses the handler would hold the call for ever: the office goes.
    if (call.wait_for(std::chrono::seconds(90)) == std::future_status::timeout) {
        s.process.kill();
        call.wait();
        throw std::runtime_error(("the plain office hangs on " + path).toStdString());
    }
    try {
        call.get();
    } catch (const css::uno::Exception& e) {
        throw std::runtime_error(
            ("the plain office fails on " + path + ": " + toQ(e.Message)).toStdString());
    }
    return pdfPath;
}

} // namespace officetest
