/*
 * Runs two margin dialogs. SPAN_PER1 fills its grid from SymbolMarginPerLot, and from then on the
 * grid is the only store of the result: printing and exporting read its cells back and take the
 * headings from the exchange in Combo1. Grid and combo must therefore change together, which
 * ChooseExchange sees to. SPAN checks a date and hands it with the client code and its own grid to
 * SpanScenarioQty, which does the calculation. Database work goes through RunShowingDbError.
 */
#include "margins/symbol_margin_window.h"

#include "common/controls_window.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/scenario_qty_window.h"
#include "margins/symbol_margin.h"
#include "margins/symbol_margin_report.h"
#include "masters/clienthelp_window.h"
#include "platform/edit_grid.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvex {

namespace {

// The grid's columns count from 1, as the spreadsheet grid's do; column 0 is its row header.
QStringList gridHeadings(const QString& exchange) { return QStringList{""} + margins::SymbolMarginHeadings(exchange); }

}  // namespace

SPAN_PER1::SPAN_PER1(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("SPAN_PER1");
    setWindowTitle("Symbol Wise Margin (Per Lot)");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->addItems({"MCX", "NCDEX"});
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    FGrid1 = new EditGrid(this, "FGrid1", gridHeadings("MCX"));
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command2 = captionButton(this, "Command2", "Print(F12)");
    // Show enables the button once a run ends without a stop.
    Command2->setEnabled(false);
    Command3 = captionButton(this, "Command3", "Export to Excel");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");

    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu =
        addOptionsMenu(this, layout, {{"Show", Qt::Key_F8}, {"Print", Qt::Key_F12}, {"Exit", {}}});
    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "Near Expiry Date"), 0, 2);
    fields->addWidget(Combo2, 0, 3);
    layout->addLayout(fields);
    layout->addWidget(FGrid1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) {
        buttons->addWidget(b);
        // Otherwise Enter elsewhere in the dialog could press one of the buttons, as QDialog does
        // with auto-default buttons.
        b->setAutoDefault(false);
    }
    layout->addLayout(buttons);

    // MCX is the first item of Combo1 and so the current one; the layout must agree with it before
    // the expiries are read.
    setLayoutOf("MCX");
    fillNearExpiries();

    // activated comes from the user's choice only, not from a change made in code, and also when
    // the same exchange is picked again.
    connect(Combo1, &QComboBox::activated, this, &SPAN_PER1::ChooseExchange);
    connect(Command1, &QPushButton::clicked, this, &SPAN_PER1::Show);
    connect(Command2, &QPushButton::clicked, this, &SPAN_PER1::Print);
    connect(Command3, &QPushButton::clicked, this, &SPAN_PER1::ExportToExcel);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    // The menu's Print prints also while the button is disabled.
    connect(menu.actions[0], &QAction::triggered, this, &SPAN_PER1::Show);
    connect(menu.actions[1], &QAction::triggered, this, &SPAN_PER1::Print);
    connect(menu.actions[2], &QAction::triggered, this, &QDialog::reject);
}

// Sets the grid up for one exchange: 8 columns for MCX and 12 for NCDEX, row header included. The
// rows go too, since their cells belong to the former columns.
void SPAN_PER1::setLayoutOf(const QString& exchange) {
    const QStringList headings = gridHeadings(exchange);
    FGrid1->setColumnCount(static_cast<int>(headings.size()));
    FGrid1->setHorizontalHeaderLabels(headings);
    FGrid1->setColumnChars(0, 0);
    const int widths[] = {15, 0, 5, 12, 12, 12, 12};
    // Column c takes entry c - 1. The expiry gets 0 characters here, yet its text stays in the
    // cells and so reaches printout and workbook. NCDEX's columns 8 to 11 get no width here.
    for (int c = 1; c <= 7; ++c) FGrid1->setColumnChars(c, widths[c - 1]);
    for (int c = 0; c < headings.size(); ++c) FGrid1->setLocked(c);
    FGrid1->resetRows(1);
}

void SPAN_PER1::fillNearExpiries() {
    Combo2->clear();
    // The choices are read before anything is added, so a database error leaves the list empty.
    RunShowingDbError(s_, [&] { Combo2->addItems(margins::NearExpiryChoices(s_, Combo1->currentText())); });
}

// Columns, rows and expiries change in one go; figures of the former exchange left in the grid
// would be printed and exported under the new exchange's headings.
void SPAN_PER1::ChooseExchange() {
    Combo2->clear();
    setLayoutOf(Combo1->currentText());
    fillNearExpiries();
}

void SPAN_PER1::Show() {
    // Emptied before the query, so that after a failure no earlier figures stand in the grid.
    FGrid1->resetRows(18);
    RunShowingDbError(s_, [&] {
        const margins::SymbolMarginRun run = margins::SymbolMarginPerLot(s_, Combo1->currentText(), Combo2->currentText());
        for (int i = 1; i <= static_cast<int>(run.rows.size()); ++i) {
            // Adding a row as soon as the result number reaches the row count keeps one empty row
            // at the end: result 18 makes the 19th row.
            if (i == FGrid1->rowCount()) FGrid1->appendRow({});
            const QStringList& cells = run.rows[static_cast<size_t>(i - 1)];
            for (int c = 0; c < cells.size(); ++c) FGrid1->setText(i - 1, c + 1, cells[c]);
        }
        // The rows before the stopping symbol are already in the grid and stay there; the return
        // skips enabling Print.
        if (run.stop) {
            ShowRefusal(s_.ui(), *run.stop);
            return;
        }
        Command2->setEnabled(true);
    });
}

