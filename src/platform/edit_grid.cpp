#include "platform/edit_grid.h"

#include "platform/decimal.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace tarvex {

// Locked columns get no editor; number columns show what was typed in their form.
class EditGridDelegate : public QStyledItemDelegate {
public:
    explicit EditGridDelegate(EditGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!grid_->isCellOpen(index.row(), index.column())) return nullptr;
        const auto dropDown = grid_->dropDowns_.find(index.column());
        if (dropDown != grid_->dropDowns_.end()) {
            auto* list = new QComboBox(parent);
            list->setEditable(dropDown->second.editable);
            QStringList items = grid_->cellChoices(index.row(), index.column());
            const QString current = index.data().toString();
            // A fixed list still shows the text the cell holds.
            if (!dropDown->second.editable && !current.isEmpty() && !items.contains(current)) items.prepend(current);
            list->addItems(items);
            if (dropDown->second.editable && dropDown->second.maxLength > 0)
                list->lineEdit()->setMaxLength(dropDown->second.maxLength);
            return list;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) return list->setCurrentText(index.data().toString());
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, list->currentText(), Qt::EditRole);
            return;
        }
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box) return QStyledItemDelegate::setModelData(editor, model, index);
        const QString typed = grid_->upperCase_ ? box->text().toUpper() : box->text();
        model->setData(index, grid_->shownText(index.column(), typed), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (grid_->enterAsTab_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* widget = qobject_cast<QWidget*>(editor);
                emit commitData(widget);
                emit closeEditor(widget, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    EditGrid* grid_;
};

EditGrid::EditGrid(QWidget* parent, const QString& name, const QStringList& headings) : QTableWidget(parent) {
    setObjectName(name);
    setColumnCount(static_cast<int>(headings.size()));
    setHorizontalHeaderLabels(headings);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving the cursor opens a cell only in edit mode.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new EditGridDelegate(this));
}

void EditGrid::setColumnChars(int column, int chars) {
    if (chars <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, fontMetrics().horizontalAdvance(QString(chars, QChar('0'))) + 8);
}

void EditGrid::setLocked(int column, bool locked) {
    if (locked) locked_.insert(column);
    else locked_.remove(column);
}

void EditGrid::setNumberColumn(int column, int decimals) { decimals_[column] = decimals; }

void EditGrid::setRowLocked(int row, bool locked) {
    if (locked) lockedRows_.insert(row);
    else lockedRows_.remove(row);
}

void EditGrid::setCellLocked(int row, int column, bool locked) {
    if (locked) lockedCells_.insert({row, column});
    else lockedCells_.remove({row, column});
}

bool EditGrid::isCellOpen(int row, int column) const {
    return !isLocked(column) && !isRowLocked(row) && !lockedCells_.contains({row, column});
}

void EditGrid::setDropDownColumn(int column, bool editable, const QStringList& items, int maxLength) {
    dropDowns_[column] = DropDown{editable, items, maxLength};
}

// The cell's own list lives with the cell, so that it moves with its row.
constexpr int kCellChoicesRole = Qt::UserRole + 101;

void EditGrid::setCellChoices(int row, int column, const QStringList& items) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setData(kCellChoicesRole, items);
}

QStringList EditGrid::cellChoices(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    if (cell && cell->data(kCellChoicesRole).isValid()) return cell->data(kCellChoicesRole).toStringList();
    const auto dropDown = dropDowns_.find(column);
    return dropDown == dropDowns_.end() ? QStringList{} : dropDown->second.items;
}

void EditGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex at = currentIndex();
    if (at.isValid() && isButtonColumn(at.column()) && event->key() == Qt::Key_Space &&
        (event->modifiers() & Qt::ControlModifier)) {
        emit cellButtonPressed(at.row(), at.column());
        return;
    }
    if (enterAsTab_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableWidget::keyPressEvent(&tab);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QString EditGrid::shownText(int column, const QString& typed) const {
    const auto format = decimals_.find(column);
    if (format == decimals_.end()) return typed;
    const std::optional<Decimal> number = Decimal::parse(typed);
    return number ? number->toText(format->second) : typed;
}

QString EditGrid::text(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void EditGrid::setText(int row, int column, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
}

void EditGrid::resetRows(int rows) {
    // Rows taken away move the current cell; that is no move of the user's.
    moving_ = true;
    clearContents();
    setRowCount(rows);
    moving_ = false;
}

void EditGrid::appendRow(const QStringList& cells) {
    const int row = rowCount();
    moving_ = true;
    insertRow(row);
    moving_ = false;
    for (int column = 0; column < cells.size() && column < columnCount(); ++column) setText(row, column, cells[column]);
}

void EditGrid::setActiveCell(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    moving_ = true;
    setCurrentCell(row, column);
    moving_ = false;
    openCurrent();
}

void EditGrid::openCurrent() {
    if (!editMode_ || !currentIndex().isValid() || !isCellOpen(currentIndex().row(), currentIndex().column())) return;
    if (state() == QAbstractItemView::EditingState) return;
    edit(currentIndex());
}

void EditGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (moving_ || !previous.isValid() || !current.isValid()) return;
    CellMove move{previous.row(), previous.column(), current.row(), current.column()};
    if (leaveCell_) leaveCell_(move);
    if (move.cancel) {
        move.toRow = previous.row();
        move.toColumn = previous.column();
    }
    // A target outside the grid keeps the cursor where it was.
    if (move.toRow < 0 || move.toRow >= rowCount() || move.toColumn < 0 || move.toColumn >= columnCount()) {
        move.toRow = previous.row();
        move.toColumn = previous.column();
    }
    if (move.toRow != current.row() || move.toColumn != current.column()) {
        moving_ = true;
        setCurrentCell(move.toRow, move.toColumn);
        moving_ = false;
    }
    if (move.toRow != previous.row()) emit rowLeft(previous.row());
    openCurrent();
}

void EditGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && isButtonColumn(at.column())) {
        setCurrentIndex(at);
        emit cellButtonPressed(at.row(), at.column());
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void EditGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            emit focusEntered();
            break;
        default:
            break;
    }
}

}  // namespace tarvex
