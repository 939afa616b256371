/*
 * Builds the branch id maintenance dialog and moves data between its boxes and the user id
 * functions, which do the database work. The record type chosen by radio button, kept in type_,
 * goes with the form into each lookup, save and delete and decides which boxes are enabled.
 * Leaving a watched box reloads the grid, looks up the row or checks an account through
 * eventFilter. A completed Save or Delete ends by clearing details with REF and reloading the grid
 * with IDSHOW. Database errors from these functions are caught and shown, so the dialog stays
 * open.
 */
#include "masters/frm_cruser.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "masters/branch_windows.h"
#include "masters/cruser_client.h"
#include "masters/cruser_print.h"
#include "masters/user_id_windows.h"
#include "masters/useridhelp.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Only the user leaving a box counts, not a message box or a popup taking the focus for a while.
bool leftByUser(QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Tab and a click in another box return true; switching to another window gives
    // ActiveWindowFocusReason and returns false.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

cruser::cruser(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("cruser");
    setWindowTitle("Branch Id Maintenance");

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* options = menuBar->addMenu("&Options");
    QAction* helpAction = options->addAction("Client Help");
    helpAction->setShortcut(Qt::Key_F3);
    QAction* saveAction = options->addAction("Save");
    saveAction->setShortcut(Qt::Key_F9);
    QAction* deleteAction = options->addAction("Delete");
    deleteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* printAction = options->addAction("Print");
    printAction->setShortcut(Qt::Key_F12);
    QAction* exitAction = options->addAction("Exit");
    QAction* mappingAction = menuBar->addAction("UserID-Client Mapping");
    // Adding the actions to the dialog as well as to the menu ties their shortcuts to the whole
    // window. Exit has no shortcut here, since QDialog itself rejects on Esc.
    for (QAction* a : {helpAction, saveAction, deleteAction, printAction, exitAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    // The boxes take text of any length: what a column cannot hold is refused by the database and reported.
    Text1 = masters::textBox(this, "Text1");
    Text6 = masters::textBox(this, "Text6");
    Text2 = masters::textBox(this, "Text2");
    Text3 = masters::textBox(this, "Text3");
    Text3->setReadOnly(true);
    Text4 = masters::textBox(this, "Text4");
    Text5 = masters::textBox(this, "Text5");
    for (QLineEdit* e : {Text1, Text2, Text4}) masters::TypeUpperCase(e);
    Command1 = masters::pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Command6 = masters::pictureButton(this, "Command6", QStyle::SP_FileDialogListView, "List");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Exchange", this));
    top->addWidget(Combo1);
    top->addStretch();
    top->addWidget(Command6);
    layout->addLayout(top);

    auto* types = new QGroupBox(this);
    auto* typesLayout = new QVBoxLayout(types);
    // The buttons share the group box as parent, which makes Qt treat them as mutually exclusive
    // without a button group.
    const auto option = [&](const QString& name, const QString& caption) {
        auto* b = new QRadioButton(caption, types);
        b->setObjectName(name);
        typesLayout->addWidget(b);
        return b;
    };
    Option1 = option("Option1", "Branch Id");
    Option2 = option("Option2", "Valid Branch/TM");
    Option3 = option("Option3", "Prefix In ClientCode");
    Option4 = option("Option4", "Valid Prefix");
    Option5 = option("Option5", "Prefix For Margin File");
    // Matches the initial BranchId in type_. setChecked emits no clicked signal, so chooseType
    // does not run for it.
    Option1->setChecked(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Branch User Id", this), 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(new QLabel("CTCL Id", this), 1, 0);
    fields->addWidget(Text6, 1, 1);
    fields->addWidget(new QLabel("A/C Code", this), 2, 0);
    fields->addWidget(Text2, 2, 1);
    fields->addWidget(Command1, 2, 2);
    fields->addWidget(Text3, 2, 3);
    fields->addWidget(new QLabel("Pro Client Code", this), 3, 0);
    fields->addWidget(Text4, 3, 1);
    fields->addWidget(new QLabel("ID Name", this), 4, 0);
    fields->addWidget(Text5, 4, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(fields, 1);
    middle->addWidget(types);
    layout->addLayout(middle);

    fp = masters::pickGrid(this, "fp", {"User Id", "Ctcl Id", "Client Code", "Pro Code", ""});
    fp->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(fp, 1);

    auto* buttons = new QHBoxLayout;
    Command2 = masters::captionButton(this, "Command2", "&Save(F9)");
    Command3 = masters::captionButton(this, "Command3", "Delete(Ctrl+D)");
    Command4 = masters::captionButton(this, "Command4", "&Print(F12)");
    Command5 = masters::captionButton(this, "Command5", "&Exit(Esc)");
    for (QPushButton* b : {Command2, Command3, Command4, Command5}) buttons->addWidget(b);
    layout->addLayout(buttons);

    const QList<QWidget*> order{Combo1, Text1,    Text6,    Text2,    Text3,   Text4,
                                Text5,  Command2, Command3, Command4, Command5};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // The session's exchange is selected before the list is read, because the query takes the
    // combo's text. An exchange not in the combo gives index -1, so no selection. After an error
    // the constructor still goes on to connect the signals.
    try {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
        showList(UserIdTypeList(s_, type_, Combo1->currentText()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }

    // clicked rather than toggled: a change of type checks one button and unchecks another, and
    // toggled would fire for both.
    connect(Option1, &QRadioButton::clicked, this, [this] { chooseType(UserIdType::BranchId); });
    connect(Option2, &QRadioButton::clicked, this, [this] { chooseType(UserIdType::ValidBranch); });
    connect(Option3, &QRadioButton::clicked, this, [this] { chooseType(UserIdType::Prefix); });
    connect(Option4, &QRadioButton::clicked, this, [this] { chooseType(UserIdType::ValidPrefix); });
    connect(Option5, &QRadioButton::clicked, this, [this] { chooseType(UserIdType::MarginPrefix); });
    connect(Command1, &QPushButton::clicked, this, &cruser::openClientHelp);
    connect(helpAction, &QAction::triggered, this, &cruser::openClientHelp);
    connect(Command2, &QPushButton::clicked, this, &cruser::Save);
    connect(saveAction, &QAction::triggered, this, &cruser::Save);
    connect(Command3, &QPushButton::clicked, this, &cruser::Delete);
    connect(deleteAction, &QAction::triggered, this, &cruser::Delete);
    connect(Command4, &QPushButton::clicked, this, &cruser::openReport);
    connect(printAction, &QAction::triggered, this, &cruser::openReport);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);
    connect(Command6, &QPushButton::clicked, this, &cruser::openList);
    connect(mappingAction, &QAction::triggered, this, &cruser::openMapping);

    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Text1, Text6, Text2, Text4}) w->installEventFilter(this);
    EnterAsTabFilter* enter = EnterAsTabFilter::installOn(this);
    // Enter moves on from the exchange, the code, the account boxes and the name; "CTCL Id" and "ID Name" take it.
    Text6->removeEventFilter(enter);
    Text5->removeEventFilter(enter);
}

// Starts the work tied to leaving a box. The event then goes on to QDialog, so it is not swallowed
// and the box still handles losing the focus.
bool cruser::eventFilter(QObject* watched, QEvent* event) {
    if (leftByUser(event)) {
        if (watched == Combo1) IDSHOW();
        else if (watched == Text1 || watched == Text6) ShowData();
        else if (watched == Text2) checkAccount();
        else if (watched == Text4) checkProClient();
    }
    return QDialog::eventFilter(watched, event);
}

UserIdForm cruser::readForm() const {
    UserIdForm f;
    f.exchange = Combo1->currentText();
    f.code = Text1->text();
    f.ctclId = Text6->text();
    f.clientId = Text2->text();
    f.clientName = Text3->text();
    f.proClient = Text4->text();
    f.idName = Text5->text();
    return f;
}

// The exchange in the form is not put back, so Combo1 stays as the user set it.
void cruser::showForm(const UserIdForm& f) {
    Text1->setText(f.code);
    Text6->setText(f.ctclId);
    Text2->setText(f.clientId);
    Text3->setText(f.clientName);
    Text4->setText(f.proClient);
    Text5->setText(f.idName);
}

// The whole form goes into the lookup and its result replaces the boxes. When the lookup throws,
// showForm is not reached and the boxes keep what was typed.
void cruser::ShowData() {
    try {
        showForm(ShowUserIdData(s_, type_, readForm()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void cruser::REF() {
    UserIdForm f = readForm();
    ClearUserIdDetails(f);
    showForm(f);
}

// Rebuilds the grid. clearContents drops the items but keeps rows and headers, so setRowCount is
// needed too: going from 5 rows to 2 removes the last three, and an empty vector leaves just the
// headers.
void cruser::showList(const std::vector<UserIdListRow>& rows) {
    fp->clearContents();
    fp->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const UserIdListRow& r = rows[static_cast<size_t>(i)];
        // The columns follow the captions passed to pickGrid in the constructor; the fifth, with
        // an empty caption, carries the record type.
        masters::setCell(fp, i, 0, r.code);
        masters::setCell(fp, i, 1, r.ctclId);
        masters::setCell(fp, i, 2, r.clientId);
        masters::setCell(fp, i, 3, r.proClient);
        masters::setCell(fp, i, 4, r.recordType);
    }
}

// Reads from UserIdRefreshList, while the constructor and chooseType fill the grid from
// UserIdTypeList. The old rows stay when the query fails.
void cruser::IDSHOW() {
    try {
        showList(UserIdRefreshList(s_, type_, Combo1->currentText()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// Switches the dialog to another record type. type_ is set first because the list query below and
// later lookups, saves and deletes read it. For ValidBranch both flags are false, so the account
// boxes are emptied and disabled and the list is reloaded; for Prefix both are true, the boxes
// keep their text and the method returns before the query.
void cruser::chooseType(UserIdType type) {
    type_ = type;
    const bool accounts =
        type == UserIdType::BranchId || type == UserIdType::Prefix || type == UserIdType::MarginPrefix;
    const bool pro = type == UserIdType::BranchId || type == UserIdType::Prefix;
    if (type == UserIdType::BranchId || type == UserIdType::ValidBranch || type == UserIdType::ValidPrefix) {
        // A name without its code would be left over: it goes with the code.
        Text2->clear();
        Text3->clear();
        Text4->clear();
    }
    Text2->setEnabled(accounts);
    Text4->setEnabled(pro);
    if (type == UserIdType::Prefix || type == UserIdType::MarginPrefix) return;  // the list stays as it is
    try {
        showList(UserIdTypeList(s_, type_, Combo1->currentText()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// The call is queued with the box as its context, so Qt drops it if the box is destroyed before
// the event loop gets to it.
void cruser::refocus(QLineEdit* box) {
    // After the focus change in progress has finished.
    QMetaObject::invokeMethod(box, [box] { box->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// Checks the typed account and fills in its name. An empty code is allowed and only clears the
// name. Spaces around the code are ignored for the lookup, so " AB1 " is searched as "AB1". After
// a database error the code is neither accepted nor refused and stays in the box.
void cruser::checkAccount() {
    if (Text2->text().isEmpty()) {
        Text3->clear();
        return;
    }
    try {
        const QString code = Text2->text().trimmed();
        if (PartyExists(s_, code)) {
            Text3->setText(GetPartyName(s_, code));
            return;
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().message("Invalid Client Code", "Information", MsgIcon::Information);
    Text3->clear();
    // Emptied before the focus comes back, so the user can leave the box again without a second
    // refusal.
    Text2->clear();
    refocus(Text2);
}

// Works like checkAccount, but there is no name to show, so an existing account needs nothing
// more.
void cruser::checkProClient() {
    if (Text4->text().isEmpty()) return;
    try {
        if (PartyExists(s_, Text4->text().trimmed())) return;
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().message("Invalid Client Code", "Information", MsgIcon::Information);
    Text4->clear();
    refocus(Text4);
}

// After an error or a result of Ignored it returns early, so the typed values stay on screen; any
// other result clears the details and reloads the grid.
void cruser::Save() {
    SaveUserIdResult result;
    try {
        result = SaveUserId(s_, type_, readForm());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    if (result == SaveUserIdResult::Ignored) return;
    REF();
    IDSHOW();
}

// Unlike Save it has no result to test: once DeleteUserId returns without throwing, the details
// are cleared and the grid is reloaded. An error leaves the form untouched.
void cruser::Delete() {
    try {
        DeleteUserId(s_, type_, readForm());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    REF();
    IDSHOW();
}

// Without a choice the boxes stay as they are. Code and name are set together, since setText does
// not start the check that leaving the box would.
void cruser::openClientHelp() {
    const std::optional<masters::ClientChoice> choice = masters::ShowClientHelp(s_, this);
    if (!choice) return;
    Text2->setText(choice->code);
    Text3->setText(choice->name);
}

void cruser::openList() {
    useridhelp list(s_, Combo1->currentText(), recordTypeCode(type_), this);
    list.run();
}

void cruser::openReport() {
    CRUSER_PRINT window(s_, this);
    s_.ui().runModal(window);
}

void cruser::openMapping() {
    cruser_client window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
