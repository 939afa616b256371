#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex::test {

class TestCompany;

// A book of the charge calculator's inputs on MCX, and the bill row's ten charge columns worked out from it by the
// rules, independently of the calculator: for tests that compare the two on generated data.

using Opt = std::optional<Decimal>;

struct GTrade {
    QString client, exchange, instrument, symbol, status, brokflag;
    QDate date, expiry;
    Decimal qty, price, mult;
    Opt multi1, brok;
};
struct GFixes {
    QString STAXMETHOD, TRANSACTIONFEEAPPLIED, STAMPDUTYAPPLIED, TAX1APPLIED, STAXTURNFLAG, STAXSTAMPFLAG, STAXTAX1FLAG;
};
struct GParty {
    QString code, branch, state;
    Opt stampPer;
    std::optional<GFixes> fixes;
};
struct GBranch {
    QString code;
    Opt per, max;
};
struct GRate {  // TAXMASTER, in the order stored
    QString exchange, taxType, code, codeType, symbol;
    QDate from, to;
    Opt taxper, maxTax;
};
struct GFee {  // MARGINTABLE, in the order stored
    QString exchange, client, symbol, type;
    QDate from, to;
    Opt perUnit;
};
struct GStax {
    QString account;
    QDate from, to;
    Decimal percent;
};
struct GDetail {
    QString roundOff, onExp;
};
// What one round sets for the whole exchange.
struct GRound {
    QString turnTaxOnExp, stampRound, firm;
    // The service-tax accounts of the transaction fee (PARA.NSETAXCD), of stamp duty (PARA.STAMPDUTYCONTROL) and
    // of the additional tax (its TAX_DETAIL.CONTROLAC).
    QString trnAc = "TRNAC", stampAc = "STPAC", tax1Ac = "TAX1AC";
    Opt paraStampPer, staxOld, staxNew;
    QDate newStaxDate;
    std::optional<GDetail> tax1, stamp;
    bool staxTurn = false;
    bool netAmountRound = false;  // PARAMETERS.NETAMOUNTROUND "Y": read by the bill posting's completion only
};

struct Book {
    std::vector<GParty> parties;
    std::vector<GBranch> branches;
    std::vector<GRate> rates;
    std::vector<GFee> fees;
    std::vector<GStax> stax;
    std::vector<GTrade> trades;
};

struct Bill {
    QDate day;
    QString billType, flag, newStamp;
};

// The columns STAX, NSETAX, GROSSAMT, BROK, STAMP, STAX_TURN, STAX_STAMP, TAX1, STAX_TAX1, POSTCHRG (in that order)
// of the client's bill, each as the column stores it ("12.30").
extern const QStringList kBillChargeColumns;
QStringList BillChargeFigures(const Book& book, const GRound& round, const Bill& bill, const GParty& client);

// The exchange's service-tax percentage on a date: the old rate before the change date, the new one from it (and
// throughout when there is no change date).
Decimal ExchangeStaxPercent(const GRound& round, const QDate& date);

// The book and the exchange's settings as the company's tables hold them now (rows in the order stored).
Book LoadBook(TestCompany& c);
GRound LoadRound(TestCompany& c);

}  // namespace tarvex::test
