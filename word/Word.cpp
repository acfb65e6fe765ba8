/*
 * Drives a word processor through late-bound calls: each function wraps its arguments in Variants,
 * in positional order, and invokes a member by the name in word/Contract.h. Since open returns
 * nothing, a caller gets the document to print, save or close from activeDocument. lookahead and
 * prepare ask first whether the member exists; the other functions invoke without asking.
 */
#include "word/Word.h"

#include "automation/Dispatch.h"

namespace word {

using automation::InvokeKind;

void setVisible(const Variant& application, bool visible) {
    application.invoke(member::Visible, InvokeKind::PropertyPut, {Variant::fromBool(visible)});
}

Variant documents(const Variant& application) {
    // Both kinds are passed, so the server may implement the name as a method or as a property.
    return application.invoke(member::Documents, InvokeKind::Method | InvokeKind::PropertyGet);
}

void open(const Variant& documents, const QString& path) {
    // The reference points at this local, so it must live until invoke returns; anything the
    // server writes into it is discarded, unlike in saveAs.
    Variant file = Variant::fromString(path);
    documents.invoke(member::Open, InvokeKind::Method, {Variant::byRef(&file)});
}

Variant activeDocument(const Variant& application) {
    return application.invoke(member::ActiveDocument, InvokeKind::Method | InvokeKind::PropertyGet);
}

void printOut(const Variant& document, bool background) {
    document.invoke(member::PrintOut, InvokeKind::Method, {Variant::fromBool(background)});
}

void printPreview(const Variant& document) {
    document.invoke(member::PrintPreview, InvokeKind::Method);
}

void closePrintPreview(const Variant& document) {
    document.invoke(member::ClosePrintPreview, InvokeKind::Method);
}

void saveAs(const Variant& document, QString& path, qint32 format) {
    Variant file = Variant::fromString(path);
    document.invoke(member::SaveAs, InvokeKind::Method,
                    {Variant::byRef(&file), Variant::fromInt(format)});
    path = file.toString();
}

void close(const Variant& document, bool saveChanges) {
    document.invoke(member::Close, InvokeKind::Method, {Variant::fromBool(saveChanges)});
}

void quit(const Variant& application, bool saveChanges) {
    application.invoke(member::Quit, InvokeKind::Method, {Variant::fromBool(saveChanges)});
}

namespace {

// Whether the application is an object that has member: our own server's additions are not
// every word processor's.
bool offers(const Variant& application, const QString& member) {
    // deref comes first because the variant may itself be a reference to the one holding the
    // object. Any other type yields null, which counts as not offering the member.
    const auto object = application.deref().type() == Variant::Type::Dispatch
                            ? application.deref().toDispatch()
                            : nullptr;
    return object && object->memberId(member) >= 0;
}

} // namespace

bool lookahead(const Variant& application, const QStringList& paths) {
    if (!offers(application, member::Lookahead))
        return false;
    automation::Arguments args;
    for (const QString& path : paths)
        args.append(Variant::fromString(path));
    // With empty paths the call is still made, without arguments, because that is the signal that
    // ends a run.
    application.invoke(member::Lookahead, InvokeKind::Method, args);
    return true;
}

bool prepare(const Variant& application) {
    if (!offers(application, member::Prepare))
        return false;
    application.invoke(member::Prepare, InvokeKind::Method);
    return true;
}

} // namespace word
