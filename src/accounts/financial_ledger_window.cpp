/*
 * Runs the ledger window, where the user picks period, accounts and options and then shows,
 * prints, exports or mails the ledger. The constructor builds the widgets first and then loads
 * their lists and defaults from the database. Each action gathers the inputs afresh through
 * fields() and passes them to the ledger functions, so the widgets hold the selection and no
 * second copy has to be kept in step. The grid is filled from ready rows below fixed heading rows,
 * and the spreadsheet is made from the grid itself rather than from a new query. Actions that
 * touch the database or files run inside RunShowingDbError, so the lower functions can simply
 * throw.
 */
#include "accounts/financial_ledger_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/registered_window.h"
#include "common/report_window.h"
#include "masters/account_groups.h"
#include "masters/clienthelp_window.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace tarvex {

namespace {

const QColor kClosingColour(255, 153, 204);

QComboBox* dropDown(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    return box;
}

// Starts at column 1, leaving the narrow row heading column plain. Missing cells are created
// first, because font and colour belong to the item. A point size of 0 keeps the present size, and
// an invalid colour leaves the background alone.
void styleRow(QTableWidget* grid, int row, bool bold, int points = 0, const QColor& background = {}) {
    for (int c = 1; c < grid->columnCount(); ++c) {
        if (!grid->item(row, c)) setCell(grid, row, c, {});
        QTableWidgetItem* item = grid->item(row, c);
        QFont font = item->font();
        font.setBold(bold);
        if (points > 0) font.setPointSize(points);
        item->setFont(font);
        if (background.isValid()) item->setBackground(background);
    }
}

}  // namespace

COFINLED::COFINLED(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("COFINLED");
    setWindowTitle("Financial Ledger");
    build();
    // Loading follows build() because it fills the boxes made there.
    RunShowingDbError(s_, [this] { load(); });
}

