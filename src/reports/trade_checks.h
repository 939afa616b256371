#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// Read-only checks of the trade book. Each returns the rows its grid shows, cells as text, in a stable order.
using CheckRows = std::vector<QStringList>;

// Every trade has its mirror at the same price, so a complete set of rows sums quantity x price to zero. The sums
// are the database's exact numeric, without tolerance, over every status and account.
// Per trade date of the range: date as "dd-mon-yyyy", the sum.
CheckRows UnbalancedDates(Session& s, const QString& exchange, const QDate& from, const QDate& to);
// Per symbol and expiry of the date: date, symbol, expiry as dd-mm-yyyy, the sum.
CheckRows UnbalancedSymbols(Session& s, const QString& exchange, const QDate& tradeDate);
// Per trade number and expiry of the symbol on the date, all expiries: date, trade number, expiry, the sum.
CheckRows UnbalancedTradeNumbers(Session& s, const QString& exchange, const QDate& tradeDate, const QString& symbol);
// Every row of the symbol on the date: date, trade number, quantity, price, expiry.
CheckRows SymbolRows(Session& s, const QString& exchange, const QDate& tradeDate, const QString& symbol);
// The range's first and last day: the exchange's financial year where its PARA row gives them, else today.
std::pair<QDate, QDate> CheckRange(Session& s, const QString& exchange, const QDate& today);

// The clients' trades of the range without brokerage (none or exactly 0), "BF", "CF" and "CL" rows, rows without a
// status, the clearing account's mirrors and codes of no account left out: date as dd-mm-yyyy, client code, name,
// contract name, quantity, price.
CheckRows TradesWithoutBrokerage(Session& s, const QString& exchange, const QDate& from, const QDate& to);

}  // namespace tarvex

namespace tarvex {

namespace report {
class ReportTable;
struct Report;
}

// The exchange's trades of the date without a client code, stored empty or as NULL: USERID, ORGCLIENTID, TRADENO,
// SECURITYNAME, TRN_QTY, TRADEPRICE, TRADE_TIME.
report::ReportTable BlankClientTrades(Session& s, const QString& exchange, const QDate& tradeDate);
// "Null Client Code Trades Report" of those rows, at 12 characters an inch.
report::Report rptnullclient(Session& s, const QString& exchange, const QDate& tradeDate);

// The trades of a range per terminal user id and client, "BF" and "CF" rows and rows without a status left out.
struct UseridSummaryFilter {
    QString exchange{};
    QDate from{}, to{};
    QString userId{};          // empty: every user id
    bool includeCl = false;    // "Include CL Transaction"
};
// The grid's rows: user id, client, buy quantity and value, sale quantity and value, number of trades, turnover;
// the values with the multiplier (and a currency pair's factor).
CheckRows UseridSummaryRows(Session& s, const UseridSummaryFilter& f);
// "UserId/Client Summary Report": the same groups, buy and sale values without the multiplier (the turnover keeps it
// and a currency pair's factor).
report::Report confcumpostion(Session& s, const UseridSummaryFilter& f);

}  // namespace tarvex
