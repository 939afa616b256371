/*
 * Lets the user look up, enter, change and delete one branch at a time, with BranchForm carrying
 * the values between the widgets and the database functions. readForm and showForm are two halves
 * of one mapping, so a new field needs a line in both. Leaving the code box or using the picker
 * leads to showbrdata, which loads the branch; Save and Delete hand over to SaveBranch and
 * DeleteBranch and clear the form once these succeed. A DbError from any of these three calls is
 * caught here and shown, and the entries stay.
 */
#include "masters/frm_brmaint.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "masters/branch_windows.h"
#include "masters/brhelp.h"
#include "masters/sub_branches_windows.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The list is not editable, so it holds one of the given items and nothing typed. The parent owns
// it.
QComboBox* listBox(QWidget* parent, const QString& name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

const QStringList kYesNo{"Y", "N"};
const QStringList kChargeFlags{"C", "P", "N"};

}  // namespace

brmaint::brmaint(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("brmaint");
    setWindowTitle("Branch Maintenance");

    auto* layout = new QVBoxLayout(this);
    // The actions come back in the order of the entries given here; the indexes below depend on
    // it.
    const OptionsMenu menu = addOptionsMenu(this, layout, {{"Save", Qt::Key_F9}, {"Refresh", Qt::Key_F2}, {"Exit", {}}});
    QAction* saveAction = menu.actions[0];
    QAction* refreshAction = menu.actions[1];
    QAction* exitAction = menu.actions[2];

    using masters::textBox;
    Text1 = textBox(this, "Text1", 6);
    Command1 = masters::pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Branch Help");
    Text2 = textBox(this, "Text2", 80);
    Text3 = textBox(this, "Text3", 30);
    Text4 = textBox(this, "Text4", 30);
    Text5 = textBox(this, "Text5", 30);
    Text6 = textBox(this, "Text6", 30);
    Text7 = textBox(this, "Text7", 30);
    Text8 = textBox(this, "Text8", 30);
    Text9 = textBox(this, "Text9", 150);
    Combo1 = listBox(this, "Combo1", kYesNo);
    // These boxes take no more than their columns hold, so a long entry is cut while typing, not refused.
    Text10 = textBox(this, "Text10", 10);
    Text11 = textBox(this, "Text11", 10);
    Text15 = textBox(this, "Text15", 15);
    Text14 = textBox(this, "Text14", 15);
    Text12 = textBox(this, "Text12", 10);
    Text16 = textBox(this, "Text16", 10);
    Text17 = textBox(this, "Text17", 6);
    BRACOPENCHARGEYN = listBox(this, "BRACOPENCHARGEYN", kYesNo);
    BRACOPENCHARGE = textBox(this, "BRACOPENCHARGE");
    Text13 = textBox(this, "Text13");
    STAMP_MAX = textBox(this, "STAMP_MAX");
    Combo2 = listBox(this, "Combo2", kChargeFlags);
    Combo3 = listBox(this, "Combo3", kChargeFlags);
    Combo4 = listBox(this, "Combo4", kChargeFlags);
    TxtPassword = masters::passwordBox(this, "TxtPassword", 10);

    for (QLineEdit* e : {Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text10, Text11, Text12, Text16})
        masters::TypeUpperCase(e);
    masters::TypeLowerCase(Text9);

    // Two columns of fields, so that the window fits a 1366x768 screen with its buttons.
    auto* fields = new QGridLayout;
    // addRow takes both counters by reference and moves only the row on. A caption goes into the
    // current column, its field into the next and an extra widget into the one after: "Branch
    // Code" fills columns 0, 1 and 2 of row 0. The second block therefore starts at column 3, with
    // the row set back to 0.
    int row = 0;
    int column = 0;
    const auto addRow = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        fields->addWidget(new QLabel(caption, this), row, column);
        fields->addWidget(field, row, column + 1);
        if (extra) fields->addWidget(extra, row, column + 2);
        ++row;
    };
    addRow("Branch Code", Text1, Command1);
    addRow("Name", Text2);
    addRow("Manager", Text3);
    addRow("Address", Text4);
    addRow("", Text5);
    addRow("", Text6);
    addRow("", Text7);
    addRow("Phone Nos.", Text8);
    addRow("Email Id", Text9);
    addRow("Enable", Combo1);
    row = 0;
    column = 3;
    addRow("Group Code (MCX)", Text10);
    addRow("Group Admin(MCX)", Text11);
    addRow("Group Code (NCDEX)", Text15);
    addRow("Group Admin(NCDEX)", Text14);
    addRow("Stamp Paper Code", Text12);
    // Two boxes share this row, and addRow takes a widget, not a layout, so the row is placed and
    // counted by hand.
    auto* intro = new QHBoxLayout;
    intro->addWidget(Text16);
    intro->addWidget(new QLabel(" %", this));
    intro->addWidget(Text17);
    fields->addWidget(new QLabel("Introducer Code", this), row, column);
    fields->addLayout(intro, row, column + 1);
    ++row;
    addRow("A/c Open Charge(Y/N)", BRACOPENCHARGEYN);
    addRow("A/c Open Charge", BRACOPENCHARGE);
    addRow("Stampduty %", Text13);
    addRow("Max Stampduty", STAMP_MAX);
    addRow("Password", TxtPassword);
    layout->addLayout(fields);

    auto* fixes = new QGroupBox("For Branchwise A/c Fixes", this);
    // The three lists were created as children of the dialog; adding them to this layout makes the
    // group box their parent. The member pointers stay valid.
    auto* fixesLayout = new QGridLayout(fixes);
    fixesLayout->addWidget(new QLabel("Trxn. Fee", fixes), 0, 0);
    fixesLayout->addWidget(Combo2, 0, 1);
    fixesLayout->addWidget(new QLabel("Stax on Trxn. Fee", fixes), 1, 0);
    fixesLayout->addWidget(Combo3, 1, 1);
    fixesLayout->addWidget(new QLabel("Stampduty", fixes), 2, 0);
    fixesLayout->addWidget(Combo4, 2, 1);
    layout->addWidget(fixes);

    auto* buttons = new QHBoxLayout;
    // The keys in the captions are only text: F9 and F2 work through the menu actions above, and
    // Esc through QDialog itself.
    Command2 = masters::captionButton(this, "Command2", "Save(F9)", "Save/Update");
    Command3 = masters::captionButton(this, "Command3", "Delete", "Delete");
    Command4 = masters::captionButton(this, "Command4", "Refresh(F2)", "Refresh");
    Command5 = masters::captionButton(this, "Command5", "Exit(Esc)", "Exit");
    Command6 = masters::captionButton(this, "Command6", "Sub Branch Master");
    for (QPushButton* b : {Command2, Command3, Command4, Command5, Command6}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // The Tab order is not the order on the screen: after Text9 come Text16, Combo1 and then the
    // Save button, so the common fields can be filled and saved without passing through the rest.
    const QList<QWidget*> order{Text1,    Text2,   Text3,    Text4,    Text5,     Text6,
                                Text7,    Text8,   Text9,    Text16,   Combo1,    Command2,
                                Command3, Command4, Command5, Command1, Text10,   Text11,
                                Text12,   BRACOPENCHARGE, BRACOPENCHARGEYN, Command6, Text13, Combo4,
                                Combo3,   Combo2,  Text14,   Text15,   STAMP_MAX, Text17,
                                TxtPassword};
    // Each call places one widget right after the one before it, so the pairs have to be linked
    // from first to last.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // Until now the lists stand on their first item, "Y" or "C"; this gives them BranchForm's
    // defaults. It has to come after all the widgets are made, since showForm writes through every
    // field pointer.
    REF();

    connect(Command1, &QPushButton::clicked, this, &brmaint::openPicker);
    // A button and its menu action share one slot, so both ways behave alike.
    connect(Command2, &QPushButton::clicked, this, &brmaint::Save);
    connect(saveAction, &QAction::triggered, this, &brmaint::Save);
    connect(Command3, &QPushButton::clicked, this, &brmaint::Delete);
    connect(Command4, &QPushButton::clicked, this, &brmaint::Refresh);
    connect(refreshAction, &QAction::triggered, this, &brmaint::Refresh);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);
    connect(Command6, &QPushButton::clicked, this, &brmaint::openSubBranches);

    Text1->installEventFilter(this);
    EnterAsTabFilter* enter = EnterAsTabFilter::installOn(this);
    // Enter moves on only from the boxes the user fills in order; the others take it as typed.
    for (QWidget* w : std::initializer_list<QWidget*>{Text15, Text14, Text17, BRACOPENCHARGE, Text13, STAMP_MAX,
                                                       TxtPassword, BRACOPENCHARGEYN, Combo2, Combo3, Combo4})
        w->removeEventFilter(enter);
}

