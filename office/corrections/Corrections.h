#pragma once

#include "office/corrections/DroppedSettings.h"
#include "office/process/Bridge.h"

#include <span>

namespace office {

// A document as its corrections see it, right after the office loaded it.
struct JustLoaded {
    Bridge& bridge;
    css::uno::Reference<css::lang::XComponent> component;
    // What it is shown in; empty for a document without a frame.
    css::uno::Reference<css::frame::XFrame> frame;
    // Loaded by the office's import of Word's own format (.docx).
    bool docx = false;
    // What that import drops of the document's settings, read from the file beside the load.
    DroppedSettings dropped;
};

// Something the office does otherwise than Word with a document it loads, and what sets it
// right. Each leaves the document unmodified and changes nothing where the office refuses.
struct Correction {
    // What it corrects, in a few words.
    const char* corrects;
    // Only where the document came through the .docx import.
    bool docxOnly;
    void (*apply)(const JustLoaded&);
};

// Every correction, in the order the loader makes them.
std::span<const Correction> corrections();

// Makes the corrections that apply to the document; on the office's call thread.
void correct(const JustLoaded& document);

} // namespace office
