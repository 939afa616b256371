#pragma once

#include "billing/bill_posting.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Bill Posting ( Option+Expiry )": picks the exchange, option bill type and dates and runs the day loop of the
// option bill posting.
class Option_Posting : public QDialog {
    Q_OBJECT
public:
    explicit Option_Posting(Session& s, QWidget* parent = nullptr);
    ~Option_Posting() override;

    // The day loop ("Proceed(F9)").
    void Command4_Click();
    // Leaving the trade date: the date to follows it, the posting date is worked out again.
    void TradeDateLeft();
    // Leaving the exchange box: the posting date again, with the new exchange's mark-to-market days.
    void ExchangeLeft();

    QString RunBillType = "OPTDLY";
    billing::BillPostingRun& run() { return *run_; }

    QComboBox* Combo1;
    QDateEdit *DTP1, *DTP2, *DTP3;
    QRadioButton *Option1, *Option2;
    QLineEdit* Text1;
    QPushButton *Command2, *Command3, *Command4;
    QCheckBox *Check1, *Check2, *Check3;
    QLabel *Label1, *Label2, *Label3, *Label4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseBillType(bool expiry);
    void clientHelp();
    void postingDateAgain();

    Session& s_;
    std::unique_ptr<billing::BillPostingRun> run_;
};

}  // namespace tarvex
