/*
 * Runs the net position summary dialog: it gathers the boxes into one SummaryOptions value, hands
 * that to the functions in positions and paints what they return into one of two grids. Show picks
 * the path: the currency pairs or the ordinary summary go into grid1, the firm summary into Grid2.
 * Both exports read the cells back from a grid instead of querying again, so they write what the
 * last Show left there. The calls that fetch rows run inside RunShowingDbError; when it returns
 * false the caller stops and the grid keeps its earlier contents.
 */
#include "positions/net_position_summary_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/refusal.h"
#include "masters/brhelp_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"
#include "positions/net_position_firm_summary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

using positions::SummaryKind;

namespace {

// Covers the widest layout of grid1, the plain one with 21 columns; the cells to the right of a
// narrower layout stay blank. showGrid1 and Export both loop to this number, so a layout wider
// than 25 would lose its last headings.
constexpr int kGrid1Columns = 25;

// Builds a read-only grid. The header widget is hidden because both grids carry their headings as
// ordinary rows, which is also how the exports come to pick them up.
EditGrid* summaryGrid(QWidget* parent, const QString& name, int columns) {
    auto* grid = new EditGrid(parent, name, QStringList(columns));
    grid->horizontalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < columns; ++c) grid->setLocked(c);
    return grid;
}

}  // namespace

// The order matters: the controls are made first, layOut places them, the starting values follow,
// and the signals are connected last, so setting a starting value triggers none of the handlers
// below. The widgets have this dialog as parent, which deletes them.
frmnetpossum::frmnetpossum(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmnetpossum");
    setWindowTitle("Net Position Summary");
    Combo1 = comboBox(this, "Combo1");
    Combo4 = comboBox(this, "Combo4", true);
    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    Text4 = textBox(this, "Text4", 10);
    Text5 = textBox(this, "Text5", 10);
    Text7 = textBox(this, "Text7");
    Text8 = textBox(this, "Text8", 10);
    Text9 = textBox(this, "Text9", 15);
    Text10 = textBox(this, "Text10", 10);
    Option1 = optionButton(this, "Option1", "As On");
    Option2 = optionButton(this, "Option2", "Date Range");
    Option3 = optionButton(this, "Option3", "Client Wise");
    Option4 = optionButton(this, "Option4", "Consolidated");
    Option5 = optionButton(this, "Option5", "UserID Wise");
    Check1 = checkBox(this, "Check1", "Include First BF", true);
    Check2 = checkBox(this, "Check2", "Net Summary (Symbol Wise)");
    Check3 = checkBox(this, "Check3", "Include BF/CF");
    Check4 = checkBox(this, "Check4", "Summrised");
    Check5 = checkBox(this, "Check5", "Multi Curr");
    Check6 = checkBox(this, "Check6", "Fenda Summ");
    Check7 = checkBox(this, "Check7", "Include AS/EX");
    Command4 = pictureButton(this, "Command4", QStyle::SP_FileDialogContentsView, "Client Help");
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Symbol Help");
    Command6 = pictureButton(this, "Command6", QStyle::SP_FileDialogContentsView, "Branch Help");
    Command1 = captionButton(this, "Command1", "Show");
    Command2 = captionButton(this, "Command2", "Export");
    Command3 = captionButton(this, "Command3", "Exit");
    Picture1 = pictureButton(this, "Picture1", QStyle::SP_DialogSaveButton, "Export to Excel");
    grid1 = summaryGrid(this, "grid1", kGrid1Columns);
    Grid2 = summaryGrid(this, "Grid2", 16);
    for (QPushButton* b : {Command1, Command2, Command4, Command5, Command6, Picture1}) b->setAutoDefault(false);
    layOut();

    // A database error here is shown and the window still opens, with whatever the lists had
    // received by then.
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        FillGroupCombo(s_, Combo4);
    });
    // Added outside the guarded call, so "ALL" can be chosen even when the exchange list could not
    // be read.
    Combo1->addItem("ALL");
    Combo1->setCurrentText("ALL");
    Combo4->setCurrentText({});
    const QString today = dateText(QDate::currentDate());
    for (QLineEdit* box : {Text1, Text2, Text4}) box->setText(today);
    // Set by hand to match "As On", ticked below: setChecked does not emit clicked, the signal
    // that switches Text2 on and off later.
    Text2->setEnabled(false);
    Text7->setEnabled(false);
    // Radio buttons with the same parent exclude each other. layOut has already moved these into
    // two group boxes, so ticking Option3 leaves Option1 ticked; before layOut the second call
    // would have cleared the first.
    Option1->setChecked(true);
    Option3->setChecked(true);

    // Show branches on Check6, not on the company name. For a firm without the firm summary the
    // box is therefore both hidden and unticked, which leaves Show on its other paths.
    const bool firm = positions::firmSummaryShown(s_.CompanyName);
    Check6->setVisible(firm);
    Picture1->setVisible(firm);
    Check6->setChecked(firm);
    // Needed although the toggled handler below does the same: it is not connected yet when Check6
    // gets its first value.
    grid1->setVisible(!firm);
    Grid2->setVisible(firm);
    GridHeader();

    connect(Check6, &QCheckBox::toggled, this, [this](bool ticked) {
        Grid2->setVisible(ticked);
        grid1->setVisible(!ticked);
    });
    connect(Option1, &QRadioButton::clicked, this, [this] { Text2->setEnabled(false); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Text2->setEnabled(true); });
    auto* enter = new EnterAsTabFilter(this);
    for (QLineEdit* box : {Text5, Text8, Text9}) {
        TypeUpperCase(box);
        enter->watch(box);
    }
    // Text5 is watched here for its client check and the other four for their date form. Text8 and
    // Text9 are not checked on leaving.
    for (QLineEdit* box : {Text1, Text2, Text4, Text5, Text10}) box->installEventFilter(this);
    connect(Command4, &QPushButton::clicked, this, [this] {
        PickClient(s_, this);
        Text5->setText(s_.picks.clienthelp.v_client);
        Text7->setText(s_.picks.clienthelp.v_clname);
    });
    connect(Command5, &QPushButton::clicked, this, [this] {
        // "ALL" is this window's own entry and no exchange code, so the symbol picker gets an
        // empty text in its place.
        const QString exchange = Combo1->currentText() == "ALL" ? QString() : Combo1->currentText();
        RunShowingDbError(s_, [&] { PickSymbol(s_, exchange, this); });
        Text9->setText(s_.picks.symbolhelp.V_symbol);
    });
    connect(Command6, &QPushButton::clicked, this, [this] {
        RunShowingDbError(s_, [&] { BRHELP::pick(s_, this); });
        Text8->setText(s_.picks.BRHELP.v_brcode);
    });
    connect(Command1, &QPushButton::clicked, this, &frmnetpossum::Show);
    connect(Command2, &QPushButton::clicked, this, &frmnetpossum::Export);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Picture1, &QPushButton::clicked, this, &frmnetpossum::ExportFirmSummary);
}

