/*
 * Lets the user maintain the two-level chart of accounts, pick a group from it, move an account
 * between groups and tick the groups a user has rights to. The windows hold screen state only and
 * leave the rules and transactions to the functions of account_groups.h. The two tree windows
 * share fillGroupTree() and remember the last click as text; the transfer window opens one of them
 * as its picker and keeps its working state in text boxes. The rights windows share one base
 * class, which turns the loaded rights into grid rows and the rows back into rights on Save.
 */
#include "masters/account_groups_window.h"
#include "masters/clienthelp_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "platform/session.h"
#include "platform/window_registry.h"
#include "masters/account_fixes_window.h"
#include "masters/account_pickers_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The item data role that marks a main group. Sub-group items never get it, so reading it from
// them gives an invalid QVariant, which converts to false.
constexpr int kMainRole = Qt::UserRole + 1;

QTreeWidget* groupTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName("TreeView1");
    tree->setHeaderHidden(true);
    tree->setMinimumSize(twips(4500), twips(5000));
    return tree;
}


}  // namespace


// Replaces the whole tree. clear() deletes the old items, so a node pointer kept from before a
// refill would dangle; the windows therefore remember a clicked node by its text. Main groups
// carry an explicit mark because one without sub-groups has no children to tell it by.
void fillGroupTree(QTreeWidget* tree, const std::vector<MainGroupNode>& groups) {
    tree->clear();
    for (const MainGroupNode& g : groups) {
        auto* main = new QTreeWidgetItem(tree, QStringList{g.description});
        main->setData(0, kMainRole, true);
        for (const QString& sub : g.subGroups) new QTreeWidgetItem(main, QStringList{sub});
    }
}

// A null node counts as not main, so callers that need to tell the two apart must test for null
// themselves.
bool isMainGroupNode(const QTreeWidgetItem* node) { return node && node->data(0, kMainRole).toBool(); }

// --- groupmst ---

groupmst::groupmst(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("groupmst");
    setWindowTitle("Account Group");

    TreeView1 = groupTree(this);
    auto* frame = new QGroupBox("Add Group", this);
    frame->setObjectName("Frame1");
    Option1 = new QRadioButton("Sub Group", frame);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Main Group", frame);
    Option2->setObjectName("Option2");
    Option2->setEnabled(false);  // main groups come with the company: none is added here
    Option1->setChecked(true);
    auto* options = new QHBoxLayout(frame);
    options->addWidget(Option1);
    options->addWidget(Option2);

    Label1 = plainLabel(this, "Label1", "Sub Group Name");
    // GROUPDES and the rights tables that copy it hold 35 characters.
    Text2 = textBox(this, "Text2", kGroupDescriptionLength);
    Label2 = plainLabel(this, "Label2");
    Text1 = textBox(this, "Text1");
    // Filled by a click on the tree and cleared after Add or Delete. While it is empty both
    // commands do nothing, so each of them needs a fresh click first.
    Text1->setReadOnly(true);
    auto* Command1 = captionButton(this, "Command1", "&Add");
    auto* Command2 = captionButton(this, "Command2", "&Delete");
    auto* Command3 = captionButton(this, "Command3", "&Exit");

    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    right->addWidget(Label1);
    right->addWidget(Text2);
    right->addWidget(Label2);
    right->addWidget(Text1);
    for (QPushButton* b : {Command1, Command2, Command3}) right->addWidget(b);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(right);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
    connect(Command1, &QPushButton::clicked, this, &groupmst::Add);
    connect(Command2, &QPushButton::clicked, this, &groupmst::Delete);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
    // Comes last because it fills the tree created above.
    showgroup();
}

void groupmst::showgroup() {
    // The groups are read before fillGroupTree() clears anything, so a failed query leaves the old
    // tree standing.
    RunShowingDbError(s_, [this] { fillGroupTree(TreeView1, AccountGroupTree(s_)); });
}

void groupmst::nodeClicked(QTreeWidgetItem* node) {
    if (!node) return;
    Text1->setText(node->text(0));
    selected_ = node->text(0);
    selectedIsMain_ = isMainGroupNode(node);
    Label2->setText(selectedIsMain_ ? "Main Group" : "Sub Group");
    // A click on a main group leaves selectedMain_ at its earlier value. That does no harm, since
    // DeleteSubGroup() refuses a main selection before it looks at the main group's name.
    if (!selectedIsMain_ && node->parent()) selectedMain_ = node->parent()->text(0);
}

