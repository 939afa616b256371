#pragma once

#include "platform/report/report_layout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

namespace report {
class ReportViewer;
}

// "Client Net" (net position cum confirmation): each client's buys, sales and net per symbol and trade day, shown
// in the window's own viewer. The work is in positions/client_net_confirmation.h.
class frmclientnet : public QDialog {
    Q_OBJECT
public:
    explicit frmclientnet(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text2, *Text3, *Text4, *Text6;
    QRadioButton *Option1, *Option2;
    QCheckBox* Check1;
    QPushButton *Command1, *Command5, *Command2, *Command6, *Command3, *Command4;
    report::ReportViewer* crv;

    // "&View": false when the database refused the report (its error shown).
    bool view();
    // View, then report.txt without a message.
    bool exportText();
    void dosPrint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    report::Report report_;
};

}  // namespace tarvex
