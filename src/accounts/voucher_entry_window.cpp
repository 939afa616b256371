/*
 * Runs the voucher entry dialog: builds its boxes, menu and line grid, fills them from the
 * database and turns them into a VoucherForm for saving. Leaving a grid cell passes through
 * leaveCell, which checks the cell, fills related ones and picks where the cursor goes. EntryMode
 * decides whether Save creates a voucher or changes the loaded one. The moving_ flag is raised
 * around grid changes by code that must not set off the cell handlers. The widgets must be built
 * before open fills them, and REF returns the window to a new, empty voucher.
 */
#include "accounts/voucher_entry_window.h"

#include "accounts/voucher_entry.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/menu_reach.h"
#include "common/registered_window.h"
#include "masters/client_pickers_window.h"
#include "masters/clienthelp_window.h"
#include "platform/session.h"
#include "platform/strict_number.h"
#include "platform/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The size of a blank voucher only; growTo adds rows as the user goes on.
constexpr int kEntryGridRows = 10;
constexpr int kNarrationWidth = 150;  // VOUFILE.NARR
// A heading's position is its column index, so the order has to match the column constants from
// Code to RealDate.
const QStringList kEntryHeadings{"Code", "Account Description", "Narration", "Bank A/c No", "Cheque No",
                            "Debit", "Credit", "ROWID", "ROWID", "Real Date"};
// The label takes the given column and the box the next one, so neighbouring pairs are placed two
// columns apart. An empty label leaves its column blank.
QLineEdit* labelledBox(QGridLayout* grid, QWidget* parent, const QString& name, const QString& label, int row,
                       int column) {
    QLineEdit* box = textBox(parent, name);
    if (!label.isEmpty()) grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

QComboBox* labelledCombo(QGridLayout* grid, QWidget* parent, const QString& name, const QString& label, int row,
                         int column) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

}  // namespace

Vou_Entry::Vou_Entry(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Vou_Entry");
    setWindowTitle("Voucher Entry");
    // Qt deletes the dialog once it is closed, so it has to be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    // A read that fails in open is reported, and the dialog then stays built but only partly
    // filled.
    RunShowingDbError(s_, [this] { open(); });
}

