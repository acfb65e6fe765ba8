#include "framework/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace framework {

namespace {

const char* const FormProperty = "kolventForm";

QAccessible::Role roleOf(const QWidget* form) {
    return form->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
}

QAccessibleInterface* formFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(FormProperty).toBool())
        return nullptr;
    auto* form = static_cast<QWidget*>(object);
    // Asked once per class up the hierarchy: answer for the form's own class only.
    if (className != QLatin1String(form->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(form, roleOf(form));
}

} // namespace

void announceAsWindow(QWidget* form) {
    static const bool installed = [] {
        QAccessible::installFactory(formFactory);
        return true;
    }();
    Q_UNUSED(installed);
    form->setProperty(FormProperty, true);
    // Newer Qt (6.8) may already have made and kept the plain widget's interface while the form
    // was being built; the next question then goes to the factory again.
    if (QAccessible::isActive()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(form);
        if (made && made->role() != roleOf(form))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace framework
