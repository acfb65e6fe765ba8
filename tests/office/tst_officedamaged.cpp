// Damaged documents on a screen: each fails its Open within seconds with a plain German text,
// and the office puts up no window of its own meanwhile, whether the documents are shown or not.

#include "OfficeTestSupport.h"

#include "automation/Error.h"
#include "office/calls/WindowGuard.h"
#include "office/process/Bridge.h"
#include "office/process/OfficeProcess.h"
#include "office/writer/AbortHandler.h"
#include "office/writer/Components.h"
#include "word/Word.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>

#include <atomic>
#include <thread>

using automation::Variant;
using namespace officetest;

namespace {

// Records the top-level windows mapped on the display while it lives.
class MapWatch {
public:
    explicit MapWatch(const QString& display) {
        m_xev.setProcessChannelMode(QProcess::MergedChannels);
        m_xev.start(QStringLiteral("xev"),
                    {QStringLiteral("-display"), display, QStringLiteral("-root"),
                     QStringLiteral("-event"), QStringLiteral("substructure")});
        m_started = m_xev.waitForStarted(5000);
        // xev has selected its events once it has printed nothing yet but runs; give it a moment.
        QTest::qWait(300);
    }
    ~MapWatch() {
        m_xev.kill();
        m_xev.waitForFinished(5000);
    }
    bool started() const { return m_started; }
    // The number of MapNotify events seen so far.
    int maps() {
        m_output += m_xev.readAll();
        return int(m_output.count("MapNotify event"));
    }

private:
    QProcess m_xev;
    QByteArray m_output;
    bool m_started = false;
};

bool run(const QString& program, const QStringList& args, const QString& dir = {}) {
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An office of its own on the test display, without any of the session's guards.
struct ScreenOffice {
    office::OfficeProcess process{
        office::OfficeProcess::Settings{QStringLiteral(KOLVENT_LO_PROGRAM_DIR), true, {}}};
    office::Bridge connection{process, std::chrono::steady_clock::now() + std::chrono::seconds(60),
                              nullptr};
};

// Puts up a message box of the office's own, as the office does when it asks; returns when it
// is answered or the office is gone.
void showOfficeMessageBox(office::Bridge& connection) {
    try {
        const css::uno::Reference<css::awt::XMessageBoxFactory> factory(
            css::awt::Toolkit::create(connection.context()), css::uno::UNO_QUERY_THROW);
        factory
            ->createMessageBox({}, css::awt::MessageBoxType_WARNINGBOX,
                               css::awt::MessageBoxButtons::BUTTONS_OK, rtl::OUString("Kolvent"),
                               rtl::OUString("Kaputtes Tag"))
            ->execute();
    } catch (const css::uno::Exception&) {
        // The office was killed.
    }
}

} // namespace

class OfficeDamagedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void damagedDocumentFailsOpen_data();
    void damagedDocumentFailsOpen();
    void unguardedOfficeShowsItsQuestion();
    void guardSeesTheOfficesQuestion();
    void cleanupTestCase();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_display;
};

void OfficeDamagedTest::initTestCase() {
    m_display = qEnvironmentVariable("KOLVENT_TEST_DISPLAY");
    if (m_display.isEmpty())
        QSKIP("KOLVENT_TEST_DISPLAY is not set (scripts/services.sh starts an X server)");
    // The server decides by this whether the office may use the screen.
    qputenv("DISPLAY", m_display.toLocal8Bit());
    QVERIFY(m_dir.isValid());
    const QString marker = QStringLiteral("KolventBeschädigt");
    {
        DocumentMaker maker;
        maker.writeText(path(QStringLiteral("gut.docx")), marker);
        maker.writeText(path(QStringLiteral("gut.doc")), marker);
    }

    // One broken tag in the text, as an editor's crash or a bad merge leaves it.
    const QString unpacked = path(QStringLiteral("entpackt"));
    QVERIFY(run(QStringLiteral("unzip"), {QStringLiteral("-q"), path(QStringLiteral("gut.docx")),
                                          QStringLiteral("-d"), unpacked}));
    const QString body = unpacked + QStringLiteral("/word/document.xml");
    QByteArray xml = fileContent(body);
    const qsizetype at = xml.indexOf("</w:t>");
    QVERIFY(at > 0);
    xml.replace(at, 6, "</w:t");
    writeFile(body, xml);
    QVERIFY(run(QStringLiteral("zip"),
                {QStringLiteral("-q"), QStringLiteral("-r"),
                 path(QStringLiteral("Kaputtes Tag.docx")), QStringLiteral(".")},
                unpacked));

    // A download cut off in the middle.
    const QByteArray docx = fileContent(path(QStringLiteral("gut.docx")));
    writeFile(path(QStringLiteral("Abgeschnitten.docx")), docx.left(docx.size() * 6 / 10));
    const QByteArray doc = fileContent(path(QStringLiteral("gut.doc")));
    writeFile(path(QStringLiteral("Abgeschnitten.doc")), doc.left(doc.size() / 2));

    // The word processor's stream inside the compound file overwritten: its header (the FIB,
    // starting with the magic number 0xA5EC) is garbage.
    QByteArray broken = doc;
    const qsizetype fib = broken.indexOf(QByteArray::fromHex("ECA5"), 512);
    QVERIFY(fib > 0);
    for (qsizetype i = fib; i < std::min<qsizetype>(fib + 1024, broken.size()); ++i)
        broken[i] = char(0xA5 ^ (i & 0xFF));
    writeFile(path(QStringLiteral("Kaputter Strom.doc")), broken);
}

