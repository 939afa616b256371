#pragma once

#include "accounts/day_book.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tarvex::report {
class ReportViewer;
}

namespace tarvex {

class Session;

// "Day Book": one exchange's trade legs of one day, shown on the window, printed or exported.
class DayBookfrm : public QDialog {
    Q_OBJECT
public:
    explicit DayBookfrm(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;  // exchange
    QDateEdit* DTP1;
    QLineEdit* Text1;  // contract name
    QPushButton* Command5;  // "Contract Help"
    QCheckBox* Check1;      // "Include BF/CF"
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    report::ReportViewer* crv;

    DayBookOptions options() const;
    // Each builds the book of the choice in the window and shows it; false when it failed (already shown).
    bool ShowDayBook();
    void dosPrint();
    void exportBook();

private:
    void pickContract();

    Session& s_;
    report::Report shown_;
};

}  // namespace tarvex
