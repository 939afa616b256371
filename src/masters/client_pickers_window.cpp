/*
 * Two pick dialogs, one for states and one for bank accounts, on the common PickList base. Each
 * constructor passes a layout to the base, adds its own touches and calls ready() last; listRows
 * supplies the rows, and the static pick runs the dialog and turns the chosen row into a small
 * struct. Cells are found by position, so the layout, listRows and pick must agree on the columns.
 */
#include "masters/client_pickers_window.h"

#include "common/controls_window.h"
#include "masters/client_pickers.h"
#include "platform/session.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace tarvex {

namespace {

// Positions counted with the two blank columns in front, the hidden one included: listRows builds
// blank, blank, code, name.
constexpr int kStateCodeColumn = 2;
constexpr int kStateNameColumn = 3;

// Column 1, the blank one that stays visible, is the column that picks; column 0 is hidden by the
// constructor.
PickListLayout statehlpLayout() {
    PickListLayout l;
    l.windowName = "Statehlp";
    l.caption = "State Help";
    l.gridName = "DataGrid1";
    l.columns = {{""}, {"", 500}, {"CODE", 1800}, {"NAME", 2800}};
    l.pickBy = PickBy::OneColumn;
    l.pickColumn = 1;
    l.searchLabel = "Search";
    l.searchUpperCase = true;
    l.searchMaxLength = 30;
    return l;
}

PickListLayout bankAcHelpLayout() {
    PickListLayout l;
    l.windowName = "BankAcHelp";
    l.caption = "Bank Detail Help";
    l.gridName = "Grid1";
    l.columns = {{"Bank A/c No", 2500}, {"Bank Name", 4000}, {"A/c Code", 1500}};
    l.pickBy = PickBy::AnyCell;
    l.searchLabel = "Bank A/c No";
    l.searchMaxLength = 20;
    return l;
}

}  // namespace

Statehlp::Statehlp(Session& s, QWidget* parent) : PickList(s, statehlpLayout(), parent) {
    // A hidden column keeps its index, so the code stays at 2 and the name at 3.
    grid()->setColumnHidden(0, true);
    resize(twips(6000), twips(5000));
    ready();
}

// No search at all is treated as an empty search text.
std::vector<QStringList> Statehlp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const StatePickRow& r : StatePickList(s_, search.value_or(QString())))
        rows.push_back({QString(), QString(), r.code, r.name});
    return rows;
}

std::optional<StatehlpChoice> Statehlp::pick(Session& s, QWidget* parent) {
    Statehlp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    return StatehlpChoice{row->at(kStateCodeColumn), row->at(kStateNameColumn)};
}

BankAcHelp::BankAcHelp(Session& s, QWidget* parent) : PickList(s, bankAcHelpLayout(), parent) {
    auto* label = new QLabel("A/c Code", this);
    // listRows reads this box, so it must exist before ready() and before the list is filled for
    // the first time.
    Text2 = textBox(this, "Text2", 10);
    TypeUpperCase(Text2);
    label->setBuddy(Text2);
    addBesideSearch(label);
    addBesideSearch(Text2);
    connect(Text2, &QLineEdit::textChanged, this, &BankAcHelp::ShowDetail);
    resize(twips(9000), twips(5500));
    ready();
}

std::vector<QStringList> BankAcHelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const BankAccountRow& r : BankAccountList(s_, search.value_or(QString()), Text2->text()))
        rows.push_back({r.accountNo, r.bankName, r.account});
    return rows;
}

std::optional<BankAccountChoice> BankAcHelp::pick(Session& s, QWidget* parent) {
    BankAcHelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    // Cell 1, the bank name, is shown to help the user choose but is not handed back.
    return BankAccountChoice{row->at(0), row->at(2)};
}

}  // namespace tarvex
