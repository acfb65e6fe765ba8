#pragma once

#include "automation/Dispatch.h"
#include "automation/Registry.h"

#include <QStringList>

#include <functional>
#include <memory>

// A word processor that records every call made on it and fails on command. Each call is logged
// as "<object>.<member> <kind> <arguments>", e.g. "doc1.SaveAs m ByRef(String(/t/a.pdf)) Int(17)",
// with the objects named app, docs and docN (the N-th document opened).
class ScriptedWord {
public:
    struct Call {
        QString object;
        QString member;
        unsigned kind = 0;
        automation::Arguments args; // by-reference arguments resolved to their values
    };

    ScriptedWord();

    // Registers the server under the word processor's ProgID.
    void registerIn(automation::Registry& registry);

    QStringList log;
    QList<Call> calls;
    int created = 0;

    // The call with this position in the log (0-based) fails with failText.
    int failAt = -1;
    QString failText = QStringLiteral("Das Dokument kann nicht geöffnet werden.\r\n");
    bool failCreation = false;
    // The application offers the run's list ahead ("Lookahead"), as the program's own server
    // does; a word processor without it is the default.
    bool offersLookahead = false;

    // Runs on each call after it has been logged, before it fails or returns.
    std::function<void(const Call&)> onCall;

    // How many times a member was called.
    int count(const QString& member) const;

    // Makes the log entry text of a call.
    static QString entry(const Call& call);

    class Object;

private:
    automation::DispatchPtr m_app;
    int m_openedDocs = 0;
    friend class Object;
};
