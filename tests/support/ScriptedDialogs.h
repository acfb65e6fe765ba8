#pragma once

#include "framework/Dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>

// Dialogs that answer from a script and record what the program asked.
class ScriptedDialogs final : public framework::Dialogs {
public:
    struct Shown {
        QString caption;
        QString text;
    };

    std::optional<framework::OpenFileResult>
    openFile(QWidget* owner, const framework::OpenFileRequest& request) override;
    void error(QWidget* owner, const QString& caption, const QString& text) override;
    framework::Answer confirm(QWidget* owner, const QString& caption, const QString& text) override;

    // Answers in order; an empty script cancels the file dialog and answers "Ja".
    QList<std::optional<framework::OpenFileResult>> openAnswers;
    QList<framework::Answer> confirmAnswers;
    // Runs while the question is open, before it is answered.
    std::function<void()> duringConfirm;

    QList<framework::OpenFileRequest> openRequests;
    QList<Shown> errors;
    QList<Shown> questions;
};
