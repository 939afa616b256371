#pragma once

#include "accounts/voucher_import.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Voucher Import": a comma-separated journal file read into the grid, then saved as one unposted voucher.
class FrmVoucherImport : public QDialog {
    Q_OBJECT
public:
    explicit FrmVoucherImport(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;                       // exchange
    QLineEdit *Text5, *Text2, *Text3;        // entry date, file name, records imported
    QPushButton *Command1, *Command2, *Command4, *Command3;  // browse, import, post, exit
    QTableWidget* Grid1;

    void closimport();
    void postimport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    VoucherImportGrid grid_;
};

}  // namespace tarvex