void Vou_Entry::build() {
    auto* layout = new QVBoxLayout(this);
    // The actions come back by position, so the indices 0 to 3 below follow the order of these
    // entries.
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Save", Qt::Key_F9},
                                             {"Delete Voucher", QKeySequence(Qt::CTRL | Qt::Key_D)},
                                             {"Paste Prev. Narr.", Qt::Key_F2},
                                             {"Exit", {}}});
    for (const auto& [name, action] : {std::pair{"m_save", menu.actions[0]}, {"m_delvou", menu.actions[1]},
                                       {"m_prevnarr", menu.actions[2]}, {"m_exit", menu.actions[3]}})
        action->setObjectName(name);
    connect(menu.actions[0], &QAction::triggered, this, &Vou_Entry::Save);
    connect(menu.actions[1], &QAction::triggered, this, &Vou_Entry::DeleteVoucherAction);
    connect(menu.actions[2], &QAction::triggered, this, &Vou_Entry::PastePrevNarration);
    connect(menu.actions[3], &QAction::triggered, this, &QWidget::close);
    // The client ledger is an item of the main menu too: it opens only for a user whom the main menu would give it.
    const struct {
        const char* name;
        const char* caption;
        const char* window;
        // Empty for items that open directly; a filled path sends the item through the rights of
        // the main menu.
        QStringList menuPath{};
    } items[] = {{"m_vouEdit", "Voucher Edit", "VouEditNew"},      {"m_narr", "Narration", "NarrMst"},
                 {"m_misschq", "Find Cheques", "misscheque"},      {"m_voucopy", "Copy Voucher", "VouCopy"},
                 {"m_VouLog", "Voucher Log", "Vou_Log"},           {"m_frmvouadvance", "Advance List", "frmvouadvancelist"},
                 {"m_frmvoucount", "vou summary", "Frmvoucount"},  {"m_frmpopup", "Advance PopUp", "frmvoupopup"},
                 {"m_clfinlednew", "Financial Ledger", "ClFinLed_New", {"Financial", "Client Financial Ledger"}}};
    for (const auto& item : items) {
        QAction* a = menu.bar->addAction(item.caption);
        a->setObjectName(item.name);
        // The name is copied into a QString of its own because the lambda below outlives the items
        // array.
        const QString window = item.window;
        // An item whose window is not registered stays visible but cannot be chosen.
        a->setEnabled(windowRegistry().has(window));
        connect(a, &QAction::triggered, this, [this, window, path = item.menuPath] {
            if (path.isEmpty())
                openRegistered(window);
            else
                RunShowingDbError(s_, [&] { RunWindowOfMenuPath(s_, path, window, this); });
        });
        // The action is remembered because open decides later whether this user sees it.
        if (window == "Vou_Log") m_VouLog = a;
    }

    auto* header = new QGridLayout;
    Combo6 = labelledCombo(header, this, "Combo6", "Exchange", 0, 0);
    Text6 = labelledBox(header, this, "Text6", "Voucher date", 0, 2);
    Text1 = labelledBox(header, this, "Text1", "Balance", 0, 4);
    Text1->setReadOnly(true);
    Combo1 = labelledCombo(header, this, "Combo1", "Voucher type ", 1, 0);
    Text2 = labelledBox(header, this, "Text2", "Voucher no", 1, 2);
    Text3 = labelledBox(header, this, "Text3", "Total Debit", 1, 4);
    Text4 = labelledBox(header, this, "Text4", "Total Credit", 2, 4);
    Text3->setReadOnly(true);
    Text4->setReadOnly(true);
    Combo3 = labelledCombo(header, this, "Combo3", "Bank/Cash code", 2, 0);
    // The hidden box holds the control number of the loaded voucher as text; loadedControlNo reads
    // it back when saving or deleting.
    Text5 = textBox(this, "Text5");
    Text5->hide();
    Combo2 = labelledCombo(header, this, "Combo2", "Branch Code", 2, 2);
    Combo2->setEditable(true);
    // Hidden as well: it carries the voucher's settNo from loading to saving without showing it.
    Combo4 = new QComboBox(this);
    Combo4->setObjectName("Combo4");
    Combo4->setEditable(true);
    Combo4->hide();
    // Used as a list and not as a choice: DeleteRow adds the row ids of removed stored lines and
    // changeOf reads them.
    Combo5 = new QComboBox(this);
    Combo5->setObjectName("Combo5");
    Combo5->hide();
    layout->addLayout(header);

    auto* switches = new QHBoxLayout;
    Check1 = checkBox(this, "Check1", "UnPosted Only");
    // Not for the user to change: it shows the status of the loaded voucher, and changing and
    // deleting take the posted flag from it.
    Check1->setEnabled(false);
    Check4 = checkBox(this, "Check4", "Print Voucher");
    Check5 = checkBox(this, "Check5", "Real Date Update");
    // Radio buttons exclude each other within one parent, so the frame keeps this pair a choice of
    // its own.
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QHBoxLayout(frame);
    Option1 = new QRadioButton("Bill Detail", frame);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Advance", frame);
    Option2->setObjectName("Option2");
    frameLayout->addWidget(Option1);
    frameLayout->addWidget(Option2);
    Check2 = checkBox(this, "Check2", "Cheque No. Mandatory");
    Check3 = checkBox(this, "Check3", "Bank A/c No. Mandatory");
    Check3->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Check1, Check4, Check5, frame, Check2, Check3})
        switches->addWidget(w);
    layout->addLayout(switches);

    auto* bill = new QGridLayout;
    Text9 = labelledBox(bill, this, "Text9", "Bill No", 0, 0);
    Text10 = labelledBox(bill, this, "Text10", "Bill Date", 0, 2);
    layout->addLayout(bill);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "&Save(F9)");
    Command5 = captionButton(this, "Command5", "&Refresh");
    Command3 = captionButton(this, "Command3", "Delete Voucher (Ctrl+D) ");
    connect(Command3, &QPushButton::clicked, this, &Vou_Entry::DeleteVoucherAction);
    Command2 = captionButton(this, "Command2", "Delete Row");
    Command4 = captionButton(this, "Command4", "&Exit(Esc)");
    for (QPushButton* b : {Command1, Command5, Command3, Command2, Command4}) buttons->addWidget(b);
    Label13 = new QLabel("Press F3 for Client Help", this);
    Label13->setObjectName("Label13");
    buttons->addWidget(Label13);
    layout->addLayout(buttons);

    Grid1 = new EditGrid(this, "Grid1", kEntryHeadings);
    Grid1->setRowCount(kEntryGridRows);
    // The row ids and the real date travel with their line but get a width of 0 characters;
    // changeOf reads RowId and RealDate from here.
    for (int c : {RowId, RowId2, RealDate}) Grid1->setColumnChars(c, 0);
    Grid1->setLocked(AccountName);
    // The choices of this column differ from line to line; codeLeft sets them for the cell once
    // the account is known.
    Grid1->setDropDownColumn(BankAc, false);
    Grid1->setEditMode(true);
    Grid1->setEnterAsTab(true);
    layout->addWidget(Grid1, 1);

    auto* bank = new QHBoxLayout;
    bank->addWidget(new QLabel("Bank A/c No", this));
    Text7 = textBox(this, "Text7");
    bank->addWidget(Text7);
    Command6 = pictureButton(this, "Command6", QStyle::SP_FileDialogContentsView);
    bank->addWidget(Command6);
    bank->addWidget(new QLabel("Bank Name", this));
    Text8 = textBox(this, "Text8");
    bank->addWidget(Text8);
    bank->addWidget(new QLabel("Voucher No", this));
    Text11 = textBox(this, "Text11");
    bank->addWidget(Text11);
    layout->addLayout(bank);

    for (QLineEdit* box : {Text2, Text9, Text10}) TypeUpperCase(box);
    EnterAsTabFilter::installOn(this);
    // These three need the focus handling in eventFilter: date formatting for the two text boxes
    // and the missing bank check for Combo3.
    for (QWidget* w : std::initializer_list<QWidget*>{Text6, Text10, Combo3}) w->installEventFilter(this);

    connect(Command1, &QPushButton::clicked, this, &Vou_Entry::Save);
    connect(Command5, &QPushButton::clicked, this, &Vou_Entry::Refresh);
    connect(Command2, &QPushButton::clicked, this, &Vou_Entry::DeleteRow);
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);
    connect(Command6, &QPushButton::clicked, this, &Vou_Entry::pickBankAccount);
    // F3 in any cell, open for typing or not: the cell's editor has the keyboard then, not the grid.
    auto* f3 = new QAction(this);
    f3->setShortcut(Qt::Key_F3);
    f3->setShortcutContext(Qt::WindowShortcut);
    addAction(f3);
    connect(f3, &QAction::triggered, this, [this] {
        // While a cell is being edited the focus is on a child of the grid, hence the ancestor
        // test. With the focus elsewhere F3 does nothing.
        QWidget* focused = QApplication::focusWidget();
        if (focused == Grid1 || Grid1->isAncestorOf(focused)) RunShowingDbError(s_, [this] { clientHelp(); });
    });
    // activated fires for a choice by the user, not for setCurrentIndex, so code that sets the
    // type or the bank itself calls the matching method afterwards.
    connect(Combo1, &QComboBox::activated, this, [this] { RunShowingDbError(s_, [this] { voucherTypeChanged(); }); });
    connect(Combo3, &QComboBox::activated, this, [this] { RunShowingDbError(s_, [this] { bankCashChosen(); }); });
    // Going to Advance empties and disables the bill boxes; coming back enables them but does not
    // restore their text.
    connect(Option1, &QRadioButton::toggled, this, [this](bool billDetail) {
        Text9->setEnabled(billDetail);
        Text10->setEnabled(billDetail);
        if (!billDetail) {
            Text9->clear();
            Text10->clear();
        }
    });
    Grid1->onLeaveCell([this](EditGrid::CellMove& move) {
        if (moving_) return;
        // A failed read leaves the cursor where it was.
        if (!RunShowingDbError(s_, [&] { leaveCell(move); })) move.cancel = true;
    });
    // resetGrid forgets which rows were unlocked, so entering the grid is what opens the current
    // row for typing.
    connect(Grid1, &EditGrid::focusEntered, this, [this] {
        const int row = Grid1->currentRow();
        if (row >= 0 && rowLocked(row)) unlockRow(row);
        Grid1->setActiveCell(row, Grid1->currentColumn());
    });
    // Changes made under moving_ are skipped here. That also stops amountChanged from setting
    // itself off again when it writes the opposite amount.
    connect(Grid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (moving_) return;
        if (item->column() == Debit || item->column() == Credit) amountChanged(item->row(), item->column());
        if (item->column() == BankAc) RunShowingDbError(s_, [&] { bankAccountPicked(item->row()); });
    });
}

