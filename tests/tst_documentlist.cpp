/*
 * Drives the main window's document list through real widget events and checks what the user would
 * see: captions, positions, the count label, selection, button states and the open dialog's
 * requests. Each test builds its own TestWindow, fills the list through AddFile or the dialog,
 * sends clicks or keys, then compares items(), paths() and the label. Time comes from the
 * TestWindow's clock, which the type-ahead tests advance by hand, and dialogs are answered from a
 * prepared queue. Tests that depend on focus or on mouse and key input first go through
 * showAndActivate.
 */
#include "ActiveWindow.h"
#include "TestWindow.h"

#include "forms/TypeAheadListBox.h"
#include "framework/Application.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

namespace {

QString label(const TestWindow& t) {
    return t.window->LbDateiZahl->text();
}

// Key events carrying text, also for characters that have no key code of their own.
void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // An ASCII letter or digit gets the key code of its upper case, as Qt's codes are defined:
        // 'b' is sent as Qt::Key_B with the text "b". Others, such as 'ü' and also the space, are
        // sent with code 0, so the list can only recognise them by their text.
        QKeyEvent press(QEvent::KeyPress,
                        c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0,
                        Qt::NoModifier, QString(c));
        // sendEvent delivers synchronously, so the event may live on the stack and the list has
        // finished with the key before the next one is made.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Waits until Qt reports the window as active. Without that, QApplication::focusWidget() and the
// keys that go by focus would depend on how quickly the window comes up.
void showAndActivate(TestWindow& t) {
    t.window->show();
    setActiveWindowForTest(t.window.get());
    QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
}

} // namespace

