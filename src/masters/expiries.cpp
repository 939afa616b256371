/*
 * Lists, looks up, saves and deletes the expiry dates in EXPMASTER, which are found by code and
 * symbol. Lookup, save and delete bring both to one form first, so differences in case or outer
 * spaces do not matter. A save replaces the rows of its key within one transaction.
 */
#include "masters/expiries.h"
#include "masters/held_keys.h"

#include "common/refusal.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// IS NOT DISTINCT FROM lets a NULL symbol match a NULL one, which "=" never does. Callers bind the
// code first, then the symbol.
const QString kExpiryKeyMatch = "EXPCODE = $1::text AND EXSYMBOL IS NOT DISTINCT FROM $2::text";

}  // namespace

// Drops inner spaces as well: "ab 12" becomes "AB12".
QString ExpiryCodeKey(const QString& code) {
    QString key;
    for (const QChar c : code)
        if (!c.isSpace()) key += c.toUpper();
    return key;
}

std::vector<ExpiryRow> ExpiryList(Session& s) {
    std::vector<ExpiryRow> out;
    for (const Row& r : s.con3.rows("SELECT EXPCODE, EXSYMBOL, EXPIRYDATE FROM " + s.table("EXPMASTER") +
                                    " ORDER BY EXSYMBOL NULLS FIRST, EXPIRYDATE, EXPCODE"))
        out.push_back({r.text("EXPCODE"), r.text("EXSYMBOL"), r.date("EXPIRYDATE")});
    return out;
}

// Where a key has several rows the earliest date wins.
std::optional<QDate> LookUpExpiry(Session& s, const QString& code, const QString& symbol) {
    const std::optional<Row> r = s.con3.firstRow("SELECT EXPIRYDATE FROM " + s.table("EXPMASTER") + " WHERE " +
                                                     kExpiryKeyMatch + " ORDER BY EXPIRYDATE LIMIT 1",
                                                 {ExpiryCodeKey(code), symbol.trimmed().toUpper()});
    if (!r) return std::nullopt;
    return r->date("EXPIRYDATE");
}

bool SaveExpiry(Session& s, const ExpiryRow& row) {
    // Lengths are tested on the cleaned values, so dropped spaces do not count.
    const QString code = ExpiryCodeKey(row.code);
    const QString symbol = row.symbol.trimmed().toUpper();
    if (code.isEmpty()) return TellRefused(s, "Please Specify the Expiry Code");
    if (code.size() > kExpiryCodeLength)
        return TellRefused(s, QString("Expiry Code cannot be longer than %1 characters").arg(kExpiryCodeLength));
    if (symbol.size() > kExpirySymbolLength)
        return TellRefused(s, QString("Symbol cannot be longer than %1 characters").arg(kExpirySymbolLength));
    if (!row.expiry.isValid()) return TellRefused(s, "Please Specify the Expiry Date");

    // Readers fail on two dates for one code and symbol, so the code's rows are replaced by one.
    const QString table = s.table("EXPMASTER");
    Transaction tx(s.con3);
    // Held before the delete; otherwise two saves of a new key could both delete nothing and both
    // insert.
    HoldMasterKey(s, "EXPMASTER", {code, symbol});
    s.con3.exec("DELETE FROM " + table + " WHERE " + kExpiryKeyMatch, {code, symbol});
    s.con3.exec("INSERT INTO " + table + " (EXPCODE, EXSYMBOL, EXPIRYDATE) VALUES ($1::text, $2::text, $3::date)",
                {code, symbol, row.expiry});
    tx.commit();
    return true;
}

// Returns the number of rows removed, 0 when none matched.
int DeleteExpiry(Session& s, const QString& code, const QString& symbol) {
    return s.con3.execAffected("DELETE FROM " + s.table("EXPMASTER") + " WHERE " + kExpiryKeyMatch,
                               {ExpiryCodeKey(code), symbol.trimmed().toUpper()});
}

}  // namespace tarvex
