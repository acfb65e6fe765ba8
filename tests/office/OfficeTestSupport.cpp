#include "OfficeTestSupport.h"

#include "office/Connection.h"
#include "office/OfficeProcess.h"
#include "office/OfficeServer.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <csignal>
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
    m_connection = std::make_unique<Connection>(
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
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* filter = suffix == QLatin1String("docx")  ? "MS Word 2007 XML"
                         : suffix == QLatin1String("doc") ? "MS Word 97"
                                                          : "writer8";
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