class TestDocumentList : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The translations are installed on the application object, so
    // each window made afterwards shares them.
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry"); // inside the 8-pixel border
        QTest::addColumn<bool>("enabled");
        QTest::newRow("BtDateiDazu") << "BtDateiDazu"
                                     << "< Datei wählen" << QRect(352, 64, 109, 25) << true;
        QTest::newRow("BtOrdnerDazu") << "BtOrdnerDazu"
                                      << "< Ordner wählen" << QRect(352, 95, 109, 25) << true;
        QTest::newRow("BtDateiWeg") << "BtDateiWeg"
                                    << "< Datei entfernen" << QRect(352, 126, 109, 25) << false;
        QTest::newRow("btLoeschen") << "btLoeschen"
                                    << "< löschen" << QRect(352, 157, 109, 25) << false;
        QTest::newRow("BitBtn1") << "BitBtn1"
                                 << "&Schließen" << QRect(352, 320, 105, 25) << true;
        // Preview and printing start out enabled although the list is empty. They are disabled
        // only once the list has been emptied, which removeAndClear() checks; the PDF button stays
        // enabled even then.
        QTest::newRow("btVorschau") << "btVorschau"
                                    << "Vorschau" << QRect(352, 214, 109, 25) << true;
        QTest::newRow("btDruck") << "btDruck"
                                 << "drucken" << QRect(352, 245, 109, 25) << true;
        QTest::newRow("btPDF") << "btPDF"
                               << "in PDF drucken" << QRect(352, 276, 109, 25) << true;
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        TestWindow t;
        auto* b = t.window->findChild<QPushButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        // The table holds positions without the border, so each is moved by 8 pixels both ways:
        // BtDateiDazu at (352, 64) is expected at (360, 72).
        QCOMPARE(b->geometry(), geometry.translated(8, 8));
        QCOMPARE(b->isEnabled(), enabled);
        // In a dialog a default button would also take an Enter pressed elsewhere. keyboard()
        // checks the effect: Enter in the list presses nothing.
        QVERIFY(!b->isDefault());
    }

    void window() {
        TestWindow t;
        QCOMPARE(t.window->windowTitle(), QStringLiteral("Kolvent V 2.0"));
        // The content reaches as far as the outermost buttons in controls_data(): 352 + 109 = 461
        // across and 320 + 25 = 345 down. With the 8-pixel border on both sides that makes 477 by
        // 361.
        QCOMPARE(t.window->size(), QSize(461 + 16, 345 + 16));
        QCOMPARE(t.window->ListBoxDatei->geometry(), QRect(8, 32, 337, 321));
        QCOMPARE(t.window->Label1->text(), QStringLiteral("ausgewählte Dateien:"));
        QCOMPARE(t.window->Label1->pos(), QPoint(8, 8));
        // The three zeros are the caption of a window that has had no file yet. After a clear the
        // label reads a plain "0", and counts are written without padding.
        QCOMPARE(label(t), QStringLiteral("000"));
        QCOMPARE(t.window->LbDateiZahl->pos(), QPoint(136 + 8, 8));
        QCOMPARE(t.window->Label1->font().pixelSize(), 15);
        QCOMPARE(t.window->ListBoxDatei->font().pixelSize(), 11);
        QCOMPARE(t.window->ListBoxDatei->count(), 0);
        QVERIFY(t.dialogs.errors.isEmpty());

        // The close button's picture comes after the first frame, in the place kept for it: only
        // the picture's own square changes, the caption stays where it is.
        QPushButton* close = t.window->BitBtn1;
        // Has to be taken before the window is shown, while the button is still without its
        // picture; grab() renders a hidden widget too.
        const QImage before = close->grab().toImage();
        showAndActivate(t);
        const QImage expected =
            close->style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(16).toImage();
        // Polls with the event loop running, because the icon is set only some time after the
        // window is up. The second grab must not come before this has succeeded.
        QTRY_COMPARE(close->icon().pixmap(16).toImage(), expected);
        const QImage after = close->grab().toImage();
        QCOMPARE(after.size(), before.size());
        // Grows to the smallest rectangle around the pixels that differ. Had the caption shifted
        // by even one pixel, its letters would differ as well and stretch the rectangle beyond 16
        // by 16. The check for an empty rectangle makes sure that the picture was painted at all.
        QRect changed;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        QVERIFY(!changed.isEmpty());
        QVERIFY2(changed.width() <= 16 && changed.height() <= 16,
                 qPrintable(QStringLiteral("%1x%2").arg(changed.width()).arg(changed.height())));
        QCOMPARE(QApplication::focusWidget(), t.window->ListBoxDatei);
        // Tab order: the list, then the buttons in their given order.
        const QStringList order = {"BtDateiDazu", "BtOrdnerDazu", "BtDateiWeg", "btLoeschen",
                                   "BitBtn1",     "btVorschau",   "btDruck",    "btPDF"};
        // Follows Qt's focus chain and passes over widgets that take no focus, such as labels.
        // Each name must be the very next focusable widget, so an additional one in between fails
        // the test just as a wrong order does.
        QWidget* w = t.window->ListBoxDatei;
        for (const QString& name : order) {
            w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus)
                w = w->nextInFocusChain();
            QCOMPARE(w->objectName(), name);
        }
    }

    void addFile_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("shown");
        // The long names test two limits at once, 255 UTF-16 units and 255 UTF-8 bytes. a300 has
        // one byte per unit, ae200 two bytes per unit, and emoji70 four bytes for each pair of
        // units, 280 bytes in 140 units.
        const QString a300(300, u'a');
        const QString ae200(200, u'ä');
        QString emoji70;
        for (int i = 0; i < 70; ++i)
            emoji70 += QString::fromUtf8("\xF0\x9F\x93\x84"); // 4 UTF-8 bytes, 2 code units
        QTest::newRow("case-blind duplicate")
            << QStringList{"/Briefe/Angebot.docx", "/Archiv/ANGEBOT.DOCX"}
            << QStringList{"Angebot.docx"};
        QTest::newRow("umlaut case")
            << QStringList{"/a/Übung.doc", "/b/üBUNG.DOC"} << QStringList{"Übung.doc"};
        QTest::newRow("extension differs") << QStringList{"/a/Angebot.doc", "/a/Angebot.docx"}
                                           << QStringList{"Angebot.doc", "Angebot.docx"};
        QTest::newRow("same path twice")
            << QStringList{"/a/x.doc", "/a/x.doc"} << QStringList{"x.doc"};
        QTest::newRow("colon is a name character")
            << QStringList{"/a/b:c.doc"} << QStringList{"b:c.doc"};
        QTest::newRow("no folder") << QStringList{"brief.doc"} << QStringList{"brief.doc"};
        QTest::newRow("255 units") << QStringList{"/t/" + a300} << QStringList{a300.left(255)};
        // The names differ only in their 301st character, so they are equal once cut to 255. The
        // second is dropped because names are compared in their shortened form.
        QTest::newRow("cut names equal")
            << QStringList{"/t/" + a300 + "1", "/u/" + a300 + "2"} << QStringList{a300.left(255)};
        // 127 characters take 254 bytes; one more would make 256.
        QTest::newRow("255 bytes, two-byte characters")
            << QStringList{"/t/" + ae200} << QStringList{ae200.left(127)};
        // 63 pairs take 252 bytes and a 64th would make 256. Each pair is two units, hence left(2
        // * 63).
        QTest::newRow("never splits a pair")
            << QStringList{"/t/" + emoji70} << QStringList{emoji70.left(2 * 63)};
        // 254 letters and one pair are 256 units. Cutting at 255 would leave half of the pair
        // behind, so the whole pair goes and 254 letters remain.
        QTest::newRow("pair at the unit limit")
            << QStringList{"/t/" + a300.left(254) + emoji70.left(2)} << QStringList{a300.left(254)};
    }
    void addFile() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, shown);
        TestWindow t;
        for (const QString& p : paths)
            t.window->AddFile(p);
        QCOMPARE(t.items(), shown);
        // paths() has to stay in step with the shown items: a rejected duplicate leaves neither a
        // row nor a path.
        QCOMPARE(t.window->paths().size(), shown.size());
        QCOMPARE(label(t), QString::number(shown.size()));
        for (const QString& utf : t.items())
            QVERIFY(utf.toUtf8().size() <= 255 && !utf.back().isHighSurrogate());
    }

    void duplicateLeavesEverything() {
        TestWindow t;
        t.window->AddFile("/a/Brief.doc");
        // Clearing must also forget the names used for the duplicate check, or the same file could
        // not be added again below.
        t.window->btLoeschen->click();
        QCOMPARE(label(t), QStringLiteral("0"));
        QVERIFY(!t.window->btDruck->isEnabled());
        t.window->AddFile("/a/Brief.doc");
        // A marker text instead of the count: the label would read "1" whether or not it was
        // rewritten, but only an untouched label still shows the marker.
        t.window->LbDateiZahl->setText("sentinel");
        t.window->AddFile("/b/BRIEF.doc");
        QCOMPARE(label(t), QStringLiteral("sentinel"));
        QCOMPARE(t.window->paths(), QStringList{"/a/Brief.doc"});
    }

    // Removing, clearing and the buttons that follow the list.
    void removeAndClear() {
        TestWindow t;
        showAndActivate(t);
        auto* list = t.window->ListBoxDatei;
        for (const char* p : {"/d/eins.doc", "/d/zwei.docx", "/d/drei.doc"})
            t.window->AddFile(p);
        QCOMPARE(label(t), QStringLiteral("3"));
        for (const char* b : {"btVorschau", "btDruck", "btLoeschen", "btPDF"})
            QVERIFY2(t.button(b)->isEnabled(), b);
        // Adding files selects nothing, and removal waits for a click in the list.
        QVERIFY(!t.window->BtDateiWeg->isEnabled());

        // Item views receive mouse events on their viewport, and visualItemRect() is in viewport
        // coordinates, so the click has to go there and not to the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QVERIFY(t.window->BtDateiWeg->isEnabled());
        t.click("BtDateiWeg");
        QCOMPARE(t.items(), (QStringList{"eins.doc", "drei.doc"}));
        QCOMPARE(t.window->paths(), (QStringList{"/d/eins.doc", "/d/drei.doc"}));
        QCOMPARE(label(t), QStringLiteral("2"));
        QVERIFY(!t.window->BtDateiWeg->isEnabled());
        QCOMPARE(list->selectedRow(), -1);

        // A removed name may come again.
        t.window->AddFile("/e/ZWEI.docx");
        // The new name differs from the removed "zwei.docx" only in case, so it would be refused
        // if the removal had left the old name behind.
        QCOMPARE(t.window->paths().last(), QStringLiteral("/e/ZWEI.docx"));

        // After a clear "< Datei entfernen" keeps its state and then does nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        t.click("btLoeschen");
        QCOMPARE(label(t), QStringLiteral("0"));
        QVERIFY(t.window->BtDateiWeg->isEnabled());
        for (const char* b : {"btVorschau", "btDruck", "btLoeschen"})
            QVERIFY2(!t.button(b)->isEnabled(), b);
        QVERIFY(t.window->btPDF->isEnabled());
        t.click("BtDateiWeg");
        QVERIFY(t.window->BtDateiWeg->isEnabled());
        QCOMPARE(label(t), QStringLiteral("0"));

        // Removing the last entry disables what needs a list.
        t.window->AddFile("/d/x.doc");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        t.click("BtDateiWeg");
        QVERIFY(!t.window->btDruck->isEnabled());
        QVERIFY(t.window->paths().isEmpty());
    }

    void clickBelowEntriesSelectsLast() {
        TestWindow t;
        showAndActivate(t);
        t.window->AddFile("/d/a.doc");
        t.window->AddFile("/d/b.doc");
        auto* list = t.window->ListBoxDatei;
        // At y = 200 the click lies well below two rows of 11-pixel text but still inside the
        // list, and it selects row 1, the last one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 200));
        QCOMPARE(list->selectedRow(), 1);
        QVERIFY(t.window->BtDateiWeg->isEnabled());
    }

    void emptyListClicks() {
        TestWindow t;
        showAndActivate(t);
        auto* list = t.window->ListBoxDatei;
        // With no entry to fall back on, the same kind of click selects nothing and raises no user
        // click, so the button stays disabled.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!t.window->BtDateiWeg->isEnabled());
        // Backspace in the empty list still raises the click.
        QTest::keyClick(list, Qt::Key_Backspace);
        QVERIFY(t.window->BtDateiWeg->isEnabled());
        t.click("BtDateiWeg");
        QVERIFY(t.window->BtDateiWeg->isEnabled());
    }

    // Type-ahead: each step is (keys typed, ms waited before, expected selected row, click raised).
    void typeAhead_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<bool>>("clicks");
        // Items: Angebot, brief, Bericht, Übersicht
        QTest::newRow("extend quickly") << QStringList{"b", "e"} << QList<int>{0, 100}
                                        << QList<int>{1, 2} << QList<bool>{true, true};
        QTest::newRow("499 ms still extends") << QStringList{"b", "e"} << QList<int>{0, 499}
                                              << QList<int>{1, 2} << QList<bool>{true, true};
        // The other side of the limit. After 500 ms the "a" stands alone and finds Angebot (0);
        // had it extended the text, "ba" would match nothing and row 1 would stay.
        QTest::newRow("500 ms starts afresh") << QStringList{"b", "a"} << QList<int>{0, 500}
                                              << QList<int>{1, 0} << QList<bool>{true, true};
        // "bx" begins no entry, so the selection stays on brief and no click is raised.
        QTest::newRow("no match keeps selection") << QStringList{"b", "x"} << QList<int>{0, 10}
                                                  << QList<int>{1, 1} << QList<bool>{true, false};
        // Backspace turns "be" back into "b" and searches again from the top, which returns to
        // brief (1).
        QTest::newRow("backspace shortens") << QStringList{"b", "e", "\b"} << QList<int>{0, 10, 10}
                                            << QList<int>{1, 2, 1} << QList<bool>{true, true, true};
        // Shortening "ü" leaves an empty text, which every entry begins with, so the first row is
        // selected.
        QTest::newRow("backspace to empty selects first")
            << QStringList{"ü", "\b"} << QList<int>{0, 10} << QList<int>{3, 0}
            << QList<bool>{true, true};
        QTest::newRow("case-blind umlaut")
            << QStringList{"ü"} << QList<int>{0} << QList<int>{3} << QList<bool>{true};
        QTest::newRow("plain u is no umlaut")
            << QStringList{"u"} << QList<int>{0} << QList<int>{-1} << QList<bool>{false};
        // No entry begins with "a ", so the space neither moves the selection nor raises a click.
        QTest::newRow("space is a character") << QStringList{"a", " "} << QList<int>{0, 10}
                                              << QList<int>{0, 0} << QList<bool>{true, false};
    }
    void typeAhead() {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, waits);
        QFETCH(QList<int>, rows);
        QFETCH(QList<bool>, clicks);
        TestWindow t;
        showAndActivate(t);
        for (const char* p : {"/a/Angebot", "/a/brief", "/a/Bericht", "/a/Übersicht"})
            t.window->AddFile(p);
        auto* list = t.window->ListBoxDatei;
        QSignalSpy spy(list, &TypeAheadListBox::userClicked);
        for (int i = 0; i < keys.size(); ++i) {
            // The wait comes before its key and passes only on the test clock, so 499 and 500 ms
            // are exact and nothing sleeps.
            t.clock.advance(waits[i]);
            const int before = spy.count();
            if (keys[i] == "\b")
                QTest::keyClick(list, Qt::Key_Backspace);
            else
                typeText(list, keys[i]);
            QCOMPARE(list->selectedRow(), rows[i]);
            // Asks only whether this key raised a click, not how many, by comparing with the count
            // taken just before it.
            QCOMPARE(spy.count() > before, clicks[i]);
        }
    }

    // Navigation keys select and raise the click; Ctrl changes nothing, nothing deselects.
    void navigationKeys_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<int>("row");
        QTest::newRow("End from nothing") << QList<int>{Qt::Key_End} << QList<int>{0} << 2;
        QTest::newRow("Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QList<int>{0, 0} << 0;
        QTest::newRow("Down from nothing") << QList<int>{Qt::Key_Down} << QList<int>{0} << 0;
        QTest::newRow("Down Down Up")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << QList<int>{0, 0, 0} << 0;
        // Three times Right passes rows 0, 1 and 2, then Left goes back to 1.
        QTest::newRow("Right and Left move like Down and Up")
            << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
            << QList<int>{0, 0, 0, 0} << 1;
        QTest::newRow("Down stops at the end")
            << QList<int>{Qt::Key_End, Qt::Key_Down} << QList<int>{0, 0} << 2;
        QTest::newRow("Ctrl+Down selects") << QList<int>{Qt::Key_Down, Qt::Key_Down}
                                           << QList<int>{0, int(Qt::ControlModifier)} << 1;
        QTest::newRow("Ctrl+Space keeps the selection")
            << QList<int>{Qt::Key_Down, Qt::Key_Space} << QList<int>{0, int(Qt::ControlModifier)}
            << 0;
        // All three entries fit on one page, so a single Page Down reaches the last.
        QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << QList<int>{0} << 2;
    }
    void navigationKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, modifiers);
        QFETCH(int, row);
        TestWindow t;
        showAndActivate(t);
        for (const char* p : {"/a/x.doc", "/a/y.doc", "/a/z.doc"})
            t.window->AddFile(p);
        auto* list = t.window->ListBoxDatei;
        QSignalSpy spy(list, &TypeAheadListBox::userClicked);
        for (int i = 0; i < keys.size(); ++i)
            QTest::keyClick(list, Qt::Key(keys[i]), Qt::KeyboardModifiers(modifiers[i]));
        QCOMPARE(list->selectedRow(), row);
        QVERIFY(t.window->BtDateiWeg->isEnabled());
        // Only the final row is fixed; how many clicks a sequence of keys raises is left open.
        QVERIFY(spy.count() >= 1);
    }

    // The interval counts from the previous key of any kind in the list.
    void typeAheadIntervalCountsEveryKey() {
        TestWindow t;
        showAndActivate(t);
        for (const char* p : {"/a/Angebot", "/a/brief", "/a/Abrechnung"})
            t.window->AddFile(p);
        auto* list = t.window->ListBoxDatei;
        typeText(list, "a");
        QCOMPARE(list->selectedRow(), 0);
        // "a" comes at 0 ms, Down at 400 and "b" at 700. Counted from Down, 300 ms have passed, so
        // the text becomes "ab" and finds Abrechnung (2). Counted from the "a" it would be 700 ms,
        // and a fresh "b" would find brief (1). Down therefore renews the interval without
        // dropping the typed text.
        t.clock.advance(400);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedRow(), 1);
        t.clock.advance(300);
        typeText(list, "b");
        QCOMPARE(list->selectedRow(), 2);
    }

    void keyboard() {
        TestWindow t;
        showAndActivate(t);
        // Escape closes an ordinary QDialog; here it must leave the window open, whether it
        // reaches the list or the window itself.
        QTest::keyClick(t.window->ListBoxDatei, Qt::Key_Escape);
        QTest::keyClick(t.window.get(), Qt::Key_Escape);
        QVERIFY(t.window->isVisible());

        // Enter in the list presses no button.
        QTest::keyClick(t.window->ListBoxDatei, Qt::Key_Return);
        QVERIFY(t.dialogs.openRequests.isEmpty());
        // Enter presses the focused button only.
        t.window->BtDateiDazu->setFocus();
        QTest::keyClick(t.window->BtDateiDazu, Qt::Key_Return);
        QCOMPARE(t.dialogs.openRequests.size(), 1);
        // The word processor's call log is still empty, so neither Enter started a preview or a
        // print run.
        QVERIFY(t.word.log.isEmpty());

        // The accelerator presses the button as an animated click, so it takes a moment.
        QTest::keyClick(t.window.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!t.window->isVisible());
    }

    void fileDialog() {
        TestWindow t;
        // The first click is answered with a file and filter 2, the second with no result, as when
        // the user cancels. The cancelled dialog must leave the list as it was.
        t.dialogs.openAnswers = {framework::OpenFileResult{"/nicht/da.docx", 2}, std::nullopt};
        t.click("BtDateiDazu");
        t.click("BtDateiDazu");
        QCOMPARE(t.window->paths(), QStringList{"/nicht/da.docx"});
        const auto& first = t.dialogs.openRequests[0];
        QCOMPARE(first.title, QStringLiteral("Word-Datei wählen"));
        QCOMPARE(first.filters.size(), 3);
        QCOMPARE(first.filters[0].text, QStringLiteral("Word Dateien (*.docx)"));
        QCOMPARE(first.filters[0].pattern, QStringLiteral("*.docx"));
        QCOMPARE(first.filters[1].text, QStringLiteral("Word Dateien altes Format (*.doc)"));
        QCOMPARE(first.filters[1].pattern, QStringLiteral("*.doc"));
        QCOMPARE(first.filters[2].text, QStringLiteral("Alle Dateien (*.*)"));
        QCOMPARE(first.filters[2].pattern, QStringLiteral("*.*"));
        QCOMPARE(first.fileName, QString());
        QCOMPARE(first.filterIndex, 0);
        // The second request starts from the previous answer, with its file name and filter; the
        // first one had an empty name and filter 0.
        QCOMPARE(t.dialogs.openRequests[1].fileName, QStringLiteral("/nicht/da.docx"));
        QCOMPARE(t.dialogs.openRequests[1].filterIndex, 2);
        QCOMPARE(label(t), QStringLiteral("1"));
    }
};

// Creates the QApplication that initTestCase() reaches through qApp, then runs the private slots
// as tests.
QTEST_MAIN(TestDocumentList)
#include "tst_documentlist.moc"
