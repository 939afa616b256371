/*
 * Lists the vouchers of a date, shows the lines of those picked, and passes the picks on to be
 * viewed, printed or put into a bank letter. Hidden widgets hold the state between these steps:
 * the type code for the list, the number picked last, the list of multiple picks and the line
 * count of the voucher shown last. A pick reads its number from the upper grid, so the list has to
 * be shown first. The commands read the date, exchange and user boxes again when they run and keep
 * no copy from the listing.
 */
#include "accounts/voucher_printing_window.h"

#include "accounts/voucher_printing.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "common/text_report.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// An emptied grid goes back to nine rows, these eight and one more, however long the last list
// was.
constexpr int kBlankRows = 8;

// Column 0 is the hidden fixed column; the widths are those of columns 1 on.
QTableWidget* listGrid(QWidget* parent, const QString& name, const QStringList& headings,
                       const std::vector<int>& widthsInTwips) {
    auto* grid = new QTableWidget(kBlankRows + 1, headings.size(), parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->setHorizontalHeaderLabels(headings);
    grid->setColumnHidden(0, true);
    for (int c = 0; c < static_cast<int>(widthsInTwips.size()); ++c)
        grid->setColumnWidth(c + 1, twips(widthsInTwips[c]));
    return grid;
}

// Writes rows from `first` on, keeping one blank row below the last; the two last cells are amounts.
void fillFrom(QTableWidget* grid, int first, const std::vector<QStringList>& rows) {
    int row = first;
    for (const QStringList& cells : rows) {
        // Growing to row + 2 makes room for this row and a blank one under it. In a grid of nine
        // rows, row 7 still fits with row 8 blank; row 8 is the first to enlarge it, to ten.
        if (row + 1 >= grid->rowCount()) grid->setRowCount(row + 2);
        for (int c = 0; c < cells.size(); ++c) {
            // Data start in column 2, after the hidden column and the narrow pick column. setCell
            // has to come before the alignment, as item() returns null for a cell that was never
            // filled.
            setCell(grid, row, c + 2, cells[c]);
            if (c >= cells.size() - 2) grid->item(row, c + 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        ++row;
    }
}

}  // namespace

VouPrint::VouPrint(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("VouPrint");
    setWindowTitle("Voucher Printing");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo3 = new QComboBox(this);
    Combo3->setObjectName("Combo3");
    Combo3->hide();
    Text1 = textBox(this, "Text1");
    Text4 = textBox(this, "Text4");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text5 = textBox(this, "Text5");
    for (QLineEdit* hidden : {Text2, Text3, Text5}) hidden->hide();
    // One is the starting count: the first pick adds it to a DetailRow of 0 and so lands on row 1,
    // counted from one.
    Text5->setText("1");
    Check1 = new QCheckBox("Multiple Selection of Voucher", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command4 = captionButton(this, "Command4", "View(F11)");
    Command3 = captionButton(this, "Command3", "Print(F12)");
    Command5 = captionButton(this, "Command5", "View Letter");
    Command5->hide();
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    head->addWidget(new QLabel("Exchange", this), 0, 0);
    head->addWidget(Combo2, 0, 1);
    head->addWidget(new QLabel("Voucher Type", this), 0, 2);
    head->addWidget(Combo1, 0, 3);
    head->addWidget(new QLabel("Voucher Date", this), 1, 0);
    head->addWidget(Text1, 1, 1);
    head->addWidget(new QLabel("Selective Userid", this), 1, 2);
    head->addWidget(Text4, 1, 3);
    head->addWidget(Check1, 2, 0, 1, 2);
    layout->addLayout(head);
    // Column 1 has no heading and is the one where pick takes a click. The voucher number stands
    // in column 3, which pick and pickByEnter read by that index.
    Grid1 = listGrid(this, "Grid1", {"", "", "Voucher Type", "Voucher No", "Debit", "Credit"},
                     {300, 1500, 1500, 1500, 1500});
    Grid2 = listGrid(this, "Grid2", {"", "", "Bank/Cash", "Details", "Cheque No", "Debit", "Credit"},
                     {300, 1500, 2500, 1500, 1500, 1500});
    layout->addWidget(new QLabel("Voucher List", this));
    layout->addWidget(Grid1);
    layout->addWidget(new QLabel("Voucher Details", this));
    layout->addWidget(Grid2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command4, Command3, Command5, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // The actions are connected by their position in this list, so a new entry in the middle
    // shifts the indexes below. Exit has no key here because QDialog itself rejects on Esc.
    const OptionsMenu menu =
        addOptionsMenu(this, layout,
                       {{"Show", Qt::Key_F8}, {"View", Qt::Key_F11}, {"Print", Qt::Key_F12}, {"Exit", {}}});
    connect(menu.actions[0], &QAction::triggered, this, &VouPrint::Show);
    connect(menu.actions[1], &QAction::triggered, this, &VouPrint::View);
    connect(menu.actions[2], &QAction::triggered, this, &VouPrint::Print);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, &VouPrint::Show);
    connect(Command4, &QPushButton::clicked, this, &VouPrint::View);
    connect(Command3, &QPushButton::clicked, this, &VouPrint::Print);
    connect(Command5, &QPushButton::clicked, this, &VouPrint::ViewLetter);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &QTableWidget::cellClicked, this, &VouPrint::pick);
    // The column is dropped, so activating a cell picks its row from wherever the cursor stands,
    // while a click counts in column 1 alone.
    connect(Grid1, &QTableWidget::cellActivated, this, [this](int row, int) { pickByEnter(row); });
    // Both counters return to their starting values, so the next voucher picked is written from
    // the top of the detail grid again.
    connect(Check1, &QCheckBox::clicked, this, [this] {
        DetailRow = 0;
        Text5->setText("1");
    });
    connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString& description) {
        RunShowingDbError(s_, [&] {
            // Where two types share a description, the lowest code is taken.
            Text2->setText(s_.con3.scalarText("SELECT VOU_TYPE FROM " + s_.table("VOUTYPE") +
                                                  " WHERE VOU_DES = $1::text ORDER BY VOU_TYPE LIMIT 1",
                                              {description}));
        });
        // This stands outside the guarded read, so the letter button follows the chosen type even
        // when the query fails.
        Command5->setVisible(description.startsWith("Bank Payment"));
    });
    TypeUpperCase(Text1);
    Text1->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
    RunShowingDbError(s_, [this] {
        Text1->setText(ServerDate(s_).toString(kDateFormat));
        QStringList types;
        for (const Row& r : s_.con3.rows("SELECT VOU_DES FROM " + s_.table("VOUTYPE") + " ORDER BY VOU_TYPE"))
            types << r.text(0);
        Combo1->addItems(types);
        // addItems makes the first type current. Going back to -1 leaves no type chosen and runs
        // the handler above once more with an empty description, which hides the letter button
        // again.
        Combo1->setCurrentIndex(-1);
        FillExchangeCombo(s_, Combo2);
        // findText gives -1 for an exchange that is not in the list, and the box then stays
        // without a choice.
        Combo2->setCurrentIndex(Combo2->findText(s_.exchange));
    });
}

