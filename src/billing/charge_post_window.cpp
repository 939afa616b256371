/*
 * Builds a dialog that lists clients from six typed boxes and turns the ticked grid rows into
 * postings. Show reads the boxes, has ListChargeClients check them and refills the grid; Posting
 * reads the grid as the user left it, together with the date, the control account and the
 * session's exchange, and hands it to PostCharges. The grid is the only link between the two
 * steps, so a date or control account changed after listing is the one posted. Refusals come back
 * as values and lead the cursor to a box or a grid row, while database errors go through
 * RunShowingDbError.
 */
#include "billing/charge_post_window.h"

#include "billing/charge_post.h"
#include "common/controls_window.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/brhelp_window.h"
#include "masters/clienthelp_window.h"
#include "platform/edit_grid.h"
#include "platform/session.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The order must match the headings given to Grid1 in the constructor, since these values are its
// column numbers.
enum ChargeColumn { kChargeFlag = 0, kChargeCode, kChargeName, kChargeNarration, kCharge };

}  // namespace

ChargePost::ChargePost(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ChargePost");
    setWindowTitle("Charges Posting as Journal Voucher");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6");
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Branch List");
    Command2 = pictureButton(this, "Command2", QStyle::SP_FileDialogContentsView, "Client List");
    Command3 = captionButton(this, "Command3", "Show(F8)");
    Command5 = captionButton(this, "Command5", "Posting(F9)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    Grid1 = new EditGrid(this, "Grid1", {"Posting", "Client Code", "Client Name", "Narration", "Charges"});
    // The code and name come from the listing; the flag, the narration and the charge are the user's.
    Grid1->setLocked(kChargeFlag);
    Grid1->setLocked(kChargeCode);
    Grid1->setLocked(kChargeName);
    Grid1->setNumberColumn(kCharge, 2);
    Grid1->setUpperCase(true);
    Grid1->setColumnChars(kChargeFlag, 7);
    Grid1->setColumnChars(kChargeCode, 12);
    Grid1->setColumnChars(kChargeName, 30);
    Grid1->setColumnChars(kChargeNarration, 40);
    Grid1->setColumnChars(kCharge, 14);

    auto* boxes = new QGridLayout;
    const auto row = [&](int r, const char* name, const char* label, QLineEdit* box, QPushButton* picker) {
        boxes->addWidget(plainLabel(this, name, label), r, 0);
        boxes->addWidget(box, r, 1);
        if (picker) boxes->addWidget(picker, r, 2);
    };
    row(0, "Label1", "Posting Date", Text1, nullptr);
    row(1, "Label2", "Charges", Text2, nullptr);
    row(2, "Label3", "Branch", Text3, Command1);
    row(3, "Label4", "Client Code", Text4, nullptr);
    row(4, "Label5", "Control A/c", Text5, Command2);
    row(5, "Label6", "Narration", Text6, nullptr);
    auto* buttons = new QHBoxLayout;
    // Push buttons in a dialog are auto-default, so Enter in a box could click one of them; here
    // Enter is to act as Tab.
    for (QPushButton* b : {Command3, Command5, Command4}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(Grid1);
    layout->addLayout(buttons);

    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5, Text6}) TypeUpperCase(box);
    EnterAsTabFilter::installOn(this);
    emptyRows(kListRows);

    // Closing the picker without a choice still writes the box, from the code held in the
    // session's picks. The client picker below leaves its box alone in that case.
    connect(Command1, &QPushButton::clicked, this,
            [this] { Text3->setText(BRHELP::pick(s_, this).value_or(s_.picks.BRHELP.v_brcode)); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        if (const std::optional<ClientChoice> choice = PickClient(s_, this)) Text5->setText(choice->v_client);
    });
    connect(Command3, &QPushButton::clicked, this, &ChargePost::Show);
    connect(Command5, &QPushButton::clicked, this, &ChargePost::Posting);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    // The shortcuts click the buttons instead of calling the methods, so a disabled button also
    // stops its key.
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, Command3, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, Command5, &QPushButton::click);
    Text1->installEventFilter(this);
}

