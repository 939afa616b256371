/*
 * Lets the user choose trades and shows, prints, exports or mails their confirmations, with a
 * second dialog for quantities per day. In COCONF the Show, View, Dos Print, Export and E-Mail
 * actions first pass datesRead, and filters() then copies the boxes into a ConfFilters from which
 * the statement is built. Show sends the rows through gridStatement and confGridLines into the
 * grid, while View and the text file go through showcoconf, which sorts the rows for the chosen
 * layout and builds a report. Database work runs inside RunShowingDbError, whose result tells the
 * caller whether to go on to its closing message. Conf_date stands apart, with its own boxes and
 * one grouped query.
 */
#include "reports/trade_confirmation_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/master_form_window.h"
#include "common/registered_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "reports/confirmation_mail.h"
#include "reports/contract_date_confirmation.h"
#include "platform/edit_grid.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

namespace {

// Column 0 is a narrow margin, columns 1 to 15 take the fifteen cells of a ConfGridLine, and
// column 16 holds no text but is styled and merged with the rest.
constexpr int kGridColumns = 17;
// Rows 0 to 3 hold the firm's titles, row 4 the exchange and row 5 the captions.
constexpr int kFixedRows = 6;
// Client blocks start right below the fixed rows, so this must change together with kFixedRows.
constexpr int kFirstClientRow = 6;

// A row of the grid bold over columns 1 to 16, where the client blocks put their weight.
void boldRow(EditGrid* grid, int row, const QColor& colour = {}) {
    for (int column = 1; column < kGridColumns; ++column) grid->setCellStyle(row, column, {true, colour});
}

// Entry i of the list lands in column i + 1, which keeps the margin free: the quantity, entry 7 of
// a line, is shown in column 8. The list may hold at most sixteen entries, or it would run past
// the last column.
void writeCells(EditGrid* grid, int row, const QStringList& cells) {
    for (int i = 0; i < cells.size(); ++i) grid->setText(row, i + 1, cells[i]);
}

}  // namespace

// Normalises the code in the box itself, so the statement later compares the trimmed upper-case
// text. An empty box is accepted and leaves `copyTo` as it was; an unknown code stays in the box
// for correction.
void checkClientCodeBox(Session& s, QLineEdit* box, QLineEdit* copyTo) {
    box->setText(box->text().trimmed().toUpper());
    if (box->text().isEmpty()) return;
    // Starts as true so that a failed look-up, which has its own error message, is not also
    // reported as an invalid code.
    bool known = true;
    RunShowingDbError(s, [&] { known = PartyExists(s, box->text()); });
    if (!known) {
        s.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
        // The check runs from the box's own leave event, so the focus is asked back for later and
        // not in the middle of the move.
        FocusLater(box);
    } else if (copyTo) {
        // A known From code becomes the To code as well, giving a range of one client; a wider
        // range is made by changing the To box afterwards.
        copyTo->setText(box->text());
    }
}

