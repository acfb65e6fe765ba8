#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XIndexAccess.hpp>

namespace office {

// Gives the table cells of a document loaded from .docx the width that the office's import
// rounds away: it hands column positions over in ten-thousandths of the table's width, which
// takes up to a twip and a half from a column. Word sizes a column of a table that fits its
// content to the column's widest word, so such a word (a one-word header, a code) broke over
// two lines here. Each cell's right margin is a twip narrower for it, where a table's cells share
// their margins, among the document's tables given; the document stays unmodified. Changes nothing
// where the office refuses. Runs on the office's call thread.
void restoreCellWidths(const css::uno::Reference<css::lang::XComponent>& document,
                       const css::uno::Reference<css::container::XIndexAccess>& tables);

} // namespace office
