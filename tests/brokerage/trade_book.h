#pragma once

#include "support/test_company.h"

#include <QString>

#include <functional>

// A small trade book built row by row for the brokerage tests: clients with their settings, slabs, contracts and
// trades, and the brokerage columns read back as exact decimal texts ("1.5", not "1.5000").
namespace tarvex::test {

inline constexpr const char* kExchange = "MCX";
inline constexpr const char* kDay = "2024-05-02";

struct ClientRow {
    QString code = "C1";
    QString method = "Charge";  // BROKERAGEMETHOD; empty is NULL
    QString decimals{};         // BROKUPTODECIMAL; empty is NULL
    bool settings = true;       // a PARTYMST_FIXES row on the exchange
    QString introduced{};       // INTERNET_INTRODATE_FO
    QString exchange = kExchange;
};
void addClient(TestCompany& c, const ClientRow& row);

struct SlabRow {
    QString client = "C1";
    QString kind = "NN";
    QString basis = "Value";
    QString symbol{};
    QString instrument = "AllTyp";
    QString from = "2000-01-01", to = "2050-12-31";
    QString fixedBrok{}, fixMin{}, fixedBrokSale{}, optionExpiry{};
    QString exchange = kExchange;
};
long long addSlab(TestCompany& c, const SlabRow& row);  // its ROW_ID

void addContract(TestCompany& c, const QString& name, const QString& symbol, const QString& lot,
                 const QString& expiry = "2024-06-28", const QString& exchange = kExchange);

struct TradeSpec {
    QString client = "C1";
    QString date = kDay;
    QString contract = "FUTCOMGOLD28JUN2024";
    QString symbol = "GOLD";
    QString qty = "10";
    QString price = "100";
    QString multiplier = "1";
    QString status = "11";
    QString postingFlag{}, remark{}, brokFlag{}, brokRecal{};
    QString trnBrok{}, netPrice{}, brokRound{};
    QString exchange = kExchange;
    QString table = "COTRNMAST";
};
long long addTrade(TestCompany& c, const TradeSpec& row);  // its ROW_ID

struct Brokerage {
    QString trnBrok, netPrice, brokRound, brokType, brokRecal, brokFlag;
};
QString qtyOf(TestCompany& c, long long rowId);
Brokerage brokerageOf(TestCompany& c, long long rowId, const QString& table = "COTRNMAST");
std::ostream& operator<<(std::ostream& out, const Brokerage& b);
bool operator==(const Brokerage& a, const Brokerage& b);

// The day the engine tests trade on, as a box holds it, and the gold future they trade.
inline const QString kEngineDay = "02-05-2024";
inline const QString kGold = "FUTCOMGOLD28JUN2024";
// The exchange of a table's case: each case trades on an exchange of its own.
inline QString caseExchange(int i) { return QString("E%1").arg(i); }

// Adds the client, on the lot scheme ("LOT") from 1 January 2024 to `to`.
void onLotScheme(TestCompany& c, const QString& client, const QString& introduced = "2024-01-01",
                 const QString& to = "2050-12-31");

// Runs the work in a transaction of the company's connection and commits it.
void committed(TestCompany& c, const std::function<void()>& work);

// Every row of the trade book as text, for checking that a run left it as it was.
QString tradeBookDigest(TestCompany& c);
QString tradeBookDigest(TestCompany& c, Db& through);  // as another connection sees it
// A trade staging table of the day, made as the import makes it: an empty copy of the trade book.
QString addStagingTable(TestCompany& c, const QString& name);

}  // namespace tarvex::test
