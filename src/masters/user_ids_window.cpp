/*
 * Edits user id codes on a form, with a list beside it for the chosen exchange and record type.
 * The option buttons set type_, which goes with the form record into the row lookup, save and
 * delete, and with the exchange into the list queries. The form is read and shown through the
 * field table, so the code here handles a UserIdForm rather than single boxes. The look-up
 * callback sends a control's name to a list refresh, a row lookup or an account check. After a
 * save that went through, the details are emptied first and the list is then filled again.
 */
#include "masters/user_ids_window.h"
#include "masters/clienthelp_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/controls_window.h"
#include "masters/cruser_client_window.h"
#include "masters/cruser_print_window.h"
#include "masters/useridhelp_window.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// One table drives the constructor's fields, readForm and showForm, so a field added here is shown
// and read without further code. The control names are also written out in lookUp, chooseType and
// the focus order: renaming one means changing it there too. The table is static and built once,
// on the first call.
const std::vector<RecordField<UserIdForm>>& userIdFields() {
    using F = UserIdForm;
    constexpr LetterCase U = LetterCase::Upper;
    // Enter moves on from the exchange, the code, the account boxes and the name; "CTCL Id" and "ID Name" take it.
    static const std::vector<RecordField<F>> fields{
        {{.caption = "Exchange", .control = "Combo1", .column = "COBRANCHFILE.EXCHANGE", .kind = FieldKind::List,
          .key = true},
         &F::exchange},
        {{.caption = "Branch User Id", .control = "Text1", .column = "COBRANCHFILE.BRANCHCODE", .width = 10,
          .letters = U, .key = true},
         &F::code},
        {{.caption = "CTCL Id", .control = "Text6", .column = "COBRANCHFILE.CTCLID", .width = 25, .key = true,
          .enterMovesOn = false},
         &F::ctclId},
        {{.caption = "A/C Code", .control = "Text2", .column = "COBRANCHFILE.CLIENTID", .width = 10, .letters = U,
          .key = true},
         &F::clientId},
        {{.caption = "", .control = "Text3", .readOnly = true, .besidePrevious = true}, &F::clientName},
        {{.caption = "Pro Client Code", .control = "Text4", .column = "COBRANCHFILE.PROCLIENT", .width = 10,
          .letters = U, .key = true},
         &F::proClient},
        {{.caption = "ID Name", .control = "Text5", .column = "COBRANCHFILE.IDNAME", .width = 10,
          .enterMovesOn = false},
         &F::idName},
    };
    return fields;
}

}  // namespace

cruser::cruser(Session& s, QWidget* parent)
    : MasterForm(s, "cruser", "Branch Id Maintenance", fieldsOf(userIdFields()), parent) {
    addCommand({.control = "Command1", .tip = "Client Help", .picture = QStyle::SP_FileDialogContentsView,
                .key = Qt::Key_F3, .menuText = "Client Help", .besideField = "Text2"},
               [this] { openClientHelp(); });
    addCommand({.control = "Command6", .tip = "List", .picture = QStyle::SP_FileDialogListView,
                .besideField = "Combo1"},
               [this] { openList(); });
    addCommand({.control = "Command2", .caption = "&Save(F9)", .key = Qt::Key_F9, .menuText = "Save"},
               [this] { Save(); });
    addCommand({.control = "Command3", .caption = "Delete(Ctrl+D)", .key = QKeySequence(Qt::CTRL | Qt::Key_D),
                .menuText = "Delete"},
               [this] { Delete(); });
    addCommand({.control = "Command4", .caption = "&Print(F12)", .key = Qt::Key_F12, .menuText = "Print"},
               [this] { openReport(); });
    addExit({.control = "Command5", .caption = "&Exit(Esc)", .menuText = "Exit"});
    // This entry has no button on the form, so its action is connected here by hand and wraps its
    // own work in run.
    QAction* mapping = menuBar()->addAction("UserID-Client Mapping");
    connect(mapping, &QAction::triggered, this, [this] { run([this] { openMapping(); }); });

    auto* types = new QGroupBox(this);
    auto* typesLayout = new QVBoxLayout(types);
    // Connected to clicked, not toggled: a change of option toggles two buttons but clicks one, so
    // the list is loaded once. The inner lambda copies the type, since the parameter is gone by
    // the time of a click.
    const auto option = [&](const QString& name, const QString& caption, UserIdType type) {
        auto* b = new QRadioButton(caption, types);
        b->setObjectName(name);
        typesLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, type] { chooseType(type); });
        return b;
    };
    Option1 = option("Option1", "Branch Id", UserIdType::BranchId);
    Option2 = option("Option2", "Valid Branch/TM", UserIdType::ValidBranch);
    Option3 = option("Option3", "Prefix In ClientCode", UserIdType::Prefix);
    Option4 = option("Option4", "Valid Prefix", UserIdType::ValidPrefix);
    Option5 = option("Option5", "Prefix For Margin File", UserIdType::MarginPrefix);
    // Matches the initial value of type_. setChecked does not emit clicked, so chooseType is not
    // run here, where fp has not been made yet.
    Option1->setChecked(true);
    besideFields()->addWidget(types);

    fp = pickGrid(this, "fp", {"User Id", "Ctcl Id", "Client Code", "Pro Code", ""});
    fp->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(fp, 1);

    setFocusOrder({"Combo1", "Text1", "Text6", "Text2", "Text3", "Text4", "Text5", "Command2", "Command3",
                   "Command4", "Command5"});
    setLookUp([this](const QString& control) { lookUp(control); });

    // The order matters: the box is filled, then the session's exchange is chosen, and only then
    // does the list query read it from the box. For an exchange that is not among the items
    // findText gives -1, which leaves the box without a choice.
    run([this] {
        QComboBox* exchanges = listBox("Combo1");
        FillExchangeCombo(session(), exchanges);
        exchanges->setCurrentIndex(exchanges->findText(session().exchange));
        showList(UserIdTypeList(session(), type_, text("Combo1")));
    });
}

