/*
 * Tests application helpers and the automation layer in one program, with a main of its own that
 * runs two test classes in turn. The first lets error reports and the open dialog talk to
 * ScriptedDialogs, which hands out prepared answers and records what it was asked, so no real
 * dialog appears. The second wraps small Dispatch objects that throw on purpose in Variants, calls
 * them by member name and checks the text of the automation::Error that comes out. Either class
 * failing makes the exit status non-zero.
 */
#include "ScriptedDialogs.h"

#include "automation/Dispatch.h"
#include "automation/Error.h"
#include "automation/Registry.h"
#include "framework/Application.h"
#include "framework/ErrorReport.h"
#include "framework/FirstFrame.h"
#include "framework/OpenDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

class TestFramework : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other tests of the class; germanQtTexts relies on it.
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    // The rows fix the rule: drop the folder, cut at the first dot, keep the first letter and
    // lower-case the rest. The folder has to go first: in "./kolvent.bin.old" the very first dot
    // belongs to it, and cutting there would leave nothing.
    void titleFromExecutable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/Kolvent"
                               << "Kolvent";
        QTest::newRow("upper") << "/opt/KOLVENT"
                               << "Kolvent";
        QTest::newRow("first dot, first letter kept") << "./kolvent.bin.old"
                                                      << "kolvent";
        QTest::newRow("umlaut") << "/x/ÄRGER.exe"
                                << "Ärger";
        QTest::newRow("no folder") << "Kolvent"
                                   << "Kolvent";
    }
    void titleFromExecutable() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(framework::Application::titleFromExecutable(path), title);
    }

    // A dot is added when the last character's code lies above that of the dot (0x2E). So "/"
    // (0x2F), digits and letters get one, while "!" (0x21), ")" (0x29), "," (0x2C) and the dot
    // itself do not. An empty text stays empty.
    void reportText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Ungültige Variantenoperation"
                                << "Ungültige Variantenoperation.";
        QTest::newRow("exclamation") << "Word konnte nicht gestartet werden!"
                                     << "Word konnte nicht gestartet werden!";
        QTest::newRow("dot") << "Fertig."
                             << "Fertig.";
        QTest::newRow("comma below dot") << "a,"
                                         << "a,";
        QTest::newRow("slash above dot") << "a/"
                                         << "a/.";
        QTest::newRow("digit") << "Fehler 5"
                               << "Fehler 5.";
        QTest::newRow("closing paren below dot") << "(x)"
                                                 << "(x)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void reportText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(framework::ErrorReport::displayText(text), shown);
    }

    // An exception leaving a handler is reported with the application's title; the program goes on.
    void guardReportsAndCarriesOn() {
        ScriptedDialogs dialogs;
        framework::ErrorReport errors(dialogs, QStringLiteral("Kolvent"));
        QWidget owner;
        QPushButton button(&owner);
        int after = 0;
        // Qt does not support exceptions that leave a slot, so the handler is connected through
        // ErrorReport, which has to catch them before they reach Qt's signal code.
        errors.connect(&button, &QPushButton::clicked, &owner,
                       [] { throw std::runtime_error("Zugriff verweigert"); });
        // A second handler on the same signal: it counts to 2 only if the throwing one stops
        // neither this handler nor the next click.
        errors.connect(&button, &QPushButton::clicked, &owner, [&] { ++after; });
        button.click();
        button.click();
        QCOMPARE(dialogs.errors.size(), 2);
        QCOMPARE(dialogs.errors[0].caption, QStringLiteral("Kolvent"));
        QCOMPARE(dialogs.errors[0].text, QStringLiteral("Zugriff verweigert."));
        QCOMPARE(after, 2);
    }

    void germanQtTexts() {
        // translate() returns the source text when it finds no translation, so "Abbrechen" and
        // "Öffnen" appear only with the German texts loaded.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Abbrechen"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Öffnen"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    }

    // The dialog opens with the path and filter confirmed last; a cancel changes neither.
    void openDialogRemembers() {
        ScriptedDialogs dialogs;
        framework::OpenDialog dialog(dialogs, QStringLiteral("T"),
                                     {{"A (*.a)", "*.a"}, {"B (*.b)", "*.b"}, {"C (*.*)", "*.*"}});
        // A choice, a cancel and another choice, used up in this order by the first three calls.
        dialogs.openAnswers = {framework::OpenFileResult{"/x/eins.b", 1}, std::nullopt,
                               framework::OpenFileResult{"/y/zwei", 2}};
        QCOMPARE(dialog.execute(nullptr), std::optional<QString>("/x/eins.b"));
        QCOMPARE(dialog.execute(nullptr), std::nullopt);
        QCOMPARE(dialog.execute(nullptr), std::optional<QString>("/y/zwei"));
        // Called only for the request it records, which shows what the third answer left behind.
        dialog.execute(nullptr);
        QCOMPARE(dialogs.openRequests.size(), 4);
        // Path and filter index with which each call opened. The third entry repeats the second
        // because the cancel in between changed nothing. Filter indexes count from 0.
        const QList<QPair<QString, int>> seen = {
            {"", 0}, {"/x/eins.b", 1}, {"/x/eins.b", 1}, {"/y/zwei", 2}};
        for (int i = 0; i < seen.size(); ++i) {
            QCOMPARE(dialogs.openRequests[i].fileName, seen[i].first);
            QCOMPARE(dialogs.openRequests[i].filterIndex, seen[i].second);
        }
    }

    // The program's icon: after the main window's first frame, not while it is being shown; at
    // once for a message that comes before the main window.
    void windowIconLater_data() {
        QTest::addColumn<bool>("messageFirst");
        QTest::newRow("main window") << false;
        QTest::newRow("a message before it") << true;
    }
    void windowIconLater() {
        QFETCH(bool, messageFirst);
        // The icon belongs to the whole application. Without this reset, the second row would find
        // the first row's icon and the wait for a new one would end at once.
        QApplication::setWindowIcon(QIcon());
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        int made = 0;
        bool paintedBefore = false;
        // Notes its first paint, so that the icon maker can tell whether it was called before or
        // after it.
        class Main final : public QWidget {
        public:
            bool painted = false;

        protected:
            void paintEvent(QPaintEvent*) override { painted = true; }
        } main;
        // Declared after main, because the maker reads main.painted and main must therefore
        // outlive it.
        framework::DeferredWindowIcon icon([&] {
            ++made;
            paintedBefore = main.painted;
            return QIcon(picture);
        });
        if (messageFirst) {
            // Shown before any main window is named, so the icon has to be there as soon as show()
            // returns.
            QWidget message;
            message.show();
            QCOMPARE(made, 1);
        }
        icon.setMainWindow(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The icon may come a little after the window is exposed, hence the repeated check.
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        // Leaves time for a second call of the maker, which the count below would reveal.
        QTest::qWait(50);
        QCOMPARE(made, 1);
        // With a message first, the maker ran before main was shown and saw it unpainted;
        // otherwise it must have seen the first frame.
        QCOMPARE(paintedBefore, !messageFirst);
    }
};

// The automation layer's error texts and variants.
class TestAutomation : public QObject {
    Q_OBJECT

    class Thrower final : public automation::Dispatch {
    public:
        // What the next call throws; a test sets both fields before invoking.
        QString description;
        quint32 code = 0;
        // "Ok" is the one known member; -1 reports any other name as unknown.
        int memberId(const QString& name) override { return name == u"Ok" ? 0 : -1; }
        automation::Variant invokeMember(int, unsigned, automation::Arguments&) override {
            throw automation::ServerError(description, code);
        }
    };

private slots:
    // Dots, blanks and line ends are trimmed from the end only, so "a.b.c" keeps its inner dots.
    // When nothing is left, as with " . ", the text is built from the code in eight hex digits:
    // 0x5 gives "00000005".
    void serverErrorText_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing") << "Datei fehlt. \r\n.." << 0u << "Datei fehlt";
        QTest::newRow("inner dots kept") << "a.b.c" << 0u << "a.b.c";
        QTest::newRow("none") << "" << 0x800a1066u << "OLE-Fehler 800a1066";
        QTest::newRow("only dots") << " . " << 0x5u << "OLE-Fehler 00000005";
    }
    void serverErrorText() {
        QFETCH(QString, description);
        QFETCH(uint, code);
        QFETCH(QString, text);
        auto object = std::make_shared<Thrower>();
        object->description = description;
        object->code = code;
        try {
            automation::Variant::fromDispatch(object).invoke("Ok", automation::Method);
            // Without this, a call that wrongly succeeds would pass, as the comparison sits in the
            // catch block.
            QFAIL("no error");
        } catch (const automation::Error& e) {
            QCOMPARE(e.text(), text);
        }
    }

    void callErrors() {
        auto object = std::make_shared<Thrower>();
        // Returns the error's text, or an empty string if the call succeeded, which then matches
        // none of the expected texts.
        const auto texts = [&](const automation::Variant& v, const QString& member) {
            try {
                v.invoke(member, automation::Method);
            } catch (const automation::Error& e) {
                return e.text();
            }
            return QString();
        };
        // memberId gives -1 for "Drucken", and the call must stop there. Had it reached
        // invokeMember, the text would have come from the thrown ServerError instead.
        QCOMPARE(texts(automation::Variant::fromDispatch(object), "Drucken"),
                 QStringLiteral("Die Methode 'Drucken' wird vom Automatisierungsobjekt nicht "
                                "unterstützt"));
        // Neither an empty variant nor a string holds an object to call, and both give the same
        // text.
        QCOMPARE(texts(automation::Variant(), "Visible"),
                 QStringLiteral("Ungültige Variantenoperation"));
        QCOMPARE(texts(automation::Variant::fromString("x"), "Visible"),
                 QStringLiteral("Ungültige Variantenoperation"));
    }

    void booleansAndReferences() {
        // True has all 16 bits set, which reads as -1 in a signed number; this is how automation
        // represents booleans, unlike the 1 of C++.
        QCOMPARE(automation::Variant::fromBool(true).boolBits(), qint16(-1));
        QCOMPARE(automation::Variant::fromBool(false).boolBits(), qint16(0));
        automation::Variant target = automation::Variant::fromString("a");
        // The reference points at target itself, so writing through deref() must change target,
        // which has to outlive ref.
        automation::Variant ref = automation::Variant::byRef(&target);
        ref.deref() = automation::Variant::fromString("b");
        QCOMPARE(target.toString(), QStringLiteral("b"));
    }

    // Whatever a server throws reaches the caller as an automation error with a text.
    void foreignExceptions() {
        class Foreign final : public automation::Dispatch {
        public:
            int memberId(const QString& name) override { return name == u"Std" ? 0 : 1; }
            automation::Variant invokeMember(int id, unsigned, automation::Arguments&) override {
                if (id == 0)
                    throw std::runtime_error("Verbindung getrennt.");
                // An int carries no text at all, so the caller gets the general code 8000ffff in
                // place of a description.
                throw 42;
            }
        };
        const auto object = automation::Variant::fromDispatch(std::make_shared<Foreign>());
        const auto text = [&](const QString& member) {
            try {
                object.invoke(member, automation::Method);
            } catch (const automation::Error& e) {
                return e.text();
            }
            return QString();
        };
        // The exception's own text goes through the same trimming and loses its final dot.
        QCOMPARE(text("Std"), QStringLiteral("Verbindung getrennt"));
        QCOMPARE(text("Other"), QStringLiteral("OLE-Fehler 8000ffff"));

        automation::Registry registry;
        // Creating an object is covered as well as calling one. The return type is spelled out
        // because a lambda that only throws would be deduced as returning void.
        registry.add("a", []() -> automation::DispatchPtr { throw 7; });
        QVERIFY_THROWS_EXCEPTION(automation::Error, registry.createObject("a"));
    }

    void registry() {
        automation::Registry registry;
        // Nothing is registered yet, so this fails for want of the name. After the add below, the
        // same lower-case spelling finds "Word.Application": case does not count.
        QVERIFY_THROWS_EXCEPTION(automation::Error, registry.createObject("word.application"));
        registry.add("Word.Application", [] { return std::make_shared<Thrower>(); });
        QVERIFY(!registry.createObject("word.application").isEmpty());
        registry.add("x",
                     []() -> automation::DispatchPtr { throw automation::ServerError("nein"); });
        QVERIFY_THROWS_EXCEPTION(automation::Error, registry.createObject("x"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    TestFramework framework;
    // qExec returns 0 when all tests passed. Combining with |= lets the second class run
    // regardless and keeps an earlier failure: 2 | 0 is still 2. The result is a flag and not a
    // sum of failures.
    status |= QTest::qExec(&framework, argc, argv);
    TestAutomation automation;
    status |= QTest::qExec(&automation, argc, argv);
    return status;
}

#include "tst_framework.moc"