bool brmaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        // Only leaving the box counts, not a message box or another window taking the focus for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab after typing a code loads the branch; switching to another program and back does
        // not. An empty box is not looked up.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !Text1->text().isEmpty())
            showbrdata(Text1->text());
    }
    // The event is passed on, not swallowed, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// Takes every box as it stands, numbers included, as text: nothing is trimmed or converted here.
BranchForm brmaint::readForm() const {
    BranchForm f;
    f.code = Text1->text();
    f.name = Text2->text();
    f.manager = Text3->text();
    f.add1 = Text4->text();
    f.add2 = Text5->text();
    f.add3 = Text6->text();
    f.add4 = Text7->text();
    f.phnos = Text8->text();
    f.email = Text9->text();
    f.active = Combo1->currentText();
    f.groupCode = Text10->text();
    f.groupAdmin = Text11->text();
    // The numbering of the boxes runs backwards here: Text15 is the code and Text14 the admin, as
    // in showForm. Both are text, so the compiler would not notice a swap.
    f.groupCodeNcdex = Text15->text();
    f.groupAdminNcdex = Text14->text();
    f.stampPaperCode = Text12->text();
    f.introCode = Text16->text();
    f.introPercent = Text17->text();
    f.acOpenChargeYn = BRACOPENCHARGEYN->currentText();
    f.acOpenCharge = BRACOPENCHARGE->text();
    f.stampDutyPercent = Text13->text();
    f.stampMax = STAMP_MAX->text();
    f.transactionFee = Combo2->currentText();
    f.staxOnTransactionFee = Combo3->currentText();
    f.stampDuty = Combo4->currentText();
    // showForm empties this box, so unless the user types a new password the form carries empty
    // text.
    f.password = TxtPassword->text();
    return f;
}

