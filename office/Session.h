#pragma once

#include "automation/Dispatch.h"
#include "office/Office.h"
#include "office/OfficeServer.h"

#include <memory>
#include <vector>

namespace office {

// A document opened in the office; dead once its office is.
struct DocumentState {
    QString path;
    // Touched on the worker thread only.
    css::uno::Reference<css::lang::XComponent> component;
    css::uno::Reference<css::frame::XFrame> frame; // what it is shown in, found at loading
};

// The word processor's session: the office it runs in, restarted when it died, and the
// documents open in it.
class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(const Options& options);
    ~Session();

    // The running office, started afresh when the last one died; throws "<failure>: <reason>".
    std::shared_ptr<Office> office(const QString& failure);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    automation::DispatchPtr open(const QString& path);
    automation::DispatchPtr activeDocument();
    void forget(const std::shared_ptr<DocumentState>& document);

    void quit();

private:
    bool wantDisplay() const;

    Options m_options;
    bool m_display;
    bool m_visible = false;
    bool m_quit = false;
    std::shared_ptr<Office> m_office;
    std::vector<std::shared_ptr<DocumentState>> m_open;
    // Held here: the caller asks for the document only after dropping what Open returned.
    automation::DispatchPtr m_active;
    std::shared_ptr<DocumentState> m_activeState;
};

} // namespace office
