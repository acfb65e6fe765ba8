/*
 * Checks batch runs from the button to the word processor: paths go into the main window's list, a
 * click starts the run, and the calls that reach ScriptedWord are compared with the log RunLog
 * builds for the same paths. A click on a command button returns only when the run is over, so
 * whatever has to happen during a run is done from the onCall hook. Work that the run should meet
 * in its own event handling is queued there with a zero timer. Runs that fail, are cancelled,
 * overlap or have no word session are covered too.
 */
#include "RunLog.h"
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "framework/Application.h"
#include "word/Word.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using Mode = RunKind;
// Lets the kind travel through the test data columns, which store their values as QVariant. It has
// to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(RunKind)

namespace {

// Gives the object name of the button that starts a run of this kind, in the form
// TestWindow::click takes.
const char* commandFor(Mode mode) {
    switch (mode) {
    case Mode::Print:
        return "btDruck";
    case Mode::Preview:
        return "btVorschau";
    case Mode::Pdf:
        return "btPDF";
    }
    return nullptr;
}

int liveProgressWindows(const TfrmHaupt& w) {
    // Objects given to deleteLater() go only when their deferred delete event is delivered.
    // Delivering these events here keeps windows that are already on their way out from being
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(w.findChildren<TfrmWordWait*>().size());
}

const QStringList five = {"/d/1.doc", "/d/2.doc", "/d/3.doc", "/d/4.doc", "/d/5.doc"};

} // namespace

class TestBatchRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    void callSequence_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("paths");
        // The paths cover a folder and file name with a space, a letter outside ASCII and a file
        // without an extension.
        const QStringList three = {"/home/u/Briefe/Angebot 1.docx", "/x/ß.doc", "/x/README"};
        QTest::newRow("print") << Mode::Print << three;
        QTest::newRow("preview") << Mode::Preview << three;
        QTest::newRow("pdf") << Mode::Pdf << three;
        QTest::newRow("print empty") << Mode::Print << QStringList{};
        QTest::newRow("pdf empty") << Mode::Pdf << QStringList{};
        QTest::newRow("preview empty") << Mode::Preview << QStringList{};
    }
    void callSequence() {
        QFETCH(Mode, mode);
        QFETCH(QStringList, paths);
        TestWindow t;
        for (const QString& p : paths)
            t.window->AddFile(p);
        bool progressShown = false;
        // The progress window is there only while the run is going, so it is looked for at each
        // call and a single sighting is kept.
        t.word.onCall = [&](const ScriptedWord::Call&) {
            progressShown = progressShown || visibleProgressWindow(*t.window);
        };
        if (paths.isEmpty())
            t.window->RunBatch(mode); // the buttons of an unchanged list are enabled as well
        else
            t.click(commandFor(mode));
        // Compares the whole log, so a missing, additional or misplaced call fails. An empty list
        // gives an empty log, except for a preview, which still makes the application visible.
        QCOMPARE(t.word.log, runCalls(mode, paths));
        QVERIFY(t.dialogs.errors.isEmpty());
        QCOMPARE(progressShown, mode != Mode::Preview && !paths.isEmpty());
        // A preview asks once for each document, the last one included; the other kinds ask
        // nothing.
        QCOMPARE(t.dialogs.questions.size(), mode == Mode::Preview ? paths.size() : 0);
        for (const auto& q : t.dialogs.questions) {
            QCOMPARE(q.caption, QStringLiteral("Bestätigen"));
            QCOMPARE(q.text, QStringLiteral("Weitermachen?"));
        }
        QCOMPARE(liveProgressWindows(*t.window), 0);
    }

    // A failure at any call ends the run there; nothing after it is called.
    void failureAtEachCall_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("print") << Mode::Print;
        QTest::newRow("preview") << Mode::Preview;
        QTest::newRow("pdf") << Mode::Pdf;
    }
    void failureAtEachCall() {
        QFETCH(Mode, mode);
        const QStringList paths = {"/d/a.docx", "/d/b.doc", "/d/c.docx"};
        const QStringList full = runCalls(mode, paths);
        // Lets each position of the log fail once, with a fresh window each time. Printing three
        // documents takes 3 x 5 = 15 calls and so 15 rounds; a preview takes 1 + 3 x 6 = 19.
        for (int k = 0; k < full.size(); ++k) {
            TestWindow t;
            for (const QString& p : paths)
                t.window->AddFile(p);
            t.word.failAt = k;
            t.click(commandFor(mode));
            // The failing call is itself logged, so a failure at position k leaves k + 1 entries.
            QCOMPARE(t.word.log, full.mid(0, k + 1));
            QCOMPARE(t.dialogs.errors.size(), 1);
            QCOMPARE(t.dialogs.errors[0].caption, QStringLiteral("Kolvent"));
            // The scripted text ends in a line break, which must be gone from the message. In
            // sessionLifetime a text without a full stop gets one.
            QCOMPARE(t.dialogs.errors[0].text,
                     QStringLiteral("Das Dokument kann nicht geöffnet werden."));
            QCOMPARE(liveProgressWindows(*t.window), 0);
            QVERIFY(!t.window->isRunning());
        }
    }

    void withoutSession() {
        // Nothing is registered, so starting the session fails while the window is being built and
        // the error is there at once.
        TestWindow t(TestWindow::Word::None);
        QCOMPARE(t.dialogs.errors.size(), 1);
        QCOMPARE(t.dialogs.errors[0].text, QStringLiteral("Word konnte nicht gestartet werden!"));
        QVERIFY(!t.window->hasWordSession());
        t.dialogs.errors.clear();

        // An empty list means no call at all for these two kinds, so the absent session goes
        // unnoticed.
        t.window->RunBatch(Mode::Print);
        t.window->RunBatch(Mode::Pdf);
        QVERIFY(t.dialogs.errors.isEmpty());
        // A preview makes the application visible before its first document, so it meets the
        // absent session even with an empty list.
        t.click("btVorschau");
        QCOMPARE(t.dialogs.errors.size(), 1);
        QCOMPARE(t.dialogs.errors[0].text, QStringLiteral("Ungültige Variantenoperation."));

        t.window->AddFile("/d/a.doc");
        t.click("btDruck");
        QCOMPARE(t.dialogs.errors.size(), 2);
        QCOMPARE(t.dialogs.errors[1].text, QStringLiteral("Ungültige Variantenoperation."));
        QCOMPARE(liveProgressWindows(*t.window), 0);
        // The list still works without a session.
        t.window->AddFile("/d/b.doc");
        QCOMPARE(t.window->paths().size(), 2);
    }

    void sessionLifetime() {
        {
            TestWindow t;
            QCOMPARE(t.word.created, 1);
            // The session is created along with the window, but no member is called until a run
            // starts or the window goes.
            QVERIFY(t.word.log.isEmpty());
            t.window.reset();
            QCOMPARE(t.word.log, QStringList{"app.Quit m Bool(0)"});
        }
        {
            TestWindow t;
            t.window->AddFile("/d/a.doc");
            t.click("btDruck");
            t.window.reset();
            QCOMPARE(t.word.count("Quit"), 1);
            QCOMPARE(t.word.log.last(), QStringLiteral("app.Quit m Bool(0)"));
        }
        {
            // A failing Quit is reported and the window still goes.
            TestWindow t;
            // No run takes place here, so Quit is the first call and has position 0.
            t.word.failAt = 0;
            t.word.failText = QStringLiteral("Word reagiert nicht");
            t.window.reset();
            QCOMPARE(t.word.count("Quit"), 1);
            QCOMPARE(t.dialogs.errors.size(), 1);
            QCOMPARE(t.dialogs.errors[0].text, QStringLiteral("Word reagiert nicht."));
        }
        {
            // Starts without a server, registers one whose creation fails, and builds the window
            // again, since the session is only asked for during construction. The first window
            // left an error of its own, hence last() below.
            TestWindow t(TestWindow::Word::None);
            t.word.failCreation = true;
            t.word.registerIn(t.objects);
            t.window = std::make_unique<TfrmHaupt>(
                HauptServices{t.dialogs, t.errors, t.clock, t.objects, t.folders, t.desktop});
            QCOMPARE(t.dialogs.errors.last().text,
                     QStringLiteral("Word konnte nicht gestartet werden!"));
            t.window.reset();
            // Without a session there is nothing to quit.
            QCOMPARE(t.word.count("Quit"), 0);
        }
    }

    void cancelDuringSecondOfFive() {
        TestWindow t;
        for (const QString& p : five)
            t.window->AddFile(p);
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            // The click arrives inside the PrintOut call of the second document. That document is
            // still closed properly and the third is not begun, which leaves 2 x 5 = 10 entries.
            if (c.object == "doc2" && c.member == "PrintOut")
                QTest::mouseClick(visibleProgressWindow(*t.window)->BtnCancel, Qt::LeftButton);
        };
        t.click("btDruck");
        QCOMPARE(t.word.log, runCalls(Mode::Print, five.mid(0, 2)));
        QVERIFY(t.dialogs.errors.isEmpty());
    }

    // A server that offers it gets the run's list first and an empty one last, however the
    // run ends; one that does not is never asked (every other test's log shows that).
    void lookaheadToldAndEnded_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("whole list") << "done";
        QTest::newRow("failure at the second document") << "failure";
        QTest::newRow("Abbrechen during the second") << "cancel";
        QTest::newRow("one document: nothing to look ahead") << "single";
    }
    void lookaheadToldAndEnded() {
        QFETCH(QString, end);
        TestWindow t;
        t.word.offersLookahead = true;
        const QStringList list = end == "single" ? five.mid(0, 1) : five;
        for (const QString& p : list)
            t.window->AddFile(p);
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            if (end == "cancel" && c.object == "doc2" && c.member == "PrintOut")
                QTest::mouseClick(visibleProgressWindow(*t.window)->BtnCancel, Qt::LeftButton);
        };
        // Position 0 is the announced list, 1 to 5 belong to the first document, 6 is
        // app.Documents and 7 docs.Open.
        if (end == "failure")
            t.word.failAt = 7; // the second document's Open: behind the list and five calls
        t.click("btDruck");
        QCOMPARE(t.dialogs.errors.size(), end == "failure" ? 1 : 0);
        // Leaves early because the checks below expect a list at the start and at the end.
        if (end == "single") {
            QCOMPARE(t.word.count(word::member::Lookahead), 0);
            return;
        }
        QCOMPARE(t.word.calls.first().member, word::member::Lookahead);
        QStringList told;
        for (const auto& a : t.word.calls.first().args)
            told << a.toString();
        QCOMPARE(told, list);
        // The closing call has to come after a failure too. It can succeed, because failAt matches
        // one position only.
        QCOMPARE(t.word.calls.last().member, word::member::Lookahead);
        QVERIFY(t.word.calls.last().args.isEmpty());
        QCOMPARE(t.word.count(word::member::Lookahead), 2);
    }

    void progressCloseBoxOnlyHides() {
        TestWindow t;
        for (const QString& p : five)
            t.window->AddFile(p);
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            if (c.object == "doc2" && c.member == "PrintOut") {
                TfrmWordWait* wait = visibleProgressWindow(*t.window);
                QTest::keyClick(wait, Qt::Key_Escape);
                QVERIFY(wait->isVisible());
                wait->close();
                QVERIFY(!wait->isVisible());
            }
        };
        t.click("btPDF");
        QCOMPARE(t.word.count("SaveAs"), 5);
    }

    void previewAnswers_data() {
        // The second column is the number of documents the run gets through before it ends.
        QTest::addColumn<QList<framework::Answer>>("answers");
        QTest::addColumn<int>("opened");
        using framework::Answer;
        // The document that is answered with Nein still has its full set of calls: 1 + 3 x 6 = 19
        // entries, and nothing of the fourth.
        QTest::newRow("Nein at 3") << QList<Answer>{Answer::Yes, Answer::Yes, Answer::No} << 3;
        QTest::newRow("Nein at 1") << QList<Answer>{Answer::No} << 1;
        // Closing the question without choosing counts as going on, so all five documents are
        // opened.
        QTest::newRow("closed goes on")
            << QList<Answer>{Answer::Closed, Answer::Closed, Answer::Closed, Answer::Closed,
                             Answer::Closed}
            << 5;
    }
    void previewAnswers() {
        QFETCH(QList<framework::Answer>, answers);
        QFETCH(int, opened);
        TestWindow t;
        for (const QString& p : five)
            t.window->AddFile(p);
        t.dialogs.confirmAnswers = answers;
        t.click("btVorschau");
        QCOMPARE(t.word.log, runCalls(Mode::Preview, five.mid(0, opened)));
        QCOMPARE(t.dialogs.questions.size(), opened);
    }

    // Closing the main window during a run neither stops nor hides it; it closes right after.
    void closeDuringRun() {
        TestWindow t;
        t.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        for (const QString& p : five)
            t.window->AddFile(p);
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            if (c.object == "doc2" && c.member == "PrintOut") {
                t.window->close();
                QVERIFY(t.window->isVisible());
            }
        };
        t.click("btDruck");
        QCOMPARE(t.word.log, runCalls(Mode::Print, five));
        // The window is still there when the click returns. The close asked for during the run is
        // carried out later from the event loop, which the next line keeps turning.
        QVERIFY(t.window->isVisible());
        QTRY_VERIFY(!t.window->isVisible());
        t.window.reset();
        QCOMPARE(t.word.log.last(), QStringLiteral("app.Quit m Bool(0)"));
    }

    // A run started during a run completes before the outer run goes on.
    void nestedRun() {
        TestWindow t;
        const QStringList paths = {"/d/a.doc", "/d/b.doc"};
        for (const QString& p : paths)
            t.window->AddFile(p);
        // Without this flag the PrintOut of the outer run's second document would start another
        // inner run.
        bool started = false;
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            if (!started && c.member == "PrintOut") {
                started = true;
                // The zero timer leaves the click to the event loop, so the inner run starts when
                // the outer one handles events and not inside the PrintOut call.
                QTimer::singleShot(0, t.window.get(), [&] { t.click("btPDF"); });
            }
        };
        t.click("btDruck");
        QStringList members;
        for (const auto& c : t.word.calls)
            if (c.member == "PrintOut" || c.member == "SaveAs")
                members << c.member + " " + c.object;
        // Documents are numbered in the order they are opened over both runs: the outer run prints
        // doc1, the inner run saves doc2 and doc3, and the outer run's second file becomes doc4.
        QCOMPARE(members,
                 (QStringList{"PrintOut doc1", "SaveAs doc2", "SaveAs doc3", "PrintOut doc4"}));
        // Only the outer run is on the taskbar: the inner one would clear it half-way.
        QCOMPARE(t.desktop.calls,
                 (QStringList{"progress 0", "progress 0.5", "progress 1", "clear"}));
        QCOMPARE(liveProgressWindows(*t.window), 0);
    }

    // The run works on the list as it stood at its start.
    void listChangedDuringRun() {
        TestWindow t;
        for (const QString& p : five)
            t.window->AddFile(p);
        t.word.onCall = [&](const ScriptedWord::Call& c) {
            // Queues a click that empties the list once the first document is closed, with four
            // more still to come.
            if (c.object == "doc1" && c.member == "Close")
                QTimer::singleShot(0, t.window.get(), [&] { t.click("btLoeschen"); });
        };
        t.click("btDruck");
        QCOMPARE(t.word.log, runCalls(Mode::Print, five));
        QVERIFY(t.dialogs.errors.isEmpty());
        // Checked without waiting, so the list has to be empty by the time the click on btDruck
        // returns.
        QVERIFY(t.window->paths().isEmpty());
    }

    void pdfNames_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("docx") << QStringList{"/Texte/Brief.docx"}
                              << QStringList{"/Texte/Brief.pdf"};
        QTest::newRow("inner dot")
            << QStringList{"/Texte/a.b.doc"} << QStringList{"/Texte/a.b.pdf"};
        QTest::newRow("no extension")
            << QStringList{"/Texte/README"} << QStringList{"/Texte/README.pdf"};
        QTest::newRow("extension alone")
            << QStringList{"/Texte/.docx"} << QStringList{"/Texte/.pdf"};
        QTest::newRow("dotted folder")
            << QStringList{"/a.b/README"} << QStringList{"/a.b/README.pdf"};
        // The second file finds Brief.pdf taken by this run and adds .pdf to its full name
        // instead.
        QTest::newRow("collision") << QStringList{"/T/Brief.doc", "/T/Brief.docx"}
                                   << QStringList{"/T/Brief.pdf", "/T/Brief.docx.pdf"};
        // Names clash only within one folder.
        QTest::newRow("other folders differ") << QStringList{"/T/Brief.doc", "/U/brief.docx"}
                                              << QStringList{"/T/Brief.pdf", "/U/brief.pdf"};
        // Brief.pdf and brief.pdf count as different names, although they are in the same folder.
        QTest::newRow("case differs")
            << QStringList{"/T/Brief.doc", "/T/Brief2.DOC", "/T/brief.docx"}
            << QStringList{"/T/Brief.pdf", "/T/Brief2.pdf", "/T/brief.pdf"};
        // The third file would become x.docx.pdf, which the first already has, so it also falls
        // back to its full name.
        QTest::newRow("collision twice")
            << QStringList{"/T/x.docx.doc", "/T/x.docx", "/T/x.docx.rtf"}
            << QStringList{"/T/x.docx.pdf", "/T/x.pdf", "/T/x.docx.rtf.pdf"};
        // For the third file both R%1.pdf and R%1.docx.pdf are taken, so a number is added. The %1
        // must come through unchanged, so a path may not end up as the pattern of a later arg()
        // call.
        QTest::newRow("numbered, with a placeholder in the name")
            << QStringList{"/T/R%1.docx.doc", "/T/R%1.doc", "/T/R%1.docx"}
            << QStringList{"/T/R%1.docx.pdf", "/T/R%1.pdf", "/T/R%1.docx (2).pdf"};
    }
    void pdfNames() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, outputs);
        TestWindow t;
        for (const QString& p : paths)
            t.window->AddFile(p);
        t.click("btPDF");
        QStringList saved;
        for (const auto& c : t.word.calls)
            if (c.member == "SaveAs") {
                // The path is passed by reference, but calls holds the resolved value, so it can
                // be read directly as text.
                saved << c.args[0].toString();
                QCOMPARE(c.args[1].toInt(), 17);
            }
        QCOMPARE(saved, outputs);
    }

    void progressWindow() {
        QWidget owner;
        owner.setGeometry(200, 200, 477, 361);
        owner.show();
        TfrmWordWait wait(&owner);
        QCOMPARE(wait.windowTitle(), QStringLiteral("drucken..."));
        // A margin of 8 goes round the content: the window grows by twice 8 to 138 x 73, and each
        // control moves by 8, which puts the label at 11, 8 and the button at 47, 36.
        QCOMPARE(wait.size(), QSize(122 + 16, 57 + 16));
        QCOMPARE(wait.LabelMsg->text(), QStringLiteral("Dokument wird gedruckt!"));
        QCOMPARE(wait.LabelMsg->geometry(), QRect(3 + 8, 0 + 8, 119, 13));
        QCOMPARE(wait.BtnCancel->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(wait.BtnCancel->geometry(), QRect(39 + 8, 28 + 8, 62, 24));
        // Enter in a dialog presses the default button, which would cancel the run here.
        QVERIFY(!wait.BtnCancel->isDefault());
        QVERIFY(!(wait.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!wait.Stop);
        wait.showCentred();
        // The distance adds up both axes, so the centres may be 4 pixels apart in total.
        QVERIFY(
            (wait.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <=
            4);
        // The button's effect seen here is the Stop flag; cancelDuringSecondOfFive shows a run
        // ending after such a click.
        wait.BtnCancel->click();
        QVERIFY(wait.Stop);
    }
};

QTEST_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