// Overwrites every field, the code included. Setting Text1 from here moves no focus, so it does
// not set off another lookup through eventFilter.
void brmaint::showForm(const BranchForm& f) {
    Text1->setText(f.code);
    Text2->setText(f.name);
    Text3->setText(f.manager);
    Text4->setText(f.add1);
    Text5->setText(f.add2);
    Text6->setText(f.add3);
    Text7->setText(f.add4);
    Text8->setText(f.phnos);
    Text9->setText(f.email);
    // setCurrentText on such a list selects only an item that matches exactly; with any other
    // value the earlier choice stays. The form has to carry one of the listed flags.
    Combo1->setCurrentText(f.active);
    Text10->setText(f.groupCode);
    Text11->setText(f.groupAdmin);
    Text15->setText(f.groupCodeNcdex);
    Text14->setText(f.groupAdminNcdex);
    Text12->setText(f.stampPaperCode);
    Text16->setText(f.introCode);
    Text17->setText(f.introPercent);
    BRACOPENCHARGEYN->setCurrentText(f.acOpenChargeYn);
    BRACOPENCHARGE->setText(f.acOpenCharge);
    Text13->setText(f.stampDutyPercent);
    STAMP_MAX->setText(f.stampMax);
    Combo2->setCurrentText(f.transactionFee);
    Combo3->setCurrentText(f.staxOnTransactionFee);
    Combo4->setCurrentText(f.stampDuty);
    // A stored password is never shown; the box only ever holds a new one.
    TxtPassword->clear();
}

// Finds the box for the field a refused save points at. BranchField::None gives null, and Save
// then leaves the focus where it is.
QWidget* brmaint::fieldWidget(BranchField field) const {
    switch (field) {
    case BranchField::AcOpenCharge: return BRACOPENCHARGE;
    case BranchField::StampPaperCode: return Text12;
    case BranchField::StampDutyPercent: return Text13;
    case BranchField::StampMax: return STAMP_MAX;
    case BranchField::IntroCode: return Text16;
    case BranchField::None: break;
    }
    return nullptr;
}

void brmaint::showbrdata(const QString& code) {
    // The current entries go along with the code, so ShowBranchData receives a full form and not
    // just a key.
    BranchForm f = readForm();
    f.code = code;
    try {
        // ShowBranchData runs to its end before showForm starts, so if it throws, no box has been
        // touched.
        showForm(ShowBranchData(s_, f));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// A fresh BranchForm brings the defaults for everything; the code is copied into it first, as
// showForm would otherwise blank it.
void brmaint::REF() {
    BranchForm f;
    f.code = Text1->text();
    showForm(f);
}

// REF keeps the code, so the box is cleared separately to leave the form ready for another branch.
void brmaint::Refresh() {
    REF();
    Text1->clear();
}

void brmaint::Save() {
    SaveBranchOutcome outcome;
    try {
        outcome = SaveBranch(s_, readForm());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // Only a stored branch clears the form. An ignored or refused save keeps all entries, and a
    // refusal also moves the focus to the field concerned, if it names one.
    switch (outcome.result) {
    case SaveBranchResult::Ignored: return;
    case SaveBranchResult::Refused:
        if (QWidget* w = fieldWidget(outcome.focus)) w->setFocus(Qt::OtherFocusReason);
        return;
    case SaveBranchResult::Inserted:
    case SaveBranchResult::Updated: Refresh(); return;
    }
}

// Goes by the code in the box alone; the other fields play no part.
void brmaint::Delete() {
    DeleteBranchResult result;
    try {
        result = DeleteBranch(s_, Text1->text());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // A code that was not found clears the form just as a deleted one does; any other result
    // leaves it as it was.
    if (result == DeleteBranchResult::Deleted || result == DeleteBranchResult::NotFound) Refresh();
}

// Setting the text causes no focus change in the code box, so the branch has to be loaded by an
// explicit call.
void brmaint::openPicker() {
    // Closed without a choice, the picker leaves the branch chosen last in the run.
    Text1->setText(BRHELP::pick(s_, this).value_or(s_.picks.BRHELP.v_brcode));
    showbrdata(Text1->text());
}

void brmaint::openSubBranches() {
    // The window lives on the stack and is destroyed as soon as runModal returns. The branch on
    // this form is not reloaded afterwards.
    subbrmaint window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
