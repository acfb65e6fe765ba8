/*
 * Runs SearchFiles() over real folders and checks which files it finds, in what order and under
 * which path. initTestCase() builds one temporary tree with a separate subfolder per topic, and
 * the tests then read from it. unreadableFolder() is the exception: it locks a folder for a while
 * and opens it again on the way out. Order between siblings is up to the file system, so most
 * comparisons sort first, and breadthFirstViolation() checks the part of the order that is fixed.
 * Names that are not UTF-8 get a directory of their own.
 */
#include "RawNames.h"

#include "util/FileNames.h"
#include "util/PathBytes.h"
#include "util/SearchFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using util::SearchFiles;

namespace {

QStringList search(const QString& folder, const QString& prefix, const QString& suffix,
                   const QString& ext) {
    // The list starts out non-empty on purpose: SearchFiles() has to replace its content, and an
    // appended result would fail the comparisons.
    QStringList result{QStringLiteral("left over")};
    SearchFiles(folder, prefix, suffix, ext, result);
    return result;
}

// Works on a copy, for comparisons where the order within a folder is left to the file system.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Empty when result is in breadth-first order: each folder's matches together, folders by
// non-decreasing depth, and children in the order of their parents. Otherwise what is wrong.
QString breadthFirstViolation(const QStringList& result) {
    // The folders in order of first appearance. Folders without matches leave no trace in the
    // result, so nothing can be said about them.
    QStringList folders;
    for (const QString& path : result) {
        const QString folder = util::folderPart(path);
        if (!folders.isEmpty() && folders.constLast() == folder)
            continue;
        // The folder was seen before and another came in between, so its matches are split up.
        if (folders.contains(folder))
            return QStringLiteral("matches of %1 are not together").arg(folder);
        folders << folder;
    }
    qsizetype lastParent = -1;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // Depth is counted in slashes: "/r/B/" with three after "/r/A/A1/" with four is a step
        // back up, which breadth first never makes.
        if (i > 0 && folders[i].count(u'/') < folders[i - 1].count(u'/'))
            return QStringLiteral("%1 comes after the deeper %2").arg(folders[i], folders[i - 1]);
        // folderPart() keeps the trailing slash, so it is cut off before asking for the parent:
        // "/r/A/A1/" becomes "/r/A/A1" and then "/r/A/".
        const qsizetype parent = folders.indexOf(util::folderPart(folders[i].chopped(1)));
        // The start folder has no parent in the list, and neither has a folder whose parent holds
        // no matches; there is nothing to compare for them.
        if (parent < 0)
            continue;
        // With the folders /r/, /r/A/, /r/B/, /r/B/B1/, /r/A/A1/ the last two have parents 2 and
        // 1. The drop from 2 to 1 shows that the children of B were read before those of A.
        if (parent < lastParent)
            return QStringLiteral("%1 comes after a child of a later folder").arg(folders[i]);
        lastParent = parent;
    }
    return {};
}

} // namespace

class TestSearchFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void getField_data();
    void getField();

    void filters_data();
    void filters();

    void startFolder_data();
    void startFolder();
    void nothingToList_data();
    void nothingToList();

    void breadthFirst();
    void tree();
    void skipped_data();
    void skipped();
    void unreadableFolder();
    void namesKeepTheirBytes();

private:
    // Turns a name inside the tree into an absolute path; the helpers and data functions all go
    // through it.
    QString path(const QString& relative) const { return m_dir.path() + u'/' + relative; }
    void file(const QString& relative);
    void folder(const QString& relative);
    void link(const QString& target, const QString& relative);

    QTemporaryDir m_dir;
};

// Creates an empty file along with its parent folders. A failing QVERIFY here returns from the
// helper only, though the calling test is marked as failed.
void TestSearchFiles::file(const QString& relative) {
    QVERIFY(QDir().mkpath(util::folderPart(path(relative))));
    QFile f(path(relative));
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(relative));
}

void TestSearchFiles::folder(const QString& relative) {
    QVERIFY2(QDir().mkpath(path(relative)), qPrintable(relative));
}

