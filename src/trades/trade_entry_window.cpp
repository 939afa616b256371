/*
 * Runs the dialog where a day's trade legs are listed, typed, edited, re-coded and removed, plus a
 * small modal window listing duplicate trades. Queries and writes go mostly through the functions
 * of trade_entry.h, while this code moves values between boxes, grid and those calls. A load fills
 * the grid with stored rows and ends it with one blank entry row; edits set hidden bookkeeping
 * cells, and removals queue in Combo7 until Save sends both. The flag filling_ marks changes made
 * by the code itself, so that the grid's signal handlers ignore them. Database work runs inside
 * RunShowingDbError, whose false result tells the caller that the step did not finish.
 */
#include "trades/trade_entry_window.h"

#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "masters/small_pickers_window.h"
#include "platform/db.h"
#include "platform/exchange_param_store.h"
#include "platform/session.h"
#include "trades/import_run.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

using namespace trades;

namespace {

// One heading per EntryColumn value, in the same order, because a cell's column number is the
// index into this list: "Qty" stands at 7, which is kQty, and "Edited" at 22, which is kEdited. A
// column added to the enum needs its heading at the same place here.
const QStringList kTradeEntryHeadings = {"",          "Client",      "Client Name", "Name Of Contract", "Multiplier",
                               "Option Type", "Strikeprice", "Qty",       "Trade Price",      "Brok",
                               "Control No", "Row Id",      "Trade Time",  "Trade No",         "Order No",
                               "Net Price",  "Ref No",      "Dealno",      "Units",            "Loaded Qty",
                               "Loaded Contract", "Version", "Edited"};

// The box is owned by the parent through Qt. Callers later pass the chosen item's text on in
// DayTradeFilter, so the item strings are values as well as labels.
QComboBox* fixedList(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

int pixels(int width) { return width; }

}  // namespace

// Builds the widgets, lays them out, reads the opening values from the database and connects the
// signals last, so the filling done here reaches none of the handlers connected below.
tradedit::tradedit(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("tradedit");
    setWindowTitle("Trade Entry/Edit");
    resize(1340, 700);

    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout,
                                      {{"Client Help", Qt::Key_F3}, {"Show", Qt::Key_F8}, {"Save", Qt::Key_F9},
                                       {"Refresh", Qt::Key_F2}, {"Delete", QKeySequence(Qt::CTRL | Qt::Key_D)},
                                       {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    // These names pair with the menu entries above by position, and so do the menu.actions[0] to
    // [5] connections further down. An entry inserted or moved in the menu has to be moved in all
    // three places.
    const char* actionNames[] = {"m_chelp", "m_show", "m_save", "m_refresh", "m_delete", "m_exit"};
    for (size_t i = 0; i < menu.actions.size(); ++i) menu.actions[i]->setObjectName(actionNames[i]);
    QAction* dup = menu.bar->addAction("Duplicate Trades");
    dup->setObjectName("m_dup_trade");

    Combo3 = new QComboBox(this);
    Combo3->setObjectName("Combo3");
    Text12 = NewDateBox(s_, this, "Text12");
    Text2 = textBox(this, "Text2");
    Text2->setReadOnly(true);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Contract Help");
    Text3 = textBox(this, "Text3");
    Command2 = pictureButton(this, "Command2", QStyle::SP_FileDialogContentsView, "CLient Help");
    Text4 = textBox(this, "Text4");
    Text4->setReadOnly(true);
    const QStringList searches = {"None", "TradeNo", "Qty", "TradePrice", "OrderNo", "UserId", "OrgClientId", "Deal No"};
    Combo1 = fixedList(this, "Combo1", searches);
    Text9 = textBox(this, "Text9");
    Combo2 = fixedList(this, "Combo2", {"Symbol-Time", "Symbol-ExpiryDate", "Trade Time"});
    QStringList searches2 = searches;
    // Index 7 is the place of "Deal No" in the first list, so "Ctclid" goes in just before it and
    // "Deal No" stays last. Only the second search box offers it.
    searches2.insert(7, "Ctclid");
    Combo5 = fixedList(this, "Combo5", searches2);
    Text13 = textBox(this, "Text13");
    Combo6 = fixedList(this, "Combo6", {"Both", "Sale Qty", "Buy Qty"});
    Check1 = new QCheckBox("Show Null Client Codes", this);
    Check1->setObjectName("Check1");
    Check2 = new QCheckBox("Show CM A/c Transactions", this);
    Check2->setObjectName("Check2");
    Check3 = new QCheckBox("Multiplier", this);
    Check3->setObjectName("Check3");
    Combo4 = fixedList(this, "Combo4", {"FUTCOM", "OPTCOM"});
    Combo7 = new QComboBox(this);
    Combo7->setObjectName("Combo7");
    Combo7->setEditable(true);
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6");
    Text7 = textBox(this, "Text7");
    Text8 = textBox(this, "Text8");
    Text1 = textBox(this, "Text1");
    Command10 = pictureButton(this, "Command10", QStyle::SP_FileDialogContentsView, "CLient Help");
    Text11 = textBox(this, "Text11");
    Text11->setReadOnly(true);
    Command8 = captionButton(this, "Command8", "&Update");
    Command3 = captionButton(this, "Command3", "Show/Add(F8)");
    Command6 = captionButton(this, "Command6", "Save(F9)");
    Command5 = captionButton(this, "Command5", "Refresh(F2)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    Command7 = captionButton(this, "Command7", "Delete(Ctrl+D)");
    Command7->setStyleSheet("background-color: #ffb0b0");
    auto* Label13 = plainLabel(this, "Label13", "F5 For Reference Help");
    Label13->setStyleSheet("color: red");

    Grid1 = new EditGrid(this, "Grid1", kTradeEntryHeadings);
    Grid1->setUpperCase(true);
    Grid1->setButtonColumn(kClient);
    Grid1->setButtonColumn(kContract);
    // Contract and brokerage cannot be typed: the contract comes from a picker or from the
    // filter's contract, the brokerage from BrokRecal. The loop does not lock kClient, which can
    // be typed or picked.
    for (int c : {0, int(kContract), int(kMultiplier), int(kBrok)}) Grid1->setLocked(c);
    Grid1->setColumnWidth(0, 12);
    const std::pair<int, int> widths[] = {{kClient, 65},  {kClientName, 200}, {kContract, 170}, {kQty, 55},
                                          {kPrice, 70},   {kBrok, 60},        {kRefNo, 150}};
    for (const auto& [column, width] : widths) Grid1->setColumnWidth(column, pixels(width));
    // The hidden columns still hold working data: kRowId tells a stored row from a new one,
    // kVersion carries the fingerprint a deletion is queued with, and kEdited marks a changed row.
    // dataRows() reads them like the visible ones. The multiplier is hidden here only until its
    // setting has been read.
    for (int c : {int(kMultiplier), int(kControlNo), int(kRowId), int(kNetPrice), int(kUnits), int(kLoadedQty),
                  int(kLoadedContract), int(kVersion), int(kEdited)})
        Grid1->setColumnHidden(c, true);
    Grid1->setNumberColumn(kPrice, 4);
    Grid1->setNumberColumn(kNetPrice, 4);
    Grid1->setEnterAsTab(true);

    auto* filters = new QGridLayout;
    int col = 0;
    // Places a widget at the running column and moves on by its span, so a widget two columns wide
    // pushes the next one two along. The column is set back to 0 by hand before each new row.
    auto put = [&](int row, QWidget* w, int span = 1) {
        filters->addWidget(w, row, col, 1, span);
        col += span;
    };
    put(0, plainLabel(this, "Label1", "Exchange"));
    put(0, Combo3);
    put(0, plainLabel(this, "Label2", "Trade Date"));
    put(0, Text12);
    put(0, plainLabel(this, "Label3", "Contract"));
    put(0, Text2, 2);
    put(0, Command1);
    put(0, plainLabel(this, "Label4", "Client"));
    put(0, Text3);
    put(0, Command2);
    put(0, Text4, 2);
    col = 0;
    put(1, plainLabel(this, "Label5", "Search"));
    put(1, Combo1);
    put(1, Text9);
    put(1, plainLabel(this, "Label6", "Search"));
    put(1, Combo5);
    put(1, Text13);
    put(1, plainLabel(this, "Label7", "Order By"));
    put(1, Combo2);
    put(1, plainLabel(this, "Label8", "Trade Qty"));
    put(1, Combo6);
    put(1, Combo4);
    put(1, Combo7);
    col = 0;
    put(2, Check1, 2);
    put(2, Check2, 2);
    put(2, Check3);
    put(2, Label13, 2);
    layout->addLayout(filters);
    layout->addWidget(Grid1, 1);

    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{plainLabel(this, "Label9", "USer Id"), Text5,
                                                      plainLabel(this, "Label10", "Original Client ID"), Text6,
                                                      plainLabel(this, "Label11", "Qty Totals"), Text7, Text8})
        bottom->addWidget(w);
    layout->addLayout(bottom);
    auto* recode = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{plainLabel(this, "Label12", "Replace Code With"), Text1,
                                                      Command10, Text11, Command8})
        recode->addWidget(w);
    recode->addStretch(1);
    for (QWidget* w : {Command3, Command6, Command5, Command7, Command4}) recode->addWidget(w);
    layout->addLayout(recode);

    for (QLineEdit* box : {Text12, Text2, Text3, Text4, Text9, Text13, Text5, Text6, Text7, Text8, Text1})
        TypeUpperCase(box);
    auto* enter = new EnterAsTabFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Combo3, Text12, Text2, Text3, Text4, Combo1, Text9, Combo2,
                                                      Command3, Text5, Text6, Text7, Text8, Text13, Combo5})
        enter->watch(w);
    QWidget* order[] = {Combo3,  Text12,   Text2,  Text3,  Text4,  Combo1, Text9,    Combo2,  Command3,
                        Command6, Command5, Command4, Command7, Command1, Command2, Text5, Text6, Text7,
                        Text8,   Text1,    Command8, Combo4, Check1, Check2, Command10, Check3, Combo5,
                        Text13,  Combo6,   Combo7,  Grid1};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // The exchange list must be filled before findText can select the session's exchange. The
    // return for an empty exchange leaves only this lambda; the constructor goes on with the grid
    // and the connections.
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo3);
        Combo3->setCurrentIndex(Combo3->findText(s_.exchange));
        Text12->setText(ServerDate(s_).toString(kDateFormat));
        if (const std::optional<Row> p = s_.con3.firstRow("SELECT COALESCE(MULTI_IN_TRDEDIT, 'N') FROM " +
                                                          s_.table("PARAMETERS"))) {
            Check3->setChecked(p->text(0) != "N");
        }
        // No exchange in use (none chosen yet): nothing decides the number columns, so they stay shown.
        if (Combo3->currentText().isEmpty()) return;
        if (LoadExchangeParams(s_, Combo3->currentText()).TradeOrderEditable == "N")
            for (int c : {int(kTradeTime), int(kTradeNo), int(kOrderNo)}) Grid1->setColumnHidden(c, true);
    });
    // Has to follow the database block, because that block may set Check3 from MULTI_IN_TRDEDIT.
    // Any stored value other than "N" checks it and shows the column.
    Grid1->setColumnHidden(kMultiplier, !Check3->isChecked());
    if (Check3->isChecked()) Grid1->setColumnWidth(kMultiplier, 50);
    resetGrid();
    FocusLater(Text12);

    connect(Command3, &QPushButton::clicked, this, &tradedit::LoadDayTrades);
    connect(Command6, &QPushButton::clicked, this, &tradedit::Save);
    connect(Command5, &QPushButton::clicked, this, &tradedit::Refresh);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command7, &QPushButton::clicked, this, &tradedit::DeleteRow);
    connect(Command8, &QPushButton::clicked, this, &tradedit::Update);
    auto pickFilterClient = [this] {
        if (const std::optional<ClientChoice> c = PickClient(s_, this)) {
            Text3->setText(c->v_client);
            RunShowingDbError(s_, [&] { Text4->setText(GetPartyName(s_, c->v_client)); });
        }
    };
    connect(Command2, &QPushButton::clicked, this, pickFilterClient);
    connect(menu.actions[0], &QAction::triggered, this, pickFilterClient);
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> c = pickContract(true)) Text2->setText(*c);
    });
    connect(Command10, &QPushButton::clicked, this, [this] {
        if (const std::optional<ClientChoice> c = PickClient(s_, this)) {
            Text1->setText(c->v_client);
            Text11->setText(c->v_clname);
        }
    });
    connect(menu.actions[1], &QAction::triggered, this, &tradedit::LoadDayTrades);
    connect(menu.actions[2], &QAction::triggered, this, &tradedit::Save);
    connect(menu.actions[3], &QAction::triggered, this, &tradedit::Refresh);
    connect(menu.actions[4], &QAction::triggered, this, &tradedit::DeleteRow);
    connect(menu.actions[5], &QAction::triggered, this, &QDialog::reject);
    connect(dup, &QAction::triggered, this, &tradedit::DupTrades);
    // Null client codes and clearing account rows exclude each other: checking one clears the
    // other. The clearing emits toggled(false), which neither handler acts on, so the two cannot
    // call each other in a loop. Both may be off.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Check2->setChecked(false);
    });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Check1->setChecked(false);
    });
    Grid1->onLeaveCell([this](EditGrid::CellMove& move) { leaveCell(move); });
    // Leaving a row reprices it, which also covers a change of client or quantity made after the
    // price was entered. The row number is tested against the count before its cells are read, and
    // a row without a client, such as the blank entry row, is passed over.
    connect(Grid1, &EditGrid::rowLeft, this, [this](int row) {
        if (!filling_ && row < Grid1->rowCount() && !Grid1->text(row, kClient).isEmpty()) BrokRecal(row);
    });
    connect(Grid1, &EditGrid::cellButtonPressed, this, [this](int row, int column) {
        if (column == kClient) pickClientInto(row);
        if (column == kContract) pickContractInto(row);
    });
    connect(Grid1, &QTableWidget::cellChanged, this, &tradedit::cellChanged);
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int) { showTerminalIds(row); });
    // Only the first time the grid gets the focus does the cursor jump to the first row's client
    // cell; later it stays where the user left it. REF() clears the flag, so the jump happens
    // again after a refresh.
    connect(Grid1, &EditGrid::focusEntered, this, [this] {
        if (gridFocused_) return;
        gridFocused_ = true;
        Grid1->setActiveCell(0, kClient);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{Text12, Text3, Text1, Grid1}) w->installEventFilter(this);
}