// Builds the controls, lays them out, fills them and connects most signals last. The filling
// therefore sets off none of the handlers connected below it, and what they would have done is
// called by hand.
COCONF::COCONF(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("COCONF");
    setWindowTitle("Trade Confirmation");

    Combo1 = comboBox(this, "Combo1");
    Text4 = new DateBox(s_, this);
    Text4->setObjectName("Text4");
    Text6 = new DateBox(s_, this);
    Text6->setObjectName("Text6");
    Text7 = new DateBox(s_, this);
    Text7->setObjectName("Text7");
    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    Command3 = captionButton(this, "Command3", "...");
    Combo2 = comboBox(this, "Combo2", true);
    Text8 = textBox(this, "Text8");
    TypeUpperCase(Text8);
    Combo4 = comboBox(this, "Combo4", true);
    Text3 = textBox(this, "Text3");
    Command1 = captionButton(this, "Command1", "...");
    Text9 = textBox(this, "Text9");
    TypeUpperCase(Text9);
    Command7 = captionButton(this, "Command7", "...");
    Combo3 = comboBox(this, "Combo3", true);
    Text10 = textBox(this, "Text10");
    Text11 = textBox(this, "Text11");
    Text5 = textBox(this, "Text5");
    Text12 = textBox(this, "Text12");
    Text12->setText("Text12");
    // Output only: exportClientFolder shows here the group of the client it is working on.
    Text12->setReadOnly(true);

    Check2 = checkBox(this, "Check2", "Page Break");
    Check3 = checkBox(this, "Check3", "Include CL Trxn.");
    Check1 = checkBox(this, "Check1", "Ignore BF/CF", true);
    Check4 = checkBox(this, "Check4", "Exchange Trades", true);
    Check5 = checkBox(this, "Check5", "Show Actual Qty");
    // Closed until exchangeChosen opens it for the exchange that counts in lots.
    Check5->setEnabled(false);
    Check6 = checkBox(this, "Check6", "Mkt Rate Basis");
    Check7 = checkBox(this, "Check7", "Show TradeTime,UserID", true);
    Check9 = checkBox(this, "Check9", "Show Brok", true);
    Check8 = checkBox(this, "Check8", "Outlook Express");
    // Does nothing by itself; Export reads it to write one file per client instead of one for the
    // whole selection.
    Check10 = checkBox(this, "Check10", "Make Folder");
    Option1 = optionButton(this, "Option1", "Date ContractWise");
    Option2 = optionButton(this, "Option2", "Contract DateWise");
    Option1->setChecked(true);

    Command9 = captionButton(this, "Command9", "Show");
    Command4 = captionButton(this, "Command4", "View(F11)");
    Command5 = captionButton(this, "Command5", "Dos Print(F12)");
    Command6 = captionButton(this, "Command6", "Export(F7)");
    Command2 = captionButton(this, "Command2", "E-&Mail");
    Command8 = captionButton(this, "Command8", "Exit(Esc)");
    Picture1 = pictureButton(this, "Picture1", QStyle::SP_DialogSaveButton, "Export to spreadsheet");

    Grid1 = new EditGrid(this, "Grid1", QStringList(kGridColumns, QString()));
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                             {"View", QKeySequence(Qt::Key_F11)},
                                             {"Dos Print", QKeySequence(Qt::Key_F12)},
                                             {"Export", QKeySequence(Qt::Key_F7)},
                                             {"Exit", QKeySequence()}});
    fullScreen = menu.actions[0];
    // The window has no viewer to enlarge: the item keeps its check mark and nothing more.
    fullScreen->setCheckable(true);
    connect(menu.actions[1], &QAction::triggered, this, &COCONF::View);
    connect(menu.actions[2], &QAction::triggered, this, &COCONF::DosPrint);
    connect(menu.actions[3], &QAction::triggered, this, &COCONF::Export);
    // Needs no shortcut of its own, since a QDialog already rejects on Escape.
    connect(menu.actions[4], &QAction::triggered, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    auto* left = new QGridLayout;
    // Puts the label in column 0 and the widgets from column 1 on. The deal number row thus has
    // its From box in column 1, the "To" label in column 2 and the To box in column 3.
    const auto row = [&](int at, const QString& label, std::initializer_list<QWidget*> widgets) {
        left->addWidget(plainLabel(this, {}, label), at, 0);
        int column = 1;
        for (QWidget* w : widgets) left->addWidget(w, at, column++);
    };
    row(0, "Exchange", {Combo1});
    row(1, "Code", {Text1, Command3, Text2});
    row(2, "Branch", {Combo2});
    row(3, "Group", {Combo4});
    row(4, "Contract", {Text3, Command1});
    row(5, "Symbol", {Text9, Command7});
    row(6, "Deal No", {Text10, plainLabel(this, {}, "To"), Text11});
    row(7, "Exp. Path", {Text5, Text12});
    auto* right = new QGridLayout;
    right->addWidget(plainLabel(this, {}, "Trade Date Range"), 0, 0);
    right->addWidget(Text4, 0, 1);
    right->addWidget(Text6, 0, 2);
    right->addWidget(plainLabel(this, {}, "Fin. As On"), 1, 0);
    right->addWidget(Text7, 1, 1);
    right->addWidget(plainLabel(this, {}, "UserID"), 2, 0);
    right->addWidget(Text8, 2, 1);
    right->addWidget(plainLabel(this, {}, "Exp. Date"), 3, 0);
    right->addWidget(Combo3, 3, 1);
    auto* options = new QGroupBox("Options", this);
    auto* optionBoxes = new QGridLayout(options);
    int at = 0;
    for (QCheckBox* box : {Check2, Check3, Check1, Check4, Check5, Check6, Check7, Check9}) {
        // Fills two boxes a row: Check1 is third, so `at` is 2 and it goes to row 1, column 0;
        // Check9 is eighth, so `at` is 7 and it goes to row 3, column 1.
        optionBoxes->addWidget(box, at / 2, at % 2);
        ++at;
    }
    auto* designs = new QGroupBox(this);
    auto* designBoxes = new QVBoxLayout(designs);
    designBoxes->addWidget(Option1);
    designBoxes->addWidget(Option2);
    auto* mailAndFolder = new QVBoxLayout;
    mailAndFolder->addWidget(Check8);
    mailAndFolder->addWidget(Check10);
    auto* below = new QHBoxLayout;
    below->addWidget(designs);
    below->addLayout(mailAndFolder);
    auto* extra = new QVBoxLayout;
    extra->addWidget(options);
    extra->addLayout(below);
    top->addLayout(left);
    top->addLayout(right);
    top->addLayout(extra);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command9, Command4, Command5, Command6, Command2, Command8, Picture1}) {
        // Buttons in a QDialog are auto-default, so Enter in a text box would press one of them;
        // here Enter must only move on or do nothing.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    for (QPushButton* b : {Command1, Command3, Command7}) b->setAutoDefault(false);
    layout->addLayout(buttons);
    layout->addWidget(Grid1, 1);

    const QString today = QDate::currentDate().toString(kDateFormat);
    for (DateBox* box : {Text4, Text6, Text7}) box->setText(today);
    // One guarded block for all the lists: an error in one skips those after it, yet the window
    // still opens.
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        // The blank first entry means no branch filter, as conditions() leaves out an empty
        // branch; the group list gets one for the same reason.
        Combo2->addItem(QString());
        FillBranchCombo(s_, Combo2);
        Combo4->addItem(QString());
        FillGroupCombo(s_, Combo4);
        // The row stored first: an update moves a row on disk, never its ROW_ID.
        Text5->setText(s_.con3.scalarText(FirstParaRowQuery(s_, "FOLDERS")));
    });
    // An exchange missing from the list makes findText return -1, which leaves the box without a
    // choice.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    Combo2->setCurrentIndex(0);
    Combo4->setCurrentIndex(0);
    // The preset exchange counts as a choice: an "MCX" window starts with its lots box open.
    exchangeChosen(Combo1->currentText());
    GridHeader();

    // textActivated comes only from a choice by the user, not from setCurrentIndex, which is why
    // the preset exchange needed its direct call above.
    connect(Combo1, &QComboBox::textActivated, this, &COCONF::exchangeChosen);
    // Leaving a valid From date sets the To date to the same day, so a longer period is entered by
    // changing the To date last. The expiry list is read again for the new day, which also clears
    // a chosen expiry.
    connect(Text4, &DateBox::left, this, [this] {
        if (Text4->date().isValid()) Text6->setText(Text4->text());
        RunShowingDbError(s_, [this] { SetExpDate(); });
    });
    // Follows each keystroke, so a single deal number is a range of one; emptying the From box
    // empties the To box too.
    connect(Text10, &QLineEdit::textChanged, Text11, &QLineEdit::setText);
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (const std::optional<ClientChoice> choice = PickClient(s_, this)) {
            Text1->setText(choice->v_client);
            Text2->setText(choice->v_client);
        }
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        // The picker gets its exchange and date through the session, so both must be set before it
        // opens.
        s_.picks.conthelp.V_Exch = Combo1->currentText();
        s_.picks.conthelp.v_expdate = Text4->date();
        // A cancelled or empty pick keeps the contract already in the box.
        if (const std::optional<QString> name = conthelp::pick(s_, this); name && !name->isEmpty()) Text3->setText(*name);
    });
    connect(Command7, &QPushButton::clicked, this, [this] {
        s_.picks.symbolhelp.V_Exch = Combo1->currentText();
        symbolhelp::pick(s_, this);
        // The symbol is read back from the session's picks and not from a return value, so this
        // must follow the pick.
        Text9->setText(s_.picks.symbolhelp.V_symbol);
    });
    connect(Command9, &QPushButton::clicked, this, &COCONF::Show);
    connect(Command4, &QPushButton::clicked, this, &COCONF::View);
    connect(Command5, &QPushButton::clicked, this, &COCONF::DosPrint);
    connect(Command6, &QPushButton::clicked, this, &COCONF::Export);
    connect(Command2, &QPushButton::clicked, this, &COCONF::EMail);
    connect(Command8, &QPushButton::clicked, this, &QDialog::reject);
    connect(Picture1, &QPushButton::clicked, this, &COCONF::exportSheet);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Combo3, Combo4, Text4, Text5, Command8})
        w->installEventFilter(this);
    // In an editable combo box the inner line edit takes the typing, so the filter watches it as
    // well as the box itself.
    Combo3->lineEdit()->installEventFilter(this);
    Combo4->lineEdit()->installEventFilter(this);
    // Enter in the from date, "UserID", "Symbol" and "Exp. Path" moves to the next control.
    auto* enter = new EnterAsTabFilter(this);
    for (QLineEdit* box : {static_cast<QLineEdit*>(Text4), Text8, Text9, Text5}) enter->watch(box);
}