// Fills the freshly built window for a new voucher. The exchange comes first, because the bank
// account switch is read for the exchange shown in Combo6.
void Vou_Entry::open() {
    FillExchangeCombo(s_, Combo6);
    Combo6->setCurrentIndex(Combo6->findText(s_.exchange));
    EntryMode = "SAVE";
    Text6->setText(ServerDate(s_).toString(kDateFormat));
    Combo1->addItems(VoucherTypeDescriptions(s_));
    Check5->setChecked(s_.CompanyName.startsWith("M D Z"));
    Check3->setChecked(BankAcMandatory(s_, Combo6->currentText()));
    Check2->setChecked(true);
    Option1->setChecked(true);
    Combo2->clear();
    Combo2->addItems(BranchCodes(s_));
    // Filling an empty box selects its first item; -1 takes that back, so no branch is preset.
    Combo2->setCurrentIndex(-1);
    narrations_ = NarrationChoices(s_);
    Grid1->setDropDownColumn(Narration, true, narrations_, kNarrationWidth);
    resetGrid(kEntryGridRows);
    // If the list lacks this type, findText returns -1 and the box stays without a choice.
    Combo1->setCurrentIndex(Combo1->findText("Bank Payment Voucher"));
    // The call has to follow the choice above: it lists the banks and sets the amount locks for
    // the type now shown.
    voucherTypeChanged();
    DrillFromFin = false;
    if (m_VouLog) m_VouLog->setVisible(VoucherLogOffered(s_));
    // Stands in the number box until a stored voucher is loaded, and Save passes it on as
    // voucherNoShown.
    Text2->setText("UnPosted");
}

