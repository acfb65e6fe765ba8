/*
 * Turns key presses and mouse clicks into a selection in a list of fixed-height rows and reports
 * it by signal. Printable keys and Backspace go through the type-ahead text into search(),
 * navigation keys through navigationTarget(). Both paths end in selectRow(), which does not emit
 * userClicked() itself, so its callers do that afterwards, even when the row stays the same.
 */
#include "forms/TypeAheadListBox.h"

#include "framework/Clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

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
    case Qt::Key_Left:
    case Qt::Key_Right:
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
    // Qt measures one item and takes its size for the rest, which suits the constant height the
    // delegate gives.
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
}

int TypeAheadListBox::selectedRow() const {
    // Asks for the selection, not the current index: a row can be current without being selected.
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TypeAheadListBox::clearSelectionState() {
    // Clearing the selection model drops the current index too, so the next arrow key finds no row
    // and goes to the first entry.
    selectionModel()->clear();
}

void TypeAheadListBox::selectRow(int row) {
    // Ignoring rows out of range lets search() ask for row 0 without checking for an empty list.
    if (row < 0 || row >= count())
        return;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// An empty text, as Backspace can leave it, selects the first row. Otherwise the first entry from
// the top that starts with the text wins, wherever the selection stands; without a match the
// selection stays and nothing is emitted.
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

// The row a navigation key moves to from row, as a single-column list box moves.
int TypeAheadListBox::navigationTarget(int key) {
    const int last = count() - 1;
    // The current row stands in when nothing is selected; with neither, row is -1 and the arrow
    // keys go to row 0.
    const int row = selectedRow() >= 0 ? selectedRow() : currentRow();
    switch (key) {
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    case Qt::Key_Up:
    case Qt::Key_Left:
        return row < 0 ? 0 : std::max(0, row - 1);
    case Qt::Key_Down:
    case Qt::Key_Right:
        return row < 0 ? 0 : std::min(last, row + 1);
    default: {
        // A page from the first entry when nothing is selected yet.
        if (row < 0)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
        // moveCursor() works out the target from the view's current index, not from row, which is
        // why one is set above when there is none.
        const QModelIndex to =
            moveCursor(key == Qt::Key_PageUp ? MovePageUp : MovePageDown, Qt::NoModifier);
        return to.isValid() ? to.row() : std::max(0, row);
    }
    }
}

void TypeAheadListBox::keyPressEvent(QKeyEvent* event) {
    const qint64 now = m_clock.msecs();
    // Shift and the keypad flag are masked out, so capitals and keypad digits still count as typed
    // text.
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        search(m_typeAhead.backspace(now));
        return;
    }
    const QString text = event->text();
    if (mods == Qt::NoModifier && !text.isEmpty() && text.front().isPrint()) {
        for (const QChar c : text)
            m_typeAhead.type(c, now);
        // Searched once per event, after all its characters have been added.
        search(m_typeAhead.text());
        return;
    }
    // Every other key in the list still counts for the type-ahead interval.
    m_typeAhead.touch(now);
    if (isNavigationKey(event->key()) && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        // Ctrl changes nothing: a single-selection list box has no focus apart from the selection.
        if (count() > 0) {
            selectRow(navigationTarget(event->key()));
            emit userClicked();
        }
        return;
    }
    // Ctrl+Space would deselect; a single-selection list box never loses its selection by key.
    if (event->key() == Qt::Key_Space)
        return;
    QListWidget::keyPressEvent(event);
}

void TypeAheadListBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Other buttons only give the list the focus.
    if (event->button() != Qt::LeftButton || count() == 0)
        return;
    // A click below the last entry selects the last one, as a classic list box does.
    const QModelIndex index = indexAt(event->position().toPoint());
    selectRow(index.isValid() ? index.row() : count() - 1);
    emit userClicked();
}

void TypeAheadListBox::mouseMoveEvent(QMouseEvent* event) {
    // Swallowed so that moving with the button held does not drag the selection along, as
    // QListWidget would.
    event->accept();
}

void TypeAheadListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a quick pair arrives here instead of in mousePressEvent(), and counts as
    // a click like the first.
    mousePressEvent(event);
}