// The event is passed on to QDialog in each case; the date box is worked on beside the normal
// handling, not instead of it.
bool VouPrint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusIn) SelectAllText(Text1);
    if (watched == Text1 && LeftByUser(event)) FixDateBox(s_, Text1);
    return QDialog::eventFilter(watched, event);
}

// Text that does not fit kDateFormat, an empty box included, gives an invalid QDate.
QDate VouPrint::date() const { return QDate::fromString(Text1->text(), kDateFormat); }

void VouPrint::Show() {
    if (Text1->text().isEmpty()) {
        s_.ui().message("Voucher Date is Missing!", "Validate", MsgIcon::Information);
        Text1->setFocus();
        return;
    }
    // The rows are read into a local list before the grid is touched, so a failed read leaves the
    // earlier list on the screen.
    std::vector<VoucherListRow> rows;
    const bool read = RunShowingDbError(
        s_, [&] { rows = VoucherList(s_, date(), Combo2->currentText(), Text2->text(), Text4->text()); });
    if (!read)
        return;
    Grid1->clearContents();
    Grid1->setRowCount(kBlankRows + 1);
    std::vector<QStringList> cells;
    for (const VoucherListRow& r : rows) cells.push_back({r.type, r.voucherNo, r.debit, r.credit});
    fillFrom(Grid1, 0, cells);
}

