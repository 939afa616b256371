#pragma once

#include "masters/sub_branches.h"

#include <QDialog>
#include <QString>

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

// "Sub Branch Help ": picks a sub-branch of the branch in `branch`; the choice is left in SubBranch.
class subbranchhelp : public QDialog {
    Q_OBJECT
public:
    explicit subbranchhelp(Session& s, QWidget* parent = nullptr);

    // Both outlive the window while the program runs: a caller that sets no branch gets the last one set.
    static inline QString branch;
    static inline QString SubBranch;

    void fillList();
    // Takes the code of the row and closes.
    void chooseRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    QLineEdit* Text1;
    QTableWidget* grid;
    QPushButton* Command1;
};

}  // namespace tarvex
