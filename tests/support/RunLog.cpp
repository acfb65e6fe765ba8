/*
 * Builds the log a correct run should leave in ScriptedWord, so that a test can compare the whole
 * sequence of calls at once.
 */
#include "RunLog.h"

#include "util/FileNames.h"

QStringList documentCalls(RunKind kind, int n, const QString& path) {
    const QString doc = QStringLiteral("doc%1").arg(n);
    QStringList calls = {"app.Documents mg", "docs.Open m ByRef(String(" + path + "))",
                         "app.ActiveDocument mg"};
    switch (kind) {
    case RunKind::Print:
        calls << doc + ".PrintOut m Bool(0)";
        break;
    case RunKind::Preview:
        calls << doc + ".PrintPreview m" << doc + ".ClosePrintPreview m";
        break;
    case RunKind::Pdf:
        // The name comes from this path alone, so the result holds only for lists in which no two
        // files would share a PDF name.
        calls << doc + ".SaveAs m ByRef(String(" + util::folderPart(path) +
                     util::FileBaseName(path) + ".pdf)) Int(17)";
        break;
    }
    calls << doc + ".Close m Bool(0)";
    return calls;
}

QStringList runCalls(RunKind kind, const QStringList& paths) {
    QStringList calls;
    if (kind == RunKind::Preview)
        calls << "app.Visible p Bool(-1)";
    // Documents count from 1, so paths[0] gives the calls on doc1.
    for (int i = 0; i < paths.size(); ++i)
        calls << documentCalls(kind, i + 1, paths[i]);
    return calls;
}
