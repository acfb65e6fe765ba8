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
    // Qt 6.8 makes a widget's interface as soon as children are added, before the form is
    // marked here: drop that one, so that the next question reaches the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(form);
        made && made->role() != QAccessible::Window && made->role() != QAccessible::Dialog)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace framework