void frmnetpossum::layOut() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    int row = 0;
    // Places a caption and its box side by side. It captures row by reference, so each call lands
    // on the row reached so far; the caller moves row on once a line is full.
    const auto field = [&](const QString& caption, QWidget* box, int column) {
        top->addWidget(new QLabel(caption, this), row, column);
        top->addWidget(box, row, column + 1);
    };
    field("Exchange", Combo1, 0);
    field("Group", Combo4, 2);
    ++row;
    field("Date From", Text1, 0);
    field("To", Text2, 2);
    ++row;
    field("Clos. Date", Text4, 0);
    field("Expiry Date", Text10, 2);
    ++row;
    field("Client", Text5, 0);
    top->addWidget(Command4, row, 2);
    top->addWidget(Text7, row++, 3, 1, 2);
    field("Branch", Text8, 0);
    top->addWidget(Command6, row++, 2);
    field("Symbol", Text9, 0);
    top->addWidget(Command5, row++, 2);
    layout->addLayout(top);
    auto* frames = new QHBoxLayout;
    auto* period = new QGroupBox("Report Option", this);
    auto* periodLayout = new QVBoxLayout(period);
    // Adding the buttons to the group box's layout makes the box their parent, which keeps the
    // period choice and the kind choice independent of each other.
    for (QRadioButton* b : {Option1, Option2}) periodLayout->addWidget(b);
    frames->addWidget(period);
    auto* kind = new QGroupBox("Summary Option", this);
    auto* kindLayout = new QVBoxLayout(kind);
    for (QRadioButton* b : {Option3, Option4, Option5}) kindLayout->addWidget(b);
    frames->addWidget(kind);
    auto* ticks = new QGridLayout;
    const std::vector<QCheckBox*> boxes{Check1, Check2, Check3, Check4, Check5, Check6, Check7};
    // Fills downwards, four to a column: Check5 has i = 4 and lands in row 0 of column 1, and
    // Check7 with i = 6 in row 2 of that column.
    for (size_t i = 0; i < boxes.size(); ++i) ticks->addWidget(boxes[i], int(i % 4), int(i / 4));
    frames->addLayout(ticks);
    layout->addLayout(frames);
    // Both grids have the same stretch. A hidden widget takes no room in a layout, so the visible
    // one gets the whole area.
    layout->addWidget(grid1, 1);
    layout->addWidget(Grid2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Picture1);
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    layout->addLayout(buttons);
}