void COFINLED::build() {
    auto* layout = new QVBoxLayout(this);
    // The actions are later taken by their place in this list, 0 for View up to 5 for Full Screen.
    // An entry added or moved here changes the index of those after it and the connections below
    // with it.
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"View", Qt::Key_F11},
                                             {"Dos Print", Qt::Key_F12},
                                             {"Export", Qt::Key_F7},
                                             {"Client Help", Qt::Key_F3},
                                             {"Exit", {}},
                                             {"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)}});
    mnuFullScreen = menu.actions[5];
    mnuFullScreen->setCheckable(true);

    fieldsPanel_ = new QWidget(this);
    auto* panel = new QVBoxLayout(fieldsPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* inputs = new QGridLayout;
    Combo1 = dropDown(fieldsPanel_, "Combo1");
    Text3 = textBox(fieldsPanel_, "Text3", 10);
    Text4 = textBox(fieldsPanel_, "Text4", 10);
    Combo3 = dropDown(fieldsPanel_, "Combo3");
    Combo5 = dropDown(fieldsPanel_, "Combo5");
    Text1 = textBox(fieldsPanel_, "Text1", 10);
    TypeUpperCase(Text1);
    Text2 = textBox(fieldsPanel_, "Text2", 10);
    Command4 = pictureButton(fieldsPanel_, "Command4", QStyle::SP_FileDialogContentsView, "Client Help");
    Combo4 = dropDown(fieldsPanel_, "Combo4");
    Combo2 = dropDown(fieldsPanel_, "Combo2");
    Text5 = textBox(fieldsPanel_, "Text5");
    Text6 = textBox(fieldsPanel_, "Text6", 6);
    // The order of this list gives the grid row of each box, Exchange 0 to Export Path 5. The
    // second boxes below are placed by fixed row numbers, such as Branch at 4 beside Group, so
    // both must change together.
    const std::pair<const char*, QWidget*> rows[] = {{"Exchange", Combo1},    {"Date From", Text3}, {"Group Code", Combo3},
                                                    {"Client", Text1},       {"Group", Combo4},    {"Export Path", Text5}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        inputs->addWidget(new QLabel(label, fieldsPanel_), row, 0);
        inputs->addWidget(box, row++, 1);
    }
    inputs->addWidget(Text6, 0, 2);
    inputs->addWidget(new QLabel("To", fieldsPanel_), 1, 2);
    inputs->addWidget(Text4, 1, 3);
    inputs->addWidget(new QLabel("Sub Group", fieldsPanel_), 2, 2);
    inputs->addWidget(Combo5, 2, 3);
    inputs->addWidget(Text2, 3, 2);
    inputs->addWidget(Command4, 3, 3, Qt::AlignLeft);
    inputs->addWidget(new QLabel("Branch", fieldsPanel_), 4, 2);
    inputs->addWidget(Combo2, 4, 3);

    Check1 = checkBox(fieldsPanel_, "Check1", "Acknowledgement");
    Check2 = checkBox(fieldsPanel_, "Check2", "Active Clients Only");
    Check5 = checkBox(fieldsPanel_, "Check5", "Show Margin Entries");
    Check7 = checkBox(fieldsPanel_, "Check7", "Cash Margin Include");
    Check4 = checkBox(fieldsPanel_, "Check4", "Ignore Opening Bal");
    Check6 = checkBox(fieldsPanel_, "Check6", "Export In PDF Format");
    Check3 = checkBox(fieldsPanel_, "Check3", "Footer Note");
    auto* ticks = new QGridLayout;
    int tick = 0;
    for (QCheckBox* box : {Check1, Check2, Check5, Check7, Check4, Check6, Check3}) {
        // Four ticks to a row: the seventh has index 6 and lands in row 1, column 2.
        ticks->addWidget(box, tick / 4, tick % 4);
        ++tick;
    }
    auto* top = new QHBoxLayout;
    top->addLayout(inputs, 2);
    top->addLayout(ticks, 1);
    panel->addLayout(top);

    Command9 = captionButton(fieldsPanel_, "Command9", "Show");
    OKButton = captionButton(fieldsPanel_, "OKButton", "&View(F11)");
    Command2 = captionButton(fieldsPanel_, "Command2", "&Dos Print(F12)");
    Command1 = captionButton(fieldsPanel_, "Command1", "E&xport(F7)");
    Command3 = captionButton(fieldsPanel_, "Command3", "E-&Mail");
    Picture1 = pictureButton(fieldsPanel_, "Picture1", QStyle::SP_FileIcon, "Export to Excel");
    CancelButton = captionButton(fieldsPanel_, "CancelButton", "&Exit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command9, OKButton, Command2, Command1, Command3, Picture1, CancelButton})
        buttons->addWidget(b);
    panel->addLayout(buttons);
    layout->addWidget(fieldsPanel_);

    // The grid starts with its heading rows alone, and its own headers are hidden because the
    // titles and column names are ordinary cells in those rows.
    Grid1 = new QTableWidget(kHeadingRows, 7, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setColumnWidth(RowHeading, 12);
    layout->addWidget(Grid1, 1);

    setTabOrder(Combo1, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Text1);
    setTabOrder(Text1, Text2);
    auto* enter = new EnterAsTabFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text3, Text4, OKButton, CancelButton, Command1, Command2})
        enter->watch(w);
    // These boxes and buttons pass their events through eventFilter below, which handles the
    // cursor, the F2 key and the checks on leaving a box. A widget not listed here gets none of
    // that.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text3, Text4, Text5, Text6, OKButton,
                                                      CancelButton, Command1, Command2})
        w->installEventFilter(this);

    // Menu entries and buttons lead to the same slots, so a change to an action holds for both
    // ways of starting it.
    connect(menu.actions[0], &QAction::triggered, this, &COFINLED::OKButton_Click);
    connect(menu.actions[1], &QAction::triggered, this, &COFINLED::Command2_Click);
    connect(menu.actions[2], &QAction::triggered, this, &COFINLED::Command1_Click);
    connect(menu.actions[3], &QAction::triggered, this, &COFINLED::clientHelp);
    connect(menu.actions[4], &QAction::triggered, this, &QWidget::close);
    connect(mnuFullScreen, &QAction::triggered, this, &COFINLED::toggleFullScreen);
    connect(Command9, &QPushButton::clicked, this, &COFINLED::Command9_Click);
    connect(OKButton, &QPushButton::clicked, this, &COFINLED::OKButton_Click);
    connect(Command2, &QPushButton::clicked, this, &COFINLED::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &COFINLED::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &COFINLED::Command3_Click);
    connect(Picture1, &QPushButton::clicked, this, &COFINLED::Picture1_Click);
    connect(Command4, &QPushButton::clicked, this, &COFINLED::clientHelp);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // The activated signal comes only from a choice by the user, not from setCurrentText, so
    // setting the box while loading does not start a query for sub groups.
    connect(Combo3, &QComboBox::activated, this, [this](int) { RunShowingDbError(s_, [this] { fillSubGroups(); }); });
    resize(980, 640);
}

