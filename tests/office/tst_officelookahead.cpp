// Runs from the main window whose next documents load in a second office while the current one
// is worked on: the same outputs, in the same order, with the same failures as with one office.
#include "OfficeTestSupport.h"
#include "OfficeWindow.h"

#include "forms/FormWordReportWait.h"
#include "framework/Application.h"
#include "office/process/Uno.h"
#include "office/writer/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

using namespace officetest;

namespace {

// The file names of the documents open in any office of this process, each asked once.
QStringList openAnywhere() {
    QStringList names;
    for (const pid_t pid : officeChildren()) {
        try {
            for (const QString& url : documentsOpenIn(pipeOf(pid)))
                names << QUrl(url).fileName();
        } catch (const css::uno::Exception&) {
        }
    }
    names.sort();
    return names;
}

// Waits on this thread (the offices go on working) until the document is open somewhere.
bool waitUntilOpen(const QString& path, int limitMs = 20000) {
    const QString name = QFileInfo(path).fileName();
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (openAnywhere().contains(name))
            return true;
        QThread::msleep(50);
    }
    return false;
}

qint64 modifiedNs(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The list of visible windows on the test display, by name (xdotool asks the X server).
QStringList visibleWindows() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QStringLiteral("."), QStringLiteral("getwindowname"),
                   QStringLiteral("%@")});
    xdotool.waitForFinished(10000);
    const QString text = windowNames(xdotool.readAllStandardOutput());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void addOfficeRows() {
    QTest::addColumn<int>("offices");
    QTest::newRow("one office") << 1;
    QTest::newRow("lookahead in a second office") << 2;
}

} // namespace

class OfficeLookaheadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfRunInListOrder_data() { addOfficeRows(); }
    void pdfRunInListOrder();
    void printRunInQueueOrder_data() { addOfficeRows(); }
    void printRunInQueueOrder();
    void cancelDuringSecondDocument_data() { addOfficeRows(); }
    void cancelDuringSecondDocument();
    void damagedThirdDocument_data();
    void damagedThirdDocument();
    void fileReplacedAfterLoadedAhead_data() { addOfficeRows(); }
    void fileReplacedAfterLoadedAhead();
    void previewShowsTheNextDocument_data() { addOfficeRows(); }
    void previewShowsTheNextDocument();
    void furtherOfficesBeforeTheRun_data() { addOfficeRows(); }
    void furtherOfficesBeforeTheRun();
    void cleanupTestCase();

private:
    void writeSources(const QString& stamp);
    void removePdfs();
    // Old PDFs beside the sources from first on, to prove a run leaves them alone.
    QHash<QString, FileState> oldPdfs(int first);

    QTemporaryDir m_dir;
    std::unique_ptr<DocumentMaker> m_maker;
    QStringList m_sources;
    QStringList m_markers;
};

void OfficeLookaheadTest::initTestCase() {
    framework::Application::installGermanTranslations(*qApp);
    QVERIFY(m_dir.isValid());
    m_maker = std::make_unique<DocumentMaker>();
    writeSources(QStringLiteral("a"));
}

void OfficeLookaheadTest::writeSources(const QString& stamp) {
    m_sources.clear();
    m_markers.clear();
    for (int i = 1; i <= 6; ++i) {
        m_sources << m_dir.filePath(QStringLiteral("Akte %1 Müller.docx").arg(i));
        m_markers << QStringLiteral("KolventAkte%1x%2").arg(i).arg(stamp);
        m_maker->writeText(m_sources.last(), m_markers.last());
    }
}

void OfficeLookaheadTest::removePdfs() {
    for (const QString& s : m_sources)
        QFile::remove(pdfBeside(s));
}

QHash<QString, FileState> OfficeLookaheadTest::oldPdfs(int first) {
    QHash<QString, FileState> state;
    for (int i = first; i < m_sources.size(); ++i) {
        const QString pdf = pdfBeside(m_sources[i]);
        writeFile(pdf, "%PDF-1.4 alt " + QByteArray::number(i));
        QFile f(pdf);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime);
        f.close();
        state.insert(pdf, {fileContent(pdf), QFileInfo(pdf).lastModified()});
    }
    return state;
}

