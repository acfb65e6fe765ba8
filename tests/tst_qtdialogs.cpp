#include "framework/Application.h"
#include "framework/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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
        QApplication::setActiveWindow(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        // A box the action failed to end fails the test instead of hanging it.
        QTimer::singleShot(5000, box, [box] { box->done(-1); });
        act(box);
    });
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
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