// Handles F2 and the checks made when a box is left. Only F2 is swallowed; leave events go on to
// QDialog after their check, so that focus handling is completed as usual.
bool COCONF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
        (watched == Combo4 || watched == Combo4->lineEdit() || watched == Text4 || watched == Text5 ||
         watched == Command8)) {
        RunShowingDbError(s_, [this] { RunRegisteredWindow(s_, "frmscriphelp", this); });
        return true;
    }
    if (LeftByUser(event)) {
        if (watched == Combo3 || watched == Combo3->lineEdit()) FixDateCombo(s_, Combo3);
        if (watched == Text1) checkClientCodeBox(s_, Text1, Text2);
        // The To code has nothing to copy to: writing it back into the From box would destroy a
        // range.
        if (watched == Text2) checkClientCodeBox(s_, Text2, nullptr);
    }
    return QDialog::eventFilter(watched, event);
}

// Sets the lots box afresh at each choice: ticked and open for "MCX", cleared and locked for the
// others, so quantities are divided by the lot size only there. A tick the user removed comes back
// when "MCX" is chosen again.
void COCONF::exchangeChosen(const QString& exchange) {
    const bool lots = exchange == "MCX";
    Check5->setChecked(lots);
    Check5->setEnabled(lots);
    // The expiries listed belong to one exchange, so they are read again for the new one.
    RunShowingDbError(s_, [this] { SetExpDate(); });
}

