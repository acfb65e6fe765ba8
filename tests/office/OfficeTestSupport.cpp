#include "OfficeTestSupport.h"

#include "office/process/Bridge.h"
#include "office/process/OfficeProcess.h"
#include "office/writer/Application.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <future>
#include <unistd.h>

namespace officetest {

using namespace office;
template <class T> using Ref = css::uno::Reference<T>;

namespace {

OUString urlOf(const QString& path) {
    return toOU(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

} // namespace

DocumentMaker::DocumentMaker() {
    m_process = std::make_unique<OfficeProcess>(
        OfficeProcess::Settings{QStringLiteral(KOLVENT_LO_PROGRAM_DIR), false, {}});
    m_connection = std::make_unique<Bridge>(
        *m_process, std::chrono::steady_clock::now() + std::chrono::seconds(60), nullptr);
}

DocumentMaker::~DocumentMaker() {
    try {
        m_connection->desktop()->terminate();
    } catch (const css::uno::Exception&) {
    }
    m_connection.reset();
    m_process->waitForExit(std::chrono::seconds(5));
}

// The office's filter for the format the suffix names (.docx, .doc, otherwise its own).
static const char* filterFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("docx")  ? "MS Word 2007 XML"
           : suffix == QLatin1String("doc") ? "MS Word 97"
                                            : "writer8";
}

static void store(const Ref<css::lang::XComponent>& document, const QString& path,
                  const char* filter, const QString& password) {
    std::vector<css::beans::PropertyValue> props = {
        property("FilterName", css::uno::Any(OUString::createFromAscii(filter))),
        property("Overwrite", css::uno::Any(true)),
    };
    if (!password.isEmpty() && std::string_view(filter) == "MS Word 2007 XML") {
        // The OOXML export encrypts only with the key it reads its password from.
        css::beans::NamedValue key[2];
        key[0].Name = OUString("OOXPassword");
        key[0].Value <<= toOU(password);
        key[1].Name = OUString("CryptoType");
        key[1].Value <<= OUString("Standard");
        props.push_back(property(
            "EncryptionData", css::uno::Any(css::uno::Sequence<css::beans::NamedValue>(key, 2))));
    } else if (!password.isEmpty()) {
        props.push_back(property("Password", css::uno::Any(toOU(password))));
    }
    Ref<css::frame::XStorable>(document, css::uno::UNO_QUERY_THROW)
        ->storeToURL(urlOf(path), css::uno::Sequence<css::beans::PropertyValue>(
                                      props.data(), sal_Int32(props.size())));
    Ref<css::util::XCloseable>(document, css::uno::UNO_QUERY_THROW)->close(true);
}

void DocumentMaker::writeText(const QString& path, const QString& text,
                              const QString& password) try {
    const char* filter = filterFor(path);
    const auto document =
        Ref<css::frame::XComponentLoader>(m_connection->desktop(), css::uno::UNO_QUERY_THROW)
            ->loadComponentFromURL(OUString("private:factory/swriter"), OUString("_blank"), 0,
                                   properties({property("Hidden", css::uno::Any(true))}));
    Ref<css::text::XTextDocument>(document, css::uno::UNO_QUERY_THROW)
        ->getText()
        ->setString(toOU(text));
    store(document, path, filter, password);
} catch (const css::uno::Exception& e) {
    throw std::runtime_error(("cannot write " + path + ": " + toQ(e.Message)).toStdString());
}

void DocumentMaker::writeLong(const QString& path, int pages, const QString& marker) {
    const QString sentence = QStringLiteral("Ein langer Bericht füllt Seite um Seite mit Text. ");
    QString text;
    for (int page = 0; page < pages; ++page)
        text += sentence.repeated(70) + QLatin1Char('\n');
    writeText(path, text + marker);
}

void DocumentMaker::writeFormula(const QString& path) try {
    const auto document =
        Ref<css::frame::XComponentLoader>(m_connection->desktop(), css::uno::UNO_QUERY_THROW)
            ->loadComponentFromURL(OUString("private:factory/smath"), OUString("_blank"), 0,
                                   properties({property("Hidden", css::uno::Any(true))}));
    store(document, path, "math8", QString());
} catch (const css::uno::Exception& e) {
    throw std::runtime_error(("cannot write " + path + ": " + toQ(e.Message)).toStdString());
}

void DocumentMaker::convert(const QString& from, const QString& target) try {
    const char* filter = filterFor(target);
    const auto document =
        Ref<css::frame::XComponentLoader>(m_connection->desktop(), css::uno::UNO_QUERY_THROW)
            ->loadComponentFromURL(urlOf(from), OUString("_blank"), 0,
                                   properties({property("Hidden", css::uno::Any(true))}));
    if (!document.is())
        throw std::runtime_error(("cannot read " + from).toStdString());
    store(document, target, filter, QString());
} catch (const css::uno::Exception& e) {
    throw std::runtime_error(("cannot convert " + from + ": " + toQ(e.Message)).toStdString());
}

namespace {

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        // Local header and central directory entry share the fields from "version needed" on.
        QByteArray common;
        put16(common, 20);   // version needed
        put16(common, 0);    // flags
        put16(common, 0);    // stored
        put16(common, 0);    // time
        put16(common, 0x21); // date: 1980-01-01
        put32(common, crc);
        put32(common, quint32(data.size()));
        put32(common, quint32(data.size()));
        put16(common, quint32(name.size()));
        put16(common, 0); // extra field
        put32(out, 0x04034b50);
        out += common + name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20); // version made by
        directory += common;
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

class RequestLog::Server : public QThread {
public:
    Server() {
        start();
        m_ready.acquire();
    }
    ~Server() override {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    QStringList requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
        m_ready.release();
        exec();
    }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A client that sends no complete request is dropped rather than held for ever.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QByteArray method = line.value(0);
            const QByteArray path = line.value(1);
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(QString::fromLatin1(method + ' ' + path));
            }
            socket->write(answer(method, path));
            socket->disconnectFromHost();
        });
    }

    static QByteArray answer(const QByteArray& method, const QByteArray& path) {
        // A 1x1 grey picture.
        static const QByteArray png =
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVQI12NgAAA"
                                   "AAgAB4iG8MwAAAABJRU5ErkJggg==");
        QByteArray type = "text/html";
        QByteArray body = "<html><body><p>KolventFremd</p></body></html>";
        if (path.endsWith(".png")) {
            type = "image/png";
            body = png;
        } else if (path.endsWith(".css")) {
            type = "text/css";
            body = "p { color: red; }";
        }
        QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                              "\r\nContent-Length: " + QByteArray::number(body.size()) +
                              "\r\nAllow: GET, HEAD, OPTIONS\r\nConnection: close\r\n\r\n";
        if (method != "HEAD" && method != "OPTIONS")
            response += body;
        return response;
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_requests;
};

