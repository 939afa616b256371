#include "accounts/client_fin_ledger_window.h"

#include "accounts/financial_ledger.h"
#include "accounts/voucher_entry_window.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/registered_window.h"
#include "masters/clienthelp_window.h"
#include "platform/files.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"
#include "platform/window_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace tarvex {

namespace {

constexpr int kGridRows = 15;
constexpr int kEmptyLedgerRows = 10;
const QColor kClearedColour(189, 231, 188);

QLineEdit* resultBox(QWidget* parent, const QString& name) {
    QLineEdit* box = textBox(parent, name);
    box->setReadOnly(true);
    box->setStyleSheet("background: lightgrey");
    return box;
}

void numberCell(QTableWidget* grid, int row, int column, const Decimal& value) {
    setCell(grid, row, column, value.toText(2));
    grid->item(row, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

// ---- Pending cheques

Clfinled_PendChq::Clfinled_PendChq(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Clfinled_PendChq");
    setWindowTitle("Pending Cheques");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text1->setReadOnly(true);
    Text2->setReadOnly(true);
    head->addWidget(new QLabel("Code", this));
    head->addWidget(Text1);
    head->addWidget(Text2, 1);
    layout->addLayout(head);
    Grid1 = new QTableWidget(0, 5, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setHorizontalHeaderLabels({"Date", "Narration", "Cheque No", "Debit", "Credit"});
    for (const auto& [column, chars] : {std::pair{0, 11}, {1, 23}, {2, 9}, {3, 10}, {4, 10}})
        Grid1->setColumnWidth(column, chars * fontMetrics().averageCharWidth() + 8);
    layout->addWidget(Grid1);
    Command1 = captionButton(this, "Command1", "Exit(Esc)");
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void Clfinled_PendChq::Listing() {
    PendingCheques list;
    if (!RunShowingDbError(s_, [&] { list = ListPendingCheques(s_, str_code); })) return;
    const int lines = static_cast<int>(list.lines.size());
    Grid1->setRowCount(lines + 1);
    for (int r = 0; r < lines; ++r) {
        const PendingCheque& p = list.lines[static_cast<size_t>(r)];
        setCell(Grid1, r, 0, p.date);
        setCell(Grid1, r, 1, p.narration);
        setCell(Grid1, r, 2, p.chequeNo);
        numberCell(Grid1, r, 3, p.debit);
        numberCell(Grid1, r, 4, p.credit);
    }
    setCell(Grid1, lines, 0, "Total");
    numberCell(Grid1, lines, 3, list.totalDebit);
    numberCell(Grid1, lines, 4, list.totalCredit);
    for (int c = 0; c < 5; ++c) {
        if (!Grid1->item(lines, c)) setCell(Grid1, lines, c, "");
        QFont bold = Grid1->item(lines, c)->font();
        bold.setBold(true);
        Grid1->item(lines, c)->setFont(bold);
    }
}

// ---- Client financial ledger

ClFinLed_New::ClFinLed_New(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ClFinLed_New");
    setWindowTitle("Client Financial Ledger");
    build();
    RunShowingDbError(s_, [this] { load(); });
}

void ClFinLed_New::build() {
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Client Help", Qt::Key_F3},
                                             {"Show", Qt::Key_F8},
                                             {"Refresh", Qt::Key_F2},
                                             {"Export", Qt::Key_F7},
                                             {"Print", Qt::Key_F12},
                                             {"Pending Cheques", Qt::Key_F5},
                                             {"Exit", {}}});
    auto* top = new QHBoxLayout;
    auto* inputs = new QGridLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Text1 = textBox(this, "Text1", 10);
    TypeUpperCase(Text1);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Text2 = textBox(this, "Text2");
    Label17 = plainLabel(this, "Label17");
    Text11 = textBox(this, "Text11", 10);
    Text12 = textBox(this, "Text12", 10);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo2->addItem("");
    Combo2->addItems(ClientLedgerSelections());
    Combo3 = new QComboBox(this);
    Combo3->setObjectName("Combo3");
    Combo3->setEditable(true);
    Combo3->addItems(ClientLedgerOrders());
    Check1 = new QCheckBox("On Real Date Basis", this);
    Check1->setObjectName("Check1");
    Check3 = new QCheckBox("Ignore Opening Bal.", this);
    Check3->setObjectName("Check3");
    Check2 = new QCheckBox("Show Margin", this);
    Check2->setObjectName("Check2");
    Check2->setChecked(true);
    const std::pair<const char*, QWidget*> rows[] = {{"Exchange", Combo1}, {"Client Code", Text1},
                                                    {"Date From", Text11}, {"Date To", Text12},
                                                    {"Selection", Combo2}, {"Order By", Combo3}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        inputs->addWidget(new QLabel(label, this), row, 0);
        inputs->addWidget(box, row++, 1);
    }
    inputs->addWidget(Command1, 1, 2);
    inputs->addWidget(Text2, 1, 3);
    inputs->addWidget(Label17, 2, 3);
    inputs->addWidget(Check1, row, 0);
    inputs->addWidget(Check3, row, 1);
    inputs->addWidget(Check2, row++, 2);
    top->addLayout(inputs, 2);

    auto* results = new QGridLayout;
    Text14 = resultBox(this, "Text14");
    Text6 = resultBox(this, "Text6");
    Text15 = resultBox(this, "Text15");
    Text3 = resultBox(this, "Text3");
    Text4 = resultBox(this, "Text4");
    Text5 = resultBox(this, "Text5");
    Text7 = resultBox(this, "Text7");
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"UnReleased Voucher Balance", Text14}, {"Opening Bal.", Text6}, {"Closing Bal.", Text15},
        {"Daily Margin A/c Bal.", Text3},       {"MTM A/c Bal.", Text4}, {"Cash Margin A/c Bal.", Text5},
        {"Closing Bal.+ Other A/c Bal", Text7}};
    row = 0;
    for (const auto& [label, box] : boxes) {
        results->addWidget(new QLabel(label, this), row, 0);
        results->addWidget(box, row++, 1);
    }
    Text13 = textBox(this, "Text13");
    Command7 = pictureButton(this, "Command7", QStyle::SP_DialogSaveButton);
    Picture1 = pictureButton(this, "Picture1", QStyle::SP_FileIcon, "Export to Excel");
    results->addWidget(new QLabel("Export File", this), row, 0);
    results->addWidget(Text13, row, 1);
    results->addWidget(Command7, row++, 2);
    results->addWidget(Picture1, row, 1);
    top->addLayout(results, 1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    Command2 = captionButton(this, "Command2", "&Show(F8)");
    Command3 = captionButton(this, "Command3", "&Refresh(F2)");
    Command6 = captionButton(this, "Command6", "Export(F7)");
    Command4 = captionButton(this, "Command4", "&Print(F12)");
    Command5 = captionButton(this, "Command5", "&Exit(Esc)");
    for (QPushButton* b : {Command2, Command3, Command6, Command4, Command5}) buttons->addWidget(b);
    layout->addLayout(buttons);

    Grid1 = new QTableWidget(0, 9, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setMouseTracking(true);
    Grid1->setHorizontalHeaderLabels({"Date", "Narration", "Billno", "Cheque No", "Value Date", "Debit", "Credit",
                                      "Net Bal.", ""});
    Grid1->setColumnHidden(RowId, true);
    Grid1->horizontalHeader()->setStretchLastSection(false);
    Grid1->horizontalHeader()->setSectionResizeMode(Narration, QHeaderView::Stretch);
    layout->addWidget(Grid1, 1);

    auto* foot = new QHBoxLayout;
    Text16 = resultBox(this, "Text16");
    Text9 = resultBox(this, "Text9");
    Text8 = resultBox(this, "Text8");
    Text10 = resultBox(this, "Text10");
    for (const auto& [label, box] : {std::pair{"Real Date", Text16}, {"Total Credit", Text9},
                                     {"Total Debit", Text8}, {"Net Balance", Text10}}) {
        foot->addWidget(new QLabel(label, this));
        foot->addWidget(box);
    }
    layout->addLayout(foot);

    setTabOrder(Text1, Text11);
    setTabOrder(Text11, Text12);
    setTabOrder(Text12, Combo2);
    setTabOrder(Combo2, Combo3);
    setTabOrder(Combo3, Command2);
    for (QLineEdit* box : {Text1, Text11, Text12}) box->installEventFilter(this);
    auto* enter = new EnterAsTabFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text11, Text12, Combo1, Combo2, Combo3}) enter->watch(w);

    connect(menu.actions[0], &QAction::triggered, this, &ClFinLed_New::clientHelp);
    connect(menu.actions[1], &QAction::triggered, this, &ClFinLed_New::Command2_Click);
    connect(menu.actions[2], &QAction::triggered, this, [this] { RunShowingDbError(s_, [this] { load(); }); });
    connect(menu.actions[3], &QAction::triggered, this, &ClFinLed_New::exportLedger);
    connect(menu.actions[4], &QAction::triggered, this, &ClFinLed_New::printLedger);
    connect(Command6, &QPushButton::clicked, this, &ClFinLed_New::exportLedger);
    connect(Command4, &QPushButton::clicked, this, &ClFinLed_New::printLedger);
    connect(menu.actions[5], &QAction::triggered, this, &ClFinLed_New::PendingCheques);
    connect(menu.actions[6], &QAction::triggered, this, &QWidget::close);
    connect(Command1, &QPushButton::clicked, this, &ClFinLed_New::clientHelp);
    connect(Command2, &QPushButton::clicked, this, &ClFinLed_New::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, [this] { RunShowingDbError(s_, [this] { load(); }); });
    connect(Command5, &QPushButton::clicked, this, &QWidget::close);
    connect(Command7, &QPushButton::clicked, this, [this] {
        const QString file = s_.ui().saveFileName("Save to File", {}, "Text Files (*.Txt);;All Files (*.*)");
        if (!file.isEmpty()) Text13->setText(file);
    });
    connect(Picture1, &QPushButton::clicked, this, &ClFinLed_New::exportToSpreadsheet);
    connect(Combo2, &QComboBox::activated, this, [this](int) { SelectionCode = SelectionCodeOf(Combo2->currentText()); });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { MarginShown = on; });
    connect(Grid1, &QTableWidget::cellClicked, this, &ClFinLed_New::drill);
    connect(Grid1, &QTableWidget::cellEntered, this, [this](int row, int) {
        const QString rowId = cellText(Grid1, row, RowId);
        if (rowId.isEmpty()) return;
        RunShowingDbError(s_, [&] {
            if (const auto source = LedgerRowOf(s_, rowId.toLongLong())) {
                Grid1->setToolTip(source->exchange);
                Text16->setText(source->realDate);
            }
        });
    });
    Command5->setAutoDefault(false);
}