// The name passed in may be that of a clicked sub-group. AddSubGroup() searches the main rows
// alone, so such a name normally gives NotMainGroup, nothing is written and the tree is not read
// again.
void groupmst::addsub(const QString& mainGroup) {
    bool added = false;
    RunShowingDbError(s_, [&] { added = AddSubGroup(s_, mainGroup, Text2->text()) == AddSubGroupResult::Added; });
    if (added) showgroup();
}

void groupmst::delgroup(const QString& subGroup) {
    DeleteSubGroupResult result = DeleteSubGroupResult::InUse;
    if (!RunShowingDbError(s_, [&] { result = DeleteSubGroup(s_, selectedIsMain_, selectedMain_, subGroup); }))
        return;
    // NotSubGroup also comes back when the delete matched no row, as when another workstation
    // removed the sub-group first; the tree is then out of date and is read again. InUse means the
    // sub-group's row was left alone.
    if (result != DeleteSubGroupResult::InUse) showgroup();
}

void groupmst::Add() {
    if (Text1->text().isEmpty() || Text2->text().isEmpty()) return;
    // selected_ outlives the clearing of Text1 below, which is why the test above looks at Text1
    // and not at selected_.
    addsub(selected_);
    Text1->clear();
    Text2->clear();
}

void groupmst::Delete() {
    if (Text1->text().isEmpty()) return;
    delgroup(selected_);
    Text1->clear();
}

// --- grouphelp ---

grouphelp::grouphelp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("grouphelp");
    setWindowTitle("Account Group");

    TreeView1 = groupTree(this);
    auto* label = plainLabel(this, "Label2", "Group");
    Text1 = textBox(this, "Text1");
    Text1->setReadOnly(true);
    auto* Command1 = captionButton(this, "Command1", "&Select");
    auto* Command3 = captionButton(this, "Command3", "&Exit");

    auto* right = new QVBoxLayout;
    right->addWidget(label);
    right->addWidget(Text1);
    right->addWidget(Command1);
    right->addWidget(Command3);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(right);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
    connect(Command1, &QPushButton::clicked, this, &grouphelp::Select);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
    showgroup();
}

// The picker lives on the stack, so its results are copied out once runModal() has returned and
// before it is destroyed.
GroupChoice grouphelp::pick(Session& s, QWidget* parent) {
    grouphelp picker(s, parent);
    s.ui().runModal(picker);
    return {picker.Groupcd, picker.maingp};
}

void grouphelp::showgroup() {
    RunShowingDbError(s_, [this] { fillGroupTree(TreeView1, AccountGroupTree(s_)); });
}

void grouphelp::nodeClicked(QTreeWidgetItem* node) {
    if (!node) return;
    Text1->setText(node->text(0));
    clicked_ = true;
    clickedMain_ = isMainGroupNode(node);
    // The main group is taken at the click, while Groupcd waits for Select. For a sub-group the
    // parent item supplies the name.
    if (!clickedMain_ && node->parent()) maingp = node->parent()->text(0);
}

void grouphelp::Select() {
    // With nothing clicked yet this test passes, and the picker closes with an empty Groupcd.
    if (clicked_ && clickedMain_) {
        s_.ui().message("Main Group Can't Be Selected", "Message", MsgIcon::Information);
        return;
    }
    // Despite its name, Groupcd receives the description shown in the tree, which is how PARTYMST
    // names a sub-group in GROUPLEVEL1.
    Groupcd = Text1->text();
    accept();
}

// --- acgrouptransfer ---

namespace {

std::vector<MasterField> transferFields() {
    using K = FieldKind;
    // Text1 is the key; Text2 to Text4 show what the account holds now. Text5 and Text6 have no
    // column because they hold the choice of a new group, and being read-only they are filled
    // through NewGroup().
    return {
        {.caption = "Account Code", .control = "Text1", .column = "PARTYMST.PAR_CODE", .width = 10,
         .letters = LetterCase::Upper, .key = true},
        {.caption = "", .control = "Text2", .column = "PARTYMST.PAR_NAME", .kind = K::Text, .width = 50,
         .readOnly = true,
         .besidePrevious = true},
        {.caption = "Existing Group", .control = "Text3", .column = "PARTYMST.GROUPCODE", .width = 35,
         .readOnly = true},
        {.caption = "", .control = "Text4", .column = "PARTYMST.GROUPLEVEL1", .width = 35, .readOnly = true,
         .besidePrevious = true},
        {.caption = "New Group", .control = "Text5", .readOnly = true},
        {.caption = "", .control = "Text6", .readOnly = true, .besidePrevious = true},
    };
}

}  // namespace

