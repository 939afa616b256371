/*
 * Runs the dialog that lists unposted voucher lines and acts on the one clicked. Show turns the
 * filter boxes into a ReleaseFilter and fills the grid; a click goes to pick, which takes the
 * ROW_ID from a hidden column and loads that line's voucher into selected_. Release and Delete act
 * on selected_ alone, so a row must be picked first, and both run Show again on success. The
 * branch and type boxes keep their codes in branchCode_ and typeCode_, which filter() reads in
 * place of the texts. Database work runs inside RunShowingDbError.
 */
#include "accounts/voucher_release_window.h"

#include "accounts/voucher_entry.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Must stay the position of the ROW_ID in the cells Show writes, since pick reads it back from
// there.
constexpr int kRowIdColumn = 10;
constexpr int kShownRows = 9;

QComboBox* releaseCombo(QWidget* parent, const QString& name, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    return box;
}

// Column 0 keeps its background. Cells without an item are skipped, so the row has to be filled
// before it is coloured.
void colourRow(QTableWidget* grid, int row, const QColor& colour) {
    for (int c = 1; c <= 12; ++c)
        if (QTableWidgetItem* item = grid->item(row, c)) item->setBackground(colour);
}

}  // namespace

Vou_Rel::Vou_Rel(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Vou_Rel");
    setWindowTitle("Voucher Release");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Combo1 = releaseCombo(this, "Combo1", true);
    Text1 = textBox(this, "Text1");
    Combo2 = releaseCombo(this, "Combo2", true);
    Combo3 = releaseCombo(this, "Combo3", false);
    Text2 = textBox(this, "Text2");
    Combo4 = releaseCombo(this, "Combo4", false);
    Combo4->addItems({"Client Code", "Client Name", "Cheque No", "Debit", "Credit", "Voucher No"});
    Combo4->setCurrentText("Voucher No");
    Combo5 = releaseCombo(this, "Combo5", false);
    Combo5->addItems({"Asc", "Desc"});
    Combo6 = releaseCombo(this, "Combo6", true);
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command5 = captionButton(this, "Command5", "Exit(Esc)");
    head->addWidget(new QLabel("Exchange", this), 0, 0);
    head->addWidget(Combo1, 0, 1);
    head->addWidget(new QLabel("Voucher Date", this), 0, 2);
    head->addWidget(Text1, 0, 3);
    head->addWidget(Command1, 0, 4);
    head->addWidget(Command5, 0, 5);
    head->addWidget(new QLabel("Branch ID", this), 1, 0);
    head->addWidget(Combo2, 1, 1);
    head->addWidget(new QLabel("Voucher Type", this), 1, 2);
    head->addWidget(Combo3, 1, 3);
    head->addWidget(new QLabel("Selective Client", this), 2, 0);
    head->addWidget(Text2, 2, 1);
    head->addWidget(new QLabel("Order By", this), 2, 2);
    head->addWidget(Combo4, 2, 3);
    head->addWidget(Combo5, 2, 4);
    head->addWidget(new QLabel("User ID", this), 2, 5);
    head->addWidget(Combo6, 2, 6);
    layout->addLayout(head);

    Grid1 = new QTableWidget(kShownRows + 1, 13, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->verticalHeader()->hide();
    Grid1->setHorizontalHeaderLabels({"", "Type", "Vou Date", "Code", "Account Description", "Narration",
                                      "Cheque No", "Debit", "Credit", "UserId", "", "Branch", "A/c No"});
    Grid1->setColumnWidth(0, twips(300));
    for (const auto& [column, width] : {std::pair{1, 600}, {2, 1300}, {4, 2500}, {5, 2500}})
        Grid1->setColumnWidth(column, twips(width));
    Grid1->setColumnHidden(kRowIdColumn, true);
    layout->addWidget(Grid1);

    auto* chosen = new QGridLayout;
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6");
    Text7 = textBox(this, "Text7");
    // These four mirror selected_; typing in them would change nothing that Release or Delete
    // uses.
    for (QLineEdit* box : {Text3, Text4, Text5, Text6}) box->setReadOnly(true);
    Command2 = captionButton(this, "Command2", "Release(F9)");
    Command3 = captionButton(this, "Command3", "Delete(Ctr+D)");
    chosen->addWidget(new QLabel("Voucher Date", this), 0, 0);
    chosen->addWidget(Text3, 0, 1);
    chosen->addWidget(new QLabel("Account Code", this), 0, 2);
    chosen->addWidget(Text4, 0, 3);
    chosen->addWidget(Command2, 0, 4);
    chosen->addWidget(Command3, 0, 5);
    chosen->addWidget(new QLabel("Exchange", this), 1, 0);
    chosen->addWidget(Text5, 1, 1);
    chosen->addWidget(new QLabel("Bank/Cash Code", this), 1, 2);
    chosen->addWidget(Text6, 1, 3);
    chosen->addWidget(new QLabel("Voucher No", this), 1, 4);
    chosen->addWidget(Text7, 1, 5);
    layout->addLayout(chosen);
    auto* foot = new QHBoxLayout;
    Check1 = new QCheckBox("Single Entry Release", this);
    Check1->setObjectName("Check1");
    Command4 = captionButton(this, "Command4", "Export Unreleased Voucher");
    foot->addWidget(Check1);
    foot->addWidget(Command4);
    layout->addLayout(foot);

    // The connections below take the actions by position, so a new or moved entry shifts their
    // indexes. Exit has no key here because QDialog itself rejects on Esc.
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Show", Qt::Key_F8},
                                             {"Release", Qt::Key_F9},
                                             {"Delete", QKeySequence(Qt::CTRL | Qt::Key_D)},
                                             {"Exit", {}}});
    connect(menu.actions[0], &QAction::triggered, this, &Vou_Rel::Show);
    connect(menu.actions[1], &QAction::triggered, this, &Vou_Rel::Release);
    connect(menu.actions[2], &QAction::triggered, this, &Vou_Rel::Delete);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, &Vou_Rel::Show);
    connect(Command2, &QPushButton::clicked, this, &Vou_Rel::Release);
    connect(Command3, &QPushButton::clicked, this, &Vou_Rel::Delete);
    connect(Command4, &QPushButton::clicked, this, &Vou_Rel::Export);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int) { pick(row); });
    Text1->installEventFilter(this);
    TypeUpperCase(Text1);
    TypeUpperCase(Text2);
    if (Combo2->lineEdit()) TypeUpperCase(Combo2->lineEdit());
    // The box is editable, so this runs on each change of the typed text. Clearing first means a
    // part-typed or unknown name leaves no code, and so no branch condition, instead of the code
    // of the name before it.
    connect(Combo2, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        branchCode_.clear();
        if (name.isEmpty()) return;
        RunShowingDbError(s_, [&] { branchCode_ = BranchCodeOfName(s_, name); });
    });
    connect(Combo3, &QComboBox::currentTextChanged, this, [this](const QString& description) {
        typeCode_.clear();
        if (description.isEmpty() || description == "All") return;
        RunShowingDbError(s_, [&] { typeCode_ = VoucherTypeCodeOf(s_, description); });
    });

    // Runs after the handlers are connected, so filling the boxes also sets and clears the two
    // kept codes.
    RunShowingDbError(s_, [this] {
        FillExchangeComboWithAll(s_, Combo1);
        Combo1->setCurrentText("All");
        Combo2->addItems(ReleaseBranchNames(s_));
        // Adding items to an empty combo box selects the first one; going back to no choice makes
        // the handler clear branchCode_, so the window opens without a branch condition. Combo3 is
        // reset below for the same reason.
        Combo2->setCurrentIndex(-1);
        Combo2->setEditText("");
        Combo3->addItems(VoucherTypeDescriptions(s_));
        Combo3->addItem("All");
        Combo3->setCurrentIndex(-1);
        Combo6->addItem("All");
        Combo6->addItems(ReleaseUserIds(s_));
        Combo6->setCurrentText("All");
    });
    EnterAsTabFilter::installOn(this);
}

