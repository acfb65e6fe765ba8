#pragma once

#include "framework/Dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <utility>

namespace framework {

// The framework's report of an error that left an event handler; the program carries on.
class ErrorReport {
public:
    ErrorReport(Dialogs& dialogs, QString title)
        : m_dialogs(dialogs)
        , m_title(std::move(title)) {}

    // The text as shown: a "." is appended when the last character's code is above that of ".".
    static QString displayText(QString text);

    void report(QWidget* owner, const QString& text);

    // Runs a handler; an exception that leaves it is reported instead of ending the program.
    template <class F> void guard(QWidget* owner, F&& handler) noexcept {
        try {
            std::forward<F>(handler)();
        } catch (const std::exception& e) {
            reportSafely(owner, QString::fromUtf8(e.what()));
        } catch (...) {
            reportSafely(owner, QStringLiteral("Unbekannter Fehler"));
        }
    }

    // Connects a signal to a handler through the guard; every window event handler goes this way.
    template <class Sender, class Signal, class F>
    QMetaObject::Connection connect(Sender* sender, Signal signal, QWidget* owner, F handler) {
        return QObject::connect(sender, signal, owner,
                                [this, owner, handler](auto&&...) { guard(owner, handler); });
    }

    const QString& title() const { return m_title; }

private:
    void reportSafely(QWidget* owner, const QString& text) noexcept;

    Dialogs& m_dialogs;
    QString m_title;
};

} // namespace framework
