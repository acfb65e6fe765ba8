#pragma once

#include "office/corrections/DroppedSettings.h"
#include "office/process/Bridge.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>

#include <optional>
#include <span>
#include <utility>

namespace office {

// A document as its corrections see it, right after the office loaded it.
struct JustLoaded {
    JustLoaded(Bridge& bridge, css::uno::Reference<css::lang::XComponent> component,
               css::uno::Reference<css::frame::XFrame> frame, bool docx, DroppedSettings dropped)
        : bridge(bridge)
        , component(std::move(component))
        , frame(std::move(frame))
        , docx(docx)
        , dropped(std::move(dropped)) {}

    Bridge& bridge;
    css::uno::Reference<css::lang::XComponent> component;
    // What it is shown in; empty for a document without a frame.
    css::uno::Reference<css::frame::XFrame> frame;
    // Loaded by the office's import of Word's own format (.docx).
    bool docx = false;
    // What that import drops of the document's settings, read from the file beside the load.
    DroppedSettings dropped;

    // The document's text sections (the import's sections and the tables of contents Word
    // generates are among them), asked for once for every correction that looks at them; empty
    // where there are none, as in most documents.
    const css::uno::Reference<css::container::XIndexAccess>& sections() const;
    // Its text tables, likewise; empty where there are none.
    const css::uno::Reference<css::container::XIndexAccess>& tables() const;
    // Its fields (page numbers, references, citations), likewise.
    const css::uno::Reference<css::container::XEnumerationAccess>& fields() const;
    // Its indexes (tables of contents, of figures), likewise.
    const css::uno::Reference<css::container::XIndexAccess>& indexes() const;

private:
    mutable std::optional<css::uno::Reference<css::container::XIndexAccess>> m_sections;
    mutable std::optional<css::uno::Reference<css::container::XIndexAccess>> m_tables;
    mutable std::optional<css::uno::Reference<css::container::XEnumerationAccess>> m_fields;
    mutable std::optional<css::uno::Reference<css::container::XIndexAccess>> m_indexes;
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