// DetailRow is the row, counted from one, where this voucher's lines begin, and Text5 holds the
// line count of the voucher before, so it must be added before it is overwritten. Example: a first
// voucher of three lines gets DetailRow 0 + 1 = 1 and fills rows 0 to 2; the second gets 1 + 3 = 4
// and starts at row 3. A voucher without lines counts as one row.
void VouPrint::VouDetail(const QString& voucherNo) {
    DetailRow += std::max(1, Text5->text().toInt());
    std::vector<VoucherDetailRow> lines;
    if (!RunShowingDbError(s_, [&] { lines = VoucherDetail(s_, date(), Combo2->currentText(), voucherNo); })) return;
    Text5->setText(QString::number(std::max<size_t>(1, lines.size())));
    std::vector<QStringList> cells;
    for (const VoucherDetailRow& l : lines) cells.push_back({l.bankCash, l.details, l.chequeNo, l.debit, l.credit});
    if (Check1->isChecked()) {
        // Each picked voucher's lines follow those of the one picked before.
        Grid2->setRowCount(DetailRow + 1);
        // The first row is blanked beforehand, so a voucher without lines still leaves its one
        // blank row.
        for (int c = 0; c < Grid2->columnCount(); ++c) setCell(Grid2, DetailRow - 1, c, "");
        fillFrom(Grid2, DetailRow - 1, cells);
    } else {
        Grid2->clearContents();
        Grid2->setRowCount(kBlankRows + 1);
        fillFrom(Grid2, 0, cells);
    }
}

void VouPrint::pick(int row, int column) {
    if (column != 1) return;
    const QString number = cellText(Grid1, row, 3);
    VouDetail(number);
    // Combo3 takes a number again when the same voucher is picked twice.
    if (Check1->isChecked()) Combo3->addItem(number);
    else Text3->setText(number);
}

void VouPrint::pickByEnter(int row) {
    const QString number = cellText(Grid1, row, 3);
    VouDetail(number);
    // The number goes to Text3 whatever Check1 says; ViewLetter reads it there.
    Text3->setText(number);
}

QStringList VouPrint::pickedVouchers() const {
    QStringList numbers;
    if (Check1->isChecked()) {
        // A click on a blank row of the list can leave an empty entry here, which is not a voucher
        // number and is skipped.
        for (int i = 0; i < Combo3->count(); ++i)
            if (!Combo3->itemText(i).isEmpty()) numbers << Combo3->itemText(i);
    } else if (!Text3->text().isEmpty()) {
        numbers << Text3->text();
    }
    return numbers;
}

VoucherSelection VouPrint::selection() const {
    return {date(), Combo2->currentText(), pickedVouchers(), Text4->text()};
}

void VouPrint::View() {
    RunShowingDbError(s_, [this] {
        // PrintVouchers uses the same 12 characters an inch and the same lines a page, so the
        // pages on the screen break as on paper. Change both together.
        ShowReport(s_, VouReport(s_, selection(), 12, kVoucherLinesPerPage), false, this);
    });
}

void VouPrint::Print() {
    RunShowingDbError(s_, [this] { PrintVouchers(s_, selection()); });
}

void VouPrint::ViewLetter() {
    RunShowingDbError(s_, [this] {
        // The letter is for one voucher, the number in Text3; the picks collected in Combo3 play
        // no part.
        ShowReport(s_, VoucherLetter(s_, date(), Combo2->currentText(), Text3->text()), true, this);
    });
}

}  // namespace tarvex