// The target is stored as written, so a relative one is resolved from the folder that holds the
// link, not from the root of the tree. It need not exist.
void TestSearchFiles::link(const QString& target, const QString& relative) {
    QVERIFY2(symlink(QFile::encodeName(target).constData(),
                     QFile::encodeName(path(relative)).constData()) == 0,
             qPrintable(relative));
}

void TestSearchFiles::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Readable for the unprivileged child of unreadableFolder().
    QVERIFY(chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);

    // One flat folder for the name filters.
    for (const char* name :
         {"Brief.doc", "BRIEF.DOC", "Brief.docx", "Brief.doc.bak", "Brief", "Makefile",
          "REchnung_V2.doc", "Rechnung_v2.final.doc", "Rechnung_v3_v2x.doc", "Übersicht ß.doc",
          // Hidden, because it starts with ".", although its extension is ".doc".
          ".doc"}) {
        // The list has non-ASCII names in a UTF-8 source, hence fromUtf8().
        file(QStringLiteral("Namen/") + QString::fromUtf8(name));
    }

    // One file per level leaves the file system no choice of order, so startFolder() can compare
    // unsorted.
    file(QStringLiteral("Klein/a.doc"));
    file(QStringLiteral("Klein/Sub/b.doc"));

    // Siblings with children tell breadth first from depth first.
    for (const char* name : {"a.doc", "A/b.doc", "A/A1/c.doc", "B/d.doc", "B/B1/e.doc",
                             "B/B1/f.doc", "B/B1/B2/g.doc"}) {
        file(QStringLiteral("Baum/") + QLatin1String(name));
    }

    for (const char* name :
         {"a.doc", "Übersicht ß.doc", "notiz.txt", ".geheim.doc", ".versteckt/geheim.doc",
          "Berichte.doc/innen.doc", "Ordner ä/d.doc", "Sub/b.doc", "Sub/Tief/c.doc",
          "Gesperrt/g.doc", "Gesperrt/Innen/h.doc"}) {
        // Each entry stands for a rule: another extension, hidden file and folder, a folder named
        // like a document, non-ASCII names, deeper levels, and a branch for unreadableFolder() to
        // lock.
        file(QStringLiteral("Ablage/") + QString::fromUtf8(name));
    }
    // Reached only through links.
    file(QStringLiteral("Aussen/aussen.doc"));
    file(QStringLiteral("Gemeinsam/gemeinsam.doc"));
    // Raute has no files of its own, only the two links below that lead to the same folder.
    folder(QStringLiteral("Ablage/Raute"));
    // A link to a regular file is returned under the link's name, so this one is expected in
    // tree().
    link(QStringLiteral("a.doc"), QStringLiteral("Ablage/verweis.doc"));
    // Points at nothing, so there is no file to return in spite of the fitting extension.
    link(QStringLiteral("fehlt.doc"), QStringLiteral("Ablage/y.doc"));
    // Leads to the FIFO made at the end, which shows that the type of the target decides, not that
    // of the link.
    link(QStringLiteral("x.doc"), QStringLiteral("Ablage/z.doc"));
    link(QStringLiteral("../Aussen"), QStringLiteral("Ablage/ZumAussen"));
    // From Ablage/Sub/Tief two levels up is Ablage, the start folder itself; following it would
    // lead round in a circle.
    link(QStringLiteral("../.."), QStringLiteral("Ablage/Sub/Tief/zurueck"));
    // One level up is Ablage/Sub, a folder the search has already come across on its way to this
    // link.
    link(QStringLiteral(".."), QStringLiteral("Ablage/Sub/Tief/hoch"));
    // Two levels up from Ablage/Raute is the root of the tree, so both links reach the Gemeinsam
    // folder beside Ablage.
    link(QStringLiteral("../../Gemeinsam"), QStringLiteral("Ablage/Raute/L1"));
    link(QStringLiteral("../../Gemeinsam"), QStringLiteral("Ablage/Raute/L2"));
    // The name ends in ".doc", so only the check for a regular file keeps it out of the result.
    QVERIFY(mkfifo(QFile::encodeName(path(QStringLiteral("Ablage/x.doc"))).constData(), 0644) == 0);
}

