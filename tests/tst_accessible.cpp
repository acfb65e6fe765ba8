// What a screen reader is told about the windows: each control's role and name as the
// accessibility interfaces give them to the desktop's accessibility bus.
#include "TestWindow.h"

#include "forms/FormWordReportWait.h"
#include "forms/TypeAheadListBox.h"
#include "framework/Application.h"
#include "framework/QtDialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// The role is written as its number, in the same form as entry() makes it, so that found and
// expected lines compare as plain text.
QString roleAndName(QAccessibleInterface* iface) {
    return QStringLiteral("%1 %2").arg(int(iface->role())).arg(iface->text(QAccessible::Name));
}

QString roleAndName(QObject* object) {
    // An object without an accessibility interface gives "none", which makes the comparison fail
    // with a readable text.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? roleAndName(iface) : QStringLiteral("none");
}

QString entry(QAccessible::Role role, const QString& name) {
    return QStringLiteral("%1 %2").arg(int(role)).arg(name);
}

// Everything a reader finds walking down from the window.
void collect(QAccessibleInterface* iface, QStringList& into) {
    // Goes depth first, with each element ahead of its own children. The starting element itself
    // is not listed, which is why the tests check the window separately.
    for (int i = 0; i < iface->childCount(); ++i) {
        into << roleAndName(iface->child(i));
        collect(iface->child(i), into);
    }
}

QStringList readChildren(QObject* window) {
    QStringList list;
    collect(QAccessible::queryAccessibleInterface(window), list);
    return list;
}

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, which compare German texts such as "Ja" and "Nein".
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    void mainWindow() {
        TestWindow t;
        t.window->show();
        QCOMPARE(roleAndName(t.window.get()), entry(QAccessible::Window, "Kolvent V 2.0"));
        const QStringList reads = readChildren(t.window.get());
        // Only asks that each entry is present, so the order and further elements are left open.
        // On failure the message shows the missing entry and everything that was found.
        for (const QString& expected :
             {entry(QAccessible::StaticText, "ausgewählte Dateien:"),
              entry(QAccessible::StaticText, "000"),
              entry(QAccessible::List, "ausgewählte Dateien"),
              entry(QAccessible::Button, "< Datei wählen"),
              entry(QAccessible::Button, "< Ordner wählen"),
              entry(QAccessible::Button, "< Datei entfernen"),
              entry(QAccessible::Button, "< löschen"), entry(QAccessible::Button, "Schließen"),
              entry(QAccessible::Button, "Vorschau"), entry(QAccessible::Button, "drucken"),
              entry(QAccessible::Button, "in PDF drucken")})
            QVERIFY2(reads.contains(expected), qPrintable(expected + " in " + reads.join(", ")));
    }

    void progressWindow() {
        TestWindow t;
        TfrmWordWait wait(t.window.get());
        wait.showCentred();
        QCOMPARE(roleAndName(&wait), entry(QAccessible::Dialog, "drucken..."));
        // Here the whole list is compared, so an additional element or another order fails as
        // well.
        QCOMPARE(readChildren(&wait),
                 (QStringList{entry(QAccessible::StaticText, "Dokument wird gedruckt!"),
                              entry(QAccessible::Button, "Abbrechen")}));
    }

    // The question of a preview run, as the real message box asks it.
    void question() {
        QWidget owner;
        owner.show();
        framework::QtDialogs dialogs;
        QString window;
        QStringList reads;
        // confirm() does not return until the box is closed, so the check is queued beforehand and
        // runs from the event loop of the open box.
        QTimer::singleShot(0, [&] {
            // The box may not be up yet when the timer fires, so this keeps handling events until
            // it is the active modal window or the time runs out.
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The texts are copied out while the box exists and compared after confirm() has
            // returned.
            window = roleAndName(box);
            reads = readChildren(box);
            // Ends the box without pressing a button; without this confirm() would go on waiting.
            // The answer it yields is not looked at.
            box->done(-1);
        });
        dialogs.confirm(&owner, QStringLiteral("Bestätigen"), QStringLiteral("Weitermachen?"));
        QCOMPARE(window, entry(QAccessible::AlertMessage, "Bestätigen"));
        for (const QString& expected :
             {entry(QAccessible::StaticText, "Weitermachen?"), entry(QAccessible::Button, "Ja"),
              entry(QAccessible::Button, "Nein")})
            QVERIFY2(reads.contains(expected), qPrintable(expected + " in " + reads.join(", ")));
    }
};

// Makes a main() with a QApplication, which the widgets need. The moc file has to come after the
// class, since Q_OBJECT is used in a source file here.
QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
