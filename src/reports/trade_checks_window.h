#pragma once

#include "common/master_form_window.h"
#include "reports/trade_checks.h"

#include <optional>

class QLabel;

namespace tarvex {

class EditGrid;
class Transaction;

// A locked grid of check rows: a hidden column 0, a narrow empty column 1 to click for the detail, then the cells.
EditGrid* AddCheckGrid(MasterForm& form, const QStringList& headings, const std::vector<int>& widths);
void ShowCheckRows(EditGrid* grid, const CheckRows& rows);
// "dd-mon-yyyy" as the checks write a date; invalid for any other text.
QDate CheckDate(const QString& text);

// "Trade Checking for Reconciliation": the trade dates of a range whose rows do not balance. Its list and every
// detail opened from it read one snapshot, taken by "&Show" and kept until the next one or the window closes.
class TrdRecon : public MasterForm {
    Q_OBJECT
public:
    explicit TrdRecon(Session& s, QWidget* parent = nullptr);
    ~TrdRecon() override;
    void Show();               // "&Show"
    void Drill(int row, int column);
    EditGrid* Grid1 = nullptr;

private:
    std::unique_ptr<Transaction> snapshot_;
};

// The three details: "Trade Checking On Date", "Trade Checking on Symbol", "Trade Checking (Symbol Detail)". The
// caller sets the members, then ShowTrades fills the grid.
class TrdRecon1 : public MasterForm {
    Q_OBJECT
public:
    explicit TrdRecon1(Session& s, QWidget* parent = nullptr);
    void ShowTrades(const QString& exchange, const QDate& tradeDate);
    void Drill(int row, int column);
    QString V_Exch;
    QDate tdate;
    EditGrid* Grid1 = nullptr;
};

class TrdRecon2 : public MasterForm {
    Q_OBJECT
public:
    explicit TrdRecon2(Session& s, QWidget* parent = nullptr);
    void ShowTrades(const QString& exchange, const QDate& tradeDate, const QString& symbol);
    void Drill(int row, int column);
    QString V_Exch, V_symbol;
    QDate tdate;
    EditGrid* Grid1 = nullptr;
};

class TrdRecon3 : public MasterForm {
    Q_OBJECT
public:
    explicit TrdRecon3(Session& s, QWidget* parent = nullptr);
    void ShowTrades(const QString& exchange, const QDate& tradeDate, const QString& symbol);
    QString V_Exch, V_symbol;
    QDate tdate;
    EditGrid* Grid1 = nullptr;
};

// "Trades Without Brokerage".
class WithoutBrok : public MasterForm {
    Q_OBJECT
public:
    explicit WithoutBrok(Session& s, QWidget* parent = nullptr);
    void Show();  // "&Show"
    EditGrid* Grid1 = nullptr;
};

}  // namespace tarvex
