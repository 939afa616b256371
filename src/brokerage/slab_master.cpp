#include "brokerage/slab_master.h"

#include "common/column_widths.h"
#include "common/db_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

namespace tarvex::brokerage {

namespace {

// The slab columns in the order the master inserts them.
constexpr const char* kSlabColumns =
    "EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, FIXEDBROK, FIXMIN, SLB_INSTRUMENT, SLB_SYMBOL,"
    " SLB_SIDEFLAG, OPTIONEXPIRY, BROKTYPE, FIXEDBROKSALE";
// The log's own columns after the slab's.
constexpr const char* kLogColumns = "STATUS, LOGIN_USERID, CHNGDATE, CHNGTIME, MACHINEIP";
constexpr const char* kNow = "CURRENT_DATE, to_char(LOCALTIMESTAMP, 'HH24:MI:SS')";

QVariant orZero(const QString& text) { return text.trimmed().isEmpty() ? QVariant("0") : QVariant(text.trimmed()); }

// The rows of the slab in a range: $1 account, $2 exchange, $3 kind, $4 basis, $5 symbol (NULL: every symbol),
// $6 first day, $7 last day.
const char* const kKeyAndRange =
    " WHERE SLB_CLIENTCD = $1::text AND EXCHANGE = $2::text AND SLB_BROKTYPE = $3::text AND BROKTYPE = $4::text"
    " AND SLB_SYMBOL IS NOT DISTINCT FROM $5::text AND SLBFROM = $6::date AND SLBTO = $7::date";

QVariantList keyParams(const SlabKey& k) {
    return {k.client.trimmed(), k.exchange.trimmed(), k.kind, k.basis, TrimmedOrNull(k.symbol)};
}

QVariantList keyAndRange(const SlabKey& k, const DateRange& r) {
    QVariantList p = keyParams(k);
    p << r.from << r.to;
    return p;
}

// A log row for each row of the key and range, with the columns given copied and the rest empty.
void logRows(Session& s, const SlabKey& k, const DateRange& r, const QString& status, const QString& columns,
             const QString& values, const QString& machine) {
    QVariantList p = keyAndRange(k, r);
    p << status << auditUser(s) << machine;
    s.con3.exec("INSERT INTO " + s.table("COBROKSLAB_LOG") + " (" + columns + ", " + kLogColumns + ") SELECT " +
                    values + ", $8::text, $9::text, " + kNow + ", $10::text FROM " + s.table("COBROKSLAB") +
                    kKeyAndRange,
                p);
}

// The row as inserted, logged "INSERT" or "ADD".
void insertRow(Session& s, const SlabEntry& e, const DateRange& r, const QString& status) {
    const bool sameDay = e.key.kind == "SD";
    const QVariantList values{e.key.exchange.trimmed(), e.key.client.trimmed(), r.from, r.to, e.key.kind,
                              TrimmedOrNull(e.rates.fixedBrok), orZero(e.rates.fixMin), e.instrument,
                              TrimmedOrNull(e.key.symbol), sameDay ? QVariant(e.side) : QVariant(),
                              TrimmedOrNull(e.rates.optionExpiry), e.key.basis, TrimmedOrNull(e.rates.fixedBrokSale)};
    const QString marks =
        "$1::text, $2::text, $3::date, $4::date, $5::text, $6::numeric, $7::numeric, $8::text, $9::text, $10::text,"
        " $11::numeric, $12::text, $13::numeric";
    QVariantList p = values;
    p << auditUser(s) << auditMachine(s);
    s.con3.exec("INSERT INTO " + s.table("COBROKSLAB") + " (" + kSlabColumns +
                    ", LOGIN_USERID, MACHINEIP, CHNGDATE, CHNGTIME) VALUES (" + marks + ", $14::text, $15::text, " +
                    kNow + ")",
                p);
    QVariantList l = values;
    l << status << auditUser(s) << auditMachine(s);
    s.con3.exec("INSERT INTO " + s.table("COBROKSLAB_LOG") + " (" + kSlabColumns + ", " + kLogColumns +
                    ") VALUES (" + marks + ", $14::text, $15::text, " + kNow + ", $16::text)",
                l);
}

void updateRates(Session& s, const SlabEntry& e, const DateRange& r) {
    QVariantList p = keyAndRange(e.key, r);
    p << TrimmedOrNull(e.rates.fixedBrok) << orZero(e.rates.fixMin) << orZero(e.rates.optionExpiry)
      << orZero(e.rates.fixedBrokSale) << auditUser(s) << auditMachine(s);
    s.con3.exec("UPDATE " + s.table("COBROKSLAB") +
                    " SET FIXEDBROK = $8::numeric, FIXMIN = $9::numeric, OPTIONEXPIRY = $10::numeric,"
                    " FIXEDBROKSALE = $11::numeric, LOGIN_USERID = $12::text, MACHINEIP = $13::text,"
                    " CHNGDATE = CURRENT_DATE, CHNGTIME = to_char(LOCALTIMESTAMP, 'HH24:MI:SS')" +
                    QString(kKeyAndRange),
                p);
    logRows(s, e.key, r, "UPDATE",
            "SLBFROM, SLBTO, SLB_CLIENTCD, SLB_BROKTYPE, FIXEDBROK, FIXMIN, OPTIONEXPIRY, FIXEDBROKSALE, SLB_SYMBOL,"
            " BROKTYPE, EXCHANGE",
            "SLBFROM, SLBTO, SLB_CLIENTCD, SLB_BROKTYPE, FIXEDBROK, FIXMIN, OPTIONEXPIRY, FIXEDBROKSALE, SLB_SYMBOL,"
            " COALESCE(NULLIF(BROKTYPE, ''), 'Value'), EXCHANGE",
            s.MachineIp);
}

// The chosen range ends the day before the new one starts; its row is logged as it stood.
void cutRange(Session& s, const SlabKey& k, const DateRange& r, const QDate& newFrom) {
    logRows(s, k, r, "UPDATE", kSlabColumns, kSlabColumns, s.MachineIp);
    QVariantList p = keyAndRange(k, r);
    p << newFrom << auditUser(s) << auditMachine(s);
    s.con3.exec("UPDATE " + s.table("COBROKSLAB") +
                    " SET SLBTO = $8::date - 1, LOGIN_USERID = $9::text, MACHINEIP = $10::text,"
                    " CHNGDATE = CURRENT_DATE, CHNGTIME = to_char(LOCALTIMESTAMP, 'HH24:MI:SS')" +
                    QString(kKeyAndRange),
                p);
}

// A plain number the column holds as typed: no more places than it keeps, no more whole digits than it holds.
bool fitsColumn(const QString& text, const ColumnWidth& width) {
    const std::optional<Decimal> value = ReadStrictNumber(text, SignRule::Allowed);
    return value && Fits(*value, width);
}

bool hasRow(Session& s, const SlabKey& k, const DateRange& r) {
    return s.con3.firstRow("SELECT 1 FROM " + s.table("COBROKSLAB") + kKeyAndRange, keyAndRange(k, r)).has_value();
}

bool hasAnyRow(Session& s, const SlabKey& k) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("COBROKSLAB") +
                      " WHERE SLB_CLIENTCD = $1::text AND EXCHANGE = $2::text AND SLB_BROKTYPE = $3::text"
                      " AND BROKTYPE = $4::text AND SLB_SYMBOL IS NOT DISTINCT FROM $5::text",
                  keyParams(k))
        .has_value();
}

