#pragma once

#include "common/master_form_window.h"
#include "masters/account_groups.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvex {

class Session;
class WindowRegistry;


// Shows the chart as a tree: a top-level node per main group, its sub-groups under it. A node knows whether it
// stands for a main group.
void fillGroupTree(QTreeWidget* tree, const std::vector<MainGroupNode>& groups);
bool isMainGroupNode(const QTreeWidgetItem* node);

// "Account Group": the tree of groups; adds a sub-group under a main group and deletes one no account uses.
class groupmst : public QDialog {
    Q_OBJECT
public:
    explicit groupmst(Session& s, QWidget* parent = nullptr);

    void showgroup();
    void addsub(const QString& mainGroup);
    void delgroup(const QString& subGroup);

    // A click on a node of the tree.
    void nodeClicked(QTreeWidgetItem* node);
    void Add();
    void Delete();

    QTreeWidget* TreeView1;
    QLineEdit* Text1;
    QLineEdit* Text2;

private:
    Session& s_;
    QLabel* Label1;
    QLabel* Label2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QString selected_;
    QString selectedMain_;
    bool selectedIsMain_ = false;
};

struct GroupChoice {
    QString Groupcd;  // the sub-group chosen with "&Select"; empty otherwise
    QString maingp;   // the main group of the sub-group clicked last
};

// "Account Group": picks a sub-group from the tree.
class grouphelp : public QDialog {
    Q_OBJECT
public:
    explicit grouphelp(Session& s, QWidget* parent = nullptr);

    // Shows the picker modally and hands back its members.
    static GroupChoice pick(Session& s, QWidget* parent = nullptr);

    void showgroup();
    void nodeClicked(QTreeWidgetItem* node);
    void Select();

    QString Groupcd;
    QString maingp;
    QTreeWidget* TreeView1;

private:
    Session& s_;
    QLineEdit* Text1;
    bool clicked_ = false;
    bool clickedMain_ = false;
};

// "Account Group Transfer": moves one account into another main group and sub-group.
class acgrouptransfer : public MasterForm {
    Q_OBJECT
public:
    explicit acgrouptransfer(Session& s, QWidget* parent = nullptr);

    void showgroup();
    void ClientHelp();
    void NewGroup();
    void Proceed();
    void Refresh();

private:
    void codeLeft();
};

// The users' group-rights windows: a tick per main group for the user in the opening window's "Login Name".
class GroupRightsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStartingRows = 14;  // data rows before the grid grows

    // loginName gives the text of "Login Name", read when the window opens and again when it saves.
    GroupRightsWindow(Session& s, GroupRightsKind kind, std::function<QString()> loginName, QWidget* parent);

    void Save();
    void selectAll(bool ticked);
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);

    QTableWidget* Grid1;
    QCheckBox* Check1;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void fill();

    Session& s_;
    GroupRightsKind kind_;
    std::function<QString()> loginName_;
};

// "Group Help": the groups whose accounts the user may put into vouchers.
class GroupHelpNew : public GroupRightsWindow {
    Q_OBJECT
public:
    GroupHelpNew(Session& s, std::function<QString()> loginName, QWidget* parent = nullptr);
};

// "Active Balance Sheet Heads for Opening Balance": the groups whose opening balances the user may set.
class GroupHelp_Opbal : public GroupRightsWindow {
    Q_OBJECT
public:
    GroupHelp_Opbal(Session& s, std::function<QString()> loginName, QWidget* parent = nullptr);
};

}  // namespace tarvex
