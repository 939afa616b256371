#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Trade File Export": one exchange's trades of a period written in the exchange's own trade-file layout, the
// mirror rows and the brought and carried forward legs left out.
class TradeExp : public QDialog {
    Q_OBJECT
public:
    explicit TradeExp(Session& s, QWidget* parent = nullptr);

    void Export();

private:
    void layOut();
    void connectControls();
    void exchangeChosen();
    void refillUserIds();
    void pickClient();
    void pickFile();
    void showCount(long long written, bool now);

    Session& s_;
    QComboBox *Combo1, *Combo2;
    QDateEdit *DTP1, *DTP2;
    QLineEdit *Text2, *Text3, *Text4, *Text5, *Text6;
    QPushButton *Command1, *Command2, *Command3, *Command4;
    QElapsedTimer sinceRepaint_;
};

}  // namespace tarvex
