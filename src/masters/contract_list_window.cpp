/*
 * Gives master windows a shared list grid and a ready-made exchange list, working on the form that
 * is passed in.
 */
#include "masters/contract_list_window.h"

#include "platform/session.h"
#include "common/controls_window.h"
#include "common/lookups_window.h"
#include "common/master_form_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Rows enough to choose from while the window, fields and buttons fit a 1366x768 screen.
constexpr int kGridHeight = 260;

}  // namespace

QTableWidget* addListGrid(MasterForm& form, const QString& name, const QStringList& headings) {
    QTableWidget* grid = pickGrid(&form, name, headings);
    grid->horizontalHeader()->setStretchLastSection(true);
    // The grid can shrink to 130 pixels and grow to 260, within what the layout has to spare.
    grid->setMinimumHeight(kGridHeight / 2);
    grid->setMaximumHeight(kGridHeight);
    form.body()->addWidget(grid, 1);
    return grid;
}

void showRows(QTableWidget* grid, const std::vector<QStringList>& rows) {
    // setRowCount keeps the cells of rows that remain, so without this a new row with fewer values
    // than columns would still show old text.
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size() && c < grid->columnCount(); ++c) setCell(grid, r, c, rows[r][c]);
}

void FillExchangeList(MasterForm& form, const QString& control) {
    QComboBox* box = form.listBox(control);
    FillExchangeCombo(form.session(), box);
    const int index = box->findText(form.session().exchange);
    // findText gives -1 when the session's exchange is not listed; the first entry is then chosen,
    // and an empty box keeps -1, no selection.
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

}  // namespace tarvex