void OfficeLookaheadTest::pdfRunInListOrder() {
    QFETCH(int, offices);
    removePdfs();
    const qsizetype others = officeChildren().size(); // the tests' own document maker
    const auto t = officeWindow(offices);
    for (const QString& s : m_sources)
        t->window->AddFile(s);
    t->click("btPDF");
    QCOMPARE(t->dialogs.errors.size(), 0);
    qint64 previous = 0;
    for (int i = 0; i < m_sources.size(); ++i) {
        const QString pdf = pdfBeside(m_sources[i]);
        QVERIFY2(pdfText(pdf).contains(m_markers[i]), qPrintable(pdf));
        // Written one after the other, in the list's order.
        QVERIFY2(modifiedNs(pdf) > previous, qPrintable(pdf));
        previous = modifiedNs(pdf);
    }
    QCOMPARE(tempFiles(m_dir.path()), QStringList());
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
    // The configuration the row asks for is the one that ran.
    QCOMPARE(officeChildren().size() - others, offices);
    QTRY_COMPARE_WITH_TIMEOUT(openAnywhere(), QStringList(), 10000);
}

void OfficeLookaheadTest::printRunInQueueOrder() {
    QFETCH(int, offices);
    if (defaultPrinter().isEmpty())
        QSKIP("no default printer; scripts/services.sh start_print_queue sets up a PDF queue");
    PrintJobNames jobs;
    const auto t = officeWindow(offices);
    const QStringList sources = m_sources.mid(0, 4);
    for (const QString& s : sources)
        t->window->AddFile(s);
    t->click("btDruck");
    QCOMPARE(t->dialogs.errors.size(), 0);
    QStringList expected;
    for (const QString& s : sources)
        expected << QFileInfo(s).fileName();
    auto inOrder = [&] {
        const QStringList names = jobs.names().values();
        if (names.size() != expected.size())
            return false;
        for (int i = 0; i < expected.size(); ++i)
            if (!names[i].contains(expected[i]))
                return false;
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(inOrder(), qPrintable(jobs.names().values().join(QLatin1Char('|'))),
                              30000);
}

void OfficeLookaheadTest::cancelDuringSecondDocument() {
    QFETCH(int, offices);
    removePdfs();
    // A second document long enough that its export takes a while to press "Abbrechen" in.
    QStringList list = m_sources;
    list[1] = m_dir.filePath(QStringLiteral("Akte 2 lang.docx"));
    if (!QFile::exists(list[1]))
        m_maker->writeLong(list[1], 60, m_markers[1]);
    QFile::remove(pdfBeside(list[1]));
    const auto untouched = oldPdfs(2);
    const QString secondTemp = QStringLiteral(".") + QFileInfo(pdfBeside(list[1])).fileName();
    QStringList aheadWhenCancelled;
    bool cancelled = false;
    // "Abbrechen" while the second PDF is being written: its temporary file is there.
    const auto t = officeWindow(offices, [&] {
        const QStringList temp = tempFiles(m_dir.path());
        if (cancelled || temp.isEmpty() || !temp.first().startsWith(secondTemp))
            return;
        cancelled = true;
        if (offices > 1 && waitUntilOpen(list[2]))
            aheadWhenCancelled = openAnywhere();
        clickCancel();
    });
    for (const QString& s : list)
        t->window->AddFile(s);
    t->click("btPDF");
    QVERIFY(cancelled);
    QCOMPARE(t->dialogs.errors.size(), 0);
    for (int i = 0; i < 2; ++i)
        QVERIFY(pdfText(pdfBeside(list[i])).contains(m_markers[i]));
    for (auto it = untouched.begin(); it != untouched.end(); ++it)
        QCOMPARE(FileState({fileContent(it.key()), QFileInfo(it.key()).lastModified()}),
                 it.value());
    QCOMPARE(tempFiles(m_dir.path()), QStringList());
    // The third document was loaded ahead when the run was stopped, and is closed unused.
    if (offices > 1)
        QVERIFY2(aheadWhenCancelled.contains(QFileInfo(list[2]).fileName()),
                 qPrintable(aheadWhenCancelled.join(QLatin1Char('|'))));
    QTRY_COMPARE_WITH_TIMEOUT(openAnywhere(), QStringList(), 10000);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

void OfficeLookaheadTest::damagedThirdDocument_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut off") << "cut"
                             << "Die Datei ist beschädigt";
    QTest::newRow("encrypted") << "password"
                               << "Das Dokument ist kennwortgeschützt";
}

void OfficeLookaheadTest::damagedThirdDocument() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QString bad = m_dir.filePath(QStringLiteral("Akte 3 kaputt.docx"));
    if (damage == QLatin1String("cut")) {
        // A download that stopped half-way.
        const QByteArray whole = fileContent(m_sources[2]);
        writeFile(bad, whole.left(whole.size() / 2));
    } else {
        m_maker->writeText(bad, QStringLiteral("geheim"), QStringLiteral("kennwort"));
    }
    const auto cleanup = qScopeGuard([&] { QFile::remove(bad); });
    QStringList list = m_sources;
    list[2] = bad;
    // The same run with one office and with lookahead: the same outputs, the same message.
    QStringList messages;
    for (const int offices : {1, 2}) {
        removePdfs();
        const auto untouched = oldPdfs(3);
        const auto t = officeWindow(offices);
        for (const QString& s : list)
            t->window->AddFile(s);
        t->click("btPDF");
        QCOMPARE(t->dialogs.errors.size(), 1);
        messages << t->dialogs.errors[0].text;
        QVERIFY2(messages.last().contains(bad) && messages.last().contains(reason),
                 qPrintable(messages.last()));
        for (int i = 0; i < 2; ++i)
            QVERIFY(pdfText(pdfBeside(list[i])).contains(m_markers[i]));
        QVERIFY(!QFile::exists(pdfBeside(bad)));
        for (auto it = untouched.begin(); it != untouched.end(); ++it)
            QCOMPARE(FileState({fileContent(it.key()), QFileInfo(it.key()).lastModified()}),
                     it.value());
        QCOMPARE(tempFiles(m_dir.path()), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(openAnywhere(), QStringList(), 10000);
    }
    QCOMPARE(messages[1], messages[0]);
}

void OfficeLookaheadTest::fileReplacedAfterLoadedAhead() {
    QFETCH(int, offices);
    removePdfs();
    // A first document long enough that its export leaves time to look and replace; by then
    // both offices are up.
    QStringList list = m_sources.mid(0, 3);
    list[0] = m_dir.filePath(QStringLiteral("Akte 1 lang.docx"));
    if (!QFile::exists(list[0]))
        m_maker->writeLong(list[0], 60, m_markers[0]);
    QFile::remove(pdfBeside(list[0]));
    const QString firstTemp = QStringLiteral(".") + QFileInfo(pdfBeside(list[0])).fileName();
    const QString second = list[1];
    const QString fresh = QStringLiteral("KolventNeueFassung%1").arg(offices);
    const QString replacement = m_dir.filePath(QStringLiteral("neu.docx"));
    m_maker->writeText(replacement, fresh);
    bool replaced = false;
    bool wasAhead = false;

    // While the first document is exported, the second is replaced under its name, as a copy
    // from elsewhere or a program saving anew does it; its modification time stays.
    const auto t = officeWindow(offices, [&] {
        const QStringList temp = tempFiles(m_dir.path());
        if (replaced || temp.isEmpty() || !temp.first().startsWith(firstTemp))
            return;
        replaced = true;
        if (offices > 1)
            wasAhead = waitUntilOpen(second);
        const QDateTime modified = QFileInfo(second).lastModified();
        QVERIFY(QFile::rename(replacement, second + QStringLiteral(".tmp")) ||
                QFile::copy(replacement, second + QStringLiteral(".tmp")));
        QFile f(second + QStringLiteral(".tmp"));
        f.open(QIODevice::ReadWrite);
        f.setFileTime(modified, QFileDevice::FileModificationTime);
        f.close();
        QVERIFY(::rename(QFile::encodeName(second + QStringLiteral(".tmp")).constData(),
                         QFile::encodeName(second).constData()) == 0);
    });
    for (const QString& s : list)
        t->window->AddFile(s);
    t->click("btPDF");
    QVERIFY(replaced);
    QVERIFY2(t->dialogs.errors.isEmpty(), qPrintable(t->dialogs.errors.value(0).text));
    if (offices > 1)
        QVERIFY2(wasAhead, "the second document was not loaded ahead");
    const QString text = pdfText(pdfBeside(second));
    QVERIFY2(text.contains(fresh) && !text.contains(m_markers[1]), qPrintable(text));
    QVERIFY(pdfText(pdfBeside(m_sources[2])).contains(m_markers[2]));
    // The next case gets the sources as they were.
    writeSources(QStringLiteral("b%1").arg(offices));
}

void OfficeLookaheadTest::previewShowsTheNextDocument() {
    QFETCH(int, offices);
    const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("no X display for the preview (KOLVENT_TEST_DISPLAY unset)");
    // The office shows its windows there; the test's own windows stay offscreen, so every
    // window on that display is the office's.
    qputenv("DISPLAY", display);
    const auto unset = qScopeGuard([] { qunsetenv("DISPLAY"); });
    const auto t = officeWindow(offices);
    const QStringList sources = m_sources.mid(0, 3);
    for (const QString& s : sources)
        t->window->AddFile(s);
    QList<QStringList> shown;
    QList<bool> nextLoaded;
    t->dialogs.confirmAnswers = {framework::Answer::Yes, framework::Answer::Yes,
                                 framework::Answer::No};
    t->dialogs.duringConfirm = [&] {
        // The window system maps a window a moment after the office asked for it.
        const qsizetype i = shown.size();
        // With lookahead, the next document is open by now, loaded ahead but shown nowhere.
        if (offices > 1 && i + 1 < sources.size())
            nextLoaded << waitUntilOpen(sources[i + 1]);
        const QString name = QFileInfo(sources[i]).fileName();
        QStringList windows;
        for (int waited = 0; waited < 5000; waited += 50) {
            windows = visibleWindows();
            if (std::any_of(windows.begin(), windows.end(),
                            [&](const QString& w) { return w.startsWith(name); }))
                break;
            QThread::msleep(50);
        }
        shown << windows;
    };
    t->click("btVorschau");
    QCOMPARE(t->dialogs.errors.size(), 0);
    QCOMPARE(shown.size(), 3);
    for (int i = 0; i < shown.size(); ++i) {
        // Exactly the preview of the document asked about; nothing loaded ahead is visible.
        QVERIFY2(shown[i].size() == 1 && shown[i][0].startsWith(QFileInfo(sources[i]).fileName()),
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(shown[i].join(QLatin1Char('|')))));
    }
    const QList<bool> expected = offices > 1 ? QList<bool>{true, true} : QList<bool>();
    QCOMPARE(nextLoaded, expected);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(), QStringList(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(openAnywhere(), QStringList(), 10000);
}

// The further offices start as soon as the list holds two documents, before any run, and end
// again after a while without one; one office stays one.
void OfficeLookaheadTest::furtherOfficesBeforeTheRun() {
    QFETCH(int, offices);
    removePdfs();
    const qsizetype others = officeChildren().size();
    const auto t = officeWindow(offices, {}, std::chrono::seconds(4));
    auto running = [&] { return officeChildren().size() - others; };
    QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 10000);
    t->window->AddFile(m_sources[0]);
    QTest::qWait(1000);
    QCOMPARE(running(), 1);
    t->window->AddFile(m_sources[1]);
    QTRY_COMPARE_WITH_TIMEOUT(running(), offices, 10000);
    // Up before the run, with none of the user's documents loaded for it.
    QTest::qWait(1500);
    QCOMPARE(running(), offices);
    QCOMPARE(openAnywhere(), QStringList());
    // Idle, the further office ends; the next list of several starts it again.
    QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 15000);
    t->window->AddFile(m_sources[2]);
    QTRY_COMPARE_WITH_TIMEOUT(running(), offices, 10000);
    t->click("btPDF");
    QCOMPARE(t->dialogs.errors.size(), 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pdfText(pdfBeside(m_sources[i])).contains(m_markers[i]), qPrintable(m_sources[i]));
    QCOMPARE(running(), offices);
}

void OfficeLookaheadTest::cleanupTestCase() {
    m_maker.reset();
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_MAIN(OfficeLookaheadTest)
#include "tst_officelookahead.moc"