// Empties the grid to the given number of rows and locks it afresh. moving_ is false on return
// whatever it was before, so a caller that goes on filling the grid must raise it again.
void Vou_Entry::resetGrid(int rows) {
    moving_ = true;
    Grid1->resetRows(rows);
    unlockedRows_.clear();
    applyLocks();
    Grid1->setActiveCell(0, 0);
    moving_ = false;
}

QString Vou_Entry::cell(int row, int column) const { return cellText(Grid1, row, column); }

void Vou_Entry::setCellText(int row, int column, const QString& text) { Grid1->setText(row, column, text); }

// Locked rows and the locked amount column take no typing; the account's name is always the system's.
void Vou_Entry::applyLocks() {
    // Both kinds of lock are derived again from the current state, so this has to run after each
    // change to the unlocked rows, the amount locks or the row count.
    for (int r = 0; r < Grid1->rowCount(); ++r) Grid1->setRowLocked(r, rowLocked(r));
    Grid1->setLocked(Debit, debitLocked_);
    Grid1->setLocked(Credit, creditLocked_);
}

void Vou_Entry::unlockRow(int row) {
    // Rows outside the grid are ignored, so callers must grow the grid first if the row may not
    // exist yet.
    if (row < 0 || row >= Grid1->rowCount()) return;
    unlockedRows_.insert(row);
    applyLocks();
}

// Only adds rows, never removes them; the new ones need their locks set at once.
void Vou_Entry::growTo(int rows) {
    if (rows <= Grid1->rowCount()) return;
    Grid1->setRowCount(rows);
    applyLocks();
}

// Makes the cell current, adding rows if needed. With edit false the grid's edit mode is off
// during the move, so that the cell is selected without being opened, and is then put back as it
// was.
void Vou_Entry::moveTo(int column, int row, bool edit) {
    growTo(row + 1);
    const bool editing = Grid1->editMode();
    Grid1->setEditMode(editing && edit);
    Grid1->setActiveCell(row, column);
    Grid1->setEditMode(editing);
}

// Returns one entry for each grid row, blank rows included, so that an index here is a grid row.
// changeOf relies on this to attach the row ids.
std::vector<VoucherLine> Vou_Entry::lines() const {
    std::vector<VoucherLine> out;
    for (int r = 0; r < Grid1->rowCount(); ++r)
        out.push_back({cell(r, Code), cell(r, Narration), cell(r, BankAc), cell(r, Cheque), cell(r, Debit),
                       cell(r, Credit)});
    return out;
}

void Vou_Entry::totaldrcr() {
    // The tarvex:: prefix is needed: the bare name would find this member instead of the free
    // function that does the sum.
    const VoucherTotals t = tarvex::totaldrcr(lines());
    Text3->setText(amountText(t.debit));
    Text4->setText(amountText(t.credit));
}

// Qualified for the same reason as in totaldrcr, since the member hides the free function.
void Vou_Entry::setdateformat(QLineEdit* box) { box->setText(tarvex::setdateformat(box->text())); }

// Adjusts bank list, amount locks and cheque proposal to the chosen type. It always ends in SAVE
// mode, so loading a voucher must set UPDATE after this call.
void Vou_Entry::voucherTypeChanged() {
    const QString type = Combo1->currentText();
    // Loading a journal disables the box, so it is enabled again before it is refilled.
    Combo3->setEnabled(true);
    Combo3->clear();
    Combo3->addItems(BankCashNames(s_, type));
    Combo3->setCurrentIndex(-1);
    // In "Bank Payment Voucher" the three characters from position 5 are "Pay", and a "Cash
    // Receipt" type would give "Rec". A payment takes debits only and a receipt credits only; a
    // type that is neither of these nor a journal keeps the locks it finds.
    const QString kind = type.mid(5, 3).toUpper();
    if (kind == "PAY") {
        creditLocked_ = true;
        debitLocked_ = false;
    }
    if (kind == "REC") {
        debitLocked_ = true;
        creditLocked_ = false;
    }
    if (type.left(3).toUpper() == "JOU") debitLocked_ = creditLocked_ = false;
    applyLocks();
    EntryMode = "SAVE";
    // A new type starts its cheque proposals again from the lowest free leaf.
    LastChequeNo = 0;
}

void Vou_Entry::bankCashChosen() {
    if (Combo3->currentText().isEmpty()) return;
    // The box holds only a name; chequeSuggestion and Save work with the code found here.
    BankCashCode = AccountCodeOfName(s_, Combo3->currentText(), Combo1->currentText());
}