// Looks up the names beside the two client boxes and handles the grid's picker keys. The name
// lookups let the event go on to the base class; only a picker key is consumed, by returning true.
bool tradedit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text3 && event->type() == QEvent::FocusOut) {
        RunShowingDbError(s_, [&] { Text4->setText(Text3->text().isEmpty() ? QString() : GetPartyName(s_, Text3->text())); });
    }
    // Unlike the filter's client above, the replacement code is checked: a code that does not
    // exist gets a message and the focus goes back to the box. An empty box is accepted and just
    // clears the name.
    if (watched == Text1 && LeftByUser(event)) {
        RunShowingDbError(s_, [&] {
            if (Text1->text().isEmpty()) {
                Text11->clear();
            } else if (PartyExists(s_, Text1->text())) {
                Text11->setText(GetPartyName(s_, Text1->text()));
            } else {
                s_.ui().message("Client Code does not Exist!", "Validate", MsgIcon::Information);
                FocusLater(Text1);
            }
        });
    }
    if (watched == Grid1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = Grid1->currentRow(), column = Grid1->currentColumn();
        // F3 in the client and contract columns is the grid's picker, not the window's "Client Help".
        const bool picker = (key->key() == Qt::Key_F3 && (column == kClient || column == kContract)) ||
                            (key->key() == Qt::Key_F5 && column == kRefNo);
        if (picker && row >= 0) {
            // Qt sends ShortcutOverride before it fires a shortcut. Accepting it makes the key
            // arrive as an ordinary KeyPress, which opens the picker below; without this, F3 in
            // the client column would trigger the menu's Client Help. In the Qty column, for
            // instance, F3 is no picker key and still reaches the menu.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            if (key->key() == Qt::Key_F5) {
                if (const std::optional<QString> ref = prochlp::pick(s_, this)) Grid1->setText(row, kRefNo, *ref);
            } else if (column == kClient) {
                pickClientInto(row);
            } else if (const std::optional<QString> c = pickContract(false)) {
                Grid1->setText(row, kContract, *c);
                const QString m = contractMultiplier(*c);
                if (!m.isEmpty()) Grid1->setText(row, kMultiplier, m);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The trade date as typed, after FixDateText has worked on a copy of the text; the box itself is
// not rewritten. With an empty or unusable date the user has already seen the message when nothing
// is returned, so callers simply stop.
std::optional<QDate> tradedit::tradeDate() {
    QString text = Text12->text();
    if (text.isEmpty() || !FixDateText(s_, text)) {
        s_.ui().message("Invalid Date", {}, MsgIcon::None);
        return std::nullopt;
    }
    return QDate::fromString(text, kDateFormat);
}

// Leaves the grid with a single blank entry row. That last row is what the other methods count on:
// dataRows() leaves it out, DeleteRow() empties it instead of removing it, and leaveCell() appends
// a new one once it gets a client.
void tradedit::resetGrid() {
    filling_ = true;
    Grid1->resetRows(0);
    Grid1->appendRow(BlankEntryRow());
    filling_ = false;
    // The totals of the trades no longer listed go with them, as at opening.
    Text7->clear();
    Text8->clear();
}

std::vector<EntryRow> tradedit::dataRows() const {
    std::vector<EntryRow> rows;
    // Stops before the last row, which is the entry row: with three grid rows, rows 0 and 1 are
    // returned. Column 0 is not copied and keeps its blank value.
    for (int r = 0; r + 1 < Grid1->rowCount(); ++r) {
        EntryRow row = BlankEntryRow();
        for (int c = 1; c < kEntryColumns; ++c) row[c] = Grid1->text(r, c);
        rows.push_back(row);
    }
    return rows;
}

// Reads the filter boxes, fetches the day's rows and rebuilds the grid from them. Edits not yet
// saved are dropped by the rebuild, and so are the queued deletions.
void tradedit::LoadDayTrades() {
    const std::optional<QDate> day = tradeDate();
    if (!day) return;
    DayTradeFilter f;
    f.exchange = Combo3->currentText();
    f.tradeDate = *day;
    f.instrumentType = Combo4->currentText();
    f.contract = Text2->text();
    f.client = Text3->text();
    f.nullClients = Check1->isChecked();
    f.clearingRows = Check2->isChecked();
    f.search1 = Combo1->currentText();
    f.search1Value = Text9->text();
    f.search2 = Combo5->currentText();
    f.search2Value = Text13->text();
    f.side = Combo6->currentText();
    f.orderBy = Combo2->currentText();
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const std::unique_ptr<ProgressFrame> frame = s_.ui().progressFrame("Showing the day's trades...");
        std::vector<EntryRow> rows;
        // The rows are fetched before the grid is touched, so a search value that is no number
        // leaves the present listing as it was. The busy state is ended before the message because
        // the user has to answer it, and the return leaves only the lambda.
        try {
            rows = trades::LoadDayTrades(s_, f);
        } catch (const std::invalid_argument& e) {
            s_.ui().setBusy(false);
            s_.ui().message(e.what(), "Validate", MsgIcon::Information);
            return;
        }
        // Read again at every load, even for the same exchange and date, so changed client
        // settings or slabs take effect. The key set with it lets dayBrokerage() reuse this copy
        // while rows are edited.
        brokerage_ = LoadDayBrokerage(s_, f.exchange, f.tradeDate);
        brokerageKey_ = f.exchange + '|' + f.tradeDate.toString(Qt::ISODate);
        // Appending rows and marking faults would otherwise run cellChanged for each cell, which
        // would flag freshly loaded rows as edited and add up the totals again and again. That is
        // also why showTotals() is called explicitly at the end.
        filling_ = true;
        Grid1->setUpdatesEnabled(false);
        Grid1->resetRows(0);
        const int count = static_cast<int>(rows.size());
        bool cancelled = false;
        for (int r = 0; r < count && !cancelled; ++r) {
            cancelled = !frame->step(r, count);
            if (!cancelled) Grid1->appendRow(rows[size_t(r)]);
        }
        if (cancelled) {
            // The grid lists none of the day's trades rather than the ones listed so far.
            Grid1->resetRows(0);
            rows.clear();
        }
        Grid1->appendRow(BlankEntryRow());
        // The rows were appended in order to an emptied grid, so index r here is also grid row r.
        // After a cancelled load the list is empty and no row is marked.
        const std::vector<std::optional<QString>> faults = TradeRowFaults(s_, rows);
        for (size_t r = 0; r < faults.size(); ++r)
            if (faults[r]) markRow(int(r), *faults[r]);
        Grid1->setUpdatesEnabled(true);
        filling_ = false;
        Combo7->clear();  // the rows removed before are listed again
        Grid1->setActiveCell(Grid1->rowCount() - 1, kClient);
        showTotals();
    });
    s_.ui().setBusy(false);
}