void COFINLED::load() {
    FillExchangeComboWithAll(s_, Combo1);
    Combo1->setCurrentText(s_.exchange);
    // The blank entry is added ahead of the filled ones so that the user can return to no
    // restriction. The text is blanked again after the filling, which may have left an entry
    // selected.
    for (QComboBox* box : {Combo2, Combo4}) box->addItem({});
    FillBranchCombo(s_, Combo2);
    FillGroupCombo(s_, Combo4);
    for (QComboBox* box : {Combo2, Combo4}) box->setCurrentText({});
    Text3->setText(dateText(s_.FinYearFrom));
    Text4->setText(dateText(s_.FinYearTo));
    Text5->setText(programFolder());
    Combo3->addItem({});
    Combo3->addItems(FinLedgerGroupCodes(s_));
    Combo3->setCurrentText({});
    Check5->setChecked(true);
    // Read once when the window opens and then copied into every set of fields; a change of the
    // company's setting is seen when the window is opened again.
    marginBalanceOut_ = FinLedgerMarginBalanceOut(s_);
    // The headings quote the date boxes, so they are written after the financial year has been put
    // there.
    GridHeader();
}

// Starts from an empty list each time, so the sub groups of the previous choice do not remain.
// Text that matches no group leaves just the blank entry, and the selection is always reset to
// blank.
void COFINLED::fillSubGroups() {
    Combo5->clear();
    Combo5->addItem({});
    for (const MainGroupNode& group : AccountGroupTree(s_))
        if (group.description == Combo3->currentText()) Combo5->addItems(group.subGroups);
    Combo5->setCurrentText({});
}

// Takes a snapshot of the window. Typed boxes are trimmed, so a code of blanks counts as none
// given, while the combo boxes are editable and their text is taken exactly as it stands. The
// dates are passed on as text and are not checked here.
FinLedgerFields COFINLED::fields() const {
    FinLedgerFields f;
    f.from = Text3->text().trimmed();
    f.to = Text4->text().trimmed();
    f.exchange = Combo1->currentText();
    f.accountGroup = Combo3->currentText();
    f.subGroup = Combo5->currentText();
    f.clientGroup = Combo4->currentText();
    f.branch = Combo2->currentText();
    f.firstAccount = Text1->text().trimmed();
    f.lastAccount = Text2->text().trimmed();
    f.homeExchange = Text6->text().trimmed();
    f.acknowledgement = Check1->isChecked();
    f.activeOnly = Check2->isChecked();
    f.footerNote = Check3->isChecked();
    f.ignoreOpening = Check4->isChecked();
    f.showMargin = Check5->isChecked();
    f.cashInclude = Check7->isChecked();
    f.marginBalanceOut = marginBalanceOut_;
    return f;
}

// The qualified name is needed: inside the class, plain getqry would find this member and not the
// function that takes the session and fields.
LedgerStatement COFINLED::getqry() const { return tarvex::getqry(s_, fields()); }