// Fields count from 0, and adjacent separators enclose an empty field: "a..b" has "a", "" and "b".
// An index past the last field gives an empty string, the same as an empty field.
void TestSearchFiles::getField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first") << "a.b.c" << 0 << "a";
    QTest::newRow("second") << "a.b.c" << 1 << "b";
    QTest::newRow("last") << "a.b.c" << 2 << "c";
    QTest::newRow("past the end") << "a.b.c" << 3 << "";
    QTest::newRow("no separator") << "abc" << 0 << "abc";
    QTest::newRow("no separator, second") << "abc" << 1 << "";
    QTest::newRow("leading separator") << ".x" << 0 << "";
    QTest::newRow("after leading separator") << ".x" << 1 << "x";
    QTest::newRow("empty piece") << "a..b" << 1 << "";
    QTest::newRow("after empty piece") << "a..b" << 2 << "b";
    QTest::newRow("trailing separator") << "a." << 1 << "";
    QTest::newRow("empty text") << "" << 0 << "";
    // A negative index is treated like 0 and yields the first field.
    QTest::newRow("negative N") << "a.b" << -1 << "a";
}

void TestSearchFiles::getField() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(util::GetField(text, u'.', n), expected);
}

// The rows fix how a name is cut: the extension runs from the last dot, while the suffix is looked
// for at the end of the part before the first dot. Letter case does not matter for any of the
// three filters.
void TestSearchFiles::filters_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QStringList>("expected");

    // Leaves out ".doc" as hidden, "Brief.docx" because the extension must match as a whole, and
    // "Brief.doc.bak" because its last extension is another.
    const QStringList allDoc{"BRIEF.DOC",           "Brief.doc",
                             "REchnung_V2.doc",     "Rechnung_v2.final.doc",
                             "Rechnung_v3_v2x.doc", QString::fromUtf8("Übersicht ß.doc")};
    QTest::newRow("ext upper") << ""
                               << ""
                               << ".DOC" << allDoc;
    QTest::newRow("ext lower") << ""
                               << ""
                               << ".doc" << allDoc;
    QTest::newRow("ext without dot") << ""
                                     << ""
                                     << "doc" << allDoc;
    QTest::newRow("ext mixed case without dot") << ""
                                                << ""
                                                << "dOc" << allDoc;
    QTest::newRow("longer ext") << ""
                                << ""
                                << ".DOCX" << QStringList{"Brief.docx"};
    QTest::newRow("last ext only") << ""
                                   << ""
                                   << ".bak" << QStringList{"Brief.doc.bak"};
    // An empty extension is a filter too: it selects names without a dot instead of switching the
    // check off.
    QTest::newRow("empty ext: names without dot") << ""
                                                  << ""
                                                  << "" << QStringList{"Brief", "Makefile"};
    // "Rechnung_v2.final.doc" fits because its part before the first dot is "Rechnung_v2";
    // "Rechnung_v3_v2x.doc" fails, as its part ends in "_v2x".
    QTest::newRow("prefix, suffix and ext")
        << "Re"
        << "_v2"
        << ".doc" << QStringList{"REchnung_V2.doc", "Rechnung_v2.final.doc"};
    QTest::newRow("prefix case") << "bRIEF"
                                 << ""
                                 << ".doc" << QStringList{"BRIEF.DOC", "Brief.doc"};
    QTest::newRow("prefix is the whole name") << "makefile"
                                              << ""
                                              << "" << QStringList{"Makefile"};
    // One character longer than "Makefile", so the comparison must not run past the end of the
    // name.
    QTest::newRow("prefix longer than name") << "Makefile2"
                                             << ""
                                             << "" << QStringList{};
    QTest::newRow("suffix before the first dot") << ""
                                                 << "ief"
                                                 << ".bak" << QStringList{"Brief.doc.bak"};
    // In "Rechnung_v2.final.doc" the word stands after the first dot, outside the part that the
    // suffix is compared with.
    QTest::newRow("suffix not before the last dot") << ""
                                                    << "final"
                                                    << ".doc" << QStringList{};
    // A suffix as long as the base still matches; the next row goes one character beyond it.
    QTest::newRow("suffix is the whole base") << ""
                                              << "BRIEF"
                                              << ".docx" << QStringList{"Brief.docx"};
    QTest::newRow("suffix longer than base") << ""
                                             << "xBrief"
                                             << ".doc" << QStringList{};
    // Case is ignored beyond ASCII as well: "ü" has to match "Ü".
    QTest::newRow("unicode prefix") << QString::fromUtf8("übersicht ß") << ""
                                    << ".doc" << QStringList{QString::fromUtf8("Übersicht ß.doc")};
    QTest::newRow("unicode suffix") << "" << QString::fromUtf8("SICHT ß") << ".DOC"
                                    << QStringList{QString::fromUtf8("Übersicht ß.doc")};
    // Upper-casing keeps the length: "ß" does not become "SS".
    QTest::newRow("no full case mapping") << "ÜBERSICHT SS"
                                          << ""
                                          << ".doc" << QStringList{};
}