// Adds up the Qty cells of the grid as they stand, including edits not yet saved and the entry
// row. Quantities of 10, -4 and 2.5 show 12.5 bought and 4 sold.
void tradedit::showTotals() {
    std::vector<QString> qty;
    for (int r = 0; r < Grid1->rowCount(); ++r) qty.push_back(Grid1->text(r, kQty));
    const QtyTotals totals = QuantityTotals(qty);
    Text7->setText(totals.bought.toExactText());
    Text8->setText(totals.sold.toExactText());
}

// A listed row that fails the save's checks shows why; it is checked again when it is edited and saved.
void tradedit::markRow(int row, const QString& reason) {
    // Covers the columns before the bookkeeping ones, hidden or not. An empty reason removes
    // tooltip and colour again; in that case a missing cell is skipped, while a real reason
    // creates the cell so that the whole row is coloured.
    for (int column = 0; column < kUnits; ++column) {
        QTableWidgetItem* cell = Grid1->item(row, column);
        if (!cell) {
            if (reason.isEmpty()) continue;
            cell = new QTableWidgetItem;
            Grid1->setItem(row, column, cell);
        }
        cell->setToolTip(reason);
        cell->setBackground(reason.isEmpty() ? QBrush() : QBrush(QColor(255, 214, 214)));
    }
}