// Fills in what follows from the account code of a line. leaveCell calls it only after the code
// has been found to exist.
void Vou_Entry::codeLeft(int row) {
    const QString code = cell(row, Code);
    setCellText(row, AccountName, GetPartyName(s_, code));
    Text1->setText(amountText(AccountBalance(s_, code)));
    const QStringList banks = BankAccountsOf(s_, code);
    // An account without entries in BANKDETAILS leaves the cell's choices as they were.
    if (!banks.isEmpty()) Grid1->setCellChoices(row, BankAc, banks);
    const PrincipalBank principal = PrincipalBankOf(s_, code);
    Text7->setText(principal.acNo);
    // The flag keeps bankAccountPicked from running for an account filled in here. On a bank
    // voucher the principal account replaces whatever the cell held.
    moving_ = true;
    if (isBankVoucher(Combo1->currentText())) setCellText(row, BankAc, principal.acNo);
    moving_ = false;
    Text8->setText(principal.bankName);
    // Only an empty narration gets the default, so text already typed survives a second pass over
    // the code.
    if (cell(row, Narration).isEmpty()) setCellText(row, Narration, DefaultNarration(Combo1->currentText()));
}

// Proposes a leaf only for bank payments with a known bank, mandatory cheque numbers and a cell
// that is empty or "0". If 101 and 102 are the lowest free leaves, the first line gets 101 and the
// next 102.
void Vou_Entry::chequeSuggestion(int row) {
    if (Combo1->currentText().left(8).toUpper() != "BANK PAY" || BankCashCode.isEmpty()) return;
    const QString cheque = cell(row, Cheque);
    if (!Check2->isChecked() || !(cheque.isEmpty() || cheque == "0")) return;
    // Remembering the proposal moves the next line on to a higher leaf. When none is left the
    // result is 0, and the search begins at the lowest leaf again.
    LastChequeNo = NextFreeCheque(s_, BankCashCode, LastChequeNo);
    setCellText(row, Cheque, QString::number(LastChequeNo));
}

// Applies the rules to a move asked for by code and then carries it out itself. Note the order in
// CellMove: row before column, from before to.
void Vou_Entry::leaveCell(int column, int row, int toColumn, int toRow) {
    EditGrid::CellMove move{row, column, toRow, toColumn};
    leaveCell(move);
    // A cancelled move goes back to the cell it started from.
    if (move.cancel) {
        move.toRow = row;
        move.toColumn = column;
    }
    moveTo(move.toColumn, move.toRow);
}

