#pragma once

#include "office/process/Uno.h"
#include "office/writer/LoadedDocument.h"

namespace office {

// The arguments of storeToURL for a PDF as the word processor's own export writes it: tagged
// (headings, paragraphs, lists, tables and figures in reading order, for screen readers), with
// the document's language and title, its links kept, and no PDF/A.
css::uno::Sequence<css::beans::PropertyValue> pdfExportArguments();

// Writes the document as a PDF to url, on its office's call thread; false when the office could
// not write the file (why, the caller finds out on its side).
bool storePdf(const LoadedDocument& document, const OUString& url);

} // namespace office
