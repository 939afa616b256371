#pragma once

#include "accounts/financial_ledger.h"

#include <QDialog>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class ProgressFrame;
class Session;

// "Financial Ledger": the ledgers of a range of accounts over a period, listed account by account in the grid,
// shown in the report window, printed, written one file per account, mailed, or copied to a spreadsheet.
class COFINLED : public QDialog {
    Q_OBJECT
public:
    explicit COFINLED(Session& s, QWidget* parent = nullptr);

    // The grid's heading rows above the ledger.
    static constexpr int kHeadingRows = 4;
    enum GridColumn { RowHeading, Date, Narration, BillNo, Debit, Credit, Balance };

    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo5;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5, *Check6, *Check7;
    QPushButton *Command9, *OKButton, *Command2, *Command1, *Command3, *Picture1, *Command4, *CancelButton;
    QAction* mnuFullScreen;
    QTableWidget* Grid1;

    // The fields as the statement reads them.
    FinLedgerFields fields() const;
    LedgerStatement getqry() const;
    void GridHeader();
    // Both dates are filled; else the first empty date box gets the focus.
    bool Validate();
    // "Show": the grid of the fields as they stand.
    void Command9_Click();
    // The ledger report of the fields, kept in the window.
    void ShowFinancial();
    const std::optional<report::Report>& ledgerReport() const { return report_; }
    // "&View(F11)".
    void OKButton_Click();
    // The ledger of the fields into report.txt (no code) or "Finlgr_" code ".txt" of the program folder.
    void COMFINLED_EXPORT(const QString& code);
    // One account's ledger file in the export folder, as text or PDF.
    void COMFINLED_EXPORT1(const QString& code);
    void COMFINLED_EXPORT1_PDF(const QString& code);
    // "&Dos Print(F12)", "E&xport(F7)", "E-&Mail", the spreadsheet.
    void Command2_Click();
    void Command1_Click();
    void Command3_Click();
    void Picture1_Click();
    // "Client Help" (F3): the picked account becomes both ends of the range.
    void clientHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void load();
    void fillSubGroups();
    // A date box holding text that is no date is refused with "Invalid Date"; an empty one is let through.
    bool datesReadable();
    void fillGrid(const std::vector<FinLedgerGridRow>& rows, ProgressFrame& frame);
    void exportAccountFile(const QString& code, bool pdf);
    void showRunResult(const FinLedgerRun& run);
    void toggleFullScreen();

    Session& s_;
    QWidget* fieldsPanel_ = nullptr;
    bool marginBalanceOut_ = false;  // the company's setting, read when the window opens
    std::optional<report::Report> report_;
};

}  // namespace tarvex
