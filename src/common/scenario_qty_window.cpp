/*
 * Copies the rows found by ScenarioQtyRows into a table widget, reusing the cells that are already
 * there.
 */
#include "common/scenario_qty_window.h"

#include "common/scenario_qty.h"

#include <QTableWidget>

namespace tarvex {

void SpanScenarioQty(const Session& s, const QString& clientCode, const QString& symbol, const QString& date,
                     QTableWidget* grid) {
    const std::vector<ScenarioQtyRow> rows = ScenarioQtyRows(s, clientCode, symbol, date);
    if (!rows.empty()) {
        // Also drops rows left from a longer earlier result: three symbols give four rows, heading
        // included.
        grid->setRowCount(1 + static_cast<int>(rows.size()));
        if (grid->columnCount() < 4) grid->setColumnCount(4);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const ScenarioQtyRow& r = rows[i];
            const QStringList cells{r.clientCode, r.clientName, r.symbol, r.largest};
            for (int c = 0; c < cells.size(); ++c) {
                QTableWidgetItem* item = grid->item(i + 1, c);
                // A cell never filled has no item yet; setItem passes the new one to the grid,
                // which then owns it.
                if (!item) {
                    item = new QTableWidgetItem;
                    grid->setItem(i + 1, c, item);
                }
                item->setText(cells[c]);
            }
        }
    }
    grid->viewport()->update();
}

}  // namespace tarvex