void ClFinLed_New::load() {
    FillExchangeComboWithAll(s_, Combo1);
    Combo1->setCurrentText(kAllExchanges);
    Combo3->setCurrentText("Date");
    const ClientLedgerStart start = ClientLedgerDefaults(s_);
    if (!start.from.isEmpty()) Text11->setText(start.from);
    if (!start.to.isEmpty()) Text12->setText(start.to);
    REF();
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text15, Text8, Text9, Text10, Text16})
        box->clear();
    Grid1->setColumnHidden(ValueDate, !start.valueDateShown);
    Text13->setText(programFile("report.txt"));
    exportRows_.clear();
    shownFor_.clear();
    MarginShown = Check2->isChecked();
}

void ClFinLed_New::REF() {
    Grid1->clearContents();
    Grid1->setRowCount(kGridRows);
}

bool ClFinLed_New::checkClient() {
    const QString code = Text1->text().trimmed().toUpper();
    if (code.isEmpty()) return false;
    Text1->setText(code);
    if (!PartyExists(s_, code)) {
        s_.ui().message("Invalid Client!", "Message", MsgIcon::Information);
        return false;
    }
    Text2->setText(GetPartyName(s_, code));
    if ((Combo1->currentText() == "MCX" || Combo1->currentText() == "NCDEX") && ClientDisabled(s_, code))
        s_.ui().message("This Client Code is Disabled", "Validate", MsgIcon::Critical);
    Label17->setText(ClientContact(s_, code));
    return true;
}

