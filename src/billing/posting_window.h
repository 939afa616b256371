#pragma once

#include "billing/bill_posting.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace tarvex {

class DateBox;
class Session;

// The repost question, the brokerage check and MessageFrm, which marks `tradeDateLabel` red on a trial difference.
billing::RunDialogs PostingDialogs(Session& s, QWidget* parent, QLabel* tradeDateLabel);

// What sets one posting window apart inside the frame both are built on. The names are the ones each window has
// always given its controls: other code finds the controls by them.
struct PostingLook {
    QString name;             // the window's objectName
    QString title;
    QString dailyCaption;     // Option1, the bill type posted day by day
    QString dailyBillType;    // the bill type Option1 stands for, which the window opens on
    QString ignoreCheckName;  // the "Ignore Brokerage Check" box
};

// The frame of both bill posting windows: the "&Options" menu, the "Bill Posting" group (exchange, bill type,
// dates, selective client, the switches of a run and its status), the Proceed(F9) and Exit(Esc) row, the state
// a window opens in and what it shows when a run ends. A window's own groups go between the "Bill Posting" group
// and the buttons, so its constructor adds them first, then calls addProceedAndExit and openOnToday.
class PostingFrame : public QDialog {
    Q_OBJECT
public:
    ~PostingFrame() override;

    // Leaving the trade date: the date to follows it, the posting date is worked out again.
    virtual void TradeDateLeft() = 0;

    QString RunBillType;
    billing::BillPostingRun& run() { return *run_; }

    QComboBox* Combo1;
    DateBox *DTP1, *DTP2, *DTP3;
    QRadioButton *Option1, *Option2;
    QLineEdit* Text1;
    QPushButton *Command2, *Command3;
    QCheckBox *Check1, *Check2;
    QLabel *Label1, *Label2, *Label3, *Label4;

protected:
    PostingFrame(Session& s, QWidget* parent, const PostingLook& look);

    // True when the three date boxes hold dates; else "Invalid Date", the first wrong box takes the focus.
    bool datesRead();

    // The button row, made after the window's own groups so that it also comes last in the tab order.
    QPushButton* addProceedAndExit(const QString& proceedName, const std::function<void()>& proceed);
    // Makes the run with the window's dialogs and status line, then opens on the session's exchange and today.
    void openOnToday(billing::RunDialogs dialogs, std::function<void(const QString&)> status);

    billing::BillPostingRequest requestOnScreen() const;
    // After the day loop: a run over several days leaves the dates on the last day it reached.
    void showOutcome(const billing::BillPostingRequest& request, const billing::DayLoopOutcome& outcome);

    bool eventFilter(QObject* watched, QEvent* event) override;

    Session& s_;
    std::unique_ptr<billing::BillPostingRun> run_;
    QMenuBar* menus_;
    QGroupBox* frame_;
    QVBoxLayout* column_;
    QCheckBox* ignoreBrokerageCheck_;

private:
    virtual void chooseBillType(bool expiry) = 0;
    void addMenus();
    void addPostingGroup(const PostingLook& look);
    void clientHelp();

    QAction* proceedAction_;
};

// "Bill Posting ( MTM+Expiry )": picks the exchange, bill type and dates and runs the day loop of the futures
// bill posting; also lists the day's accounts with a wrong branch or no settings row.
class posting : public PostingFrame {
    Q_OBJECT
public:
    explicit posting(Session& s, QWidget* parent = nullptr);
    ~posting() override;

    // The day loop ("Proceed(F9)").
    void Command5_Click();
    void TradeDateLeft() override;
    // The master check ("Show").
    void Command4_Click();

    QRadioButton *Option3, *Option4;
    QPushButton *Command4, *Command5;
    QCheckBox *Check3, *Check4;
    QTableWidget* Grid1;

private:
    billing::RunDialogs dialogs();
    void chooseBillType(bool expiry) override;
    void addMasterChecking();
    void parameters();

    int mtmDays_ = 0;
};

}  // namespace tarvex