// Makes the fixed rows and their titles once, when the window opens. ShowData cuts the grid back
// to these rows and no further, so they last from one result to the next.
void COCONF::GridHeader() {
    Grid1->setRowCount(kFixedRows);
    Grid1->setFixedRows(kFixedRows);
    // Pairs of column and starting width; columns 12 to 16 have none, and ShowData fits columns 1
    // to 16 once there are rows.
    const std::pair<int, int> widths[] = {{0, 20}, {1, 75},  {2, 75},  {3, 110}, {4, 80}, {5, 80},
                                          {6, 50}, {7, 50},  {8, 90},  {9, 90},  {10, 90}, {11, 90}};
    for (const auto& [column, width] : widths) Grid1->setColumnWidth(column, width);
    const QString titles[] = {s_.CompanyName, s_.CompanyAdd1 + " " + s_.CompanyAdd2,
                              s_.CompanyAdd3 + " " + s_.CompanyAdd4, "Trade Confirmation "};
    for (int row = 0; row < 5; ++row) {
        // There are four titles for five merged rows; row 4 stays empty until Show writes the
        // exchange into it.
        if (row < 4) Grid1->setText(row, 1, titles[row]);
        Grid1->mergeCells(row, 1, row, kGridColumns - 1);
        Grid1->setCellStyle(row, 1, {true});
    }
}

