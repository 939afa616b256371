/*
 * A table widget whose cells are edited under locks, drop-down lists and number formats, and whose
 * first rows and columns can stay in place while the rest scrolls. The delegate asks the grid
 * whether a cell opens, which editor it gets and how its text is stored or painted. Cursor moves
 * pass through one handler, where a hook can redirect or cancel them; a flag marks the grid's own
 * moves so that they bypass it. The fixed parts are further views on the same model, whose sizes,
 * hidden sections and merged ranges have to be copied from the grid whenever they change. The same
 * merge list and display formats feed the export to a styled sheet.
 */
#include "platform/edit_grid.h"

#include "platform/decimal.h"
#include "platform/strict_number.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace tarvex {

// Locked columns get no editor; number columns show what was typed in their form.
class EditGridDelegate : public QStyledItemDelegate {
public:
    explicit EditGridDelegate(EditGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // No editor means Qt does not open the cell, so this one test covers every edit trigger as
        // well as the grid's own calls to edit().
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
            // A length of 0 means no limit. A fixed list has no line edit to set it on, hence the
            // test for an editable one first.
            if (dropDown->second.editable && dropDown->second.maxLength > 0)
                list->lineEdit()->setMaxLength(dropDown->second.maxLength);
            return list;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // On a fixed list setCurrentText can merely select an item that is there, which is why
        // createEditor adds the cell's text to the items when it is missing.
        if (auto* list = qobject_cast<QComboBox*>(editor)) return list->setCurrentText(index.data().toString());
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            // A chosen or typed list text is stored as it stands, without the upper-casing and
            // number form applied to line edits below.
            model->setData(index, list->currentText(), Qt::EditRole);
            return;
        }
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box) return QStyledItemDelegate::setModelData(editor, model, index);
        const QString typed = grid_->upperCase_ ? box->text().toUpper() : box->text();
        // Upper-casing comes first and the column's number form second; what reaches the model is
        // the finished text, so "7" in a column of two decimals is stored as "7.00".
        model->setData(index, grid_->shownText(index.column(), typed), Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Changes the painted text alone: the model keeps its value, so "12.345" shown with two
        // places appears as 12.35 and is still 12.345 when edited or exported. Text that is no
        // number keeps its wording and its alignment. displayText() follows the same rule for
        // measuring, so the two must change together.
        const std::optional<int> decimals = grid_->displayDecimals(index.row(), index.column());
        if (!decimals) return;
        const std::optional<Decimal> number = Decimal::parse(option->text);
        if (!number) return;
        option->text = number->toText(*decimals);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    bool eventFilter(QObject* editor, QEvent* event) override {
        // An open editor sends events here while the grid is being destroyed: the grid is read for key presses
        // only, which come while it is whole.
        if (event->type() == QEvent::KeyPress && grid_->enterAsTab_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* widget = qobject_cast<QWidget*>(editor);
                // The text is committed before the editor is closed, since closing it alone would
                // drop what was typed. EditNextItem then moves on as Tab does, and returning true
                // keeps the base class from handling the same key again.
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
    // setItemDelegate does not take ownership, so the delegate is made a child of the grid, which
    // deletes it. The overlay views are later given this same delegate and so paint cells alike.
    setItemDelegate(new EditGridDelegate(this));
}

void EditGrid::setColumnChars(int column, int chars) {
    if (chars <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    // The width is that of `chars` zeros in the grid's font plus 8 pixels: ten characters at 7
    // pixels each give 78.
    setColumnWidth(column, fontMetrics().horizontalAdvance(QString(chars, QChar('0'))) + 8);
}

void EditGrid::setLocked(int column, bool locked) {
    if (locked) locked_.insert(column);
    else locked_.remove(column);
}

// This form is applied to typed text and changes what is stored; setDisplayFormat() changes what
// is painted and leaves the stored text alone.
void EditGrid::setNumberColumn(int column, int decimals) { decimals_[column] = decimals; }

// Locks are kept by row number, not with the cell items, so a lock belongs to a place in the grid
// and does not travel with a row.
void EditGrid::setRowLocked(int row, bool locked) {
    if (locked) lockedRows_.insert(row);
    else lockedRows_.remove(row);
}

void EditGrid::setCellLocked(int row, int column, bool locked) {
    if (locked) lockedCells_.insert({row, column});
    else lockedCells_.remove({row, column});
}

// One lock of any kind closes the cell, and the fixed rows are closed whatever the locks say. Both
// createEditor() and openCurrent() rely on this answer.
bool EditGrid::isCellOpen(int row, int column) const {
    return row >= fixedRows_ && !isLocked(column) && !isRowLocked(row) && !lockedCells_.contains({row, column});
}

void EditGrid::setDropDownColumn(int column, bool editable, const QStringList& items, int maxLength) {
    // A second call for the same column replaces its items, length and kind. Cells given a list by
    // setCellChoices() show that one instead.
    dropDowns_[column] = DropDown{editable, items, maxLength};
}

// The cell's own list lives with the cell, so that it moves with its row.
constexpr int kCellChoicesRole = Qt::UserRole + 101;
// The places of one cell, stored with its item like the list above; displayDecimals() reads it
// ahead of the column's format.
constexpr int kCellPlacesRole = Qt::UserRole + 102;

void EditGrid::setCellChoices(int row, int column, const QStringList& items) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        // A cell without an item has nowhere to keep data, so an empty item is put in first; the
        // grid owns it from then on.
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setData(kCellChoicesRole, items);
}

QStringList EditGrid::cellChoices(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // The test is for a stored value, not for a filled one: a cell given an empty list offers
    // nothing, rather than falling back to the column's items.
    if (cell && cell->data(kCellChoicesRole).isValid()) return cell->data(kCellChoicesRole).toStringList();
    const auto dropDown = dropDowns_.find(column);
    return dropDown == dropDowns_.end() ? QStringList{} : dropDown->second.items;
}

void EditGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex at = currentIndex();
    // Ctrl+Space is the keyboard's way to press a cell's button, as a double click is the mouse's.
    if (at.isValid() && isButtonColumn(at.column()) && event->key() == Qt::Key_Space &&
        (event->modifiers() & Qt::ControlModifier)) {
        emit cellButtonPressed(at.row(), at.column());
        return;
    }
    if (enterAsTab_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState) {
        // Enter is passed to the base class as a Tab key, so it moves the cursor by the same
        // rules. While an editor is open the delegate's event filter deals with Enter instead,
        // hence the test of the state above.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableWidget::keyPressEvent(&tab);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QString EditGrid::shownText(int column, const QString& typed) const {
    const auto format = decimals_.find(column);
    if (format == decimals_.end()) return typed;
    // Read as every box reads a number: "1e3" stays as typed, for the window to refuse.
    const std::optional<Decimal> number = ReadStrictNumber(typed, SignRule::Allowed);
    // The typed value really is rounded here, half away from zero: "12.345" in a column of two
    // decimals is stored as "12.35".
    return number ? number->toText(format->second) : typed;
}

QString EditGrid::text(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void EditGrid::setText(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(text);
        return;
    }
    // Put in holding its text: an empty cell put in first would tell the windows of the change twice, once empty.
    setItem(row, column, new QTableWidgetItem(text));
}

void EditGrid::resetRows(int rows) {
    // Rows taken away move the current cell; that is no move of the user's.
    moving_ = true;
    // The headings stay, but the items go, and with them each cell's own list, places and style.
    // The column settings and the locks are held by the grid and are not touched.
    clearContents();
    clearSpans();
    // Has to be emptied together with the spans: refreshFixedView() sets the overlays' spans from
    // this list and would bring the old ranges back.
    merges_.clear();
    setRowCount(rows);
    moving_ = false;
    // Comes after the new row count, since it walks the rows to decide which ones each overlay
    // hides and how high they are.
    refreshFixedView();
}

void EditGrid::appendRow(const QStringList& cells) {
    const int row = rowCount();
    moving_ = true;
    // Inserting may touch the current cell, so it is marked as the grid's own move and the hook is
    // not asked.
    insertRow(row);
    moving_ = false;
    // Cells beyond the last column are dropped; columns without a text get no item and read as
    // empty.
    for (int column = 0; column < cells.size() && column < columnCount(); ++column) setText(row, column, cells[column]);
}

void EditGrid::setActiveCell(int row, int column) {
    // A place outside the grid is ignored and the cursor stays where it is.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    moving_ = true;
    setCurrentCell(row, column);
    moving_ = false;
    // currentChanged() returns early while moving_ is set, so it has not opened the cell, and this
    // call does it in edit mode.
    openCurrent();
}

void EditGrid::openCurrent() {
    if (!editMode_ || !currentIndex().isValid() || !isCellOpen(currentIndex().row(), currentIndex().column())) return;
    // A cell already being edited is left alone, so a second call does not ask Qt to open it
    // again.
    if (state() == QAbstractItemView::EditingState) return;
    edit(currentIndex());
}

void EditGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    // The grid's own moves, the first cell ever made current and a cursor that vanishes are no
    // moves from one cell to another: no hook runs, rowLeft is not sent and no editor opens.
    if (moving_ || !previous.isValid() || !current.isValid()) return;
    CellMove move{previous.row(), previous.column(), current.row(), current.column()};
    // The hook gets the planned move and may change its target or cancel it. Going from row 2,
    // column 1 to row 3 with the target set to row 2, column 3 ends in column 3 of the same row,
    // and rowLeft is not sent.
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
        // Qt has already made the new cell current by now, so another target needs a second move.
        // Without the flag that move would come back into this method and run the hook again.
        moving_ = true;
        setCurrentCell(move.toRow, move.toColumn);
        moving_ = false;
    }
    // Sent after the cursor has settled and judged by the final target, so a cancelled move does
    // not report its row as left.
    if (move.toRow != previous.row()) emit rowLeft(previous.row());
    openCurrent();
}

void EditGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && isButtonColumn(at.column())) {
        // The clicked cell is made current before the signal goes out. The signal names the
        // clicked cell even if the leave hook sends the cursor elsewhere, and the base class,
        // which would open an editor on a double click, is not called.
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
            // Sent when the focus comes by Tab, mouse or shortcut. Focus that returns from a
            // closed popup or a reactivated window, or is set by the program with Qt's default
            // reason, is passed over.
            emit focusEntered();
            break;
        default:
            break;
    }
}

namespace {

// An item is made on demand because QTableWidget returns null for a cell that was never filled,
// and fonts or data need an item to hold them. The grid takes ownership of it.
QTableWidgetItem* cellItem(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* cell = grid->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        grid->setItem(row, column, cell);
    }
    return cell;
}

// Hides or shows a view's rows with its row header unpainted meanwhile: a painted header works out each changed
// section's place on the screen, a pass over every row, so row by row it was quadratic in the grid's rows. A
// header already unpainted (the grid's own updates held) is left to its grid.
template <typename Change>
void changeRowsUnpainted(QTableView* view, Change change) {
    QHeaderView* rows = view->verticalHeader();
    if (!rows->updatesEnabled()) return change();
    rows->setUpdatesEnabled(false);
    change();
    rows->setUpdatesEnabled(true);
}

}  // namespace

