/*
 * Puts dialogs in front of the voucher tools: the count, the log, the copy, the advance list and
 * the advance marks. The constructors lay out the boxes, connect buttons and shortcut keys, and
 * load the combos, showing any database error. Each Show runs its query before it touches the
 * results on screen, so a failed one leaves the earlier results standing. In frmvoupopup, Show
 * also keeps a digest of the listed lines in shown_, and Save passes it on so that lines changed
 * elsewhere since then are not overwritten.
 */
#include "accounts/voucher_tools_window.h"

#include "accounts/voucher_tools.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

QComboBox* toolsCombo(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

// Takes two grid cells, the label at column and the field to its right, so a second pair in the
// same row has to start two columns further on.
void addLabelled(QGridLayout* grid, QWidget* parent, const QString& label, QWidget* field, int row, int column) {
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(field, row, column + 1);
}

// Every exchange, then "ALL", chosen.
void listExchangesWithAll(Session& s, QComboBox* box) {
    box->addItems(ExchangeCodes(s));
    box->addItem("ALL");
    box->setCurrentText("ALL");
}

// The counting windows' opening: today in both date boxes, every exchange and voucher type with "ALL" chosen.
void openCountSelection(Session& s, QLineEdit* from, QLineEdit* to, QComboBox* exchanges, QComboBox* types) {
    // Reads from the database, so both callers run it under RunShowingDbError. An error part way
    // leaves the combos after it unfilled.
    const QString today = ServerDate(s).toString(kDateFormat);
    from->setText(today);
    to->setText(today);
    listExchangesWithAll(s, exchanges);
    types->addItems(VoucherCountTypes(s));
    types->setCurrentText("ALL");
}

}  // namespace