void TestSearchFiles::filters() {
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, ext);
    QFETCH(QStringList, expected);

    const QString folder = path(QStringLiteral("Namen"));
    QStringList names;
    for (const QString& found : search(folder, prefix, suffix, ext)) {
        // The flat folder has no subfolders, so each result must lie directly in it, joined with a
        // single slash.
        QCOMPARE(util::folderPart(found), folder + u'/');
        names << util::fileNamePart(found);
    }
    // Sorted on both sides, as the listing order of a folder is not fixed. Duplicates would still
    // show, since these are lists and not sets.
    QCOMPARE(sorted(names), sorted(expected));
}

void TestSearchFiles::startFolder_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("expected");

    const QString klein = path(QStringLiteral("Klein"));
    // The file in the start folder comes before the one a level down, and this order is compared
    // as it stands.
    const QStringList kleinFound{klein + "/a.doc", klein + "/Sub/b.doc"};
    QTest::newRow("without slash") << klein << kleinFound;
    // A slash already at the end must not be doubled in the results.
    QTest::newRow("with slash") << klein + u'/' << kleinFound;
    // Hidden folders are skipped only when met during the search; one named as the start is
    // searched.
    QTest::newRow("hidden") << path(QStringLiteral("Ablage/.versteckt"))
                            << QStringList{path(QStringLiteral("Ablage/.versteckt/geheim.doc"))};
    QTest::newRow("named like a document")
        << path(QStringLiteral("Ablage/Berichte.doc"))
        << QStringList{path(QStringLiteral("Ablage/Berichte.doc/innen.doc"))};
    // Results carry the path through the link, not the path of the folder it points to.
    QTest::newRow("link to a folder")
        << path(QStringLiteral("Ablage/ZumAussen"))
        << QStringList{path(QStringLiteral("Ablage/ZumAussen/aussen.doc"))};
}

void TestSearchFiles::startFolder() {
    QFETCH(QString, start);
    QFETCH(QStringList, expected);
    QCOMPARE(search(start, "", "", ".doc"), expected);
}

// Four starts that are not a folder to list. The empty one must not be taken for the current
// directory or the root.
void TestSearchFiles::nothingToList_data() {
    QTest::addColumn<QString>("start");
    QTest::newRow("empty") << "";
    QTest::newRow("missing") << path(QStringLiteral("fehlt"));
    QTest::newRow("a file") << path(QStringLiteral("Klein/a.doc"));
    QTest::newRow("a FIFO") << path(QStringLiteral("Ablage/x.doc"));
}

void TestSearchFiles::nothingToList() {
    QFETCH(QString, start);
    // An empty result also shows that the entry search() put in beforehand is cleared when there
    // is nothing to list.
    QCOMPARE(search(start, "", "", ""), QStringList());
}

void TestSearchFiles::breadthFirst() {
    const QString root = path(QStringLiteral("Baum"));
    const QStringList result = search(root, "", "", ".doc");
    // The set of files is checked first, because breadthFirstViolation() only judges the order and
    // would accept a result with files missing.
    QCOMPARE(sorted(result),
             sorted({root + "/a.doc", root + "/A/b.doc", root + "/A/A1/c.doc", root + "/B/d.doc",
                     root + "/B/B1/e.doc", root + "/B/B1/f.doc", root + "/B/B1/B2/g.doc"}));
    const QString violation = breadthFirstViolation(result);
    QVERIFY2(violation.isEmpty(), qPrintable(violation + "\n" + result.join(u'\n')));
}