// A snapshot of the boxes, taken without checking; summaryRefusal does the checking in Show.
// Check5 and Check6 are left out because they choose the path in Show and not a setting of the
// statement.
positions::SummaryOptions frmnetpossum::options() const {
    positions::SummaryOptions o;
    o.exchange = Combo1->currentText();
    o.dateFrom = Text1->text();
    o.dateTo = Text2->text();
    o.closDate = Text4->text();
    o.client = Text5->text();
    o.branch = Text8->text();
    o.symbol = Text9->text();
    o.expiry = Text10->text();
    o.group = Combo4->currentText();
    o.asOn = Option1->isChecked();
    // Client wise is the fallback when neither of the other two buttons is ticked.
    o.kind = Option4->isChecked() ? SummaryKind::Consolidated
             : Option5->isChecked() ? SummaryKind::UserIdWise
                                    : SummaryKind::ClientWise;
    o.firstBf = Check1->isChecked();
    o.symbolWise = Check2->isChecked();
    o.includeBfCf = Check3->isChecked();
    o.summarised = Check4->isChecked();
    o.includeAsEx = Check7->isChecked();
    return o;
}

// Works when a box is left. The event is passed on in every case, since the line edit needs its
// own FocusOut handling.
bool frmnetpossum::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        // The date is fixed before it is copied, so the next box receives the corrected text.
        // setText raises no FocusOut, so one departure copies one step: leaving Text1 fills Text2,
        // and leaving Text2 fills Text4.
        if (watched == Text1 || watched == Text2 || watched == Text4 || watched == Text10)
            FixDateBox(s_, static_cast<QLineEdit*>(watched));
        if (watched == Text1) Text2->setText(Text1->text());
        if (watched == Text2) Text4->setText(Text2->text());
        if (watched == Text5) checkClient();
    }
    return QDialog::eventFilter(watched, event);
}

// Looks the typed code up and shows the account's name in Text7. An unknown code is cleared
// together with the name, so it cannot reach options(). A blank code is accepted, as the client is
// optional.
void frmnetpossum::checkClient() {
    if (Text5->text().trimmed().isEmpty()) return;
    std::optional<QString> name;
    // A failed lookup says nothing about the code, so the box is left as typed.
    if (!RunShowingDbError(s_, [&] { name = positions::accountName(s_, Text5->text()); })) return;
    if (name) {
        Text7->setText(*name);
        return;
    }
    Text5->clear();
    Text7->clear();
    s_.ui().message("Not A Valid Client Code", "Validate", MsgIcon::Exclamation);
}

// Rebuilds the title rows of Grid2 for the exchange now chosen. It drops all body rows, so
// showFirmSummary has to call it before it writes the body.
void frmnetpossum::GridHeader() {
    // Going through zero rows discards the old cells; setting 7 directly would keep the texts of
    // the first rows.
    Grid2->setRowCount(0);
    Grid2->setRowCount(7);
    const std::vector<positions::FirmRow> title = positions::firmSummaryTitle(s_, Combo1->currentText());
    for (size_t r = 0; r < title.size(); ++r) {
        const int row = int(r);
        // Cells are numbered from 1 to match the grid's columns; column 0 is only a narrow margin
        // and gets no text.
        for (int c = 1; c < 16; ++c) Grid2->setText(row, c, title[r].cells[c]);
        if (title[r].merged) Grid2->mergeCells(row, 1, row, 15);
        for (int c = 1; c < 16; ++c) Grid2->setCellStyle(row, c, {title[r].bold, {}});
    }
    Grid2->setFixedRows(6);
    const std::vector<std::pair<int, int>> widths{{0, 2},  {1, 8},  {2, 8},  {3, 11}, {4, 8},  {5, 8},
                                                  {6, 5},  {7, 5},  {8, 9},  {9, 9},  {10, 9}, {11, 9}};
    for (const auto& [column, chars] : widths) Grid2->setColumnChars(column, chars);
}