Frmvoucount::Frmvoucount(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Frmvoucount");
    setWindowTitle("Voucher Count");
    auto* grid = new QGridLayout(this);
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Combo1 = toolsCombo(this, "Combo1");
    Combo2 = toolsCombo(this, "Combo2");
    Text3 = textBox(this, "Text3");
    Combo3 = toolsCombo(this, "Combo3");
    Text4 = textBox(this, "Text4");
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6");
    // Results only: Show fills these boxes, and the user can copy from them but not type.
    for (QLineEdit* box : {Text4, Text5, Text6}) box->setReadOnly(true);
    Command1 = captionButton(this, "Command1", "Show");
    Command2 = captionButton(this, "Command2", "Exit");
    addLabelled(grid, this, "Date Range", Text1, 0, 0);
    grid->addWidget(Text2, 0, 2);
    addLabelled(grid, this, "Voucher Type", Combo1, 1, 0);
    addLabelled(grid, this, "Exchange", Combo2, 2, 0);
    addLabelled(grid, this, "Client Code", Text3, 3, 0);
    addLabelled(grid, this, "Branch", Combo3, 4, 0);
    addLabelled(grid, this, "Total No. Of Voucher Entered", Text4, 5, 0);
    addLabelled(grid, this, "Released Voucher", Text5, 6, 0);
    addLabelled(grid, this, "Unreleased Voucher", Text6, 7, 0);
    grid->addWidget(Command1, 8, 0);
    grid->addWidget(Command2, 8, 1);
    connect(Command1, &QPushButton::clicked, this, &Frmvoucount::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    RunShowingDbError(s_, [this] {
        openCountSelection(s_, Text1, Text2, Combo2, Combo1);
        // The empty first item stands for all branches, since CountVouchers adds no branch
        // condition for an empty text.
        Combo3->addItem("");
        Combo3->addItems(BranchCodes(s_));
    });
}

void Frmvoucount::Show() {
    // Run while a date box is still being typed in, the box is read as leaving it reads it.
    if (!DateBoxesRead(s_, {Text1, Text2})) return;
    VoucherCountFilter f;
    f.from = dateOf(Text1->text());
    f.to = dateOf(Text2->text());
    // A box without a date is told so, rather than handed to the database.
    for (QLineEdit* box : {Text1, Text2}) {
        if (!dateOf(box->text()).isValid()) {
            s_.ui().message("Invalid Date", "", MsgIcon::Exclamation);
            box->setFocus();
            return;
        }
    }
    f.voucherType = Combo1->currentText();
    f.exchange = Combo2->currentText();
    f.clientCode = Text3->text();
    f.branch = Combo3->currentText();
    // All three counts are fetched before the first box is set, so an error in one of them never
    // leaves new and old figures side by side.
    RunShowingDbError(s_, [&] {
        const VoucherCounts c = CountVouchers(s_, f);
        Text4->setText(QString::number(c.total));
        Text5->setText(QString::number(c.released));
        Text6->setText(QString::number(c.unreleased));
    });
}

namespace {
// The log grid shows at least this many rows, filled or not; longer results grow beyond it.
constexpr int kLogRows = 10;
}

Vou_Log::Vou_Log(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Vou_Log");
    setWindowTitle("Voucher Log Details");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Text1 = NewDateBox(s_, this, "Text1");
    Text2 = NewDateBox(s_, this, "Text2");
    Text3 = textBox(this, "Text3");
    Combo1 = toolsCombo(this, "Combo1");
    // The chosen text goes to VoucherLogRows as it stands: the first three are compared with the
    // STATUS column, and "ALL" means no condition.
    Combo1->addItems({"ADD", "CHANGE", "DELETE", "ALL"});
    Combo1->setCurrentText("ALL");
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addLabelled(grid, this, "Date From", Text1, 0, 0);
    addLabelled(grid, this, "Date To", Text2, 0, 2);
    addLabelled(grid, this, "Vou No", Text3, 1, 0);
    addLabelled(grid, this, "Status", Combo1, 1, 2);
    grid->addWidget(Command1, 2, 0);
    grid->addWidget(Command2, 2, 1);
    layout->addLayout(grid);
    Grid1 = new QTableWidget(kLogRows, 10, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setHorizontalHeaderLabels({"Vou. Date", "Bill No", "Code", "Debit", "Credit", "Cheque No", "Userid",
                                      "Status", "Change Date", "Change Time"});
    layout->addWidget(Grid1);
    auto* f8 = new QAction(this);
    f8->setShortcut(Qt::Key_F8);
    // Without this the key would do nothing: a shortcut works only once its action belongs to a
    // widget. On the dialog it answers whichever box has the focus.
    addAction(f8);
    connect(f8, &QAction::triggered, this, &Vou_Log::Show);
    connect(Command1, &QPushButton::clicked, this, &Vou_Log::Show);
    // Esc closes it, as it does every other voucher tool.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text1, Text2}) TypeUpperCase(box);
    // The range opens from the first logged voucher date to the end of the financial year. With an
    // empty log, Text1 stays as NewDateBox made it.
    RunShowingDbError(s_, [this] {
        const QDate first = FirstLoggedVoucherDate(s_);
        if (first.isValid()) Text1->setText(first.toString(kDateFormat));
    });
    if (s_.FinYearTo.isValid()) Text2->setText(s_.FinYearTo.toString(kDateFormat));
}

void Vou_Log::Show() {
    // Run by F8 from a date box, the box is read as leaving it reads it: a date typed without dashes would read as
    // none and list nothing.
    if (!DateBoxesRead(s_, {Text1, Text2})) return;
    std::vector<VoucherLogRow> rows;
    if (!RunShowingDbError(s_, [&] {
            rows = VoucherLogRows(s_, dateOf(Text1->text()), dateOf(Text2->text()), Text3->text(),
                                  Combo1->currentText());
        }))
        return;
    // clearContents removes the cells but keeps headings and row count, so the count is set back
    // separately; otherwise a long earlier list would leave blank rows behind.
    Grid1->clearContents();
    Grid1->setRowCount(kLogRows);
    // Nine rows leave the grid at ten. The tenth, n = 9, finds the count at 10 and raises it to
    // 11, and from there each further row adds one.
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        // One empty row stays below the last once the grid is full.
        if (Grid1->rowCount() == n + 1) Grid1->setRowCount(n + 2);
        const VoucherLogRow& r = rows[static_cast<size_t>(n)];
        const QStringList cells{r.voucherDate, r.billNo, r.code,   r.debit,      r.credit,
                                r.chequeNo,    r.userId, r.status, r.changeDate, r.changeTime};
        for (int c = 0; c < cells.size(); ++c) setCell(Grid1, n, c, cells[c]);
    }
}

VouCopy::VouCopy(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("VouCopy");
    setWindowTitle("Voucher Copy");
    auto* grid = new QGridLayout(this);
    Combo1 = toolsCombo(this, "Combo1");
    Text1 = NewDateBox(s_, this, "Text1");
    Text2 = textBox(this, "Text2");
    Text4 = NewDateBox(s_, this, "Text4");
    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addLabelled(grid, this, "Exchange", Combo1, 0, 0);
    grid->addWidget(new QLabel("Existing Voucher", this), 1, 0);
    addLabelled(grid, this, "Date", Text1, 2, 0);
    addLabelled(grid, this, "Voucher No", Text2, 3, 0);
    grid->addWidget(new QLabel("New Voucher", this), 4, 0);
    addLabelled(grid, this, "Date", Text4, 5, 0);
    grid->addWidget(Command1, 6, 0);
    grid->addWidget(Command2, 6, 1);
    auto* f9 = new QAction(this);
    f9->setShortcut(Qt::Key_F9);
    addAction(f9);
    connect(f9, &QAction::triggered, this, &VouCopy::Proceed);
    connect(Command1, &QPushButton::clicked, this, &VouCopy::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // Lets eventFilter below see this box's focus events.
    Text2->installEventFilter(this);
    for (QLineEdit* box : {Text1, Text2, Text4}) TypeUpperCase(box);
    RunShowingDbError(s_, [this] {
        FillExchangeCombo(s_, Combo1);
        // Only the starting choice; Proceed sends the exchange selected at that moment.
        Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    });
}

// Calls SelectAllText when the voucher number box gains the focus, so that typing can replace the
// earlier number. The event is passed on, because returning true would stop the box from handling
// its own focus change.
bool VouCopy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text2 && event->type() == QEvent::FocusIn) SelectAllText(Text2);
    return QDialog::eventFilter(watched, event);
}

