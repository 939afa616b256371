/*
 * Builds three dialogs: one runs the ticked index and statistics steps, one lists the day tasks of
 * an exchange between two dates, and one shows a fixed table of changes laid out like a
 * spreadsheet. The constructors make and place the widgets, then connect the buttons, and the
 * handlers read those widgets back when they run. The database work itself is done by
 * runDataTuning and DayTasks, which report failure by DbError; the handlers turn that into a
 * message. The first two dialogs keep a reference to the Session, which has to outlive them.
 * Positions and sizes are mostly written in twips and pass through px.
 */
#include "schema/maintenance_window.h"

#include "common/controls_window.h"
#include "platform/session.h"
#include "common/master_form_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "schema/daily_tasks.h"
#include "schema/data_tuning.h"
#include "schema/recent_changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// A twip is 1/1440 inch, so 15 of them make a pixel at 96 dpi.
constexpr int kMaintenanceTwipsPerPixel = 15;

// Integer division drops the remainder: 9165 twips give 611 pixels, 13000 give 866.
int px(int twips) { return twips / kMaintenanceTwipsPerPixel; }

// The parent owns the label, so a caller that only places it need not keep the pointer.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A text longer than its cell runs on into the empty cells to its right, as in a spreadsheet. Each cell draws
// its own share of the text that overflows into it, so a cell repainted alone still shows it; a filled cell
// cuts the text off at its edge.
class OverflowDelegate : public QStyledItemDelegate {
public:
    explicit OverflowDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The standard drawing runs first with the text emptied, so background, selection and
        // focus look as usual and the text is not drawn twice.
        QStyleOptionViewItem blank = option;
        initStyleOption(&blank, index);
        blank.text.clear();
        QStyle* style = view_->style();
        style->drawControl(QStyle::CE_ItemViewItem, &blank, painter, view_);

        const QModelIndex source = overflowSource(index);
        if (!source.isValid()) return;
        const QString text = source.data(Qt::DisplayRole).toString();
        // The text's rectangle starts at the source cell and ends at this cell's right edge, so
        // each cell draws from the same origin and the shares join up. With columns 100 pixels
        // wide, text from column 0 seen in column 2 is laid out over 0 to 299 and clipped to 200
        // to 299.
        QRect from = view_->visualRect(source);
        from.setRight(option.rect.right());
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        // This cell's own selection picks the colour, not the source's, so overflowing text stays
        // readable where only part of its run is selected.
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(from.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text);
        painter->restore();
    }

private:
    // A cell that was given no item has no display data and counts as empty too, so text may run
    // across it.
    static bool empty(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString().isEmpty(); }

    // The cell whose text shows in this one: itself when filled, else the nearest filled cell to the left with
    // only empty cells between.
    QModelIndex overflowSource(const QModelIndex& index) const {
        if (!empty(index)) return index;
        // The nearest filled cell stops the search even if its text is too short to reach this
        // far. With none to the left the index returned is invalid, and paint leaves the cell
        // blank.
        for (int column = index.column() - 1; column >= 0; --column) {
            const QModelIndex left = index.sibling(index.row(), column);
            if (!empty(left)) return left;
        }
        return {};
    }

    QTableView* view_;
};

}  // namespace

// ---- Data Tuning

DataTuning::DataTuning(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("DataTuning");
    setWindowTitle("Data Tuning");

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* statusRow = new QHBoxLayout;
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    Text1->setMinimumWidth(480);
    auto* label1 = label(this, "Label1", "Status");
    label1->setBuddy(Text1);
    statusRow->addWidget(label1);
    statusRow->addWidget(Text1, 1);
    layout->addLayout(statusRow);

    auto* boxes = new QGridLayout;
    Check1 = checkBox(this, "Check1", "Indexing on Partytrn");
    Check2 = checkBox(this, "Check2", "Indexing on Cobill");
    Check3 = checkBox(this, "Check3", "Indexing on Costocktrn");
    Check4 = checkBox(this, "Check4", "Indexing on Cotrnmast");
    Check5 = checkBox(this, "Check5", "Analyze tables");
    boxes->addWidget(Check1, 0, 0);
    boxes->addWidget(Check2, 1, 0);
    boxes->addWidget(Check3, 2, 0);
    boxes->addWidget(Check4, 3, 0);
    boxes->addWidget(Check5, 0, 1);
    layout->addLayout(boxes);

    connect(Command1, &QPushButton::clicked, this, &DataTuning::Proceed);
    // F9 works through the same slot as the button, so both start the run alike.
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &DataTuning::Proceed);
    // The cancel button: Esc closes the dialog through reject as well.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void DataTuning::Proceed() {
    TuningChoice choice;
    choice.partytrn = Check1->isChecked();
    choice.cobill = Check2->isChecked();
    choice.costocktrn = Check3->isChecked();
    choice.cotrnmast = Check4->isChecked();
    choice.analyze = Check5->isChecked();
    s_.ui().setBusy(true);
    try {
        // The run holds the window's thread, so no paint event is handled until it ends; repaint
        // draws the status at once, before the step it names starts.
        runDataTuning(s_, choice, [this](const QString& status) {
            Text1->setText(status);
            Text1->repaint();
        });
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().setBusy(false);
    s_.ui().message("Data Tuned Successfully", "Message", MsgIcon::Information);
}

// ---- Daily Task Check List

