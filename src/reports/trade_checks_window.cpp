/*
 * Builds the reconciliation windows and the list of trades without brokerage, putting the rows of
 * the trade checks into locked grids. A click in the narrow column of TrdRecon opens TrdRecon1 for
 * that date, which leads to TrdRecon2 for a symbol and on to TrdRecon3 with the symbol's rows. The
 * opener creates the detail as a local object, sets its members, calls ShowTrades and runs it
 * modally. TrdRecon holds a read-only transaction on con3 from Show on, and the details' queries
 * run inside it, so the levels agree even while trades are being written.
 */
#include "reports/trade_checks_window.h"

#include "masters/contract_list_window.h"
#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/session.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvex {

namespace {

using K = FieldKind;
constexpr int kDrillColumn = 1;

// Twips as the layouts give them, in pixels at the usual 15 twips a pixel.
int pixels(int twips) { return twips / 15; }

std::vector<MasterField> rangeFields(const QString& toCaption) {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "Date From", .control = "DTP1", .kind = K::Date},
        {.caption = toCaption, .control = "DTP2", .kind = K::Date},
    };
}

// "Exchange", "Date" and, for a symbol's details, "Symbol", as labels of the detail windows.
void addLabels(MasterForm& form, const QString& exchange, const QDate& day, const QString& symbol, bool withSymbol) {
    // A call adds new labels and replaces none, so ShowTrades is meant to run once for a detail
    // window.
    const auto add = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, &form);
        label->setObjectName(name);
        form.addRow(label);
    };
    add("Label2", "Exchange : " + exchange);
    add("Label4", "Date : " + QLocale(QLocale::English).toString(day, "dd-MMM-yyyy"));
    if (withSymbol) add("Label5", "Symbol : " + symbol);
}

void runDetail(Session& s, MasterForm& detail) { s.ui().runModal(detail); }

// A check that reads no date finds nothing, which would read as a book in order: the range's boxes, which stand
// for date pickers, are never empty, and an action tests them as leaving them would.
void keepRangeFilled(MasterForm& form) {
    for (const char* control : {"DTP1", "DTP2"}) form.dateBox(control)->setEmptyAllowed(false);
}

// The second box is tested only after the first has passed.
bool rangeRead(MasterForm& form) { return form.dateBox("DTP1")->check() && form.dateBox("DTP2")->check(); }

}  // namespace

EditGrid* AddCheckGrid(MasterForm& form, const QStringList& headings, const std::vector<int>& widths) {
    // Two columns come before the cells: with the headings Date and Value the grid has four, and
    // Date is column 2, which the Drill methods rely on.
    auto* grid = new EditGrid(&form, "Grid1", QStringList{"", " "} + headings);
    for (int c = 0; c < grid->columnCount(); ++c) grid->setLocked(c);
    grid->setColumnHidden(0, true);
    // The widths start at column 1, as column 0 is hidden: 300 twips make the click column 20
    // pixels wide.
    for (size_t i = 0; i < widths.size(); ++i) grid->setColumnWidth(int(i) + 1, pixels(widths[i]));
    form.body()->addWidget(grid, 1);
    return grid;
}

// The rows arrive already read, so a query that throws leaves the old list in the grid.
void ShowCheckRows(EditGrid* grid, const CheckRows& rows) {
    grid->resetRows(0);
    for (const QStringList& r : rows) grid->appendRow(QStringList{"", ""} + r);
}

QDate CheckDate(const QString& text) {
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const QStringList parts = text.split('-');
    if (parts.size() != 3) return {};
    // "05-mar-2024" finds index 2 and so month 3. An unknown month finds -1 and so month 0, which
    // makes the date invalid, as does the 0 that toInt returns for a day or year that is no
    // number.
    return QDate(parts[2].toInt(), int(months.indexOf(parts[1])) + 1, parts[0].toInt());
}

