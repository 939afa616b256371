#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// The earlier "Voucher Release": releases every unposted line of one date, type and exchange at once.
class Vourel : public QDialog {
    Q_OBJECT
public:
    explicit Vourel(Session& s, QWidget* parent = nullptr);

    QComboBox *Combo1, *Combo2;  // exchange, voucher type
    QLineEdit *Text1, *Text2;    // voucher date, voucher no (never filled)
    QCheckBox* Check1;           // "All Vouchers"
    QPushButton *Command1, *Command2, *Command3;  // show, release, exit
    QTableWidget* Grid1;

    void show_vou();
    void Release();
    void pick(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emptyGrid();

    Session& s_;
};

}  // namespace tarvex