// The tooltip of the client cell doubles as the record that a row is marked: markRow() writes the
// same reason to every cell it covers, so looking at one is enough. A tooltip set there for
// another purpose would be taken for a fault.
QString tradedit::rowMark(int row) const {
    const QTableWidgetItem* cell = Grid1->item(row, kClient);
    return cell ? cell->toolTip() : QString();
}

// Flags a stored row as edited and takes off its fault mark as soon as a cell changes. A row
// without a serial is new and needs no flag. Column 0 and the bookkeeping columns are ignored,
// since they hold nothing the user enters.
void tradedit::cellChanged(int row, int column) {
    if (filling_ || column >= kUnits || column == 0) return;
    // QTableWidget reports changes of tooltip and background as cell changes too, so markRow()
    // would call this handler again for each cell it clears.
    filling_ = true;
    if (!Grid1->text(row, kRowId).isEmpty()) Grid1->setText(row, kEdited, "1");
    if (!rowMark(row).isEmpty()) markRow(row, {});
    filling_ = false;
    if (column == kQty) showTotals();
}

void tradedit::showTerminalIds(int row) {
    const QString serial = Grid1->text(row, kRowId);
    if (serial.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        const std::optional<Row> r = s_.con3.firstRow("SELECT USERID, ORGCLIENTID FROM " + s_.table("COTRNMAST") +
                                                          " WHERE TRN_SLNO = $1::numeric",
                                                      {serial});
        if (!r) return;
        if (!r->isNull(0)) Text5->setText(r->text(0));
        if (!r->isNull(1)) Text6->setText(r->text(1));
    });
}

