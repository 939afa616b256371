/*
 * Builds three pick lists on the shared PickList base. Each has a layout function that fixes its
 * columns and closing behaviour, a listRows that turns query rows into grid rows, and a static
 * pick that runs the window and returns the choice, or nullopt when there is none. The order of
 * the cells in listRows must match the layout's columns, because pick reads the chosen row by
 * position. The warehouse and sub-account choices are also kept in s.picks.
 */
#include "masters/small_pickers_window.h"

#include "common/date_format.h"
#include "platform/session.h"
#include "masters/small_pickers.h"

#include <QComboBox>
#include <QLabel>

namespace tarvex {

namespace {

// The grid's own narrow first column comes before the data.
constexpr int kOwnColumnTwips = 200;

PickListLayout warehouseLayout() {
    PickListLayout l;
    l.windowName = "Warehousehelp";
    l.caption = "Warehous Id Help";
    l.gridName = "grid";
    l.columns = {{"", kOwnColumnTwips}, {"Warehouse ID", 1500}, {"Location", 3000}};
    l.searchLabel = "Location";
    l.searchUpperCase = true;
    l.close = PickClose::Caption;
    l.closeCaption = "&Exit";
    return l;
}

// Only the blank column after the grid's own chooses, by a click or by Enter.
constexpr int kBlankColumn = 1;
// Counted with the two empty leading columns: 0 is the grid's own, 1 the blank one, 2 "Ref No". It
// moves if a column is put before it in procurementLayout or listRows.
constexpr int kRefNoColumn = 2;

PickListLayout procurementLayout() {
    PickListLayout l;
    l.windowName = "prochlp";
    l.caption = "Procurement Help";
    l.gridName = "DataGrid1";
    l.columns = {{"", kOwnColumnTwips}, {" ", 300}, {"Ref No", 2000}, {"Deposit Date", 1500}, {"Symbol", 1500}};
    l.pickBy = PickBy::OneColumn;
    l.pickColumn = kBlankColumn;
    l.enterPicks = true;
    l.searchLabel = "Search";
    l.searchUpperCase = true;
    l.focus = PickFocus::Close;
    return l;
}

PickListLayout subClientLayout() {
    PickListLayout l;
    l.windowName = "subclienthelp";
    l.caption = "Sub Client A/c Help of Main Client";
    l.gridName = "grid";
    l.columns = {{"", kOwnColumnTwips}, {"DP ID", 1500}, {"Client ID", 1500}, {"Name", 1500}};
    l.close = PickClose::Caption;
    l.closeCaption = "Exit(Esc)";
    l.focus = PickFocus::Grid;
    return l;
}

}  // namespace

Warehousehelp::Warehousehelp(Session& s, QString v_exchange, QWidget* parent)
    : PickList(s, warehouseLayout(), parent), v_exchange_(std::move(v_exchange)) {
    // Called from this constructor because a virtual call made while the PickList base is being
    // built would not reach this class's listRows. v_exchange_ is set by then as well.
    ready();
}

std::vector<QStringList> Warehousehelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    // The empty first cell stands under the grid's own column, which puts the id at index 1 and
    // the location at index 2, where pick looks for them.
    for (const WarehouseRow& r : WarehouseList(s_, v_exchange_, search)) rows.push_back({QString(), r.id, r.location});
    return rows;
}

std::optional<WarehouseChoice> Warehousehelp::pick(Session& s, const QString& v_exchange, QWidget* parent) {
    Warehousehelp picker(s, v_exchange, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    // A reference, so the assignments below change the session's copy. Without a choice this point
    // is not reached and the previous choice stays there.
    auto& kept = s.picks.Warehousehelp;
    kept.V_Code = row->at(1);
    kept.v_loaction = row->at(2);
    return WarehouseChoice{kept.V_Code, kept.v_loaction};
}

prochlp::prochlp(Session& s, QWidget* parent) : PickList(s, procurementLayout(), parent) {
    // listRows reads Combo2 to learn which column to search, so the box must exist and have its
    // entry before ready() or any refill.
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo2->addItems({"RefNo", "Symbol"});
    Combo2->setCurrentText("RefNo");
    auto* label = new QLabel("Search On", this);
    label->setBuddy(Combo2);
    addBesideSearch(label);
    addBesideSearch(Combo2);
    // Choosing an entry counts as a click on the list, even the one already shown.
    connect(Combo2, &QComboBox::activated, this, &prochlp::DispData);
    ready();
}

std::vector<QStringList> prochlp::listRows(const std::optional<QString>& search) {
    const ProcurementSearch on =
        Combo2->currentText() == "Symbol" ? ProcurementSearch::Symbol : ProcurementSearch::RefNo;
    std::vector<QStringList> rows;
    // An absent search becomes an empty string, which ProcurementList treats as no filter. A row
    // without a valid deposit date shows an empty date cell, since QDate gives an empty string for
    // it.
    for (const ProcurementRow& r : ProcurementList(s_, search.value_or(QString()), on))
        rows.push_back({QString(), QString(), r.refNo, r.depositDate.toString(kDateFormat), r.symbol});
    return rows;
}

std::optional<QString> prochlp::pick(Session& s, QWidget* parent) {
    prochlp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    return row->at(kRefNoColumn);
}

subclienthelp::subclienthelp(Session& s, QString Client, QWidget* parent)
    : PickList(s, subClientLayout(), parent), Client_(std::move(Client)) {
    ready();
}

// The search is ignored: this layout has no search box, and the account given at construction
// decides the rows.
std::vector<QStringList> subclienthelp::listRows(const std::optional<QString>&) {
    std::vector<QStringList> rows;
    for (const SubClientRow& r : SubClientList(s_, Client_)) rows.push_back({QString(), r.dpCode, r.dpAcNo, r.name});
    return rows;
}

std::optional<SubClientChoice> subclienthelp::pick(Session& s, const QString& Client, QWidget* parent) {
    subclienthelp picker(s, Client, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    auto& kept = s.picks.subclienthelp;
    kept.v_ISIN = row->at(1);
    kept.V_Code = row->at(2);
    return SubClientChoice{kept.v_ISIN, kept.V_Code};
}

}  // namespace tarvex