void OfficeDamagedTest::damagedDocumentFailsOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    for (const char* name :
         {"Kaputtes Tag.docx", "Abgeschnitten.docx", "Abgeschnitten.doc", "Kaputter Strom.doc"}) {
        // Print and PDF runs load hidden, a preview run shows the documents.
        QTest::addRow("%s, hidden", name) << QString::fromUtf8(name) << false;
        QTest::addRow("%s, shown", name) << QString::fromUtf8(name) << true;
    }
}

void OfficeDamagedTest::damagedDocumentFailsOpen() {
    QFETCH(QString, name);
    QFETCH(bool, shown);
    const QString source = path(name);
    Variant word = createWord();
    if (shown)
        word::setVisible(word, true);
    const Variant documents = word::documents(word);
    // A sound document first: the office is up and the window watch sees only what follows.
    word::open(documents, path(QStringLiteral("gut.docx")));
    word::close(word::activeDocument(word), false);

    MapWatch watch(m_display);
    QVERIFY(watch.started());
    QElapsedTimer took;
    took.start();
    try {
        word::open(documents, source);
        QFAIL("the damaged document opened");
    } catch (const automation::Error& e) {
        const QString text = e.text();
        QVERIFY2(text.startsWith(
                     QStringLiteral("Das Dokument „%1“ kann nicht geöffnet werden: ").arg(source)),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("beschädigt")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("antwortet nicht")), qPrintable(text));
    }
    // Well within the stall window: the failure was seen, not waited out.
    QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
    QTest::qWait(500);
    QCOMPARE(watch.maps(), 0);

    // The session goes on.
    word::open(documents, path(QStringLiteral("gut.docx")));
    word::close(word::activeDocument(word), false);
    word::quit(word, false);
}

void OfficeDamagedTest::unguardedOfficeShowsItsQuestion() {
    // The same broken tag in an office on the screen without the window guard: an office that
    // asks about it does so with a window of its own, which no interaction handler sees. One
    // that refuses the file without asking (LibreOffice 25.2 does) still puts its own message
    // boxes on this screen, where the watch above would see them.
    ScreenOffice screen;
    office::OfficeProcess& process = screen.process;
    office::Bridge& connection = screen.connection;
    MapWatch watch(m_display);
    QVERIFY(watch.started());
    const auto url = office::fileUrl(path(QStringLiteral("Kaputtes Tag.docx")));
    std::atomic<bool> answered = false;
    std::thread loader([&] {
        try {
            rtl::Reference<office::AbortHandler> handler(new office::AbortHandler);
            const css::uno::Reference<css::task::XInteractionHandler> interaction(handler.get());
            css::uno::Reference<css::frame::XComponentLoader>(connection.desktop(),
                                                              css::uno::UNO_QUERY_THROW)
                ->loadComponentFromURL(
                    url, rtl::OUString("_blank"), 0,
                    office::properties(
                        {office::property("Hidden", css::uno::Any(true)),
                         office::property("ReadOnly", css::uno::Any(true)),
                         office::property("InteractionHandler", css::uno::Any(interaction))}));
        } catch (const css::uno::Exception&) {
            // Refused, or the office was killed below.
        }
        answered = true;
    });
    std::thread box;
    // However the wait ends, the office goes and the calls with it.
    const auto end = qScopeGuard([&] {
        process.kill();
        loader.join();
        if (box.joinable())
            box.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(watch.maps() > 0 || answered, 60000);
    if (watch.maps() > 0)
        return;
    qInfo("The office refused the document without asking; its own message box instead.");
    box = std::thread([&] { showOfficeMessageBox(connection); });
    QTRY_VERIFY_WITH_TIMEOUT(watch.maps() > 0, 30000);
}

void OfficeDamagedTest::guardSeesTheOfficesQuestion() {
    // The guard hears of such a box as the office opens it, whatever made the office ask.
    ScreenOffice screen;
    office::OfficeProcess& process = screen.process;
    office::Bridge& connection = screen.connection;
    std::atomic<bool> seen = false;
    const auto toolkit = office::WindowGuard::watch(connection.context(), [&] { seen = true; });
    std::thread box([&] { showOfficeMessageBox(connection); });
    const auto end = qScopeGuard([&] {
        process.kill();
        box.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(seen, 30000);
}

void OfficeDamagedTest::cleanupTestCase() {
    QCOMPARE(officeChildren().size(), 0);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(OfficeDamagedTest)
#include "tst_officedamaged.moc"