QTableView* EditGrid::overlayView(const QString& suffix) {
    // A second view of the same cells over a part of this one.
    auto* view = new QTableView(this);
    view->setObjectName(objectName() + suffix);
    // With the model shared, texts and styles need no copying. Widths, heights, hidden sections
    // and spans belong to each view and have to be carried over, partly by the connections below
    // and partly by refreshFixedView().
    view->setModel(model());
    view->setItemDelegate(itemDelegate());
    // Without focus, editing and selection the overlay is a picture of its cells, and the keyboard
    // stays with the grid.
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    // The view is named as the connection's context, so the connection ends when the view does.
    connect(horizontalHeader(), &QHeaderView::sectionResized, view,
            [view](int column, int, int width) { view->setColumnWidth(column, width); });
    connect(verticalHeader(), &QHeaderView::sectionResized, view,
            [view](int row, int, int height) { view->setRowHeight(row, height); });
    connect(model(), &QAbstractItemModel::rowsInserted, view, [this, view](const QModelIndex&, int first, int last) {
        // The comparison is made when rows arrive, because the member is not yet assigned while
        // overlayView() is still running for that view.
        if (view == fixedColumnsView_) return;  // every row of the fixed columns is shown
        changeRowsUnpainted(view, [&] {
            // A new row would otherwise show up in the views that hold the fixed rows: with two
            // fixed rows, appended row 10 is hidden there at once, without a full refresh.
            for (int row = first; row <= last; ++row) view->setRowHidden(row, row >= fixedRows_);
        });
    });
    return view;
}

