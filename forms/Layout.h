#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QLabel;
class QPushButton;
class QWidget;

// Building blocks for windows laid out in fixed pixels inside an 8-pixel border.
namespace layout {

constexpr int Border = 8;

// The window's face at the given character height in pixels.
QFont sansSerif(int pixelHeight);

// Fixed client size (plus the border), button-face background, the window's font.
void setFormBasics(QWidget* form, QSize clientSize);

// Geometry given relative to the area inside the border.
QRect place(QRect r);

// Narrows a label's font just enough for its design text to fit the design width: the substitute
// faces run wider than the one the layout was made for.
void fitToDesignWidth(QLabel* label, int designWidth);

// Black text whatever the colour scheme, for controls designed with it.
void blackText(QWidget* w);

QLabel* label(QWidget* form, const QString& name, const QString& text, QRect r, const QFont& font);
QPushButton* button(QWidget* form, const QString& name, const QString& text, QRect r,
                    const QFont& font);

} // namespace layout
