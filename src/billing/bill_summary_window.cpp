/*
 * Runs the bill summary dialog: it collects the period, client, exchange, branch and design, and
 * shows the result as a grid, a laid-out report, a text file or a workbook. inputs() turns the
 * boxes into the one structure that both the grid and the report paths query with. Show() fills
 * the grid and lets ShowGridTotal() add the total line, while View, Dos Print and Export go
 * through showfosumm(), which queries afresh and does not look at the grid. The workbook is the
 * opposite case: it takes the grid as it stands, so Show() has to run first for it to hold rows.
 * Database work runs inside RunShowingDbError(), whose result decides whether a success message
 * follows.
 */
#include "billing/bill_summary_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/master_form_window.h"
#include "common/read_snapshot.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Column 0 for the row number plus the columns 1 to 13 that billSummaryHeadings() and
// billSummaryCells() fill.
constexpr int kColumns = 14;
// Company name, period line and column headings, in rows 0 to 2.
constexpr int kTitleRows = 3;
constexpr int kFirstAmount = 5;  // the columns before it (row numbers, client, name, branch, group) stay in view
// Show() appends exactly this many rows before ShowGridTotal(), which subtracts the same number to
// find the last data row. The two must change together.
constexpr int kEmptyRowsBelow = 3;
const QColor kBranchColour(0, 0, 255);
const QColor kGroupColour(192, 0, 0);

}  // namespace

fosumm::fosumm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("fosumm");
    setWindowTitle("Bill Summary");

    Text1 = NewDateBox(s_, this, "Text1");
    Text3 = NewDateBox(s_, this, "Text3");
    for (DateBox* box : {Text1, Text3})
        box->setRefusal({.text = "Invalid Date", .caption = "Validate", .icon = MsgIcon::Information});
    Text2 = textBox(this, "Text2", 10);
    TypeUpperCase(Text2);
    // The group list is filled and preset, as the window always had it; it narrows nothing.
    Combo1 = comboBox(this, "Combo1", true);
    // QComboBox::lineEdit() is null unless the box is editable, so this needs Combo1 made as an
    // editable box.
    TypeUpperCase(Combo1->lineEdit());
    Combo2 = comboBox(this, "Combo2");
    Combo3 = comboBox(this, "Combo3", true);
    Option4 = optionButton(this, "Option4", "Default");
    Option5 = optionButton(this, "Option5", "Format- I");
    Option2 = optionButton(this, "Option2", "All");
    Option3 = optionButton(this, "Option3", "Expiry Bill");
    Option1 = optionButton(this, "Option1", "MTM Bill");
    Check1 = checkBox(this, "Check1", "Branch/Group/Client");
    Command5 = captionButton(this, "Command5", "Show");
    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    Command9 = captionButton(this, "Command9", "X&LS");
    Command6 = pictureButton(this, "Command6", QStyle::SP_FileDialogContentsView, "Client Help");

    Grid1 = new EditGrid(this, "Grid1", QStringList(kColumns, QString()));
    // Both headers are hidden because Show() writes titles, headings and row numbers as ordinary
    // cells, which also carries them into the workbook.
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setColumnWidth(0, 20);
    Grid1->setRowCount(500);
    Grid1->setFixedColumns(kFirstAmount);

    auto* layout = new QVBoxLayout(this);
    // Exit is given no key here: QDialog itself turns Esc into reject(), the slot Command4 is
    // connected to.
    addOptionsMenu(this, layout,
                   {{"Client Help", QKeySequence(Qt::Key_F3), Command6},
                    {"View", QKeySequence(Qt::Key_F11), Command1},
                    {"Dos Print", QKeySequence(Qt::Key_F12), Command2},
                    {"Export", QKeySequence(Qt::Key_F7), Command3},
                    {"Exit", QKeySequence(), Command4}});

    auto* boxes = new QGridLayout;
    boxes->addWidget(plainLabel(this, {}, "From"), 0, 0);
    boxes->addWidget(Text1, 0, 1);
    boxes->addWidget(plainLabel(this, {}, "To"), 0, 2);
    boxes->addWidget(Text3, 0, 3);
    boxes->addWidget(plainLabel(this, {}, "Client"), 1, 0);
    boxes->addWidget(Text2, 1, 1);
    boxes->addWidget(Command6, 1, 2);
    boxes->addWidget(plainLabel(this, {}, "A/c Group"), 2, 0);
    boxes->addWidget(Combo1, 2, 1, 1, 3);
    boxes->addWidget(plainLabel(this, {}, "Exchange"), 0, 4);
    boxes->addWidget(Combo2, 0, 5);
    boxes->addWidget(plainLabel(this, {}, "Branch"), 1, 4);
    boxes->addWidget(Combo3, 1, 5);
    auto* designs = new QGroupBox(this);
    auto* designBoxes = new QVBoxLayout(designs);
    // Adding a button to the frame's layout moves it from the window into that frame. Radio
    // buttons exclude each other per parent, so this is what keeps the design and the bill
    // selection two separate choices.
    designBoxes->addWidget(Option4);
    designBoxes->addWidget(Option5);
    auto* selection = new QGroupBox("Bill Selection", this);
    auto* selectionBoxes = new QVBoxLayout(selection);
    for (QRadioButton* option : {Option2, Option3, Option1}) selectionBoxes->addWidget(option);
    // Checked once in their frames: siblings of one parent would clear each other.
    Option4->setChecked(true);
    Option2->setChecked(true);
    auto* top = new QHBoxLayout;
    top->addLayout(boxes);
    top->addWidget(designs);
    top->addWidget(selection);
    top->addWidget(Check1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command5, Command1, Command2, Command3, Command9, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(Grid1, 1);
    EnterAsTabFilter* enter = EnterAsTabFilter::installOn(this);
    enter->watch(Text2);
    enter->watch(Combo1);

    // A query that throws skips the rest of this block, so the boxes after it stay unfilled.
    RunShowingDbError(s_, [this] {
        QStringList groups;
        for (const Row& row : s_.con3.rows("SELECT DISTINCT GROUPLEVEL1 FROM " + s_.table("PARTYMST") +
                                           " WHERE GROUPLEVEL1 IS NOT NULL ORDER BY GROUPLEVEL1"))
            groups << row.text("GROUPLEVEL1");
        Combo1->addItems(groups);
        Combo1->setEditText("Sundry Debtors/Creditors");
        // The date is read once for both boxes, so From and To open with the same text.
        const QString today = ServerDate(s_).toString(kDateFormat);
        Text1->setText(today);
        Text3->setText(today);
        FillExchangeComboWithAll(s_, Combo2);
        // findText() gives -1 when the session's exchange is not listed, which leaves no entry
        // chosen.
        Combo2->setCurrentIndex(Combo2->findText(s_.exchange));
        Combo3->addItem(QString());
        FillBranchCombo(s_, Combo3);
        Combo3->setCurrentIndex(0);
    });

    connect(Command5, &QPushButton::clicked, this, &fosumm::Show);
    connect(Command1, &QPushButton::clicked, this, &fosumm::View);
    connect(Command2, &QPushButton::clicked, this, &fosumm::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &fosumm::Export);
    connect(Command9, &QPushButton::clicked, this, &fosumm::exportSheet);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command6, &QPushButton::clicked, this, &fosumm::clientHelp);
}