TrdRecon::TrdRecon(Session& s, QWidget* parent)
    : MasterForm(s, "TrdRecon", "Trade Checking for Reconciliation", rangeFields("To Date"), parent) {
    Grid1 = AddCheckGrid(*this, {"Date", "Value"}, {300, 2000, 2000});
    keepRangeFilled(*this);
    addCommand({.control = "Command1", .caption = "&Show"}, [this] { Show(); });
    addExit({.control = "Command2", .caption = "&Exit"});
    run([this] {
        // The list comes first, because CheckRange needs the exchange that Combo1 then shows.
        FillExchangeList(*this, "Combo1");
        const auto [from, to] = CheckRange(session(), text("Combo1"), QDate::currentDate());
        dateBox("DTP1")->setDate(from);
        dateBox("DTP2")->setDate(to);
    });
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int column) { Drill(row, column); });
}

// Defined here because the header only forward-declares Transaction, and the unique_ptr needs the
// full type to delete it.
TrdRecon::~TrdRecon() = default;

void TrdRecon::Show() {
    if (!rangeRead(*this)) return;
    run([this] {
        Session& s = session();
        // The old transaction must end first: without this line make_unique would begin the new
        // one while the old was still open on the same connection.
        snapshot_.reset();
        snapshot_ = std::make_unique<Transaction>(s.con3);
        // PostgreSQL takes the isolation level only before the transaction's first query and
        // outside a savepoint, so this precedes UnbalancedDates, whose read opens one. REPEATABLE
        // READ keeps the first query's snapshot for the later drills; under READ COMMITTED each
        // statement could see newer trades.
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        ShowCheckRows(Grid1, UnbalancedDates(s, text("Combo1"), dateBox("DTP1")->date(), dateBox("DTP2")->date()));
    });
}

void TrdRecon::Drill(int row, int column) {
    const QDate day = CheckDate(Grid1->text(row, 2));
    // Only the narrow column opens the detail, and only on a row that holds a date.
    if (column != kDrillColumn || !day.isValid()) return;
    run([&] {
        TrdRecon1 detail(session(), this);
        // ShowTrades keeps none of its arguments: TrdRecon1::Drill reads V_Exch and tdate, so both
        // must be set for the next level to open on the same exchange and day.
        detail.V_Exch = text("Combo1");
        detail.tdate = day;
        detail.ShowTrades(detail.V_Exch, detail.tdate);
        runDetail(session(), detail);
    });
}

TrdRecon1::TrdRecon1(Session& s, QWidget* parent) : MasterForm(s, "TrdRecon1", "Trade Checking On Date", {}, parent) {
    Grid1 = AddCheckGrid(*this, {"Date", "Symbol", "Exp. Date", "Value"}, {300, 1400, 1400, 1200});
    addExit({.control = "Command1", .caption = "&Exit"});
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int column) { Drill(row, column); });
}

void TrdRecon1::ShowTrades(const QString& exchange, const QDate& tradeDate) {
    addLabels(*this, exchange, tradeDate, {}, false);
    run([&] { ShowCheckRows(Grid1, UnbalancedSymbols(session(), exchange, tradeDate)); });
}

void TrdRecon1::Drill(int row, int column) {
    // Column 3 is the symbol. The row's expiry is not handed on, so TrdRecon2 covers the symbol's
    // every expiry.
    const QString symbol = Grid1->text(row, 3);
    if (column != kDrillColumn || Grid1->text(row, 2).isEmpty()) return;
    run([&] {
        TrdRecon2 detail(session(), this);
        detail.V_Exch = V_Exch;
        detail.tdate = tdate;
        detail.V_symbol = symbol;
        detail.ShowTrades(V_Exch, tdate, symbol);
        runDetail(session(), detail);
    });
}

TrdRecon2::TrdRecon2(Session& s, QWidget* parent) : MasterForm(s, "TrdRecon2", "Trade Checking on Symbol", {}, parent) {
    Grid1 = AddCheckGrid(*this, {"Date", "Trade No", "Exp Date", "Value"}, {300, 1400, 1400, 1200});
    addExit({.control = "Command1", .caption = "&Exit"});
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int column) { Drill(row, column); });
}

