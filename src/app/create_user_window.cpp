#include "app/create_user_window.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "common/lookups_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tarvex {

namespace {

QLineEdit* lineEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

FrmCreateUser::FrmCreateUser(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmCreateUser");
    setWindowTitle("Create New User");

    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout, {{"Save", Qt::Key_F9}, {"Delete", Qt::CTRL | Qt::Key_D}, {"Exit", {}}});
    QAction* saveAction = menu.actions[0];
    QAction* deleteAction = menu.actions[1];
    QAction* exitAction = menu.actions[2];

    auto* user = new QFormLayout;
    TxtLogonName = lineEdit(this, "TxtLogonName");
    TxtUserName = lineEdit(this, "TxtUserName");
    TxtUserName->setMaxLength(50);
    TxtPassword = lineEdit(this, "TxtPassword");
    TxtPassword->setEchoMode(QLineEdit::Password);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->addItems({"Y", "N"});
    Text1 = lineEdit(this, "Text1");
    Text1->setMaxLength(20);
    user->addRow("Login Name", TxtLogonName);
    user->addRow("User Name", TxtUserName);
    user->addRow("Password", TxtPassword);
    user->addRow("Multi Login", Combo1);
    user->addRow("IP Address", Text1);
    layout->addLayout(user);

    auto* voucher = new QGroupBox("Security for Voucher Entry/Edit", this);
    auto* voucherLayout = new QFormLayout(voucher);
    Text2 = lineEdit(voucher, "Text2");
    voucherLayout->addRow("Unlock Days ", Text2);
    Command5 = button(voucher, "Command5", "Active Balance Sheet Head For Voucher Entry/Edit");
    Command6 = button(voucher, "Command6", "Active Balance Sheet Head For Opening Balance Change");
    for (QPushButton* b : {Command5, Command6}) {
        b->setToolTip("Group Help");
        voucherLayout->addRow(b);
    }
    // The user's group scope: filled only by the look-up and read only by the save.
    Check1 = new QCheckBox("Unlock For All Groups", voucher);
    Check1->setObjectName("Check1");
    Check1->hide();
    Text3 = lineEdit(voucher, "Text3");
    Text3->hide();
    layout->addWidget(voucher);

    auto* lock = new QFormLayout;
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Text4 = lineEdit(this, "Text4");
    Text5 = lineEdit(this, "Text5");
    Command7 = button(this, "Command7", "Change");
    auto* lockDateRow = new QHBoxLayout;
    lockDateRow->addWidget(Text5);
    lockDateRow->addWidget(Command7);
    Text6 = lineEdit(this, "Text6");
    Text6->setReadOnly(true);
    Text6->setFocusPolicy(Qt::NoFocus);
    lock->addRow("Exchange", Combo2);
    lock->addRow("Unlock Days (For Data Lock)", Text4);
    lock->addRow("Data Lock Date", lockDateRow);
    lock->addRow("Data Lock Date for the User", Text6);
    layout->addLayout(lock);

    auto* buttons = new QHBoxLayout;
    Command1 = button(this, "Command1", "Save(F9)");
    Command2 = button(this, "Command2", "Delete(Ctr+D)");
    Command3 = button(this, "Command3", "Exit(Esc)");
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);

    setTabOrder(TxtLogonName, TxtUserName);
    setTabOrder(TxtUserName, TxtPassword);
    setTabOrder(TxtPassword, Combo1);

    // The group windows come with the chart of accounts; until they are there the buttons cannot open them.
    Command5->setEnabled(windowRegistry().has("GroupHelpNew"));
    Command6->setEnabled(windowRegistry().has("GroupHelp_Opbal"));

    Combo1->setCurrentText("N");
    try {
        FillExchangeCombo(s_, Combo2);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    Combo2->setCurrentIndex(Combo2->findText(s_.exchange));
    showExchangeLockDate();

    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { showExchangeLockDate(); });
    connect(Command1, &QPushButton::clicked, this, &FrmCreateUser::Save);
    connect(saveAction, &QAction::triggered, this, &FrmCreateUser::Save);
    connect(Command2, &QPushButton::clicked, this, &FrmCreateUser::Delete);
    connect(deleteAction, &QAction::triggered, this, &FrmCreateUser::Delete);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);
    connect(Command5, &QPushButton::clicked, this, [this] { openGroupWindow("GroupHelpNew"); });
    connect(Command6, &QPushButton::clicked, this, [this] { openGroupWindow("GroupHelp_Opbal"); });
    connect(Command7, &QPushButton::clicked, this, &FrmCreateUser::ChangeLockDate);

    for (QLineEdit* e : {TxtLogonName, Text4, Text5}) e->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool FrmCreateUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only leaving the box counts, not a message box or another window taking the focus for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == TxtLogonName) LookUp();
            else if (watched == Text4) showUserLockDate();
            else if (watched == Text5) FixDateBox(s_, Text5);
        }
    }
    return QDialog::eventFilter(watched, event);
}

UserForm FrmCreateUser::readForm() const {
    UserForm f;
    f.loginName = TxtLogonName->text();
    f.userName = TxtUserName->text();
    f.password = TxtPassword->text();
    f.multiLogin = Combo1->currentText();
    f.ipAddress = Text1->text();
    f.voucherUnlockDays = Text2->text();
    f.allGroups = Check1->isChecked();
    f.groupText = Text3->text();
    f.exchange = Combo2->currentText();
    f.exchangeUnlockDays = Text4->text();
    return f;
}

void FrmCreateUser::showForm(const UserForm& f) {
    TxtLogonName->setText(f.loginName);
    TxtUserName->setText(f.userName);
    TxtPassword->setText(f.password);
    Combo1->setCurrentText(f.multiLogin);
    Text1->setText(f.ipAddress);
    Text2->setText(f.voucherUnlockDays);
    Check1->setChecked(f.allGroups);
    Text3->setText(f.groupText);
    Text4->setText(f.exchangeUnlockDays);
}

void FrmCreateUser::LookUp() {
    try {
        UserForm f = readForm();
        ApplyLookUp(f, LookUpUser(s_, f.loginName));
        showForm(f);
        showUserLockDate();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void FrmCreateUser::showExchangeLockDate() {
    try {
        Text5->setText(DataLockDateText(s_, Combo2->currentText()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void FrmCreateUser::showUserLockDate() {
    try {
        Text6->setText(UserLockDateText(s_, Text5->text(), Text4->text()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void FrmCreateUser::Save() {
    try {
        const SaveUserResult result = SaveUser(s_, readForm());
        if (result == SaveUserResult::Refused) return;
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    UserForm cleared;
    cleared.exchange = Combo2->currentText();
    showForm(cleared);
    Text6->clear();
    TxtLogonName->setFocus(Qt::OtherFocusReason);
}

void FrmCreateUser::Delete() {
    try {
        const DeleteUserResult result = DeleteUser(s_, TxtLogonName->text());
        if (result == DeleteUserResult::Refused || result == DeleteUserResult::Cancelled) return;
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    ClearTextBoxes(this);
    Check1->setChecked(false);
}

void FrmCreateUser::ChangeLockDate() {
    try {
        if (ChangeDataLockDate(s_, Combo2->currentText(), Text5->text())) showExchangeLockDate();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void FrmCreateUser::openGroupWindow(const QString& windowName) {
    std::unique_ptr<QWidget> window(windowRegistry().create(windowName, s_, this));
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) s_.ui().runModal(*dialog);
}

}  // namespace tarvex
