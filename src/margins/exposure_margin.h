#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvex {
class Session;
}

// The exposure margin of one client and symbol: a percentage of the value of the open futures and short option
// positions, with a reduced rate on the futures lots that offset each other across expiries. Read from the work
// table of the last margin run, COMTMPER and the price rows of the risk parameters; nothing is written.
namespace tarvex::margins {

// One leg of a slot: a signed quantity (long positive) and its expiry.
struct ExposureLeg {
    Decimal qty{};
    QDate expiry{};
};

// How an exchange's rules walk the slotCount (counted from 0).
struct ExposureRules {
    int slotCount = 0;              // legs the slotCount hold, of each kind
    int maxGap = 0;             // a far slot at most this many slotCount after the near one
    int chargedSlots = 0;       // slotCount 0 .. chargedSlots-1 are charged outright (futures) or summed (options)
    Decimal spreadDivisor{};    // futures offsets: qty x percent x price / this
    Decimal outrightDivisor{};  // futures remainders
    Decimal optionDivisor{};    // the short options' total
};

ExposureRules NcdexExposureRules();
ExposureRules McxExposureRules();

// The price rows of a symbol: futures by month, the option price of the symbol (none when absent).
struct ExposurePrices {
    std::vector<ExposureLeg> futures{};  // qty holds the month's price, expiry its date
    std::optional<Decimal> option{};
    std::optional<Decimal> futuresOfMonth(const QDate& day) const;
};

// The walk itself: futures offsets from the start slot (1 with a near expiry: the nearest expiry offsets
// nothing), remainders charged outright, the short options' total; rounded to 2 decimals half to even.
Decimal ExposureCharge(const ExposureRules& rules, const Decimal& percent, std::vector<ExposureLeg> futures,
                       const std::vector<ExposureLeg>& options, const ExposurePrices& prices, bool nearExpiryGiven);

// SPAN_NEW's MTMValue: NETPOS_NCDEX of the client-wise run, the NCDEX risk table of the system schema.
// More expiries of a kind than the six slotCount hold is refused with the client and symbol named.
Outcome<Decimal> NcdexMTMValue(Session& s, const QString& client, const QString& symbol, const QString& asOnDate,
                               const QString& nearExpiry);

// SPAN_MCX's MTMValue: NETPOS of the MCX run in lots times the lot size of COCONTRACTS, the MCX risk table. A
// seventh expiry only offsets; more than seven is refused with the client and symbol named.
Outcome<Decimal> McxMTMValue(Session& s, const QString& client, const QString& symbol, const QString& asOnDate,
                             const QString& nearExpiry);

}  // namespace tarvex::margins