void TestSearchFiles::tree() {
    const QString root = path(QStringLiteral("Ablage"));
    QStringList result = search(root, "", "", ".doc");
    // Checked before the linked files are taken out below, so the order covers the folders reached
    // through links as well.
    const QString violation = breadthFirstViolation(result);
    QVERIFY2(violation.isEmpty(), qPrintable(violation + "\n" + result.join(u'\n')));

    // The two links to one folder: whichever the file system lists first is entered, only it.
    const QStringList diamond{root + "/Raute/L1/gemeinsam.doc", root + "/Raute/L2/gemeinsam.doc"};
    // Counts matches under either link name. Two would mean the shared folder was searched twice,
    // none that links to folders are not followed.
    const qsizetype throughLinks = std::count_if(
        result.cbegin(), result.cend(), [&](const QString& p) { return diamond.contains(p); });
    QCOMPARE(throughLinks, 1);
    // Which of the two names turns up depends on the listing order, so the match is removed before
    // the comparison with a fixed list.
    result.removeIf([&](const QString& p) { return diamond.contains(p); });

    // The folder Berichte.doc is entered, not returned; verweis.doc links to a file.
    const QStringList expected{root + "/a.doc",
                               root + QString::fromUtf8("/Übersicht ß.doc"),
                               root + "/verweis.doc",
                               root + "/Berichte.doc/innen.doc",
                               root + QString::fromUtf8("/Ordner ä/d.doc"),
                               root + "/Sub/b.doc",
                               root + "/Sub/Tief/c.doc",
                               root + "/Gesperrt/g.doc",
                               root + "/Gesperrt/Innen/h.doc",
                               root + "/ZumAussen/aussen.doc"};
    QCOMPARE(sorted(result), sorted(expected));
}

void TestSearchFiles::skipped_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("hidden file") << "Ablage/.geheim.doc";
    QTest::newRow("hidden folder") << "Ablage/.versteckt";
    QTest::newRow("FIFO") << "Ablage/x.doc";
    QTest::newRow("dangling link") << "Ablage/y.doc";
    QTest::newRow("link to a FIFO") << "Ablage/z.doc";
    // Without a memory of visited folders this link would make the search start over inside
    // itself.
    QTest::newRow("link to the start folder") << "Ablage/Sub/Tief/zurueck";
    // Sub was noted before Tief was read, so the link back to it must not enter it a second time.
    QTest::newRow("link to a queued folder") << "Ablage/Sub/Tief/hoch";
}

void TestSearchFiles::skipped() {
    QFETCH(QString, entry);
    struct stat st;
    // A misspelt or missing entry would let the check below pass for nothing. lstat() looks at the
    // link itself; stat() would fail on the dangling one.
    QVERIFY2(lstat(QFile::encodeName(path(entry)).constData(), &st) == 0, "missing in fixture");

    const QString skippedPath = path(entry);
    for (const QString& found : search(path(QStringLiteral("Ablage")), "", "", ".doc")) {
        // Covers the entry itself and whatever lies below it. The added slash keeps a neighbour
        // whose name merely begins the same from matching.
        QVERIFY2(found != skippedPath && !found.startsWith(skippedPath + u'/'), qPrintable(found));
    }
}

// A folder that cannot be read must cost only its own branch: the search goes on and returns the
// rest in the same order.
void TestSearchFiles::unreadableFolder() {
    const QString root = path(QStringLiteral("Ablage"));
    const QString locked = root + QStringLiteral("/Gesperrt");
    // The reference is taken while the folder is still open, then its documents are removed from
    // the list. What remains is what the locked search has to return.
    const QStringList all = search(root, "", "", ".doc");
    QStringList expected = all;
    expected.removeIf([&](const QString& p) { return p.startsWith(locked + u'/'); });
    // With nothing to lose in the locked folder, the comparison at the end would prove nothing.
    QVERIFY2(expected.size() < all.size(), "the fixture's locked folder has no documents");

    const QByteArray lockedName = QFile::encodeName(locked);
    QVERIFY(chmod(lockedName.constData(), 0) == 0);
    // Opens the folder again however the function is left, including a failed check or QSKIP, both
    // of which return early. Left locked, it would get in the way of later searches and of
    // removing the temporary tree.
    struct Unlock {
        const QByteArray& name;
        ~Unlock() { chmod(name.constData(), 0755); }
    } unlock{lockedName};

    QStringList result;
    // For an ordinary user mode 0 is enough to shut the search out, so it can run in this process.
    if (geteuid() != 0) {
        result = search(root, "", "", ".doc");
    } else {
        // Permissions do not stop root: the search runs in a child that has become nobody.
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child only writes, so it gives up the reading end.
            close(fds[0]);
            constexpr uid_t nobody = 65534;
            // The order matters: once setuid() has given up root, the process may no longer change
            // its groups. Exit code 77 tells the parent that the switch did not work.
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(77);
            // A parent directory closed to others would hide the whole tree and look like a failed
            // search. Code 78 reports that case separately.
            if (access(QFile::encodeName(root).constData(), R_OK | X_OK) != 0)
                _exit(78);
            // One path per line is enough here, since no name under Ablage has a line break and
            // all are valid UTF-8.
            const QByteArray out = search(root, "", "", ".doc").join(u'\n').toUtf8();
            qsizetype written = 0;
            while (written < out.size()) {
                // write() may accept only part of the data, so the loop carries on from the count
                // written so far.
                const ssize_t n = write(fds[1], out.constData() + written, out.size() - written);
                if (n <= 0)
                    _exit(1);
                written += n;
            }
            // _exit() skips destructors and exit handlers, so the copied test state in the child
            // cleans nothing up that belongs to the parent.
            _exit(0);
        }
        // The parent must close its own writing end first, or read() would never report the end of
        // the data.
        close(fds[1]);
        QByteArray out;
        char buffer[4096];
        ssize_t n;
        // The pipe is drained before waitpid(). The other way round, a child blocked on a full
        // pipe and a waiting parent would hold each other up.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        close(fds[0]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Codes 77 and 78 mean the environment does not allow the test, so it is skipped instead
        // of failed.
        if (WEXITSTATUS(status) == 77)
            QSKIP("cannot become nobody to lock a folder against the search");
        if (WEXITSTATUS(status) == 78)
            QSKIP("nobody cannot reach the test folder (is TMPDIR private?)");
        QCOMPARE(WEXITSTATUS(status), 0);
        // Without SkipEmptyParts an empty output would turn into a list with one empty path.
        result = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }
    // Compared unsorted: the folders have not changed between the two searches, so the order
    // should not either.
    QCOMPARE(result, expected);
}

// Names that are not UTF-8 are found by their extension and come back with their exact bytes,
// also below a start folder whose own name is not UTF-8.
void TestSearchFiles::namesKeepTheirBytes() {
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    const QByteArray start = dir.path() + "/Archiv \xC4";
    QVERIFY(rawnames::makeFolder(start));
    QVERIFY(rawnames::makeFolder(start + "/Unter \xFC"));
    // Sets, because the order is not the subject here; each full path is unique anyway.
    QSet<QByteArray> doc, docx;
    for (const auto& name : rawnames::foreignNames()) {
        // Each name is placed both in the start folder and one level down, so the bytes have to
        // survive the descent into a foreign folder too.
        for (const QByteArray& folder : {start, start + "/Unter \xFC"}) {
            const QByteArray path = folder + '/' + name.bytes;
            QVERIFY(rawnames::writeRaw(path));
            (name.bytes.endsWith(".doc") ? doc : docx).insert(path);
        }
    }
    // A foreign name with another extension that neither search may return. The literal is split
    // because the "e" would otherwise belong to the hex escape.
    QVERIFY(rawnames::writeRaw(start + "/Gr\xF6\xDF"
                                       "e.txt"));
    // The upper-case filters must match the lower-case endings on disk, and ".DOC" must not bring
    // in the ".docx" names.
    for (const auto& [ext, expected] : {std::pair{".DOC", doc}, std::pair{".DOCX", docx}}) {
        QSet<QByteArray> found;
        for (const QString& p : search(util::pathFromBytes(start), {}, {}, ext))
            found.insert(util::pathToBytes(p));
        // Compared as bytes, since two different names can look the same as text.
        QCOMPARE(found, expected);
    }
}

QTEST_GUILESS_MAIN(TestSearchFiles)
#include "tst_searchfiles.moc"
