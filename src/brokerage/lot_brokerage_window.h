#pragma once

#include "brokerage/lot_brokerage.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {

class DateBox;
class Session;

// "Brok Calc": the lot scheme's brokerage over a range of dates.
class Lotbrokcal : public QDialog {
    Q_OBJECT
public:
    explicit Lotbrokcal(Session& s, QWidget* parent = nullptr);

    // "Proceed(F9)".
    void Proceed();
    // Prices one client's trades of one day (dd-mm-yyyy) of the exchange and range on the window, in a
    // transaction of its own; a failed check is shown.
    void brokcal(const QString& client, const QString& tradeDate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LotRequest request() const;
    void showRefusal(LotOutcome outcome);
    void leaveFromDate();
    void leaveClient();

    Session& s_;
    QComboBox* Combo1;
    DateBox *Text1, *Text2;
    QLineEdit* Text3;
    QLabel* Label1;
    QPushButton *Command1, *Command2;
};

}  // namespace tarvex
