#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

// The exchange and trade date of a register: those of the last Show are the ones a Save or a deposit update
// writes.
struct RegisterKey {
    QString exchange{};
    QDate day{};
    friend bool operator==(const RegisterKey&, const RegisterKey&) = default;
};

// One register row: an "MG13" row of the day, or one typed in (no ROW_ID).
struct MarginRegisterRow {
    QString clientCode{};
    QString name{};  // shown only
    QString actualCode{};
    Decimal margin{}, splMgn{}, spreadBen{}, mtmValue{}, initMargin{}, depositMargin{}, securityCr{};
    long long rowId = 0;  // 0 for a row typed in
    QString version{};    // the stored row as shown, digested: a save over a row changed since is refused

    // Shown in red: the deposit is below the initial margin.
    bool depositShort() const { return depositMargin < initMargin; }
};

// The day's "MG13" rows of the exchange, a code without an account listed with an empty name, empty amounts as 0,
// in the order they were stored.
std::vector<MarginRegisterRow> ShowMarginRegister(Session& s, const RegisterKey& key);

// "Total SPAN+MTM Value", "Total Initial Margin", "Total Deposit Margin".
struct RegisterTotals {
    Decimal spanMtm{}, initial{}, deposit{};
};
RegisterTotals TotalsOf(const std::vector<MarginRegisterRow>& rows);

struct RegisterSave {
    RegisterKey shown{};     // of the last Show
    RegisterKey boxes{};     // as the boxes hold them now
    bool allDeposit = false; // "Update All Deposit Margin"
    std::vector<MarginRegisterRow> rows{};
    std::vector<long long> deletions{};  // the queue of rows removed from the grid
    std::vector<int> gridRows{};         // each row's line in the grid (1 = the first), to name it
};

// A Save as one transaction: the rows' updates and inserts (or the all-deposit update), then the queued
// deletions. An update that finds its row no more as it was shown (changed or deleted elsewhere) rolls the Save
// back, naming it; an amount too large for its column or finer than the paisa refuses it before anything is written.
// A row typed in, or one whose margin or MTM value changed, gets the two together as the total the posting debits.
Outcome<QString> SaveMarginRegister(Session& s, const RegisterSave& save);

struct DepositUpdate {
    RegisterKey shown{};
    RegisterKey boxes{};
    QString asOnDate{};   // "As on Date", dd-mm-yyyy
    bool finBalance = false;  // "Fin. Balance"
};

// Every client's deposit margin and cash credit of the day from the ledger, in one statement and one transaction.
Outcome<QString> UpdateDepositMargin(Session& s, const DepositUpdate& update);

// The report rows of MG13Rep: the register's rows whose code has an account, as texts in its column order
// (exchange, date, code, name, actual code, margin, MTM value, deposit, initial margin).
QStringList RegisterReportColumns();
std::vector<QStringList> RegisterReportRows(Session& s, const RegisterKey& key);

// The grid as a file: a workbook for a name ending ".xlsx", comma-separated text in Windows-1252 otherwise (a
// character the code page lacks written as "?"). The error's text on failure.
bool WriteRegisterFile(const QString& path, const QStringList& headings, const std::vector<QStringList>& cells,
                       QString* error);

// "MG13_" + ddMMyyyy + ".csv" in the folder.
QString DefaultExportPath(const QString& folder, const QDate& day);

}  // namespace tarvex::margins
