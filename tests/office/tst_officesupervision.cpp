// What happens when the office dies, hangs, or outlives the program, and next to an office of
// the user's own.

#include "OfficeTestSupport.h"

#include "automation/Error.h"
#include "word/Word.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using automation::Variant;
using namespace officetest;

namespace {

const QString marker = QStringLiteral("KolventAufsicht");

// A run as the program makes it: open, export beside the source, close.
void exportPdf(const Variant& word, const QString& source, const QString& target) {
    word::open(word::documents(word), source);
    const Variant document = word::activeDocument(word);
    QString out = target;
    word::saveAs(document, out, word::wdFormatPDF);
    word::close(document, false);
}

} // namespace

class OfficeSupervisionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void killedOfficeIsReplaced_data();
    void killedOfficeIsReplaced();
    void brokenPipeEndsNoProgram();
    void hungOfficeFailsTheCall_data();
    void hungOfficeFailsTheCall();
    void busyOfficeIsNotHung();
    void officeEndsWithProgram_data();
    void officeEndsWithProgram();
    void usersOwnOfficeUntouched();
    void firstStartSetsUpProfileTemplate();
    void cleanupTestCase();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_source;
    QHash<QString, FileState> m_sources;
};

void OfficeSupervisionTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("Quellen"))));
    m_source = path(QStringLiteral("Quellen/Brief an Müller.docx"));
    DocumentMaker().writeText(m_source, marker);
    m_sources = folderState(path(QStringLiteral("Quellen")));
}

void OfficeSupervisionTest::init() {
    // Every case starts without an office of ours.
    QCOMPARE(officeChildren().size(), 0);
}

void OfficeSupervisionTest::killedOfficeIsReplaced_data() {
    QTest::addColumn<bool>("beforeOpen");
    QTest::newRow("killed before Open") << true;
    QTest::newRow("killed before SaveAs") << false;
}

// The bridge writes to the office through a pipe; once the office has died, such a write must
// fail, not end the program with SIGPIPE (which it did now and then when an office was killed
// while a call was made).
void OfficeSupervisionTest::brokenPipeEndsNoProgram() {
    auto writeToDeadPipe = [] {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        ::close(fds[0]);
        const bool failed = ::write(fds[1], "x", 1) < 0;
        const int error = errno;
        ::close(fds[1]);
        return failed ? error : 0;
    };
    // Control: with the system's default, such a write ends the process that makes it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        writeToDeadPipe();
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE);

    Variant word = createWord();
    word::open(word::documents(word), m_source);
    word::close(word::activeDocument(word), false);
    QCOMPARE(writeToDeadPipe(), EPIPE);
}

// Killed while it holds the document, the office fails the next call on it; killed while it
// holds nothing of the caller's, it is replaced at the next call, which works: no document is
// blamed for an office that ended between calls.
void OfficeSupervisionTest::killedOfficeIsReplaced() {
    QFETCH(bool, beforeOpen);
    const QString target = path(QStringLiteral("Getötet.pdf"));
    QFile::remove(target);
    Variant word = createWord();
    word::setVisible(word, true);
    const Variant documents = word::documents(word);
    Variant document;
    word::open(documents, m_source); // the office is up once this returns
    if (!beforeOpen)
        document = word::activeDocument(word);
    else
        word::close(word::activeDocument(word), false);
    const QList<pid_t> offices = officeChildren();
    QCOMPARE(offices.size(), 1);
    QCOMPARE(::kill(offices.first(), SIGKILL), 0);
    QVERIFY(waitForProcessGone(offices.first(), 5000));

    if (beforeOpen) {
        try {
            word::open(documents, m_source);
        } catch (const automation::Error& e) {
            QFAIL(qPrintable(e.text()));
        }
        word::close(word::activeDocument(word), false);
    } else {
        try {
            QString out = target;
            word::saveAs(document, out, word::wdFormatPDF);
            QFAIL("the call into the dead office succeeded");
        } catch (const automation::Error& e) {
            QVERIFY2(e.text().contains(QStringLiteral("„%1“").arg(m_source)), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("unerwartet beendet")), qPrintable(e.text()));
        }
        // The document died with its office.
        QVERIFY_THROWS_EXCEPTION(automation::Error, word::close(document, false));
        QVERIFY(!QFile::exists(target));
    }

    exportPdf(word, m_source, target);
    QVERIFY(pdfText(target).contains(marker));
    const QList<pid_t> now = officeChildren();
    QCOMPARE(now.size(), 1);
    QVERIFY(now.first() != offices.first());
    word::quit(word, false);
}

