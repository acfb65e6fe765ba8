// The server as the program drives it, on documents of every kind a batch may hold.

#include "OfficeTestSupport.h"

#include "automation/Error.h"
#include "office/writer/Application.h"
#include "word/Word.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using automation::Variant;
using namespace officetest;

class OfficeApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pdfBesideSource_data();
    void pdfBesideSource();
    void badDocumentFailsOpen_data();
    void badDocumentFailsOpen();
    void failedExportKeepsOlderPdf_data();
    void failedExportKeepsOlderPdf();
    void quitEndsOffice();
    void missingOfficeFailsAtCreation();
    void officeEndingOnDisplayError_data();
    void officeEndingOnDisplayError();
    void cleanupTestCase();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Opens the way a run does and returns the document.
    Variant open(const QString& file);

    QTemporaryDir m_dir;
    QHash<QString, FileState> m_sources;
    Variant m_word;
};

namespace {

// 250 bytes: the longest names a folder holds are 255.
QString longName() {
    return QStringLiteral("Lang ") + QString(240, u'x') + QStringLiteral(".docx");
}

const QString angebot = QStringLiteral("Angebot 1.docx");
const QString angebotMarker = QStringLiteral("KolventAngebotEins");

} // namespace

void OfficeApplicationTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    {
        DocumentMaker maker;
        maker.writeText(path(angebot), angebotMarker);
        maker.writeText(path(QStringLiteral("Brief #2 100% Übersicht.docx")),
                        QStringLiteral("KolventBriefZwei"));
        maker.writeText(path(longName()), QStringLiteral("KolventLangerName"));
        maker.writeText(path(QStringLiteral("Größe & Maße #3 50%.doc")),
                        QStringLiteral("KolventGroesseDrei"));
        maker.writeText(path(QStringLiteral("Geheim docx.docx")), QStringLiteral("KolventGeheim"),
                        QStringLiteral("kennwort"));
        maker.writeText(path(QStringLiteral("Geheim doc.doc")), QStringLiteral("KolventGeheim"),
                        QStringLiteral("kennwort"));
        maker.writeFormula(path(QStringLiteral("Formel.docx")));
    }
    QFile whole(path(angebot));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    writeFile(path(QStringLiteral("Abgeschnitten.docx")), bytes.left(bytes.size() / 2));
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    for (char& c : noise)
        c = char(generator.bounded(256));
    writeFile(path(QStringLiteral("Zufall.docx")), noise);
    writeFile(path(QStringLiteral("Zufall.doc")), noise);
    writeFile(path(QStringLiteral("Leer.docx")), QByteArray());
    m_sources = folderState(m_dir.path());

    m_word = createWord();
    word::setVisible(m_word, true);
}

Variant OfficeApplicationTest::open(const QString& file) {
    word::open(word::documents(m_word), file);
    return word::activeDocument(m_word);
}

void OfficeApplicationTest::pdfBesideSource_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("marker");
    QTest::newRow("docx") << angebot << angebotMarker;
    QTest::newRow("docx, name with # % umlauts")
        << QStringLiteral("Brief #2 100% Übersicht.docx") << QStringLiteral("KolventBriefZwei");
    QTest::newRow("doc, name with & # % umlauts")
        << QStringLiteral("Größe & Maße #3 50%.doc") << QStringLiteral("KolventGroesseDrei");
    // Its PDF's name fits the file system's limit, a mark added to it would not.
    QTest::newRow("name near the length limit")
        << longName() << QStringLiteral("KolventLangerName");
}

void OfficeApplicationTest::pdfBesideSource() {
    QFETCH(QString, file);
    QFETCH(QString, marker);
    const QString source = path(file);
    QString target = pdfBeside(source);
    QFile::remove(target);

    const Variant document = open(source);
    word::saveAs(document, target, word::wdFormatPDF);
    word::close(document, false);

    QCOMPARE(target, pdfBeside(source));
    QVERIFY2(pdfText(target).contains(marker), qPrintable(target));
    QCOMPARE(tempFiles(m_dir.path()), QStringList());

    // A second export replaces the first.
    const Variant again = open(source);
    QVERIFY(QFile::resize(target, 10));
    word::saveAs(again, target, word::wdFormatPDF);
    word::close(again, false);
    QVERIFY(pdfText(target).contains(marker));
}

