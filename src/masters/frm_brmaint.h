#pragma once

#include "masters/branches.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Branch Maintenance": enters, changes and deletes one branch at a time.
class brmaint : public QDialog {
    Q_OBJECT
public:
    explicit brmaint(Session& s, QWidget* parent = nullptr);

    // Shows the branch of the given code, or a cleared form for a new one; the code box keeps the code.
    void showbrdata(const QString& code);
    // Empties every field but the code and sets the lists to "N".
    void REF();

    void Save();
    void Delete();
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BranchForm readForm() const;
    void showForm(const BranchForm& form);
    QWidget* fieldWidget(BranchField field) const;
    void openPicker();
    void openSubBranches();

    Session& s_;
    QLineEdit* Text1;
    QPushButton* Command1;
    QLineEdit *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9;
    QComboBox* Combo1;
    QLineEdit *Text10, *Text11, *Text15, *Text14, *Text12, *Text16, *Text17;
    QComboBox* BRACOPENCHARGEYN;
    QLineEdit* BRACOPENCHARGE;
    QLineEdit* Text13;
    QLineEdit* STAMP_MAX;
    QComboBox *Combo2, *Combo3, *Combo4;
    QLineEdit* TxtPassword;
    QPushButton *Command2, *Command3, *Command4, *Command5, *Command6;
};

}  // namespace tarvex