void OfficeSupervisionTest::hungOfficeFailsTheCall_data() {
    QTest::addColumn<QString>("call");
    QTest::newRow("Open") << QStringLiteral("Open");
    QTest::newRow("SaveAs over an older PDF") << QStringLiteral("SaveAs");
    QTest::newRow("Close") << QStringLiteral("Close");
}

void OfficeSupervisionTest::hungOfficeFailsTheCall() {
    QFETCH(QString, call);
    const QString folder = path(QStringLiteral("Ausgabe"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/Brief.pdf");
    const QByteArray older = "%PDF-1.4 older export\n";
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }

    const auto stallWindow = std::chrono::seconds(2);
    Variant word = createWord(withStallWindow(stallWindow));
    const Variant documents = word::documents(word);
    word::open(documents, m_source);
    Variant document = word::activeDocument(word);
    const QList<pid_t> offices = officeChildren();
    QCOMPARE(offices.size(), 1);
    QCOMPARE(::kill(offices.first(), SIGSTOP), 0);
    auto resume = qScopeGuard([&] { ::kill(offices.first(), SIGCONT); });

    QElapsedTimer waited;
    waited.start();
    try {
        if (call == QLatin1String("Open")) {
            word::open(documents, m_source);
        } else if (call == QLatin1String("SaveAs")) {
            QString out = target;
            word::saveAs(document, out, word::wdFormatPDF);
        } else {
            // Nobody waits for a hidden document to go: the office's next call finds the close
            // hung, and says so in the close's words.
            word::close(document, false);
            word::open(documents, m_source);
        }
        QFAIL("the call into the stopped office succeeded");
    } catch (const automation::Error& e) {
        QVERIFY2(e.text().contains(QStringLiteral("„%1“").arg(m_source)), qPrintable(e.text()));
        if (call == QLatin1String("Close"))
            QVERIFY2(e.text().contains(QStringLiteral("kann nicht geschlossen werden")),
                     qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("antwortet nicht")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("2 s lang")), qPrintable(e.text()));
    }
    // Found out once the office has been still for the window, not before and not much later.
    QVERIFY2(waited.elapsed() >= 1800, qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(waited.elapsed() < 2000 + 3000, qPrintable(QString::number(waited.elapsed())));
    // The hung office was ended, not left stopped.
    QVERIFY(waitForProcessGone(offices.first(), 5000));
    QCOMPARE(fileContent(target), older);
    QCOMPARE(tempFiles(folder), QStringList());

    exportPdf(word, m_source, target);
    QVERIFY(pdfText(target).contains(marker));
    word::quit(word, false);
}

void OfficeSupervisionTest::busyOfficeIsNotHung() {
    // A document that keeps the office busy for several stall windows in one call: the office
    // lays a document out while loading it, so the long call is Open.
    const QString source = path(QStringLiteral("Quellen/Lang.docx"));
    DocumentMaker().writeLong(source, 200, marker);
    m_sources = folderState(path(QStringLiteral("Quellen")));

    const auto stallWindow = std::chrono::seconds(1);
    Variant word = createWord(withStallWindow(stallWindow));
    QElapsedTimer opening;
    opening.start();
    word::open(word::documents(word), source);
    const qint64 took = opening.elapsed();
    const Variant document = word::activeDocument(word);
    const QString target = path(QStringLiteral("Lang.pdf"));
    QString out = target;
    word::saveAs(document, out, word::wdFormatPDF);
    word::close(document, false);
    word::quit(word, false);
    // Without this the fixture would prove nothing.
    QVERIFY2(took > 3 * 1000, qPrintable(QStringLiteral("Open took only %1 ms").arg(took)));
    QVERIFY(pdfText(target).contains(marker));
}

void OfficeSupervisionTest::officeEndsWithProgram_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("program killed") << QStringLiteral("kill");
    QTest::newRow("program crashed") << QStringLiteral("abort");
    QTest::newRow("program exits without releasing the object") << QStringLiteral("exit");
}

