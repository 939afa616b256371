/*
 * The cheque printing window: it gathers the filters, shows the payment lines found in a grid and
 * hands the ticked ones to PrintCheques or to the NEFT export. Show fills lines_ and, with them,
 * the date, bank and reprint choice they were listed under; printing and exporting work from these
 * stored values, not from what the boxes hold later. Row n of the grid stands for element n of
 * lines_, and the tick boxes are the only state read back from the grid. Database work runs inside
 * RunShowingDbError, and refusals are shown here, with the cursor put on the box they name.
 */
#include "accounts/cheque_print_window.h"

#include "accounts/transfer_advice.h"
#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// NoInsert keeps a typed text out of the drop-down list, which should hold only what the program
// put there.
QComboBox* combo(QWidget* parent, const QString& name, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QCheckBox* tick(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

// Takes two neighbouring grid columns, the label in the given one and the field in the next, so
// pairs on one row start at columns 0 and 2.
void addLabelled(QGridLayout* grid, QWidget* parent, const QString& label, QWidget* field, int row, int column) {
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(field, row, column + 1);
}

}  // namespace

FrmChqPrint::FrmChqPrint(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmChqPrint");
    setWindowTitle("Cheque Printing");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Combo2 = combo(this, "Combo2", false);
    Text2 = textBox(this, "Text2");
    Combo1 = combo(this, "Combo1", true);
    Label4 = plainLabel(this, "Label4");
    Text3 = textBox(this, "Text3");
    Text1 = textBox(this, "Text1");
    Text4 = textBox(this, "Text4");
    addLabelled(grid, this, "Exchange", Combo2, 0, 0);
    addLabelled(grid, this, "Date", Text2, 0, 2);
    addLabelled(grid, this, "Bank Code", Combo1, 1, 0);
    grid->addWidget(Label4, 1, 2, 1, 2);
    addLabelled(grid, this, "Client Code", Text3, 2, 0);
    addLabelled(grid, this, "Chq. No. From", Text1, 3, 0);
    addLabelled(grid, this, "Chq. No. To", Text4, 3, 2);
    Option1 = option(this, "Option1", "Print");
    Option2 = option(this, "Option2", "Reprint");
    Option1->setChecked(true);
    // Radio buttons exclude each other among siblings. Adding Option1 and Option2 to this widget's
    // layout makes them its children, so Print/Reprint stays independent of Cheque/NEFT, which has
    // Frame1 as parent.
    auto* printChoice = new QWidget(this);
    auto* printRow = new QHBoxLayout(printChoice);
    printRow->addWidget(Option1);
    printRow->addWidget(Option2);
    grid->addWidget(printChoice, 4, 0, 1, 2);
    Frame1 = new QGroupBox("Select", this);
    Frame1->setObjectName("Frame1");
    Option3 = option(Frame1, "Option3", "Cheque");
    Option4 = option(Frame1, "Option4", "NEFT");
    Option3->setChecked(true);
    auto* frameRow = new QHBoxLayout(Frame1);
    frameRow->addWidget(Option3);
    frameRow->addWidget(Option4);
    grid->addWidget(Frame1, 4, 2, 1, 2);
    Check1 = tick(this, "Check1", "Print A/C no with Name");
    Check3 = tick(this, "Check3", "Print Bank Name");
    Check4 = tick(this, "Check4", "Print Alternate Client Name");
    Check2 = tick(this, "Check2", "Windows Print");
    grid->addWidget(Check1, 5, 0, 1, 2);
    grid->addWidget(Check3, 5, 2, 1, 2);
    grid->addWidget(Check4, 6, 0, 1, 2);
    grid->addWidget(Check2, 6, 2, 1, 2);
    Combo3 = combo(this, "Combo3", false);
    Combo3->addItems(ChequeTypes());
    Combo3->setCurrentIndex(0);
    addLabelled(grid, this, "Cheque Type", Combo3, 7, 0);
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6");
    Label5 = new QLabel("Remitter A/c No", this);
    Label6 = new QLabel("Cash Deposited (Non Customer)", this);
    grid->addWidget(Label5, 8, 0);
    grid->addWidget(Text5, 8, 1);
    grid->addWidget(Label6, 8, 2);
    grid->addWidget(Text6, 8, 3);
    // Cheque is chosen at the start, so the two advice boxes begin hidden. The toggled handler
    // below acts only on a change and would not hide them by itself.
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Label6),
                       static_cast<QWidget*>(Text6)})
        w->hide();
    layout->addLayout(grid);

    // ROW_ID is the last column, so kRowId serves both as its index and as the number of visible
    // columns. The single row is the look of an empty list; it has no items yet.
    grid1 = new QTableWidget(1, kRowId + 1, this);
    grid1->setObjectName("grid1");
    grid1->setHorizontalHeaderLabels({"Client Code", "Client Name", "Amount", "Cheque No", "Print", "Ac No",
                                      "Bank Name", "", "IFSC Code", "BANK ADDRESS", "EMAIL ID", "ROW_ID"});
    // Widths are counted in average characters of the grid's font, one for each visible column; a
    // column added before ROW_ID needs an entry here and a header above.
    const int widths[] = {10, 30, 15, 10, 10, 15, 20, 30, 25, 10, 15};
    const int charWidth = grid1->fontMetrics().averageCharWidth();
    for (int c = 0; c < kRowId; ++c) grid1->setColumnWidth(c, widths[c] * charWidth);
    grid1->setColumnHidden(kRowId, true);
    // Cells cannot be typed in. The tick box still works, because it depends on the item's own
    // flags and not on the edit triggers.
    grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid1);

    Command1 = captionButton(this, "Command1", "&Show");
    Command2 = captionButton(this, "Command2", "&Print");
    Command4 = captionButton(this, "Command4", "Export NEFT File");
    Command3 = captionButton(this, "Command3", "E&xit");
    // There is nothing to export before the first Show; Show switches the button by whether it
    // found lines.
    Command4->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command4, Command3}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(Option4, &QRadioButton::toggled, this, [this](bool neft) {
        for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(Text5),
                           static_cast<QWidget*>(Label6), static_cast<QWidget*>(Text6)})
            w->setVisible(neft);
    });
    connect(Command1, &QPushButton::clicked, this, &FrmChqPrint::Show);
    // The route is read at the moment of the click, so the same button prints cheques or advices
    // according to Option4.
    connect(Command2, &QPushButton::clicked, this, [this] {
        if (Option4->isChecked()) PrintNeftAdvice();
        else Print();
    });
    connect(Command4, &QPushButton::clicked, this, &FrmChqPrint::ExportNeftFile);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    // For the bank it is the line edit inside the combo that is watched, since that is where the
    // user types; eventFilter compares with the same pointer.
    for (QWidget* box : {static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text1),
                         static_cast<QWidget*>(Combo1->lineEdit())})
        box->installEventFilter(this);

    RunShowingDbError(s_, [this] {
        FillExchangeCombo(s_, Combo2);
        // findText gives -1 when the session's exchange is not in the list, and the combo then
        // shows no choice.
        Combo2->setCurrentIndex(Combo2->findText(s_.exchange));
        // The bank list is filled once, for the exchange shown at the start.
        for (const Row& r : s_.con3.rows("SELECT DISTINCT BANKCASHCD FROM " + s_.table("VOUFILE") +
                                             " WHERE VOUTYPE = 'BPV' AND EXCHANGE = $1::text ORDER BY BANKCASHCD",
                                         {Combo2->currentText()}))
            Combo1->addItem(r.text(0).isEmpty() ? QStringLiteral("-") : r.text(0));
        // A combo selects the first item added to it. Index and text are cleared so that the
        // window opens with no bank chosen, which lists every bank account.
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText({});
    });
}

