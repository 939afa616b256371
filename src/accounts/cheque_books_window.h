#pragma once

#include "accounts/cheque_books.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class EditGrid;
class Session;

// "Cheque Book Entry": registers a cheque book of a bank account as a range of numbers.
class ChqEntry : public QDialog {
    Q_OBJECT
public:
    explicit ChqEntry(Session& s, QWidget* parent = nullptr);
    QComboBox* Combo1;
    QLineEdit *Text3, *Text1, *Text2;
    QPushButton *Command1, *Command3, *Command2;
    void Save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
};

// "Cheque Book Detail": the leaves of one bank account, whose payee name and issue date the user may write.
class chqfile : public QDialog {
    Q_OBJECT
public:
    explicit chqfile(Session& s, QWidget* parent = nullptr);
    QComboBox* Combo1;
    QCheckBox* DTPicker1Ticked;  // the date picker's tick box: unticked, no date
    QDateEdit* DTPicker1;
    QLineEdit* Text1;
    QPushButton *Command1, *Command2, *Command3;
    EditGrid* Grid1;

    void View();
    void Save();
    // Every row passes the row checks; else the first failure is shown, the cursor put on its cell, and false.
    bool VALID_DATA();
    const QString& bankCode() const { return bankCode_; }

private:
    void lookUpBank();
    std::vector<ChequeLeafEdit> edits() const;
    Session& s_;
    QString bankCode_;
    std::vector<ChequeLeaf> shown_;
};

}  // namespace tarvex
