// What a run tells the desktop beside its own window: the taskbar entry's progress and the
// finish notification, with the texts of that notification.
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "forms/run/RunNotice.h"

#include <QTest>

using Mode = RunKind;
// Needed for the Mode column, whose values travel through a QVariant.
Q_DECLARE_METATYPE(RunKind)

namespace {

// Five documents make steps of 0.2, and the digit in each name matches its place in the list.
const QStringList five = {"/d/1.doc", "/d/2.doc", "/d/3.doc", "/d/4.doc", "/d/5.doc"};

} // namespace

// Checks the notice at two levels: desktopProgressAndNotice() clicks through a whole window with a
// scripted Word and a fake clock, while noticeTexts() calls the text function directly.
class TestRunNotice : public QObject {
    Q_OBJECT
private slots:
    // Beside the run's own window: documents done on the taskbar entry, cleared however the run
    // ends, and one notification for a long run that ends while no window of the program is
    // active.
    void desktopProgressAndNotice_data() {
        // The end column names the scenario for desktopProgressAndNotice(); "done" changes nothing
        // there and lets the run finish.
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"progress 0",   "progress 0.2", "progress 0.4", "progress 0.6",
                                 "progress 0.8", "progress 1",   "clear"};
        QTest::newRow("PDF run, away") << Mode::Pdf << "done"
                                       << all + QStringList{"notify Durchgang beendet | 5 "
                                                            "Dokumente als PDF gespeichert."};
        QTest::newRow("print run, away")
            << Mode::Print << "done"
            << all + QStringList{"notify Durchgang beendet | 5 Dokumente gedruckt."};
        // The click comes while the second document is printing. That document is still finished
        // and counted, hence 2/5 = 0.4 and "2 von 5".
        QTest::newRow("Abbrechen during the second")
            << Mode::Print << "cancel"
            << QStringList{"progress 0", "progress 0.2", "progress 0.4", "clear",
                           "notify Durchgang abgebrochen | 2 von 5 Dokumenten gedruckt."};
        // Here the second document fails on opening, so it does not count and progress stays at
        // 1/5 = 0.2. The entry is cleared before the notification goes out.
        QTest::newRow("failure at the second")
            << Mode::Pdf << "failure"
            << QStringList{"progress 0", "progress 0.2", "clear",
                           "notify failed Durchgang mit Fehler beendet | 1 von 5 Dokumenten als "
                           "PDF gespeichert. Bei „2.doc“ ist ein Fehler aufgetreten."};
        // The clock is not moved for this end, so the run stays under NotifyAfterMs; progress is
        // still shown in full.
        QTest::newRow("quick run: no notification") << Mode::Pdf << "quick" << all;
        // An active window suppresses only the notification, not the progress.
        QTest::newRow("window active: no notification") << Mode::Pdf << "active" << all;
        QTest::newRow("preview: nothing") << Mode::Preview << "done" << QStringList();
        QTest::newRow("empty list: nothing") << Mode::Print << "empty" << QStringList();
    }
    void desktopProgressAndNotice() {
        QFETCH(Mode, mode);
        QFETCH(QString, end);
        QFETCH(QStringList, expected);
        TestWindow t;
        // Set before the click, because the run looks at the active state while the click is being
        // handled.
        t.desktop.active = end == "active";
        if (end != "empty")
            for (const QString& p : five)
                t.window->AddFile(p);
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            // Closing the first document is where the time passes, so even a run that fails or is
            // cancelled at the second counts as long.
            if (end != "quick" && c.object == "doc1" && c.member == "Close")
                t.clock.advance(RunNotice::NotifyAfterMs);
            // The click is delivered synchronously from inside the Word call, at a moment when the
            // progress window is on screen.
            if (end == "cancel" && c.object == "doc2" && c.member == "PrintOut")
                QTest::mouseClick(visibleProgressWindow(*t.window)->BtnCancel, Qt::LeftButton);
        };
        if (end == "failure")
            t.word.failAt = 6; // the second document's Open
        // The recorded calls are compared right after this, so the click must not return before
        // the run has ended.
        t.click(mode == Mode::Print ? "btDruck" : mode == Mode::Pdf ? "btPDF" : "btVorschau");
        QCOMPARE(t.desktop.calls, expected);
    }

    // The counts as a German reader writes them, the noun agreeing with them.
    void noticeTexts_data() {
        // Kind and outcome are stored as plain ints and cast back in noticeTexts(), which spares
        // the outcome type a registration of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("expected");
        using K = RunKind;
        using O = RunNotice::Outcome;
        QTest::newRow("one") << int(K::Pdf) << int(O::Completed) << 1 << 1
                             << "1 Dokument als PDF gespeichert.";
        // German groups thousands with a dot, so 3000 reads "3.000".
        QTest::newRow("thousands")
            << int(K::Print) << int(O::Completed) << 3000 << 3000 << "3.000 Dokumente gedruckt.";
        // The noun follows the total, not the count done: "0 von 1 Dokument", but "1 von 4
        // Dokumenten".
        QTest::newRow("cancelled before the only one")
            << int(K::Print) << int(O::Cancelled) << 0 << 1 << "0 von 1 Dokument gedruckt.";
    }
    void noticeTexts() {
        QFETCH(int, kind);
        QFETCH(int, outcome);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, expected);
        // The kind enters only through the done member of runKind(); the bare done is the number
        // of finished documents.
        QCOMPARE(
            RunNotice::body(runKind(RunKind(kind)).done, RunNotice::Outcome(outcome), done, total),
            expected);
    }
};

QTEST_MAIN(TestRunNotice)
#include "tst_runnotice.moc"
