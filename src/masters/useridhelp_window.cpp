/*
 * Builds the user id list on PickList: useridhelpLayout describes the window, and listRows
 * supplies the rows for the exchange and record type kept from construction. The column box is
 * added beside the search box and read at each query.
 */
#include "masters/useridhelp_window.h"

#include "platform/session.h"
#include "masters/user_ids.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

namespace tarvex {

namespace {

PickListLayout useridhelpLayout() {
    PickListLayout l;
    l.windowName = "useridhelp";
    l.caption = "Branch UserId List";
    l.gridName = "DataGrid1";
    l.columns = {{"UserId"}, {"A/c Code"}, {"Type"}, {"ProClient"}, {"IDNAME"}};
    l.pickBy = PickBy::Nothing;
    l.searchLabel = "Search";
    l.close = PickClose::None;
    return l;
}

}  // namespace

useridhelp::useridhelp(Session& s, QString v_ex, QString v_type, QWidget* parent)
    : PickList(s, useridhelpLayout(), parent), v_ex_(std::move(v_ex)), v_type_(std::move(v_type)) {
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    // The column box can be typed into: a text other than its two items searches no column.
    Combo1->setEditable(true);
    Combo1->addItems({"UserID", "ProCode"});
    Combo1->setCurrentIndex(-1);
    addBesideSearch(Combo1);
    grid()->horizontalHeader()->setStretchLastSection(true);
    resize(600, 400);
    // Comes last, since listRows reads Combo1. PickList's own constructor could not call this
    // class's listRows, as the derived part does not exist yet.
    ready();
}

// The cells follow the order of the layout's columns, and an absent search counts as an empty
// text.
std::vector<QStringList> useridhelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const UserIdHelpRow& r :
         UserIdHelpList(s_, v_ex_, v_type_, userIdSearchOf(Combo1->currentText()), search.value_or(QString())))
        rows.push_back({r.code, r.clientId, r.recordType, r.proClient, r.idName});
    return rows;
}

}  // namespace tarvex
