#include "ActiveWindow.h"
#include "RawNames.h"

#include "framework/Application.h"
#include "framework/QtDialogs.h"
#include "util/PathBytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs act on the modal box once it is up.
void whenModal(std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Accelerators need the box to be the active window.
        setActiveWindowForTest(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        // A box the action failed to end fails the test instead of hanging it.
        QTimer::singleShot(5000, box, [box] { box->done(-1); });
        act(box);
    });
}

// Types text as a keyboard would, umlauts included (QTest's key clicks take ASCII only).
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

QStringList visibleButtonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        if (!b->isHidden())
            texts << b->text();
    return texts;
}

} // namespace

// The real Qt dialogs behind the seam, driven by keys as a user would.
class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { framework::Application::installGermanTranslations(*qApp); }

    void errorReport() {
        framework::QtDialogs dialogs;
        QString caption, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal([&](QMessageBox* box) {
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = visibleButtonTexts(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        dialogs.error(nullptr, "Kolvent", "Ungültige Variantenoperation.");
        QCOMPARE(caption, QStringLiteral("Kolvent"));
        QCOMPARE(text, QStringLiteral("Ungültige Variantenoperation."));
        QCOMPARE(icon, QMessageBox::Critical);
        // Some desktops give the button a mnemonic of its own.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(QString(buttons[0]).remove(u'&'), QStringLiteral("OK"));
    }

    void confirmAnswers_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter takes the default Ja")
            << int(Qt::Key_Return) << 0 << int(framework::Answer::Yes);
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier)
                               << int(framework::Answer::No);
        QTest::newRow("Escape is no Nein")
            << int(Qt::Key_Escape) << 0 << int(framework::Answer::Closed);
    }
    void confirmAnswers() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, answer);
        framework::QtDialogs dialogs;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal([&](QMessageBox* box) {
            buttons = visibleButtonTexts(box);
            icon = box->icon();
            // "&Ja" stands left of "&Nein", whatever order the desktop prefers.
            QAbstractButton* yes = nullptr;
            QAbstractButton* no = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == u"&Ja")
                    yes = b;
                else if (b->text() == u"&Nein")
                    no = b;
            }
            QVERIFY(yes && no);
            QVERIFY(yes->mapTo(box, QPoint()).x() < no->mapTo(box, QPoint()).x());
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        QCOMPARE(int(dialogs.confirm(nullptr, "Bestätigen", "Weitermachen?")), answer);
        QCOMPARE(buttons, (QStringList{"&Ja", "&Nein"}));
        QCOMPARE(icon, QMessageBox::Information);
    }

    void confirmCloseBox() {
        framework::QtDialogs dialogs;
        whenModal([](QMessageBox* box) { box->close(); });
        QCOMPARE(dialogs.confirm(nullptr, "Bestätigen", "Weitermachen?"),
                 framework::Answer::Closed);
    }

    // Qt's dialog does not list a name that is not UTF-8, and spells it with U+FFFD where it
    // shows it; chosen there, it still comes back as the file's own bytes: typed as it reads in
    // the list, or offered again as the last choice.
    void openFileKeepsTheBytes_data() {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed as it reads")
            << false << QStringLiteral("Müller Brief.docx") << QStringLiteral("Müller Brief.docx");
        QTest::newRow("offered as the last choice")
            << true << QString() << QStringLiteral("M\uFFFDller Brief.docx");
    }
    void openFileKeepsTheBytes() {
        QFETCH(bool, offered);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const rawnames::RawDir dir;
        QVERIFY(dir.isValid());
        const QByteArray file = dir.path() + "/M\xFC"
                                             "ller Brief.docx";
        QVERIFY(rawnames::writeRaw(file));
        QVERIFY(rawnames::writeRaw(dir.path() + "/Anderes.docx"));
        // Looks alike to Qt, and sorts first.
        QVERIFY(rawnames::writeRaw(dir.path() + "/M\xF6"
                                                "ller Brief.docx"));

        framework::OpenFileRequest request{
            "Word-Datei wählen",
            {{"Word Dateien (*.docx)", "*.docx"}, {"Alle Dateien (*.*)", "*.*"}},
            offered ? util::pathFromBytes(file) : QString(),
            0};
        QString shownName;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTimer::singleShot(10000, dialog, [dialog] { dialog->reject(); });
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            if (!typed.isEmpty()) {
                // As the user gets there: into the folder, then the name.
                dialog->setDirectory(QFile::decodeName(dir.path()));
                typeText(name, typed);
            }
            QTRY_COMPARE(name->text(), shown);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons && buttons->button(QDialogButtonBox::Open));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        const auto result = framework::QtDialogs().openFile(nullptr, request);
        QVERIFY(result);
        QCOMPARE(util::pathToBytes(result->path), file);
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