// Prepares the shared conthelp values and opens the picker. The trade date goes in as v_expdate if
// the box holds a usable one; otherwise the earlier value stays. The previous pick is cleared
// first. With withExchange false, V_Exch is left as it is.
std::optional<QString> tradedit::pickContract(bool withExchange) {
    if (withExchange) s_.picks.conthelp.V_Exch = Combo3->currentText();
    QString text = Text12->text();
    if (FixDateText(s_, text) && !text.isEmpty()) s_.picks.conthelp.v_expdate = QDate::fromString(text, kDateFormat);
    s_.picks.conthelp.v_cont.clear();
    return conthelp::pick(s_, this);
}

void tradedit::pickClientInto(int row) {
    // The text is set without filling_, so a stored row counts as edited. The client's name
    // follows when the cursor leaves the cell, in leaveCell().
    if (const std::optional<ClientChoice> c = PickClient(s_, this)) Grid1->setText(row, kClient, c->v_client);
}

void tradedit::pickContractInto(int row) {
    if (const std::optional<QString> c = pickContract(false)) Grid1->setText(row, kContract, *c);
}

// An empty result means that there is no such contract on the chosen exchange or that its
// multiplier is null. The callers then keep the multiplier the row already has.
QString tradedit::contractMultiplier(const QString& contract) {
    const std::optional<Row> r = s_.con3.firstRow("SELECT COMULTIPLIER FROM " + s_.table("COCONTRACTS") +
                                                      " WHERE CONTNAME = $1::text AND EXCHANGE = $2::text"
                                                      " ORDER BY ROW_ID DESC LIMIT 1",  // of a copy, the last entered
                                                  {contract, Combo3->currentText()});
    return r && !r->isNull(0) ? Decimal::fromText(r->text(0)).toExactText() : QString();
}

