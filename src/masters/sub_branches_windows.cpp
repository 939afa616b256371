/*
 * Builds the sub-branch entry dialog and its picker directly from Qt widgets. The constructor
 * creates the boxes, lays them out, sets the tab order, clears the form and only then connects the
 * buttons and event filters. Leaving one of the two code boxes looks the row up, and readForm and
 * showForm carry the values between the widgets and the SubBranchForm that the database functions
 * work on. Database errors are caught in the method that made the call and shown there, so the
 * boxes keep their content.
 */
#include "masters/sub_branches_windows.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/branch_windows.h"
#include "masters/brhelp.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Qt also sends FocusOut when another window becomes active or a popup opens. Looking up then
// would put the stored values over what the user has typed, so these two reasons do not count as
// leaving. The cast is valid only for focus events, so the type must be checked before the call.
bool leftByUser(QEvent* event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

subbrmaint::subbrmaint(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("subbrmaint");
    setWindowTitle("Sub Branch Detail");

    using masters::textBox;
    Text1 = textBox(this, "Text1", 6);
    Command1 = masters::pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Branch Help");
    Text10 = textBox(this, "Text10", 6);
    Command6 = masters::pictureButton(this, "Command6", QStyle::SP_FileDialogContentsView);
    Text2 = textBox(this, "Text2", 30);
    Text3 = textBox(this, "Text3", 30);
    Text4 = textBox(this, "Text4", 30);
    Text5 = textBox(this, "Text5", 30);
    Text6 = textBox(this, "Text6", 30);
    Text7 = textBox(this, "Text7", 30);
    Text8 = textBox(this, "Text8", 30);
    Text9 = textBox(this, "Text9", 40);
    Text11 = masters::passwordBox(this, "Text11", 6);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->addItems({"Y", "N"});
    Command2 = masters::pictureButton(this, "Command2", QStyle::SP_DialogSaveButton, "Save/Update");
    Command3 = masters::pictureButton(this, "Command3", QStyle::SP_TrashIcon, "Delete");
    Command4 = masters::pictureButton(this, "Command4", QStyle::SP_BrowserReload, "Refresh");
    Command5 = masters::pictureButton(this, "Command5", QStyle::SP_DialogCloseButton, "Exit");

    // The password box is in neither group, so its letters keep the case in which they were typed.
    for (QLineEdit* e : {Text1, Text10, Text2, Text3, Text4, Text5, Text6, Text7, Text8}) masters::TypeUpperCase(e);
    masters::TypeLowerCase(Text9);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* branchRow = new QHBoxLayout;
    branchRow->addWidget(Text1);
    branchRow->addWidget(Command1);
    auto* subRow = new QHBoxLayout;
    subRow->addWidget(Text10);
    subRow->addWidget(Command6);
    form->addRow("Branch Code", branchRow);
    form->addRow("Sub Branch Code", subRow);
    form->addRow("Sub Branch Name", Text2);
    form->addRow("Manager", Text3);
    form->addRow("Address", Text4);
    form->addRow("", Text5);
    form->addRow("", Text6);
    form->addRow("", Text7);
    form->addRow("Phone Nos.", Text8);
    form->addRow("Email Id", Text9);
    form->addRow("Live Password", Text11);
    form->addRow("Enable", Combo1);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command3, Command4, Command5}) buttons->addWidget(b);
    layout->addLayout(buttons);

    const QList<QWidget*> order{Text1, Command1, Text10, Command6, Text2,  Text3,    Text4,    Text5,   Text6,
                                Text7, Text8,    Text9,  Text11,   Combo1, Command2, Command3, Command4, Command5};
    // Qt's tab order is built as a chain, so the pairs must be set from front to back. The 18
    // widgets give 17 calls, the first being Text1 to Command1.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // The combo box stands at its first item, "Y", once the items are added. REF moves it to "N",
    // so a new sub-branch starts out not enabled.
    REF();

    connect(Command1, &QPushButton::clicked, this, &subbrmaint::openBranchPicker);
    connect(Command6, &QPushButton::clicked, this, &subbrmaint::openSubBranchPicker);
    connect(Command2, &QPushButton::clicked, this, &subbrmaint::Save);
    connect(Command3, &QPushButton::clicked, this, &subbrmaint::Delete);
    connect(Command4, &QPushButton::clicked, this, &subbrmaint::Refresh);
    // Closes the dialog without saving, and typed changes are dropped without a question.
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);

    // Only the two code boxes report to eventFilter, because they alone make up the key of a row.
    Text1->installEventFilter(this);
    Text10->installEventFilter(this);
    EnterAsTabFilter* enter = EnterAsTabFilter::installOn(this);
    // Must follow installOn, which would otherwise put the filter back. Without it, Enter in the
    // password box is no longer treated as Tab.
    Text11->removeEventFilter(enter);
}