// The rules of leaving a cell, in their order; each sets the cell the cursor goes to.
void Vou_Entry::leaveCell(EditGrid::CellMove& move) {
    const int column = move.fromColumn, row = move.fromRow, toColumn = move.toColumn, toRow = move.toRow;
    const QString type = Combo1->currentText();
    // These tests look for the words as written, with their capitals, anywhere in the description.
    const bool payment = type.contains("Pay");
    const bool receipt = type.contains("Rec");
    const bool journal = type.contains("Jou");
    // Sets a new target for the cursor; the row is created first so that the target exists.
    const auto go = [&](int c, int r) {
        growTo(r + 1);
        move.toColumn = c;
        move.toRow = r;
    };
    // Refusing is the same operation under another name: the target is the cell that still needs
    // input.
    const auto refuse = go;

    // Leaving the last row adds another, so there is a row below to move to.
    if (row == Grid1->rowCount() - 1) growTo(Grid1->rowCount() + 1);
    // Going down the Code column stops at a row that is still locked, which opens only when the
    // line above is completed or its row is unlocked some other way.
    if (column == Code && toColumn == Code && toRow == row + 1 && rowLocked(toRow)) return refuse(Code, row);

    // The account name is filled by the system, so the step to it either sends the cursor on to
    // Narration or, for an empty or unknown code, keeps it in Code.
    if (column == Code && toColumn == AccountName) {
        if (cell(row, Code).isEmpty()) return refuse(Code, row);
        // The capitals are written back before the lookup, so the code checked is the one that
        // will be saved.
        setCellText(row, Code, cell(row, Code).toUpper());
        if (!PartyExists(s_, cell(row, Code))) return refuse(Code, row);
        codeLeft(row);
        return go(Narration, row);
    }
    if (column == Narration) {
        // Kept for PastePrevNarration, which puts it into another line.
        PrevNarration = cell(row, Narration);
        chequeSuggestion(row);
        // Moving left skips the locked account name; moving right skips the bank account unless
        // this is a bank voucher.
        if (toColumn == AccountName) return go(Code, row);
        if (toColumn == BankAc) return go(isBankVoucher(type) ? BankAc : Cheque, row);
    }
    if (column == BankAc && type.left(8).toUpper() == "BANK REC" && !cell(row, BankAc).isEmpty() &&
        !BankAccountBelongs(s_, cell(row, Code), cell(row, BankAc))) {
        // The target is set before the message, so this warns without holding the cursor back.
        go(toColumn, toRow);
        s_.ui().message("A/c No Does not Belong to this Client!", "Validate", MsgIcon::Information);
        return;
    }
    if (column == Cheque) {
        const QString cheque = cell(row, Cheque);
        // A leaf's number as printed, leading zeros and all, is the number the lines and the proposal carry.
        const std::optional<long long> number = ChequeNumberOf(cheque);
        // Applies once a leaf has been proposed or saved. An empty optional is unequal to any
        // number, so text that is not a cheque number is warned about too. The rule only warns and
        // the check below still runs.
        if (LastChequeNo != 0 && !cheque.isEmpty() && number != LastChequeNo) {
            go(toColumn, toRow);
            s_.ui().message("Cheque No. Does not Belong to this Bank!", "Validate", MsgIcon::Information);
        }
        // The lookup is skipped for journals, for zero and for entries of one or two characters:
        // "12" is not looked up, "012" is.
        if (!journal && number && *number != 0 && cheque.size() > 2 && ChequeAlreadyEntered(s_, *number)) {
            go(Debit, row);
            s_.ui().message("Voucher Already Entered for this Cheque No!", "Warning", MsgIcon::Information);
        }
        // A receipt's amount is its credit, warned or not: its debit cell is locked.
        if (receipt) return go(toColumn + 1, toRow);
        return;
    }
    if (column == Debit || column == Credit) {
        // A cell that is no plain number would be shown, totalled and saved as its leading digits.
        const QString typed = cell(row, column);
        if (!typed.isEmpty() && !ReadStrictNumber(typed, SignRule::Allowed)) {
            s_.ui().message(QString(column == Debit ? "Debit" : "Credit") + " Amount \"" + typed +
                                "\" is not a number(Row:" + QString::number(row + 1) + ")",
                            "Validate", MsgIcon::None);
            return refuse(column, row);
        }
        const Decimal d = Val(cell(row, Debit));
        const Decimal c = Val(cell(row, Credit));
        // A payment line may not be left to the right without a debit, nor a receipt line
        // downwards without a credit.
        if (payment && d.isZero() && toColumn == column + 1) return refuse(Debit, row);
        if (receipt && c.isZero() && toRow == row + 1) return refuse(Credit, row);
        // Stays empty when no rule completes the line; the cursor then goes where the user sent
        // it.
        std::optional<std::pair<int, int>> next;
        // In a journal a debit completes the line, so the step right to Credit becomes a step to
        // Code of the next row. With a credit the cursor is already on its way to a Code cell, so
        // the row asked for is kept.
        if (journal && !d.isZero() && toColumn == column + 1) next = {Code, toRow + 1};
        if (journal && !c.isZero() && toColumn == Code) next = {Code, toRow};
        // Rewriting the amount in its display form must not count as typing, or amountChanged
        // would run again.
        moving_ = true;
        if (!cell(row, column).isEmpty()) setCellText(row, column, amountText(Val(cell(row, column))));
        moving_ = false;
        totaldrcr();
        // A debit of 500 in row 0 of a payment, left towards the locked Credit cell, leads to Code
        // in row 1. A receipt leaves from Credit, so its target row needs no adding up.
        if (payment && toColumn == column + 1) next = {Code, toRow + 1};
        if (receipt && toColumn == Code) next = {Code, toRow};
        if (next) {
            // The row must exist before it is unlocked, because unlockRow ignores rows beyond the
            // grid.
            growTo(next->second + 1);
            unlockRow(next->second);
            return go(next->first, next->second);
        }
    }
}

// A line carries a debit or a credit, so a nonzero amount sets the other side to 0: typing 250 in
// Debit turns a Credit of 100 into 0. A zero amount leaves the other side alone.
void Vou_Entry::amountChanged(int row, int column) {
    if (Val(cell(row, column)).isZero()) return;
    moving_ = true;
    setCellText(row, column == Debit ? Credit : Debit, "0");
    moving_ = false;
}

// Shows the chosen account and its bank below the grid. A number that does not belong to the
// line's account only clears the bank name.
void Vou_Entry::bankAccountPicked(int row) {
    QString bankName;
    if (!BankAccountBelongs(s_, cell(row, Code), cell(row, BankAc), &bankName)) {
        Text8->clear();
        return;
    }
    Text7->setText(cell(row, BankAc));
    if (!bankName.isEmpty()) Text8->setText(bankName);
}

