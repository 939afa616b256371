#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;
class Transaction;

// "Message": the last step of a bill or option posting. The counts are read when the window is made; "OK" sets
// BILL_OK, "CANCEL" and any other way of closing leave it False.
class MessageFrm : public QDialog {
    Q_OBJECT
public:
    MessageFrm(const Session& s, const QString& tdate, const QString& exchange, const QString& billType,
               QWidget* parent = nullptr);

    // Puts the caller's trial difference (a number as text) into Text1, painted red unless it is zero to the
    // paisa. A text that is no number throws std::invalid_argument: the posting must not go on unjudged.
    void setTrialDifference(const QString& amount);
    bool trialDifferenceMarked() const { return trialMarked_; }

    const QString tdate;
    const QString EXCHANGE;
    const QString BillType;
    bool BILL_OK = false;

    QLineEdit* Text1;  // trial difference
    QLineEdit* Text2;  // bills of the day
    QLineEdit* Text3;  // brokerage not charged
    QLineEdit* Text4;  // service tax on brokerage not charged
    QLineEdit* Text5;  // transaction tax not charged
    QLineEdit* Text6;  // service tax on transaction tax not charged
    QLineEdit* Text7;  // stamp duty not charged
    QLineEdit* Text8;  // service tax on other charges not charged
    QLineEdit* Text9;  // clients with brought- and carried-forward positions only
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    bool trialMarked_ = false;
};

// Shows MessageFrm for the posting written in tx and commits tx when the user presses "OK". Returns BILL_OK;
// on False the caller's transaction rolls back when it leaves scope.
bool ConfirmBillPosting(Session& s, Transaction& tx, const QString& tdate, const QString& exchange,
                        const QString& billType, const QString& trialDifference);

// "Opeartion Status": a status box with a picture, two texts and OK and CANCEL.
class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr);

    QString v_status;  // "OK" or "Cancel" after a button; empty when closed another way

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Pic_OK;
    QLabel* Pic_Err;
    QLabel* Pic_Warn;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void finish(const QString& status);
};

// Bill posting's reminder that the day also has expiry trades: the warning picture, OK only.
void ShowExpiryTradesReminder(Session& s);

}  // namespace tarvex
