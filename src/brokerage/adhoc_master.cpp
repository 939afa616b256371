#include "brokerage/adhoc_master.h"

#include "common/column_widths.h"
#include "common/db_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

namespace tarvex::brokerage {

const QStringList kAdhocCodeTexts{
    "TC - Technology Charges",           "OB - Order-wise Brokerage",
    "LOT - F & O Lot-wise Brokerage",    "FODMC - Daily Maintenance Charges-FO",
    "FOTBC - Turnover Wise Brokerage-FO", "FOMMC - Monthly Maintenance Charges-FO",
};

QString adhocCodeOf(const QString& listText) { return listText.trimmed().section(' ', 0, 0); }

namespace {

constexpr const char* kColumns = "BROKTYPE, CLIENTCD, DATEFR, DATETO, TURNOVERFROM, TURNOVERTO, UNLIMITFLAG, FIXAMT";
constexpr const char* kIdentity =
    " WHERE CLIENTCD = $1::text AND BROKTYPE = $2::text AND DATEFR = $3::date AND DATETO = $4::date";

QVariantList identity(const QString& client, const QString& code, const DateRange& r) {
    return {client.trimmed(), code, r.from, r.to};
}

// A log row of the given values ($1 to $8 in the column order), with the log's own columns after.
void logValues(Session& s, const QVariantList& values, const QString& status) {
    QVariantList p = values;
    p << s.LoginUserId << status << s.MachineIp;
    s.con3.exec("INSERT INTO " + s.table("FIXBROKMAST_LOG") + " (" + kColumns +
                    ", USERID, STATUS, CHNGDATE, CHNGTIME, MACHINEIP) VALUES ($1::text, $2::text, $3::date, $4::date,"
                    " $5::numeric, $6::numeric, $7::text, $8::numeric, $9::text, $10::text, CURRENT_DATE,"
                    " to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), $11::text)",
                p);
}

QVariantList rowValues(const AdhocEntry& e, const DateRange& r) {
    return {e.code, e.client.trimmed(), r.from, r.to, TrimmedOrNull(e.slab.turnoverFrom),
            TrimmedOrNull(e.slab.turnoverTo), e.unlimited, e.slab.fixedAmount.trimmed()};
}

void insertRow(Session& s, const QVariantList& values) {
    s.con3.exec("INSERT INTO " + s.table("FIXBROKMAST") + " (" + kColumns +
                    ") VALUES ($1::text, $2::text, $3::date, $4::date, $5::numeric, $6::numeric, $7::text,"
                    " $8::numeric)",
                values);
}

// Two workstations saving one client's charge would both find a range not yet stored and insert it twice, or
// both cut the latest range and add overlapping ones: one waits for the other here.
void holdCharge(Session& s, const QString& client, const QString& code) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext($1::text))",
                {s.table("FIXBROKMAST") + ":" + client.trimmed() + ":" + code});
}

}  // namespace

QStringList AdhocRanges(Session& s, const QString& client, const QString& code) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DATEFR, DATETO FROM " + s.table("FIXBROKMAST") +
                                        " WHERE CLIENTCD = $1::text AND BROKTYPE = $2::text ORDER BY DATEFR, DATETO",
                                    {client.trimmed(), code}))
        out << rangeText(r.date("datefr"), r.date("dateto"));
    if (out.isEmpty()) out << kFirstRangeText;
    return out;
}

QString ShownAdhocRange(Session& s, const QString& client, const QString& code, const DateRange& r) {
    return RowsDigest(s, "FIXBROKMAST", QString(kIdentity).mid(QStringLiteral(" WHERE ").size()), identity(client, code, r));
}

std::optional<AdhocSlab> AdhocSlabIn(Session& s, const QString& client, const QString& code, const DateRange& r) {
    const auto row = s.con3.firstRow(
        "SELECT TURNOVERFROM, TURNOVERTO, FIXAMT FROM " + s.table("FIXBROKMAST") + kIdentity, identity(client, code, r));
    if (!row) return std::nullopt;
    return AdhocSlab{row->text(0), row->text(1), row->text(2)};
}

std::optional<QDate> LatestAdhocEnd(Session& s, const QString& client, const QString& code) {
    const auto r = s.con3.firstRow("SELECT max(DATETO) FROM " + s.table("FIXBROKMAST") +
                                       " WHERE CLIENTCD = $1::text AND BROKTYPE = $2::text",
                                   {client.trimmed(), code});
    if (!r || r->isNull(0)) return std::nullopt;
    return r->date(0);
}

