#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace tarvex {

class Session;

// A day's currency rates as the conversion window's boxes show them.
struct ConversionRates {
    QString euro = "1", yen = "1", gbp = "1", dollor = "1";
};

// The stored rates of the day with seven decimals, an empty rate as 1; all 1 when the day has none. With `shown`,
// also the stored row as read, which a save of the rates must still find (empty when none was stored).
ConversionRates LoadConversionRates(Session& s, const QDate& day, QString* shown = nullptr);

// Stores the day's rates as typed, in place of any the day has (one row per day). The euro and pound rates are
// the trades' value factors and must be plain numbers above 0; the yen and dollar rates plain numbers, 0 when
// empty. Rates `shown` from a load are refused when the day's row is no longer as shown (saved on another
// workstation meanwhile). The refusal is returned, with nothing written; on a save, `saved` gets the row as written.
QString SaveConversionRates(Session& s, const QDate& day, const ConversionRates& typed,
                            const std::optional<QString>& shown = std::nullopt, QString* saved = nullptr);

enum class TradeFactorOutcome {
    Updated,
    NoRates,
    Locked,
    NoTrades,   // the day has no DINREUR or DINRGBP trade
    AllBilled,  // every such trade of the day is billed, so none changed
};

// Gives the day's unbilled DINREUR trades the stored euro rate and its DINRGBP trades the pound rate as their
// factor, in one transaction; nothing when the day has no stored rates, no unbilled such trade, or the data lock
// holds any exchange whose trades would change.
TradeFactorOutcome UpdateTradeFactors(Session& s, const QDate& day);

}  // namespace tarvex
