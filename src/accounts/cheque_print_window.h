#pragma once

#include "accounts/cheque_print.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Cheque Printing": the bank payment lines of a day, printed as cheques or transfer advices, and the bank's
// upload file.
class FrmChqPrint : public QDialog {
    Q_OBJECT
public:
    explicit FrmChqPrint(Session& s, QWidget* parent = nullptr);
    QComboBox *Combo2, *Combo1, *Combo3;
    QLineEdit *Text2, *Text3, *Text1, *Text4, *Text5, *Text6;
    QLabel *Label4, *Label5, *Label6;
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    QGroupBox* Frame1;
    QCheckBox *Check1, *Check3, *Check4, *Check2;
    QTableWidget* grid1;
    QPushButton *Command1, *Command2, *Command4, *Command3;

    // The grid's columns; the tick is column kPrint, the line's row id the hidden last one.
    enum Column { kCode, kName, kAmount, kChqNo, kPrint, kAcNo, kBank, kAltName, kIfsc, kBankAddress, kEmail, kRowId };

    void Show();
    void Print();
    void PrintNeftAdvice();
    void ExportNeftFile();
    void setTicked(int row, bool ticked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void printThrough(ChequeRoute route);
    ChequePrintRequest request(ChequeRoute route) const;
    std::vector<ChequeLine> tickedLines() const;
    void showBankName();
    Session& s_;
    std::vector<ChequeLine> lines_;
    QString linesDate_, linesBank_;  // the date and bank boxes as the lines were listed for them
    bool linesReprint_ = false;      // and whether they were listed to be printed again
};

}  // namespace tarvex