// Only watches the event. It is handed on to QDialog in every case, so the box still does its own
// focus handling.
bool subbrmaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && leftByUser(event)) {
        // Leaving the branch box needs just a branch, while leaving the sub-branch box needs both
        // codes. With Text1 "B1" and Text10 empty, leaving Text1 runs the look-up and leaving
        // Text10 does not.
        if (watched == Text1 && !Text1->text().isEmpty()) showbrdata();
        else if (watched == Text10 && !Text1->text().isEmpty() && !Text10->text().isEmpty()) showbrdata();
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the texts as they stand, without trimming. It must name the same boxes as showForm, or a
// value would be lost whenever a form is read, changed and shown again, as in REF and showbrdata.
SubBranchForm subbrmaint::readForm() const {
    SubBranchForm f;
    f.branchCode = Text1->text();
    f.subCode = Text10->text();
    f.name = Text2->text();
    f.manager = Text3->text();
    f.add1 = Text4->text();
    f.add2 = Text5->text();
    f.add3 = Text6->text();
    f.add4 = Text7->text();
    f.phnos = Text8->text();
    f.mail = Text9->text();
    f.password = Text11->text();
    f.active = Combo1->currentText();
    return f;
}

void subbrmaint::showForm(const SubBranchForm& f) {
    Text1->setText(f.branchCode);
    Text10->setText(f.subCode);
    Text2->setText(f.name);
    Text3->setText(f.manager);
    Text4->setText(f.add1);
    Text5->setText(f.add2);
    Text6->setText(f.add3);
    Text7->setText(f.add4);
    Text8->setText(f.phnos);
    Text9->setText(f.mail);
    // A look-up never fills this member, so after showbrdata the box gets back what was typed in
    // it, and after REF it is empty.
    Text11->setText(f.password);
    // The combo box is not editable, so the choice changes only for a text in its list. Any value
    // but "Y" or "N" leaves the current choice standing.
    Combo1->setCurrentText(f.active);
}

// Starts from the current boxes, so the codes and a typed password survive when the row is shown.
// If there is no row, or the query throws, showForm is not reached and nothing on the screen
// changes.
void subbrmaint::showbrdata() {
    SubBranchForm f = readForm();
    try {
        if (ShowSubBranchData(s_, f)) showForm(f);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// The form is read just so that the branch code passes through the clearing; the other members
// return to their defaults.
void subbrmaint::REF() {
    SubBranchForm f = readForm();
    ClearSubBranchForm(f);
    showForm(f);
}

void subbrmaint::Refresh() {
    REF();
    // The branch code is the one value REF leaves, so a full reset empties it here.
    Text1->clear();
}

void subbrmaint::Save() {
    // Has no value until SaveSubBranch returns. The return in the catch block keeps the test below
    // from reading it unset.
    SaveSubBranchResult result;
    try {
        result = SaveSubBranch(s_, readForm());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // Ignored and Refused wrote nothing, so the entry stays on the screen to be completed.
    if (result == SaveSubBranchResult::Inserted || result == SaveSubBranchResult::Updated) Refresh();
}

void subbrmaint::Delete() {
    DeleteSubBranchResult result;
    try {
        result = DeleteSubBranch(s_, Text1->text(), Text10->text());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // The codes stay in the boxes when no row was deleted, so the user can see which ones were
    // tried.
    if (result == DeleteSubBranchResult::Deleted) Refresh();
}

void subbrmaint::openBranchPicker() {
    // Closed without a choice, the picker leaves the branch chosen last in the run.
    Text1->setText(BRHELP::pick(s_, this).value_or(s_.picks.BRHELP.v_brcode));
}

void subbrmaint::openSubBranchPicker() {
    // An empty branch would make the picker list the sub-branches of all branches, and the code
    // chosen might not belong to the branch entered later.
    if (Text1->text().isEmpty()) return;
    Text10->setText(subbranchhelp::pick(s_, Text1->text(), this).value_or(s_.picks.subbranchhelp.SubBranch));
    // Text set by code does not make the box lose focus, so the look-up is started here instead of
    // waiting for eventFilter.
    showbrdata();
}

namespace {

PickListLayout subBranchHelpLayout() {
    PickListLayout l;
    l.windowName = "subbranchhelp";
    l.caption = "Sub Branch Help ";
    l.gridName = "grid";
    // The first column has no heading and gets an empty cell from listRows. The code is therefore
    // at index 1, where pick() reads it, and these three places must change together.
    l.columns = {{"", 200}, {"Code", 1000}, {"Name", 3000}};
    l.enterPicks = true;
    l.searchLabel = "Sub Branch Name";
    l.close = PickClose::Caption;
    l.closeCaption = "Exit(Esc)";
    return l;
}

}  // namespace

subbranchhelp::subbranchhelp(Session& s, QString branch, QWidget* parent)
    : PickList(s, subBranchHelpLayout(), parent), branch_(std::move(branch)) {
    resize(masters::twips(5000), masters::twips(5000));
    // Comes last because the rows depend on branch_ and the window should have its size by then.
    ready();
}

// Without a search text the name filter falls away and the picker shows each sub-branch of branch_
// that has a code, in order of name.
std::vector<QStringList> subbranchhelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const SubBranchListRow& r : SubBranchList(s_, branch_, search.value_or(QString())))
        rows.push_back({QString(), r.code, r.name});
    return rows;
}

std::optional<QString> subbranchhelp::pick(Session& s, const QString& branch, QWidget* parent) {
    subbranchhelp picker(s, branch, parent);
    const std::optional<QStringList> row = picker.run();
    // Returns before the session is touched, so the code chosen earlier remains for callers that
    // fall back on it.
    if (!row) return std::nullopt;
    s.picks.subbranchhelp.SubBranch = row->at(1);
    return s.picks.subbranchhelp.SubBranch;
}

}  // namespace tarvex