void Vou_Entry::clientHelp() {
    // Row and column are noted first, because dropping the current index below loses them.
    const int row = Grid1->currentRow();
    const int column = Grid1->currentColumn();
    if (row < 0) return;
    // The open editor writes its text back first, so that the choice is not overwritten when it closes.
    moving_ = true;
    Grid1->setCurrentIndex(QModelIndex());
    moving_ = false;
    const std::optional<ClientChoice> choice = PickClient(s_, this);
    // Closing the picker without a choice empties both cells. The rest of the line is filled by
    // codeLeft once the cursor leaves the Code cell.
    setCellText(row, Code, choice ? choice->v_client : QString());
    setCellText(row, AccountName, choice ? choice->v_clname : QString());
    Grid1->setActiveCell(row, column);
}

// The picker lists the active line's account; a bank account chosen there fills that line's cell.
void Vou_Entry::pickBankAccount() {
    const int row = Grid1->currentRow();
    BankAcHelp picker(s_, this);
    // Without a current line the filter is empty and the choice is not written anywhere.
    if (auto* filter = picker.findChild<QLineEdit*>("Text2")) filter->setText(row < 0 ? QString() : cell(row, Code));
    picker.ShowDetail();
    const std::optional<QStringList> chosen = picker.run();
    if (!chosen || row < 0 || chosen->isEmpty() || chosen->at(0).isEmpty()) return;
    // Written without moving_, so that bankAccountPicked runs and updates the boxes below the
    // grid.
    setCellText(row, BankAc, chosen->at(0));
}

// Collects the window into a form, saves it as a new or a changed voucher and clears the window
// only on success. After a refusal or a database error the entries stay for correction.
void Vou_Entry::Save() {
    // Moving the current cell away and back ends an edit in progress, so that its text is saved too.
    const QModelIndex current = Grid1->currentIndex();
    Grid1->setCurrentIndex(QModelIndex());
    Grid1->setCurrentIndex(current);
    totaldrcr();
    VoucherForm f;
    f.exchange = Combo6->currentText();
    f.voucherDate = Text6->text();
    f.voucherType = Combo1->currentText();
    f.bankCashName = Combo3->currentText();
    f.bankCashCode = BankCashCode;
    f.branch = Combo2->currentText();
    f.settNo = Combo4->currentText();
    f.billDetail = Option1->isChecked();
    f.billNo = Text9->text();
    f.billDate = Text10->text();
    f.voucherNoShown = Text2->text();
    f.chequeMandatory = Check2->isChecked();
    f.bankAcMandatory = Check3->isChecked();
    f.printVoucher = Check4->isChecked();
    f.lines = lines();
    const VoucherSaveQuestions ask = AskingThrough(s_.ui());
    const bool changing = EntryMode == "UPDATE";
    std::optional<long long> controlNo;
    // Only a change needs the control number; if it cannot be read the user has been told, and
    // nothing is saved.
    if (changing && !(controlNo = loadedControlNo())) return;
    SaveVoucherResult r;
    try {
        r = changing ? SaveChangedVoucher(s_, changeOf(f, *controlNo), ask) : SaveNewVoucher(s_, f, ask);
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
        return;
    }
    if (r.refusal) {
        ShowRefusal(s_.ui(), *r.refusal);
        // Rows in a refusal count from 1, and 0 means that no line is to blame. A refusal for row
        // 3 leads to grid row 2.
        if (r.refusal->row == 0) return;
        const QString& cell = r.refusal->field;
        // A field that matches none of the names before it is taken as Credit.
        const int column = cell == voucher_cell::Code        ? Code
                           : cell == voucher_cell::Narration ? Narration
                           : cell == voucher_cell::BankAc    ? BankAc
                           : cell == voucher_cell::Cheque    ? Cheque
                           : cell == voucher_cell::Debit     ? Debit
                                                             : Credit;
        // The row is unlocked before the move, because a locked row takes no typing.
        unlockRow(r.refusal->row - 1);
        moveTo(column, r.refusal->row - 1, r.refusal->editField);
        return;
    }
    // Any other outcome leaves the window as it is, without a message from here.
    if (r.outcome != SaveVoucherResult::Saved) return;
    if (!changing) {
        s_.ui().message("Save successful.", "", MsgIcon::Exclamation);
        // The voucher is already stored at this point, so a failed print is shown but does not
        // stop what follows.
        if (const auto printFailure = PrintSavedVoucher(s_, f, r, ask)) ShowRefusal(s_.ui(), *printFailure);
    }
    Text5->setText(QString::number(r.controlNo));
    // REF does not clear this box, so the number of the last posted voucher stays readable.
    if (!r.postedVoucherNo.isEmpty()) Text11->setText(r.postedVoucherNo);
    // The last line with both a code and a cheque number wins: after cheques 101 and 102 the next
    // voucher is offered the first free leaf above 102. REF leaves LastChequeNo alone, so this
    // carries over.
    if (Combo1->currentText() == "Bank Payment Voucher")
        for (const VoucherLine& l : f.lines)
            if (!l.code.isEmpty() && !l.chequeNo.isEmpty()) LastChequeNo = Val(l.chequeNo).toInteger();
    REF();
    // Deletion on close waits for the event loop, so the signal can still be sent after close.
    if (DrillFromFin) {
        close();
        emit savedFromLedger();
    }
}

