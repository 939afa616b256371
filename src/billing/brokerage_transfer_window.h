#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace tarvex {

class Session;

// "Brokerage Account Posting": the billed brokerage of a range of days moved to the brokerage account. The work
// is in billing/brokerage_transfer.h.
class BrokAcPost : public QDialog {
    Q_OBJECT
public:
    explicit BrokAcPost(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QDateEdit *DTP1, *DTP2;
    QCheckBox* Check1;
    QPushButton *Command1, *Command2;
    QLabel* Label4;

    // "&Proceed".
    void Proceed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
};

}  // namespace tarvex