// Copies the boxes as they stand, so an empty box means no condition. Dates stay dd-mm-yyyy text,
// which is why datesRead has to pass before this is used.
reports::ConfFilters COCONF::filters() const {
    reports::ConfFilters f;
    f.exchange = Combo1->currentText();
    f.fromDate = Text4->text();
    f.toDate = Text6->text();
    f.branch = Combo2->currentText();
    f.exchangeTrades = Check4->isChecked();
    // Looked up only when the exchange's own trades are to be left out; if the code is empty,
    // conditions() adds nothing and those legs stay.
    if (!f.exchangeTrades) f.clearingCode = reports::clearingCodeOf(s_, f.exchange);
    f.userId = Text8->text();
    f.dealFrom = Text10->text();
    f.dealTo = Text11->text();
    f.clientFrom = Text1->text();
    f.clientTo = Text2->text();
    f.ignoreBfCf = Check1->isChecked();
    f.includeCl = Check3->isChecked();
    f.contract = Text3->text();
    f.group = Combo4->currentText();
    f.symbol = Text9->text();
    f.expiry = Combo3->currentText();
    f.actualQty = Check5->isChecked();
    f.mktRateBasis = Check6->isChecked();
    f.showTimeUser = Check7->isChecked();
    f.showBrok = Check9->isChecked();
    return f;
}

reports::ConfStatement COCONF::GetConfQry() const { return reports::GetConfQry(s_, filters()); }

// Lists the expiries traded on the From date alone, not over the whole period. An unreadable date
// gives an empty list without a query.
void COCONF::SetExpDate() {
    const QDate from = QDate::fromString(Text4->text(), kDateFormat);
    const QStringList dates = from.isValid() ? reports::confExpiryDates(s_, Combo1->currentText(), from) : QStringList{};
    Combo3->clear();
    Combo3->addItems(dates);
    // Adding items to an empty combo box selects the first, which would filter by the earliest
    // expiry unasked. No index and an empty text leave the expiry open.
    Combo3->setCurrentIndex(-1);
    Combo3->setEditText(QString());
}

// The gate before a statement is built: both trade dates must pass their own check. The expiry is
// put through FixDateCombo first and then judged, and may be empty, since it is optional.
bool COCONF::datesRead() {
    if (!Text4->check() || !Text6->check()) return false;
    FixDateCombo(s_, Combo3);
    return Combo3->currentText().isEmpty() || isDateText(Combo3->currentText());
}

void COCONF::Show() {
    if (!datesRead()) return;
    RunShowingDbError(s_, [this] {
        Grid1->setText(4, 1, "Exchange :-" + Combo1->currentText());
        boldRow(Grid1, 5);
        writeCells(Grid1, 5, reports::confCaptions());
        // Owned by this block, so the progress display ends with it, also when the query throws.
        const std::unique_ptr<ProgressFrame> frame = s_.ui().progressFrame("Showing the trade confirmation...");
        // The grid needs its own sort: confGridLines starts a new block wherever the client code
        // changes, so a client's rows must lie together.
        last_ = reports::gridStatement(GetConfQry());
        ShowData(s_.con3.rows(last_.sql, last_.params), *frame);
    });
}