void TrdRecon2::ShowTrades(const QString& exchange, const QDate& tradeDate, const QString& symbol) {
    addLabels(*this, exchange, tradeDate, symbol, true);
    run([&] { ShowCheckRows(Grid1, UnbalancedTradeNumbers(session(), exchange, tradeDate, symbol)); });
}

void TrdRecon2::Drill(int row, int column) {
    if (column != kDrillColumn || Grid1->text(row, 2).isEmpty()) return;
    run([&] {
        // The whole symbol, whatever row was clicked.
        TrdRecon3 detail(session(), this);
        detail.V_Exch = V_Exch;
        detail.tdate = tdate;
        detail.V_symbol = V_symbol;
        detail.ShowTrades(V_Exch, tdate, V_symbol);
        runDetail(session(), detail);
    });
}

TrdRecon3::TrdRecon3(Session& s, QWidget* parent)
    : MasterForm(s, "TrdRecon3", "Trade Checking (Symbol Detail)", {}, parent) {
    Grid1 = AddCheckGrid(*this, {"Date", "Trade No", "Qty", "Mkt. Rate", "Exp.Date"}, {300, 1400, 1400, 1200, 1200, 1200});
    // The last level: no click is connected, so the narrow column opens nothing here.
    addExit({.control = "Command1", .caption = "&Exit"});
}

void TrdRecon3::ShowTrades(const QString& exchange, const QDate& tradeDate, const QString& symbol) {
    addLabels(*this, exchange, tradeDate, symbol, true);
    run([&] { ShowCheckRows(Grid1, SymbolRows(session(), exchange, tradeDate, symbol)); });
}

WithoutBrok::WithoutBrok(Session& s, QWidget* parent)
    : MasterForm(s, "WithoutBrok", "Trades Without Brokerage", rangeFields("To"), parent) {
    // With no detail to open there is no click column, so the cells start at column 1 and
    // AddCheckGrid is not used.
    Grid1 = new EditGrid(this, "Grid1", {"", "Date", "Client Code", "Name", "Contract Name", "Qty", "Mkt. Rate"});
    for (int c = 0; c < Grid1->columnCount(); ++c) Grid1->setLocked(c);
    Grid1->setColumnHidden(0, true);
    Grid1->setWordWrap(true);
    Grid1->horizontalHeader()->setFixedHeight(pixels(480));
    // Columns 2 and 6 are not listed and keep the grid's own width.
    for (const auto& [column, twips] : std::vector<std::pair<int, int>>{{1, 1200}, {3, 2000}, {4, 3000}, {5, 500}})
        Grid1->setColumnWidth(column, pixels(twips));
    body()->addWidget(Grid1, 1);
    keepRangeFilled(*this);
    addCommand({.control = "Command1", .caption = "&Show"}, [this] { Show(); });
    addExit({.control = "Command2", .caption = "&Exit"});
    dateBox("DTP1")->setDate(QDate::currentDate());
    dateBox("DTP2")->setDate(QDate::currentDate());
    // The range becomes the one day; the user may widen it afterwards.
    onLeave(box("DTP1"), [this] { dateBox("DTP2")->setDate(dateBox("DTP1")->date()); });
    run([this] { FillExchangeList(*this, "Combo1"); });
}

void WithoutBrok::Show() {
    if (!rangeRead(*this)) return;
    run([this] {
        // Emptied before the query runs, so a read that throws leaves no rows of an earlier range
        // on show.
        Grid1->resetRows(0);
        for (const QStringList& r :
             TradesWithoutBrokerage(session(), text("Combo1"), dateBox("DTP1")->date(), dateBox("DTP2")->date()))
            Grid1->appendRow(QStringList{""} + r);
    });
}

}  // namespace tarvex
