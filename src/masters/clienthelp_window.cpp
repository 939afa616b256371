/*
 * Shows the client list as a picker and hands the chosen code and name to the caller. listRows
 * supplies the rows for the search text, PickClient copies the first two cells of the chosen row
 * into the session's picks, and PickClientRange puts the code into two boxes. Cells are found by
 * position, so the column order must agree in the layout, listRows and PickClient.
 */
#include "masters/clienthelp_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "masters/client_pickers.h"
#include "platform/session.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace tarvex {

namespace {

PickListLayout clienthelpLayout() {
    PickListLayout l;
    l.windowName = "clienthelp";
    l.caption = "Client List";
    l.gridName = "Grid1";
    l.columns = {{"Code", 1500}, {"Name", 4500}, {"Sub Group", 2500}, {"Branch", 1000}, {"Group", 1200}};
    l.pickBy = PickBy::AnyCell;
    l.searchLabel = "Search";
    l.searchUpperCase = true;
    l.searchMaxLength = 50;
    return l;
}

}  // namespace

clienthelp::clienthelp(Session& s, QWidget* parent) : PickList(s, clienthelpLayout(), parent) {
    resize(twips(12000), twips(6500));
    ready();
}

std::vector<QStringList> clienthelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    // No search at all and an empty search are the same request here.
    for (const ClientListRow& r : ClientList(s_, search.value_or(QString())))
        rows.push_back({r.code, r.name, r.subGroup, r.branch, r.group});
    return rows;
}

bool clienthelp::eventFilter(QObject* watched, QEvent* event) {
    // Enter chooses from the code column only; elsewhere it moves on as everywhere.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested; column 0 is Code.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid()->currentColumn() == 0) {
            // The key takes the same path as a click on the code cell, and returning true keeps
            // the grid from handling it as well.
            cellClicked(grid()->currentRow(), 0);
            return true;
        }
    }
    return PickList::eventFilter(watched, event);
}

std::optional<ClientChoice> PickClient(Session& s, QWidget* parent) {
    clienthelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    // A row with an empty code counts as no choice and returns before the kept one is touched.
    if (!row || row->at(0).isEmpty()) return std::nullopt;
    auto& kept = s.picks.clienthelp;
    kept.v_client = row->at(0);
    kept.v_clname = row->at(1);
    return ClientChoice{kept.v_client, kept.v_clname};
}

void PickClientRange(Session& s, QWidget* parent, QLineEdit* first, QLineEdit* last) {
    RunShowingDbError(s, [&] {
        const std::optional<ClientChoice> choice = PickClient(s, parent);
        // The boxes are written only after PickClient returns, so an error thrown while the list
        // is open leaves both as they were.
        const QString code = choice ? choice->v_client : QString();
        first->setText(code);
        last->setText(code);
    });
}

}  // namespace tarvex
