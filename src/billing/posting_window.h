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
class QTableWidget;

namespace tarvex {

class Session;

// The controls and run dialogs both posting windows share.
QDateEdit* datePicker(QWidget* parent, const QString& name);
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, bool checked);
QRadioButton* optionButton(QWidget* parent, const QString& name, const QString& caption);
// The repost question, the brokerage check and MessageFrm, which marks `tradeDateLabel` red on a trial difference.
billing::RunDialogs PostingDialogs(Session& s, QWidget* parent, QLabel* tradeDateLabel);

// "Bill Posting ( MTM+Expiry )": picks the exchange, bill type and dates and runs the day loop of the futures
// bill posting; also lists the day's accounts with a wrong branch or no settings row.
class posting : public QDialog {
    Q_OBJECT
public:
    explicit posting(Session& s, QWidget* parent = nullptr);
    ~posting() override;

    // The day loop ("Proceed(F9)").
    void Command5_Click();
    // Leaving the trade date: the date to follows it, the posting date is worked out again.
    void TradeDateLeft();
    // The master check ("Show").
    void Command4_Click();

    QString RunBillType = "DLYMTM";
    billing::BillPostingRun& run() { return *run_; }

    QComboBox* Combo1;
    QDateEdit *DTP1, *DTP2, *DTP3;
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    QLineEdit* Text1;
    QPushButton *Command2, *Command3, *Command4, *Command5;
    QCheckBox *Check1, *Check2, *Check3, *Check4;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QTableWidget* Grid1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    billing::RunDialogs dialogs();
    void chooseBillType(bool expiry);
    void clientHelp();
    void parameters();

    Session& s_;
    std::unique_ptr<billing::BillPostingRun> run_;
    int mtmDays_ = 0;
};

}  // namespace tarvex
