#pragma once

#include "accounts/voucher_edit.h"
#include "accounts/vouchers.h"
#include "platform/edit_grid.h"

#include <QDialog>

#include <set>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Voucher Entry": one bank, cash or journal voucher on screen, its lines in a grid, saved as a new voucher.
// Shown modeless; every opener shares the one window.
class Vou_Entry : public QDialog {
    Q_OBJECT
public:
    explicit Vou_Entry(Session& s, QWidget* parent = nullptr);

    // Grid columns (the row numbers are the grid's own header).
    enum GridColumn { Code, AccountName, Narration, BankAc, Cheque, Debit, Credit, RowId, RowId2, RealDate };

    QString EntryMode = "SAVE";
    QString BankCashCode;
    long long LastChequeNo = 0;
    QString PrevNarration;
    bool DrillFromFin = false;

    QComboBox *Combo6, *Combo1, *Combo3, *Combo2, *Combo4, *Combo5;
    QLineEdit *Text6, *Text1, *Text2, *Text3, *Text4, *Text5, *Text9, *Text10, *Text7, *Text8, *Text11;
    QCheckBox *Check1, *Check4, *Check5, *Check2, *Check3;
    QRadioButton *Option1, *Option2;
    QPushButton *Command1, *Command5, *Command3, *Command2, *Command4, *Command6;
    QLabel* Label13;
    EditGrid* Grid1;
    QAction* m_VouLog = nullptr;

    void Save();
    void REF();
    void Refresh();
    void DeleteRow();
    void PastePrevNarration();
    void totaldrcr();
    void setdateformat(QLineEdit* box);
    void voucherTypeChanged();
    void bankCashChosen();
    void pickBankAccount();
    // F3: the client picker's choice into the active line.
    void clientHelp();
    // Fills the window with a stored voucher for change (the voucher search and the client ledger call it).
    void vouedit(const QString& kind, long long controlNo, const QString& voucherDate, const QString& voucherNo,
                 bool posted, const QString& exchange);
    // "Delete Voucher": the active grid row of a new voucher, the whole loaded voucher in change mode.
    void DeleteVoucherAction();

    // The grid's lines as the save reads them.
    std::vector<VoucherLine> lines() const;
    // The cell-leave rules: the cell the cursor goes to when it leaves (column, row) for (toColumn, toRow).
    void leaveCell(int column, int row, int toColumn, int toRow);
    void leaveCell(EditGrid::CellMove& move);
    bool rowLocked(int row) const { return !unlockedRows_.count(row); }

signals:
    // A voucher opened from the client ledger was saved: the ledger rebuilds itself.
    void savedFromLedger();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void open();
    void resetGrid(int rows);
    void applyLocks();
    void unlockRow(int row);
    // Appends rows, locked, up to that many.
    void growTo(int rows);
    void moveTo(int column, int row, bool edit = true);
    QString cell(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void codeLeft(int row);
    void chequeSuggestion(int row);
    void amountChanged(int row, int column);
    void bankAccountPicked(int row);
    void openRegistered(const QString& windowName);
    void resizeColumns();
    // The loaded voucher's control number; a box that holds no whole number is refused with a message.
    std::optional<long long> loadedControlNo();
    VoucherChange changeOf(const VoucherForm& form, long long controlNo) const;
    void showLoaded(const LoadedVoucher& v);

    Session& s_;
    QStringList narrations_;
    std::set<int> unlockedRows_;
    bool debitLocked_ = false;
    bool creditLocked_ = false;
    bool moving_ = false;
    // The date and exchange a loaded voucher came with: a change is tested against their lock too.
    QString loadedDate_;
    QString loadedExchange_;
    QString loadedVoucherNo_;
    QString loadedRows_;
};

}  // namespace tarvex
