#pragma once

#include "forms/TypeAhead.h"

#include <QListWidget>

namespace framework {
class Clock;
}

// A single-selection list box whose selections by the user raise userClicked(): the mouse, the
// navigation keys and its own type-ahead search (Qt's keyboard search is switched off).
class TypeAheadListBox : public QListWidget {
    Q_OBJECT
public:
    TypeAheadListBox(framework::Clock& clock, QWidget* parent = nullptr);

    // The selected row, or -1.
    int selectedRow() const;
    void clearSelectionState();

    void keyboardSearch(const QString&) override {}

signals:
    void userClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void search(const QString& text);
    int navigationTarget(int key);
    void selectRow(int row);

    framework::Clock& m_clock;
    TypeAhead m_typeAhead;
};
