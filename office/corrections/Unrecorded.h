#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/beans/XPropertySet.hpp>

namespace office {

// Holds the recording of tracked changes off while a correction changes the text, which the
// office would otherwise show as the reader's own changes; switched on again where it was.
class Unrecorded {
public:
    explicit Unrecorded(const css::uno::Reference<css::lang::XComponent>& document)
        : m_settings(document, css::uno::UNO_QUERY_THROW) {
        m_settings->getPropertyValue(OUString("RecordChanges")) >>= m_recording;
        if (m_recording)
            m_settings->setPropertyValue(OUString("RecordChanges"), css::uno::Any(false));
    }
    ~Unrecorded() {
        try {
            if (m_recording)
                m_settings->setPropertyValue(OUString("RecordChanges"), css::uno::Any(true));
        } catch (const css::uno::Exception&) {
            // An office gone meanwhile fails the next call.
        }
    }
    Unrecorded(const Unrecorded&) = delete;
    Unrecorded& operator=(const Unrecorded&) = delete;

private:
    css::uno::Reference<css::beans::XPropertySet> m_settings;
    bool m_recording = false;
};

} // namespace office
