#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/frame/XModel.hpp>

namespace office {

// Holds a document's layout while a correction changes many of its objects: the pages laid out
// so far are laid out again once, not after every change.
class LayoutLock {
public:
    explicit LayoutLock(const css::uno::Reference<css::frame::XModel>& model)
        : m_model(model) {
        m_model->lockControllers();
    }
    ~LayoutLock() {
        try {
            m_model->unlockControllers();
        } catch (const css::uno::Exception&) {
            // An office gone meanwhile fails the next call.
        }
    }
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;

private:
    css::uno::Reference<css::frame::XModel> m_model;
};

} // namespace office