// Turns the rows into finished lines first, so the number of grid rows is known before any is
// written. One client with two legs gives seven lines: heading, captions, two legs, client total,
// blank and grand total, hence 13 grid rows.
void COCONF::ShowData(const std::vector<Row>& rows, ProgressFrame& frame) {
    const std::vector<reports::ConfGridLine> lines = reports::confGridLines(rows);
    const int count = static_cast<int>(lines.size());
    // Cutting back to the fixed rows drops the previous result before the grid grows again. At
    // least one row is kept below them, even for an empty result.
    Grid1->setRowCount(kFirstClientRow);
    Grid1->setRowCount(std::max(kFirstClientRow + 1, kFirstClientRow + count));
    int row = kFirstClientRow;
    bool cancelled = false;
    for (const reports::ConfGridLine& line : lines) {
        // The step is counted from 0 to count - 1, without the fixed rows; a false return means
        // the user cancelled.
        if (!frame.step(row - kFirstClientRow, count)) {
            cancelled = true;
            break;
        }
        writeCells(Grid1, row, line.cells);
        // Tested before `bold`, because headings are bold too but need the merge and the blue
        // colour: their text is in the first cell only and runs across the row.
        if (line.kind == reports::ConfGridLine::Kind::Heading) {
            Grid1->mergeCells(row, 1, row, kGridColumns - 1);
            Grid1->setCellStyle(row, 1, {true, QColor(0, 0, 255)});
        } else if (line.bold) {
            boldRow(Grid1, row);
        }
        ++row;
    }
    if (cancelled) {
        // The grid shows what a selection without trades shows, not the clients filled so far.
        Grid1->setRowCount(kFirstClientRow);
        Grid1->setRowCount(kFirstClientRow + 1);
    }
    // Numbers stay numbers in the workbook; a date in the whole-number column stays the date it is.
    for (const auto& [column, decimals] : {std::pair{4, 4}, {6, 0}, {8, 0}, {9, 4}, {10, 2}, {11, 2}, {12, 2}, {13, 2}})
        Grid1->setDisplayFormat(column, decimals);
    // Done after the cells are written, so the widths suit this result.
    for (int column = 1; column < kGridColumns; ++column) Grid1->fitColumn(column);
}

reports::ConfLayout COCONF::chosenLayout() const {
    return Option1->isChecked() ? reports::ConfLayout::DateContract : reports::ConfLayout::ContractDate;
}

// Runs the statement anew at each call and keeps it and the design in last_ and design_. The
// caller gets a copy, which a later run does not change.
report::Report COCONF::showcoconf() {
    last_ = GetConfQry();
    // Read once for both uses: the rows must be sorted by the same groups the report breaks on.
    // Rows sorted by date under the contract layout would split one contract into several sub
    // totals.
    const reports::ConfLayout layout = chosenLayout();
    design_ = reports::confirmationReport(reports::confirmationRows(s_, last_, layout), layout, Check2->isChecked());
    return *design_;
}

// Writes the whole selection as one text file, to the standard report path when the name is empty.
// Returns false, without touching the file, when there are no rows; a name that gives no path
// throws, so callers run it inside RunShowingDbError.
bool COCONF::coconf_export(const QString& name) {
    std::optional<QString> path = name.isEmpty() ? std::optional<QString>(reportTextPath()) : namedReportPath(name);
    if (!path) throw std::runtime_error("\"" + name.toStdString() + "\" is no plain file name.");
    const report::Report design = showcoconf();
    if (design.table.rowCount() == 0) return false;
    report::saveFileBytes(*path, reports::confirmationText(design));
    return true;
}

void COCONF::View() {
    if (!datesRead()) return;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] { ShowReport(s_, showcoconf(), false, this); });
    s_.ui().setBusy(false);
}

void COCONF::DosPrint() {
    if (!datesRead()) return;
    s_.ui().setBusy(true);
    bool written = false;
    const bool done = RunShowingDbError(s_, [&] {
        written = coconf_export(QString());
        // Printing starts only after a file was written by this run; otherwise an earlier file at
        // the same path could be printed.
        if (written) StartDosPrintOrThrow();
    });
    s_.ui().setBusy(false);
    // Tells an empty selection from an error: after an error `done` is false and its message has
    // already been shown.
    if (done && !written)
        s_.ui().message("No trade confirmation in the selection: nothing was printed.", "Message", MsgIcon::Information);
}

void COCONF::Export() {
    if (!datesRead()) return;
    // Make Folder has its own messages and busy state, so it takes over before either is set here.
    if (Check10->isChecked()) return exportClientFolder();
    s_.ui().setBusy(true);
    bool written = false;
    const bool done = RunShowingDbError(s_, [&] { written = coconf_export(QString()); });
    s_.ui().setBusy(false);
    if (done && !written)
        s_.ui().message("No trade confirmation in the selection: no file was written.", "Message", MsgIcon::Information);
    else if (done)
        s_.ui().message("Trade Confirmation Successfully Exported", "", MsgIcon::None);
}

