#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarvex {

class Session;

namespace charges {

// One contract of a bill as its stock-book row takes it: the bill's rows of one symbol, expiry, instrument type and
// multiplier, their value (quantity x price x multiplier, x MULTI1 for futures) and their brokerage.
struct ContractGroup {
    QString symbol;
    QString instrument;
    QDate expiry;
    Decimal multiplier;
    Decimal value;
    Decimal brok;
    // The value as the bill's gross and the stock row take it: to the paisa, half away from zero. The stock row adds
    // its share of the bill's brokerage.
    Decimal stored() const { return value.rounded(2, RoundingMode::HalfAwayFromZero); }
    friend bool operator==(const ContractGroup&, const ContractGroup&) = default;
};

// One bill's row as the calculator builds it: the identity and the ten charge columns, each already at the
// column's two places (half away from zero). NETAMT, TOTMINBROK and STAX_TOTMINBROK are the bill posting's.
// GROSSAMT is the sum of what the contract groups store, each to the paisa, so the bill, its charges and its stock
// rows (each with its share of the brokerage) add up to the paisa.
struct ChargeBill {
    QDate BDATE;
    QString CLIENTID;
    QString BILLNO;
    QString EXCHANGE;
    QString BILLTYPE;
    QDate BILLDATE;
    Decimal STAX;
    Decimal NSETAX;
    Decimal GROSSAMT;
    Decimal BROK;
    Decimal STAMP;
    Decimal STAX_TURN;
    Decimal STAX_STAMP;
    Decimal TAX1;
    Decimal STAX_TAX1;
    Decimal POSTCHRG;
    std::vector<ContractGroup> groups;  // the bill's stock-book rows, by symbol, expiry, instrument, multiplier
    friend bool operator==(const ChargeBill&, const ChargeBill&) = default;
};

// What one posting run bills: every client of it shares these.
struct BillRun {
    QDate tradeDate;
    QString exchange;
    QString billType;     // "DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"
    QDate postingDate;    // BILLDATE
    bool staxTurn = false;  // the exchange's StaxTurnActivate is "Y"
    QString expiryFlag;   // "Y" or "N"; only "DLYMTM" reads it
    QString newStamp;     // PARAMETERS.NEWBILL_STAMP; only "Y" chooses the new stamp-duty pattern
};

// Writes finished rows into COBILL inside the caller's transaction: the bill posting hands the books' writer.
using BillWriter = std::function<void(Session&, const std::vector<ChargeBill>&)>;

// "DLYMTM/C001-0504": the bill type, the client and the trade date's day and month.
QString BillNumber(const QString& billType, const QString& client, const QDate& tradeDate);

// The bills of every client of the run, computed from one read of each table: the rows savebill gives client by
// client, in the order of `clients`. Reads only; needs the caller's transaction (it sees the run's own rows).
// An earlier-pattern stamp duty whose client has no branch row (BRANCHMST, "HO" for none) raises DbError naming
// the client.
std::vector<ChargeBill> BillsOf(Session& s, const BillRun& run, const QStringList& clients);

// BillsOf, then one write of all the rows.
void SaveBills(Session& s, const BillRun& run, const QStringList& clients, const BillWriter& write);

}  // namespace charges

// The charge operations, for one client's bill: each reads only, and gives the unrounded amount of its column
// (0 for a missing setting, rate or trade).
Decimal getmtm(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
               const QString& billType, const QString& expiryFlag);
Decimal getbrok(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                const QString& billType, const QString& expiryFlag);
Decimal getturntax(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                   const QString& billType, const QString& expiryFlag);
Decimal getstaxbrok(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                    const QString& billType, const QString& expiryFlag);
Decimal getstaxturn(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                    const QString& billType, const QString& expiryFlag);
Decimal getstamp(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                 const QString& billType, const QString& expiryFlag);
Decimal getstampnew(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                    const QString& billType, const QString& expiryFlag);
Decimal getstaxstamp(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                     const QString& billType, const QString& expiryFlag);
Decimal getstaxstampnew(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                        const QString& billType, const QString& expiryFlag);
Decimal gettax1(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                const QString& billType, const QString& expiryFlag);
Decimal getstaxtax1(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                    const QString& billType, const QString& expiryFlag);
Decimal getpostage(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                   const QString& billType, const QString& expiryFlag);

// The exchange's service-tax percentage on a date: STAXPER_OLD before NEWSTAXDATE, STAXPER from it on. No PARA
// row gives 0; without a change date STAXPER holds throughout; an empty rate is 0.
Decimal getstaxper(Session& s, const QDate& date, const QString& exchange);

// One client's bill row, written through `write` inside the caller's transaction (it commits nothing).
void savebill(Session& s, const charges::BillWriter& write, const QDate& tradeDate, const QString& client,
              const QString& exchange, const QString& billType, const QDate& postingDate, bool staxTurn,
              const QString& expiryFlag, const QString& newStamp);

}  // namespace tarvex