void EditGrid::setUpFixedViews() {
    // Each overlay is made once and kept; setting the count back to 0 hides it, and a later count
    // uses it again without connecting everything twice.
    if (!fixedView_ && fixedRows_ > 0) {
        fixedView_ = overlayView(QStringLiteral("_fixedRows"));
        // scrollTo() shifts the scroll bar by a height in pixels, which is right when the bar
        // counts pixels and wrong when it counts rows. The columns need the same below.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int) {
            // The height of the fixed rows sets the size of the overlay, so a change to one of
            // them lays the overlays out anew; other rows do not affect it.
            if (row < fixedRows_) updateGeometries();
        });
        // The fixed rows follow the grid sideways but not up or down; for the fixed columns it is
        // the other way round, and the corner follows neither.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, fixedView_->horizontalScrollBar(), &QScrollBar::setValue);
    }
    if (!fixedColumnsView_ && fixedColumns_ > 0) {
        fixedColumnsView_ = overlayView(QStringLiteral("_fixedColumns"));
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
            if (column < fixedColumns_) updateGeometries();
        });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, fixedColumnsView_->verticalScrollBar(), &QScrollBar::setValue);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &EditGrid::showFixedColumns);
    }
    // Asked on each call, so the corner appears with the second of the two settings, whichever
    // comes first.
    if (!fixedCornerView_ && fixedRows_ > 0 && fixedColumns_ > 0) fixedCornerView_ = overlayView(QStringLiteral("_fixedCorner"));
    // The corner over the fixed rows, and they over the fixed columns.
    if (fixedColumnsView_) fixedColumnsView_->raise();
    if (fixedView_) fixedView_->raise();
    if (fixedCornerView_) fixedCornerView_->raise();
}

void EditGrid::setFixedRows(int rows) {
    // A negative count is taken as none. The count also closes these rows to editing, through
    // isCellOpen().
    fixedRows_ = std::max(rows, 0);
    setUpFixedViews();
    refreshFixedView();
}

void EditGrid::setFixedColumns(int columns) {
    fixedColumns_ = std::max(columns, 0);
    setUpFixedViews();
    refreshFixedView();
}

void EditGrid::refreshFixedView() {
    // Which rows and columns each view keeps; the others it hides.
    const auto refresh = [this](QTableView* view, bool fixedRowsOnly, bool fixedColumnsOnly) {
        if (!view) return;
        // The two views that hold fixed columns are shown or hidden by showFixedColumns(), which
        // depends on scrolling and runs at the end through updateGeometries().
        if (!fixedColumnsOnly) view->setVisible(fixedRows_ > 0);
        view->setHorizontalScrollMode(horizontalScrollMode());
        view->setVerticalScrollMode(verticalScrollMode());
        view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        changeRowsUnpainted(view, [&] {
            for (int row = 0; row < rowCount(); ++row) {
                // Where the fixed rows are kept, a row's place alone decides; the view of the
                // fixed columns hides the rows the grid hides.
                const bool hidden = fixedRowsOnly ? row >= fixedRows_ : isRowHidden(row);
                // Rows already in the right state are skipped, which matters in a long grid
                // refreshed often.
                if (view->isRowHidden(row) != hidden) view->setRowHidden(row, hidden);
                if (!hidden && view->rowHeight(row) != rowHeight(row)) view->setRowHeight(row, rowHeight(row));
            }
        });
        for (int column = 0; column < columnCount(); ++column) {
            view->setColumnHidden(column, isColumnHidden(column) || (fixedColumnsOnly && column >= fixedColumns_));
            view->setColumnWidth(column, columnWidth(column));
        }
        // Spans are set anew from the list of merges. A range is taken when its first cell lies in
        // the fixed part, since Qt draws a span from that cell.
        view->clearSpans();
        for (const SheetMerge& m : merges_)
            if ((!fixedRowsOnly || m.row < fixedRows_) && (!fixedColumnsOnly || m.column < fixedColumns_))
                view->setSpan(m.row, m.column, m.lastRow - m.row + 1, m.lastColumn - m.column + 1);
    };
    refresh(fixedView_, true, false);
    refresh(fixedColumnsView_, false, true);
    refresh(fixedCornerView_, true, true);
    updateGeometries();
}

