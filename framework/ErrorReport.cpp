#include "framework/ErrorReport.h"

namespace framework {

QString ErrorReport::displayText(QString text) {
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    return text;
}

void ErrorReport::report(QWidget* owner, const QString& text) {
    // A window that is not on screen yet (creation) or any more (destruction) cannot own a box.
    QWidget* parent = owner && owner->isVisible() ? owner : nullptr;
    m_dialogs.error(parent, m_title, displayText(text));
}

void ErrorReport::reportSafely(QWidget* owner, const QString& text) noexcept {
    try {
        report(owner, text);
    } catch (...) {
        // The report itself failed; there is nobody left to tell.
    }
}

} // namespace framework
