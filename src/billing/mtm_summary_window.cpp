/*
 * Lays out the MTM summary dialog and fills its grid on request. The button or F8 leads to Show,
 * which checks both date boxes, has billing::mtmSummary read and value the books, and writes each
 * returned line as one row of formatted cells. No figures are worked out here, and the grid is the
 * sole holder of the result.
 */
#include "billing/mtm_summary_window.h"

#include "billing/mtm_summary.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/master_form_window.h"
#include "common/refusal.h"
#include "platform/edit_grid.h"
#include "platform/session.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

constexpr int kStartRows = 15;
const Refusal kInvalidDate{.text = "Invalid Date", .caption = "Validate", .icon = MsgIcon::Information};

}  // namespace

MTM_Summary::MTM_Summary(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("MTM_Summary");
    setWindowTitle("MTM Summary");
    Text1 = NewDateBox(s_, this, "Text1");
    Text2 = NewDateBox(s_, this, "Text2");
    for (DateBox* box : {Text1, Text2}) box->setRefusal(kInvalidDate);
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    Grid1 = new EditGrid(this, "Grid1", billing::mtmSummaryHeadings());
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setColumnChars(1, 30);
    // Code and Name fill columns 0 and 1; the amounts start at 2.
    for (int column = 2; column < Grid1->columnCount(); ++column) Grid1->setDisplayFormat(column, 2);
    Grid1->resetRows(0);

    // The caption names F8: the key runs it too.
    auto* show = new QAction(this);
    show->setShortcut(QKeySequence(Qt::Key_F8));
    show->setShortcutContext(Qt::WindowShortcut);
    addAction(show);
    // Going through click() keeps the key bound by the button's enabled state.
    connect(show, &QAction::triggered, Command1, &QPushButton::click);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(plainLabel(this, {}, "Trade Date"));
    boxes->addWidget(Text1);
    boxes->addWidget(plainLabel(this, {}, "Previous Date"));
    boxes->addWidget(Text2);
    boxes->addWidget(Command1);
    boxes->addWidget(Command2);
    boxes->addStretch(1);
    // In a QDialog a push button is auto-default, so Enter in a date box could otherwise press
    // one.
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);
    layout->addLayout(boxes);
    layout->addWidget(Grid1, 1);

    connect(Command1, &QPushButton::clicked, this, &MTM_Summary::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void MTM_Summary::Show() {
    // Each box read as leaving it would: digits typed become the date it then shows, a box that holds no date is
    // refused; an empty one finds no legs on its side.
    for (DateBox* box : {Text1, Text2})
        if (!box->check()) return;
    RunShowingDbError(s_, [this] {
        // Read before the grid is reset, so a query that throws leaves the former rows standing.
        const std::vector<billing::MtmSummaryLine> lines = billing::mtmSummary(s_, Text1->date(), Text2->date());
        Grid1->resetRows(kStartRows);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            // Keeps a blank row below the last line: with 15 starting rows, the 15th line (i = 14)
            // makes r 15 and grows the grid to 16, then fills row index 14.
            if (r == Grid1->rowCount()) Grid1->setRowCount(r + 1);
            const QStringList cells = billing::mtmSummaryCells(lines[i]);
            for (int column = 0; column < cells.size(); ++column) Grid1->setText(r - 1, column, cells[column]);
        }
    });
}

}  // namespace tarvex