// Writes one file per client into a folder named after the To date, under the export path. That
// path must already exist; only the dated folder is made, and a missing path sends the user back
// to its box.
void COCONF::exportClientFolder() {
    const QString base = Text5->text().trimmed();
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        s_.ui().message("Export path not found: " + base, "Validate", MsgIcon::Information);
        FocusLater(Text5);
        return;
    }
    s_.ui().setBusy(true);
    reports::ClientFiles files;
    QString folder;
    const bool done = RunShowingDbError(s_, [&] {
        // Turns dd-mm-yyyy into ddmmyyyy. remove() changes the string it is called on, hence the
        // copy.
        folder = QDir(base).filePath(QString(Text6->text()).remove('-'));
        if (!QDir().mkpath(folder)) throw std::runtime_error("The folder " + folder.toStdString() + " could not be made.");
        const reports::ConfLayout layout =
            Option1->isChecked() ? reports::ConfLayout::DateContract : reports::ConfLayout::ContractDate;
        // confirmationRows wraps this statement and sorts it again for the layout. Both layouts
        // sort by client first, which the file writer needs, as it closes a file when the code
        // changes.
        last_ = reports::gridStatement(GetConfQry());
        files = reports::writeClientConfirmations(reports::confirmationRows(s_, last_, layout), layout,
                                                  Check2->isChecked(), folder, [this](const QString& group) {
                                                      Text12->setText(group);
                                                      // The loop does not return to the event loop between
                                                      // clients, so setText alone would not show; repaint
                                                      // draws at once.
                                                      Text12->repaint();
                                                  });
    });
    s_.ui().setBusy(false);
    if (!done) return;
    // Each client met ends up either written or in `failed`, so both being empty means there were
    // no rows.
    if (files.written == 0 && files.failed.isEmpty()) {
        s_.ui().message("No trade confirmation in the selection: no file was written.", "Message", MsgIcon::Information);
        return;
    }
    QString text = QStringLiteral("Trade Confirmation Successfully Exported\n%1 file(s) written in %2").arg(files.written).arg(folder);
    // A partial run is a warning: with three clients and one file that cannot be written, it
    // reports 2 files and names the third code.
    if (!files.failed.isEmpty()) {
        // Folder and codes go in by one arg call, so a percent sign with a digit in the folder's
        // name is not taken for the next place.
        text = QStringLiteral("Trade Confirmation Exported: %1 file(s) written in %2\nNot written: %3")
                   .arg(files.written)
                   .arg(folder, files.failed.join(", "));
        s_.ui().message(text, "Message", MsgIcon::Exclamation);
        return;
    }
    s_.ui().message(text, "", MsgIcon::None);
}

// Turns a failed send into an exception, so that a caller's error handling sees it like any other
// failure.
void COCONF::email2(const QString& address, const QString& path, const QString& subject) {
    const MailResult sent = MailFileViaOutlook(defaultMailPort(), address, path, subject);
    if (!sent) throw std::runtime_error(sent.error.toStdString());
}

void COCONF::EMail() {
    if (!datesRead()) return;
    // A second click while a run goes on would mail twice.
    Command2->setEnabled(false);
    s_.ui().setBusy(true);
    // Assigned only if the run returns; after an exception it is still empty, and the client boxes
    // below keep their codes.
    reports::ConfMailRun run;
    const bool done = RunShowingDbError(s_, [&] {
        run = reports::mailConfirmations(s_, filters(), chosenLayout(), Check2->isChecked(), defaultMailPort(),
                                         Check8->isChecked());
    });
    s_.ui().setBusy(false);
    Command2->setEnabled(true);
    // Leaves the last client of the run in both boxes, which also limits the next selection to
    // that client until they are changed.
    if (!run.lastClient.isEmpty()) {
        Text1->setText(run.lastClient);
        Text2->setText(run.lastClient);
    }
    if (done) s_.ui().message(run.message(), "Message", MsgIcon::Information);
}

