// PDF runs whose further offices make the next documents' PDFs ahead, in their own session
// folders: the PDFs appear beside their documents only as the run reaches each, exactly as
// without, and nothing made ahead outlives the run.
#include "OfficeTestSupport.h"
#include "OfficeWindow.h"

#include "forms/FormWordReportWait.h"
#include "framework/Application.h"
#include "office/writer/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using namespace officetest;

namespace {

// The PDFs the offices of this process hold made ahead, in their session folders.
QStringList aheadPdfs() {
    QStringList found;
    const QDir temp(QDir::tempPath());
    const auto sessions = temp.entryList({QStringLiteral("kolvent-office-%1-*").arg(::getpid())},
                                         QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& session : sessions) {
        const QDir folder(temp.filePath(session));
        for (const QString& name : folder.entryList({QStringLiteral("ahead-*.pdf")}, QDir::Files))
            found << folder.filePath(name);
    }
    return found;
}

// Keeps a second name for each PDF made ahead once it is whole (the office moves it into
// place in one step), so that what it held can be read after the run removed it.
class AheadCapture {
public:
    void look() {
        for (const QString& pdf : aheadPdfs()) {
            if (m_seen.contains(pdf) || QFileInfo(pdf).size() == 0)
                continue;
            m_seen.insert(pdf);
            const QString copy = m_dir.filePath(QStringLiteral("%1.pdf").arg(m_seen.size()));
            if (::link(QFile::encodeName(pdf).constData(), QFile::encodeName(copy).constData()) ==
                0)
                m_texts << pdfText(copy);
        }
    }
    // Whether a PDF made ahead showed marker.
    bool showed(const QString& marker) const {
        return std::any_of(m_texts.begin(), m_texts.end(),
                           [&](const QString& text) { return text.contains(marker); });
    }
    // Waits on this thread (the offices go on meanwhile) until a PDF made ahead shows one of
    // the markers.
    bool waitFor(const QStringList& markers) {
        for (int waited = 0; waited < 20000; waited += 20) {
            look();
            if (std::any_of(markers.begin(), markers.end(),
                            [&](const QString& marker) { return showed(marker); }))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    QTemporaryDir m_dir;
    QSet<QString> m_seen;
    QStringList m_texts;
};

} // namespace

class OfficeAheadPdfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void damagedFifthDocument();
    void cancelLeavesOnlyTheFirstPdfs();
    void rewrittenAfterItsAheadPdf();
    void cleanupTestCase();

private:
    // Old PDFs beside the sources from first on, to prove a run leaves them alone.
    QHash<QString, FileState> oldPdfs(const QStringList& sources, int first);
    void expectUntouched(const QHash<QString, FileState>& old);

