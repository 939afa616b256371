#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Missing Cheque": the voucher lines in a range of cheque numbers, for the exchange of voucher entry.
class misscheque : public QDialog {
    Q_OBJECT
public:
    // The exchange is voucher entry's (Combo6 of the opener), read once here.
    misscheque(Session& s, QWidget* opener, QWidget* parent = nullptr);
    QLineEdit *Text1, *Text2;
    QPushButton *Command1, *Command2;
    QTableWidget* Grid1;
    void Show();
    const QString& exchange() const { return exchange_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    QString exchange_;
};

}  // namespace tarvex