// Two workstations saving the slabs of one account, exchange and symbol would both find a range not yet stored
// and insert it twice, or both cut the latest range and add overlapping ones: one waits for the other here.
void holdSlabs(Session& s, const SlabKey& k) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext($1::text))",
                {s.table("COBROKSLAB") + ":" + k.client.trimmed() + ":" + k.exchange.trimmed() + ":" + k.symbol});
}

}  // namespace

QString ShownSlabRange(Session& s, const SlabKey& key, const DateRange& range) {
    return RowsDigest(s, "COBROKSLAB", QString(kKeyAndRange).mid(QStringLiteral(" WHERE ").size()),
                      keyAndRange(key, range));
}

bool CanChangeSlabs(Session& s) {
    if (s.isAdministrator()) return true;
    const QString right = s.con3.scalarText("SELECT SECTYPE FROM " + s.table("MNUFILE") +
                                                " WHERE upper(USERID) = upper($1::text) AND MNUNAME = 'Brokerage Query'"
                                                " ORDER BY SECTYPE DESC NULLS LAST LIMIT 1",
                                            {s.LoginUserId});
    // The edit right, unless a full lock (the last digit) takes every right away.
    return right.startsWith('1') && !right.endsWith('1');
}

QStringList SlabRanges(Session& s, const SlabKey& key) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT SLBFROM, SLBTO FROM " + s.table("COBROKSLAB") +
                                        " WHERE SLB_CLIENTCD = $1::text AND EXCHANGE = $2::text AND SLB_BROKTYPE = $3::text"
                                        " AND BROKTYPE = $4::text AND SLB_SYMBOL IS NOT DISTINCT FROM $5::text"
                                        " ORDER BY SLBFROM, SLBTO",
                                    keyParams(key)))
        out << rangeText(r.date("slbfrom"), r.date("slbto"));
    if (out.isEmpty()) out << kFirstRangeText;
    return out;
}

