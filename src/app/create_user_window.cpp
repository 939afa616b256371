/*
 * Runs the form on which a user's login, voucher rights and lock days are entered. One table ties
 * the controls to the members of UserForm, and the constructor, readForm and showForm all work
 * from it. A look-up leaves behind the name and the state it found, and a later save passes that
 * state on only while the name is still the same. Saving and deleting are done by functions that
 * take the session, and their results decide whether the form is cleared.
 */
#include "app/create_user_window.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "common/lookups_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <tuple>

namespace tarvex {

namespace {

// Fields and group buttons name their frame by this text, so both must use the same constant.
const QString kVoucherFrame = "Security for Voucher Entry/Edit";

}  // namespace

// Built on the first call and kept, so the reference stays valid. Check1, Text5 and Text6 have no
// member of UserForm beside them: the record functions do not carry their values, and the form's
// own methods read and set them.
const std::vector<RecordField<UserForm>>& userFields() {
    using K = FieldKind;
    static const std::vector<RecordField<UserForm>> fields{
        {{.caption = "Login Name", .control = "TxtLogonName", .column = "USERFILE.USERID", .width = kLoginNameLength,
          .key = true},
         &UserForm::loginName},
        {{.caption = "User Name", .control = "TxtUserName", .column = "USERFILE.USERNAME", .width = 50},
         &UserForm::userName},
        {{.caption = "Password", .control = "TxtPassword", .kind = K::Password}, &UserForm::password},
        {{.caption = "Multi Login", .control = "Combo1", .column = "USERFILE.MULTILOGIN", .kind = K::List,
          .items = {"Y", "N"}},
         &UserForm::multiLogin},
        {{.caption = "IP Address", .control = "Text1", .column = "USERFILE.MACHINEIP", .width = 20},
         &UserForm::ipAddress},
        {{.caption = "Unlock Days ", .control = "Text2", .column = "USERFILE.UNLOCKVOU", .kind = K::Number,
          .frame = kVoucherFrame},
         &UserForm::voucherUnlockDays},
        // The user's group scope: filled only by the look-up and read only by the save.
        {{.caption = "Unlock For All Groups", .control = "Check1", .kind = K::Check, .hidden = true,
          .frame = kVoucherFrame}},
        {{.caption = "", .control = "Text3", .column = "USERFILE.GRPCODE", .width = 35, .hidden = true,
          .frame = kVoucherFrame},
         &UserForm::groupText},
        {{.caption = "May post vouchers without release", .control = "Check7", .kind = K::Check,
          .frame = kVoucherFrame},
         &UserForm::postsWithoutRelease},
        {{.caption = "Exchange", .control = "Combo2", .column = "PARA.EXCHANGE", .kind = K::List},
         &UserForm::exchange},
        {{.caption = "Unlock Days (For Data Lock)", .control = "Text4", .kind = K::Number},
         &UserForm::exchangeUnlockDays},
        {{.caption = "Data Lock Date", .control = "Text5", .column = "PARA.DATABLOCKDATE", .kind = K::Date}},
        {{.caption = "Data Lock Date for the User", .control = "Text6", .readOnly = true}},
    };
    return fields;
}

FrmCreateUser::FrmCreateUser(Session& s, QWidget* parent)
    : MasterForm(s, "FrmCreateUser", "Create New User", fieldsOf(userFields()), parent) {
    TxtLogonName = lineBox("TxtLogonName");
    // Tab and mouse pass this box by, since its value is worked out by showUserLockDate and not
    // typed.
    lineBox("Text6")->setFocusPolicy(Qt::NoFocus);

    addCommand({.control = "Command1", .caption = "Save(F9)", .key = Qt::Key_F9, .menuText = "Save"},
               [this] { Save(); });
    addCommand({.control = "Command2", .caption = "Delete(Ctr+D)", .key = Qt::CTRL | Qt::Key_D, .menuText = "Delete"},
               [this] { Delete(); });
    addExit({.control = "Command3", .caption = "Exit(Esc)", .menuText = "Exit"});
    // The group windows belong to the chart of accounts and are found by name; they read TxtLogonName themselves.
    for (const auto& [control, caption, window] :
         {std::tuple{"Command5", "Active Balance Sheet Head For Voucher Entry/Edit", "GroupHelpNew"},
          std::tuple{"Command6", "Active Balance Sheet Head For Opening Balance Change", "GroupHelp_Opbal"}}) {
        // A copy for the handler to capture by value, since it runs long after the loop's tuple is
        // gone.
        const QString name = window;
        // The button is enabled only if the window is registered at this moment; a later
        // registration does not enable it.
        addCommand({.control = control, .caption = caption, .tip = "Group Help", .inFrame = kVoucherFrame},
                   [this, name] { openGroupWindow(name); })
            .button->setEnabled(windowRegistry().has(name));
    }
    addCommand({.control = "Command7", .caption = "Change", .besideField = "Text5"}, [this] { ChangeLockDate(); });

    setLookUp([this](const QString&) { LookUp(); });
    onLeave(box("Text4"), [this] { showUserLockDate(); });

    setText("Combo1", "N");
    // The list is filled and set to the session's exchange before the signal is connected, so
    // neither step sets off the handler; the first lock date is therefore shown by a call of its
    // own. An exchange not in the list gives index -1, which selects nothing.
    run([this] { FillExchangeCombo(session(), listBox("Combo2")); });
    listBox("Combo2")->setCurrentIndex(listBox("Combo2")->findText(session().exchange));
    run([this] { showExchangeLockDate(); });
    connect(listBox("Combo2"), &QComboBox::currentIndexChanged, this,
            [this] { run([this] { showExchangeLockDate(); }); });
}

UserForm FrmCreateUser::readForm() const {
    UserForm f = record(userFields());
    f.allGroups = text("Check1") == "Y";
    // The state found by a look-up belongs to one name. After a look-up of "ABC", a typed "abc"
    // still carries it, while "ABCD" goes without it.
    if (f.loginName.compare(lookedUpName_, Qt::CaseInsensitive) == 0) f.lookedUp = lookedUp_;
    return f;
}

void FrmCreateUser::showForm(const UserForm& f) {
    showRecord(userFields(), f);
    setText("Check1", f.allGroups ? "Y" : "N");
}

void FrmCreateUser::LookUp() {
    UserForm f = readForm();
    // The look-up is applied to what is already on the form. Name and state are then stored
    // together, as readForm compares the one before it hands out the other.
    ApplyLookUp(f, LookUpUser(session(), f.loginName));
    lookedUpName_ = f.loginName;
    lookedUp_ = f.lookedUp;
    showForm(f);
    // Must follow showForm, because it reads the unlock days back from the box.
    showUserLockDate();
}

void FrmCreateUser::showExchangeLockDate() { setText("Text5", DataLockDateText(session(), text("Combo2"))); }

void FrmCreateUser::showUserLockDate() {
    setText("Text6", UserLockDateText(session(), text("Text5"), text("Text4")));
}

void FrmCreateUser::Save() {
    // A refusal leaves the entries and the remembered look-up in place, so the user can correct
    // and save again.
    if (SaveUser(session(), readForm()) == SaveUserResult::Refused) return;
    lookedUpName_.clear();
    lookedUp_.reset();
    UserForm cleared;
    // The chosen exchange is carried over, so that showing the empty form does not lose the
    // selection.
    cleared.exchange = text("Combo2");
    showForm(cleared);
    setText("Text6", {});
    TxtLogonName->setFocus(Qt::OtherFocusReason);
}

void FrmCreateUser::Delete() {
    const DeleteUserResult result = DeleteUser(session(), TxtLogonName->text());
    // After a refusal or a cancel nothing was deleted, so the form keeps its entries.
    if (result == DeleteUserResult::Refused || result == DeleteUserResult::Cancelled) return;
    ClearTextBoxes(this);
    setText("Check1", "N");
}

void FrmCreateUser::ChangeLockDate() {
    // On success the box is filled again from DataLockDateText, replacing the text as typed;
    // otherwise the typed date stays.
    if (ChangeDataLockDate(session(), text("Combo2"), text("Text5"))) showExchangeLockDate();
}

void FrmCreateUser::openGroupWindow(const QString& windowName) {
    // The pointer destroys the window when the modal run ends. A null result, or a widget that is
    // not a QDialog, opens nothing.
    std::unique_ptr<QWidget> window(windowRegistry().create(windowName, session(), this));
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) session().ui().runModal(*dialog);
}

}  // namespace tarvex
