// The run over a list without a window: each kind's calls, and each way a run ends, with what it
// told the desktop.
#include "FakeClock.h"
#include "RecordingDesktop.h"
#include "RunLog.h"
#include "ScriptedWord.h"

#include "automation/Error.h"
#include "automation/Registry.h"
#include "forms/run/BatchRun.h"
#include "forms/run/RunNotice.h"
#include "word/Contract.h"

#include <QTest>

// Both addColumn<RunKind> and QFETCH move the value through a QVariant, so the type is registered
// with Qt's meta-object system.
Q_DECLARE_METATYPE(RunKind)

namespace {

// Plays the user's side of a run. The test flips stop from inside a Word call, and goOn() hands
// out the scripted answers in order while counting how often it was asked.
class ScriptedControl final : public RunControl {
public:
    bool stopAsked() override { return stop; }
    bool goOn() override {
        ++asked;
        // The emptiness check must come first, because takeFirst() needs a non-empty list. With
        // {true, false} the first question gets yes, the second no, and later ones would get yes
        // again.
        return answers.isEmpty() || answers.takeFirst();
    }

    bool stop = false;
    QList<bool> answers; // run out: go on
    int asked = 0;
};

// Four documents make each finished one worth 0.25 on the taskbar entry.
const QStringList four = {"/d/a.doc", "/d/b.docx", "/d/c.doc", "/d/d.doc"};
const QStringList quarters = {"progress 0",    "progress 0.25", "progress 0.5",
                              "progress 0.75", "progress 1",    "clear"};

} // namespace

class TestRunKinds : public QObject {
    Q_OBJECT
private slots:
    // The end column is a key that kindsAndEnds() compares to set up the scenario. The log column
    // lists the expected Word calls, the desktop column the expected progress, clear and notify
    // calls, both in order.
    void kindsAndEnds_data() {
        QTest::addColumn<RunKind>("kind");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("desktop");
        QTest::newRow("print, whole list")
            << RunKind::Print << "done" << runCalls(RunKind::Print, four)
            << quarters + QStringList{"notify Durchgang beendet | 4 Dokumente gedruckt."};
        QTest::newRow("PDF, whole list")
            << RunKind::Pdf << "done" << runCalls(RunKind::Pdf, four)
            << quarters + QStringList{"notify Durchgang beendet | 4 Dokumente als PDF "
                                      "gespeichert."};
        QTest::newRow("preview, whole list: shown, asked, nothing on the desktop")
            << RunKind::Preview << "done" << runCalls(RunKind::Preview, four) << QStringList();
        // The stop is raised while the first document closes, so that document still counts:
        // progress reaches 1/4 = 0.25 and the text says 1 of 4.
        QTest::newRow("print, stop before the second")
            << RunKind::Print << "stop" << runCalls(RunKind::Print, four.mid(0, 1))
            << QStringList{"progress 0", "progress 0.25", "clear",
                           "notify Durchgang abgebrochen | 1 von 4 Dokumenten gedruckt."};
        // The question comes after a document is shown, so a no at the second still leaves two
        // documents' calls in the log.
        QTest::newRow("preview, Nein at the second")
            << RunKind::Preview << "no" << runCalls(RunKind::Preview, four.mid(0, 2))
            << QStringList();
        // The failed Open is itself logged and is the last call: the third and fourth documents
        // are not touched, and only the first counts as done.
        QTest::newRow("PDF, the second does not open")
            << RunKind::Pdf << "failure"
            << runCalls(RunKind::Pdf, four.mid(0, 1)) +
                   QStringList{"app.Documents mg", "docs.Open m ByRef(String(/d/b.docx))"}
            << QStringList{"progress 0", "progress 0.25", "clear",
                           "notify failed Durchgang mit Fehler beendet | 1 von 4 Dokumenten als "
                           "PDF gespeichert. Bei „b.docx“ ist ein Fehler aufgetreten."};
        // A run started inside another runs whole, and leaves the desktop to the outer one.
        QTest::newRow("print, a PDF run inside the first document")
            << RunKind::Print << "nested"
            << runCalls(RunKind::Print, four.mid(0, 1)).mid(0, 4) +
                   documentCalls(RunKind::Pdf, 2, "/e/x.doc") +
                   QStringList{"doc1.Close m Bool(0)"} + documentCalls(RunKind::Print, 3, four[1]) +
                   documentCalls(RunKind::Print, 4, four[2]) +
                   documentCalls(RunKind::Print, 5, four[3])
            << quarters + QStringList{"notify Durchgang beendet | 4 Dokumente gedruckt."};
    }
    void kindsAndEnds() {
        QFETCH(RunKind, kind);
        QFETCH(QString, end);
        QFETCH(QStringList, log);
        QFETCH(QStringList, desktop);
        ScriptedWord word;
        automation::Registry objects;
        word.registerIn(objects);
        // registerIn() has to come first, since the registry can only create the scripted Word
        // once it knows it.
        const automation::Variant session = objects.createObject(word::ProgId);
        RecordingDesktop recorded;
        // A finish notification is expected only while no window of the program is active.
        recorded.active = false;
        FakeClock clock;
        ScriptedControl control;
        if (end == "no")
            control.answers = {true, false};
        if (end == "failure")
            word.failAt = 6; // the second document's Open
        bool innerSawRunning = false;
        word.onCall = [&](const ScriptedWord::Call& c) {
            if (c.object == "doc1" && c.member == "Close") {
                // Moving the clock by NotifyAfterMs once, in the first document, makes the run
                // long enough for a notification without waiting.
                clock.advance(RunNotice::NotifyAfterMs);
                control.stop = end == "stop";
            }
            // The inner run starts within doc1's PrintOut, so its document is numbered doc2 and
            // the outer run's remaining three become doc3 to doc5. doc1 is closed only after the
            // inner run is over.
            if (end == "nested" && c.object == "doc1" && c.member == "PrintOut") {
                innerSawRunning = BatchRun::running();
                ScriptedControl inner;
                // The inner run shares desktop and clock with the outer one, so any progress or
                // notification of its own would show up in recorded.calls and fail the comparison.
                BatchRun(session, {"/e/x.doc"}, RunKind::Pdf, recorded, clock).run(inner);
            }
        };

        BatchRun run(session, four, kind, recorded, clock);
        // The error leaves run() as an exception, yet the desktop must have been cleared and
        // notified by then, as the comparisons below check.
        if (end == "failure")
            QVERIFY_THROWS_EXCEPTION(automation::Error, run.run(control));
        else
            run.run(control);

        QCOMPARE(word.log, log);
        QCOMPARE(recorded.calls, desktop);
        // A preview asks once per document shown, four times for the whole list and twice when the
        // second answer is no. The other kinds must not ask at all.
        QCOMPARE(control.asked, kind == RunKind::Preview ? word.count("PrintPreview") : 0);
        QCOMPARE(innerSawRunning, end == "nested");
        // The run object still exists here, so the running state has to end with run() itself,
        // also when it threw.
        QVERIFY(!BatchRun::running());
    }
};

QTEST_MAIN(TestRunKinds)
#include "tst_runkinds.moc"