// Both steps only add to what the date box does: the event is passed on, so the box still gets its
// focus changes. Selecting the text on entry lets typing replace the old date.
bool Vou_Rel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusIn) SelectAllText(Text1);
    if (watched == Text1 && LeftByUser(event)) FixDateBox(s_, Text1);
    return QDialog::eventFilter(watched, event);
}

// Reads the boxes at the moment of the call. Export therefore follows the boxes and not the grid:
// a client typed after the last Show limits the file while the grid still has the earlier list.
ReleaseFilter Vou_Rel::filter() const {
    ReleaseFilter f;
    f.exchange = Combo1->currentText();
    f.voucherDate = Text1->text();
    f.voucherType = typeCode_;
    f.client = Text2->text();
    f.branchCode = branchCode_;
    f.userId = Combo6->currentText();
    f.orderBy = Combo4->currentText();
    f.descending = Combo5->currentText() == "Desc";
    return f;
}

void Vou_Rel::clearSelection() {
    selected_ = {};
    showSelection();
}

// An empty selection blanks the date, account and bank boxes, as an invalid date formats to an
// empty string. The exchange box is written only for a complete selection, so pick sets or clears
// it itself.
void Vou_Rel::showSelection() {
    Text3->setText(selected_.date.toString(kDateFormat));
    Text4->setText(selected_.code);
    Text6->setText(selected_.bankCash);
    if (selected_.complete()) Text5->setText(selected_.exchange);
}