void OfficeSupervisionTest::officeEndsWithProgram() {
    QFETCH(QString, ending);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOLVENT_OFFICE_CHILD"), ending);
    env.insert(QStringLiteral("KOLVENT_OFFICE_CHILD_SOURCE"), m_source);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    pid_t office = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("office "))
            office = line.mid(7).toInt();
    }
    QVERIFY2(office > 0, child.readAllStandardError().constData());
    QVERIFY2(waitForProcessGone(office, 10000), "the office outlived the program");
}

void OfficeSupervisionTest::usersOwnOfficeUntouched() {
    // An office the user started on the usual profile, listening like one that runs a macro
    // server would.
    const QString profile = path(QStringLiteral("eigenes Profil"));
    const QString pipe = QStringLiteral("kolvent-test-user-%1").arg(::getpid());
    QProcess users;
    users.setProgram(QStringLiteral(KOLVENT_LO_PROGRAM_DIR "/soffice.bin"));
    users.setArguments({QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                        QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe),
                        QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("--nologo")});
    auto stop = qScopeGuard([&] {
        users.kill();
        users.waitForFinished();
    });
    const QString socket = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(pipe);
    // Up once it answers on its pipe and still runs a moment later: the pipe can show up before
    // the office ends itself for the restart a fresh profile asks for (its launcher would start
    // it again, as this does).
    auto answers = [&] {
        if (!QFile::exists(socket))
            return false;
        try {
            documentsOpenIn(pipe);
            return true;
        } catch (...) {
            // Not listening yet.
            return false;
        }
    };
    bool up = false;
    for (int start = 0; start < 3 && !up; ++start) {
        users.start();
        QVERIFY(users.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!up && users.state() == QProcess::Running && waited.elapsed() < 60000) {
            QTest::qWait(50);
            up = answers();
        }
        if (up) {
            QTest::qWait(1000);
            up = users.state() == QProcess::Running && answers();
        }
        if (!up)
            users.waitForFinished(10000);
    }
    QVERIFY2(up, "the user's own office did not come up");

    const QString target = path(QStringLiteral("Neben dem eigenen.pdf"));
    Variant word = createWord();
    exportPdf(word, m_source, target);
    word::quit(word, false);
    word = {};

    QVERIFY(pdfText(target).contains(marker));
    QCOMPARE(users.state(), QProcess::Running);
    // Had our office handed its work over, the document would be open in the user's.
    QCOMPARE(documentsOpenIn(pipe), QStringList());
}

void OfficeSupervisionTest::firstStartSetsUpProfileTemplate() {
    // A cache without a profile template: the first session sets the profile up (the office
    // restarts itself once) and leaves it for the next, which copies it.
    QTemporaryDir cache;
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    auto restore = qScopeGuard([&] {
        if (saved.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", saved);
    });
    for (int session = 1; session <= 2; ++session) {
        const QString target = path(QStringLiteral("Sitzung %1.pdf").arg(session));
        Variant word = createWord();
        exportPdf(word, m_source, target);
        word::quit(word, false);
        QVERIFY(pdfText(target).contains(marker));
        const QStringList templates =
            QDir(cache.filePath(QStringLiteral("kolvent")))
                .entryList({QStringLiteral("office-profile-*")}, QDir::Dirs);
        QCOMPARE(templates.size(), 1);
        QVERIFY(!templates.first().contains(QStringLiteral(".part")));
    }
}

void OfficeSupervisionTest::cleanupTestCase() {
    QCOMPARE(officeChildren().size(), 0);
    QVERIFY(folderState(path(QStringLiteral("Quellen"))) == m_sources);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
    QCOMPARE(sessionFolders(), QStringList());
}

// The program in officeEndsWithProgram: starts a session, reports its office, then ends as told.
static int childMain(const QString& ending) {
    Variant* word = new Variant(createWord());
    word::open(word::documents(*word), qEnvironmentVariable("KOLVENT_OFFICE_CHILD_SOURCE"));
    const QList<pid_t> offices = officeChildren();
    if (offices.size() != 1)
        return 2;
    printf("office %d\n", int(offices.first()));
    fflush(stdout);
    if (ending == QLatin1String("kill"))
        ::kill(::getpid(), SIGKILL);
    if (ending == QLatin1String("abort"))
        std::abort();
    return 0; // leaves *word to the end of the process
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const QString ending = qEnvironmentVariable("KOLVENT_OFFICE_CHILD"); !ending.isEmpty())
        return childMain(ending);
    OfficeSupervisionTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_officesupervision.moc"
