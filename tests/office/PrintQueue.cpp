#include "PrintQueue.h"

#include "FileProbes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace officetest {

namespace {

// CUPS's administration commands live in sbin, which a user's PATH may lack.
bool runQuietly(const QString& program, const QStringList& arguments) {
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (found.isEmpty())
        return false;
    QProcess process;
    process.start(found, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

PrintJobNames::PrintJobNames()
    : m_printer(defaultPrinter()) {
    if (!m_printer.isEmpty())
        m_held = runQuietly(
            QStringLiteral("cupsdisable"),
            {QStringLiteral("-r"), QStringLiteral("Kolvent tests read job names"), m_printer});
    const auto before = printJobs();
    m_after = before.isEmpty() ? 0 : before.last().id;
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start(250);
}

PrintJobNames::~PrintJobNames() {
    if (m_held)
        runQuietly(QStringLiteral("cupsenable"), {m_printer});
}

void PrintJobNames::look() {
    for (const PrintJob& job : printJobs(m_after))
        if (!job.name.isEmpty())
            m_names.insert(job.id, job.name);
}

const QMap<int, QString>& PrintJobNames::names() {
    look();
    return m_names;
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

} // namespace officetest
