#pragma once

#include "automation/Variant.h"
#include "word/Contract.h"

#include <QString>
#include <QStringList>

// The word processor's automation interface as the windows use it: every call by member name,
// with positional arguments only.
namespace word {

using automation::Variant;

void setVisible(const Variant& application, bool visible);
Variant documents(const Variant& application);
// The path travels as a reference to a variant that holds it.
void open(const Variant& documents, const QString& path);
Variant activeDocument(const Variant& application);
void printOut(const Variant& document, bool background);
void printPreview(const Variant& document);
void closePrintPreview(const Variant& document);
// The path travels by reference; what the server leaves in it is copied back into path.
void saveAs(const Variant& document, QString& path, qint32 format);
void close(const Variant& document, bool saveChanges);
void quit(const Variant& application, bool saveChanges);

// Tells a server that offers it (not every word processor does) which documents the run that
// begins will open, in its order, so that it may load the next ones while the run works on the
// current one; an empty list says the run is over. False where the server does not offer it:
// then nothing was called.
bool lookahead(const Variant& application, const QStringList& paths);

// Tells a server that offers it that a run over several documents may begin soon, so that it
// may ready what such a run uses; told again whenever that is still so. False where the server
// does not offer it: then nothing was called.
bool prepare(const Variant& application);

} // namespace word