RequestLog::RequestLog()
    : m_server(std::make_unique<Server>()) {
    if (m_server->port() == 0)
        throw std::runtime_error("the test's web server cannot listen on 127.0.0.1");
}

RequestLog::~RequestLog() = default;

QString RequestLog::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server->port()).arg(path);
}

QStringList RequestLog::requests() const {
    return m_server->requests();
}

void RequestLog::clear() {
    m_server->clear();
}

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

PlainOffice::PlainOffice()
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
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

void PlainOffice::open(const QString& path, bool macros) {
    State& s = *m_state;
    const OUString pdf = urlOf(s.dir.filePath(QStringLiteral("out.pdf")));
    auto call = std::async(std::launch::async, [&] {
        rtl::Reference<ApproveHandler> handler(new ApproveHandler);
        const Ref<css::task::XInteractionHandler> interaction(handler.get());
        const auto document =
            Ref<css::frame::XComponentLoader>(s.desktop, css::uno::UNO_QUERY_THROW)
                ->loadComponentFromURL(
                    urlOf(path), OUString("_blank"), 0,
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
            ->storeToURL(pdf, properties({property("FilterName",
                                                   css::uno::Any(OUString("writer_pdf_Export"))),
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
}

QString pdfBeside(const QString& source) {
    return source.left(source.lastIndexOf(u'.')) + QStringLiteral(".pdf");
}

QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

QStringList tempFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.kolvent-*")}, QDir::Files | QDir::Hidden);
}

QStringList documentsOpenIn(const QString& pipeName) {
    const auto local = localContext();
    const auto connection =
        css::connection::Connector::create(local)->connect("pipe,name=" + toOU(pipeName));
    const auto bridge = css::bridge::BridgeFactory::create(local)->createBridge(
        OUString(), OUString("urp"), connection, nullptr);
    Ref<css::uno::XComponentContext> context(
        bridge->getInstance(OUString("StarOffice.ComponentContext")), css::uno::UNO_QUERY_THROW);
    QStringList result;
    const auto components =
        css::frame::Desktop::create(context)->getComponents()->createEnumeration();
    while (components->hasMoreElements()) {
        Ref<css::frame::XModel> model(components->nextElement(), css::uno::UNO_QUERY);
        result.append(model.is() ? toQ(model->getURL()) : QStringLiteral("?"));
    }
    Ref<css::lang::XComponent>(bridge, css::uno::UNO_QUERY_THROW)->dispose();
    return result;
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral(KOLVENT_PDFTOTEXT), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pipeOf(pid_t pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& arg : cmdline.readAll().split('\0')) {
        if (arg.startsWith("--accept=pipe,name="))
            return QString::fromUtf8(arg.mid(19).split(';').first());
    }
    return {};
}

// The offices of this process that have the document open. An office that is just starting
// or ending, or busy accepting, may not answer at once: asked again for a few seconds.
QList<pid_t> officesHolding(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QList<pid_t> result;
    QString trouble;
    for (int attempt = 0; attempt < 50 && result.isEmpty(); ++attempt) {
        if (attempt > 0)
            QTest::qWait(100);
        for (const pid_t pid : officeChildren()) {
            try {
                const QStringList urls = documentsOpenIn(pipeOf(pid));
                if (std::any_of(urls.begin(), urls.end(),
                                [&](const QString& url) { return QUrl(url).fileName() == name; }))
                    result << pid;
            } catch (const css::uno::Exception& e) {
                trouble = office::toQ(e.Message);
            }
        }
    }
    if (result.isEmpty())
        qWarning() << "no office holds" << name << trouble;
    return result;
}

QList<PrintJob> printJobs(int after) {
    // Job names are private to their owner: asked as the user this process runs as.
    QTemporaryDir dir;
    const QString test = dir.filePath(QStringLiteral("jobs.test"));
    writeFile(test, QByteArrayLiteral("{\nOPERATION Get-Jobs\nGROUP operation-attributes-tag\n"
                                      "ATTR charset attributes-charset utf-8\n"
                                      "ATTR naturalLanguage attributes-natural-language en\n"
                                      "ATTR uri printer-uri $uri\n"
                                      "ATTR name requesting-user-name $user\n"
                                      "ATTR keyword which-jobs all\n"
                                      "ATTR keyword requested-attributes job-id,job-name\n}\n"));
    QProcess ipptool;
    ipptool.start(QStringLiteral("ipptool"),
                  {QStringLiteral("-tv"),
                   QStringLiteral("ipp://localhost/printers/") + defaultPrinter(), test});
    ipptool.waitForFinished(30000);
    QList<PrintJob> jobs;
    // Each job's attributes, in whichever order the server lists them, up to its separator.
    QString name;
    int id = -1;
    auto endOfJob = [&] {
        if (id > after)
            jobs.append({id, name});
        id = -1;
        name.clear();
    };
    static const QRegularExpression nameLine(QStringLiteral("job-name \\([^)]*\\) = (.*)$"));
    static const QRegularExpression idLine(QStringLiteral("job-id \\(integer\\) = (\\d+)"));
    for (const QString& line : QString::fromUtf8(ipptool.readAllStandardOutput()).split('\n')) {
        if (line.trimmed() == QLatin1String("-- separator --"))
            endOfJob();
        else if (const auto m = nameLine.match(line); m.hasMatch())
            name = m.captured(1);
        else if (const auto m = idLine.match(line); m.hasMatch())
            id = m.captured(1).toInt();
    }
    endOfJob();
    std::sort(jobs.begin(), jobs.end(),
              [](const PrintJob& a, const PrintJob& b) { return a.id < b.id; });
    return jobs;
}

QString windowNames(const QByteArray& output) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(output);
    return utf8.hasError() ? QString::fromLatin1(output) : text;
}

QList<pid_t> officeChildren() {
    QList<pid_t> result;
    const pid_t self = ::getpid();
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...
        const qsizetype close = line.lastIndexOf(')');
        const qsizetype open = line.indexOf('(');
        if (open < 0 || close < 0)
            continue;
        const QByteArray comm = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() < 2 || rest[0] == "Z")
            continue;
        if (comm == "soffice.bin" && rest[1].toInt() == self)
            result.append(pid);
    }
    return result;
}

bool processAlive(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

bool waitForProcessGone(pid_t pid, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (processAlive(pid)) {
        if (timer.elapsed() > limitMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QHash<QString, FileState> folderState(const QString& folder) {
    QHash<QString, FileState> result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        FileState state;
        if (f.open(QIODevice::ReadOnly))
            state.content = f.readAll();
        state.modified = QFileInfo(path).lastModified();
        result.insert(path, state);
    }
    return result;
}

QStringList lockFiles(const QString& folder) {
    QStringList result;
    QDirIterator it(folder, {QStringLiteral(".~lock.*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result.append(it.next());
    return result;
}

QStringList sessionFolders() {
    // Sessions of other live programs (another test, a user's Kolvent) are theirs to clean up.
    QStringList ours;
    const QStringList all =
        QDir(QDir::tempPath())
            .entryList({QStringLiteral("kolvent-office-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : all) {
        const pid_t pid = pid_t(name.section(u'-', 2, 2).toInt());
        if (pid <= 0 || pid == ::getpid() || !processAlive(pid))
            ours << name;
    }
    return ours;
}

automation::Variant createWord(const office::Options& options) {
    automation::Registry registry;
    office::registerServer(registry, options);
    return registry.createObject(QStringLiteral("word.application"));
}

bool makeReadOnly(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    auto writable = [&] {
        QFile probe(folder + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    };
    if (!writable())
        return true;
    // Root writes regardless of permissions; an immutable folder stops it too.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    return !writable();
}

void undoReadOnly(const QString& folder) {
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Where cups-pdf puts what it prints, from its "Out" setting.
QString cupsPdfFolder() {
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    QString out = QStringLiteral("${HOME}/PDF");
    if (conf.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("Out ")))
                out = line.mid(4).trimmed();
        }
    }
    out.replace(QStringLiteral("${HOME}"), QDir::homePath());
    return out;
}

QString defaultPrinter() {
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    if (!lpstat.waitForFinished(10000))
        return {};
    const QString text = QString::fromUtf8(lpstat.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral(":\\s*(\\S+)\\s*$")).match(text.trimmed());
    return text.contains(QLatin1String("no system default")) ? QString() : match.captured(1);
}

// Whether the first page of a PDF shows anything but white.
bool pdfHasInk(const QString& path) {
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("30"),
                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                  QStringLiteral("1"), path});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return false;
    // A binary PGM: "P5 <w> <h> 255\n" and one byte per pixel.
    const QByteArray image = render.readAllStandardOutput();
    const QList<QByteArray> header = image.left(64).simplified().split(' ');
    if (header.size() < 4 || header[0] != "P5")
        return false;
    const qsizetype pixels = header[1].toLongLong() * header[2].toLongLong();
    const QByteArray data = image.right(pixels);
    return std::any_of(data.begin(), data.end(), [](char c) { return uchar(c) < 128; });
}

} // namespace officetest