// Acts when the user leaves a box and then passes the event on, so the box still handles its own
// loss of focus.
bool FrmChqPrint::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text2) FixDateBox(s_, Text2);
        // Leaving "From" copies it to "To", so a single cheque needs one entry: 105 gives the
        // range 105 to 105. A wider range is made by changing "To" afterwards, as each leaving of
        // "From" overwrites it.
        if (watched == Text1) Text4->setText(Text1->text());
        if (watched == Combo1->lineEdit()) showBankName();
    }
    return QDialog::eventFilter(watched, event);
}

// An empty code clears the label without a query. Where several rows share the code, the first
// name in order is shown.
void FrmChqPrint::showBankName() {
    const QString code = Combo1->currentText();
    if (code.isEmpty()) {
        Label4->clear();
        return;
    }
    RunShowingDbError(s_, [this, code] {
        const auto r = s_.con3.firstRow("SELECT COALESCE(PAR_NAME, ' ') AS NAME FROM " + s_.table("PARTYMST") +
                                            " WHERE PAR_CODE = $1::text ORDER BY PAR_NAME LIMIT 1",
                                        {code});
        if (r) Label4->setText(r->text(0));
    });
}

void FrmChqPrint::setTicked(int row, bool ticked) {
    // A row without items, such as the blank one before the first Show, is passed over.
    if (QTableWidgetItem* item = grid1->item(row, kPrint)) item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// A refused filter returns before anything is replaced, so the former list and the values stored
// with it stay usable together.
void FrmChqPrint::Show() {
    RunShowingDbError(s_, [this] {
        const Outcome<std::vector<ChequeLine>> listed =
            ListChequeLines(s_, {Combo2->currentText(), Text2->text(), Combo1->currentText(), Text3->text(),
                                 Text1->text(), Text4->text(), Option2->isChecked()});
        if (listed.refused()) {
            ShowRefusal(s_.ui(), listed.refusal());
            if (auto* field = findChild<QWidget*>(listed.refusal().field)) field->setFocus();
            return;
        }
        // These four are set together and only after a successful listing, so they describe the
        // lines in the grid. Setting one without the others would print lines under conditions
        // they were not listed by.
        lines_ = listed.value();
        linesDate_ = Text2->text();
        linesBank_ = Combo1->currentText();
        linesReprint_ = Option2->isChecked();
        grid1->clearContents();
        // An empty result keeps one blank row; its index has no counterpart in lines_, so loops
        // over the lines must run to lines_.size().
        grid1->setRowCount(lines_.empty() ? 1 : static_cast<int>(lines_.size()));
        for (int row = 0; row < static_cast<int>(lines_.size()); ++row) {
            const ChequeLine& l = lines_[static_cast<size_t>(row)];
            // The order must match the headers set in the constructor. The empty cell is the Print
            // column, which gets its tick box below.
            const QStringList cells{l.clientCode, l.clientName, l.amount,  l.chequeNo,    {},
                                    l.acNo,       l.bankName,   l.altName, l.ifsc,        l.bankAddress,
                                    l.email,      QString::number(l.rowId)};
            for (int c = 0; c <= kRowId; ++c) grid1->setItem(row, c, new QTableWidgetItem(cells[c]));
            QTableWidgetItem* print = grid1->item(row, kPrint);
            // The check state has to be set as well as the flag: without a state the cell shows no
            // box. Each Show starts with every line unticked.
            print->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            print->setCheckState(Qt::Unchecked);
        }
        Command4->setEnabled(!lines_.empty());
    });
}

// Finds a ticked line by its row number alone: a tick in row 2 returns lines_[2]. The grid must
// therefore never be sorted or have rows moved apart from lines_. The result keeps the grid's
// order, which is the order of printing.
std::vector<ChequeLine> FrmChqPrint::tickedLines() const {
    std::vector<ChequeLine> ticked;
    for (int row = 0; row < static_cast<int>(lines_.size()) && row < grid1->rowCount(); ++row) {
        const QTableWidgetItem* item = grid1->item(row, kPrint);
        if (item && item->checkState() == Qt::Checked) ticked.push_back(lines_[static_cast<size_t>(row)]);
    }
    return ticked;
}

// Mixes two times on purpose: date, bank and reprint come from the last Show, while payee options,
// print route, cheque type and the advice texts are read as they stand now, since they affect how
// the lines print and not which ones.
ChequePrintRequest FrmChqPrint::request(ChequeRoute route) const {
    ChequePrintRequest r;
    r.route = route;
    r.exchange = Combo2->currentText();
    // As the lines were listed: a date or bank typed since would print them under another day or bank's layout,
    // and Reprint ticked since would take the listed cheques for ones printed or changed elsewhere.
    r.date = linesDate_;
    r.bankCode = linesBank_;
    r.reprint = linesReprint_;
    r.payee = {Check1->isChecked(), Check3->isChecked(), Check4->isChecked()};
    r.windowsPrint = Check2->isChecked();
    r.chequeType = Combo3->currentText();
    r.remitterAcNo = Text5->text();
    r.cashDeposited = Text6->text();
    r.ticked = tickedLines();
    return r;
}

void FrmChqPrint::printThrough(ChequeRoute route) {
    RunShowingDbError(s_, [this, route] {
        // The three callbacks are given by position and must stay in the order of the struct's
        // fields: question, report window, plain message.
        const ChequePrintDialogs dialogs{
            [this] { return s_.ui().question("Do you print these cheque?", {}, MsgIcon::Question); },
            [this](const report::Report& report) { ShowReport(s_, report, true, this); },
            [this](const QString& text) { s_.ui().message(text, {}, MsgIcon::None); }};
        // The list is not refreshed after a print. Lines just printed for the first time are now
        // marked, so printing them again from the same list is refused until Show is pressed.
        const Outcome<int> printed = PrintCheques(s_, request(route), dialogs);
        if (printed.refused()) ShowRefusal(s_.ui(), printed.refusal());
    });
}

void FrmChqPrint::Print() { printThrough(ChequeRoute::Cheque); }

void FrmChqPrint::PrintNeftAdvice() { printThrough(ChequeRoute::Neft); }

// The call inside is written with its namespace because the member of the same name would hide the
// free function that writes the file. The success message is reached only when that function did
// not refuse.
void FrmChqPrint::ExportNeftFile() {
    RunShowingDbError(s_, [this] {
        // The file is dated as the lines listed: a date typed since would put them under another day.
        const Outcome<QString> written = tarvex::ExportNeftFile(s_, linesDate_, tickedLines());
        if (written.refused()) {
            ShowRefusal(s_.ui(), written.refusal());
            if (auto* field = findChild<QWidget*>(written.refusal().field)) field->setFocus();
            return;
        }
        s_.ui().message("NEFT Exported Successfully", "Message", MsgIcon::Information);
    });
}

}  // namespace tarvex