void ClFinLed_New::clientHelp() {
    RunShowingDbError(s_, [this] {
        if (!Text1->text().trimmed().isEmpty()) {
            Text1->setText(Text1->text().toUpper());
            if (!PartyExists(s_, Text1->text().trimmed())) {
                s_.ui().message("Invalid Client!", "Message", MsgIcon::Information);
                Text1->clear();
                Text1->setFocus();
                return;
            }
        }
        if (const auto choice = PickClient(s_, this)) {
            Text1->setText(choice->v_client);
            Text2->setText(choice->v_clname);
        }
    });
}

// The boxes as Show takes them, for Export and Print too: a key leaves the focus in a box that was never left.
bool ClFinLed_New::inputsRead(bool showing) {
    const auto refuse = [this](const char* text, QWidget* box) {
        s_.ui().message(text, "Validate", MsgIcon::Information);
        box->setFocus();
        return false;
    };
    if (Text1->text().trimmed().isEmpty()) return refuse("Client Code is Missing!", Text1);
    if (!PartyExists(s_, Text1->text().trimmed().toUpper())) return refuse("Invalid Client Code", Text1);
    if (Text11->text().trimmed().isEmpty()) return refuse("From Date is Missing!", Text11);
    if (Text12->text().trimmed().isEmpty()) return refuse("To Date is Missing!", Text12);
    if (showing) checkClient();
    // The first box that holds no date has said "Invalid Date" already; a ledger cannot be built from such a text.
    if (!DateBoxesRead(s_, {Text11, Text12})) return false;
    const QDate from = QDate::fromString(Text11->text(), kDateFormat);
    const QDate to = QDate::fromString(Text12->text(), kDateFormat);
    if (to < from) return refuse("Invalid Date Range!", Text12);
    return true;
}