void EditGrid::showFixedColumns() {
    // Unscrolled, the grid shows its first columns where they are, ranges running past them whole; the views over
    // them, which cut such a range at their edge, come only when the other columns scroll.
    const bool scrolled = fixedColumns_ > 0 && horizontalScrollBar()->value() > 0;
    if (fixedColumnsView_) fixedColumnsView_->setVisible(scrolled);
    // With no sideways scrolling the view of the fixed rows covers the corner by itself, as it
    // holds all the shown columns.
    if (fixedCornerView_) fixedCornerView_->setVisible(scrolled && fixedRows_ > 0);
}

int EditGrid::fixedHeight() const {
    int height = 0;
    // The grid may hold fewer rows than are fixed, for instance after resetRows(0), so both limits
    // apply. Three fixed rows of 20, 20 and 30 pixels give 70.
    for (int row = 0; row < fixedRows_ && row < rowCount(); ++row) height += rowHeight(row);
    return height;
}

int EditGrid::fixedWidth() const {
    int width = 0;
    for (int column = 0; column < fixedColumns_ && column < columnCount(); ++column)
        if (!isColumnHidden(column)) width += columnWidth(column);
    return width;
}

void EditGrid::updateGeometries() {
    // The base class goes first because it settles the viewport and the scroll bars, which are
    // read just below.
    QTableWidget::updateGeometries();
    const QRect area = viewport()->geometry();
    // Cut to the viewport, so that an overlay does not spread over the scroll bars or past the
    // edge of a small window.
    const int height = std::min(fixedHeight(), area.height());
    const int width = std::min(fixedWidth(), area.width());
    if (fixedView_) {
        fixedView_->setGeometry(area.left(), area.top(), area.width(), height);
        // Copied after the overlay has its new size: a scroll bar clamps a value to its range, and
        // the range depends on that size.
        fixedView_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
    if (fixedColumnsView_) {
        fixedColumnsView_->setGeometry(area.left(), area.top(), width, area.height());
        fixedColumnsView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
    if (fixedCornerView_) fixedCornerView_->setGeometry(area.left(), area.top(), width, height);
    showFixedColumns();
}

void EditGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The base class knows nothing of the overlays and counts a cell beneath them as visible, so
    // the rest is corrected afterwards.
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid()) return;
    // A cell that came to rest under the fixed rows or columns is brought out below or beside them.
    if (fixedRows_ > 0 && index.row() >= fixedRows_) {
        // With 60 pixels of fixed rows and a cell whose top is at 40, 20 pixels are covered and
        // the bar goes back by 20. A cell that is itself in the fixed rows needs no correction.
        const int hidden = fixedHeight() - visualRect(index).top();
        if (hidden > 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - hidden);
    }
    if (fixedColumns_ > 0 && index.column() >= fixedColumns_) {
        const int hidden = fixedWidth() - visualRect(index).left();
        if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
    }
}

void EditGrid::mergeCells(int row, int column, int lastRow, int lastColumn) {
    // A range that starts in the same cell replaces the older one, so the list holds one entry for
    // each first cell.
    std::erase_if(merges_, [&](const SheetMerge& m) { return m.row == row && m.column == column; });
    // The last row and column are included: rows 2 to 4 make a span of three.
    setSpan(row, column, lastRow - row + 1, lastColumn - column + 1);
    // The list is the grid's own record of its ranges; refreshFixedView() and toSheet() go through
    // it.
    merges_.push_back(SheetMerge{row, column, lastRow, lastColumn});
    const bool inFixedRows = row < fixedRows_, inFixedColumns = column < fixedColumns_;
    for (QTableView* view : {inFixedRows ? fixedView_ : nullptr, inFixedColumns ? fixedColumnsView_ : nullptr,
                             inFixedRows && inFixedColumns ? fixedCornerView_ : nullptr})
        if (view) view->setSpan(row, column, lastRow - row + 1, lastColumn - column + 1);
}

