/*
 * Runs the sub-branch entry window and its picker on top of the shared MasterForm and PickList
 * classes. One field table ties each box to its column and to a SubBranchForm member, and both
 * reading and showing the boxes go through it. Look-ups, saves and deletes pass that form or its
 * codes to the functions of sub_branches.h, and the window clears itself after a successful save
 * or delete. The pickers return a code and leave the last choice in the session, which is used
 * when a picker is closed without one.
 */
#include "masters/sub_branches_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "masters/brhelp_window.h"


namespace tarvex {

namespace {

// A new box needs its entry here and a member in SubBranchForm, and its control name must also go
// into the focus order. The list is built on the first call and lives until the program ends, so
// the returned reference stays valid.
const std::vector<RecordField<SubBranchForm>>& subBranchFields() {
    using F = SubBranchForm;
    constexpr LetterCase U = LetterCase::Upper;
    static const std::vector<RecordField<F>> fields{
        {{.caption = "Branch Code", .control = "Text1", .column = "BRANCHMST_SUB.MAINCODE", .width = 6, .letters = U,
          .key = true},
         &F::branchCode},
        {{.caption = "Sub Branch Code", .control = "Text10", .column = "BRANCHMST_SUB.SUBCODE", .width = 6,
          .letters = U, .key = true},
         &F::subCode},
        {{.caption = "Sub Branch Name", .control = "Text2", .column = "BRANCHMST_SUB.SUBNAME", .width = 30,
          .letters = U},
         &F::name},
        {{.caption = "Manager", .control = "Text3", .column = "BRANCHMST_SUB.MANAGER", .width = 30, .letters = U},
         &F::manager},
        {{.caption = "Address", .control = "Text4", .column = "BRANCHMST_SUB.ADD1", .width = 30, .letters = U},
         &F::add1},
        {{.caption = "", .control = "Text5", .column = "BRANCHMST_SUB.ADD2", .width = 30, .letters = U}, &F::add2},
        {{.caption = "", .control = "Text6", .column = "BRANCHMST_SUB.ADD3", .width = 30, .letters = U}, &F::add3},
        {{.caption = "", .control = "Text7", .column = "BRANCHMST_SUB.ADD4", .width = 30, .letters = U}, &F::add4},
        {{.caption = "Phone Nos.", .control = "Text8", .column = "BRANCHMST_SUB.PHNOS", .width = 30, .letters = U},
         &F::phnos},
        {{.caption = "Email Id", .control = "Text9", .column = "BRANCHMST_SUB.MAIL", .width = 40,
          .letters = LetterCase::Lower},
         &F::mail},
        // Stored hashed; the box takes what the original screen took.
        {{.caption = "Live Password", .control = "Text11", .column = "BRANCHMST_SUB.PASSWORD",
          .kind = FieldKind::Password, .width = 6, .enterMovesOn = false},
         &F::password},
        {{.caption = "Enable", .control = "Combo1", .column = "BRANCHMST_SUB.ACTIVE", .kind = FieldKind::List,
          .items = {"Y", "N"}},
         &F::active},
    };
    return fields;
}

}  // namespace

// The base class receives the field list first, because the buttons, the focus order and the
// look-up all refer to its boxes by control name.
subbrmaint::subbrmaint(Session& s, QWidget* parent)
    : MasterForm(s, "subbrmaint", "Sub Branch Detail", fieldsOf(subBranchFields()), parent) {
    constexpr auto help = QStyle::SP_FileDialogContentsView;
    addCommand({.control = "Command1", .tip = "Branch Help", .picture = help, .besideField = "Text1"},
               [this] { openBranchPicker(); });
    addCommand({.control = "Command6", .picture = help, .besideField = "Text10"}, [this] { openSubBranchPicker(); });
    addCommand({.control = "Command2", .tip = "Save/Update", .picture = QStyle::SP_DialogSaveButton}, [this] { Save(); });
    addCommand({.control = "Command3", .tip = "Delete", .picture = QStyle::SP_TrashIcon}, [this] { Delete(); });
    addCommand({.control = "Command4", .tip = "Refresh", .picture = QStyle::SP_BrowserReload}, [this] { Refresh(); });
    addExit({.control = "Command5", .tip = "Exit", .picture = QStyle::SP_DialogCloseButton});
    // Each help button follows the box it serves, and the command buttons come after the last box.
    setFocusOrder({"Text1", "Command1", "Text10", "Command6", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7",
                   "Text8", "Text9", "Text11", "Combo1", "Command2", "Command3", "Command4", "Command5"});
    // An empty branch code stops the look-up for either code box. Leaving "Text10" also needs a
    // sub-branch code, while leaving "Text1" needs only the branch, so a changed branch is looked
    // up with the sub-branch code already standing there.
    setLookUp([this](const QString& control) {
        if (text("Text1").isEmpty() || (control == "Text10" && text("Text10").isEmpty())) return;
        showbrdata();
    });
    // Runs last, when the boxes exist, and puts "Enable" at "N" although "Y" is the first item of
    // its list.
    REF();
}

SubBranchForm subbrmaint::readForm() const { return record(subBranchFields()); }

void subbrmaint::showForm(const SubBranchForm& f) { showRecord(subBranchFields(), f); }

// The form starts from the boxes as they stand. It carries the two codes into the query and brings
// a typed password back unchanged when the row is shown.
void subbrmaint::showbrdata() {
    SubBranchForm f = readForm();
    run([&] {
        if (ShowSubBranchData(session(), f)) showForm(f);
    });
}

// Reads the boxes only to carry the branch code through the clearing, so several sub-branches of
// one branch can be entered in turn.
void subbrmaint::REF() {
    SubBranchForm f = readForm();
    ClearSubBranchForm(f);
    showForm(f);
}

// REF keeps the branch code on purpose, so it has to be emptied separately.
void subbrmaint::Refresh() {
    REF();
    setText("Text1", {});
}

// The boxes are cleared only after a row was written. After Ignored or Refused the typed values
// stay, so the user can complete them and save again.
void subbrmaint::Save() {
    const SaveSubBranchResult result = SaveSubBranch(session(), readForm());
    if (result == SaveSubBranchResult::Inserted || result == SaveSubBranchResult::Updated) Refresh();
}

// NotFound and Ignored leave the boxes as they are, so a mistyped code can be corrected.
void subbrmaint::Delete() {
    if (DeleteSubBranch(session(), text("Text1"), text("Text10")) == DeleteSubBranchResult::Deleted) Refresh();
}

void subbrmaint::openBranchPicker() {
    // Closed without a choice, the picker leaves the branch chosen last in the run.
    setText("Text1", BRHELP::pick(session(), this).value_or(session().picks.BRHELP.v_brcode));
}

void subbrmaint::openSubBranchPicker() {
    // The picker treats an empty branch as "all branches", so it is not opened before a branch is
    // given. Otherwise a code belonging to another branch could be chosen.
    if (text("Text1").isEmpty()) return;
    setText("Text10", subbranchhelp::pick(session(), text("Text1"), this)
                          .value_or(session().picks.subbranchhelp.SubBranch));
    // Loads the row at once for the code just put in the box, whether it was picked now or is the
    // one kept in the session.
    showbrdata();
}

namespace {

// The column order here must match the cells built in listRows. pick() reads the code from index
// 1, behind the unnamed first column.
PickListLayout subBranchHelpLayout() {
    PickListLayout l;
    l.windowName = "subbranchhelp";
    l.caption = "Sub Branch Help ";
    l.gridName = "grid";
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
    resize(twips(5000), twips(5000));
    // Called after branch_ and the size are set, since listRows filters by branch_.
    ready();
}

// A missing search text becomes an empty one, for which SubBranchList adds no name filter, so the
// whole branch is listed.
std::vector<QStringList> subbranchhelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const SubBranchListRow& r : SubBranchList(s_, branch_, search.value_or(QString())))
        rows.push_back({QString(), r.code, r.name});
    return rows;
}

// The picker lives only for this call. Closing it without a choice returns nullopt and leaves the
// session's earlier code untouched, which is what lets callers fall back on it.
std::optional<QString> subbranchhelp::pick(Session& s, const QString& branch, QWidget* parent) {
    subbranchhelp picker(s, branch, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    s.picks.subbranchhelp.SubBranch = row->at(1);
    return s.picks.subbranchhelp.SubBranch;
}

}  // namespace tarvex