dlytask::dlytask(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("dlytask");
    setWindowTitle("Daily Task Check List");
    resize(px(9165), px(5685));

    constexpr int kRowHeight = 24;
    label(this, "Label3", "Exchange")->setGeometry(px(360), px(240), px(1095), kRowHeight);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(false);
    Combo1->setGeometry(px(1560), px(240), px(1455), kRowHeight);
    label(this, "Label1", "Date From")->setGeometry(px(360), px(780), px(1095), kRowHeight);
    // Both boxes start at today, so the first Show covers a single day unless the dates are
    // changed.
    auto dateBox = [this](const char* name, int left) {
        DateBox* d = NewDateBox(s_, this, name);
        d->setEmptyAllowed(false);
        d->setDate(QDate::currentDate());
        d->setGeometry(px(left), px(720), px(1575), kRowHeight);
        return d;
    };
    DTP1 = dateBox("DTP1", 1560);
    label(this, "Label2", "To")->setGeometry(px(3240), px(720), px(375), kRowHeight);
    DTP2 = dateBox("DTP2", 3720);
    Command1 = captionButton(this, "Command1", "&Show");
    Command1->setGeometry(px(6240), px(720), px(1095), kRowHeight);
    Command2 = captionButton(this, "Command2", "&Exit");
    Command2->setGeometry(px(7440), px(720), px(1095), kRowHeight);

    Grid1 = new QTableWidget(this);
    Grid1->setObjectName("Grid1");
    Grid1->setGeometry(px(360), px(1320), px(8175), px(3855));
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();  // the grid's fixed first column, of width 0
    // The count comes from the headings, so a heading added there widens the grid as well.
    Grid1->setColumnCount(int(dayTaskHeadings().size()));
    Grid1->setHorizontalHeaderLabels(dayTaskHeadings());
    Grid1->setColumnWidth(0, px(1500));

    // A failed fill is reported but does not stop the dialog from being built.
    try {
        FillExchangeCombo(s_, Combo1);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    // findText gives -1 when the session's exchange is not in the list; the combo then has no
    // selection, and Show passes an empty exchange on to DayTasks.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    // The tab order is a ring that starts at the first date and comes to the exchange last,
    // although the exchange stands at the top.
    setTabOrder(DTP1, DTP2);
    setTabOrder(DTP2, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Grid1);
    setTabOrder(Grid1, Combo1);
    DTP1->setFocus();

    DTP1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &dlytask::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

bool dlytask::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the first date lets toDateAfterFromLeft set the second one. Both must be valid,
    // since there is nothing to work from otherwise. The event is passed on afterwards, so the box
    // still handles its own loss of focus.
    if (watched == DTP1 && event->type() == QEvent::FocusOut && DTP1->date().isValid() && DTP2->date().isValid())
        DTP2->setDate(toDateAfterFromLeft(DTP1->date(), DTP2->date()));
    return QDialog::eventFilter(watched, event);
}

void dlytask::Show() {
    // The first invalid date ends the call and gets the focus, so the user is told of one box at a
    // time.
    for (DateBox* box : {DTP1, DTP2}) {
        if (box->date().isValid()) continue;
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The rows are read before the grid is touched, so a refused query leaves the previous list in
    // place.
    std::vector<DayTaskRow> rows;
    try {
        rows = DayTasks(s_, Combo1->currentText(), DTP1->date(), DTP2->date());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    Grid1->clearContents();
    Grid1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList cells = rows[size_t(r)].cells();
        // The grid takes ownership of each item; clearContents above deleted those of the previous
        // list.
        for (int c = 0; c < cells.size(); ++c) Grid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// ---- Recent Updations

Updations::Updations(Session&, QWidget* parent) : QDialog(parent) {
    setObjectName("Updations");
    setWindowTitle("Recent Updations");

    Grid1 = new QTableWidget(kRecentChangeRows, int(kRecentChangeWidths.size()), this);
    Grid1->setObjectName("Grid1");
    Grid1->setWordWrap(false);
    Grid1->setTextElideMode(Qt::ElideNone);
    // setItemDelegate does not take ownership; the delegate is deleted with the grid because the
    // grid is its parent.
    Grid1->setItemDelegate(new OverflowDelegate(Grid1));
    // The heading height is in points, the column widths in characters of the grid's font.
    Grid1->horizontalHeader()->setFixedHeight(kRecentChangeHeadingHeight * logicalDpiY() / 72);
    Grid1->setHorizontalHeaderLabels(recentChangeHeadings());
    // One digit's width stands for a character: a width of 20 with digits 7 pixels wide gives a
    // column of 140 pixels.
    const int charWidth = Grid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < int(kRecentChangeWidths.size()); ++c)
        Grid1->setColumnWidth(c, kRecentChangeWidths[size_t(c)] * charWidth);
    // The list counts rows and columns from 1, the grid from 0. Places the list does not name get
    // no item, which is what lets longer texts overflow into them.
    for (const RecentChangeCell& cell : recentChangeCells())
        Grid1->setItem(cell.row - 1, cell.column - 1, new QTableWidgetItem(cell.text));
    Grid1->setGeometry(px(240), px(1080), px(12000), px(6000));
    resize(px(13000), px(8000));
    // The size set just before is the one the window returns to when it is no longer maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Updations::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The frame counts the title bar and borders, so the grid's allowance below has to cover them
    // too. For a frame of 1000 by 600 pixels the grid becomes 967 wide (14500 / 15) and 467 high
    // (7000 / 15).
    const QSize outer = frameGeometry().size();
    const int widthTwips = outer.width() * kMaintenanceTwipsPerPixel;
    const int heightTwips = outer.height() * kMaintenanceTwipsPerPixel;
    QRect grid = Grid1->geometry();
    // At or below the allowance the difference would be zero or negative, so the grid keeps its
    // former width; the height follows the same rule.
    if (widthTwips > 500) grid.setWidth(qRound((widthTwips - 500) / double(kMaintenanceTwipsPerPixel)));
    if (heightTwips > 2000) grid.setHeight(qRound((heightTwips - 2000) / double(kMaintenanceTwipsPerPixel)));
    Grid1->setGeometry(grid);
}

}  // namespace tarvex
