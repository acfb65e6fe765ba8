#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XIndexAccess.hpp>

namespace office {

// Gives the fields that begin a paragraph of a header or footer (the page number, mostly) the
// character formatting their runs have in the Word file. After a table of contents, the office's
// .docx import sets such a field in its paragraph's style and drops the size, face and colour of
// its runs: a page number in 12 pt where Word prints 10 pt, which may no longer fit its table
// cell and breaks over two lines. Reads the file's header and footer parts only where the
// document has a table of contents and such a field; the document stays unmodified. Runs on the
// office's call thread. Looks at the document's indexes (none: nothing to do).
void formatHeaderFieldsAsWord(Bridge& bridge,
                              const css::uno::Reference<css::lang::XComponent>& document,
                              const css::uno::Reference<css::container::XIndexAccess>& indexes);

} // namespace office