billing::BillSummaryInputs fosumm::inputs() const {
    billing::BillSummaryInputs in;
    in.fromDate = Text1->text();
    in.toDate = Text3->text();
    in.client = Text2->text().trimmed();
    // Passed on exactly as listed, because billSummaryLayout() compares it with kAllExchanges to
    // decide on the grand total.
    in.exchange = Combo2->currentText();
    in.branch = Combo3->currentText().trimmed();
    in.bills = Option3->isChecked()   ? billing::BillSelection::Expiry
               : Option1->isChecked() ? billing::BillSelection::Mtm
                                      : billing::BillSelection::All;
    in.design = Option4->isChecked() ? billing::SummaryDesign::Default : billing::SummaryDesign::Format1;
    in.branchGroupClient = Check1->isChecked();
    return in;
}

// Gives the SQL text alone. The values for its parameters stay behind in SummaryStatement::params,
// so this text cannot be run by itself when it has any.
QString fosumm::showfosumm_show() const { return billing::showfosumm_show(s_, inputs()).sql; }

void fosumm::clientHelp() {
    const std::optional<ClientChoice> choice = PickClient(s_, this);
    // Closing the help without a choice empties the client box, dropping a code typed earlier.
    Text2->setText(choice ? choice->v_client : QString());
}

// An action run by its key while a date box still holds what was typed reads the box as leaving it would.
bool fosumm::datesRead() { return Text1->check() && Text3->check(); }

