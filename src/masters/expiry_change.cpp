#include "masters/expiry_change.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/pending_messages.h"
#include "common/symbol_sql.h"
#include "masters/contract_rules.h"
#include "masters/contracts.h"
#include "masters/expiries.h"
#include "platform/session.h"

#include <QStringList>

#include <algorithm>

namespace tarvex {

namespace {

// A contract name keeps its type and symbol and takes the new expiry; a name not ending in the old expiry is left
// as it stands. $5 is the old expiry as names write it, $6 the new.
QString renamed(const QString& column) {
    return QString("CASE WHEN right(%1, %2) = $5::text THEN left(%1, -%2) || $6::text ELSE %1 END")
        .arg(column)
        .arg(kContractExpiryLength);
}

// The rows of the changed contract in a table: $1 exchange, $2 symbol, $3 old expiry in the table's expiry column,
// of the alias given ("o."). The symbol is matched trimmed, however a row stored it.
QString ofContract(const QString& expiry = "EXPIRYDATE", const QString& alias = {}) {
    return alias + "EXCHANGE = $1::text AND " + SymbolSql(alias + "SYMBOL") + " = $2::text AND " + alias + expiry +
           " = $3::date";
}

// One table's rewrite. $1 exchange, $2 symbol, $3 old expiry, $4 new expiry; names also $5 and $6.
struct Rewrite {
    QString table;
    QString set;
    QString where;
    bool renames = false;
};

const std::vector<Rewrite>& rewrites() {
    static const std::vector<Rewrite> list{
        {"COCONTRACTS", "CONTNAME = " + renamed("CONTNAME") + ", EXPIRYDATE = $4::date",
         ofContract(), true},
        {"COTRNMAST", "SECURITYNAME = " + renamed("SECURITYNAME") + ", EXPIRYDATE = $4::date",
         ofContract(), true},
        {"COSTOCKTRN", "EXPIRYDATE = $4::date",
         ofContract()},
        // Closing prices carry no symbol: the symbol part of the name tells it.
        {"CODAILYPRICE", "CONTNAME = " + renamed("CONTNAME") + ", EXPIRYDATE = $4::date",
         QString("EXCHANGE = $1::text AND substr(CONTNAME, %1, length(CONTNAME) - %2) = $2::text"
                 " AND EXPIRYDATE = $3::date")
             .arg(kInstrumentTypeLength + 1)
             .arg(kInstrumentTypeLength + kContractExpiryLength),
         true},
        {"POSITION", "CONTNAME = " + renamed("CONTNAME") + ", EXPIRY_DATE = $4::date",
         ofContract("EXPIRY_DATE"), true},
        {"POS_OPN", "CONTNAME = " + renamed("CONTNAME") + ", EXPIRY_DATE = $4::date",
         ofContract("EXPIRY_DATE"), true},
        {"CODELIVERY", "EXPDATE = $4::date", ofContract("EXPDATE")},
        // The calendar has no exchange; its codes of the symbol now mean the new date.
        {"EXPMASTER", "EXPIRYDATE = $4::date",
         QString("COALESCE(EXSYMBOL, '%1') = $2::text AND EXPIRYDATE = $3::date AND $1::text IS NOT NULL")
             .arg(kExpiryDefaultSymbol)},
    };
    return list;
}

QVariantList paramsOf(const ExpiryChange& c, bool renames) {
    QVariantList params{c.exchange, c.symbol.trimmed(), c.oldExpiry, c.newExpiry};
    if (renames) params << ContractExpiryText(c.oldExpiry) << ContractExpiryText(c.newExpiry);
    return params;
}

ExpiryChangeOutcome refused(Session& s, const QString& message) {
    s.ui().message(message, "Validate", MsgIcon::Exclamation);
    return {};
}

// The earliest date the change touches: the two expiries and the dates of the trades and bill lines it moves.
QDate earliestDateTouched(Session& s, const ExpiryChange& c) {
    const QVariantList params{c.exchange, c.symbol.trimmed(), c.oldExpiry};
    const QString where = ofContract();
    QDate earliest = std::min(c.oldExpiry, c.newExpiry);
    for (const QString& sql : {"SELECT min(TRADE_DATE) AS d FROM " + s.table("COTRNMAST") + " WHERE " + where,
                               "SELECT min(WDATE) AS d FROM " + s.table("COSTOCKTRN") + " WHERE " + where}) {
        const QDate d = s.con3.firstRow(sql, params)->date("d");
        if (d.isValid() && d < earliest) earliest = d;
    }
    return earliest;
}

// The days whose trades or bill lines the change moves, and the days whose closing prices it renames, in order.
struct TouchedDays {
    QList<QDate> trades, prices;
    friend bool operator==(const TouchedDays&, const TouchedDays&) = default;
};

QList<QDate> datesOf(Session& s, const QString& sql, const QVariantList& params) {
    QList<QDate> out;
    for (const Row& r : s.con3.rows(sql + " ORDER BY 1", params)) out << r.date(0);
    return out;
}

TouchedDays touchedDays(Session& s, const ExpiryChange& c) {
    const QVariantList params{c.exchange, c.symbol.trimmed(), c.oldExpiry};
    const QString where = " WHERE " + ofContract();
    const Rewrite& prices = *std::find_if(rewrites().begin(), rewrites().end(),
                                          [](const Rewrite& r) { return r.table == "CODAILYPRICE"; });
    return {datesOf(s, "SELECT TRADE_DATE FROM " + s.table("COTRNMAST") + where + " UNION SELECT WDATE FROM " +
                           s.table("COSTOCKTRN") + where,
                    params),
            datesOf(s, "SELECT DISTINCT WDATE FROM " + s.table("CODAILYPRICE") + " WHERE " + prices.where, params)};
}

std::vector<ExchangeDay> exchangeDays(const QString& exchange, const QList<QDate>& dates) {
    std::vector<ExchangeDay> out;
    for (const QDate& d : dates) out.push_back({exchange, d});
    return out;
}

}  // namespace

const std::vector<QString>& ExpiryChangeTables() {
    static const std::vector<QString> tables = [] {
        std::vector<QString> out;
        for (const Rewrite& r : rewrites()) out.push_back(r.table);
        return out;
    }();
    return tables;
}

namespace {

// Why the change cannot be made, or nothing; inside a transaction the contracts stay as checked until it ends.
std::optional<QString> refusalOf(Session& s, const ExpiryChange& c) {
    const QString contracts = s.table("COCONTRACTS");
    const QString locking = s.con3.inTransaction() ? " FOR UPDATE" : "";
    const int found = int(s.con3
                              .rows("SELECT ROW_ID FROM " + contracts +
                                        " WHERE " + ofContract() +
                                        locking,
                                    {c.exchange, c.symbol.trimmed(), c.oldExpiry})
                              .size());
    if (found == 0)
        return "No contract of " + c.symbol.trimmed() + " on " + c.exchange + " expires on " +
               c.oldExpiry.toString(kDateFormat);
    const std::optional<Row> taken = s.con3.firstRow(
        "SELECT n.CONTNAME FROM " + contracts + " o JOIN " + contracts + " n ON n.EXCHANGE = o.EXCHANGE AND n.CONTNAME = " +
            renamed("o.CONTNAME") +
            " WHERE " + ofContract("EXPIRYDATE", "o.") +
            " AND n.ROW_ID <> o.ROW_ID AND $4::date IS NOT NULL ORDER BY 1 LIMIT 1",
        paramsOf(c, true));
    if (taken) return "Contract " + taken->text("CONTNAME") + " already exists";
    return std::nullopt;
}

}  // namespace

ExpiryChangeOutcome ChangeExpiryDate(Session& s, const ExpiryChange& c) {
    if (c.exchange.isEmpty()) return refused(s, "Please select the Exchange");
    if (c.symbol.trimmed().isEmpty()) return refused(s, "Please Specify the Symbol");
    if (!c.oldExpiry.isValid() || !c.newExpiry.isValid()) return refused(s, "Please Specify both Expiry Dates");
    if (c.oldExpiry == c.newExpiry) return refused(s, "The new Expiry Date is the old one");

    if (const std::optional<QString> refusal = refusalOf(s, c)) return refused(s, *refusal);
    if (DataLocked(s, earliestDateTouched(s, c), s.LoginUserId, c.exchange)) {
        s.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
        return {};
    }
    // Asked before the transaction, so that nothing stays locked while the user reads it; the checks are made
    // again inside it, since another user may have changed the contracts meanwhile.
    if (!s.ui().question("Change the Expiry Date of " + c.symbol.trimmed() + " on " + c.exchange + " from " +
                             c.oldExpiry.toString(kDateFormat) + " to " + c.newExpiry.toString(kDateFormat) + "?",
                         "Confirm", MsgIcon::Question))
        return {ExpiryChangeResult::Cancelled, {}};
    // The days it rewrites are held as every writer of trades and prices holds them, so that no posting bills them
    // half-changed; a day that gains a trade of the contract meanwhile is not held, and refuses the change. The word
    // is said once they are let go: a box left up would keep them from every other workstation.
    PendingMessages said;
    const ExpiryChangeOutcome outcome = [&]() -> ExpiryChangeOutcome {
        const auto refusedWith = [&](const QString& text, MsgIcon icon = MsgIcon::Exclamation) {
            said.say(text, "Validate", icon);
            return ExpiryChangeOutcome{};
        };
        const TouchedDays days = touchedDays(s, c);
        const DayLock tradeDays(s, DayUse::Trades, exchangeDays(c.exchange, days.trades), "Expiry Update");
        if (!tradeDays.held()) return refusedWith(tradeDays.refusal());
        const DayLock priceDays(s, DayUse::Prices, exchangeDays(c.exchange, days.prices), "Expiry Update");
        if (!priceDays.held()) return refusedWith(priceDays.refusal());
        // Once more under the days' lock: the lock date may have been moved over them while the question stood.
        if (DataLocked(s, earliestDateTouched(s, c), s.LoginUserId, c.exchange))
            return refusedWith(kDataLockedMessage, MsgIcon::Critical);
        Transaction tx(s.con3);
        // A trade writer holds the names shared to its commit: its trades of the old expiry are in before the rename.
        HoldContractNames(s, c.exchange);
        if (const std::optional<QString> refusal = refusalOf(s, c)) return refusedWith(*refusal);
        if (touchedDays(s, c) != days)
            return refusedWith("Trades or closing prices of " + c.symbol.trimmed() +
                               " changed since the question. Nothing was changed; try again.");
        ExpiryChangeOutcome changed{ExpiryChangeResult::Changed, {}};
        for (const Rewrite& r : rewrites())
            changed.counts.push_back({r.table, s.con3.execAffected("UPDATE " + s.table(r.table) + " SET " + r.set +
                                                                       " WHERE " + r.where,
                                                                   paramsOf(c, r.renames))});
        tx.commit();
        QStringList lines;
        for (const ExpiryChangeCount& count : changed.counts) lines << QString("%1: %2").arg(count.table).arg(count.rows);
        said.say("Expiry Date Changed.\n" + lines.join("\n"), "Message", MsgIcon::Information);
        return changed;
    }();
    said.show(s.ui());
    return outcome;
}

}  // namespace tarvex
