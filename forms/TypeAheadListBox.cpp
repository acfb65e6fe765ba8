#include "forms/TypeAheadListBox.h"

#include "framework/Clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int ItemHeight = 13;

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight};
    }
};

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

TypeAheadListBox::TypeAheadListBox(framework::Clock& clock, QWidget* parent)
    : QListWidget(parent)
    , m_clock(clock) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
}

int TypeAheadListBox::selectedRow() const {
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TypeAheadListBox::clearSelectionState() {
    selectionModel()->clear();
}

void TypeAheadListBox::selectRow(int row) {
    if (row < 0 || row >= count())
        return;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TypeAheadListBox::search(const QString& text) {
    if (text.isEmpty()) {
        selectRow(0);
        emit userClicked();
        return;
    }
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
            selectRow(row);
            emit userClicked();
            return;
        }
    }
}

void TypeAheadListBox::keyPressEvent(QKeyEvent* event) {
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        search(m_typeAhead.backspace(m_clock.msecs()));
        return;
    }
    const QString text = event->text();
    if (mods == Qt::NoModifier && !text.isEmpty() && text.front().isPrint()) {
        for (const QChar c : text)
            m_typeAhead.type(c, m_clock.msecs());
        search(m_typeAhead.text());
        return;
    }
    if (isNavigationKey(event->key()) && mods == Qt::NoModifier) {
        // Home and End go to the ends also when nothing is current yet.
        if (event->key() == Qt::Key_Home && count() > 0)
            setCurrentRow(0);
        else if (event->key() == Qt::Key_End && count() > 0)
            setCurrentRow(count() - 1);
        else
            QListWidget::keyPressEvent(event);
        if (count() > 0) {
            selectRow(currentRow() < 0 ? 0 : currentRow());
            emit userClicked();
        }
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TypeAheadListBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || count() == 0)
        return;
    // A click below the last entry selects the last one, as a classic list box does.
    const QModelIndex index = indexAt(event->position().toPoint());
    selectRow(index.isValid() ? index.row() : count() - 1);
    emit userClicked();
}

void TypeAheadListBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void TypeAheadListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}
