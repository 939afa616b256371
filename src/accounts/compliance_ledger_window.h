#pragma once

#include "accounts/compliance_ledger.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Compliance Ledger": each client's ledger balance beside the margin asked of it, day by day, with the shortfall.
// "Calculate(F9)" stores the rows, "Show(F8)" reads them back into the grid, "Export" writes the grid.
class Compliance_ledger : public QDialog {
    Q_OBJECT
public:
    explicit Compliance_ledger(Session& s, QWidget* parent = nullptr);

    QLineEdit* Text1;  // "Date From", dd-mm-yyyy
    QLineEdit* Text2;  // "To Date"
    QComboBox* Combo1;  // exchange, then "ALL"
    QLineEdit* Text3;  // client code
    QPushButton* Command6;  // "Client Help"
    QCheckBox* Check1;  // "ClientWise Ledger"
    QCheckBox* Check2;  // "DateWise Ledger"
    QPushButton* Command3;  // "Calculate(F9)"
    QPushButton* Command1;  // "Show(F8)"
    QPushButton* Command4;  // "Export"
    QPushButton* Command2;  // "Exit(Esc)"
    QLabel* Label4;  // progress
    QTableWidget* Grid1;

    ComplianceSelection selection() const;
    void Calculate();
    void Show();
    void Export();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leaveDate(QLineEdit* box);
    void leaveClient();
    void pickClient();
    bool datesValid();
    void fillGrid(const std::vector<ComplianceRow>& rows);

    Session& s_;
};

}  // namespace tarvex
