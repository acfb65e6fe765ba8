/*
 * Tests how a window's file list takes in Word documents, from its folder button and from a file
 * manager's drag. Each test lays out files in a temporary folder, scripts the chooser's answers in
 * a TestWindow, then clicks or sends drag events and compares names, paths, counter and buttons.
 * The answers have to be set before the click that uses them. Tests with names that are not UTF-8
 * build and check their files as raw bytes, and cross to QString only through pathFromBytes and
 * pathToBytes, so a name damaged on the way shows up as a missing file.
 */
#include "RawNames.h"
#include "TestWindow.h"

#include "forms/TypeAheadListBox.h"
#include "framework/Application.h"
#include "util/PathBytes.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Leaves an empty file at path. The parent folders come first, since opening a file for writing
// does not create them.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

struct DropResult {
    bool entered = false; // the drag was taken when it came in
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A file manager's drag onto target, entering, moving and dropping there.
DropResult drop(QWidget* target, const QMimeData& data,
                Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
    // The centre of the target, in its own coordinates, serves all three events.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    DropResult result;
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // A refused move ends the drag here, as no drop follows one. The result then keeps dropped
    // false and action IgnoreAction, while entered still tells how the enter event went.
    if (!move.isAccepted())
        return result;
    QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    // The list is filled once the drop has returned to the file manager.
    QCoreApplication::processEvents();
    result.dropped = dropped.isAccepted();
    result.action = dropped.dropAction();
    return result;
}

} // namespace

