/*
 * Stands in for the user: each request is recorded first and then answered with the next scripted
 * answer, or with a default once the script has run out.
 */
#include "ScriptedDialogs.h"

std::optional<framework::OpenFileResult>
ScriptedDialogs::openFile(QWidget*, const framework::OpenFileRequest& request) {
    openRequests << request;
    return openAnswers.isEmpty() ? std::nullopt : openAnswers.takeFirst();
}

void ScriptedDialogs::error(QWidget*, const QString& caption, const QString& text) {
    errors << Shown{caption, text};
}

framework::Answer ScriptedDialogs::confirm(QWidget*, const QString& caption, const QString& text) {
    questions << Shown{caption, text};
    // The hook runs before the answer is taken, so it can still change confirmAnswers.
    if (duringConfirm)
        duringConfirm();
    return confirmAnswers.isEmpty() ? framework::Answer::Yes : confirmAnswers.takeFirst();
}