// An empty date passes without a check on leaving. The event always goes on to the base class, so
// the box still handles its own focus.
bool ChargePost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1) {
        if (event->type() == QEvent::FocusIn) SelectAllText(Text1);
        else if (LeftByUser(event) && !Text1->text().isEmpty()) ValidDateBox(s_, Text1);
    }
    return QDialog::eventFilter(watched, event);
}

// A row without a flag item counts as not ticked.
bool ChargePost::ticked(int row) const {
    const QTableWidgetItem* flag = Grid1->item(row, kChargeFlag);
    return flag && flag->checkState() == Qt::Checked;
}

// The item is created once and then belongs to the grid; later calls reuse it. Its flags omit
// ItemIsEditable, so the cell takes a tick but no text.
void ChargePost::setTicked(int row, bool on) {
    QTableWidgetItem* flag = Grid1->item(row, kChargeFlag);
    if (!flag) {
        flag = new QTableWidgetItem;
        Grid1->setItem(row, kChargeFlag, flag);
    }
    flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    flag->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Every row gets a flag item at once, because a cell without one would show no check box.
void ChargePost::emptyRows(int rows) {
    Grid1->resetRows(rows);
    for (int r = 0; r < rows; ++r) setTicked(r, false);
}

void ChargePost::Show() {
    const billing::ChargeListRequest request{Text1->text(), Text2->text(), Text3->text(),
                                             Text4->text(), Text5->text(), Text6->text()};
    std::optional<Outcome<std::vector<billing::ChargeRow>>> listed;
    // A database error or a refusal returns before the grid is touched, so the earlier listing
    // stays.
    if (!RunShowingDbError(s_, [&] { listed = billing::ListChargeClients(s_, request); })) return;
    if (listed->refused()) {
        ShowRefusal(s_.ui(), listed->refusal());
        if (QWidget* box = findChild<QWidget*>(listed->refusal().field)) FocusLater(box);
        return;
    }
    // With 5 clients the grid has 17 rows, with 17 it has 18 and with 40 it has 41.
    const std::vector<billing::ChargeRow>& rows = listed->value();
    // A long list ends with one empty row; a short one leaves the rest of the rows empty.
    emptyRows(std::max(kListRows, int(rows.size()) + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i);
        setTicked(r, rows[i].ticked);
        Grid1->setText(r, kChargeCode, rows[i].code);
        Grid1->setText(r, kChargeName, rows[i].name);
        Grid1->setText(r, kChargeNarration, rows[i].narration);
        Grid1->setText(r, kCharge, rows[i].amount);
    }
}

void ChargePost::Posting() {
    billing::ChargePostingRequest request{s_.exchange, Text1->text(), Text5->text(), {}};
    // Unticked and empty rows are sent too, so that an index in the request equals the grid row.
    // Clearing the flags from postedRows below depends on this.
    for (int r = 0; r < Grid1->rowCount(); ++r)
        request.rows.push_back({ticked(r), Grid1->text(r, kChargeCode), Grid1->text(r, kChargeName), Grid1->text(r, kChargeNarration),
                                Grid1->text(r, kCharge)});
    billing::ChargePostingEnd end;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(s_, [&] { end = billing::PostCharges(s_, request); });
    // Busy is switched off before the early return, so a failed posting does not leave the window
    // busy.
    s_.ui().setBusy(false);
    if (!ran) return;
    // A posted row's flag is cleared, so a second posting never charges it twice.
    for (int r : end.postedRows) setTicked(r, false);
    ShowRefusal(s_.ui(), end.message);
    // The message counts rows from 1 and the grid from 0: a refusal of row 3 puts the cursor in
    // grid row 2. A row of 0 means that no grid row is named.
    if (end.message.row > 0) {
        Grid1->setActiveCell(end.message.row - 1, kCharge);
    } else if (QWidget* box = findChild<QWidget*>(end.message.field)) {
        FocusLater(box);
    }
}

}  // namespace tarvex
