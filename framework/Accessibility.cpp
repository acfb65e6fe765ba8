#include "framework/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace framework {

namespace {

const char* const FormProperty = "kolventForm";

QAccessibleInterface* formFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(FormProperty).toBool())
        return nullptr;
    auto* form = static_cast<QWidget*>(object);
    // Asked once per class up the hierarchy: answer for the form's own class only.
    if (className != QLatin1String(form->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(form, form->windowType() == Qt::Dialog ? QAccessible::Dialog
                                                                        : QAccessible::Window);
}

} // namespace

void announceAsWindow(QWidget* form) {
    static const bool installed = [] {
        QAccessible::installFactory(formFactory);
        return true;
    }();
    Q_UNUSED(installed);
    form->setProperty(FormProperty, true);
}

} // namespace framework
