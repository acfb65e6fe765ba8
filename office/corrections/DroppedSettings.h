#pragma once

#include "office/process/Bridge.h"

namespace office {

// What the office's import of .docx leaves out of a Word document's settings, or keeps in a form
// that a correction after loading cannot ask for cheaply: whether Word compresses full-width
// punctuation, whether it hyphenates the document's text automatically, and whether it
// hyphenates the last line of a page; and, from its font table, whether a correction has list
// labels to look at.
struct DroppedSettings {
    bool compressPunctuation = false;
    bool autoHyphenation = false;
    // Word's layouts before 2013's hyphenate the last line of a page or column; the later ones
    // carry that line over to the next page unless the document allows it, which the import
    // heeds.
    bool hyphenationAtPageEnd = false;
    // Whether the document names a font whose stand-in has a variant for list labels
    // (fonts::labelFamily): only then may its lists' labels take one.
    bool labelFonts = false;
    // Whether the file was read: false where it is no Word package, or the office failed it.
    bool read = false;
};

// The settings as the office reads them from the file's own settings part at url, with its own
// package and XML services; nothing where there is no such part or it cannot be read. Needs
// nothing of a loaded document, so it may run beside the load, on any thread.
DroppedSettings droppedSettings(Bridge& bridge, const OUString& url);

// Sets them on the document loaded from that file, which stays unmodified; changes nothing
// where the office refuses. Runs on the office's call thread.
void restoreDroppedSettings(const css::uno::Reference<css::lang::XComponent>& document,
                            const DroppedSettings& settings);

} // namespace office