void Vou_Rel::Show() {
    // Optional so that the lambda can put the outcome in place once the query has run. The grid
    // and the selection are touched only after both early returns, so an error or a refused date
    // leaves the earlier list standing.
    std::optional<Outcome<std::vector<UnreleasedLine>>> lines;
    if (!RunShowingDbError(s_, [&] { lines.emplace(UnreleasedLines(s_, filter())); })) return;
    if (lines->refused()) {
        ShowRefusal(s_.ui(), lines->refusal());
        return;
    }
    Grid1->clearContents();
    Grid1->setRowCount(kShownRows + 1);
    // The rows are about to be replaced, so the voucher picked from the old ones must not remain
    // the target of Release or Delete.
    selected_ = {};
    showSelection();
    const QColor first(220, 234, 241), second(187, 215, 232);
    QColor colour = first;
    long long previous = 0;
    int row = 0;
    for (const UnreleasedLine& l : lines->value()) {
        // The grid starts with ten rows and grows past them: the eleventh line has row 10, which
        // makes the count 11.
        if (row >= Grid1->rowCount()) Grid1->setRowCount(row + 1);
        // The colour flips whenever the control number differs from the line above: 7, 7, 8, 7
        // gives first, first, second, first. Under an order that parts a voucher's lines, one
        // voucher can show in both colours.
        if (row > 0 && l.controlNo != previous) colour = colour == first ? second : first;
        previous = l.controlNo;
        // In the order of the column headings. Index 10 is kRowIdColumn, and pick tests the date
        // at index 2 to tell a filled row from a blank one.
        const QStringList cells{"",        l.type,   l.date.toString(kDateFormat), l.code,
                                l.name,    l.narration, l.chequeNo,                 l.debit,
                                l.credit,  l.userId, QString::number(l.rowId),      l.branch,
                                l.acNo};
        for (int c = 0; c < cells.size(); ++c) setCell(Grid1, row, c, cells[c]);
        colourRow(Grid1, row, colour);
        ++row;
    }
}

// Reloads the voucher by ROW_ID because the grid lacks its control number, exchange and bank or
// cash code. A click on one of the blank rows below a short list drops the selection.
void Vou_Rel::pick(int row) {
    const QString rowId = cellText(Grid1, row, kRowIdColumn);
    if (cellText(Grid1, row, 2).isEmpty() || rowId.isEmpty()) {
        selected_ = {};
        Text5->clear();
        showSelection();
        return;
    }
    RunShowingDbError(s_, [&] {
        const auto v = SelectVoucherLine(s_, rowId.toLongLong());
        // A line that has gone since the list was read gives an empty selection, on which Release
        // and Delete do nothing.
        selected_ = v ? *v : SelectedVoucher{};
    });
    Text5->setText(selected_.exchange);
    showSelection();
}

void Vou_Rel::Release() {
    ReleaseResult r;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(s_, [&] { r = ReleaseVoucher(s_, selected_, Check1->isChecked()); });
    // Reset before the outcome is looked at, so that no return or message box below leaves the
    // window busy.
    s_.ui().setBusy(false);
    if (!ran || r.outcome == ReleaseResult::Nothing) return;
    if (r.outcome == ReleaseResult::Refused) {
        ShowRefusal(s_.ui(), *r.refusal);
        return;
    }
    Text7->setText(r.voucherNo);
    s_.ui().message(kReleasedMessage, "Message", MsgIcon::Information);
    // Reloading takes the released lines off the list and empties the selection, so a second press
    // does not send the same voucher again.
    Show();
}

// Follows Release without the busy state or a voucher number. CancelVoucher reports its success as
// Released, so whatever passes both tests here was cancelled.
void Vou_Rel::Delete() {
    ReleaseResult r;
    if (!RunShowingDbError(s_, [&] { r = CancelVoucher(s_, selected_); }) || r.outcome == ReleaseResult::Nothing)
        return;
    if (r.outcome == ReleaseResult::Refused) {
        ShowRefusal(s_.ui(), *r.refusal);
        return;
    }
    s_.ui().message(kCancelledMessage, "Message", MsgIcon::Information);
    Show();
}

void Vou_Rel::Export() {
    std::optional<Refusal> refusal;
    if (!RunShowingDbError(s_, [&] { refusal = ExportUnreleasedVouchers(s_, filter()); })) return;
    // An empty refusal means the list was written and opened, and nothing is said.
    if (refusal) ShowRefusal(s_.ui(), *refusal);
}

}  // namespace tarvex
