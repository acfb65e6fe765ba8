#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/container/XIndexAccess.hpp>

namespace office {

// Keeps a table row on one page where Word would: Word breaks a row across pages only between
// lines its widow and orphan control allows in each cell, so a row whose cells each hold one
// paragraph of two or three lines moves to the next page whole; the office splits rows without
// regard to it (it leaves widow and orphan control out inside rows that may split), and a
// requirements table's rows came out cut after their first line, every later page breaking
// elsewhere. The lines are reckoned from each cell's text, width and font size, generously, so
// that a row Word could split stays splittable. Tables whose cells are merged are left as they
// are. Walks the document's tables given. The document stays unmodified; changes nothing where the
// office refuses. Runs on the office's call thread.
void keepShortRowsWhole(const css::uno::Reference<css::lang::XComponent>& document,
                        const css::uno::Reference<css::container::XIndexAccess>& tables);

} // namespace office
