/*
 * Shows one user's menu rights as a tree with three check boxes, and lets them be changed or
 * copied to another user. Choosing a user builds the tree, clicking a node loads its rights into
 * the boxes, and clicking a box stores all three at once through SECUPDATE, so there is no
 * separate save. selectedCaption_ links the last two steps. The copy controls share the window
 * with the tree, which shrinks while they are shown.
 */
#include "app/security_window.h"

#include "app/create_user_window.h"
#include "app/password_change_window.h"
#include "app/security.h"
#include "platform/session.h"
#include "platform/window_registry.h"
#include "common/error_reporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// A twip is 1/1440 inch, so at 96 dots per inch a pixel is 15 twips. The heights in this file are
// written in twips and divided by this.
constexpr int kTwipsPerPixel = 15;
constexpr int kKeyRole = Qt::UserRole;

QPushButton* securityPictureButton(QWidget* parent, const QString& name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // In a QDialog push buttons are auto-default, so Enter could press one of them while the user
    // is in a list. This turns that off.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* rightsBox(QWidget* parent, const QString& name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* userList(QWidget* parent, const QString& name, const QStringList& users) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(users);
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, so
    // currentText is empty until the user chooses and the checks for a blank user can work.
    c->setCurrentIndex(-1);
    return c;
}

// Builds the item and everything below it by recursion. Each parent item owns its children, and
// the caller must give the returned top item to a tree.
QTreeWidgetItem* treeItem(const MenuTreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    item->setData(0, kKeyRole, node.key);
    for (const MenuTreeNode& child : node.children) item->addChild(treeItem(child));
    return item;
}

}  // namespace