// Column 0 is left out because SymbolMarginHeadings has no entry for the row header. Blank rows
// are kept; the report drops them itself.
std::vector<QStringList> SPAN_PER1::gridRows() const {
    std::vector<QStringList> rows;
    for (int r = 0; r < FGrid1->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < FGrid1->columnCount(); ++c) cells << FGrid1->text(r, c);
        rows.push_back(cells);
    }
    return rows;
}

void SPAN_PER1::Print() {
    RunShowingDbError(s_, [&] {
        report::ReportViewer viewer(s_.ui(), this);
        // Prints what the grid holds without calculating again, so the rows of a stopped run can
        // be printed from the menu.
        viewer.setReportSource(
            margins::SymbolMarginReport(margins::SymbolMarginHeadings(Combo1->currentText()), gridRows()));
        viewer.print();
    });
}

void SPAN_PER1::ExportToExcel() {
    const std::vector<QStringList> rows = gridRows();
    // A workbook of headings and blank rows under the success message would read as the symbols' margins.
    const bool shown = std::any_of(rows.begin(), rows.end(), [](const QStringList& cells) {
        return std::any_of(cells.begin(), cells.end(), [](const QString& c) { return !c.trimmed().isEmpty(); });
    });
    // Show always leaves blank rows, so the row count cannot tell whether there is a result; one
    // filled cell is enough.
    if (!shown) {
        s_.ui().message("The grid shows no symbol: nothing was exported.", "Validate", MsgIcon::Information);
        return;
    }
    const QString path = margins::SymbolMarginFile();
    // A failed write is reported here and returns, so that the success message is not shown after
    // it.
    try {
        margins::ExportSymbolMargin(path, margins::SymbolMarginHeadings(Combo1->currentText()), rows);
    } catch (const std::exception& e) {
        s_.ui().message(QString::fromUtf8(e.what()), "Error", MsgIcon::Critical);
        return;
    }
    s_.ui().message("File Successfully Exported : " + path, "Message", MsgIcon::Information);
}

SPAN::SPAN(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("SPAN");
    setWindowTitle("SPAN Margin");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2", 10);
    Text3 = textBox(this, "Text3", 10);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Command2 = pictureButton(this, "Command2", QStyle::SP_DialogCloseButton, "Close");
    Command3 = pictureButton(this, "Command3", QStyle::SP_DialogApplyButton);

    FGrid1 = new QTableWidget(1, 6, this);
    FGrid1->setObjectName("FGrid1");
    // Row 0 carries the headings, so the widget's own header would stand above them as a second
    // one.
    FGrid1->horizontalHeader()->hide();
    FGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList headings{"Code", "Name", "Symbol", "SPAN Margin", "Exposure Margin", "Total Margin"};
    for (int c = 0; c < headings.size(); ++c) FGrid1->setItem(0, c, new QTableWidgetItem(headings[c]));
    FGrid1->setColumnWidth(1, twips(3500));
    for (int c = 2; c <= 5; ++c) FGrid1->setColumnWidth(c, twips(1200));
    FGrid1->setRowHeight(0, twips(500));

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "As on Date"), 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "Client"), 1, 0);
    fields->addWidget(Text2, 1, 1);
    fields->addWidget(Command1, 1, 2);
    fields->addWidget(Text3, 1, 3);
    layout->addLayout(fields);
    layout->addWidget(FGrid1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command3, Command2}) {
        buttons->addWidget(b);
        b->setAutoDefault(false);
    }
    Command1->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(Text1, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text1); });
    // Text3 repeats the typed code; no name is looked up here.
    connect(Text2, &QLineEdit::editingFinished, this, [this] { Text3->setText(Text2->text()); });
    connect(Command1, &QPushButton::clicked, this, &SPAN::pickClient);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &SPAN::Calculate);
}

void SPAN::pickClient() {
    const auto choice = PickClient(s_, this);
    // Closing the help without a choice empties both boxes, so a code typed before is lost.
    const QString client = choice ? choice->v_client : QString();
    Text2->setText(client);
    Text3->setText(client);
}

void SPAN::Calculate() {
    // An earlier calculation's rows never stay beside the new ones.
    FGrid1->setRowCount(1);
    QString date = Text1->text().trimmed();
    // The date is checked here again, because Calculate can be called without the box having been
    // left. An empty date is refused before FixDateText sees it.
    if (date.isEmpty() || !FixDateText(s_, date)) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(Text1);
        return;
    }
    // The box shows the date text that the calculation is given.
    Text1->setText(date);
    RunShowingDbError(s_, [&] { SpanScenarioQty(s_, Text2->text().trimmed(), {}, date, FGrid1); });
}

}  // namespace tarvex