void COFINLED::GridHeader() {
    Grid1->setColumnCount(7);
    // Raises the row count when it is too small but never lowers it, so rewriting the headings
    // does not cut off ledger rows already shown.
    Grid1->setRowCount(std::max(Grid1->rowCount(), kHeadingRows));
    // The last code of the range stands where the account's name would.
    const QString accounts = Text1->text().trimmed().isEmpty()
                                 ? QStringLiteral("Client Code - All")
                                 : "Client Code - " + Text1->text().trimmed() + " To " + Text2->text().trimmed();
    const QString titles[] = {s_.CompanyName, "Date From - " + Text3->text() + " To " + Text4->text(), accounts};
    for (int r = 0; r < 3; ++r) {
        // Each title spans the six data columns. Setting the span again matters after fillGrid has
        // cleared them all.
        Grid1->setSpan(r, Date, 1, 6);
        setCell(Grid1, r, Date, titles[r]);
        styleRow(Grid1, r, true, 11);
    }
    const QStringList headings{"Date", "Narration", "Bill No", "Debit", "Credit", "Balance"};
    for (int c = 0; c < headings.size(); ++c) setCell(Grid1, 3, Date + c, headings[c]);
    styleRow(Grid1, 3, true);
}

// Puts the cursor in the first empty date box and gives no message. It runs outside the error
// handling because it reads nothing from the database.
bool COFINLED::Validate() {
    for (QLineEdit* box : {Text3, Text4}) {
        if (box->text().trimmed().isEmpty()) {
            box->setFocus();
            return false;
        }
    }
    return true;
}

// Applies the check made on leaving a date box, for actions started from the keyboard while the
// cursor is still in the box. Empty boxes are passed over, and the first date that fails stops the
// action.
bool COFINLED::datesReadable() {
    for (QLineEdit* box : {Text3, Text4}) {
        if (box->text().trimmed().isEmpty()) continue;
        if (!DateBoxAsLeft(s_, box)) return false;
    }
    return true;
}

void COFINLED::Command9_Click() {
    RunShowingDbError(s_, [this] {
        if (!datesReadable()) return;
        // The frame is made before the rows are queried, so it is already there during the reading
        // and not just during the filling.
        const std::unique_ptr<ProgressFrame> frame = s_.ui().progressFrame("Showing the ledger...");
        fillGrid(FinLedgerGridRows(s_, fields()), *frame);
    });
}

