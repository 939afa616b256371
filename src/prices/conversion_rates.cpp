#include "prices/conversion_rates.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

namespace tarvex {

namespace {

QString shownRate(const Row& r, const QString& column) {
    return r.isNull(column) ? QString("1") : r.decimal(column).toText(7);
}

// The places of the trade's MULTI1, which Update Trade copies the euro and pound rates into.
constexpr int kFactorPlaces = 7;

// A value factor: a plain number above 0 that the trades keep as typed, or nothing.
std::optional<Decimal> factorRate(const QString& text) {
    const std::optional<Decimal> rate = ReadStrictNumber(text, SignRule::None);
    if (!rate || rate->isZero() || rate->rounded(kFactorPlaces, RoundingMode::HalfEven) != *rate) return std::nullopt;
    return rate;
}

// A rate stored and shown only: a plain number, 0 when the box is empty, or nothing.
std::optional<Decimal> storedRate(const QString& text) { return ReadStrictNumberOrZero(text, SignRule::None); }

// The day's stored row as a whole, to tell whether it changed since it was shown.
const QString kRowVersion = "md5(ROW(c.*)::text)";

// The day of every exchange: the day's rates value the currency trades of any of them, and which exchanges hold
// such trades is known only inside a transaction.
std::vector<ExchangeDay> everyExchangesDay(Session& s, const QDate& day) {
    std::vector<ExchangeDay> days;
    for (const Row& r : s.con3.rows("SELECT DISTINCT EXCHANGE FROM " + s.table("PARA") +
                                    " WHERE EXCHANGE IS NOT NULL ORDER BY 1"))
        days.push_back({r.text(0), day});
    return days;
}

const QString kUnbilledCurrencyTrades =
    " WHERE TRADE_DATE = $1::date AND SYMBOL IN ('DINREUR', 'DINRGBP') AND COALESCE(POSTINGFLAG, '') <> 'Y'";

}  // namespace

ConversionRates LoadConversionRates(Session& s, const QDate& day, QString* shown) {
    ConversionRates rates;
    const auto row = s.con3.firstRow("SELECT EURO, YEN, GBP, DOLLOR, " + kRowVersion + " AS VERSION FROM " +
                                         s.table("CONVPRICE") + " c WHERE TRDATE = $1::date",
                                     {day});
    if (shown) *shown = row ? row->text("VERSION") : QString();
    if (!row) return rates;
    rates.euro = shownRate(*row, "EURO");
    rates.yen = shownRate(*row, "YEN");
    rates.gbp = shownRate(*row, "GBP");
    rates.dollor = shownRate(*row, "DOLLOR");
    return rates;
}

QString SaveConversionRates(Session& s, const QDate& day, const ConversionRates& typed,
                            const std::optional<QString>& shown, QString* saved) {
    const std::optional<Decimal> euro = factorRate(typed.euro);
    if (!euro) return "Enter the EURO rate as a number above 0, to at most 7 decimal places.";
    const std::optional<Decimal> gbp = factorRate(typed.gbp);
    if (!gbp) return "Enter the GBP rate as a number above 0, to at most 7 decimal places.";
    const std::optional<Decimal> yen = storedRate(typed.yen);
    if (!yen) return "Enter the YEN rate as a number.";
    const std::optional<Decimal> dollor = storedRate(typed.dollor);
    if (!dollor) return "Enter the DOLLOR rate as a number.";
    // The rates are prices the day's postings read: no posting of the day runs while they change. Shared with the
    // day's other writers; two saves of the rates are kept apart by the row's version below.
    const DayLock dayLock(s, DayUse::Trades, everyExchangesDay(s, day), "Conversion Price");
    if (!dayLock.held()) return dayLock.refusal();
    // A row stored since the showing (first rates, or another workstation's) is not saved over; one shown as
    // none stored matches no row.
    const std::optional<Row> written = s.con3.firstRow(
        "INSERT INTO " + s.table("CONVPRICE") +
            " AS c (EURO, YEN, GBP, DOLLOR, TRDATE) VALUES ($1::numeric, $2::numeric, $3::numeric, $4::numeric,"
            " $5::date) ON CONFLICT (TRDATE) DO UPDATE SET EURO = EXCLUDED.EURO, YEN = EXCLUDED.YEN,"
            " GBP = EXCLUDED.GBP, DOLLOR = EXCLUDED.DOLLOR WHERE NOT $6::boolean OR " + kRowVersion +
            " IS NOT DISTINCT FROM $7::text RETURNING " + kRowVersion,
        {euro->toSqlText(), yen->toSqlText(), gbp->toSqlText(), dollor->toSqlText(), day, shown.has_value(),
         shown.value_or(QString())});
    if (!written)
        return "The rates of " + day.toString(kDateFormat) +
               " were changed on another workstation after they were shown here: nothing saved. Show the date again.";
    if (saved) *saved = written->text(0);
    return {};
}

TradeFactorOutcome UpdateTradeFactors(Session& s, const QDate& day) {
    const DayLock dayLock(s, DayUse::Trades, everyExchangesDay(s, day), "Update Trade");
    dayLock.requireHeld();
    Transaction transaction(s.con3);
    const auto rates = s.con3.firstRow("SELECT EURO, GBP FROM " + s.table("CONVPRICE") +
                                           " WHERE TRDATE = $1::date AND EURO IS NOT NULL AND GBP IS NOT NULL",
                                       {day});
    if (!rates) return TradeFactorOutcome::NoRates;
    for (const Row& r : s.con3.rows("SELECT DISTINCT EXCHANGE FROM " + s.table("COTRNMAST") + kUnbilledCurrencyTrades +
                                        " ORDER BY 1",
                                    {day})) {
        if (DataLocked(s, day, s.LoginUserId, r.text("EXCHANGE"))) return TradeFactorOutcome::Locked;
    }
    const int updated = s.con3.execAffected(
        "UPDATE " + s.table("COTRNMAST") + " SET MULTI1 = CASE SYMBOL WHEN 'DINREUR' THEN $2::numeric ELSE $3::numeric END" +
            kUnbilledCurrencyTrades,
        {day, rates->decimal("EURO").toSqlText(), rates->decimal("GBP").toSqlText()});
    if (updated == 0) {
        // Billed trades are passed over: the day's bills were built on their rates.
        const bool billed = s.con3.scalar("SELECT EXISTS (SELECT 1 FROM " + s.table("COTRNMAST") +
                                              " WHERE TRADE_DATE = $1::date AND SYMBOL IN ('DINREUR', 'DINRGBP'))",
                                          {day})
                                .toBool();
        return billed ? TradeFactorOutcome::AllBilled : TradeFactorOutcome::NoTrades;
    }
    transaction.commit();
    return TradeFactorOutcome::Updated;
}

}  // namespace tarvex
