#include "masters/branches_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "common/master_fields.h"
#include "masters/brhelp_window.h"
#include "masters/sub_branches_window.h"


namespace tarvex {

namespace {

const QStringList kChargeFlags{"C", "P", "N"};
const QString kFixes = QStringLiteral("For Branchwise A/c Fixes");

const std::vector<RecordField<BranchForm>>& branchFields() {
    using F = BranchForm;
    using K = FieldKind;
    constexpr LetterCase U = LetterCase::Upper;
    static const std::vector<RecordField<F>> fields{
        {{.caption = "Branch Code", .control = "Text1", .column = "BRANCHMST.CODE", .width = 6, .letters = U,
          .key = true},
         &F::code},
        {{.caption = "Name", .control = "Text2", .column = "BRANCHMST.NAME", .width = 80, .letters = U}, &F::name},
        {{.caption = "Manager", .control = "Text3", .column = "BRANCHMST.MANAGER", .width = 30, .letters = U},
         &F::manager},
        {{.caption = "Address", .control = "Text4", .column = "BRANCHMST.ADD1", .width = 30, .letters = U}, &F::add1},
        {{.caption = "", .control = "Text5", .column = "BRANCHMST.ADD2", .width = 30, .letters = U}, &F::add2},
        {{.caption = "", .control = "Text6", .column = "BRANCHMST.ADD3", .width = 30, .letters = U}, &F::add3},
        {{.caption = "", .control = "Text7", .column = "BRANCHMST.ADD4", .width = 30, .letters = U}, &F::add4},
        {{.caption = "Phone Nos.", .control = "Text8", .column = "BRANCHMST.PHNOS", .width = 30, .letters = U},
         &F::phnos},
        {{.caption = "Email Id", .control = "Text9", .column = "BRANCHMST.EMAIL", .width = 150,
          .letters = LetterCase::Lower},
         &F::email},
        {{.caption = "Enable", .control = "Combo1", .column = "BRANCHMST.ACTIVE", .kind = K::List, .items = kYesNo},
         &F::active},
        {{.caption = "Group Code (MCX)", .control = "Text10", .column = "BRANCHMST.BRGROUPCD", .width = 10,
          .letters = U},
         &F::groupCode},
        {{.caption = "Group Admin(MCX)", .control = "Text11", .column = "BRANCHMST.BRGROUPADMIN", .width = 10,
          .letters = U},
         &F::groupAdmin},
        // Enter moves on only from the boxes the user fills in order; the others take it as typed.
        {{.caption = "Group Code (NCDEX)", .control = "Text15", .column = "BRANCHMST.BRGROUPCD_NCDEX", .width = 15,
          .enterMovesOn = false},
         &F::groupCodeNcdex},
        {{.caption = "Group Admin(NCDEX)", .control = "Text14", .column = "BRANCHMST.BRGROUPADMIN_NCDEX",
          .width = 15, .enterMovesOn = false},
         &F::groupAdminNcdex},
        {{.caption = "Stamp Paper Code", .control = "Text12", .column = "BRANCHMST.STAMPPAPERCODE", .width = 10,
          .letters = U},
         &F::stampPaperCode},
        {{.caption = "Introducer Code", .control = "Text16", .column = "BRANCHMST.BRINTROCODE", .width = 10,
          .letters = U},
         &F::introCode},
        {{.caption = " %", .control = "Text17", .column = "BRANCHMST.BRINTROPER", .kind = K::Number, .width = 6,
          .enterMovesOn = false, .besidePrevious = true},
         &F::introPercent},
        {{.caption = "A/c Open Charge(Y/N)", .control = "BRACOPENCHARGEYN", .column = "BRANCHMST.BRACOPENCHARGEYN",
          .kind = K::List, .items = kYesNo, .enterMovesOn = false},
         &F::acOpenChargeYn},
        {{.caption = "A/c Open Charge", .control = "BRACOPENCHARGE", .column = "BRANCHMST.BRACOPENCHARGE",
          .kind = K::Number, .enterMovesOn = false},
         &F::acOpenCharge},
        {{.caption = "Stampduty %", .control = "Text13", .column = "BRANCHMST.BRSTAMPDUTYPER", .kind = K::Number,
          .enterMovesOn = false},
         &F::stampDutyPercent},
        {{.caption = "Max Stampduty", .control = "STAMP_MAX", .column = "BRANCHMST.STAMP_MAX", .kind = K::Number,
          .enterMovesOn = false},
         &F::stampMax},
        // Only ever a new password: a stored one is never shown.
        {{.caption = "Password", .control = "TxtPassword", .column = "BRANCHMST.PASSWORD", .kind = K::Password,
          .width = 10, .enterMovesOn = false},
         &F::password},
        {{.caption = "Trxn. Fee", .control = "Combo2", .column = "BRANCHMST.NSETAX", .kind = K::List,
          .items = kChargeFlags, .enterMovesOn = false, .frame = kFixes},
         &F::transactionFee},
        {{.caption = "Stax on Trxn. Fee", .control = "Combo3", .column = "BRANCHMST.STAX_NSETAX", .kind = K::List,
          .items = kChargeFlags, .enterMovesOn = false, .frame = kFixes},
         &F::staxOnTransactionFee},
        {{.caption = "Stampduty", .control = "Combo4", .column = "BRANCHMST.STAMPDT", .kind = K::List,
          .items = kChargeFlags, .enterMovesOn = false, .frame = kFixes},
         &F::stampDuty},
    };
    return fields;
}

}  // namespace

brmaint::brmaint(Session& s, QWidget* parent)
    : MasterForm(s, "brmaint", "Branch Maintenance", fieldsOf(branchFields()), parent) {
    addCommand({.control = "Command1", .tip = "Branch Help", .picture = QStyle::SP_FileDialogContentsView,
                .besideField = "Text1"},
               [this] { openPicker(); });
    addCommand({.control = "Command2", .caption = "Save(F9)", .tip = "Save/Update", .key = Qt::Key_F9,
                .menuText = "Save"},
               [this] { Save(); });
    addCommand({.control = "Command3", .caption = "Delete", .tip = "Delete"}, [this] { Delete(); });
    addCommand({.control = "Command4", .caption = "Refresh(F2)", .tip = "Refresh", .key = Qt::Key_F2,
                .menuText = "Refresh"},
               [this] { Refresh(); });
    addExit({.control = "Command5", .caption = "Exit(Esc)", .tip = "Exit", .menuText = "Exit"});
    addCommand({.control = "Command6", .caption = "Sub Branch Master"}, [this] { openSubBranches(); });
    setFocusOrder({"Text1",    "Text2",          "Text3",           "Text4",    "Text5",  "Text6",  "Text7",
                   "Text8",    "Text9",          "Text16",          "Combo1",   "Command2", "Command3", "Command4",
                   "Command5", "Command1",       "Text10",          "Text11",   "Text12", "BRACOPENCHARGE",
                   "BRACOPENCHARGEYN", "Command6", "Text13",        "Combo4",   "Combo3", "Combo2", "Text14",
                   "Text15",   "STAMP_MAX",      "Text17",          "TxtPassword"});
    setLookUp([this](const QString&) {
        if (!text("Text1").isEmpty()) showbrdata(text("Text1"));
    });
    REF();
}

BranchForm brmaint::readForm() const {
    BranchForm f = record(branchFields());
    if (f.code.trimmed() == shownCode_) f.shown = shown_;
    return f;
}

void brmaint::showForm(const BranchForm& f) {
    showRecord(branchFields(), f);
    shownCode_ = f.code.trimmed();
    shown_ = f.shown;
    // A stored password is never shown; the box only ever holds a new one.
    setText("TxtPassword", {});
}

QWidget* brmaint::fieldWidget(BranchField field) const {
    switch (field) {
    case BranchField::AcOpenCharge: return box("BRACOPENCHARGE");
    case BranchField::StampPaperCode: return box("Text12");
    case BranchField::StampDutyPercent: return box("Text13");
    case BranchField::StampMax: return box("STAMP_MAX");
    case BranchField::IntroCode: return box("Text16");
    case BranchField::IntroPercent: return box("Text17");
    case BranchField::None: break;
    }
    return nullptr;
}

void brmaint::showbrdata(const QString& code) {
    BranchForm f = readForm();
    f.code = code;
    run([&] { showForm(ShowBranchData(session(), f)); });
}

void brmaint::REF() {
    BranchForm f;
    f.code = text("Text1");
    showForm(f);
}

void brmaint::Refresh() {
    REF();
    setText("Text1", {});
}

void brmaint::Save() {
    const SaveBranchOutcome outcome = SaveBranch(session(), readForm());
    switch (outcome.result) {
    case SaveBranchResult::Ignored: return;
    case SaveBranchResult::Refused:
        if (QWidget* w = fieldWidget(outcome.focus)) w->setFocus(Qt::OtherFocusReason);
        return;
    case SaveBranchResult::Inserted:
    case SaveBranchResult::Updated: Refresh(); return;
    }
}

void brmaint::Delete() {
    const DeleteBranchResult result = DeleteBranch(session(), text("Text1"));
    if (result == DeleteBranchResult::Deleted || result == DeleteBranchResult::NotFound) Refresh();
}

void brmaint::openPicker() {
    // Closed without a choice, the picker leaves the branch chosen last in the run.
    setText("Text1", BRHELP::pick(session(), this).value_or(session().picks.BRHELP.v_brcode));
    showbrdata(text("Text1"));
}

void brmaint::openSubBranches() {
    subbrmaint window(session(), this);
    session().ui().runModal(window);
}

}  // namespace tarvex