// Replaces the whole grid below the headings. Spans and contents are cleared before the new row
// count is set, since a span left from an earlier ledger would cover cells of this one. Clearing
// also empties the heading rows, which is why GridHeader runs again before any row is filled.
void COFINLED::fillGrid(const std::vector<FinLedgerGridRow>& rows, ProgressFrame& frame) {
    using Kind = FinLedgerGridRow::Kind;
    const int count = static_cast<int>(rows.size());
    Grid1->setUpdatesEnabled(false);
    Grid1->clearSpans();
    Grid1->clearContents();
    Grid1->setRowCount(kHeadingRows + count);
    GridHeader();
    int r = kHeadingRows;
    for (const FinLedgerGridRow& row : rows) {
        // The frame is told the number of rows finished, from 0 to one less than the count, and a
        // false answer means the filling is to end.
        if (!frame.step(r - kHeadingRows, count)) {
            // The grid shows its headings alone rather than the accounts filled so far.
            Grid1->clearSpans();
            Grid1->clearContents();
            Grid1->setRowCount(kHeadingRows);
            GridHeader();
            // Leaves the row loop, not the method, so the columns are still sized and the grid's
            // updates are switched on again below.
            break;
        }
        switch (row.kind) {
            case Kind::AccountHeading:
                Grid1->setSpan(r, Date, 1, 6);
                setCell(Grid1, r, Date, "Client:  " + row.account + " ");
                styleRow(Grid1, r, true);
                break;
            // A blank row needs no cells, but the counter still moves on and keeps its place
            // empty.
            case Kind::Blank: break;
            case Kind::Line:
            case Kind::Closing:
                setCell(Grid1, r, Date, row.date);
                setCell(Grid1, r, Narration, row.narration);
                setCell(Grid1, r, BillNo, row.billNo);
                for (const auto& [column, amount] : {std::pair{Debit, row.debit}, {Credit, row.credit},
                                                     {Balance, row.balance}}) {
                    setCell(Grid1, r, column, amount.toText(2));
                    // The item exists only once setCell has run for it, so the alignment has to
                    // come second.
                    Grid1->item(r, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                if (row.kind == Kind::Closing) styleRow(Grid1, r, true, 0, kClosingColour);
                break;
        }
        ++r;
    }
    for (int c = Date; c <= Balance; ++c) Grid1->resizeColumnToContents(c);
    // Painting was off during the filling to avoid a redraw per cell; without this line the grid
    // would stay frozen on its old picture.
    Grid1->setUpdatesEnabled(true);
}

void COFINLED::ShowFinancial() {
    // The installation's own design files are of a report engine this program does not have: the ledger is
    // always laid out by ComFinled.
    report_ = ComFinled(s_, getqry());
}

void COFINLED::OKButton_Click() {
    // Empty dates are caught first and without a message; unreadable ones are checked inside the
    // error handling. Only then is the report built.
    if (!Validate()) return;
    RunShowingDbError(s_, [this] {
        if (!datesReadable()) return;
        const BusyPointer busy(s_);
        ShowFinancial();
        // The viewer gets a copy with a title of its own, so the report kept in report_ keeps the
        // title ComFinled gave it.
        report::Report shown = *report_;
        shown.title = QStringLiteral("Financial Ledger ");
        ShowReport(s_, shown, false, this);
    });
}

// The code chooses only the file name, and an empty one means "report.txt". The accounts in the
// file come from the range typed in the window.
void COFINLED::COMFINLED_EXPORT(const QString& code) {
    const BusyPointer busy(s_);
    WriteFinLedgerReport(s_, fields(), code);
}

// Turns the returned failure into an exception, so a caller handles it like any other error. Both
// formats share this path, and the file goes to the folder in the export box, or to the program
// folder when the box is blank.
void COFINLED::exportAccountFile(const QString& code, bool pdf) {
    const BusyPointer busy(s_);
    const FinLedgerFile file = WriteFinLedgerFile(s_, fields(), Text5->text().trimmed(), code, pdf);
    if (file.failure) throw std::runtime_error(file.failure->toStdString());
}

void COFINLED::COMFINLED_EXPORT1(const QString& code) { exportAccountFile(code, false); }

void COFINLED::COMFINLED_EXPORT1_PDF(const QString& code) { exportAccountFile(code, true); }

void COFINLED::Command2_Click() {
    RunShowingDbError(s_, [this] {
        // The file has to be written before printing starts. If writing throws, neither the print
        // nor the success message follows.
        COMFINLED_EXPORT({});
        StartDosPrint();
        s_.ui().message("Successfully Exported", "Message", MsgIcon::Information);
    });
}

// One failed account is enough for the critical icon; the text itself was already composed by the
// run.
void COFINLED::showRunResult(const FinLedgerRun& run) {
    // Each account's ledger is built for it alone, so the range typed stays for the next run.
    s_.ui().message(run.message, "Message", run.failed == 0 ? MsgIcon::Information : MsgIcon::Critical);
}

void COFINLED::Command1_Click() {
    RunShowingDbError(s_, [this] {
        FinLedgerRun run;
        {
            // The inner braces end the busy pointer before a message opens, so the user does not
            // answer it under a waiting cursor.
            const BusyPointer busy(s_);
            run = ExportFinLedgers(s_, fields(), Text5->text().trimmed(), Check6->isChecked());
        }
        // A refused run carries no closing message, so it is dealt with before showRunResult. The
        // focus goes to the export path because both refusals concern that box.
        if (run.refusal) {
            s_.ui().message(*run.refusal, "Validate", MsgIcon::Information);
            Text5->setFocus();
            return;
        }
        showRunResult(run);
    });
}

void COFINLED::Command3_Click() {
    RunShowingDbError(s_, [this] {
        FinLedgerRun run;
        {
            const BusyPointer busy(s_);
            // No refusal is looked for here: a blank path makes the mailing use the program
            // folder, and MailFinLedgers never sets one.
            run = MailFinLedgers(s_, fields(), Text5->text().trimmed(), Check6->isChecked(), defaultMailPort());
        }
        showRunResult(run);
    });
}

// Copies the texts first and the look afterwards. Both passes walk the same rows and columns, so a
// grid row has the same number in the sheet, heading rows included.
void COFINLED::Picture1_Click() {
    // The grid as shown: nothing is read again.
    std::vector<QStringList> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        QStringList cells;
        for (int c = Date; c <= Balance; ++c) cells << cellText(Grid1, r, c);
        rows.push_back(cells);
    }
    // The amount columns are given counting from Date as 0, because the row heading column is not
    // copied to the sheet.
    StyledSheet sheet = plainSheet(rows, {Debit - Date, Credit - Date, Balance - Date});
    // With the grid's merged rows, bold and the closing rows' pink.
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        // A merge names its first and last cell, so a span of 6 from Date becomes columns 0 to 5.
        // The limit keeps a wider span from reaching past the Balance column.
        if (Grid1->columnSpan(r, Date) > 1)
            sheet.merges.push_back({r, 0, r, std::min(Grid1->columnSpan(r, Date), Balance - Date + 1) - 1});
        for (int c = Date; c <= Balance; ++c) {
            const QTableWidgetItem* item = Grid1->item(r, c);
            // Cells that were never written, as in a blank row, have no item and keep the plain
            // style.
            if (!item) continue;
            SheetCell& cell = sheet.rows[static_cast<size_t>(r)][static_cast<size_t>(c - Date)];
            cell.bold = item->font().bold();
            // A cell without a brush would otherwise pass on a default colour as if it had been
            // set. The mask drops the opacity byte, so the closing colour 255, 153, 204 becomes
            // hex FF99CC.
            if (item->background().style() != Qt::NoBrush)
                cell.background = static_cast<int>(item->background().color().rgb() & 0xFFFFFF);
        }
    }
    const QString path = programFile("FinLedger.xlsx");
    RunShowingDbError(s_, [&] {
        // The workbook has one fixed name in the program folder. The message appears once it has
        // been written, and only then is it opened; if opening fails, the error is thrown but the
        // file remains.
        writeStyledSheet(path, "FinLedger", sheet);
        s_.ui().message("File Export to " + path, "Message", MsgIcon::Information);
        QString error;
        if (!OpenInTextViewer(path, &error)) throw std::runtime_error(error.toStdString());
    });
}

