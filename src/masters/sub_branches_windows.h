#pragma once

#include "common/pick_list_window.h"
#include "masters/sub_branches.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Sub Branch Detail": adds, changes and deletes the sub-branches of a branch.
class subbrmaint : public QDialog {
    Q_OBJECT
public:
    explicit subbrmaint(Session& s, QWidget* parent = nullptr);

    // Shows the sub-branch of the two code boxes; without one the boxes keep what they hold.
    void showbrdata();
    // Empties every box but "Branch Code" and sets "Enable" to "N".
    void REF();

    void Save();
    void Delete();
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SubBranchForm readForm() const;
    void showForm(const SubBranchForm& form);
    void openBranchPicker();
    void openSubBranchPicker();

    Session& s_;
    QLineEdit* Text1;
    QPushButton* Command1;
    QLineEdit* Text10;
    QPushButton* Command6;
    QLineEdit *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9, *Text11;
    QComboBox* Combo1;
    QPushButton *Command2, *Command3, *Command4, *Command5;
};

// "Sub Branch Help ": picks a sub-branch of a branch, listed by the beginning of its name.
class subbranchhelp : public PickList {
    Q_OBJECT
public:
    // An empty branch lists the sub-branches of every branch.
    explicit subbranchhelp(Session& s, QString branch = {}, QWidget* parent = nullptr);
    explicit subbranchhelp(Session& s, QWidget* parent) : subbranchhelp(s, {}, parent) {}

    // Runs the picker; a choice is also kept in s.picks.subbranchhelp.SubBranch, which callers show when the picker
    // was closed without one.
    static std::optional<QString> pick(Session& s, const QString& branch, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QString branch_;
};

}  // namespace tarvex