QString AdhocEntryProblem(const AdhocEntry& e) {
    if (e.client.trimmed().isEmpty()) return "Client Code is Missing!";
    if (e.code.trimmed().isEmpty()) return "Scheme/Adhoc is Missing!";
    const std::optional<DateRange> chosen = rangeOfText(e.range);
    if (!chosen) return "Date Range is Missing!";
    if (checkNewRange(*chosen, e.newFrom, e.newTo) == NewRangeCheck::Invalid) return kInvalidDateEntered;
    // The server would also take "NaN" or "1e3": an amount is a plain number, or the pricing could not read it; one
    // with more places than its column keeps would be stored rounded, one with more whole digits than it holds
    // (TURNOVERFROM and TURNOVERTO numeric(14,2), FIXAMT numeric(14,6)) end in the server's overflow.
    const std::pair<const QString*, ColumnWidth> amounts[] = {{&e.slab.turnoverFrom, NumericWidth(14, 2)},
                                                              {&e.slab.turnoverTo, NumericWidth(14, 2)},
                                                              {&e.slab.fixedAmount, NumericWidth(14, 6)}};
    for (const auto& [text, width] : amounts) {
        if (text->trimmed().isEmpty()) continue;
        const std::optional<Decimal> value = ReadStrictNumber(*text, SignRule::Allowed);
        if (!value || !Fits(*value, width)) return "Invalid value!";
    }
    return {};
}

AdhocSaved SaveAdhoc(Session& s, const AdhocEntry& e) {
    if (!AdhocEntryProblem(e).isEmpty()) return AdhocSaved::Refused;
    if (e.slab.fixedAmount.trimmed().isEmpty()) return AdhocSaved::Nothing;
    const DateRange chosen = *rangeOfText(e.range);
    Transaction tx(s.con3);
    holdCharge(s, e.client, e.code);
    if (e.shown && ShownAdhocRange(s, e.client, e.code, chosen) != *e.shown) return AdhocSaved::ChangedMeanwhile;
    AdhocSaved saved = AdhocSaved::Added;
    if (writesChosenRange(e.newFrom, e.newTo)) {
        const QVariantList values = rowValues(e, chosen);
        const QVariantList id = identity(e.client, e.code, chosen);
        QVariantList p = id;
        p << values[4] << values[5] << values[7] << values[6];
        const int updated = s.con3.execAffected("UPDATE " + s.table("FIXBROKMAST") +
                                                    " SET TURNOVERFROM = $5::numeric, TURNOVERTO = $6::numeric,"
                                                    " FIXAMT = $7::numeric, UNLIMITFLAG = $8::text" +
                                                    QString(kIdentity),
                                                p);
        if (updated > 0) {
            saved = AdhocSaved::Updated;
            logValues(s, values, "UPDATE");
        } else {
            insertRow(s, values);
            logValues(s, values, "INSERT");
        }
    } else {
        // A new range follows the latest range as it is stored now, not as the window read it.
        const std::optional<QDate> latest = LatestAdhocEnd(s, e.client, e.code);
        if (latest && (*latest != chosen.to || !AdhocSlabIn(s, e.client, e.code, chosen)))
            return AdhocSaved::NotLatest;
        const DateRange fresh = *rangeOfText(e.newFrom.trimmed() + "-" + e.newTo.trimmed());
        QVariantList p = identity(e.client, e.code, chosen);
        p << s.LoginUserId << s.MachineIp << fresh.from;
        s.con3.exec("INSERT INTO " + s.table("FIXBROKMAST_LOG") + " (" + kColumns +
                        ", USERID, STATUS, CHNGDATE, CHNGTIME, MACHINEIP) SELECT BROKTYPE, CLIENTCD, DATEFR,"
                        " $7::date - 1, TURNOVERFROM, TURNOVERTO, UNLIMITFLAG, FIXAMT, $5::text, 'ADD', CURRENT_DATE,"
                        " to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), $6::text FROM " + s.table("FIXBROKMAST") + kIdentity,
                    p);
        s.con3.exec("UPDATE " + s.table("FIXBROKMAST") + " SET DATETO = $5::date - 1" + QString(kIdentity),
                    identity(e.client, e.code, chosen) << fresh.from);
        const QVariantList values = rowValues(e, fresh);
        insertRow(s, values);
        logValues(s, values, "ADD");
    }
    tx.commit();
    return saved;
}

int DeleteAdhoc(Session& s, const QString& client, const QString& code, const DateRange& r) {
    Transaction tx(s.con3);
    QVariantList p = identity(client, code, r);
    p << s.LoginUserId << s.MachineIp;
    s.con3.exec("INSERT INTO " + s.table("FIXBROKMAST_LOG") + " (" + kColumns +
                    ", USERID, STATUS, CHNGDATE, CHNGTIME, MACHINEIP) SELECT " + kColumns +
                    ", $5::text, 'DELETE', CURRENT_DATE, to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), $6::text FROM " +
                    s.table("FIXBROKMAST") + kIdentity,
                p);
    const int deleted =
        s.con3.execAffected("DELETE FROM " + s.table("FIXBROKMAST") + kIdentity, identity(client, code, r));
    tx.commit();
    return deleted;
}

}  // namespace tarvex::brokerage
