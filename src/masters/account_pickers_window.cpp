/*
 * Runs three account pickers, each a PickList given a fixed layout and a listRows that supplies
 * its rows from the account queries. Their constructors add any extra list box beside the search
 * box and call ready() last. Each static pick function runs a picker, copies cells of the chosen
 * row into s.picks by position and returns what s.picks then holds. A layout's column order must
 * therefore agree with the query's select list and with the positions read in pick.
 */
#include "masters/account_pickers_window.h"

#include "common/error_reporter.h"
#include "platform/session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tarvex {

namespace {

PickListLayout otherAccountLayout() {
    PickListLayout l;
    l.windowName = "Otherachelp";
    l.caption = "Other Account Help";
    l.gridName = "GRID";
    l.columns = {{"A/c Code", 1000}, {"A/c Des.", 4000}, {"Group Head", 2500}};
    l.searchLabel = "A/c Search";
    l.searchName = "Text1";
    l.searchUpperCase = true;
    l.close = PickClose::None;
    return l;
}

PickListLayout clientGroupLayout() {
    PickListLayout l;
    l.windowName = "acgrouphelp";
    l.caption = "Account Group Help";
    l.gridName = "grid";
    l.columns = {{"Group", 1000}};
    l.searchLabel = "Group";
    l.searchName = "Text1";
    l.close = PickClose::Caption;
    l.closeCaption = "&Exit";
    return l;
}

PickListLayout accountCodeLayout() {
    PickListLayout l;
    l.windowName = "FrmAccountCodeHelp";
    l.caption = "Account Code Help";
    l.gridName = "Grid1";
    l.columns = {{"A/c Discription", 2000}, {"A/c Code", 700},    {"A/c Group", 700},
                 {"Short Name", 2000},      {"Under Group", 1000}, {"DPID", 1000}};
    l.searchLabel = "Search";
    l.searchName = "TxtSearch";
    l.close = PickClose::None;
    return l;
}

// With NoInsert, text typed into the box is not added to its entries, but currentText() still
// returns it, so callers must cope with text that matches no entry.
QComboBox* typedList(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

}  // namespace

// --- Otherachelp ---

Otherachelp::Otherachelp(Session& s, QWidget* parent) : PickList(s, otherAccountLayout(), parent) {
    Combo1 = typedList(this, "Combo1");
    addBesideSearch(new QLabel("Groups", this));
    addBesideSearch(Combo1);
    RunShowingDbError(s_, [this] { Combo1->addItems(ChartGroupDescriptions(s_)); });
    // Filling an empty combo box makes its first entry current; -1 undoes that, so no group looks
    // chosen while the list still runs by name.
    Combo1->setCurrentIndex(-1);
    connect(Combo1, &QComboBox::activated, this, [this](int index) { chooseGroup(Combo1->itemText(index)); });
    ready();
}

void Otherachelp::chooseGroup(const QString& group) {
    group_ = group;
    // Kept before refill() so that listRows can tell this text from later typing. With "AB" in the
    // box when the group is chosen, "AB" is ignored; changing it to "ABC" drops the group and
    // lists names beginning with "ABC".
    searchAtGroup_ = searchBox()->text();
    refill();
}

std::vector<QStringList> Otherachelp::listRows(const std::optional<QString>& search) {
    // Typing after a group was chosen lists by name over every group again.
    if (group_ && search.value_or(QString()) != searchAtGroup_) group_.reset();
    // A group still set here means the search text is unchanged since the choice. Once dropped, it
    // stays dropped even if the old text is typed again.
    if (group_) return OtherAccountsInGroup(s_, *group_);
    return OtherAccountsByName(s_, search.value_or(QString()));
}

OtherAccountChoice Otherachelp::pick(Session& s, QWidget* parent) {
    Otherachelp picker(s, parent);
    auto& kept = s.picks.Otherachelp;
    // Without a chosen row the kept values are not touched, so the previous choice is returned.
    if (const std::optional<QStringList> row = picker.run()) {
        kept.ACCODE = row->value(0);
        kept.ACDES = row->value(1);
    }
    return {kept.ACCODE, kept.ACDES};
}

// --- acgrouphelp ---

acgrouphelp::acgrouphelp(Session& s, QWidget* parent) : PickList(s, clientGroupLayout(), parent) { ready(); }

std::vector<QStringList> acgrouphelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const QString& id : ClientGroupIds(s_, search.value_or(QString()))) rows.push_back({id});
    return rows;
}

QString acgrouphelp::pick(Session& s, QWidget* parent) {
    acgrouphelp picker(s, parent);
    if (const std::optional<QStringList> row = picker.run()) s.picks.acgrouphelp.group = row->value(0);
    return s.picks.acgrouphelp.group;
}

// --- FrmAccountCodeHelp ---

FrmAccountCodeHelp::FrmAccountCodeHelp(Session& s, QWidget* parent) : PickList(s, accountCodeLayout(), parent) {
    CmbShortOn = typedList(this, "CmbShortOn");
    CmbShortOn->addItems(accountCodeSortEntries());
    CmbShortOn->setCurrentIndex(0);
    addBesideSearch(new QLabel("Short On", this));
    addBesideSearch(CmbShortOn);
    connect(CmbShortOn, &QComboBox::activated, this, [this] { FillGrid(); });
    ready();
}

void FrmAccountCodeHelp::MAKEQRY() {
    query_ = MakeAccountCodeQuery(s_, searchBox()->text(), CmbShortOn->currentText());
}

// The search argument is ignored because MAKEQRY reads both boxes itself, which lets a new sort
// order and a new search text take the same path.
std::vector<QStringList> FrmAccountCodeHelp::listRows(const std::optional<QString>&) {
    MAKEQRY();
    return AccountCodeRows(s_, query_);
}

AccountCodeChoice FrmAccountCodeHelp::pick(Session& s, QWidget* parent) {
    FrmAccountCodeHelp picker(s, parent);
    auto& kept = s.picks.FrmAccountCodeHelp;
    if (const std::optional<QStringList> row = picker.run()) {
        // This query selects the name before the code, so the id is cell 1 and the name cell 0,
        // the reverse of Otherachelp.
        kept.clientid = row->value(1);
        kept.clientname = row->value(0);
    }
    return {kept.clientid, kept.clientname};
}

}  // namespace tarvex