void OfficeApplicationTest::badDocumentFailsOpen_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QStringLiteral("Fehlt.docx")
                                  << QStringLiteral("Datei nicht gefunden");
    QTest::newRow("missing folder")
        << QStringLiteral("Kein Ordner/Brief.docx") << QStringLiteral("nicht gefunden");
    QTest::newRow("empty file") << QStringLiteral("Leer.docx") << QStringLiteral("leer");
    QTest::newRow("truncated zip")
        << QStringLiteral("Abgeschnitten.docx") << QStringLiteral("beschädigt");
    QTest::newRow("random bytes .docx")
        << QStringLiteral("Zufall.docx") << QStringLiteral("reinen Text");
    QTest::newRow("random bytes .doc")
        << QStringLiteral("Zufall.doc") << QStringLiteral("reinen Text");
    QTest::newRow("password docx")
        << QStringLiteral("Geheim docx.docx") << QStringLiteral("kennwortgeschützt");
    QTest::newRow("password doc") << QStringLiteral("Geheim doc.doc")
                                  << QStringLiteral("kennwortgeschützt");
    QTest::newRow("formula named .docx")
        << QStringLiteral("Formel.docx") << QStringLiteral("kein Textdokument");
}

void OfficeApplicationTest::badDocumentFailsOpen() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const QString source = path(file);
    try {
        word::open(word::documents(m_word), source);
        QFAIL("Open succeeded");
    } catch (const automation::Error& e) {
        QVERIFY2(e.text().startsWith(
                     QStringLiteral("Das Dokument „%1“ kann nicht geöffnet werden: ").arg(source)),
                 qPrintable(e.text()));
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
    // The office is still there for the next document.
    const Variant document = open(path(angebot));
    QString target = path(QStringLiteral("Danach.pdf"));
    word::saveAs(document, target, word::wdFormatPDF);
    word::close(document, false);
    QVERIFY(pdfText(target).contains(angebotMarker));
}

void OfficeApplicationTest::failedExportKeepsOlderPdf_data() {
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("reason");
    QTest::newRow("format other than PDF")
        << QStringLiteral("format") << QStringLiteral("Dateiformat 16");
    QTest::newRow("read-only folder") << QStringLiteral("read-only")
                                      << QStringLiteral("Keine Schreibberechtigung für den Ordner");
    QTest::newRow("folder gone") << QStringLiteral("gone") << QStringLiteral("existiert nicht");
    QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("nicht genug Platz");
}

void OfficeApplicationTest::failedExportKeepsOlderPdf() {
    QFETCH(QString, problem);
    QFETCH(QString, reason);
    const QString folder = path(QStringLiteral("Ausgabe %1").arg(problem));
    QVERIFY(QDir().mkpath(folder));
    bool mounted = false;
    if (problem == QLatin1String("full")) {
        // A small file system of its own, filled up below.
        mounted =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=256k"), QStringLiteral("tmpfs"), folder}) == 0;
        if (!mounted)
            QSKIP("this system does not let the test mount a small file system");
    }
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {folder});
    });
    const QString source = folder + QStringLiteral("/Brief.docx");
    QVERIFY(QFile::copy(path(angebot), source));
    QString target = folder + QStringLiteral("/Brief.pdf");
    const QByteArray older = "%PDF-1.4 the older export\n";
    writeFile(target, older);
    qint32 format = word::wdFormatPDF;
    if (problem == QLatin1String("format"))
        format = 16;
    else if (problem == QLatin1String("read-only") && !makeReadOnly(folder))
        QSKIP("this system cannot make a folder read-only for this user");
    auto restore = qScopeGuard([&] {
        if (problem == QLatin1String("read-only"))
            undoReadOnly(folder);
    });

    const Variant document = open(source);
    if (problem == QLatin1String("gone")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (mounted) {
        QFile filler(folder + QStringLiteral("/Füllung"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    try {
        word::saveAs(document, target, format);
        QFAIL("SaveAs succeeded");
    } catch (const automation::Error& e) {
        const QString text = e.text();
        QVERIFY2(text.startsWith(QStringLiteral("Das Dokument „%1“ kann nicht als „%2“ gespeichert "
                                                "werden: ")
                                     .arg(source, target)),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        // The office's internals are for its developers, not for the user.
        for (const char* internal :
             {"0x", ".cxx", "Error Area", "file:", "com.sun.star", "Sfx", "(Errno"})
            QVERIFY2(!text.contains(QLatin1String(internal)), qPrintable(text));
    }
    word::close(document, false);
    if (problem == QLatin1String("gone"))
        return;
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), older);
    QCOMPARE(tempFiles(folder), QStringList());
}

void OfficeApplicationTest::quitEndsOffice() {
    const QList<pid_t> offices = officeChildren();
    QCOMPARE(offices.size(), 1);
    word::quit(m_word, false);
    m_word = {};
    QVERIFY(waitForProcessGone(offices.first(), 10000));
    QCOMPARE(officeChildren().size(), 0);
    QCOMPARE(sessionFolders(), QStringList());
}

void OfficeApplicationTest::missingOfficeFailsAtCreation() {
    automation::Registry registry;
    office::Options options;
    options.programDir = m_dir.filePath(QStringLiteral("kein-office"));
    office::registerServer(registry, options);
    try {
        registry.createObject(word::ProgId);
        QFAIL("created");
    } catch (const automation::Error& e) {
        QVERIFY2(e.text().contains(QStringLiteral("kein-office/soffice.bin")),
                 qPrintable(e.text()));
    }
}

void OfficeApplicationTest::officeEndingOnDisplayError_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("works");
    // Xlib ends an office whose request names a window that another client closed a moment
    // ago; the next start does not meet that window again.
    QTest::newRow("once") << 1 << true;
    QTest::newRow("every time") << 100 << false;
}

// The office's first starts end as Xlib ends a process on an X error.
void OfficeApplicationTest::officeEndingOnDisplayError() {
    QFETCH(int, failures);
    QFETCH(bool, works);
    QTemporaryDir programs;
    const OwnProfileCache cache;
    const QString bin = programs.filePath(QStringLiteral("soffice.bin"));
    const QString starts = programs.filePath(QStringLiteral("starts"));
    writeFile(bin,
              QStringLiteral("#!/bin/sh\n"
                             "echo start >>'%1'\n"
                             "if [ $(wc -l <'%1') -le %2 ]; then\n"
                             "  echo 'X Error of failed request:  BadWindow (invalid Window "
                             "parameter)' >&2\n"
                             "  echo '  Major opcode of failed request:  20 (X_GetProperty)' >&2\n"
                             "  echo '  Current serial number in output stream:  61' >&2\n"
                             "  exit 1\n"
                             "fi\n"
                             "exec '" KOLVENT_LO_PROGRAM_DIR "/soffice.bin' \"$@\"\n")
                  .arg(starts)
                  .arg(failures)
                  .toUtf8());
    QVERIFY(QFile::setPermissions(bin, QFile::permissions(bin) | QFile::ExeOwner));
    office::Options options;
    options.programDir = programs.path();
    automation::Registry registry;
    office::registerServer(registry, options);
    const QString source = path(angebot);
    QString target = pdfBeside(source);
    QFile::remove(target);
    try {
        Variant office = registry.createObject(word::ProgId);
        word::open(word::documents(office), source);
        const Variant document = word::activeDocument(office);
        word::saveAs(document, target, word::wdFormatPDF);
        word::close(document, false);
        word::quit(office, false);
        QVERIFY(works);
        QVERIFY(pdfText(target).contains(angebotMarker));
    } catch (const automation::Error& e) {
        QVERIFY2(!works, qPrintable(e.text()));
        // Started twice, and the message names the X server's error.
        QVERIFY2(e.text().contains(QStringLiteral("X Error of failed request: BadWindow")),
                 qPrintable(e.text()));
        QFile count(starts);
        QVERIFY(count.open(QIODevice::ReadOnly));
        QCOMPARE(count.readAll().count('\n'), 2);
    }
}

void OfficeApplicationTest::cleanupTestCase() {
    m_word = {};
    const auto now = folderState(m_dir.path());
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        QVERIFY2(now.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(OfficeApplicationTest)
#include "tst_officeapplication.moc"