// Writes the headings into row 0 and the data below, followed by one blank row.
void frmnetpossum::showGrid1(const positions::SummaryGrid& grid) {
    grid1->setRowCount(0);
    grid1->setRowCount(1);
    for (int c = 0; c < kGrid1Columns; ++c) grid1->setText(0, c, c < grid.headings.size() ? grid.headings[c] : QString());
    for (const QStringList& row : grid.rows) grid1->appendRow(row);
    grid1->appendRow({});
    // The previous layout may have hidden other columns, so all are shown again first. The hidden
    // list counts from 1: an entry of 3 hides the grid's column 2.
    for (int c = 0; c < kGrid1Columns; ++c) grid1->setColumnHidden(c, false);
    for (int c : grid.hidden) grid1->setColumnHidden(c - 1, true);
}

void frmnetpossum::showFirmSummary() {
    std::vector<positions::FirmRow> body;
    // The rows are fetched before the grid is touched, so a database error leaves the last summary
    // on the screen.
    if (!RunShowingDbError(s_, [&] { body = positions::ShowData(s_, options()); })) return;
    GridHeader();
    // The body starts under the six fixed title rows: ten body rows make 16 rows, with the body in
    // rows 6 to 15. An empty body leaves just the titles.
    Grid2->setRowCount(6 + int(body.size()));
    for (size_t i = 0; i < body.size(); ++i) {
        const int row = 6 + int(i);
        const positions::FirmRow& r = body[i];
        for (int c = 1; c < 16; ++c) {
            Grid2->setText(row, c, r.cells[c]);
            Grid2->setCellStyle(row, c, {r.bold, r.blue ? QColor(0, 0, 255) : QColor()});
        }
        if (r.merged) Grid2->mergeCells(row, 1, row, 15);
    }
    // Runs last because the fit depends on the texts; it replaces the widths GridHeader gave.
    for (int c = 1; c < 16; ++c) Grid2->fitColumn(c);
}

void frmnetpossum::Show() {
    const positions::SummaryOptions o = options();
    // Tested before anything else, so the currency pairs take precedence over the firm summary and
    // do not pass through summaryRefusal.
    if (Check5->isChecked()) {
        std::optional<positions::SummaryGrid> grid;
        if (RunShowingDbError(s_, [&] { grid = positions::currencyPairSummary(s_, o); })) showGrid1(*grid);
        return;
    }
    if (const std::optional<Refusal> refusal = positions::summaryRefusal(o)) {
        ShowRefusal(s_.ui(), *refusal);
        // The refusal names its box by object name. findChild searches nested children too and
        // gives null for a name no widget has, in which case the focus stays put.
        if (QWidget* box = findChild<QWidget*>(refusal->field)) FocusLater(box);
        return;
    }
    if (Check6->isChecked()) {
        showFirmSummary();
        return;
    }
    std::optional<positions::SummaryGrid> grid;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { grid = positions::netPositionSummary(s_, o); });
    // Reached on success and after a shown database error alike, so the busy state ends before the
    // grid is filled.
    s_.ui().setBusy(false);
    if (done) showGrid1(*grid);
}

// Rebuilds a SummaryGrid from the cells of grid1, with row 0 as headings. Hidden columns are read
// as well, and so is the blank last row that showGrid1 adds.
void frmnetpossum::Export() {
    positions::SummaryGrid grid;
    for (int r = 0; r < grid1->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < kGrid1Columns; ++c) cells << grid1->text(r, c);
        if (r == 0) {
            grid.headings = cells;
        } else {
            grid.rows.push_back(cells);
        }
    }
    std::optional<QString> file;
    if (!RunShowingDbError(s_, [&] { file = positions::exportSummary(grid); })) return;
    s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
}

void frmnetpossum::ExportFirmSummary() {
    const std::optional<QString> named = positions::firmSummaryFilePath(programFolder(), options());
    // No path comes back when the date cannot form a file name, so the user is sent to Text1
    // before anything is written.
    if (!named) {
        s_.ui().message("The Date From " + Text1->text() + " cannot name a file.", "Validate", MsgIcon::Information);
        FocusLater(Text1);
        return;
    }
    const QString path = *named;
    QList<int> columns;
    // Leaves out the margin column 0, so the sheet starts with the grid's column 1.
    for (int c = 1; c < 16; ++c) columns << c;
    if (!RunShowingDbError(s_, [&] { writeStyledSheet(path, "Sheet1", Grid2->toSheet(columns)); })) return;
    s_.ui().message("File Successfully Exported : " + path, "Message", MsgIcon::Information);
    QString error;
    // The file is already written at this point; a viewer that fails to open only adds a second
    // message.
    if (!OpenInTextViewer(path, &error)) s_.ui().message(error, "Error", MsgIcon::Information);
}

}  // namespace tarvex
