#pragma once

#include "automation/Dispatch.h"
#include "office/writer/PreviewState.h"
#include "office/writer/WriterSession.h"

#include <memory>

namespace office {

class PdfTarget;

// A document open in the office, as the word processor's document object.
class Document : public automation::Dispatch {
public:
    enum Member { PrintOut = 1, PrintPreview, ClosePrintPreview, SaveAs, Close };

    Document(std::weak_ptr<WriterSession> session, std::shared_ptr<SupervisedOffice> office,
             std::shared_ptr<LoadedDocument> state);
    ~Document() override;

    int memberId(const QString& name) override;
    automation::Variant invokeMember(int id, unsigned kind, automation::Arguments& args) override;

private:
    // Fails when the document is gone: closed, or its office died since it was opened.
    void requireOpen(const QString& failure) const;
    void printOut();
    void preview(bool show);
    // Tells a leave from the preview still waiting what the caller asks for next.
    void settleLeave(PreviewLeave::Next next);
    void saveAs(const QString& target, qint32 format);
    // Makes pdf take the PDF made ahead for this document, once it is done; false when there is
    // none or the office could not write it.
    bool useAheadPdf(PdfTarget& pdf, const QString& failure);
    void close();

    std::weak_ptr<WriterSession> m_session;
    std::shared_ptr<SupervisedOffice> m_office;
    std::shared_ptr<LoadedDocument> m_state;
    bool m_closed = false;
    std::shared_ptr<PreviewLeave> m_leave;
};

} // namespace office
