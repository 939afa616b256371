#pragma once

#include "billing/bill_summary.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class DateBox;
class EditGrid;
class Session;

// "Bill Summary": an exchange's bills of a period added up per client, in the grid with a total line, as one of
// two layouts viewed, printed or exported as text, and the grid as a workbook.
class fosumm : public QDialog {
    Q_OBJECT
public:
    explicit fosumm(Session& s, QWidget* parent = nullptr);

    DateBox *Text1 = nullptr, *Text3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr, *Option4 = nullptr, *Option5 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command9 = nullptr;
    EditGrid* Grid1 = nullptr;

    billing::BillSummaryInputs inputs() const;
    QString showfosumm_show() const;
    // The chosen layout over a fresh run of the summary; kept as that layout's report. Throws what the
    // database throws.
    report::Report showfosumm();
    void ShowGridTotal();
    // The chosen layout as text in the program folder's report.txt.
    void fosumm_export();

    void Show();
    void View();
    void DosPrint();
    void Export();
    void exportSheet();
    // The workbook "X&LS" writes.
    static QString sheetPath();

private:
    // The date boxes taken as leaving them would take them; false after the box's refusal.
    bool datesRead();
    void clientHelp();

    Session& s_;
    std::optional<report::Report> fobillsumm_, fobillsumm_new_;
    int dataRows_ = 0;
};

}  // namespace tarvex