void ClFinLed_New::Command2_Click() {
    RunShowingDbError(s_, [this] {
        if (inputsRead(true)) ShowFin();
    });
}

void ClFinLed_New::ShowFin() {
    ClientLedgerInputs in;
    in.account = Text1->text().trimmed().toUpper();
    in.from = Text11->text();
    in.to = Text12->text();
    in.exchange = Combo1->currentText();
    in.selection = Combo2->currentText();
    in.order = Combo3->currentText();
    in.realDateBasis = Check1->isChecked();
    in.showMargin = Check2->isChecked();
    in.ignoreOpening = Check3->isChecked();
    const ClientFinLedger ledger = tarvex::ShowFin(s_, in);
    fillGrid(ledger);
    Text6->setText(ledger.openingText);
    Text9->setText(ledger.totalCredit.toExactText());
    Text8->setText(ledger.totalDebit.toExactText());
    Text10->setText(ledger.closing.toText(2));
    Text15->setText(ledger.closing.toText(2));
    Text3->setText(ledger.dailyMargin);
    Text5->setText(ledger.cashMargin);
    Text4->setText(ledger.mtm);
    Text7->setText(ledger.closingWithOther.toText(2));
    Text14->setText(ledger.unreleased.toText(2));
    exportRows_ = ledger.exportRows;
    shownFor_ = {in.account, Text2->text(), Text11->text(), Text12->text()};
}

void ClFinLed_New::fillGrid(const ClientFinLedger& ledger) {
    Grid1->clearContents();
    const int lines = static_cast<int>(ledger.lines.size());
    // One spare empty row once the ledger holds more than nine lines.
    Grid1->setRowCount(std::max(kEmptyLedgerRows, lines + 1));
    for (int r = 0; r < lines; ++r) {
        const ClientLedgerLine& l = ledger.lines[static_cast<size_t>(r)];
        const QStringList texts{l.date, l.narration, l.billNo, l.chequeNo, l.valueDate};
        for (int c = 0; c < texts.size(); ++c) setCell(Grid1, r, c, texts[c]);
        numberCell(Grid1, r, Debit, l.debit);
        numberCell(Grid1, r, Credit, l.credit);
        numberCell(Grid1, r, NetBal, l.balance);
        setCell(Grid1, r, RowId, l.rowId ? QString::number(l.rowId) : QString());
        if (l.opens) {
            QFont bold = Grid1->item(r, Billno)->font();
            bold.setBold(true);
            Grid1->item(r, Billno)->setFont(bold);
        }
        if (l.realDated)
            for (int c = 0; c < Grid1->columnCount(); ++c) Grid1->item(r, c)->setBackground(kClearedColour);
    }
}