    QTemporaryDir m_dir;
    std::unique_ptr<DocumentMaker> m_maker;
    QStringList m_sources;
    QStringList m_markers;
    QString m_long;
};

void OfficeAheadPdfTest::initTestCase() {
    framework::Application::installGermanTranslations(*qApp);
    QVERIFY(m_dir.isValid());
    m_maker = std::make_unique<DocumentMaker>();
    for (int i = 1; i <= 8; ++i) {
        m_sources << m_dir.filePath(QStringLiteral("Akte %1 Müller.docx").arg(i));
        m_markers << QStringLiteral("KolventVoraus%1").arg(i);
        m_maker->writeText(m_sources.last(), m_markers.last());
    }
    // Long enough that its export leaves time to look, stop and replace.
    m_long = m_dir.filePath(QStringLiteral("Akte lang.docx"));
    m_maker->writeLong(m_long, 60, QStringLiteral("KolventLang"));
}

QHash<QString, FileState> OfficeAheadPdfTest::oldPdfs(const QStringList& sources, int first) {
    QHash<QString, FileState> state;
    for (int i = first; i < sources.size(); ++i) {
        const QString pdf = pdfBeside(sources[i]);
        writeFile(pdf, "%PDF-1.4 alt " + QByteArray::number(i));
        state.insert(pdf, {fileContent(pdf), QFileInfo(pdf).lastModified()});
    }
    return state;
}

void OfficeAheadPdfTest::expectUntouched(const QHash<QString, FileState>& old) {
    for (auto it = old.begin(); it != old.end(); ++it)
        QCOMPARE(FileState({fileContent(it.key()), QFileInfo(it.key()).lastModified()}),
                 it.value());
}

void OfficeAheadPdfTest::damagedFifthDocument() {
    const QString bad = m_dir.filePath(QStringLiteral("Akte 5 kaputt.docx"));
    const QByteArray whole = fileContent(m_sources[4]);
    writeFile(bad, whole.left(whole.size() / 2)); // a download that stopped half-way
    const auto cleanup = qScopeGuard([&] { QFile::remove(bad); });
    QStringList list = m_sources;
    // The fourth a long one: while its PDF is on its way, the sixth and seventh are made ahead.
    list[3] = m_long;
    list[4] = bad;
    for (const QString& s : list)
        QFile::remove(pdfBeside(s));
    const auto untouched = oldPdfs(list, 5);
    const QString fourthTemp = QStringLiteral(".") + QFileInfo(pdfBeside(list[3])).fileName();
    AheadCapture ahead;
    bool madeAhead = false;
    const auto t = officeWindow(4, [&] {
        ahead.look();
        const QStringList temp = tempFiles(m_dir.path());
        if (madeAhead || temp.isEmpty() || !temp.first().startsWith(fourthTemp))
            return;
        madeAhead = ahead.waitFor({m_markers[5], m_markers[6]});
    });
    for (const QString& s : list)
        t->window->AddFile(s);
    t->click("btPDF");
    QVERIFY2(madeAhead, "no later document's PDF was made ahead");
    QCOMPARE(t->dialogs.errors.size(), 1);
    QVERIFY2(t->dialogs.errors[0].text.contains(bad), qPrintable(t->dialogs.errors[0].text));
    for (int i = 0; i < 3; ++i)
        QVERIFY(pdfText(pdfBeside(list[i])).contains(m_markers[i]));
    QVERIFY(pdfText(pdfBeside(list[3])).contains(QStringLiteral("KolventLang")));
    QVERIFY(!QFile::exists(pdfBeside(bad)));
    // Made ahead, and still nothing where the run never got.
    expectUntouched(untouched);
    QCOMPARE(tempFiles(m_dir.path()), QStringList());
    QCOMPARE(aheadPdfs(), QStringList());
}

void OfficeAheadPdfTest::cancelLeavesOnlyTheFirstPdfs() {
    QStringList list = m_sources.mid(0, 6);
    list[1] = m_long;
    for (const QString& s : list)
        QFile::remove(pdfBeside(s));
    const auto untouched = oldPdfs(list, 2);
    const QString secondTemp = QStringLiteral(".") + QFileInfo(pdfBeside(list[1])).fileName();
    AheadCapture ahead;
    bool cancelled = false;
    bool madeAhead = false;
    // "Abbrechen" while the second PDF is on its way, once the third was made ahead.
    const auto t = officeWindow(2, [&] {
        ahead.look();
        const QStringList temp = tempFiles(m_dir.path());
        if (cancelled || temp.isEmpty() || !temp.first().startsWith(secondTemp))
            return;
        cancelled = true;
        madeAhead = ahead.waitFor({m_markers[2]});
        clickCancel();
    });
    for (const QString& s : list)
        t->window->AddFile(s);
    t->click("btPDF");
    QVERIFY(cancelled);
    QVERIFY2(madeAhead, "the third document's PDF was not made ahead");
    QCOMPARE(t->dialogs.errors.size(), 0);
    QVERIFY(pdfText(pdfBeside(list[0])).contains(m_markers[0]));
    QVERIFY(pdfText(pdfBeside(list[1])).contains(QStringLiteral("KolventLang")));
    expectUntouched(untouched);
    QCOMPARE(tempFiles(m_dir.path()), QStringList());
    QCOMPARE(aheadPdfs(), QStringList());
}

void OfficeAheadPdfTest::rewrittenAfterItsAheadPdf() {
    QStringList list = {m_long, m_sources[1], m_sources[2]};
    for (const QString& s : list)
        QFile::remove(pdfBeside(s));
    const QString firstTemp = QStringLiteral(".") + QFileInfo(pdfBeside(list[0])).fileName();
    const QString fresh = QStringLiteral("KolventNeueFassung");
    AheadCapture ahead;
    bool rewritten = false;
    bool madeAhead = false;
    // While the first PDF is on its way and the second was made ahead, the second is saved
    // anew under its name, as a program saving it does.
    const auto t = officeWindow(2, [&] {
        ahead.look();
        const QStringList temp = tempFiles(m_dir.path());
        if (rewritten || temp.isEmpty() || !temp.first().startsWith(firstTemp))
            return;
        rewritten = true;
        madeAhead = ahead.waitFor({m_markers[1]});
        m_maker->writeText(list[1], fresh);
    });
    for (const QString& s : list)
        t->window->AddFile(s);
    t->click("btPDF");
    QVERIFY(rewritten);
    QVERIFY2(madeAhead, "the second document's PDF was not made ahead");
    QVERIFY2(t->dialogs.errors.isEmpty(), qPrintable(t->dialogs.errors.value(0).text));
    const QString text = pdfText(pdfBeside(list[1]));
    QVERIFY2(text.contains(fresh) && !text.contains(m_markers[1]), qPrintable(text));
    QVERIFY(pdfText(pdfBeside(list[2])).contains(m_markers[2]));
    QCOMPARE(aheadPdfs(), QStringList());
    m_maker->writeText(list[1], m_markers[1]);
}

void OfficeAheadPdfTest::cleanupTestCase() {
    m_maker.reset();
    QTRY_COMPARE_WITH_TIMEOUT(officeChildren().size(), 0, 15000);
}

QTEST_MAIN(OfficeAheadPdfTest)
#include "tst_officeaheadpdf.moc"