void COFINLED::clientHelp() { PickClientRange(s_, this, Text1, Text2); }

void COFINLED::toggleFullScreen() {
    // The grid stands where the report viewer would: with the mark set it takes the whole window.
    fieldsPanel_->setVisible(!mnuFullScreen->isChecked());
}

// Handles three kinds of event for the widgets registered in build(): gaining focus, the F2 key
// and losing focus. Except for F2, which ends here, the event still goes on to the dialog and the
// widget, so their normal behaviour is kept.
bool COFINLED::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The selection is cleared by a timer of zero, once the present event is finished, as Qt
        // selects the text while it handles the focus itself. The box is the timer's context, so
        // the call is dropped if the box is destroyed first.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            // The boxes keep the cursor where it is rather than selecting their text.
            QTimer::singleShot(0, box, [box] { box->deselect(); });
        }
    }
    // The two client boxes are left out of this list, so F2 pressed in them is passed on.
    const QObject* scripListKeys[] = {Text3, Text4, OKButton, CancelButton, Command1, Command2};
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
        std::find(std::begin(scripListKeys), std::end(scripListKeys), watched) != std::end(scripListKeys)) {
        // The scrip list is shown for reference; nothing is taken from it.
        RunShowingDbError(s_, [this] { RunRegisteredWindow(s_, "frmscriphelp", this); });
        // Reports the key as handled, so that the box or button does not receive F2 as well.
        return true;
    }
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        if (watched == Text1) {
            // Leaving the first code copies it into the second, which makes the range a single
            // account until the user types another end. A second code typed earlier is overwritten
            // each time the first box is left.
            Text2->setText(Text1->text());
            RunShowingDbError(s_, [this] { ClientBoxKnown(s_, Text1); });
        }
        if (watched == Text2) RunShowingDbError(s_, [this] { ClientBoxKnown(s_, Text2); });
        // The cast relies on the comparison before it: the watched object is one of the two date
        // boxes, both line edits.
        if (watched == Text3 || watched == Text4) FixDateBox(s_, static_cast<QLineEdit*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvex
