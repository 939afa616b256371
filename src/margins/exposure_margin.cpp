#include "margins/exposure_margin.h"

#include "common/date_format.h"
#include "margins/risk_params.h"
#include "platform/db.h"
#include "platform/session.h"

#include <algorithm>

namespace tarvex::margins {

namespace {

Decimal charge(const Decimal& qty, const Decimal& percent, const Decimal& price, const Decimal& divisor) {
    return Decimal::divide(qty.abs() * percent * price, divisor, Decimal::kPlaces, RoundingMode::HalfAwayFromZero);
}

bool opposite(const Decimal& a, const Decimal& b) {
    return !a.isZero() && !b.isZero() && a.isNegative() != b.isNegative();
}

Refusal tooManyExpiries(const QString& client, const QString& symbol, int slotCount) {
    return {.text = QStringLiteral("Client %1 holds more than %2 expiries of %3: the exposure margin takes at most %2.")
                        .arg(client)
                        .arg(slotCount)
                        .arg(symbol),
            .caption = "Validate",
            .icon = MsgIcon::Information};
}

std::vector<ExposureLeg> legs(const std::vector<Row>& rows) {
    std::vector<ExposureLeg> out;
    for (const Row& r : rows) out.push_back({.qty = r.decimal("QTY"), .expiry = r.date("EXPIRYDATE")});
    return out;
}

// The first COMTMPER row of the symbol by its row id; an empty percentage is 0.
Decimal exposurePercent(Session& s, const QString& symbol) {
    const auto row = s.con3.firstRow("SELECT COALESCE(MTMVALPER, 0) AS P FROM " + s.table("COMTMPER") +
                                         " WHERE INSTRUMENT = $1::text ORDER BY ROW_ID LIMIT 1",
                                     {symbol});
    return row ? row->decimal("P") : Decimal{};
}

// The price rows ("C") of the symbol's parameters of the latest day on or before the date; of several rows of a
// month the earliest expiry, then the lowest price, is used.
ExposurePrices prices(Session& s, const QString& table, const QString& symbol, const QDate& asOn) {
    ExposurePrices out;
    for (const Row& r : s.con3.rows(
             "SELECT INDEXTYPE, EXPDATE, PRICE FROM " + table + " WHERE SYMBOL = $1::text AND INSTRUMENT_TYPE = 'C'"
             " AND COALESCE(PRICE, 0) <> 0 AND INDEXTYPE IN ('FUT', 'OPT') AND " +
                 LatestParamsCondition(table, "$1::text", "$2::date") + " ORDER BY EXPDATE NULLS FIRST, PRICE",
             {symbol, asOn})) {
        if (r.text("INDEXTYPE") == "FUT" && !r.isNull("EXPDATE"))
            out.futures.push_back({.qty = r.decimal("PRICE"), .expiry = r.date("EXPDATE")});
        else if (r.text("INDEXTYPE") == "OPT" && r.isNull("EXPDATE") && !out.option)
            out.option = r.decimal("PRICE");
    }
    return out;
}

std::optional<QDate> asOnDay(const QString& text) {
    const QDate day = QDate::fromString(text.trimmed(), kDateFormat);
    if (!day.isValid()) return std::nullopt;
    return day;
}

Refusal invalidDate() { return {.text = "Invalid Date", .caption = "Validate", .icon = MsgIcon::Information}; }

Outcome<Decimal> ncdexValue(Session& s, const QString& client, const QString& symbol, const QDate& asOn,
                            const QString& nearExpiry);
Outcome<Decimal> mcxValue(Session& s, const QString& client, const QString& symbol, const QDate& asOn,
                          const QString& nearExpiry);

}  // namespace

ExposureRules NcdexExposureRules() {
    return {.slotCount = 6,
            .maxGap = 5,
            .chargedSlots = 6,
            .spreadDivisor = Decimal::fromInteger(200),
            .outrightDivisor = Decimal::fromInteger(100),
            .optionDivisor = Decimal::fromInteger(100)};
}

ExposureRules McxExposureRules() {
    return {.slotCount = 7,
            .maxGap = 5,
            .chargedSlots = 6,
            .spreadDivisor = Decimal::fromInteger(30),
            .outrightDivisor = Decimal::fromInteger(10),
            .optionDivisor = Decimal::fromInteger(100)};
}

std::optional<Decimal> ExposurePrices::futuresOfMonth(const QDate& day) const {
    for (const ExposureLeg& p : futures)
        if (p.expiry.year() == day.year() && p.expiry.month() == day.month()) return p.qty;
    return std::nullopt;
}

Decimal ExposureCharge(const ExposureRules& rules, const Decimal& percent, std::vector<ExposureLeg> futures,
                       const std::vector<ExposureLeg>& options, const ExposurePrices& prices, bool nearExpiryGiven) {
    futures.resize(static_cast<size_t>(rules.slotCount), ExposureLeg{.qty = {}, .expiry = QDate(2000, 1, 1)});
    Decimal total;
    const int start = nearExpiryGiven ? 1 : 0;
    for (int i = start; i < rules.slotCount - 1; ++i) {
        for (int k = i + 1; k < rules.slotCount && k - i <= rules.maxGap; ++k) {
            Decimal& near = futures[static_cast<size_t>(i)].qty;
            Decimal& far = futures[static_cast<size_t>(k)].qty;
            if (!opposite(near, far)) continue;
            const Decimal offset = std::min(near.abs(), far.abs());
            near = near.isNegative() ? near + offset : near - offset;
            far = far.isNegative() ? far + offset : far - offset;
            // The offset stands even without a price of the month: those units are charged by neither rate.
            if (const auto price = prices.futuresOfMonth(futures[static_cast<size_t>(k)].expiry))
                total += charge(offset, percent, *price, rules.spreadDivisor);
        }
    }
    for (int i = 0; i < rules.chargedSlots; ++i) {
        const ExposureLeg& leg = futures[static_cast<size_t>(i)];
        if (leg.qty.isZero()) continue;
        if (const auto price = prices.futuresOfMonth(leg.expiry)) total += charge(leg.qty, percent, *price, rules.outrightDivisor);
    }
    // Every option leg is short, so the options' offset pass of the original finds no pair and is left out.
    Decimal shortOptions;
    for (size_t i = 0; i < options.size() && i < static_cast<size_t>(rules.chargedSlots); ++i) shortOptions += options[i].qty.abs();
    if (prices.option && !shortOptions.isZero()) total += charge(shortOptions, percent, *prices.option, rules.optionDivisor);
    return total.rounded(2, RoundingMode::HalfEven);
}

Outcome<Decimal> NcdexMTMValue(Session& s, const QString& client, const QString& symbol, const QString& asOnDate,
                               const QString& nearExpiry) {
    const auto asOn = asOnDay(asOnDate);
    if (!asOn) return invalidDate();
    return InRunSnapshot(s.con3, [&] { return ncdexValue(s, client, symbol, *asOn, nearExpiry); });
}

Outcome<Decimal> McxMTMValue(Session& s, const QString& client, const QString& symbol, const QString& asOnDate,
                             const QString& nearExpiry) {
    const auto asOn = asOnDay(asOnDate);
    if (!asOn) return invalidDate();
    return InRunSnapshot(s.con3, [&] { return mcxValue(s, client, symbol, *asOn, nearExpiry); });
}

namespace {

Outcome<Decimal> ncdexValue(Session& s, const QString& client, const QString& symbol, const QDate& asOn,
                            const QString& nearExpiry) {
    const QString netpos = s.table("NETPOS_NCDEX");
    const auto futures = legs(s.con3.rows(
        "SELECT EXPIRYDATE, sum(NET_QTY * MULTIPLIER) AS QTY FROM " + netpos +
            " WHERE CODE = $1::text AND SYMBOL = $2::text AND EXCHANGE = 'NCDEX' AND INSTRUMENT_TYPE LIKE 'FUT%'"
            " AND EXPIRYDATE >= $3::date GROUP BY EXPIRYDATE HAVING sum(NET_QTY) <> 0 ORDER BY EXPIRYDATE",
        {client, symbol, asOn}));
    const auto options = legs(s.con3.rows(
        "SELECT EXPIRYDATE, sum(QTY) AS QTY FROM (SELECT EXPIRYDATE, sum(NET_QTY) AS QTY FROM " + netpos +
            " WHERE CODE = $1::text AND SYMBOL = $2::text AND INSTRUMENT_TYPE LIKE 'OPT%' AND EXPIRYDATE >= $3::date"
            " GROUP BY EXPIRYDATE, OPTIONTYPE, STRIKEPRICE HAVING sum(NET_QTY) < 0) series"
            " GROUP BY EXPIRYDATE ORDER BY EXPIRYDATE",
        {client, symbol, asOn}));
    const ExposureRules rules = NcdexExposureRules();
    if (futures.size() > static_cast<size_t>(rules.slotCount) || options.size() > static_cast<size_t>(rules.slotCount))
        return tooManyExpiries(client, symbol, rules.slotCount);
    return ExposureCharge(rules, exposurePercent(s, symbol), futures, options,
                          prices(s, NcdexRiskTable(), symbol, asOn), !nearExpiry.trimmed().isEmpty());
}

Outcome<Decimal> mcxValue(Session& s, const QString& client, const QString& symbol, const QDate& asOn,
                          const QString& nearExpiry) {
    // The lot size of the earliest contract on or after the date; 1 without one.
    const auto lot = s.con3.firstRow("SELECT MKTLOT FROM " + s.table("COCONTRACTS") +
                                         " WHERE EXCHANGE = 'MCX' AND SYMBOL = $1::text AND EXPIRYDATE >= $2::date"
                                         " AND MKTLOT IS NOT NULL ORDER BY EXPIRYDATE, ROW_ID LIMIT 1",
                                     {symbol, asOn});
    const Decimal lotSize = lot ? lot->decimal("MKTLOT") : Decimal::fromInteger(1);
    const QString netpos = s.table("NETPOS");
    const auto futures = legs(s.con3.rows(
        "SELECT EXPIRYDATE, sum(MKTLOT) * $4::numeric AS QTY FROM " + netpos +
            " WHERE CODE = $1::text AND SYMBOL = $2::text AND INSTRUMENT_TYPE LIKE 'FUT%' AND EXPIRYDATE >= $3::date"
            " GROUP BY EXPIRYDATE HAVING sum(MKTLOT) * $4::numeric <> 0 ORDER BY EXPIRYDATE",
        {client, symbol, asOn, lotSize.toSqlText()}));
    const auto options = legs(s.con3.rows(
        "SELECT EXPIRYDATE, sum(QTY) AS QTY FROM (SELECT EXPIRYDATE, sum(MKTLOT) * $4::numeric AS QTY FROM " + netpos +
            " WHERE CODE = $1::text AND SYMBOL = $2::text AND INSTRUMENT_TYPE LIKE 'OPT%' AND EXPIRYDATE >= $3::date"
            " GROUP BY EXPIRYDATE, OPTIONTYPE, STRIKEPRICE HAVING sum(MKTLOT) * $4::numeric < 0) series"
            " GROUP BY EXPIRYDATE ORDER BY EXPIRYDATE",
        {client, symbol, asOn, lotSize.toSqlText()}));
    const ExposureRules rules = McxExposureRules();
    if (futures.size() > static_cast<size_t>(rules.slotCount) || options.size() > static_cast<size_t>(rules.slotCount))
        return tooManyExpiries(client, symbol, rules.slotCount);
    return ExposureCharge(rules, exposurePercent(s, symbol), futures, options,
                          prices(s, s.table("REPCAT$_PARAM_FILE_MCX"), symbol, asOn), !nearExpiry.trimmed().isEmpty());
}

}  // namespace

}  // namespace tarvex::margins
