#pragma once

#include "accounts/client_fin_ledger.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Pending Cheques": one client's voucher lines still waiting for release, with their totals.
class Clfinled_PendChq : public QDialog {
    Q_OBJECT
public:
    explicit Clfinled_PendChq(Session& s, QWidget* parent = nullptr);

    QString str_code;
    QLineEdit *Text1, *Text2;
    QTableWidget* Grid1;
    QPushButton* Command1;

    // Lists the lines of str_code.
    void Listing();

private:
    Session& s_;
};

// "Client Financial Ledger": one account's ledger for a period, with a click through to the voucher or the
// bill behind a line.
class ClFinLed_New : public QDialog {
    Q_OBJECT
public:
    explicit ClFinLed_New(Session& s, QWidget* parent = nullptr);

    enum GridColumn { Date, Narration, Billno, ChequeNo, ValueDate, Debit, Credit, NetBal, RowId };

    QComboBox *Combo1, *Combo2, *Combo3;
    QLineEdit *Text1, *Text2, *Text11, *Text12, *Text13;
    QLineEdit *Text6, *Text15, *Text3, *Text4, *Text5, *Text7, *Text14, *Text16, *Text9, *Text8, *Text10;
    QLabel* Label17;
    QCheckBox *Check1, *Check2, *Check3;
    QPushButton *Command1, *Command2, *Command3, *Command6, *Command4, *Command5, *Command7, *Picture1;
    QTableWidget* Grid1;

    QString SelectionCode;
    bool MarginShown = true;

    // "&Show(F8)": checks the inputs and builds the ledger; voucher entry calls it after a drill-down's save.
    void Command2_Click();
    void ShowFin();
    void REF();
    // A click on a cell: the bill number's voucher or bill opens.
    void drill(int row, int column);
    void PendingCheques();
    // The ledger report as paginated text into the file; false when an input is missing (said first).
    bool FinExport(const QString& file);

    // The export grid's rows below its title and header rows, as the last Show left them.
    const std::vector<QStringList>& exportRows() const { return exportRows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void load();
    bool checkClient();
    bool inputsRead(bool showing);
    void clientHelp();
    void fillGrid(const ClientFinLedger& ledger);
    void exportToSpreadsheet();
    void exportLedger();
    void printLedger();

    Session& s_;
    std::vector<QStringList> exportRows_;
    QStringList shownFor_;  // code, name, first and last day of the lines in exportRows_
};

}  // namespace tarvex