// "< Ordner wählen": every .doc of the tree, then every .docx, each through the list's add.
class TestFolderImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    void importsDocBeforeDocx() {
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/x.docx");
        touch(root + "/Alt/y.doc");
        touch(root + "/Brief.doc");
        touch(root + "/Alt/Brief.doc");
        touch(root + "/Alt/.versteckt.doc");
        touch(root + "/notiz.txt");
        TestWindow t;
        // Six files are made and three are listed: notiz.txt has the wrong type, .versteckt.doc is
        // hidden, and Alt/Brief.doc reads the same as the Brief.doc already found one level up.
        t.browser.answers = {root};
        t.click("BtOrdnerDazu");
        // A single title also shows that one click opened the chooser once.
        QCOMPARE(t.browser.titles, QStringList{"Word-Dateien wählen"});
        QCOMPARE(t.items(), (QStringList{"Brief.doc", "y.doc", "x.docx"}));
        QCOMPARE(t.window->paths(),
                 (QStringList{root + "/Brief.doc", root + "/Alt/y.doc", root + "/x.docx"}));
        QCOMPARE(t.window->LbDateiZahl->text(), QStringLiteral("3"));
        QVERIFY(t.window->btDruck->isEnabled());
    }

    void cancelAndEmptyTreeChangeNothing() {
        QTemporaryDir dir;
        touch(dir.path() + "/a/b/liesmich.txt");
        TestWindow t;
        // The null string stands for a cancelled chooser. The second answer is a real folder whose
        // tree holds only a .txt, so both clicks have nothing to add.
        t.browser.answers = {QString(), dir.path()};
        t.click("BtOrdnerDazu");
        t.click("BtOrdnerDazu");
        QVERIFY(t.window->paths().isEmpty());
        // The counter keeps its initial "000"; an import that found nothing must not rewrite it as
        // "0".
        QCOMPARE(t.window->LbDateiZahl->text(), QStringLiteral("000"));
        QVERIFY(!t.window->btLoeschen->isEnabled());
    }

    // Names from old archives: listed as they read, kept as the bytes they are. Of two names that
    // read alike the first found is listed, as for any two equal display names.
    void foreignNames() {
        const rawnames::RawDir dir;
        QVERIFY(dir.isValid());
        // The folder's own name ends in a byte that is not valid UTF-8, so the paths below it need
        // byte-exact handling even where the file name is plain.
        const QByteArray root = dir.path() + "/Ablage \xC4";
        QVERIFY(rawnames::makeFolder(root));
        QHash<QString, QList<QByteArray>> byDisplay;
        for (const auto& name : rawnames::foreignNames()) {
            QVERIFY(rawnames::writeRaw(root + '/' + name.bytes));
            // Groups the files by the name they show. A group with several entries may be
            // represented in the list by any one of them, because the order in which the search
            // finds them is not fixed here.
            byDisplay[name.display] << root + '/' + name.bytes;
        }
        TestWindow t;
        t.browser.answers = {util::pathFromBytes(root)};
        t.click("BtOrdnerDazu");

        const QStringList items = t.items();
        QCOMPARE(QSet<QString>(items.cbegin(), items.cend()),
                 QSet<QString>(byDisplay.keyBegin(), byDisplay.keyEnd()));
        // The sets above would hide a name listed twice; comparing the sizes rules that out.
        QCOMPARE(items.size(), byDisplay.size());
        for (int i = 0; i < items.size(); ++i) {
            const QByteArray bytes = util::pathToBytes(t.window->paths()[i]);
            QVERIFY2(byDisplay[items[i]].contains(bytes), bytes.toPercentEncoding().constData());
            QVERIFY(rawnames::existsRaw(bytes));
        }
        QCOMPARE(t.window->LbDateiZahl->text(), QString::number(byDisplay.size()));
    }

    // Files and folders dropped from a file manager: files as chosen one by one (any type),
    // folders searched as "< Ordner wählen" does; anything else is refused and changes nothing.
    void drops_data() {
        // "@" marks the test's temporary folder, which does not exist yet when the rows are built;
        // drops() puts the real path in. Byte arrays keep names such as "M\xFC..." as they are.
        QTest::addColumn<QByteArrayList>("uris");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("onButton");
        // The whole list expected after the drop. An empty one means that the list must stay as it
        // was, not that it ends up empty.
        QTest::addColumn<QStringList>("listed");
        const QByteArrayList none;
        QTest::newRow("a folder") << QByteArrayList{"@/Ordner"} << "text/uri-list" << false
                                  << QStringList{"Alt.doc", "Neu.docx", "Tief.docx"};
        QTest::newRow("files in their order, any type")
            << QByteArrayList{"@/notiz.txt", "@/Ordner/Neu.docx"} << "text/uri-list" << true
            << QStringList{"vorher.docx", "notiz.txt", "Neu.docx"};
        QTest::newRow("a file already listed")
            << QByteArrayList{"@/vorher.docx"} << "text/uri-list" << false << QStringList{};
        QTest::newRow("a web address") << QByteArrayList{"https://example.org/Brief.docx"}
                                       << "text/uri-list" << false << QStringList{};
        // The same kind of path as in other rows, but under another format: the format alone has
        // to get it refused.
        QTest::newRow("text") << QByteArrayList{"@/notiz.txt"} << "text/plain" << false
                              << QStringList{};
        // Three of the seven entries yield files: the folder Sub gives Tief.docx, and notiz.txt
        // and Müller.doc come in directly. The web address, the comment line, the file that does
        // not exist and the one on another host are passed over without spoiling the rest.
        QTest::newRow("mixed") << QByteArrayList{"https://example.org/a.docx",
                                                 "# comment",
                                                 "@/fehlt.docx",
                                                 "@/Ordner/Sub",
                                                 "file://localhost@/notiz.txt",
                                                 "file://anderer.rechner/x.docx",
                                                 "@/M\xFC"
                                                 "ller.doc"}
                               << "text/uri-list" << true
                               << QStringList{"vorher.docx", "Tief.docx", "notiz.txt",
                                              "Müller.doc"};
    }
    void drops() {
        QFETCH(QByteArrayList, uris);
        QFETCH(QString, format);
        QFETCH(bool, onButton);
        QFETCH(QStringList, listed);
        const rawnames::RawDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = dir.path();
        // Parent before child, so that Sub has a folder to go into.
        for (const QByteArray& folder : {root + "/Ordner", root + "/Ordner/Sub"})
            QVERIFY(rawnames::makeFolder(folder));
        for (const QByteArray& file :
             {root + "/Ordner/Neu.docx", root + "/Ordner/Alt.doc", root + "/Ordner/.versteckt.doc",
              root + "/Ordner/Sub/Tief.docx", root + "/notiz.txt", root + "/vorher.docx",
              root + "/M\xFC"
                     "ller.doc"})
            QVERIFY(rawnames::writeRaw(file));

        TestWindow t;
        // Rows that expect no change start with one file listed, so that a wrongly cleared list
        // would be noticed. The rows dropped on the button start with it too, and their expected
        // lists therefore begin with vorher.docx.
        const bool listedBefore = onButton || listed.isEmpty();
        if (listedBefore)
            t.window->AddFile(util::pathFromBytes(root + "/vorher.docx"));
        const QStringList before = t.items();
        const QString counter = t.window->LbDateiZahl->text();

        QByteArray list;
        for (QByteArray uri : uris) {
            if (uri.startsWith("file://localhost@"))
                uri = "file://localhost" + rawnames::fileUri(root + uri.mid(17)).mid(7);
            else if (uri.startsWith('@'))
                uri = rawnames::fileUri(root + uri.mid(1));
            // In text/uri-list every entry ends with CR and LF, the last one included.
            list += uri + "\r\n";
        }
        QMimeData data;
        data.setData(format, list);
        // A list view gets its drag events through its viewport. The button stands for a drop
        // beside the list, which has to work just as well.
        QWidget* target = onButton ? static_cast<QWidget*>(t.button("BtDateiWeg"))
                                   : t.window->ListBoxDatei->viewport();
        const DropResult result = drop(target, data);

        const bool takes = !listed.isEmpty() && listed != before;
        // A file already listed is the special case: the drag is taken when it enters, yet the
        // drop adds nothing.
        QCOMPARE(result.entered, takes || uris == QByteArrayList{"@/vorher.docx"});
        QCOMPARE(t.items(), listed.isEmpty() ? before : listed);
        if (t.items() == before) {
            QCOMPARE(t.window->LbDateiZahl->text(), counter);
        } else {
            // The source offered both copy and move. The drop must report a copy, since a source
            // told of a move may delete its files.
            QCOMPARE(result.action, Qt::CopyAction);
            QCOMPARE(t.window->LbDateiZahl->text(), QString::number(listed.size()));
            QVERIFY(t.window->btDruck->isEnabled());
            QCOMPARE(util::pathToBytes(t.window->paths().constLast()).startsWith(root), true);
        }
        for (const QString& path : t.window->paths())
            QVERIFY(rawnames::existsRaw(util::pathToBytes(path)));
        // The folder chooser still opens where it would have.
        t.click("BtOrdnerDazu");
        QCOMPARE(t.browser.preselections, QStringList{QString()});
    }

    // A source that offers only to move is refused: it would delete the documents it gave.
    void dropOfferingOnlyAMoveIsRefused() {
        const rawnames::RawDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(rawnames::writeRaw(dir.path() + "/Brief.docx"));
        TestWindow t;
        QMimeData data;
        data.setData("text/uri-list", rawnames::fileUri(dir.path() + "/Brief.docx") + "\r\n");
        const DropResult moved = drop(t.window->ListBoxDatei->viewport(), data, Qt::MoveAction);
        QVERIFY(!moved.entered);
        QVERIFY(t.items().isEmpty());
        // The same data with a copy on offer goes through, so the refusal above was due to the
        // offered action and not to the file.
        const DropResult copied = drop(t.window->ListBoxDatei->viewport(), data);
        QVERIFY(copied.dropped);
        QCOMPARE(t.items(), QStringList{"Brief.docx"});
    }

    // The chooser opens at the folder picked last; after a cancel, at none.
    void preselection() {
        QTemporaryDir dir;
        TestWindow t;
        // Four answers for five clicks: the last click only shows what the fourth answer left
        // behind. In turn, nothing is preselected at first, then the picked folder, nothing after
        // the cancel, then the folder twice more.
        t.browser.answers = {dir.path(), QString(), dir.path(), dir.path()};
        for (int i = 0; i < 5; ++i)
            t.click("BtOrdnerDazu");
        QCOMPARE(t.browser.preselections,
                 (QStringList{QString(), dir.path(), QString(), dir.path(), dir.path()}));
    }
};

// Creates the QApplication before the test object runs, which initTestCase needs for qApp.
QTEST_MAIN(TestFolderImport)
#include "tst_folderimport.moc"
