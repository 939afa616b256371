#include "masters/brhelp_window.h"

#include "platform/session.h"
#include "common/controls_window.h"
#include "masters/branches.h"

namespace tarvex {

namespace {

constexpr int kCodeColumn = 1;

PickListLayout brhelpLayout() {
    PickListLayout l;
    l.windowName = "BRHELP";
    l.caption = "Branch List";
    l.gridName = "Grid1";
    // Only the blank selector column chooses.
    l.columns = {{" ", 300}, {"CODE", 3500}, {"NAME"}, {"ACTIVE"}};
    l.pickBy = PickBy::OneColumn;
    l.pickColumn = 0;
    l.searchLabel = "Search";
    l.searchUpperCase = true;
    return l;
}

}  // namespace

BRHELP::BRHELP(Session& s, QWidget* parent) : PickList(s, brhelpLayout(), parent) {
    resize(twips(9000), twips(5000));
    ready();
}

std::vector<QStringList> BRHELP::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const BranchListRow& r : BranchList(s_, search.value_or(QString())))
        rows.push_back({QString(), r.code, r.name, r.active});
    return rows;
}

std::optional<QString> BRHELP::pick(Session& s, QWidget* parent) {
    BRHELP picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    s.picks.BRHELP.v_brcode = row->at(kCodeColumn);
    return s.picks.BRHELP.v_brcode;
}

}  // namespace tarvex