void EditGrid::setCellStyle(int row, int column, const CellStyle& style) {
    QTableWidgetItem* cell = cellItem(this, row, column);
    // The font starts from the one the cell has, so its family and size are kept and the weight
    // alone changes.
    QFont font = cell->font();
    font.setBold(style.bold);
    cell->setFont(font);
    if (style.colour.isValid()) cell->setForeground(style.colour);
    else cell->setData(Qt::ForegroundRole, QVariant());
}

EditGrid::CellStyle EditGrid::cellStyle(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    if (!cell) return {};
    const QVariant colour = cell->data(Qt::ForegroundRole);
    // The stored value is tested first: a cell without a colour would give a default brush, whose
    // black could not be told from a black that was set.
    return CellStyle{cell->font().bold(), colour.isValid() ? cell->foreground().color() : QColor()};
}

void EditGrid::setDisplayFormat(int column, int decimals) {
    if (decimals < 0) displayFormats_.erase(column);
    else displayFormats_[column] = decimals;
    // No cell data changes here, so nothing else would cause the viewport to repaint.
    viewport()->update();
}

void EditGrid::setCellDisplayFormat(int row, int column, int decimals) {
    cellItem(this, row, column)->setData(kCellPlacesRole, decimals);
}

std::optional<int> EditGrid::displayDecimals(int row, int column) const {
    if (const QTableWidgetItem* cell = item(row, column)) {
        const QVariant own = cell->data(kCellPlacesRole);
        if (own.isValid()) {
            // A cell's own setting goes before the column's. The value kAsWritten is no count of
            // places but asks for as many as the number itself needs.
            if (own.toInt() != kAsWritten) return own.toInt();
            const std::optional<Decimal> number = Decimal::parse(cell->text());
            const QString written = number ? number->toExactText() : QString();
            const qsizetype point = written.indexOf('.');
            // "12.50" is exactly "12.5", four characters with the point at index 2, which gives
            // one place. A text that is no number ends up at 0, and the callers then show it
            // unchanged because they parse it themselves.
            return point < 0 ? 0 : static_cast<int>(written.size() - point - 1);
        }
    }
    const auto format = displayFormats_.find(column);
    if (format == displayFormats_.end()) return std::nullopt;
    return format->second;
}

QString EditGrid::displayText(int row, int column) const {
    const QString stored = text(row, column);
    const std::optional<int> decimals = displayDecimals(row, column);
    if (!decimals) return stored;
    const std::optional<Decimal> number = Decimal::parse(stored);
    return number ? number->toText(*decimals) : stored;
}

void EditGrid::fitColumn(int column) {
    // Qt counts a merged range's text in its first column; the range spreads over its columns instead.
    const QFontMetrics plain(font());
    // A long grid holds a few fonts and many repeated texts: each text is measured once in each font, since
    // measuring is what a fit of a hundred thousand rows spent its time on.
    struct Measured {
        QFont font;
        QFontMetrics metrics;
        QHash<QString, int> widths;
    };
    std::vector<Measured> fonts;
    int widest = 0;
    for (int row = 0; row < rowCount(); ++row) {
        // The test covers ranges over several rows too, so a long merged title does not widen the
        // column.
        if (columnSpan(row, column) > 1 || rowSpan(row, column) > 1) continue;
        const QTableWidgetItem* cell = item(row, column);
        if (!cell) continue;
        const QFont font = cell->font();
        auto measured = std::find_if(fonts.begin(), fonts.end(), [&](const Measured& m) { return m.font == font; });
        // Adding a font can move the whole vector, so the iterator returned by insert is the one
        // used from here on.
        if (measured == fonts.end()) measured = fonts.insert(fonts.end(), Measured{font, QFontMetrics(font), {}});
        const QString text = displayText(row, column);
        auto width = measured->widths.constFind(text);
        // Looked up by the shown text, so repeated values and numbers that round alike share one
        // measurement.
        if (width == measured->widths.constEnd())
            width = measured->widths.insert(text, measured->metrics.horizontalAdvance(text));
        widest = std::max(widest, *width);
    }
    if (!horizontalHeader()->isHidden() && horizontalHeaderItem(column))
        widest = std::max(widest, plain.horizontalAdvance(horizontalHeaderItem(column)->text()));
    // The text is given the style's margin on both sides and 8 pixels more: a widest text of 60
    // with a margin of 3 makes 74.
    setColumnWidth(column, widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8);
}

