#pragma once

#include "platform/report/report_layout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Client Net": each client's net open quantity per symbol and expiry on a date. The work is in
// positions/client_net_position.h.
class frmclientnetpos : public QDialog {
    Q_OBJECT
public:
    explicit frmclientnetpos(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QDateEdit* DTP1;
    QLineEdit *Text4, *Text6;
    QCheckBox* Check1;
    QPushButton *Command1, *Command5, *Command2, *Command3, *Command6, *Command4;

    void view();
    // The report to report.txt, then "File Exported Successfully"; false when it failed.
    bool exportText();
    void dosPrint();

private:
    bool build();

    Session& s_;
    report::Report report_;
};

}  // namespace tarvex
