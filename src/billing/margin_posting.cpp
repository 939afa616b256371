#include "billing/margin_posting.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/voucher_numbers.h"
#include "masters/working_days.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QStringList>

#include <set>
#include <vector>

namespace tarvex::billing {

namespace {

Refusal done(const QString& text, const QString& caption) { return Refusal{text, caption, MsgIcon::Information, {}}; }

// A box's date: nothing for an empty box, an invalid date for a text that is no date.
std::optional<QDate> boxDate(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return QDate::fromString(text.trimmed(), kDateFormat);
}

// The run's values, read from the boxes once.
struct Day {
    QString exchange, control;
    QDate trade, posting, reverse;
    QString tradeText, reverseText;
};

// The boxes the run needs, each named when it is empty or no date; nothing is written before they pass.
std::optional<Refusal> readBoxes(const MarginPostingRequest& r, Day& d) {
    // Every run but the additional margin's removal takes back (or removes the taking back of) an earlier day.
    const bool reverseRead = !(r.marginType == "Additional" && r.deleteOnly);
    struct Box {
        const QString& text;
        QDate* date;
        const char* field;
        const char* missing;
        bool needed;
    };
    const Box boxes[] = {
        {r.tradeDate, &d.trade, "Text1", "Trade Date is Missing!", true},
        {r.postingDate, &d.posting, "Text4", "Posting Date is Missing!", !r.deleteOnly},
        {r.reverseDate, &d.reverse, "Text2", "Reverse Date is Missing!", reverseRead},
    };
    for (const Box& b : boxes) {
        const std::optional<QDate> date = boxDate(b.text);
        if (!date && b.needed) return ValidateRefusal(b.missing, b.field);
        if (date && !date->isValid()) return ValidateRefusal("Invalid Date", b.field);
        if (date) *b.date = *date;
    }
    // The day itself would be posted and taken back at once, a later day taken back before its own run.
    if (reverseRead && d.reverse >= d.trade) return ValidateRefusal("Reverse Date should be before the Trade Date!", "Text2");
    d.exchange = r.exchange;
    d.control = r.controlCode.trimmed().toUpper();
    if (d.exchange.isEmpty()) return ValidateRefusal("Exchange is Missing!", "Combo2");
    if (!r.deleteOnly && d.control.isEmpty()) return ValidateRefusal("Margin Control Code is Missing!", "Text3");
    d.tradeText = d.trade.toString(kDateFormat);
    d.reverseText = d.reverse.toString(kDateFormat);
    return std::nullopt;
}

bool exists(Session& s, const QString& sql, const QVariantList& params) {
    return s.con3.firstRow(sql + " LIMIT 1", params).has_value();
}

// The ledger dates a run touches, each tested against the exchange's data lock.
std::optional<Refusal> lockedDate(Session& s, const QString& exchange, const std::set<QDate>& dates) {
    for (const QDate& d : dates)
        if (d.isValid() && DataLocked(s, d, s.LoginUserId, exchange))
            return Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical, "Text1"};
    return std::nullopt;
}

std::set<QDate> ledgerDatesWhere(Session& s, const QString& condition, const QVariantList& params) {
    std::set<QDate> dates;
    for (const Row& r : s.con3.rows("SELECT DISTINCT WDATE FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " +
                                        condition,
                                    params))
        dates.insert(r.date(0));
    return dates;
}

// The run's values bound under their names, only those a statement names (the server types each from its use).
SqlParams bound(Session& s, const Day& d, std::initializer_list<const char*> names) {
    SqlParams p;
    for (const QString name : names) {
        if (name == "trade") p.bind(name, d.trade, "date");
        else if (name == "posting") p.bind(name, d.posting, "date");
        else if (name == "reverse") p.bind(name, d.reverse, "date");
        else if (name == "exchange") p.bind(name, d.exchange, "text");
        else if (name == "control") p.bind(name, d.control, "text");
        else if (name == "tradeText") p.bind(name, d.tradeText, "text");
        else if (name == "reverseText") p.bind(name, d.reverseText, "text");
        else if (name == "seq") p.bind(name, s.table("SYSDBSEQUENCE"), "regclass");
        else throw std::logic_error("no run value " + name.toStdString());
    }
    return p;
}

void showStep(const MarginPostingDialogs& dialogs, const QString& step) {
    if (dialogs.step) dialogs.step(step);
}

// -- The daily margin ("MG13") --

// Rows of day T's own posting (not the rows that reverse another day) and rows that reverse day T.
QString dailyRowsOf(const QString& date, const QString& exchange, bool reversal) {
    return "PARTYTRN.VALUE_DATE = " + date + " AND PARTYTRN.BILLNO = '" + kDailyMarginBillNo +
           "' AND PARTYTRN.EXCHANGE = " + exchange + " AND COALESCE(PARTYTRN.NARR, '') " +
           (reversal ? "LIKE" : "NOT LIKE") + " '%" + kDailyMarginReversalMark + "%'";
}

// The ledger dates of the rows a removal of day T takes away: its own rows and those with which it reversed R.
std::set<QDate> dailyRemovalDates(Session& s, const Day& d) {
    return ledgerDatesWhere(s, "(" + dailyRowsOf("$1::date", "$2::text", false) + ") OR (" +
                                   dailyRowsOf("$3::date", "$2::text", true) + ")",
                            {d.trade, d.exchange, d.reverse});
}

MarginPostingEnd removeDaily(Session& s, const Day& d, const std::set<QDate>& removedFrom,
                             const MarginPostingDialogs& dialogs) {
    const QString own = dailyRowsOf("$1::date", "$2::text", false);
    const QString reversalOfR = dailyRowsOf("$1::date", "$2::text", true);
    const QVariantList ownParams{d.trade, d.exchange}, reversalParams{d.reverse, d.exchange};
    if (auto locked = lockedDate(s, d.exchange, removedFrom)) return {*locked};
    if (exists(s, "SELECT 1 FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " + dailyRowsOf("$1::date", "$2::text", true),
               ownParams) &&
        !(dialogs.proceedQuestion &&
          dialogs.proceedQuestion("Margin Of Next days Already Posted! Do u Want To Proceed ")))
        return {};
    Transaction tx(s.con3);
    PostingBatch books(s);
    showStep(dialogs, "Removing");
    int removed = books.removeLedgerLines(own, ownParams);
    removed += books.removeLedgerLines(reversalOfR, reversalParams);
    tx.commit();
    showStep(dialogs, {});
    return {done("Margin Posting Cancelled!", "Message"), true, 0, removed};
}

// The columns every daily margin row shares.
ColumnValues dailyMarks(SqlParams& p, ColumnValues c) {
    c.push_back({"BILLNO", QString("'") + kDailyMarginBillNo + "'"});
    c.push_back({"SCRIPCD", QString("'") + kDailyMarginScripCd + "'"});
    c.push_back({"TRN_TYPE", QString("'") + kMarginRowType + "'"});
    c.push_back({"EXCHANGE", p["exchange"]});
    c.push_back({"TR_DATE", p["trade"]});
    c.push_back({"WDATE", p["posting"]});
    return c;
}

// Day R's own rows, client side or control side (alias r).
QString reverseDayRows(Session& s, SqlParams& p, const char* side) {
    return "SELECT r.PARTY_CD, r.DEBIT, r.CREDIT, r.ROW_ID FROM " + s.table("PARTYTRN") + " r WHERE r.VALUE_DATE = " +
           p["reverse"] + " AND r.EXCHANGE = " + p["exchange"] + " AND r.SCRIPCD = '" + kDailyMarginScripCd +
           "' AND COALESCE(r.NARR, '') NOT LIKE '%" + kDailyMarginReversalMark + "%' AND r.PARTY_CD " + side + " " +
           p["control"];
}

QString dailyReversalNarr(SqlParams& p) { return "concat(" + p["exchange"] + ", ' Rev Margin For:', " + p["reverseText"] + ")"; }

std::optional<long long> lastNumberDrawn(Session& s) {
    return s.con3.scalar("SELECT currval($1::regclass)", {s.table("SYSDBSEQUENCE")}).toLongLong();
}

MarginPostingEnd postDaily(Session& s, const Day& d, const MarginPostingDialogs& dialogs) {
    if (auto locked = lockedDate(s, d.exchange, {d.trade, d.posting})) return {*locked};
    if (exists(s, "SELECT 1 FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " +
                      dailyRowsOf("$1::date", "$2::text", false),
               {d.trade, d.exchange}))
        return {ValidateRefusal("Margin Already Posted for this Date!")};
    if (exists(s, "SELECT 1 FROM " + s.table("FOMARGIN") +
                      " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND COALESCE(CLIENTCD, '') = ''",
               {d.trade, d.exchange}))
        return {ValidateRefusal("Blank Client Codes Exists!")};

    Transaction tx(s.con3);
    PostingBatch books(s);
    int written = 0;
    // Clients with an exchange margin of the day and settings for the exchange: one number each, drawn in
    // client order, and a row for each of their margin rows of the day, whatever its file type.
    showStep(dialogs, "Client margins");
    SqlParams c = bound(s, d, {"trade", "posting", "exchange", "tradeText", "seq"});
    const QString listed =
        "SELECT DISTINCT f.CLIENTCD FROM " + s.table("FOMARGIN") + " f WHERE f.WDATE = " + c["trade"] +
        " AND f.EXCHANGE = " + c["exchange"] + " AND COALESCE(f.CLIENTCD, '') <> '' AND f.MARGIN <> 0"
        " AND COALESCE(NULLIF(f.FILETYPE, ''), 'MG13') = 'MG13' AND EXISTS (SELECT 1 FROM " +
        s.table("PARTYMST_FIXES") + " x WHERE x.PARTY_CD = f.CLIENTCD AND x.EXCHANGE = " + c["exchange"] + ")";
    const int clientRows = books.postLedgerLinesFrom(
        dailyMarks(c, {{"PARTY_CD", "m.CLIENTCD"},
                       {"VALUE_DATE", c["trade"]},
                       {"DEBIT", "m.TOTALMGN"},
                       {"CREDIT", "0"},
                       {"NARR", "concat(" + c["exchange"] + ", ' Daily Margin(MG13) ', " + c["tradeText"] + ")"},
                       {"CONTROLNO", "m.ctl"}}),
        // Materialised, so that each client draws its number once however the join is planned.
        " FROM (WITH n AS MATERIALIZED (SELECT k.CLIENTCD, nextval(" + c["seq"] + ") AS ctl FROM (" + listed +
            " ORDER BY 1) k) SELECT f.CLIENTCD, f.TOTALMGN, f.ROW_ID, n.ctl FROM n JOIN " + s.table("FOMARGIN") +
            " f ON f.CLIENTCD = n.CLIENTCD AND f.WDATE = " + c["trade"] + " AND f.EXCHANGE = " + c["exchange"] +
            ") m ORDER BY m.ctl, m.ROW_ID",
        c.values());
    written += clientRows;
    // Clients with a margin of the day that no row was written for: those with an exchange margin but no settings
    // for the exchange, and those without an exchange margin (a day the client-wise calculation replaced, or an
    // exchange margin of 0). The end message names them, so that a margin never goes unposted without a word.
    const QString margins = s.table("FOMARGIN");
    const QString exchangeMargin = "g.WDATE = $1::date AND g.EXCHANGE = $2::text AND g.CLIENTCD = f.CLIENTCD"
                                   " AND g.MARGIN <> 0 AND COALESCE(NULLIF(g.FILETYPE, ''), 'MG13') = 'MG13'";
    const auto clientsWhere = [&](const QString& condition) {
        QStringList codes;
        for (const Row& r : s.con3.rows("SELECT DISTINCT f.CLIENTCD FROM " + margins + " f WHERE f.WDATE = $1::date"
                                        " AND f.EXCHANGE = $2::text AND COALESCE(f.CLIENTCD, '') <> '' AND " + condition +
                                        " ORDER BY 1",
                                        {d.trade, d.exchange}))
            codes << r.text(0);
        return codes;
    };
    const QStringList unsettled = clientsWhere(
        "EXISTS (SELECT 1 FROM " + margins + " g WHERE " + exchangeMargin + ") AND NOT EXISTS (SELECT 1 FROM " +
        s.table("PARTYMST_FIXES") + " x WHERE x.PARTY_CD = f.CLIENTCD AND x.EXCHANGE = $2::text)");
    const QStringList withoutExchangeMargin = clientsWhere(
        "COALESCE(f.TOTALMGN, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM " + margins + " g WHERE " + exchangeMargin + ")");
    std::optional<long long> lastDrawn;
    if (clientRows > 0) lastDrawn = lastNumberDrawn(s);
    // The control account takes what the client rows carry, so the day balances. Its row is written on a day
    // without client margins too: it marks the day posted, so that a second run cannot reverse the day before
    // once more.
    showStep(dialogs, "Control account");
    {
        SqlParams k = bound(s, d, {"trade", "posting", "exchange", "control", "tradeText"});
        k.bind("total", (Decimal() - books.difference()).toExactText(), "numeric");
        k.bind("lastDrawn", lastDrawn ? QVariant(*lastDrawn) : QVariant(), "bigint");
        written += books.postLedgerLinesFrom(dailyMarks(k, {{"PARTY_CD", k["control"]},
                                                            {"VALUE_DATE", k["trade"]},
                                                            {"DEBIT", "0"},
                                                            {"CREDIT", k["total"]},
                                                            {"NARR", "concat('Margin For:(', " + k["tradeText"] + ", ')')"},
                                                            {"CONTROLNO", k["lastDrawn"]}}),
                                             {}, k.values());
    }

    // The reverse date's own rows, each undone: the clients' one number per row, the control account's the
    // number last drawn.
    showStep(dialogs, "Reversal");
    SqlParams r = bound(s, d, {"trade", "posting", "reverse", "exchange", "control", "reverseText", "seq"});
    const int clientReversals = books.postLedgerLinesFrom(
        dailyMarks(r, {{"PARTY_CD", "v.PARTY_CD"},
                       {"VALUE_DATE", r["reverse"]},
                       {"DEBIT", "0"},
                       {"CREDIT", "v.DEBIT"},
                       {"NARR", dailyReversalNarr(r)},
                       {"CONTROLNO", "v.ctl"}}),
        " FROM (WITH n AS MATERIALIZED (SELECT o.PARTY_CD, o.DEBIT, nextval(" + r["seq"] + ") AS ctl FROM (" +
            reverseDayRows(s, r, "<>") + " ORDER BY r.ROW_ID) o) SELECT * FROM n) v ORDER BY v.ctl",
        r.values());
    written += clientReversals;
    if (clientReversals > 0) lastDrawn = lastNumberDrawn(s);
    SqlParams k = bound(s, d, {"trade", "posting", "reverse", "exchange", "control", "reverseText"});
    k.bind("lastDrawn", lastDrawn ? QVariant(*lastDrawn) : QVariant(), "bigint");
    written += books.postLedgerLinesFrom(dailyMarks(k, {{"PARTY_CD", "v.PARTY_CD"},
                                                        {"VALUE_DATE", k["reverse"]},
                                                        {"DEBIT", "v.CREDIT"},
                                                        {"CREDIT", "0"},
                                                        {"NARR", dailyReversalNarr(k)},
                                                        {"CONTROLNO", k["lastDrawn"]},
                                                        {"ETAX_CLIENT", k["control"]}}),
                                         " FROM (" + reverseDayRows(s, k, "=") + ") v ORDER BY v.ROW_ID", k.values());
    books.requireBalanced();
    tx.commit();
    showStep(dialogs, {});
    QString text = "Posting successfully completed";
    if (!unsettled.isEmpty()) text += "\nNot posted, no settings for " + d.exchange + ": " + unsettled.join(", ");
    if (!withoutExchangeMargin.isEmpty())
        text += "\nNot posted, no MG13 margin: " + withoutExchangeMargin.join(", ");
    return {done(text, {}), true, written, 0};
}

// -- The additional margin --

QString additionalRowsOf(const QString& date, const QString& exchange) {
    return "PARTYTRN.WDATE = " + date + " AND PARTYTRN.BILLNO = '" + kAdditionalMarginBillNo +
           "' AND PARTYTRN.EXCHANGE = " + exchange;
}

MarginPostingEnd removeAdditional(Session& s, const Day& d, const MarginPostingDialogs& dialogs) {
    const QVariantList params{d.trade, d.exchange};
    if (auto locked = lockedDate(s, d.exchange, {d.trade})) return {*locked};
    Transaction tx(s.con3);
    PostingBatch books(s);
    showStep(dialogs, "Removing");
    const int removed = books.removeLedgerLines(additionalRowsOf("$1::date", "$2::text"), params);
    tx.commit();
    showStep(dialogs, {});
    return {done("Margin Posting Cancelled!", "Message"), true, 0, removed};
}

// The columns every additional margin row shares; v.ctl is the row's own number.
ColumnValues additionalMarks(SqlParams& p, ColumnValues c) {
    c.push_back({"BILLNO", QString("'") + kAdditionalMarginBillNo + "'"});
    c.push_back({"SCRIPCD", QString("'") + kAdditionalMarginScripCd + "'"});
    c.push_back({"TRN_TYPE", QString("'") + kMarginRowType + "'"});
    c.push_back({"EXCHANGE", p["exchange"]});
    c.push_back({"WDATE", p["trade"]});
    c.push_back({"CONTROLNO", "v.ctl"});
    return c;
}

MarginPostingEnd postAdditional(Session& s, const Day& d, const MarginPostingDialogs& dialogs) {
    if (auto locked = lockedDate(s, d.exchange, {d.trade})) return {*locked};
    if (exists(s, "SELECT 1 FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " + additionalRowsOf("$1::date", "$2::text"),
               {d.trade, d.exchange}))
        return {ValidateRefusal("Margin Already Posted for this Date!")};
    if (exists(s, "SELECT 1 FROM " + s.table("ADDMARGIN") +
                      " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND COALESCE(CLIENTCD, '') = ''",
               {d.trade, d.exchange}))
        return {ValidateRefusal("Blank Client Codes Exists!")};

    Transaction tx(s.con3);
    PostingBatch books(s);
    // The day's clients and, of several settings rows of the client and exchange, the first filled account
    // code in code order.
    const auto clientsOf = [&](SqlParams& p) {
        return "SELECT a.CLIENTCD, sum(a.MARGIN) AS TOTAL FROM " + s.table("ADDMARGIN") + " a WHERE a.WDATE = " +
               p["trade"] + " AND a.EXCHANGE = " + p["exchange"] + " AND EXISTS (SELECT 1 FROM " +
               s.table("PARTYMST") + " pm WHERE pm.PAR_CODE = a.CLIENTCD) GROUP BY a.CLIENTCD";
    };
    const auto accountOf = [&](SqlParams& p) {
        return "SELECT min(NULLIF(trim(x.DAILYMARGINACCOUNTCODE), '')) FROM " + s.table("PARTYMST_FIXES") +
               " x WHERE x.PARTY_CD = k.CLIENTCD AND x.EXCHANGE = " + p["exchange"];
    };
    // A margin account no account has would take the client's margin out of every book.
    SqlParams m = bound(s, d, {"trade", "exchange"});
    if (const auto missing = s.con3.firstRow(
            "SELECT v.CLIENTCD, v.ACCOUNT FROM (SELECT k.CLIENTCD, (" + accountOf(m) + ") AS ACCOUNT FROM (" +
                clientsOf(m) + ") k) v WHERE v.ACCOUNT IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " +
                s.table("PARTYMST") + " p WHERE p.PAR_CODE = v.ACCOUNT) ORDER BY v.CLIENTCD LIMIT 1",
            m.values()))
        if (auto refused = NoAccount(s, missing->text(1), "Dly Margin Account Code",
                                     "settings of " + missing->text(0) + " on " + d.exchange))
            return {*refused};
    // Per client of a client master row: its sum on its daily-margin account (else itself), then the same on
    // the control account; every row its own number, drawn in that order.
    showStep(dialogs, "Client margins");
    SqlParams c = bound(s, d, {"trade", "posting", "exchange", "control", "seq"});
    const QString clients = clientsOf(c);
    const QString account = accountOf(c);
    int written = books.postLedgerLinesFrom(
        additionalMarks(c, {{"PARTY_CD", "CASE WHEN v.side = 1 THEN v.ACCOUNT ELSE " + c["control"] + " END"},
                            {"TR_DATE", c["posting"]},
                            {"VALUE_DATE", c["posting"]},
                            {"DEBIT", "CASE WHEN v.side = 1 THEN v.TOTAL ELSE 0 END"},
                            {"CREDIT", "CASE WHEN v.side = 1 THEN 0 ELSE v.TOTAL END"},
                            {"NARR", "CASE WHEN v.side = 1 THEN concat('Daily Additional Margin-', " + c["exchange"] +
                                         ") ELSE concat('CLNT:', v.CLIENTCD) END"},
                            {"ETAX_CLIENT", "CASE WHEN v.side = 2 THEN v.CLIENTCD END"}}),
        " FROM (WITH n AS MATERIALIZED (SELECT o.*, nextval(" + c["seq"] + ") AS ctl FROM (SELECT k.CLIENTCD,"
            " k.TOTAL, COALESCE((" + account + "), k.CLIENTCD) AS ACCOUNT, side.n AS side FROM (" + clients +
            ") k CROSS JOIN (VALUES (1), (2)) AS side(n) ORDER BY k.CLIENTCD, side.n) o) SELECT * FROM n) v"
            " ORDER BY v.ctl",
        c.values());

    // The reverse date's rows, client side then control side, each undone under a number of its own. Rows
    // that reverse a day, and those marked "RevAdln" and more, stay as they are.
    showStep(dialogs, "Reversal");
    const auto reverse = [&](const char* side) {
        SqlParams r = bound(s, d, {"trade", "reverse", "exchange", "control", "reverseText", "seq"});
        return books.postLedgerLinesFrom(
            additionalMarks(r, {{"PARTY_CD", "v.PARTY_CD"},
                                {"VALUE_DATE", r["reverse"]},
                                {"DEBIT", "v.CREDIT"},
                                {"CREDIT", "v.DEBIT"},
                                {"NARR", "concat(" + r["exchange"] + ", ' Rev ADD.Margin For:', " + r["reverseText"] + ")"}}),
            " FROM (WITH n AS MATERIALIZED (SELECT o.*, nextval(" + r["seq"] + ") AS ctl FROM (SELECT r.PARTY_CD,"
                " r.DEBIT, r.CREDIT FROM " + s.table("PARTYTRN") + " r WHERE r.WDATE = " + r["reverse"] +
                " AND r.EXCHANGE = " + r["exchange"] + " AND r.BILLNO = '" + kAdditionalMarginBillNo +
                "' AND r.PARTY_CD " + side + " " + r["control"] + " AND COALESCE(r.NARR, '') NOT LIKE '%" +
                kAdditionalMarginReversalMark + "%' AND COALESCE(r.NARR, '') NOT LIKE '%RevAdln_%'"
                " ORDER BY r.ROW_ID) o) SELECT * FROM n) v ORDER BY v.ctl",
            r.values());
    };
    written += reverse("<>");
    written += reverse("=");
    books.requireBalanced();
    tx.commit();
    showStep(dialogs, {});
    return {done("Posting successfully completed", {}), true, written, 0};
}

}  // namespace

