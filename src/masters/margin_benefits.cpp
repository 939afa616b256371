/*
 * Keeps pairs of symbols with their lot ratios per exchange in MARGINBENMST. Lookup, save and
 * delete find a row by exchange and both symbols, trimmed alike, so stray spaces do not make
 * another key. SaveMarginBenefit checks the row first, then replaces it in one transaction;
 * refused input writes nothing.
 */
#include "masters/margin_benefits.h"
#include "masters/held_keys.h"

#include "masters/typed_numbers.h"
#include "common/refusal.h"
#include "platform/session.h"

namespace tarvex {

namespace {

const QString kBenefitColumns = "EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2";
// Expects the parameters in the order exchange, first symbol, second symbol. The order of the
// symbols counts: A with B and B with A are two keys.
const QString kBenefitKeyMatch = "EXCHANGE = $1::text AND SYMBOL1 = $2::text AND SYMBOL2 = $3::text";
constexpr int kExchangeLength = 10;
constexpr int kBenefitSymbolLength = 15;

// "2.5" fails because truncating it gives 2, and "0" because it is not above zero.
bool isWholeRatio(const QString& text) {
    const std::optional<Decimal> value = TypedNumber(text);
    return value && *value > Decimal() && *value == value->rounded(0, RoundingMode::Truncate) &&
           CheckTypedNumber(text, {5, 0}) == NumberFault::None;
}

// The values are positional, so their order must follow the fields of MarginBenefitRow.
MarginBenefitRow rowOf(const Row& r) {
    return {r.text("EXCHANGE"), r.text("SYMBOL1"), numberText(r, "LOTRATIO1"), r.text("SYMBOL2"), numberText(r, "LOTRATIO2")};
}

}  // namespace

std::vector<MarginBenefitRow> MarginBenefitList(Session& s, const QString& exchange) {
    std::vector<MarginBenefitRow> out;
    for (const Row& r : s.con3.rows("SELECT " + kBenefitColumns + " FROM " + s.table("MARGINBENMST") +
                                        " WHERE EXCHANGE = $1::text ORDER BY SYMBOL1, SYMBOL2",
                                    {exchange}))
        out.push_back(rowOf(r));
    return out;
}

std::optional<MarginBenefitRow> LookUpMarginBenefit(Session& s, const QString& exchange, const QString& symbol1,
                                                    const QString& symbol2) {
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT " + kBenefitColumns + " FROM " + s.table("MARGINBENMST") + " WHERE " + kBenefitKeyMatch + " LIMIT 1",
        {exchange, symbol1.trimmed(), symbol2.trimmed()});
    if (!r) return std::nullopt;
    return rowOf(*r);
}

bool SaveMarginBenefit(Session& s, const MarginBenefitRow& row) {
    // Trimmed before the checks, so a symbol of spaces counts as empty and "A" with "A " counts as
    // the same symbol twice.
    const QString symbol1 = row.symbol1.trimmed();
    const QString symbol2 = row.symbol2.trimmed();
    if (row.exchange.isEmpty()) return TellRefused(s, "Please select the Exchange");
    if (row.exchange.size() > kExchangeLength) return TellRefused(s, "Invalid Exchange");
    if (symbol1.isEmpty() || symbol2.isEmpty()) return TellRefused(s, "Please Specify both Symbols");
    if (symbol1.size() > kBenefitSymbolLength || symbol2.size() > kBenefitSymbolLength)
        return TellRefused(s, QString("A symbol cannot be longer than %1 characters").arg(kBenefitSymbolLength));
    if (symbol1 == symbol2) return TellRefused(s, "The two Symbols must differ");
    if (!isWholeRatio(row.lotRatio1) || !isWholeRatio(row.lotRatio2))
        return TellRefused(s, "Lot Ratios must be whole numbers above 0");

    const QString table = s.table("MARGINBENMST");
    Transaction tx(s.con3);
    // Held before the delete, since deleting a key that has no row yet locks nothing and two saves
    // could both insert.
    HoldMasterKey(s, "MARGINBENMST", {row.exchange, symbol1, symbol2});
    s.con3.exec("DELETE FROM " + table + " WHERE " + kBenefitKeyMatch, {row.exchange, symbol1, symbol2});
    s.con3.exec("INSERT INTO " + table + " (" + kBenefitColumns +
                    ") VALUES ($1::text, $2::text, $3::numeric, $4::text, $5::numeric)",
                {row.exchange, symbol1, TypedNumberParam(row.lotRatio1), symbol2, TypedNumberParam(row.lotRatio2)});
    tx.commit();
    return true;
}

// Gives the number of rows removed, 0 when the key has none.
int DeleteMarginBenefit(Session& s, const QString& exchange, const QString& symbol1, const QString& symbol2) {
    return s.con3.execAffected("DELETE FROM " + s.table("MARGINBENMST") + " WHERE " + kBenefitKeyMatch,
                               {exchange, symbol1.trimmed(), symbol2.trimmed()});
}

}  // namespace tarvex
