#pragma once

#include "accounts/agewise_list.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Agewise Debtor/Creditor List": the clients' balances by the age of their movements (Type I) or of their last
// entry (Type II).
class AgeDCListFrm2 : public QDialog {
    Q_OBJECT
public:
    explicit AgeDCListFrm2(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text1, *Text17;
    // Text2 to Text16: each range's from box then its to box; the eighth range has only its to box (Text16).
    std::array<QLineEdit*, 15> rangeBoxes{};
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    QPushButton *Command1, *Command2, *Command3, *Command4;

    AgeListFields fields() const;
    // Leaving "As On Date": normalised, then the ranges of a valid date written into the range boxes.
    void fillRanges();
    void View();
    void DosPrint();
    void Export();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    Session& s_;
};

}  // namespace tarvex