// Checks the cell being left and fills in what follows from it. The move can be changed on the
// way: cancel keeps the cursor in the cell, and toRow and toColumn send it elsewhere.
void tradedit::leaveCell(EditGrid::CellMove& move) {
    if (filling_) return;
    const int r = move.fromRow, c = move.fromColumn;
    const QString text = Grid1->text(r, c);
    // A cell whose check failed keeps the cursor, as a refused value does.
    const bool checked = RunShowingDbError(s_, [&] {
        // A client in the entry row turns it into a data row, so a new blank row is added below.
        // This happens before the code is checked; if the code is refused, the row is no longer
        // the last one and leaving it again adds no second blank row.
        if (r == Grid1->rowCount() - 1 && c == kClient && !text.isEmpty()) Grid1->appendRow(BlankEntryRow());
        if (c == kClient && !text.isEmpty()) {
            if (!PartyExists(s_, text)) {
                s_.ui().message("Invalid Client Code", "Validate", MsgIcon::Information);
                move.cancel = true;
                return;
            }
            Grid1->setText(r, kClientName, GetPartyName(s_, text));
            // A row without a contract takes the filter's contract, or else the one picked now. If
            // the picker is closed without a choice, LastContract still holds the contract used
            // before, and that is filled in. The cursor then goes straight to the option type,
            // past the cells just filled.
            if (Grid1->text(r, kContract).isEmpty()) {
                if (!Text2->text().trimmed().isEmpty()) {
                    LastContract = Text2->text();
                } else if (const std::optional<QString> chosen = pickContract(true)) {
                    LastContract = *chosen;
                }
                Grid1->setText(r, kContract, LastContract);
                const QString m = contractMultiplier(LastContract);
                if (!m.isEmpty()) Grid1->setText(r, kMultiplier, m);
                move.toRow = r;
                move.toColumn = kOptionType;
            }
        }
        if (c == kContract && !text.isEmpty()) {
            const QString m = contractMultiplier(text);
            if (!m.isEmpty()) Grid1->setText(r, kMultiplier, m);
            // A contract name beginning with "FUT" has no option type or strike to enter, so "FX"
            // and 0 are filled in and the cursor moves on to the quantity. For other names both
            // cells are left to the user.
            if (text.startsWith("FUT")) {
                Grid1->setText(r, kOptionType, "FX");
                Grid1->setText(r, kStrike, "0");
                move.toRow = r;
                move.toColumn = kQty;
            }
        }
        // The limit itself is allowed: 999999 passes and 1000000 keeps the cursor in the cell. The
        // price limit below works the same way, with 99999 passing and 99999.01 refused.
        if (c == kQty && Val(text) > Decimal::fromInteger(999999)) {
            s_.ui().message("Max Value for Qty is 999999", {}, MsgIcon::None);
            move.cancel = true;
        }
        if (c == kPrice) {
            if (Val(text) > Decimal::fromInteger(99999)) {
                s_.ui().message("Max Value for Trade Price is 99999.00", {}, MsgIcon::None);
                move.cancel = true;
            } else if (!Grid1->text(r, kClient).isEmpty()) {
                BrokRecal(r);
            }
            // The brokerage is worked out, never typed: the cursor moves on past it.
            if (!move.cancel && move.toRow == r && move.toColumn == kBrok) {
                // Finds the next visible column after Brok. Kontrol No and Row Id are hidden, so
                // the cursor lands on Trade Time; where the exchange hides the time, trade and
                // order numbers, it also passes the hidden Net Price and lands on Ref No. If no
                // visible column is left, the target stays unchanged.
                int next = kBrok + 1;
                while (next < Grid1->columnCount() && Grid1->isColumnHidden(next)) ++next;
                if (next < Grid1->columnCount()) move.toColumn = next;
            }
        }
    });
    if (!checked) move.cancel = true;
}

