#include "accounts/postings.h"
#include "common/data_lock.h"
#include "common/exchange_params.h"
#include "contract_notes/cont_note.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex::contract_notes {

namespace {

Refusal message(const QString& text) { return Refusal{text, "Validate", MsgIcon::Information}; }

// The charged client-days: one pair a client and note date of the register, whatever the notes of that day, for
// clients of the master with the exchange's settings whose contract type is "Normal" or empty. Each pair draws
// its control number once; the lateral side list reads it from the pair, so the pair is never scanned again.
int postCharges(Session& s, PostingBatch& books, const QString& exchange, const QDate& from, const QDate& to,
                const ExchangeParamStore& values) {
    SqlParams p;
    const QString ex = p.bind("exchange", exchange, "text");
    const QString first = p.bind("from", from, "date");
    const QString last = p.bind("to", to, "date");
    const QString amount = p.bind("amount", values.PhyContCharges, "numeric");
    const QString narr = p.bind("narr", values.PhyContNarr, "text");
    const QString control = p.bind("control", values.PhyContControlAc, "text");
    const QString pairs =
        "SELECT DISTINCT c.PARTY_CD, c.PDATE FROM " + s.table("COPARTYCONT") + " c"
        " JOIN " + s.table("PARTYMST") + " m ON m.PAR_CODE = c.PARTY_CD"
        " WHERE c.EXCHANGE = " + ex + " AND c.PDATE BETWEEN " + first + " AND " + last +
        " AND COALESCE(trim(m.CONTRACT_TYPE), '') IN ('', 'Normal')"
        " AND EXISTS (SELECT 1 FROM " + s.table("PARTYMST_FIXES") + " f WHERE f.PARTY_CD = c.PARTY_CD"
        " AND f.EXCHANGE = " + ex + ")";
    return books.postLedgerLinesFrom(
        {
            {"WDATE", "pair.PDATE"},
            {"PARTY_CD", "CASE WHEN side.CONTROL THEN " + control + " ELSE pair.PARTY_CD END"},
            {"NARR", "CASE WHEN side.CONTROL THEN " + narr + " || '-' || pair.PARTY_CD ELSE " + narr + " END"},
            {"DEBIT", "CASE WHEN side.CONTROL THEN 0 ELSE " + amount + " END"},
            {"CREDIT", "CASE WHEN side.CONTROL THEN " + amount + " ELSE 0 END"},
            {"BILLNO", "'Phy.Cont'"},
            {"SCRIPCD", "'PhyCnt'"},
            {"TRN_TYPE", "'C'"},
            {"VALUE_DATE", "pair.PDATE"},
            {"TR_DATE", "pair.PDATE"},
            {"CONTROLNO", "side.CONTROLNO"},
            {"EXCHANGE", ex},
            {"ETAX_CLIENT", "CASE WHEN side.CONTROL THEN pair.PARTY_CD END"},
        },
        " FROM (SELECT d.PARTY_CD, d.PDATE, nextval('" + s.table("SYSDBSEQUENCE") + "') AS CONTROLNO FROM (" + pairs +
            " ORDER BY c.PDATE, c.PARTY_CD) d) pair"
            " CROSS JOIN LATERAL (VALUES (pair.CONTROLNO, false), (pair.CONTROLNO, true)) side(CONTROLNO, CONTROL)"
            " ORDER BY pair.CONTROLNO, side.CONTROL",
        p.values());
}

}  // namespace

Outcome<QString> posting_phy(Session& s, const QString& exchange, const QDate& from, const QDate& to, bool remove) {
    if (!from.isValid() || !to.isValid()) return message("Invalid Date");
    if (auto reversed = ReversedPeriod(from, to)) return *reversed;
    // The charges are dated on the notes' days; a removal may still take out what an earlier run left outside the
    // year.
    if (!remove) {
        if (auto refused = OutsideFinancialYear(s, from, "From Date", "DTP1")) return *refused;
        if (auto refused = OutsideFinancialYear(s, to, "To Date", "DTP2")) return *refused;
    }
    // After the year's tests: a posting is refused by them as before; only a removal meets the cap.
    if (auto refused = LongPeriod(from, to, "DTP2")) return *refused;
    if (!s.con3.firstRow("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text", {exchange}))
        return message("Exchange Parameters not defined for " + exchange + ": no Phy Contract Note Charges to post.");
    const DayLock days(s, DayUse::Posting, exchange, from, to, "Physical Contract Note Charges");
    if (!days.held()) return message(days.refusal());
    // Under the days' lock, which a change of the lock date takes too. A lock date locks every day before it, so
    // the range is locked when its first day is.
    if (DataLocked(s, from, s.LoginUserId, exchange)) return Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical};

    const ExchangeParamStore values = LoadExchangeParams(s, exchange);
    Transaction tx(s.con3);
    // On a code no account has the charges would leave the clients' books for none; the earlier ones stay.
    const bool charges = !Decimal::fromText(values.PhyContCharges).isZero() && !values.PhyContControlAc.isEmpty();
    if (!remove && charges)
        if (auto refused = NoAccount(s, values.PhyContControlAc, "Physical Cont. Control Code", "Parameters of " + exchange))
            return *refused;
    PostingBatch books(s);
    books.removeLedgerLines("WDATE BETWEEN $1::date AND $2::date AND TRN_TYPE = 'C' AND BILLNO = 'Phy.Cont'"
                            " AND EXCHANGE = $3::text",
                            {from, to, exchange});
    if (remove) {
        tx.commit();
        return QString("Posting Successfully Deleted");
    }
    if (!charges) {
        tx.commit();
        return QString();
    }
    const int posted = postCharges(s, books, exchange, from, to, values);
    books.requireBalanced();
    tx.commit();
    // The range's earlier charges are replaced by none: a success message would read as charges posted.
    if (posted == 0)
        return QString("No client-day of the range takes the Phy Contract Note Charges: nothing was posted.");
    return QString("Successfully Posted");
}

}  // namespace tarvex::contract_notes
