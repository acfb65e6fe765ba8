#include "office/writer/PdfExport.h"

namespace office {

css::uno::Sequence<css::beans::PropertyValue> pdfExportArguments() {
    const auto filterData = properties({
        // The structure tree; the office writes the document's language into it and the catalog.
        property("UseTaggedPDF", css::uno::Any(true)),
        // A plain PDF 1.x: PDF/A would embed everything twice over and drop transparency.
        property("SelectPdfVersion", css::uno::Any(sal_Int32(0))),
        property("PDFUACompliance", css::uno::Any(false)),
        // The viewer's title bar shows the title, not the file name.
        property("DisplayPDFDocumentTitle", css::uno::Any(true)),
        // Headings become the PDF's outline, as in the word processor's own export.
        property("ExportBookmarks", css::uno::Any(true)),
        // The empty page before a section that must begin on an odd (or even) page stays, as
        // in the word processor's own PDF: without it, every later page of such a document
        // numbers, and breaks, elsewhere.
        property("IsSkipEmptyPages", css::uno::Any(false)),
    });
    return properties({
        property("FilterName", css::uno::Any(OUString("writer_pdf_Export"))),
        property("FilterData", css::uno::Any(filterData)),
        property("Overwrite", css::uno::Any(true)),
    });
}

bool storePdf(const LoadedDocument& document, const OUString& url) {
    css::uno::Reference<css::frame::XStorable> storable(document.component,
                                                        css::uno::UNO_QUERY_THROW);
    try {
        storable->storeToURL(url, pdfExportArguments());
    } catch (const css::io::IOException&) {
        return false;
    }
    return true;
}

} // namespace office