// Returns the settings for the exchange and date now in the boxes, and reads them again only when
// that pair differs from the one they were loaded for. The reference points into brokerage_, so
// the next reload replaces what it refers to.
const DayBrokerage& tradedit::dayBrokerage() {
    QString text = Text12->text();
    FixDateText(s_, text);
    const QDate day = QDate::fromString(text, kDateFormat);
    const QString key = Combo3->currentText() + '|' + day.toString(Qt::ISODate);
    if (!brokerage_ || key != brokerageKey_) {
        brokerage_ = LoadDayBrokerage(s_, Combo3->currentText(), day);
        brokerageKey_ = key;
    }
    return *brokerage_;
}

void tradedit::BrokRecal(int row) {
    RunShowingDbError(s_, [&] {
        const std::optional<RowPrice> price =
            trades::BrokRecal(dayBrokerage(), Grid1->text(row, kClient), Grid1->text(row, kContract),
                              Grid1->text(row, kQty), Grid1->text(row, kPrice), Grid1->text(row, kMultiplier));
        if (!price) return;
        // Writes only a value that differs. Setting a cell counts as an edit in cellChanged, so
        // writing the same text back would flag every stored row the cursor merely passes through
        // and have it written by the next save. A row whose worked-out value does differ from the
        // stored one is flagged on purpose of this rule.
        if (Grid1->text(row, kBrok) != price->brok) Grid1->setText(row, kBrok, price->brok);
        if (Grid1->text(row, kNetPrice) != price->netPrice) Grid1->setText(row, kNetPrice, price->netPrice);
    });
}

// Sends the data rows and queued deletions to SaveTrades as one request. The question to the user
// is passed as a callback, so it is asked only after the lock test and row checks have passed.
void tradedit::Save() {
    const std::optional<QDate> day = tradeDate();
    if (!day) return;
    SaveRequest req{Combo3->currentText(), *day, s_.LoginUserId, dataRows(), {}};
    // Each queued item carries the stored row's serial as its text and the fingerprint it was
    // loaded with as its data. The fingerprint lets the save refuse a row that someone else has
    // changed since.
    for (int i = 0; i < Combo7->count(); ++i) req.deletions.push_back({Combo7->itemText(i), Combo7->itemData(i).toString()});
    SaveOutcome outcome;
    const bool ran = RunShowingDbError(s_, [&] {
        outcome = SaveTrades(s_, req, [this, &req] {
            // The bills of a billed day do not show what is saved now until they are posted again.
            if (const std::optional<QDate> billed = DayBilledOn(s_, req.exchange, req.tradeDate))
                return s_.ui().question(BilledDaySaveQuestion(req.exchange, req.tradeDate, *billed, kSaveQuestion),
                                        "Confirmation", MsgIcon::Exclamation);
            return s_.ui().question(kSaveQuestion, "Confirmation", MsgIcon::Question);
        });
    });
    // After a database error the outcome still holds its default, Refused with an empty message.
    // Returning here avoids showing that as a refusal and keeps the grid and the queue for another
    // try.
    if (!ran) return;
    // A refusal leaves the grid and the queued deletions in place, so the user can correct the row
    // and save again. Both other results go on to empty the grid, but only a completed save clears
    // the queue.
    if (outcome.status == SaveStatus::Refused) {
        const bool locked = outcome.message == kDataLockedMessage;
        s_.ui().message(outcome.message, "Validate", locked ? MsgIcon::Critical : MsgIcon::Information);
        return;
    }
    if (outcome.status == SaveStatus::Saved) Combo7->clear();
    resetGrid();
}

// Removes the current row from the grid only. The stored trade itself is deleted by the next save,
// which reads the queue in Combo7.
void tradedit::DeleteRow() {
    const int row = Grid1->currentRow();
    if (row < 0) return;
    if (row == Grid1->rowCount() - 1) {  // the entry row stays, emptied
        filling_ = true;
        for (int c = 1; c < kEntryColumns; ++c) Grid1->setText(row, c, {});
        filling_ = false;
        return;
    }
    // Only a stored row is queued, together with its fingerprint. A row typed in but never saved
    // has no serial and simply disappears.
    if (!Grid1->text(row, kRowId).isEmpty()) Combo7->addItem(Grid1->text(row, kRowId), Grid1->text(row, kVersion));
    filling_ = true;  // the cursor moving off a removed row is no leave of the user's
    Grid1->removeRow(row);
    filling_ = false;
    showTotals();
}