StyledSheet EditGrid::toSheet(const QList<int>& wanted) const {
    QList<int> columns = wanted;
    // An empty list means the columns now visible. A list that is given is taken as it is, in its
    // own order, and may name hidden columns.
    if (columns.isEmpty())
        for (int column = 0; column < columnCount(); ++column)
            if (!isColumnHidden(column)) columns.append(column);
    StyledSheet sheet;
    // Sheet widths are counted in characters, so pixels are divided by the width of a zero; the
    // lower limit of 1 keeps the division defined.
    const double charWidth = std::max(1, fontMetrics().horizontalAdvance(QChar('0')));
    for (int column : columns) sheet.columnWidths.push_back(columnWidth(column) / charWidth);

    const bool withHeader = !horizontalHeader()->isHidden();
    if (withHeader) {
        std::vector<SheetCell> header;
        for (int column : columns) {
            const QTableWidgetItem* heading = horizontalHeaderItem(column);
            header.push_back(SheetCell{.text = heading ? heading->text() : QString(), .bold = true});
        }
        sheet.rows.push_back(std::move(header));
    }
    const auto sheetCell = [this](int row, int column) {
        SheetCell cell;
        cell.text = text(row, column);
        const CellStyle style = cellStyle(row, column);
        cell.bold = style.bold;
        // The sheet's colour is red, green and blue without the alpha part; -1 means none was set.
        cell.colour = style.colour.isValid() ? static_cast<int>(style.colour.rgb() & 0xFFFFFF) : -1;
        if (const std::optional<int> decimals = displayDecimals(row, column)) {
            if (const std::optional<Decimal> number = Decimal::parse(cell.text)) {
                // A cell becomes a number when it has a display format and its text parses. The
                // sheet then gets the exact value with the places beside it, so rounding stays a
                // matter of display; digits without a format go out as text.
                cell.number = true;
                cell.decimals = *decimals;
                cell.text = number->toExactText();
            }
        }
        return cell;
    };
    // The heading row moves every grid row down by one in the sheet, and the ranges below must
    // follow.
    const int offset = withHeader ? 1 : 0;
    for (int row = 0; row < rowCount(); ++row) {
        std::vector<SheetCell> cells;
        for (int column : columns) cells.push_back(sheetCell(row, column));
        sheet.rows.push_back(std::move(cells));
    }
    // A range keeps the exported columns it covers; one that covers a single cell is no range in the sheet.
    for (const SheetMerge& m : merges_) {
        // Passes over a range whose row no longer exists, or whose recorded width is not the span
        // the grid has now.
        if (m.row >= rowCount() || columnSpan(m.row, m.column) != m.lastColumn - m.column + 1) continue;
        const int last = std::min(m.lastRow, rowCount() - 1);
        int first = -1, final = -1;
        for (int i = 0; i < columns.size(); ++i) {
            // Finds the range's first and last place among the exported columns: with columns 0, 2
            // and 3 exported, a range over columns 1 to 3 runs from place 1 to place 2.
            if (columns[i] < m.column || columns[i] > m.lastColumn) continue;
            if (first < 0) first = i;
            final = i;
        }
        if (first < 0) continue;
        // The range's text and style live in its first cell, which may be a column left out.
        sheet.rows[m.row + offset][first] = sheetCell(m.row, m.column);
        // The text has been moved already, so a range shrunk to one cell loses nothing by not
        // being merged.
        if (first == final && last == m.row) continue;
        sheet.merges.push_back(SheetMerge{m.row + offset, first, last + offset, final});
    }
    return sheet;
}

}  // namespace tarvex
