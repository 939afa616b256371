/*
 * Maintains the SYMBOLMST rows that map an exchange's SYMBOL1 to a SYMBOL2 with its multiplier,
 * margin per lot and currency. Listing and look-up turn rows into SymbolMapRow through one shared
 * column list. Saving checks the typed values first, then replaces the rows of the key inside a
 * transaction, and afterwards warns if other exchanges map the same symbol. Symbols are trimmed
 * before they are stored or searched for, so surrounding spaces never make a different key.
 */
#include "masters/symbol_map.h"
#include "masters/held_keys.h"

#include "masters/typed_numbers.h"
#include "common/refusal.h"
#include "platform/session.h"

#include <QStringList>

namespace tarvex {

namespace {

// Expects the exchange as $1 and the trimmed symbol as $2.
const QString kSymbolMapKeyMatch = "EXCHANGE = $1::text AND SYMBOL1 = $2::text";
constexpr int kSymbolMapSymbolLength = 15;
constexpr int kCurrencyLength = 5;
constexpr NumericColumn kRateColumn{14, 9};

// The values are given by position, so their order must follow the members of SymbolMapRow.
SymbolMapRow rowOf(const Row& r) {
    return {r.text("EXCHANGE"), r.text("SYMBOL1"), r.text("SYMBOL2"), numberText(r, "MULTIPLIER"),
            numberText(r, "MGNLOT"), r.text("CURR")};
}

// The INSERT in SaveSymbolMap uses this list too, so a change of order or a new column must be
// matched in its VALUES and parameters.
const QString kSymbolMapColumns = "EXCHANGE, SYMBOL1, SYMBOL2, MULTIPLIER, MGNLOT, CURR";

}  // namespace

std::vector<SymbolMapRow> SymbolMapList(Session& s, const QString& exchange) {
    std::vector<SymbolMapRow> out;
    for (const Row& r : s.con3.rows("SELECT " + kSymbolMapColumns + " FROM " + s.table("SYMBOLMST") +
                                        " WHERE EXCHANGE = $1::text ORDER BY SYMBOL1, SYMBOL2",
                                    {exchange}))
        out.push_back(rowOf(r));
    return out;
}

std::optional<SymbolMapRow> LookUpSymbolMap(Session& s, const QString& exchange, const QString& symbol1) {
    // If the key has several rows, the one with the lowest SYMBOL2 is returned, so repeated
    // look-ups agree.
    const std::optional<Row> r =
        s.con3.firstRow("SELECT " + kSymbolMapColumns + " FROM " + s.table("SYMBOLMST") + " WHERE " + kSymbolMapKeyMatch +
                            " ORDER BY SYMBOL2 LIMIT 1",
                        {exchange, symbol1.trimmed()});
    if (!r) return std::nullopt;
    return rowOf(*r);
}

QStringList OtherExchangesOfSymbol(Session& s, const QString& exchange, const QString& symbol1) {
    QStringList out;
    // IS DISTINCT FROM also counts a row whose EXCHANGE is NULL as another exchange, where a plain
    // <> would drop it. ORDER BY 1 sorts by the selected exchange.
    for (const Row& r : s.con3.rows("SELECT DISTINCT EXCHANGE FROM " + s.table("SYMBOLMST") +
                                        " WHERE SYMBOL1 = $2::text AND EXCHANGE IS DISTINCT FROM $1::text ORDER BY 1",
                                    {exchange, symbol1.trimmed()}))
        out << r.text("EXCHANGE");
    return out;
}

// The checks run before the database is touched and the first failure ends the save, so the user
// gets one message at a time. The symbol lengths are taken after trimming: 15 characters pass, 16
// are refused.
bool SaveSymbolMap(Session& s, const SymbolMapRow& row) {
    const QString symbol1 = row.symbol1.trimmed();
    const QString symbol2 = row.symbol2.trimmed();
    if (row.exchange.isEmpty()) return TellRefused(s, "Please select the Exchange");
    if (symbol1.isEmpty()) return TellRefused(s, "Please Specify the Exchange Symbol");
    if (symbol2.isEmpty()) return TellRefused(s, "Please Specify the Symbol");
    if (symbol1.size() > kSymbolMapSymbolLength || symbol2.size() > kSymbolMapSymbolLength)
        return TellRefused(s, QString("A symbol cannot be longer than %1 characters").arg(kSymbolMapSymbolLength));
    if (row.currency.size() > kCurrencyLength)
        return TellRefused(s, QString("Currency cannot be longer than %1 characters").arg(kCurrencyLength));
    if (CheckTypedNumber(row.multiplier, kRateColumn) != NumberFault::None) return TellRefused(s, "Invalid Multiplier");
    if (CheckTypedNumber(row.marginLot, kRateColumn) != NumberFault::None) return TellRefused(s, "Invalid Margin per Lot");

    const QString table = s.table("SYMBOLMST");
    {
        // A reader fails on two rows of one exchange and SYMBOL1, so the exchange's rows of it become this one.
        Transaction tx(s.con3);
        HoldMasterKey(s, "SYMBOLMST", {row.exchange, symbol1});
        // Deleting and inserting in one transaction means other connections never see the key
        // without a row. If the key had two rows, with SYMBOL2 "A" and "B", both go and only the
        // new one remains. Rows under another SYMBOL1 are not touched, so saving under a changed
        // symbol leaves the old mapping in place.
        s.con3.exec("DELETE FROM " + table + " WHERE " + kSymbolMapKeyMatch, {row.exchange, symbol1});
        s.con3.exec("INSERT INTO " + table + " (" + kSymbolMapColumns +
                        ") VALUES ($1::text, $2::text, $3::text, $4::numeric, $5::numeric, $6::text)",
                    {row.exchange, symbol1, symbol2, TypedNumberParam(row.multiplier), TypedNumberParam(row.marginLot),
                     row.currency.trimmed()});
        tx.commit();
    }
    // Asked after the commit, because this is only a warning: the row is already stored and the
    // save still returns true.
    const QStringList others = OtherExchangesOfSymbol(s, row.exchange, symbol1);
    if (!others.isEmpty())
        s.ui().message(symbol1 + " is mapped on " + others.join(", ") +
                           " too: the SPAN margin run does not tell the exchanges apart.",
                       "Message", MsgIcon::Exclamation);
    return true;
}

// Shows no message itself. The caller learns from the count whether anything was deleted, with 0
// meaning that the key had no row.
int DeleteSymbolMap(Session& s, const QString& exchange, const QString& symbol1) {
    return s.con3.execAffected("DELETE FROM " + s.table("SYMBOLMST") + " WHERE " + kSymbolMapKeyMatch,
                               {exchange, symbol1.trimmed()});
}

}  // namespace tarvex
