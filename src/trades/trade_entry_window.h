#pragma once

#include "platform/edit_grid.h"
#include "trades/import_run.h"
#include "trades/trade_entry.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Trade Entry/Edit": a day's unbilled trades of one exchange in an editable grid, saved in one transaction.
class tradedit : public QDialog {
    Q_OBJECT
public:
    explicit tradedit(Session& s, QWidget* parent = nullptr);

    void setBrokeragePricer(trades::BrokeragePricer pricer) { pricer_ = std::move(pricer); }

    void LoadDayTrades();  // "Show/Add(F8)"
    void Save();           // "Save(F9)"
    void DeleteRow();      // "Delete(Ctrl+D)"
    void Update();         // "&Update"
    void REF();
    void Refresh();        // "Refresh(F2)": REF and the deletion list emptied
    void BrokRecal(int row);
    void DupTrades();

    EditGrid* grid() const { return Grid1; }
    // The grid's data rows, the entry row left out.
    std::vector<trades::EntryRow> dataRows() const;
    // Why a listed row would be refused by a save, as the grid shows it on the row; empty when it passes.
    QString rowMark(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QDate> tradeDate();
    void leaveCell(EditGrid::CellMove& move);
    void cellChanged(int row, int column);
    void showTotals();
    void showTerminalIds(int row);
    std::optional<QString> pickContract(bool withExchange);
    void pickClientInto(int row);
    void pickContractInto(int row);
    QString contractMultiplier(const QString& contract);
    const trades::DayBrokerage& dayBrokerage();
    void resetGrid();
    void markRow(int row, const QString& reason);

    Session& s_;
    trades::BrokeragePricer pricer_;
    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo5, *Combo6, *Combo7;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9, *Text11, *Text12, *Text13;
    QCheckBox *Check1, *Check2, *Check3;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command10;
    EditGrid* Grid1;
    QString LastContract;
    bool gridFocused_ = false;
    bool filling_ = false;
    std::optional<trades::DayBrokerage> brokerage_;
    QString brokerageKey_;
};

// "Duplicates Trades": the day's legs whose trade and order numbers occur more than once.
class Dup_Trades : public QDialog {
    Q_OBJECT
public:
    explicit Dup_Trades(Session& s, QWidget* parent = nullptr);
    void Show();  // "Show(F8)"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    QComboBox* Combo1;
    QLineEdit* Text2;
    QPushButton *Command1, *Command2;
    class QTableWidget* Grid1;
};

}  // namespace tarvex
