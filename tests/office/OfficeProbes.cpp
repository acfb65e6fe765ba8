#include "OfficeProbes.h"

#include "FileProbes.h"
#include "WordXml.h"

#include "office/process/Bridge.h"
#include "office/writer/Application.h"
#include "word/Contract.h"
#include "word/Word.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

namespace officetest {

using namespace office;
template <class T> using Ref = css::uno::Reference<T>;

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
    return registry.createObject(word::ProgId);
}

bool DocumentPdfs::start() {
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    m_word = createWord();
    return m_dir.isValid();
}

void DocumentPdfs::finish() {
    if (!m_word.isEmpty())
        word::quit(m_word, false);
    m_word = {};
}

QString DocumentPdfs::exportPdf(const QString& name, const WordXml& document) {
    const QString source = m_dir.filePath(name + QStringLiteral(".docx"));
    writeFile(source, docx(document));
    return exportFile(source);
}

QString DocumentPdfs::exportFile(const QString& source) {
    word::open(word::documents(m_word), source);
    const automation::Variant opened = word::activeDocument(m_word);
    QString pdf = source.section(u'.', 0, -2) + QStringLiteral(".pdf");
    word::saveAs(opened, pdf, word::wdFormatPDF);
    word::close(opened, false);
    return pdf;
}

OwnProfileCache::OwnProfileCache()
    : m_userCache(qgetenv("XDG_CACHE_HOME")) {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path()));
}

OwnProfileCache::~OwnProfileCache() {
    if (m_userCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", m_userCache);
}

} // namespace officetest
