#pragma once

#include "platform/session.h"
#include "support/posting_answers.h"
#include "support/table_rows.h"
#include "support/test_company.h"
#include "trades/import_run.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tarvex::test {

// An NCDEX contract as the exchange's trade file names it: symbol and expiry (dd-MON-yyyy).
struct NcdexContract {
    QString symbol;
    QString expiry;
};
// An NCDEX comma-separated trade line of the day: a purchase leg when a buyer is given, a sale leg when a seller
// is; each leg's client type "C" (a client) or "P" (the firm's own account).
QString ncdexLine(const QDate& day, const QString& no, const NcdexContract& contract, const QString& buyer,
                  const QString& buyType, const QString& seller, const QString& sellType, const QString& qty,
                  const QString& price);

// A firm's company for a day taken end to end: the user signed in on MCX, and the reading and writing the day's
// tests share.
class DayBook : public ::testing::Test {
protected:
    // On a new company, or on another layout (an older company's base tables, made by the test itself).
    explicit DayBook(TestCompany::Layout layout = TestCompany::Layout::Upgraded);

    // MCX's settings: clearing code MCXCM on the bank CLGBANK, the charges' control accounts, service tax 12.36 %
    // from 01-04-2024 (10.30 before), stamp duty 0.002 % of the value, no service tax on transaction fees, one day
    // to the posting date; net amounts not rounded, the earlier stamp pattern; the head office branch.
    void useMcxSettings();

    // NCDEX's settings row beside MCX's: clearing code NCDEXCM on CLGBANK, the same control accounts, service tax on
    // the transaction fee to TRNSTAX, stamp duty 0.005 % of the value, one day to the posting date.
    void useNcdexSettings();
    // An exchange charging service tax (12.36 % from 01-04-2024, 10.30 before) on brokerage and nothing else, its
    // clearing code on CLGBANK, PRO its own account, MARGINCTL its margin control; its clients and clearing code
    // with settings (brokerage charged, the clearing code and PRO ignored).
    void brokerageOnlyExchange(const QString& code, const QString& clearing, const QStringList& clients);
    // A future of the exchange, its multiplier and market lot.
    void futureContract(const QString& exchange, const QString& name, const QString& symbol, const QDate& expiry,
                        const QString& multiplier, const QString& lot = "1");

    // An NCDEX future of 10 units a lot and 10 to the price unit, its transaction fee a unit for the year.
    void ncdexFuture(const NcdexContract& contract, const QDate& expiry, const QString& fee);

    // A client's account (made once) and its settings on an exchange: the brokerage method and its places, the
    // service tax method, stamp duty and transaction fee ("C" charged, "P" paid back, "N" none), the minimum
    // brokerage.
    struct DayClient {
        QString code;
        QString brokerage = "Charge";
        QString decimals = "2";
        QString stax = "Charge";
        QString stamp = "N";
        QString fee = "N";
        QString minBrok = "N";
    };
    void addClient(const QString& exchange, const DayClient& client);
    // The firm's own accounts of these codes, under "Current Liabilities".
    void addFirmAccounts(const QStringList& codes);
    // A client's brokerage slab on the exchange for the financial year, every instrument: "Value" a percent of the
    // price, "Unit" the least a lot; on one symbol, and a rate a unit closed out at expiry, where given.
    void slab(const QString& exchange, const QString& client, const QString& basis, const QVariant& percent,
              const QVariant& least, const QVariant& symbol = {}, const QVariant& atExpiry = {});

    // The exchange's bills of the type for the day run (or only taken out), every question answered yes.
    billing::RunOutcome runBills(const QString& exchange, const QString& billType, const QDate& day,
                                 const QDate& postingDate, bool deleteOnly = false);
    // The same, which must commit with a trial difference of 0.00; postDailyBills for the Daily MTM bills.
    void postBills(const QString& exchange, const QString& billType, const QDate& day, const QDate& postingDate);
    void postDailyBills(const QString& exchange, const QDate& day, const QDate& postingDate) {
        postBills(exchange, "DLYMTM", day, postingDate);
    }

    // The exchange's "MG13" margins of the day posted against MARGINCTL (the day before reversed), the question
    // answered yes; it must commit. Each account's margin balance of the exchange, "code|amount", by code.
    QStringList postMargins(const QString& exchange, const QString& day, const QString& dayBefore);

    // The net position as on the day at its closing prices ("As on Date", the opening options), a row a client,
    // contract and rate: code, symbol and the figures checked by hand, ordered by `order`.
    QStringList netPosition(const QString& exchange, const QString& asOn, const QString& order = "1, 2");

    // The import window's "&Proceed" with "Csv File" chosen and the exchange's own reader, the pro code PRO.
    trades::ImportResult importTrades(const QString& exchange, const QString& reader, const QString& clearing,
                                      const QStringList& lines, const QDate& day);
    // The import window's "&Proceed" on DGCX with the file type chosen (the window's own dispatch) and "Calculate
    // Brokerage" ticked, the pro code PRO, the lines written to the file `name` (by the day when empty); the
    // session is left on DGCX.
    trades::ImportResult importDgcxTrades(const QString& clearing, const QStringList& lines, const QDate& day,
                                          const QString& name = {}, const QString& fileType = "Csv File");
    // The exchange's closing prices of the day, one "SYMBOL EXPIRY PRICE" a contract (the exchange's bhavcopy
    // layout); a day imported before is imported again when the question is answered yes.
    void importPrices(const QString& exchange, const QDate& day, const QStringList& closes);
    // Brokerage recalculated over the exchange's day, which must complete.
    void priceBrokerage(const QString& exchange, const QDate& day);

    QString writeFile(const QString& name, const QStringList& lines);
    // Each account's closing balance in the trial balance as on the day; the debit and credit sides must meet.
    QStringList trialBalance(const QDate& asOn);

    QString T(const QString& name) { return c.table(name); }
    void exec(const QString& sql, const QVariantList& params = {});
    void insert(const QString& table, const Columns& columns);
    // Each row as "a|b|c".
    QStringList rows(const QString& sql, const QVariantList& params = {});

    TestCompany c;
    QTemporaryDir dir;
    Answers answers;  // a bill posting run's questions, each answered yes
};

}  // namespace tarvex::test