void fosumm::Show() {
    // Text3 is not checked once Text1 has refused, and the grid keeps its former contents.
    if (!datesRead()) return;
    RunShowingDbError(s_, [this] {
        const billing::BillSummaryInputs in = inputs();
        // The heading and the rows of one committed state.
        ReadSnapshot snapshot(s_.con3);
        const QString tax1 = billing::tax1Heading(s_, in.exchange);
        const billing::SummaryStatement st = billing::showfosumm_show(s_, in);
        // All rows are in memory before the grid is touched, so a failing query leaves the
        // previous summary on show.
        const std::vector<Row> rows = s_.con3.rows(st.sql, st.params);
        snapshot.done();

        // Down to zero first, so that no data or total row of the last run is carried over.
        Grid1->setRowCount(0);
        Grid1->setRowCount(kTitleRows);
        Grid1->setFixedRows(kTitleRows);
        const QString titles[] = {s_.CompanyName, "Bill Summary Report - " + in.exchange + " - From " + in.fromDate +
                                                      " To " + in.toDate};
        for (int row = 0; row < 2; ++row) {
            Grid1->setText(row, 1, titles[row]);
            // The merge starts at column 1, leaving the row number column out of the title.
            Grid1->mergeCells(row, 1, row, kColumns - 1);
        }
        Grid1->setCellStyle(1, 1, {true});
        const QStringList headings = billing::billSummaryHeadings(tax1);
        for (int i = 0; i < headings.size(); ++i) {
            Grid1->setText(2, i + 1, headings[i]);
            Grid1->setCellStyle(2, i + 1, {true});
        }

        for (const Row& row : rows) {
            // The new row's index is the old row count: the first data row lands at 3 and is
            // numbered 3 - 3 + 1 = 1.
            const int at = Grid1->rowCount();
            Grid1->setRowCount(at + 1);
            // Column 0 numbers the summary's rows from 1; the empty rows and the total line go unnumbered.
            Grid1->setText(at, 0, QString::number(at - kTitleRows + 1));
            const QStringList cells = billing::billSummaryCells(row);
            for (int i = 0; i < cells.size(); ++i) Grid1->setText(at, i + 1, cells[i]);
            Grid1->setCellStyle(at, 1, {true});
            Grid1->setCellStyle(at, 3, {true, kBranchColour});
            Grid1->setCellStyle(at, 4, {true, kGroupColour});
        }
        Grid1->setDisplayFormat(0, 0);
        // Has to come before ShowGridTotal(), which adds up the texts as displayed, not the values
        // stored.
        for (int column = kFirstAmount; column < kColumns; ++column) Grid1->setDisplayFormat(column, 2);
        Grid1->setRowCount(Grid1->rowCount() + kEmptyRowsBelow);
        ShowGridTotal();
        // Fitted last, so that the widths take the total line into account.
        for (int column = 0; column < kColumns; ++column) Grid1->fitColumn(column);
    });
}

// Expects the grid as Show() leaves it. With 10 data rows there are 3 + 10 + 3 = 16 rows, so
// lastData is 16 - 1 - 3 = 12 and rows 3 to 12 are added. Two more rows make 18, and the total
// goes in row 17. Without data lastData is 2 and the loop over the rows does not run.
void fosumm::ShowGridTotal() {
    // The data rows lie between the title rows and the empty rows below them.
    const int lastData = Grid1->rowCount() - 1 - kEmptyRowsBelow;
    Grid1->setRowCount(Grid1->rowCount() + 2);
    const int totalRow = Grid1->rowCount() - 1;
    Grid1->setText(totalRow, 1, "TOTAL : -");
    for (int column = kFirstAmount; column < kColumns; ++column) {
        QStringList shown;
        for (int row = kTitleRows; row <= lastData; ++row) shown << Grid1->displayText(row, column);
        Grid1->setText(totalRow, column, billing::shownColumnTotal(shown));
        // Overrides the column's format for this one cell, so that the total shows as
        // shownColumnTotal() wrote it.
        Grid1->setCellDisplayFormat(totalRow, column, EditGrid::kAsWritten);
    }
}

// Reads the boxes and the database again, so the report can differ from the grid when either has
// changed since Show(). If fosummReport() throws, the report kept from an earlier run stays.
report::Report fosumm::showfosumm() {
    const billing::BillSummaryInputs in = inputs();
    report::Report r = billing::fosummReport(s_, in);
    (in.design == billing::SummaryDesign::Default ? fobillsumm_ : fobillsumm_new_) = r;
    return r;
}

void fosumm::fosumm_export() {
    const report::Report r = showfosumm();
    // Dos Print and Export both write to this one path.
    report::saveFileBytes(reportTextPath(), billing::billSummaryText(r));
}

void fosumm::View() {
    if (!datesRead()) return;
    BusyPointer busy(s_);
    RunShowingDbError(s_, [this] { ShowReport(s_, showfosumm(), false, this); });
}

void fosumm::DosPrint() {
    if (!datesRead()) return;
    BusyPointer busy(s_);
    RunShowingDbError(s_, [this] {
        // Must come first: if writing the text throws, the print is not started.
        fosumm_export();
        StartDosPrint();
    });
}

void fosumm::Export() {
    if (!datesRead()) return;
    bool done = false;
    {
        // The inner block ends the busy pointer before the message box opens.
        BusyPointer busy(s_);
        done = RunShowingDbError(s_, [this] { fosumm_export(); });
    }
    if (done) s_.ui().message("Bill Summary Exported to " + reportTextPath(), QString(), MsgIcon::None);
}

QString fosumm::sheetPath() { return programFile("BillSummary.xlsx"); }

// Neither checks the dates nor runs a query. Before the first Show() the workbook is made from the
// blank grid.
void fosumm::exportSheet() {
    const QString path = sheetPath();
    if (RunShowingDbError(s_, [&] { writeStyledSheet(path, "Sheet1", Grid1->toSheet()); }))
        s_.ui().message("File Exported in " + path, QString(), MsgIcon::None);
}

}  // namespace tarvex
