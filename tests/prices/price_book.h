#pragma once

#include "support/test_company.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The closing-price tables of a test company, seeded and read back as text rows.
namespace tarvex::test {

// A company whose user ADMIN is signed in on MCX, with BFX and CME set up beside MCX and NCDEX.
void seedPriceCompany(TestCompany& c);
QString fixture(const QString& name);  // the path of tests/prices/fixtures/<name>

// "CONTNAME|INSTRUMENT|EXPIRYDATE|STRIKEPRICE|OPTIONTYPE|CLOSPRICE" of the exchange's rows of the day, by name.
QStringList closingRows(TestCompany& c, const QString& exchange, const QString& isoDay,
                        const QString& table = "CODAILYPRICE");
// "SYMBOL|CLOSPRICE" of the exchange's settlement rows of the day, by symbol.
QStringList settlementRows(TestCompany& c, const QString& exchange, const QString& isoDay);

void addClosingPrice(TestCompany& c, const QString& exchange, const QString& isoDay, const QString& contract,
                     const QString& expiry, const QString& price, const QString& table = "CODAILYPRICE");
void addSettlementPrice(TestCompany& c, const QString& exchange, const QString& isoDay, const QString& symbol,
                        const QString& price);
void lockUpTo(TestCompany& c, const QString& exchange, const QString& isoDay);

}  // namespace tarvex::test

namespace tarvex::test {

struct TradeRow {
    QString day = "2010-02-05";
    QString exchange = "MCX";
    QString contract = "FUTCOMGOLD05MAR2010";
    QString symbol = "GOLD";
    QString expiry = "2010-03-05";
    QString status = "11";
    QString postingFlag{};
    QString multi1 = "1";
};
void addTrade(TestCompany& c, const TradeRow& t);
void addContract(TestCompany& c, const QString& exchange, const QString& contract, const QString& symbol,
                 const QString& expiry, const QString& priceUnit = {});

}  // namespace tarvex::test