acgrouptransfer::acgrouptransfer(Session& s, QWidget* parent)
    : MasterForm(s, "acgrouptransfer", "Account Group Transfer", transferFields(), parent) {
    addCommand({.control = "Command1", .tip = "Client Help", .picture = QStyle::SP_FileDialogContentsView,
                .key = Qt::Key_F3, .menuText = "Client Help", .besideField = "Text1"},
               [this] { ClientHelp(); });
    addCommand({.control = "Command2", .tip = "Group Help", .picture = QStyle::SP_FileDialogContentsView,
                .besideField = "Text5"},
               [this] { NewGroup(); });
    addCommand({.control = "Command3", .caption = "Proceed(F9)", .key = Qt::Key_F9, .menuText = "Proceed"},
               [this] { Proceed(); });
    addCommand({.control = "Command4", .caption = "Refresh(F2)", .key = Qt::Key_F2, .menuText = "Refresh"},
               [this] { Refresh(); });
    addExit({.control = "Command5", .caption = "Exit(Esc)", .menuText = "Exit"});
    // The argument is ignored: codeLeft() reads the code from Text1 itself.
    setLookUp([this](const QString&) { codeLeft(); });
}

void acgrouptransfer::showgroup() {
    if (text("Text1").isEmpty()) return;
    const std::optional<AccountGroups> g = LoadAccountGroups(session(), text("Text1"));
    // An unknown code returns before any box is touched.
    if (!g) return;
    if (g->main) setText("Text3", *g->main);
    if (g->sub) setText("Text4", *g->sub);
}

void acgrouptransfer::codeLeft() {
    const QString code = text("Text1");
    // Name and groups are looked up only for a code PartyExists() accepts; a blank or unknown one
    // leaves the other boxes as they are.
    if (code.isEmpty() || !PartyExists(session(), code)) return;
    setText("Text2", GetPartyName(session(), code));
    showgroup();
}

void acgrouptransfer::ClientHelp() {
    const std::optional<ClientChoice> choice = PickClient(session(), this);
    if (!choice) return;
    // The picker already supplies the name, so this path skips the lookups of codeLeft() and reads
    // just the groups.
    setText("Text1", choice->v_client);
    setText("Text2", choice->v_clname);
    showgroup();
}

void acgrouptransfer::NewGroup() {
    setText("Text5", {});
    const GroupChoice choice = grouphelp::pick(session(), this);
    // Choosing sub-group B under main group A puts A in Text5 and B in Text6, the order in which
    // Proceed() passes them on.
    setText("Text5", choice.maingp);
    setText("Text6", choice.Groupcd);
}

void acgrouptransfer::Proceed() {
    // The sub-group in Text6 may be empty: TransferAccountGroup() then skips its sub-group check
    // and moves the account to the main group alone. After a refusal the boxes keep their text, so
    // the user can correct the entry and try again.
    if (text("Text1").isEmpty() || text("Text5").isEmpty()) return;
    if (TransferAccountGroup(session(), text("Text1"), text("Text5"), text("Text6")) == TransferResult::Transferred)
        Refresh();
}

void acgrouptransfer::Refresh() {
    // Running over the declared fields means that a box added to transferFields() is cleared too.
    for (const MasterField& f : fields()) setText(f.control, {});
}

// --- the group-rights windows ---