void VouCopy::Proceed() {
    // Only gets the date boxes read; empty fields and invalid dates are left to CopyVoucher, which
    // reports them.
    if (!DateBoxesRead(s_, {Text1, Text4})) return;
    // The outcome can be dropped because CopyVoucher tells the user about refusal, failure and
    // success itself, and a cancelled copy needs no message. The dialog stays open with its
    // entries, ready for another copy.
    CopyVoucher(s_, {Combo1->currentText(), Text1->text(), Text2->text(), Text4->text()});
}

namespace {
// Starting row count of both advance grids, and the point from which their Show methods add rows.
constexpr int kAdvanceRows = 15;

// Filled by position, in the member order of VoucherCountFilter. getqry and Show both build their
// filter here, so the statement kept in query_ and the rows listed follow the same boxes. A text
// that does not parse becomes an invalid QDate.
VoucherCountFilter advanceFilter(const frmvouadvancelist& w) {
    return {QDate::fromString(w.Text1->text().trimmed(), kDateFormat),
            QDate::fromString(w.Text2->text().trimmed(), kDateFormat), w.Combo1->currentText(),
            w.Combo2->currentText(), w.Text3->text(), w.Combo3->currentText()};
}
}  // namespace

frmvouadvancelist::frmvouadvancelist(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmvouadvancelist");
    setWindowTitle("Voucher Advance List");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Text1 = NewDateBox(s_, this, "Text1");
    Text2 = NewDateBox(s_, this, "Text2");
    Combo1 = toolsCombo(this, "Combo1");
    Combo2 = toolsCombo(this, "Combo2");
    Text3 = textBox(this, "Text3");
    TypeUpperCase(Text3);
    Combo3 = toolsCombo(this, "Combo3");
    Option1 = new QRadioButton("Date/Client Wise", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Client/Date Wise", this);
    Option2->setObjectName("Option2");
    Command1 = captionButton(this, "Command1", "Show");
    Command2 = captionButton(this, "Command2", "Exit");
    addLabelled(grid, this, "Date Range", Text1, 0, 0);
    grid->addWidget(Text2, 0, 2);
    addLabelled(grid, this, "Voucher Type", Combo1, 1, 0);
    addLabelled(grid, this, "Exchange", Combo2, 1, 2);
    addLabelled(grid, this, "Client Code", Text3, 2, 0);
    addLabelled(grid, this, "Branch", Combo3, 2, 2);
    grid->addWidget(new QLabel("Sort By", this), 3, 0);
    grid->addWidget(Option1, 3, 1);
    grid->addWidget(Option2, 3, 2);
    grid->addWidget(Command1, 4, 0);
    grid->addWidget(Command2, 4, 1);
    layout->addLayout(grid);
    Grid1 = new QTableWidget(kAdvanceRows, 10, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setHorizontalHeaderLabels(
        {"Vou NO.", "Date", "Code", "Name", "Bank", "Narr", "Debit", "Credit", "Remark", "Exchange"});
    layout->addWidget(Grid1);
    connect(Command1, &QPushButton::clicked, this, &frmvouadvancelist::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // The two buttons share a parent, so Qt keeps exactly one of them checked and reading Option2
    // alone is enough to know the order.
    Option1->setChecked(true);
    RunShowingDbError(s_, [this] {
        openCountSelection(s_, Text1, Text2, Combo2, Combo1);
        Combo3->addItems(BranchCodes(s_));
        // With nothing selected currentText is empty, which the query takes as all branches.
        Combo3->setCurrentIndex(-1);
    });
}

// Gives the statement with its $ placeholders and keeps it in query_. The parameters are dropped
// here: AdvanceListRows builds the statement again with its own when it fetches the rows.
QString frmvouadvancelist::getqry() {
    QVariantList params;
    query_ = AdvanceListQuery(s_, advanceFilter(*this), Option2->isChecked(), params);
    return query_;
}

void frmvouadvancelist::Show() {
    // Empty boxes are turned away here with this window's own message, before DateBoxesRead is
    // asked to read them.
    if (Text1->text().trimmed().isEmpty() || Text2->text().trimmed().isEmpty()) {
        s_.ui().message("Please Specify The Valid Date Range", "Validate", MsgIcon::Exclamation);
        return;
    }
    if (!DateBoxesRead(s_, {Text1, Text2})) return;
    std::vector<AdvanceListRow> rows;
    if (!RunShowingDbError(s_, [&] {
            // Called for its effect on query_, which then matches the rows about to be listed; the
            // returned text is not needed.
            getqry();
            rows = AdvanceListRows(s_, advanceFilter(*this), Option2->isChecked());
        }))
        return;
    // Going down to zero rows discards all old cells. Setting the count to fifteen alone would
    // keep the earlier texts in those rows.
    Grid1->setRowCount(0);
    Grid1->setRowCount(kAdvanceRows);
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        const AdvanceListRow& r = rows[static_cast<size_t>(n)];
        const QStringList cells{r.voucherNo, r.date,  r.code,   r.name,   r.bank,
                                r.narration, r.debit, r.credit, r.remark, r.exchange};
        for (int c = 0; c < cells.size(); ++c) setCell(Grid1, n, c, cells[c]);
        // Makes room for the next row before it is written and leaves an empty one at the end. The
        // fifteenth row, n = 14, raises the count to 16, the sixteenth to 17.
        if (n + 1 >= kAdvanceRows) Grid1->setRowCount(n + 2);
    }
}

namespace {
// Holds the tick boxes and follows the seven text columns that Show fills from the cells list.
constexpr int kAdvanceColumn = 7;
// Hidden from the user. It ties a grid row to its voucher line, and being empty marks a row as
// filler.
constexpr int kRowIdColumn = 8;
}  // namespace

frmvoupopup::frmvoupopup(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmvoupopup");
    setWindowTitle("Advance Entries");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Text1 = textBox(this, "Text1");
    TypeUpperCase(Text1);
    Combo1 = toolsCombo(this, "Combo1");
    Command1 = captionButton(this, "Command1", "Show");
    Command2 = captionButton(this, "Command2", "Save");
    Command3 = captionButton(this, "Command3", "Exit");
    addLabelled(grid, this, "Client Code", Text1, 0, 0);
    addLabelled(grid, this, "Exchange", Combo1, 0, 2);
    grid->addWidget(Command1, 1, 0);
    grid->addWidget(Command2, 1, 1);
    grid->addWidget(Command3, 1, 2);
    layout->addLayout(grid);
    Grid1 = new QTableWidget(kAdvanceRows, 9, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setHorizontalHeaderLabels({"Vou.No.", "Date", "Bank", "Narr", "Debit", "Credit", "Exchange", "Advance", ""});
    Grid1->setColumnHidden(kRowIdColumn, true);
    layout->addWidget(Grid1);
    connect(Command1, &QPushButton::clicked, this, &frmvoupopup::Show);
    connect(Command2, &QPushButton::clicked, this, &frmvoupopup::Save);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    RunShowingDbError(s_, [this] {
        listExchangesWithAll(s_, Combo1);
    });
}

// Refreshes query_ from the boxes and returns the text alone; AdvanceEntries makes its own
// parameters.
QString frmvoupopup::getqry() {
    QVariantList params;
    query_ = AdvanceEntriesQuery(s_, Text1->text(), Combo1->currentText(), params);
    return query_;
}

void frmvoupopup::Show() {
    // Entries are listed for one client only, so without a code the focus goes to the box and
    // nothing is queried.
    if (Text1->text().trimmed().isEmpty()) {
        Text1->setFocus();
        return;
    }
    std::vector<AdvanceEntry> rows;
    if (!RunShowingDbError(s_, [&] {
            getqry();
            rows = AdvanceEntries(s_, Text1->text(), Combo1->currentText());
            // The digest covers exactly the lines listed. shown_ is assigned last in the guarded
            // block, so if either query fails, both it and the grid still belong to the earlier
            // listing.
            QStringList rowIds;
            for (const AdvanceEntry& e : rows) rowIds << e.rowId;
            shown_ = AdvanceLinesDigest(s_, rowIds);
        }))
        return;
    Grid1->setRowCount(0);
    Grid1->setRowCount(kAdvanceRows);
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        const AdvanceEntry& e = rows[static_cast<size_t>(n)];
        const QStringList cells{e.line.voucherNo, e.line.date,   e.line.bank,     e.line.narration,
                                e.line.debit,     e.line.credit, e.line.exchange};
        for (int c = 0; c < cells.size(); ++c) setCell(Grid1, n, c, cells[c]);
        auto* tick = new QTableWidgetItem;
        // These flags allow ticking but neither selecting nor editing. The grid's NoEditTriggers
        // stops text editors from opening but does not block check boxes.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(e.advance ? Qt::Checked : Qt::Unchecked);
        // The table takes ownership of the item, and setRowCount(0) deletes it with its row at the
        // next Show.
        Grid1->setItem(n, kAdvanceColumn, tick);
        setCell(Grid1, n, kRowIdColumn, e.rowId);
        // Keeps an empty row below the last entry, which the loop in Save counts on.
        if (n + 1 >= kAdvanceRows) Grid1->setRowCount(n + 2);
    }
}

// Collects a mark for each listed line, ticked or not, since an unticked line has to be written as
// "N". If the save is refused or fails, the grid keeps the user's ticks.
void frmvoupopup::Save() {
    std::vector<std::pair<QString, bool>> marks;
    // The last row is always filler: fewer than fifteen entries leave blanks, and from fifteen on
    // Show adds a row. Fifteen entries make 16 rows, and the loop stops after r = 14.
    for (int r = 0; r < Grid1->rowCount() - 1; ++r) {
        const QString rowId = cellText(Grid1, r, kRowIdColumn);
        // Blank rows that pad a short list have no row id and are passed over.
        if (rowId.isEmpty()) continue;
        const QTableWidgetItem* tick = Grid1->item(r, kAdvanceColumn);
        // A row without a tick item counts as unticked.
        marks.emplace_back(rowId, tick && tick->checkState() == Qt::Checked);
    }
    // Success is told only once every mark is committed.
    if (!SaveAdvanceMarks(s_, marks, shown_)) return;
    s_.ui().message("Advance Entries Updated Successfully", "Message", MsgIcon::Information);
    // Lists again so that lines just marked "N" drop out and shown_ matches what was saved. With
    // the old digest, the next Save would take this window's own changes for someone else's and
    // refuse.
    Show();
}

}  // namespace tarvex