// Named by the From date with its dashes removed, so sheets for the same From date share one path.
QString COCONF::sheetPath() const {
    return programFile("Trade_Confirmation" + QString(Text4->text()).remove('-') + ".xlsx");
}

// Saves the grid as it stands, without a new query, so Show must have filled it first. Failing to
// open the file gives only a further message, as the sheet is already saved by then.
void COCONF::exportSheet() {
    const QString path = sheetPath();
    const bool done = RunShowingDbError(s_, [&] { writeStyledSheet(path, "Sheet1", Grid1->toSheet()); });
    if (!done) return;
    s_.ui().message("File Successfully Exported : " + path, "Message", MsgIcon::Information);
    QString error;
    if (!OpenInTextViewer(path, &error)) s_.ui().message(error, "Error", MsgIcon::Information);
}

// The small date-wise window: no exchange box, since its query covers every exchange, and an empty
// client code means all clients.
Conf_date::Conf_date(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Conf_date");
    setWindowTitle("Trade Confirmation Date Wise");
    Text1 = new DateBox(s_, this);
    Text1->setObjectName("Text1");
    Text2 = new DateBox(s_, this);
    Text2->setObjectName("Text2");
    Text3 = textBox(this, "Text3", 10);
    TypeUpperCase(Text3);
    Check1 = checkBox(this, "Check1", "Ignore CL", true);
    Check2 = checkBox(this, "Check2", "Ignore BF/CF", true);
    Command2 = captionButton(this, "Command2", "Show");
    Command1 = captionButton(this, "Command1", "Exit");
    FP1 = new EditGrid(this, "FP1",
                       {"Trade Date", "Client Code", "Client Name", "Symbol", "Expiry Date", "Buy Qty", "Sell Qty",
                        "Net Qty"});
    FP1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FP1->setColumnChars(2, 30);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(plainLabel(this, {}, "Date From"));
    boxes->addWidget(Text1);
    boxes->addWidget(plainLabel(this, {}, "To"));
    boxes->addWidget(Text2);
    boxes->addWidget(plainLabel(this, {}, "Client Code"));
    boxes->addWidget(Text3);
    boxes->addWidget(Check1);
    boxes->addWidget(Check2);
    boxes->addWidget(Command2);
    boxes->addWidget(Command1);
    layout->addLayout(boxes);
    layout->addWidget(FP1, 1);
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);

    // The boxes hold dd-mm-yyyy, the one form the statement reads.
    const QString today = QDate::currentDate().toString(kDateFormat);
    Text1->setText(today);
    Text2->setText(today);
    FP1->resetRows(0);
    // Enter in the client code moves to the next control.
    (new EnterAsTabFilter(this))->watch(Text3);
    connect(Command2, &QPushButton::clicked, this, &Conf_date::Show);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void Conf_date::Show() {
    if (!Text1->check() || !Text2->check()) return;
    RunShowingDbError(s_, [this] {
        // The filter is filled by position, and its last two members are both bool: Ignore CL must
        // come before Ignore BF/CF, as swapping them would still compile.
        const std::vector<Row> rows =
            reports::dateWiseRows(s_, {Text1->text(), Text2->text(), Text3->text().trimmed(), Check1->isChecked(),
                                       Check2->isChecked()});
        // Resized only once the query has succeeded, so an error leaves the previous rows in view.
        FP1->resetRows(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const Row& row = rows[static_cast<size_t>(r)];
            // Follows the order of the captions given to FP1. The sell quantity is a sum of
            // negative legs: 50 bought and 20 sold show as 50, -20 and a net 30.
            const QString cells[] = {dateText(row.date("TRADE_DATE")), row.text("CLIENTCODE"), row.text("PAR_NAME"),
                                     row.text("SYMBOL"), dateText(row.date("EXPIRYDATE")), row.text("PURQTY"),
                                     row.text("SALEQTY"), row.text("NETQTY")};
            for (int c = 0; c < 8; ++c) FP1->setText(r, c, cells[c]);
        }
    });
}

}  // namespace tarvex
