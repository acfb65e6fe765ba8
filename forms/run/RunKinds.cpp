/*
 * Holds, for each kind of run, a row with its behaviour and the function that takes one open
 * document through its calls. The function closes the document itself, and its result tells the
 * caller whether to go on.
 */
#include "forms/run/RunKinds.h"

#include "forms/run/PdfNames.h"
#include "util/PathBytes.h"
#include "word/Word.h"

#include <array>

namespace {

bool printDocument(const DocumentStep& step) {
    word::printOut(step.document, false);
    word::close(step.document, false);
    return true;
}

// The preview is closed before the document, whatever the user answered.
bool previewDocument(const DocumentStep& step) {
    word::printPreview(step.document);
    const bool goOn = step.control.goOn();
    word::closePrintPreview(step.document);
    word::close(step.document, false);
    return goOn;
}

bool savePdf(const DocumentStep& step) {
    const QString target = pdfPathFor(step.path, step.written);
    // The call gets a copy, so target is still the chosen name when it is recorded below, after
    // the save has returned.
    QString out = target;
    word::saveAs(step.document, out, word::wdFormatPDF);
    step.written.insert(util::absolutePath(target));
    word::close(step.document, false);
    return true;
}

// In the order of RunKind.
const std::array<RunKindInfo, 3> kinds = {{
    {false, QStringLiteral("gedruckt"), printDocument},
    {true, QString(), previewDocument},
    {false, QStringLiteral("als PDF gespeichert"), savePdf},
}};

} // namespace

const RunKindInfo& runKind(RunKind kind) {
    return kinds.at(std::size_t(kind));
}