// Clears the lines, numbers, totals and the list of removed rows but keeps the date, type, bank
// and branch, so that similar vouchers can follow one another.
void Vou_Entry::REF() {
    resetGrid(kEntryGridRows);
    Text2->setText("UnPosted");
    Text5->clear();
    EntryMode = "SAVE";
    for (QLineEdit* box : {Text1, Text3, Text4, Text7, Text8}) box->clear();
    // Ids left here would be passed on as removed rows of the next voucher that is loaded.
    Combo5->clear();
    // showLoaded disables the type for a loaded voucher; a new one may choose again.
    Combo1->setEnabled(true);
    Text6->setFocus();
}

void Vou_Entry::Refresh() {
    // Runs outside the database guard, so the window is cleared even when the reads below fail.
    REF();
    RunShowingDbError(s_, [this] {
        Combo1->clear();
        Combo3->clear();
        Combo1->addItems(VoucherTypeDescriptions(s_));
        // Selecting from code emits no activated signal, hence the direct call that follows.
        Combo1->setCurrentIndex(Combo1->findText("Bank Payment Voucher"));
        voucherTypeChanged();
        Text6->setText(ServerDate(s_).toString(kDateFormat));
    });
    Text6->setFocus();
}

void Vou_Entry::DeleteRow() {
    const int row = Grid1->currentRow();
    if (row < 0) return;
    // Only a stored line has a row id. It is noted before the row goes, so that saving the change
    // can report the removal.
    if (!cell(row, RowId).isEmpty()) Combo5->addItem(cell(row, RowId));
    moving_ = true;
    Grid1->removeRow(row);
    // A blank row at the end keeps the number of rows unchanged.
    Grid1->insertRow(Grid1->rowCount());
    std::set<int> shifted;  // the unlocked rows below move up with their lines
    // With rows 0, 1 and 2 unlocked, deleting row 1 leaves 0 and 1: the deleted row drops out and
    // 2 becomes 1.
    for (int r : unlockedRows_)
        if (r != row) shifted.insert(r > row ? r - 1 : r);
    unlockedRows_ = shifted;
    moving_ = false;
    applyLocks();
}

void Vou_Entry::PastePrevNarration() {
    const int row = Grid1->currentRow();
    // Works only in the Narration column, so the key cannot overwrite a code or an amount.
    if (row < 0 || Grid1->currentColumn() != Narration) return;
    setCellText(row, Narration, PrevNarration);
}

void Vou_Entry::openRegistered(const QString& windowName) { RunRegisteredWindow(s_, windowName, this); }

// Adds work to the focus events of three boxes and then passes each event on, so their normal
// handling still takes place.
bool Vou_Entry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text6 && event->type() == QEvent::FocusIn) SelectAllText(Text6);
    if ((watched == Text6 || watched == Text10) && event->type() == QEvent::FocusOut)
        setdateformat(static_cast<QLineEdit*>(watched));
    // Every type except a journal needs a bank or cash account, and the check waits until a type
    // has been chosen.
    if (watched == Combo3 && LeftByUser(event) && Combo3->currentText().isEmpty() && !Combo1->currentText().isEmpty() &&
        !Combo1->currentText().toUpper().contains("JOURNAL")) {
        s_.ui().message("Bank Name is Missing!", "Validate", MsgIcon::Information);
        // The focus change is still under way here, so taking the focus back is left for later.
        FocusLater(Combo3);
    }
    return QDialog::eventFilter(watched, event);
}

void Vou_Entry::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    resizeColumns();
}

// Widths in characters of the grid's width in twips, as the window was laid out.
void Vou_Entry::resizeColumns() {
    const double twipsWide = Grid1->width() * 15.0;
    // At least 1, so that a font reporting no width cannot collapse the columns.
    const int charWidth = std::max(1, Grid1->fontMetrics().averageCharWidth());
    const struct {
        int column;
        double divisor;
    } widths[] = {{Code, 1400}, {AccountName, 780}, {Narration, 550}, {BankAc, 777},
                  {Cheque, 1165.5}, {Debit, 1000}, {Credit, 1000}};
    // A smaller divisor gives a wider column. A grid of 900 pixels counts as 13500; with
    // characters 7 pixels wide, Narration gets 13500 / 550 * 7, cut to 171 pixels, and Code 13500
    // / 1400 * 7, cut to 67.
    for (const auto& w : widths) Grid1->setColumnWidth(w.column, static_cast<int>(twipsWide / w.divisor * charWidth));
    Grid1->verticalHeader()->setMinimumWidth(2 * charWidth);
}

}  // namespace tarvex