GroupRightsWindow::GroupRightsWindow(Session& s, GroupRightsKind kind, std::function<QString()> loginName,
                                     QWidget* parent)
    : QDialog(parent), s_(s), kind_(kind), loginName_(std::move(loginName)) {
    Grid1 = new QTableWidget(this);
    Grid1->setObjectName("Grid1");
    // Column 1 holds the tick, 2 the group code and 3 the description; column 0 stays empty.
    // fill(), isTicked(), setTicked(), selectAll() and Save() use these numbers directly, so
    // moving a column means changing them together.
    Grid1->setColumnCount(4);
    Grid1->setHorizontalHeaderLabels({"", "", "Group Code", "Group Description"});
    Grid1->verticalHeader()->hide();
    Grid1->setColumnWidth(0, twips(200));
    Grid1->setColumnWidth(1, twips(400));
    Grid1->setColumnWidth(3, twips(4000));
    // This stops typing into the cells. The tick boxes still react to the mouse, since they depend
    // on the item's checkable flag and not on an editor.
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Check1 = new QCheckBox("Select All", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", kind == GroupRightsKind::Voucher ? "Save" : "Save(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");

    auto* layout = new QVBoxLayout(this);
    if (kind == GroupRightsKind::OpeningBalance) {
        // The actions come back in the order of this list, so index 0 is Save and 1 is Exit. Exit
        // has no shortcut here; QDialog itself rejects on Esc.
        const OptionsMenu menu = addOptionsMenu(this, layout, {{"Save", Qt::Key_F9}, {"Exit", {}}});
        connect(menu.actions[0], &QAction::triggered, this, &GroupRightsWindow::Save);
        connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);
    }
    layout->addWidget(Grid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Check1);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    resize(twips(7500), twips(6000));

    connect(Check1, &QCheckBox::toggled, this, &GroupRightsWindow::selectAll);
    connect(Command1, &QPushButton::clicked, this, &GroupRightsWindow::Save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

void GroupRightsWindow::fill() {
    std::vector<GroupRight> rights;
    // The login name is asked for at each load and again at each save, not stored. If the read
    // fails, the grid is left as it was.
    if (!RunShowingDbError(s_, [&] { rights = LoadGroupRights(s_, kind_, loginName_()); })) return;
    const int count = static_cast<int>(rights.size());
    // One empty row always follows the last group once the groups fill the starting rows.
    Grid1->setRowCount(count < kStartingRows ? kStartingRows : count + 1);
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Rows past the last group are padding: the test on count keeps the index inside the
        // vector, and they get an unticked box with empty texts.
        tick->setCheckState(r < count && rights[r].ticked ? Qt::Checked : Qt::Unchecked);
        Grid1->setItem(r, 1, tick);
        setCell(Grid1, r, 2, r < count ? rights[r].groupCode : QString());
        setCell(Grid1, r, 3, r < count ? rights[r].description : QString());
    }
}

bool GroupRightsWindow::isTicked(int row) const {
    const QTableWidgetItem* tick = Grid1->item(row, 1);
    return tick && tick->checkState() == Qt::Checked;
}

void GroupRightsWindow::setTicked(int row, bool ticked) {
    if (QTableWidgetItem* tick = Grid1->item(row, 1)) tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void GroupRightsWindow::selectAll(bool ticked) {
    // Padding rows have no code and are passed over. Ticking and then unticking the box leaves no
    // group ticked; it does not bring back the ticks that were loaded.
    for (int r = 0; r < Grid1->rowCount(); ++r)
        if (!cellText(Grid1, r, 2).isEmpty()) setTicked(r, ticked);
}

void GroupRightsWindow::Save() {
    std::vector<GroupRight> rights;
    // The whole grid is sent, because SaveGroupRights() replaces the user's stored rows and a
    // ticked group left out would lose its right. It drops unticked and codeless rows itself:
    // three groups with two ticked, plus padding, store two rows.
    for (int r = 0; r < Grid1->rowCount(); ++r)
        rights.push_back({cellText(Grid1, r, 2), cellText(Grid1, r, 3), isTicked(r)});
    SaveRightsResult result = SaveRightsResult::BlankUser;
    if (!RunShowingDbError(s_, [&] { result = SaveGroupRights(s_, kind_, loginName_(), rights); })) return;
    // A blank user or one who is no administrator keeps the window open with the ticks as set.
    if (result == SaveRightsResult::Saved) accept();
}

// The Voucher kind ties this window to VOUUSERFILE and leaves out the options menu, so Save has no
// F9 shortcut here.
GroupHelpNew::GroupHelpNew(Session& s, std::function<QString()> loginName, QWidget* parent)
    : GroupRightsWindow(s, GroupRightsKind::Voucher, std::move(loginName), parent) {
    setObjectName("GroupHelpNew");
    setWindowTitle("Group Help");
}

// The OpeningBalance kind works on OPBALUSERFILE and brings the options menu with F9 for Save. The
// base constructor already fills the grid, so the kind and the login callback must be passed to it
// and cannot be set afterwards.
GroupHelp_Opbal::GroupHelp_Opbal(Session& s, std::function<QString()> loginName, QWidget* parent)
    : GroupRightsWindow(s, GroupRightsKind::OpeningBalance, std::move(loginName), parent) {
    setObjectName("GroupHelp_Opbal");
    setWindowTitle("Active Balance Sheet Heads for Opening Balance");
}

}  // namespace tarvex
