#pragma once

#include "platform/report/report_layout.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvex {

class Session;

namespace report {
class ReportViewer;
}

// "Brokerage List": the slabs of an exchange's accounts as a list or as the report Cl_Brok, with its Dos Print;
// a row chosen in the list hands its account code to the caller in v_client.
class BrokHelp : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString v_client MEMBER v_client)
public:
    explicit BrokHelp(Session& s, QWidget* parent = nullptr);

    // The list for the code beginning, exchange and branch.
    void SHOWGRID();
    // The report for the exchange and branch, shown in the window's viewer.
    void ShowBrok();

    QString v_client;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChosenView();
    void dosPrint();
    void choose(int row, int column);

    Session& s_;
    QLineEdit* Text1;
    QPushButton *Command1, *Command2, *Command4, *Command3;
    QComboBox *Combo1, *Combo2;
    QRadioButton *Option1, *Option2;
    QTableWidget* Grid1;
    report::ReportViewer* crv;
    std::optional<report::Report> shown_;
};

}  // namespace tarvex
