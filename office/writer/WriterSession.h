#pragma once

#include "automation/Dispatch.h"
#include "office/calls/OfficeSlot.h"

#include <memory>
#include <vector>

namespace office {

// A document opened in an office; dead once its office is.
struct LoadedDocument {
    QString path;
    // Touched on the office's call thread only.
    css::uno::Reference<css::lang::XComponent> component;
    css::uno::Reference<css::frame::XFrame> frame; // what it is shown in, found at loading
};

// The word processor's session: the office it works in and the documents open in it.
class WriterSession : public std::enable_shared_from_this<WriterSession> {
public:
    explicit WriterSession(const Options& options);
    ~WriterSession();

    // The office for the next call, started afresh when the last one died; throws
    // "<failure>: <reason>".
    std::shared_ptr<SupervisedOffice> office(const QString& failure);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    automation::DispatchPtr open(const QString& path);
    automation::DispatchPtr activeDocument();
    // The document was closed in its office (or is to be forgotten whatever became of it).
    void forget(const std::shared_ptr<LoadedDocument>& document);
    // The document at path, of office, was closed without a failure: the office may be
    // recycled now.
    void closed(const std::shared_ptr<SupervisedOffice>& office, const QString& path);

    void quit();

private:
    bool wantDisplay() const;

    bool m_display;
    bool m_visible = false;
    OfficeSlot m_slot;
    std::vector<std::shared_ptr<LoadedDocument>> m_open;
    // Held here: the caller asks for the document only after dropping what Open returned.
    automation::DispatchPtr m_active;
    std::shared_ptr<LoadedDocument> m_activeState;
};

} // namespace office
