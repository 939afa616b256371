/*
 * Builds a modal picker from a layout description and returns the cells of the chosen row. The
 * constructor makes the controls but lists nothing, because listRows is virtual and the derived
 * class does not exist yet at that point; the derived constructor calls ready() to fill the grid.
 * After that a search change goes through refill(), and a click or a picking Enter goes through
 * cellClicked(), which stores choice_ and accepts the dialog so that run() can return it.
 */
#include "common/pick_list_window.h"

#include "platform/db.h"
#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

QStringList pickHeadingsOf(const std::vector<PickColumn>& columns) {
    QStringList out;
    for (const PickColumn& c : columns) out << c.heading;
    return out;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

PickList::PickList(Session& s, PickListLayout layout, QWidget* parent)
    : QDialog(parent), s_(s), layout_(std::move(layout)) {
    setObjectName(layout_.windowName);
    setWindowTitle(layout_.caption);

    auto* box = new QVBoxLayout(this);
    top_ = new QHBoxLayout;
    if (!layout_.searchLabel.isEmpty()) {
        auto* label = new QLabel(layout_.searchLabel, this);
        label->setObjectName("Label1");
        search_ = textBox(this, layout_.searchName, layout_.searchMaxLength);
        if (layout_.searchUpperCase) TypeUpperCase(search_);
        label->setBuddy(search_);
        top_->addWidget(label);
        top_->addWidget(search_, 1);
        // searched_ is not reset, so a box typed in and then cleared passes an empty text to
        // listRows, not nullopt.
        connect(search_, &QLineEdit::textChanged, this, [this] {
            searched_ = true;
            refill();
        });
    }
    if (!search_) top_->addStretch(1);
    switch (layout_.close) {
    case PickClose::Picture:
        close_ = pictureButton(this, "Command1", QStyle::SP_DialogCloseButton, "Close");
        break;
    case PickClose::Caption: close_ = captionButton(this, "Command1", layout_.closeCaption); break;
    case PickClose::None: break;
    }
    if (close_) {
        top_->addWidget(close_);
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    }
    box->addLayout(top_);

    grid_ = pickGrid(this, layout_.gridName, pickHeadingsOf(layout_.columns));
    for (int c = 0; c < static_cast<int>(layout_.columns.size()); ++c)
        if (layout_.columns[c].twips > 0) grid_->setColumnWidth(c, twips(layout_.columns[c].twips));
    box->addWidget(grid_, 1);
    connect(grid_, &QTableWidget::cellClicked, this, &PickList::cellClicked);
    grid_->installEventFilter(this);
}

// The close button, when there is one, is the last item of the row: with label, box and button
// count() is 3, and the control goes in at index 2, just before the button. Without a button it
// goes to the end.
void PickList::addBesideSearch(QWidget* control) { top_->insertWidget(top_->count() - (close_ ? 1 : 0), control); }

void PickList::ready() {
    refill();
    EnterAsTabFilter::installOn(this);
    // The search box and the close button may both be absent from a layout; the pointer is then
    // null and the focus is left as Qt sets it.
    QWidget* first = layout_.focus == PickFocus::Grid    ? static_cast<QWidget*>(grid_)
                     : layout_.focus == PickFocus::Close ? static_cast<QWidget*>(close_)
                                                         : static_cast<QWidget*>(search_);
    if (first) first->setFocus(Qt::OtherFocusReason);
}

bool PickList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && layout_.enterPicks && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event)->key())) {
        // With no current cell the row is -1 and cellClicked ignores it. Under PickBy::OneColumn
        // the current cell must be in pickColumn, as for a click. The key is consumed either way.
        cellClicked(grid_->currentRow(), grid_->currentColumn());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PickList::refill() {
    // Emptied before the read, so a failed query leaves an empty list and not rows that no longer
    // match the search text.
    grid_->clearContents();
    grid_->setRowCount(0);
    std::vector<QStringList> rows;
    try {
        rows = listRows(searched_ && search_ ? std::optional(search_->text()) : std::nullopt);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // The grid may be given more rows than were read; the loops fill only those read, and texts
    // beyond the grid's columns are dropped.
    grid_->setRowCount(gridRowCount(static_cast<int>(rows.size())));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size() && c < grid_->columnCount(); ++c) setCell(grid_, r, c, rows[r][c]);
}

void PickList::cellClicked(int row, int column) {
    if (layout_.pickBy == PickBy::Nothing) return;
    if (layout_.pickBy == PickBy::OneColumn && column != layout_.pickColumn) return;
    // Rejects the -1 that stands for no current row. A padding row passes this test and is chosen
    // with blank cells.
    if (row < 0 || row >= grid_->rowCount()) return;
    QStringList cells;
    for (int c = 0; c < grid_->columnCount(); ++c) cells << cellText(grid_, row, c);
    choice_ = cells;
    accept();
}

std::optional<QStringList> PickList::run() {
    // Cleared first, so a picker that is run again cannot hand back the row of its earlier run.
    choice_.reset();
    if (s_.ui().runModal(*this) != QDialog::Accepted) return std::nullopt;
    return choice_;
}

}  // namespace tarvex