// The branch user id and the CTCL id lead to the same lookup, because ShowData sends the whole
// form, whichever of the two was changed. Controls not named here do nothing.
void cruser::lookUp(const QString& control) {
    if (control == "Combo1") IDSHOW();
    else if (control == "Text1" || control == "Text6") ShowData();
    else if (control == "Text2") checkAccount();
    else if (control == "Text4") checkProClient();
}

UserIdForm cruser::readForm() const { return record(userIdFields()); }

void cruser::showForm(const UserIdForm& f) {
    // The exchange stays as chosen.
    UserIdForm shown = f;
    shown.exchange = text("Combo1");
    showRecord(userIdFields(), shown);
}

// What ShowUserIdData returns replaces every field on screen except the exchange, which showForm
// puts back.
void cruser::ShowData() {
    run([this] { showForm(ShowUserIdData(session(), type_, readForm())); });
}

void cruser::REF() {
    UserIdForm f = readForm();
    ClearUserIdDetails(f);
    showForm(f);
}

// Clearing comes first because setRowCount keeps the cells of the rows that stay. Going from 12
// rows to 5, rows 0 to 4 are emptied and filled again and rows 5 to 11 are dropped. The record
// type goes under the blank heading.
void cruser::showList(const std::vector<UserIdListRow>& rows) {
    fp->clearContents();
    fp->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const UserIdListRow& r = rows[static_cast<size_t>(i)];
        setCell(fp, i, 0, r.code);
        setCell(fp, i, 1, r.ctclId);
        setCell(fp, i, 2, r.clientId);
        setCell(fp, i, 3, r.proClient);
        setCell(fp, i, 4, r.recordType);
    }
}

// Uses UserIdRefreshList, while opening the window and choosing a type use UserIdTypeList: a
// change to what the list shows may concern both queries.
void cruser::IDSHOW() {
    run([this] { showList(UserIdRefreshList(session(), type_, text("Combo1"))); });
}

// type_ is set before anything else because the list query below reads it.
void cruser::chooseType(UserIdType type) {
    type_ = type;
    // BranchId and Prefix open both account boxes, MarginPrefix opens "A/C Code" alone, and
    // ValidBranch and ValidPrefix open neither.
    const bool accounts =
        type == UserIdType::BranchId || type == UserIdType::Prefix || type == UserIdType::MarginPrefix;
    const bool pro = type == UserIdType::BranchId || type == UserIdType::Prefix;
    if (type == UserIdType::BranchId || type == UserIdType::ValidBranch || type == UserIdType::ValidPrefix) {
        // A name without its code would be left over: it goes with the code.
        for (const char* control : {"Text2", "Text3", "Text4"}) setText(control, {});
    }
    box("Text2")->setEnabled(accounts);
    box("Text4")->setEnabled(pro);
    if (type == UserIdType::Prefix || type == UserIdType::MarginPrefix) return;  // the list stays as it is
    run([this] { showList(UserIdTypeList(session(), type_, text("Combo1"))); });
}

void cruser::refocus(QLineEdit* box) {
    // After the focus change in progress has finished.
    QMetaObject::invokeMethod(box, [box] { box->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void cruser::checkAccount() {
    if (text("Text2").isEmpty()) {
        setText("Text3", {});
        return;
    }
    const QString code = text("Text2").trimmed();
    if (PartyExists(session(), code)) {
        setText("Text3", GetPartyName(session(), code));
        return;
    }
    // The name is emptied along with the code, so that no name stands beside an empty box, and the
    // focus then returns for another try.
    session().ui().message("Invalid Client Code", "Information", MsgIcon::Information);
    setText("Text3", {});
    setText("Text2", {});
    refocus(lineBox("Text2"));
}

// An empty code is accepted, and a known one needs nothing more, as this box has no name beside
// it.
void cruser::checkProClient() {
    if (text("Text4").isEmpty()) return;
    if (PartyExists(session(), text("Text4").trimmed())) return;
    session().ui().message("Invalid Client Code", "Information", MsgIcon::Information);
    setText("Text4", {});
    refocus(lineBox("Text4"));
}

void cruser::Save() {
    const SaveUserIdResult result = SaveUserId(session(), type_, readForm());
    // Both results leave the form as typed, so the entry can be corrected without typing it again.
    if (result == SaveUserIdResult::Ignored || result == SaveUserIdResult::Refused) return;
    REF();
    IDSHOW();
}

// Unlike Save, this looks at no result: the details are emptied and the list refilled whenever
// DeleteUserId returns. An exception from it skips both.
void cruser::Delete() {
    DeleteUserId(session(), type_, readForm());
    REF();
    IDSHOW();
}

void cruser::openClientHelp() {
    const std::optional<ClientChoice> choice = tarvex::PickClient(session(), this);
    // Closing the help without a choice keeps the code and name already there.
    if (!choice) return;
    setText("Text2", choice->v_client);
    setText("Text3", choice->v_clname);
}

void cruser::openList() {
    // The exchange and type are taken as they stand now and handed to the constructor.
    useridhelp list(session(), text("Combo1"), recordTypeCode(type_), this);
    list.run();
}

void cruser::openReport() {
    // A local window, so it lasts only until runModal returns.
    CRUSER_PRINT window(session(), this);
    session().ui().runModal(window);
}

void cruser::openMapping() {
    cruser_client window(session(), this);
    session().ui().runModal(window);
}

}  // namespace tarvex
