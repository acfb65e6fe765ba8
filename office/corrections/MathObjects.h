#pragma once

#include "office/process/Bridge.h"

namespace office {

// Sets the formulas of a document loaded from .docx as wide and as high as Word sets its
// equations. Word sets them in its math font at the size of the text around them (usually
// 11 pt), its letters in math italic, with a fixed space around each operator; the office's import
// turns them into formula objects of its own at 12 pt in Liberation Serif, with a space around an
// operator a tenth of the operator's width, and they came out a tenth to a fifth narrower. Each
// formula gets the size of the text it stands in and the fonts and spacing measured closest to
// Word's, and its frame the formula's new size; the document stays unmodified. Changes nothing
// where the office refuses. Runs on the office's call thread.
void setFormulasAsWord(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