std::optional<SlabRates> SlabRatesIn(Session& s, const SlabKey& key, const DateRange& range) {
    const auto r = s.con3.firstRow("SELECT FIXEDBROK, FIXMIN, OPTIONEXPIRY, FIXEDBROKSALE FROM " +
                                       s.table("COBROKSLAB") + kKeyAndRange + " ORDER BY ROW_ID DESC",
                                   keyAndRange(key, range));
    if (!r) return std::nullopt;
    return SlabRates{r->text(0), r->text(1), r->text(2), r->text(3)};
}

std::optional<QDate> LatestSlabEnd(Session& s, const QString& client, const QString& exchange, const QString& symbol) {
    const auto r = s.con3.firstRow("SELECT max(SLBTO) FROM " + s.table("COBROKSLAB") +
                                       " WHERE SLB_CLIENTCD = $1::text AND EXCHANGE = $2::text"
                                       " AND SLB_SYMBOL IS NOT DISTINCT FROM $3::text",
                                   {client.trimmed(), exchange, TrimmedOrNull(symbol)});
    if (!r || r->isNull(0)) return std::nullopt;
    return r->date(0);
}

QString SlabEntryProblem(Session& s, const SlabEntry& e) {
    if (e.key.exchange.trimmed().isEmpty()) return "Exchange is Missing!";
    if (e.key.client.trimmed().isEmpty()) return "Client Code is Missing!";
    const std::optional<DateRange> chosen = rangeOfText(e.range);
    if (!chosen) return "Date Range is Missing!";
    if (e.rates.fixedBrok.isEmpty()) return "Fixed Brokerage is Missing!";
    // The server would also take "NaN" or "1e3": a rate is a plain number, or the pricing could not read it; one
    // with more places than its column keeps would be stored rounded, one with more whole digits end in the
    // server's overflow.
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, "COBROKSLAB");
    const std::pair<const QString*, const char*> rates[] = {{&e.rates.fixedBrok, "FIXEDBROK"},
                                                            {&e.rates.fixMin, "FIXMIN"},
                                                            {&e.rates.optionExpiry, "OPTIONEXPIRY"},
                                                            {&e.rates.fixedBrokSale, "FIXEDBROKSALE"}};
    for (const auto& [rate, column] : rates)
        if (!rate->trimmed().isEmpty() && !fitsColumn(*rate, widths.value(column))) return "Invalid value!";
    if (checkNewRange(*chosen, e.newFrom, e.newTo) == NewRangeCheck::Invalid) return kInvalidDateEntered;
    return {};
}

SlabSaved SaveSlab(Session& s, const SlabEntry& e) {
    if (!SlabEntryProblem(s, e).isEmpty() || !CanChangeSlabs(s)) return SlabSaved::Refused;
    const DateRange chosen = *rangeOfText(e.range);
    Transaction tx(s.con3);
    holdSlabs(s, e.key);
    if (e.shown && ShownSlabRange(s, e.key, chosen) != *e.shown) return SlabSaved::ChangedMeanwhile;
    SlabSaved saved = SlabSaved::Added;
    if (writesChosenRange(e.newFrom, e.newTo)) {
        if (hasRow(s, e.key, chosen)) {
            updateRates(s, e, chosen);
            saved = SlabSaved::Updated;
        } else {
            insertRow(s, e, chosen, "INSERT");
        }
    } else {
        // A new range follows the latest range as it is stored now, not as the window read it.
        const std::optional<QDate> latest = LatestSlabEnd(s, e.key.client, e.key.exchange, e.key.symbol);
        if ((latest && *latest != chosen.to) || (!hasRow(s, e.key, chosen) && hasAnyRow(s, e.key)))
            return SlabSaved::NotLatest;
        const DateRange fresh = *rangeOfText(e.newFrom.trimmed() + "-" + e.newTo.trimmed());
        cutRange(s, e.key, chosen, fresh.from);
        insertRow(s, e, fresh, "ADD");
    }
    tx.commit();
    return saved;
}

int DeleteSlab(Session& s, const SlabKey& key, const DateRange& range) {
    if (!CanChangeSlabs(s)) return -1;
    Transaction tx(s.con3);
    logRows(s, key, range, "DELETE",
            "SLBFROM, SLBTO, SLB_CLIENTCD, SLB_BROKTYPE, FIXEDBROK, FIXMIN, FIXEDBROKSALE, BROKTYPE, EXCHANGE",
            "SLBFROM, SLBTO, SLB_CLIENTCD, SLB_BROKTYPE, FIXEDBROK, FIXMIN, FIXEDBROKSALE,"
            " COALESCE(NULLIF(BROKTYPE, ''), 'Value'), EXCHANGE",
            s.MachineIp);
    const int deleted = s.con3.execAffected("DELETE FROM " + s.table("COBROKSLAB") + kKeyAndRange,
                                            keyAndRange(key, range));
    tx.commit();
    return deleted;
}

}  // namespace tarvex::brokerage