MarginPostingEnd ProceedMarginPosting(Session& s, const MarginPostingRequest& request,
                                      const MarginPostingDialogs& dialogs) {
    Day d;
    if (auto refused = readBoxes(request, d)) return {*refused};
    if (d.trade.dayOfWeek() == Qt::Sunday && !RestDayWorked(d.trade, RestDayRun::MarginPosting))
        return {ValidateRefusal("Margin Posting not Allowed on Sunday", "Text1")};
    const bool daily = request.marginType == "MG13";
    if (!daily && request.marginType != "Additional") return {};
    // The rows carry both dates: one outside the company's year lands in no book it keeps. The control rows go to
    // an account of the books; to none, the next day's reversal would take them for a client's.
    if (!request.deleteOnly) {
        if (auto refused = OutsideFinancialYear(s, d.trade, "Trade Date", "Text1")) return {*refused};
        if (auto refused = OutsideFinancialYear(s, d.posting, "Posting Date", "Text4")) return {*refused};
        if (!exists(s, "SELECT 1 FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = $1::text", {d.control}))
            return {ValidateRefusal("Invalid Margin Control Code!", "Text3")};
    }
    // One run of an exchange's day at a time, beside the bill posting and the day's trade writers; the reverse
    // date too, whose rows the run reverses or removes, and the ledger dates of the rows it writes or removes, so
    // that a change of the lock date never closes one of them while the run commits.
    // The trade date first: the run is named to the others by it.
    std::set<QDate> held;
    if (d.reverse.isValid()) held.insert(d.reverse);
    if (!request.deleteOnly) held.insert(d.posting);
    held.erase(d.trade);
    std::vector<ExchangeDay> days{{d.exchange, d.trade}};
    for (const QDate& date : held) days.push_back({d.exchange, date});
    const DayLock day(s, DayUse::Posting, days, "Margin Posting " + request.marginType);
    if (!day.held()) return {Refusal{day.refusal(), "Message", MsgIcon::Information, {}}};
    // A repost of the day moves a removal's rows to its own posting date: their dates are read once the day is
    // held, then held as well.
    std::set<QDate> removedFrom;
    std::vector<ExchangeDay> removalDays;
    if (daily && request.deleteOnly) removedFrom = dailyRemovalDates(s, d);
    for (const QDate& date : removedFrom)
        if (date != d.trade && !held.contains(date)) removalDays.push_back({d.exchange, date});
    const DayLock removal(s, DayUse::Posting, removalDays, day);
    if (!removal.held()) return {Refusal{removal.refusal(), "Message", MsgIcon::Information, {}}};
    if (daily) return request.deleteOnly ? removeDaily(s, d, removedFrom, dialogs) : postDaily(s, d, dialogs);
    return request.deleteOnly ? removeAdditional(s, d, dialogs) : postAdditional(s, d, dialogs);
}

std::optional<QString> MarginControlCode(Session& s, const QString& exchange) {
    const auto row = s.con3.firstRow("SELECT CODLYMARGINCONTROL FROM " + s.table("PARA") +
                                         " WHERE EXCHANGE = $1::text ORDER BY CODLYMARGINCONTROL LIMIT 1",
                                     {exchange});
    if (!row) return std::nullopt;
    return row->text(0).trimmed();
}

QDate LatestMarginDate(Session& s, const QString& exchange) {
    return s.con3.scalar("SELECT max(WDATE) FROM " + s.table("FOMARGIN") + " WHERE EXCHANGE = $1::text", {exchange})
        .toDate();
}

}  // namespace tarvex::billing