// Re-codes all stored trades listed in the grid to the client in Text1, not just the current row.
// The change is written at once, without going through Save.
void tradedit::Update() {
    const QString client = Text1->text();
    if (client.isEmpty()) return;
    const std::optional<QDate> day = tradeDate();
    if (!day) return;
    QStringList serials;
    // Rows without a serial are not stored yet and cannot be re-coded. Edits waiting in the grid
    // are not part of the request either, and they go when the grid is emptied after success.
    for (int r = 0; r < Grid1->rowCount(); ++r)
        if (!Grid1->text(r, kRowId).isEmpty()) serials << Grid1->text(r, kRowId);
    RunShowingDbError(s_, [&] {
        const std::optional<int> count =
            RecodeTrades(s_, Combo3->currentText(), *day, s_.LoginUserId, client, serials, pricer_);
        // Nothing returned means that the date is locked, which differs from a count of 0: that
        // one is reported as 0 codes updated. On a locked date the grid stays as it is.
        if (!count) {
            s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
            return;
        }
        s_.ui().message(QString::number(*count) + " Codes Updated!", "Message", MsgIcon::Information);
        resetGrid();
    });
}

// Puts the date back to the server's, empties the boxes and sets the searches and the order to
// their first entries. Exchange, side, instrument type and the checkboxes keep their settings, and
// Combo7 is left to the caller.
void tradedit::REF() {
    resetGrid();
    RunShowingDbError(s_, [&] { Text12->setText(ServerDate(s_).toString(kDateFormat)); });
    for (QLineEdit* box : {Text1, Text11, Text2, Text3, Text4, Text5, Text6, Text9, Text13}) box->clear();
    Combo1->setCurrentIndex(0);
    Combo5->setCurrentIndex(0);
    Combo2->setCurrentIndex(0);
    gridFocused_ = false;
}

// Clearing the queue also takes back the removals not yet saved: those trades stay stored and are
// listed again by the next load.
void tradedit::Refresh() {
    REF();
    Combo7->clear();
}

void tradedit::DupTrades() {
    Dup_Trades window(s_, this);
    s_.ui().runModal(window);
}

// Lists the day's duplicate trades for an exchange and date chosen in the window itself; it starts
// with the session's exchange and an empty date, not with the values of the entry window.
Dup_Trades::Dup_Trades(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Dup_Trades");
    setWindowTitle("Duplicates Trades");
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text2 = textBox(this, "Text2");
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    Grid1 = pickGrid(this, "Grid1",
                     {"Client Code", "Symbol", "Expiry Date", "Qty", "Trade Price", "Net Price", "Order No", "Trade No",
                      "Trade Time"});
    Grid1->setRowCount(10);
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{plainLabel(this, "Label1", "Exchange"), Combo1,
                                                      plainLabel(this, "Label2", "Trade Date"), Text2, Command1,
                                                      Command2})
        top->addWidget(w);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(Grid1, 1);
    // The F8 shortcut needs an action of its own, because the button's caption only mentions the
    // key. It works only once the action has been added to the window.
    auto* show = new QAction(this);
    show->setShortcut(Qt::Key_F8);
    addAction(show);
    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    connect(Command1, &QPushButton::clicked, this, &Dup_Trades::Show);
    connect(show, &QAction::triggered, this, &Dup_Trades::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    Text2->installEventFilter(this);
}

// Rewrites the date in its corrected form when the user leaves the box, or reports it and brings
// the focus back. An empty box may be left without a message.
bool Dup_Trades::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text2 && LeftByUser(event) && !Text2->text().isEmpty()) {
        QString text = Text2->text();
        if (FixDateText(s_, text)) {
            Text2->setText(text);
        } else {
            s_.ui().message("Invalid Date", "Validate", MsgIcon::Critical);
            FocusLater(Text2);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Dup_Trades::Show() {
    QString text = Text2->text();
    // F8 can be pressed while the cursor is still in the date box, before the check on leaving has
    // run, so the date is tested again here. Without a usable one the present listing stays.
    if (text.isEmpty() || !FixDateText(s_, text)) return;
    const QDate day = QDate::fromString(text, kDateFormat);
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const std::vector<QStringList> rows = DuplicateTrades(s_, Combo1->currentText(), day);
        // Clearing first removes the texts of the previous listing, which would otherwise remain
        // below a shorter one.
        Grid1->clearContents();
        // Keeps at least ten rows and leaves a blank one after a longer list: 3 duplicates give 10
        // rows, 12 give 13.
        Grid1->setRowCount(std::max<int>(10, int(rows.size()) + 1));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) setCell(Grid1, int(r), c, rows[r][c]);
    });
    s_.ui().setBusy(false);
}

}  // namespace tarvex