void ClFinLed_New::drill(int row, int column) {
    if (column != Billno) return;
    const QString rowId = cellText(Grid1, row, RowId);
    if (rowId.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        const std::optional<LedgerRowSource> source = LedgerRowOf(s_, rowId.toLongLong());
        if (!source) return;
        const QString date = cellText(Grid1, row, Date);
        switch (DrillKindOf(source->billNo)) {
            case DrillKind::Voucher: {
                if (!VoucherMenuOpen(s_)) return;
                auto* entry = qobject_cast<Vou_Entry*>(windowRegistry().create("Vou_Entry", s_, this));
                if (!entry) return;
                entry->vouedit(source->billNo.left(3).trimmed(), source->controlNo, date, source->billNo, true,
                               source->exchange);
                entry->DrillFromFin = true;
                connect(entry, &Vou_Entry::savedFromLedger, this, &ClFinLed_New::Command2_Click,
                        Qt::UniqueConnection);
                s_.ui().showModeless(entry);
                Command2_Click();
                return;
            }
            case DrillKind::Bill:
                // A bill line opens its bill in the bills' window.
                RunRegisteredWindow(s_, "clfinled_MTMEXP", this, [&](QWidget& w) {
                    w.setProperty("V_Exch", source->exchange);
                    w.setProperty("v_client", Text1->text());
                    w.setProperty("V_billno", source->billNo);
                    w.setProperty("v_BillDate", cellText(Grid1, row, ValueDate));
                    if (source->billNo.startsWith("MTMEDY")) w.setWindowTitle("Client Expiry Bill");
                });
                return;
            case DrillKind::None: return;
        }
    });
}

bool ClFinLed_New::FinExport(const QString& file) {
    if (!inputsRead(false)) return false;
    // The report follows the Selection the window shows now, whatever was clicked before.
    SelectionCode = SelectionCodeOf(Combo2->currentText());
    const QString code = Text1->text().trimmed().toUpper();
    const LedgerStatement st = FinLedgerQuery(s_, Text11->text(), Text12->text(), {}, code, code, Combo1->currentText(),
                                              SelectionCode, {}, Check3->isChecked(), MarginShown);
    report::writeText(report::paginate(ComFinled(s_, st)), file);
    return true;
}

void ClFinLed_New::exportLedger() {
    s_.ui().setBusy(true);
    bool written = false;
    RunShowingDbError(s_, [&] { written = FinExport(Text13->text()); });
    s_.ui().setBusy(false);
    if (written) s_.ui().message("Financial Ledger Exported Successfully!", "Message", MsgIcon::Information);
}

void ClFinLed_New::printLedger() {
    RunShowingDbError(s_, [&] {
        if (!FinExport(reportTextPath())) return;
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (!started.started()) throw std::runtime_error(("The ledger could not be printed: " + started.error).toStdString());
    });
}

void ClFinLed_New::PendingCheques() {
    // A child of this window, so that it opens over the ledger even while the ledger is modal.
    auto* pending = findChild<Clfinled_PendChq*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pending) {
        pending = new Clfinled_PendChq(s_, this);
        pending->setWindowFlag(Qt::Window);
    }
    pending->str_code = Text1->text();
    pending->Text1->setText(Text1->text());
    pending->Text2->setText(Text2->text());
    pending->Listing();
    s_.ui().showModeless(pending);
}

void ClFinLed_New::exportToSpreadsheet() {
    // The spreadsheet holds what the last Show put into the export grid, named and headed by what it showed.
    const QStringList shown =
        shownFor_.isEmpty() ? QStringList{Text1->text(), Text2->text(), Text11->text(), Text12->text()} : shownFor_;
    // The code names a file in the program's folder, never one elsewhere ("/tmp", "../x").
    const std::optional<QString> named = safeFilePath(programFolder(), shown[0] + "_FinLedger.xlsx");
    if (!named) {
        s_.ui().message("The client code " + shown[0] + " cannot name a file.", "Error", MsgIcon::Critical);
        return;
    }
    const QString& path = *named;
    std::vector<QStringList> rows{{s_.CompanyName},
                                  {"Date From - " + shown[2] + " To " + shown[3]},
                                  {"Client Code - " + shown[0] + " - Name - " + shown[1]},
                                  {"Date", "Narration", "Bill No", "Debit", "Credit", "Balance"}};
    rows.insert(rows.end(), exportRows_.begin(), exportRows_.end());
    try {
        writeSheet(path, "FinLedger", rows, {3, 4, 5});  // debit, credit, balance
    } catch (const std::exception& e) {
        s_.ui().message(QString::fromUtf8(e.what()), "Error", MsgIcon::Critical);
        return;
    }
    s_.ui().message("File Export to " + path, "Message", MsgIcon::Information);
}

bool ClFinLed_New::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Text1 || watched == Text11 || watched == Text12))
        SelectAllText(static_cast<QLineEdit*>(watched));
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        if (watched == Text1) RunShowingDbError(s_, [this] { checkClient(); });
        if (watched == Text11 || watched == Text12) FixDateBox(s_, static_cast<QLineEdit*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvex
