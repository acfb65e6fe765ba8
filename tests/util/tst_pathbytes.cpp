/*
 * Checks the conversion between a file name's raw bytes and the QString that stands for it,
 * including names that are not valid UTF-8. The table-driven part converts bytes to a path and
 * back and looks at the path's readable and Qt spellings. The other tests create such names on
 * disk, because text that came from Qt or from a user no longer holds the bytes and can only be
 * matched against real folder entries. The last one changes the working directory for a moment to
 * resolve a relative path.
 */
#include "RawNames.h"

#include "util/FileNames.h"
#include "util/PathBytes.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

using rawnames::makeFolder;
using rawnames::writeRaw;

class TestPathBytes : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void fixtureNamesShowAsRead();
    void qtTextFindsTheBytes();
    void absolutePathKeepsTheBytes();
};

void TestPathBytes::roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readable");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("ASCII") << QByteArray("/a/Brief 1.docx") << QStringLiteral("/a/Brief 1.docx")
                           << false;
    // The literal is split because a hex escape runs on over hex digits: "\x9Cbersicht" would take
    // the "be" into the escape.
    QTest::newRow("UTF-8") << QByteArray("/\xC3\x9C"
                                         "bersicht.doc")
                           << QStringLiteral("/Übersicht.doc") << false;
    QTest::newRow("emoji") << QByteArray("/\xF0\x9F\x93\x84.docx") << QStringLiteral("/📄.docx")
                           << false;
    // The mark must survive as U+FEFF; dropping it, as text decoders often do, would lose three
    // bytes of the name.
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF"
                                                         "Brief.doc")
                                           << QStringLiteral("\uFEFFBrief.doc") << false;
    QTest::newRow("Latin-1") << QByteArray("/M\xFC"
                                           "ller.doc")
                             << QStringLiteral("/Müller.doc") << true;
    QTest::newRow("Windows-1252 euro and quotes")
        << QByteArray("\x80 \x84x\x93") << QStringLiteral("€ „x“") << true;
    // Windows-1252 has no character for 0x81, so it reads as the control character U+0081 and
    // stays distinguishable.
    QTest::newRow("byte Windows-1252 leaves undefined")
        << QByteArray("B\x81ro") << QStringLiteral("B\u0081ro") << true;
    // E2 82 begins a three-byte sequence that never ends, so the two bytes are read singly as "â"
    // and "‚".
    QTest::newRow("cut-off sequence at the end")
        << QByteArray("x\xE2\x82") << QStringLiteral("xâ‚") << true;
    // A lenient decoder would turn C0 AF into "/" and so add a path separator that the name does
    // not have.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                  "b")
                                    << QStringLiteral("aÀ¯b") << true;
    // Decoded, these bytes would give the lone surrogate U+D800, which UTF-8 forbids, so they
    // count as three foreign bytes.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xA0\x80") << QStringLiteral("í\u00A0€") << true;
    // Decoded, this would be U+110000, one past the last code point, so the four bytes are read
    // singly.
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("ô\u0090€€") << true;
    // U+10080's second half is U+DC80, where the escape of byte 0x80 lives too.
    QTest::newRow("emoji next to a foreign byte")
        << QByteArray("\xF0\x90\x82\x80\x80\xFC") << QStringLiteral("\U00010080€ü") << true;
}

// Every byte string comes back exactly; valid UTF-8 is plain text, the rest reads as
// Windows-1252.
void TestPathBytes::roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readable);
    QFETCH(bool, foreign);
    const QString path = util::pathFromBytes(bytes);
    // The central rule: the bytes come back unchanged, whatever they are.
    QCOMPARE(util::pathToBytes(path), bytes);
    QCOMPARE(util::hasForeignBytes(path), foreign);
    QCOMPARE(util::readablePath(path), readable);
    // For valid UTF-8 the path, its readable form and its Qt spelling are the same text. Otherwise
    // the Qt spelling has U+FFFD where the bytes could not be decoded.
    if (!foreign) {
        QCOMPARE(path, readable);
        QCOMPARE(util::qtSpelling(path), path);
    } else {
        QVERIFY(util::qtSpelling(path).contains(QChar::ReplacementCharacter));
    }
}

void TestPathBytes::fixtureNamesShowAsRead() {
    for (const auto& name : rawnames::foreignNames()) {
        const QString path = util::pathFromBytes("/Archiv/" + name.bytes);
        QCOMPARE(util::pathToBytes(path), "/Archiv/" + name.bytes);
        // displayName() yields the last part only, so the folder in front must not appear.
        QCOMPARE(util::displayName(path), name.display);
    }
}

// Qt's dialogs give U+FFFD for each byte that is not UTF-8; the folder's entries have the bytes.
void TestPathBytes::qtTextFindsTheBytes() {
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.path();
    const QByteArray folder = root + "/Alt \xC4";
    QVERIFY(makeFolder(folder));
    // One name lies below a folder that is itself not UTF-8, so the lookup has to resolve more
    // than the last part.
    QList<QByteArray> files{folder + "/Akte \xFC.doc", root + "/Plain.doc"};
    for (const auto& name : rawnames::foreignNames())
        files << root + '/' + name.bytes;
    // Two names Qt spells alike: the smaller is taken, whatever the listing order.
    files << root + "/Z\xF6.doc" << root + "/Z\xE4.doc";
    // The files must exist before the lookups start, since the entries on disk are the only source
    // of the lost bytes.
    for (const QByteArray& f : files)
        QVERIFY(writeRaw(f));

    for (const QByteArray& f : files) {
        // This one is left out because its text leads to its twin, which is checked after the
        // loop.
        if (f.startsWith(root + "/Z\xF6"))
            continue;
        const QString text = QFile::decodeName(f);
        QCOMPARE(util::pathToBytes(util::pathFromQtText(text)), f);
    }
    QCOMPARE(util::pathToBytes(util::pathFromQtText(QFile::decodeName(root + "/Z\xF6.doc"))),
             root + "/Z\xE4.doc");
    QCOMPARE(util::pathToBytes(util::pathFromQtText(QFile::decodeName(folder))), folder);
    // As the list shows them, as a user would type them.
    for (const auto& name : rawnames::foreignNames()) {
        const QByteArray f = folder + '/' + name.bytes;
        QVERIFY(writeRaw(f));
        // Here the folder is typed in its readable form too, "Alt Ä", although no entry has that
        // name in UTF-8.
        const QString typed = util::readablePath(util::pathFromBytes(folder)) + u'/' + name.display;
        // The UTF-8 twin exists under its own name, and that wins.
        const QByteArray expected =
            name.display == QStringLiteral("Größe.docx") ? folder + "/" + name.display.toUtf8() : f;
        QCOMPARE(util::pathToBytes(util::pathFromQtText(typed)), expected);
    }
    // Typed names that name nothing stay as typed; the folder they are typed in is still found.
    for (const QString& typed :
         {QFile::decodeName(root + "/Fehlt \xFC.doc"), QFile::decodeName(root + "/Neu/x.doc")}) {
        QCOMPARE(util::pathFromQtText(typed), typed);
    }
    // The file does not exist, but its folder does, so the folder part still gets its bytes back
    // and the new name is appended as typed.
    QCOMPARE(util::pathToBytes(util::pathFromQtText(QFile::decodeName(folder + "/Neu.doc"))),
             folder + "/Neu.doc");
}

void TestPathBytes::absolutePathKeepsTheBytes() {
    const rawnames::RawDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = dir.path() + "/Ordner \xDF";
    QVERIFY(makeFolder(folder));
    // With a null buffer getcwd() allocates the result itself, which is why it is freed below.
    char* before = ::getcwd(nullptr, 0);
    QVERIFY(::chdir(folder.constData()) == 0);
    // "Unter \xE9" is never created, so ".." has to be resolved on the text alone, without asking
    // the file system.
    const QString relative = util::pathFromBytes("./Unter \xE9/../Brief \xFC.doc");
    const QByteArray absolute = util::pathToBytes(util::absolutePath(relative));
    // The working directory belongs to the whole process. It is restored before the comparison,
    // because a failing QCOMPARE returns at once and would leave later code in the wrong folder.
    QVERIFY(::chdir(before) == 0);
    ::free(before);
    QCOMPARE(absolute, folder + "/Brief \xFC.doc");
}

QTEST_GUILESS_MAIN(TestPathBytes)
#include "tst_pathbytes.moc"
