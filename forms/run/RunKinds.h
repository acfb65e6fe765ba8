#pragma once

#include "automation/Variant.h"
#include "forms/run/RunControl.h"

#include <QSet>
#include <QString>

// The kinds of run over the list. What sets one apart from another stands in its row of the
// table behind runKind(); a new kind is a new row there.
enum class RunKind { Print, Preview, Pdf };

// One document of a run, open in the word processor, as a kind's calls see it.
struct DocumentStep {
    const automation::Variant& document;
    const QString& path;
    RunControl& control;
    // The absolute paths of the PDFs this run has written so far.
    QSet<QString>& written;
};

struct RunKindInfo {
    // Each document is shown in the word processor's own window and the user is asked after each
    // one whether to go on; there is no progress window, and the user, watching, is told nothing
    // on the desktop.
    bool showsDocuments;
    // What was done with the documents, as the desktop's notice says it ("5 Dokumente
    // gedruckt."); empty for a kind that tells the desktop nothing.
    QString done;
    // The kind's calls on one open document, through to closing it; false ends the run.
    bool (*handle)(const DocumentStep& step);
};

const RunKindInfo& runKind(RunKind kind);
