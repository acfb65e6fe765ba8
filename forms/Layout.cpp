/*
 * Creates fixed-pixel forms and their controls: callers give sizes and positions without the
 * border, and the code here adds it, so a form and its controls share one offset.
 */
#include "forms/Layout.h"

#include "framework/Accessibility.h"

#include <QFontMetrics>
#include <QLabel>

#include <QPalette>
#include <QPushButton>
#include <algorithm>

namespace layout {

QFont sansSerif(int pixelHeight) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelHeight);
    return font;
}

void setFormBasics(QWidget* form, QSize clientSize) {
    // The border counts on both sides: 122 by 57 becomes 138 by 73.
    form->setFixedSize(clientSize + QSize(2 * Border, 2 * Border));
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    form->setPalette(pal);
    form->setAutoFillBackground(true);
    form->setFont(sansSerif(11));
    framework::announceAsWindow(form);
}

QRect place(QRect r) {
    return r.translated(Border, Border);
}

// Measures with the label's present font, so text and font have to be set first.
void fitToDesignWidth(QLabel* label, int designWidth) {
    QFont font = label->font();
    const int width = QFontMetrics(font).horizontalAdvance(label->text());
    if (width > designWidth) {
        // The percentage is rounded down so the text does not come out too wide: 150 pixels for a
        // width of 119 give 100 * 119 / 150 = 79. Narrowing stops at 50, so a very long text can
        // still exceed the width.
        font.setStretch(std::max(50, 100 * designWidth / width));
        label->setFont(font);
    }
}

void blackText(QWidget* w) {
    QPalette pal = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, Qt::black);
    w->setPalette(pal);
}

QLabel* label(QWidget* form, const QString& name, const QString& text, QRect r, const QFont& font) {
    auto* l = new QLabel(text, form);
    l->setObjectName(name);
    l->setFont(font);
    blackText(l);
    l->setGeometry(place(r));
    return l;
}

QPushButton* button(QWidget* form, const QString& name, const QString& text, QRect r,
                    const QFont& font) {
    auto* b = new QPushButton(text, form);
    b->setObjectName(name);
    b->setFont(font);
    // Enter presses the focused button and no other: the window has no default button.
    b->setAutoDefault(true);
    b->setDefault(false);
    b->setGeometry(place(r));
    return b;
}

} // namespace layout