FrmSecurity::FrmSecurity(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmSecurity");
    setWindowTitle("Security");

    // One read serves all three user lists. If it fails, the error is shown and the window still
    // opens, with empty lists.
    QStringList users;
    try {
        users = SecurityUserIds(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    CmbUserID = userList(this, "CmbUserID", users);
    top->addWidget(CmbUserID, 1);
    Command3 = securityPictureButton(this, "Command3", "User", "Create User");
    CmdSecurityTransfer = securityPictureButton(this, "CmdSecurityTransfer", "Copy", "Copy Security");
    Command2 = securityPictureButton(this, "Command2", "Close", "Save Security");
    top->addWidget(Command3);
    top->addWidget(CmdSecurityTransfer);
    top->addWidget(Command2);
    layout->addLayout(top);

    copyControls_ = new QWidget(this);
    auto* copyLayout = new QHBoxLayout(copyControls_);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    CmbFrom = userList(copyControls_, "CmbFrom", users);
    CmbTo = userList(copyControls_, "CmbTo", users);
    CmdOk = securityPictureButton(copyControls_, "CmdOk", "OK", "Save Security");
    copyLayout->addWidget(new QLabel("From", copyControls_));
    copyLayout->addWidget(CmbFrom, 1);
    copyLayout->addWidget(new QLabel("To", copyControls_));
    copyLayout->addWidget(CmbTo, 1);
    copyLayout->addWidget(CmdOk);
    layout->addWidget(copyControls_);
    setCopyControlsVisible(false);

    auto* body = new QHBoxLayout;
    TrVw = new QTreeWidget(this);
    TrVw->setObjectName("TrVw");
    TrVw->setHeaderHidden(true);
    TrVw->hide();  // out of sight until a user is chosen
    body->addWidget(TrVw, 1);
    auto* privilege = new QGroupBox("Previledge", this);
    auto* privilegeLayout = new QVBoxLayout(privilege);
    ChkEditDel = rightsBox(privilege, "ChkEditDel", "Edit/ Del/ Add");
    ChkViewPrint = rightsBox(privilege, "ChkViewPrint", "View/ Print");
    ChkFullLock = rightsBox(privilege, "ChkFullLock", "Full Lock");
    privilegeLayout->addWidget(ChkEditDel);
    privilegeLayout->addWidget(ChkViewPrint);
    privilegeLayout->addWidget(ChkFullLock);
    privilegeLayout->addStretch();
    body->addWidget(privilege, 0, Qt::AlignTop);
    layout->addLayout(body);
    // 3255 twips make 217 pixels, the low starting height while the tree is hidden.
    resize(width(), 3255 / kTwipsPerPixel);

    // Connected after the lists are filled and set to -1, so building the window does not trigger
    // buildTree.
    connect(CmbUserID, &QComboBox::currentIndexChanged, this, [this] { buildTree(); });
    connect(TrVw, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });
    // clicked comes only from the user's own click, never from showing a row's rights.
    connect(ChkEditDel, &QCheckBox::clicked, this, [this] { boxClicked(int(RightsBox::EditDel)); });
    connect(ChkViewPrint, &QCheckBox::clicked, this, [this] { boxClicked(int(RightsBox::ViewPrint)); });
    connect(ChkFullLock, &QCheckBox::clicked, this, [this] { boxClicked(int(RightsBox::FullLock)); });
    connect(Command3, &QPushButton::clicked, this, &FrmSecurity::openUserWindow);
    connect(CmdSecurityTransfer, &QPushButton::clicked, this, &FrmSecurity::showCopyControls);
    connect(CmdOk, &QPushButton::clicked, this, &FrmSecurity::copySecurity);
    // Closing has nothing left to store, because each click on a box has already been written.
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
}

// Takes both heights in twips. The tree's height is fixed, so the layout cannot stretch it when
// the window grows; the width stays as it is.
void FrmSecurity::setHeights(int windowTwips, int treeTwips) {
    TrVw->setFixedHeight(treeTwips / kTwipsPerPixel);
    resize(width(), windowTwips / kTwipsPerPixel);
}

void FrmSecurity::buildTree() {
    // clear deletes the former user's items, so no pointer to one may be kept across this call.
    TrVw->clear();
    QTreeWidgetItem* root = treeItem(UserMenuTree(s_, CmbUserID->currentText()));
    TrVw->addTopLevelItem(root);
    // Only the root is opened: the bar's menus are visible at once, their items after the user
    // expands a menu.
    TrVw->expandItem(root);
    TrVw->show();
    // Choosing a user also leaves copy mode, and the heights go back to 439 pixels for the window
    // and 353 for the tree.
    setCopyControlsVisible(false);
    setHeights(6585, 5295);
}

void FrmSecurity::nodeClicked(QTreeWidgetItem* item) {
    if (!item) return;
    if (CmbUserID->currentText().trimmed().isEmpty()) {
        s_.ui().message("Select User");
        return;
    }
    // The caption is the node's displayed text, which is also what the MNUFILE rows are matched
    // by. It is set before the read, so it changes even when no row is found.
    selectedCaption_ = item->text(0);
    try {
        const std::optional<QString> stored = StoredRights(s_, CmbUserID->currentText(), selectedCaption_);
        if (!stored) return;  // the root, for one: the boxes keep what they show
        const RightsFlags rights = rightsFromText(*stored);
        ChkEditDel->setChecked(rights.editDel);
        ChkViewPrint->setChecked(rights.viewPrint);
        ChkFullLock->setChecked(rights.fullLock);
    } catch (const DbError&) {
        // Showing a row only reads; a failure leaves the boxes as they were.
    }
}

// box is a RightsBox passed as int. The boxes already include the click when they are read here,
// which is what rightsAfterClick expects, and the corrected state is put back before it is stored.
// setChecked does not emit clicked, so this does not call itself.
void FrmSecurity::boxClicked(int box) {
    const RightsFlags rights = rightsAfterClick(
        {ChkEditDel->isChecked(), ChkViewPrint->isChecked(), ChkFullLock->isChecked()}, RightsBox(box));
    ChkEditDel->setChecked(rights.editDel);
    ChkViewPrint->setChecked(rights.viewPrint);
    ChkFullLock->setChecked(rights.fullLock);
    SECUPDATE();
}

void FrmSecurity::SECUPDATE() {
    try {
        StoreMenuRights(s_, CmbUserID->currentText(), selectedCaption_,
                        {ChkEditDel->isChecked(), ChkViewPrint->isChecked(), ChkFullLock->isChecked()});
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// Only direct children are touched, because a combo box has inner widgets of its own, such as its
// popup list, whose visibility it manages itself. The container stays shown.
void FrmSecurity::setCopyControlsVisible(bool visible) {
    // Each control, so that a hidden one reads as hidden on its own; the labels go with them.
    for (QWidget* w : copyControls_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setVisible(visible);
}

void FrmSecurity::showCopyControls() {
    setCopyControlsVisible(true);
    // Makes room for the copy row: 289 pixels for the window and 137 for the tree.
    setHeights(4335, 2055);
}

void FrmSecurity::copySecurity() {
    // The controls are hidden before the copy starts, whatever its outcome. Their lists keep the
    // chosen users while hidden, so the texts can still be read below. The result is not needed,
    // since CopySecurity tells the user itself.
    setCopyControlsVisible(false);
    setHeights(6585, 5295);
    try {
        CopySecurity(s_, CmbFrom->currentText(), CmbTo->currentText());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void FrmSecurity::openUserWindow() {
    // The user window lives on the stack, so runModal must not return before it is closed.
    FrmCreateUser window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
