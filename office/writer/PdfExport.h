#pragma once

#include "office/process/Uno.h"

namespace office {

// The arguments of storeToURL for a PDF as the word processor's own export writes it: tagged
// (headings, paragraphs, lists, tables and figures in reading order, for screen readers), with
// the document's language and title, its links kept, and no PDF/A.
css::uno::Sequence<css::beans::PropertyValue> pdfExportArguments();

} // namespace office
