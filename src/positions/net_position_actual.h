#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::positions {

// The settings of "Net Position on Actual Basis".
struct ActualOptions {
    QString exchange{};
    QString client{};
    QDate dateFrom{};
    QDate dateTo{};
    QDate closingDate{};
    bool dateRange = false;  // "Date Range"; else "As On Date"
    bool firstBf = false;
};

// One leg of a contract as the walk reads it, in entry order.
struct ActualLeg {
    Decimal purQty{};     // bought quantity, 0 on a sale
    Decimal purValue{};   // at NETPRICE x MULTIPLIER
    Decimal saleQty{};    // sold quantity, positive, 0 on a purchase
    Decimal saleValue{};  // positive
    Decimal tradePrice{};
    Decimal netPrice{};
    Decimal closeRate{};
    Decimal multiplier{};
    Decimal stax{};
};

// A contract's figures after the walk.
struct ActualFigures {
    Decimal squaredQty{};
    Decimal soldQty{};
    Decimal balanceQty{};  // signed: negative for a net sale
    Decimal purchaseValue{};
    Decimal saleValue{};
    Decimal averageRate{};   // of the open remainder, weighted by its quantities
    Decimal balanceValue{};  // balance quantity x average rate x multiplier
    Decimal closingRate{};
    Decimal multiplier = Decimal::fromInteger(1);
    Decimal serviceTax{};
};

// First in, first out over the legs with B bought and S sold: the smaller side squares in full, the larger side
// with its first legs up to that quantity; the crossing leg's excess comes off at its NETPRICE x MULTIPLIER,
// and the remainder (the crossing leg's open part and the later legs) is valued at its own trade prices.
ActualFigures walkFirstInFirstOut(const std::vector<ActualLeg>& legs, const Decimal& bought, const Decimal& sold);

// NETPOSACT: the contract's legs of the client and period in entry order, its bought and sold quantities, and
// the walk over them. Throws DbError.
ActualFigures NETPOSACT(Session& s, const ActualOptions& o, const QString& contract);

// The contracts of the report: the client's contracts of the period, with "First BF" those traded on Date
// From as well; ordered by name.
QStringList actualContracts(Session& s, const ActualOptions& o);

// The report's text: the heading, a line a contract, the totals; CR LF line ends, one long page. `today` is
// the machine's date of the print.
QByteArray actualReportText(Session& s, const ActualOptions& o, const QDate& today);

// View's run: "Client Code is Missing!" when no client; else report.txt written whole. Returns the file.
// Throws DbError, and std::runtime_error when the file cannot be written.
Outcome<QString> writeActualReport(Session& s, const ActualOptions& o, const QDate& today);

}  // namespace tarvex::positions
