#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Margin File Import": the exchange's clearing margin file of a trade date into the margin table.
class frmmargin : public QDialog {
    Q_OBJECT
public:
    explicit frmmargin(Session& s, QWidget* parent = nullptr);

    // "&Proceed(F9)".
    void Proceed();
    // Text3 gets the default file of the exchange and the date; other exchanges leave it as it is.
    void SetImpPath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void leaveTradeDate();
    void browse();

    Session& s_;
    QComboBox *Combo1, *Combo2;
    QLineEdit *Text1, *Text2, *Text3, *Text4;
    QCheckBox* Check1;
    QLabel* Label8;
    QPushButton *Command1, *Command2, *Command3;
};

}  // namespace tarvex
