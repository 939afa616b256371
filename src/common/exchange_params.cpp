/*
 * Reads exchange and firm settings from PARA, PARAMETERS, TAX_DETAIL and DBMAST over a database
 * connection. LoadExchangeParams and GetStockDbLink write what they read into the session's
 * exchangeValues, which callers share through exchangeParams; the other getters query again on
 * each call and keep nothing. PARA reads for one exchange go through paraRowOf and first-row reads
 * through FirstParaRowQuery, so each choice of row is made in one place. A missing row that a
 * caller cannot do without becomes a DbError made by noRow.
 */
#include "common/exchange_params.h"

#include "common/lookups.h"
#include "platform/session.h"
#include "common/mail_password.h"
#include "platform/db.h"


namespace tarvex {

namespace {

// A readable message for a row the reader cannot do without; the caller's error handler shows it.
DbError noRow(const QString& what) { return DbError("P0002", what); }

// Empty text is NULL in the books: both take the default.
QString orDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

// "The first row" of PARA is the row stored first.
std::optional<Row> paraRowOf(const Session& s, const QString& columns, const QString& exchange) {
    // The exchange is bound as $1, while columns is pasted into the statement as it stands and
    // must be a valid select list. Where an exchange has rows 4 and 9, row 4 is read.
    return s.con3.firstRow("SELECT " + columns + " FROM " + s.table("PARA") +
                               " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                           {exchange});
}

std::optional<Row> firstParaRow(const Session& s, const QString& columns) {
    return s.con3.firstRow(FirstParaRowQuery(s, columns));
}

Row parametersRow(const Session& s, const QString& columns) {
    const auto row = s.con3.firstRow("SELECT " + columns + " FROM " + s.table("PARAMETERS") + " LIMIT 1");
    if (!row) throw noRow("The firm's PARAMETERS row is missing.");
    return *row;
}

// The alias v lets one read serve whatever column the caller names. rowRequired decides only about
// a missing row; an empty column in a row that exists raises nothing here.
QString paraText(const Session& s, const QString& column, const QString& exchange, bool rowRequired) {
    const auto row = paraRowOf(s, column + " AS v", exchange);
    if (!row) {
        if (rowRequired) throw noRow("No exchange settings (PARA) for " + exchange + ".");
        return {};
    }
    return row->text("v");
}

// The caller names two columns because the set-ups name the same account differently: for
// GetStampControlAc it is STAMPDUTYCONTROL in PARA and CONTROLAC in TAX_DETAIL. Under the new
// pattern a missing tax row raises an error and does not fall back to PARA, whose accounts belong
// to the old pattern.
QString stampAccount(const Session& s, const QString& exchange, const QString& paraColumn,
                     const QString& taxColumn) {
    // The accounts of the pattern the charge calculator worked the duty out by.
    if (!IsNewStampPattern(parametersRow(s, "NEWBILL_STAMP AS v").text("v")))
        return paraText(s, paraColumn, exchange, true);
    const auto row = s.con3.firstRow("SELECT " + taxColumn + " AS v FROM " + s.table("TAX_DETAIL") +
                                         " WHERE TAXTYPE = 'STAMPDUTY' AND EXCHANGE = $1::text LIMIT 1",
                                     {exchange});
    if (!row) throw noRow("No STAMPDUTY tax set-up (TAX_DETAIL) for " + exchange + ".");
    return row->text("v");
}

}  // namespace

// PostgreSQL sorts false before true, so rows with neither firm nor exchange come last and ROW_ID
// orders the rest. With a blank row 1 and the firm's row 2, row 2 is read; a blank row is still
// returned when the table holds nothing else.
QString FirstParaRowQuery(const Session& s, const QString& columns) {
    return "SELECT " + columns + " FROM " + s.table("PARA") + " ORDER BY " + QLatin1String(kParaRowsOfTheFirmFirst) +
           ", ROW_ID LIMIT 1";
}

ExchangeParamStore& exchangeParams(const Session& s) { return s.exchangeValues; }

void forgetExchangeParams(const Session& s) { s.exchangeValues = ExchangeParamStore(); }

// DISTINCT ON keeps the first row of each EXCHANGE in sort order, so ROW_ID DESC picks the highest
// ROW_ID, whereas paraRowOf picks the lowest. EXCHANGE must lead the ORDER BY or PostgreSQL
// rejects the statement, and columns must not be empty because a comma precedes it.
QString LatestParaRows(const Session& s, const QString& columns) {
    return "(SELECT DISTINCT ON (EXCHANGE) EXCHANGE, " + columns + " FROM " + s.table("PARA") +
           " ORDER BY EXCHANGE, ROW_ID DESC)";
}

// Fills the shared store in place, so whatever a branch does not set keeps its value from an
// earlier load: after "All", the accounts and narrations of the last exchange loaded are still
// there.
ExchangeParamStore& LoadExchangeParams(const Session& s, const QString& exchange) {
    ExchangeParamStore& p = exchangeParams(s);
    if (exchange != kAllExchanges) {
        const auto row = paraRowOf(s,
                                   "STAXTURN_ACTIVATE, STAXCD, NSETAXCD, STAXTURN_CONTROL, RPTSIZE, TRDORDEDIT, "
                                   "VOUCHERFLAG, FOSTTONBILLEFFECTDATE, STAXSTAMP_CONTROL, STAMPDUTYNARR, "
                                   "PHYCONT_NARR, PHYCONT_CONTROL, PHYCONT_CHARGES",
                                   exchange);
        if (!row) throw noRow("No exchange settings (PARA) for " + exchange + ".");
        p.StaxTurnActivate = orDefault(row->text("STAXTURN_ACTIVATE"), "N");
        p.StaxChargeCode = row->text("STAXCD");
        p.TrnFeeControlAc = row->text("NSETAXCD");
        p.StaxTurnControlAc = row->text("STAXTURN_CONTROL");
        p.StaxStampControlAc = row->text("STAXSTAMP_CONTROL");
        // The upgrade fills these two when it adds them; a row it did not reach reads as its defaults.
        p.ReportSize = orDefault(row->text("RPTSIZE"), "Maximum");
        p.TradeOrderEditable = orDefault(row->text("TRDORDEDIT"), "N");
        p.VoucherReleaseOn = orDefault(row->text("VOUCHERFLAG"), "N") != "N";
        // Without a date of its own the exchange leaves the previous one (or the charge calculator's) in place.
        if (!row->isNull("FOSTTONBILLEFFECTDATE")) {
            p.SttOnBillDate = row->date("FOSTTONBILLEFFECTDATE");
            p.SttOnBillDateSet = true;
        }
        p.StampDutyNarr = orDefault(row->text("STAMPDUTYNARR"), "StampDuty");
        p.PhyContNarr = orDefault(row->text("PHYCONT_NARR"), "Physical Contract Note");
        p.PhyContControlAc = row->text("PHYCONT_CONTROL");
        // As a person writes it: 12.50 reads "12.5", NULL "0".
        p.PhyContCharges = row->decimal("PHYCONT_CHARGES").toExactText();
    } else {
        // The report size is firm-wide; with several values the alphabetically first wins.
        const auto row = s.con3.firstRow("SELECT DISTINCT RPTSIZE FROM " + s.table("PARA") +
                                         " ORDER BY RPTSIZE NULLS LAST LIMIT 1");
        if (!row) throw noRow("The exchange settings table PARA has no row.");
        p.ReportSize = orDefault(row->text("RPTSIZE"), "Maximum");
    }
    p.ClientVerifyOn = orDefault(parametersRow(s, "CLIENTVERIFY").text("CLIENTVERIFY"), "N");
    return p;
}

QString GetDefaultExchange(const Session& s) {
    const auto row = firstParaRow(s, "DEFAULTEXCHANGE");
    if (!row) throw noRow("The exchange settings table PARA has no row.");
    return row->text("DEFAULTEXCHANGE");
}

QString GetClearingBank(const Session& s, const QString& exchange) {
    return paraText(s, "COMCLGBANK", exchange, true);
}

QString GetCmId(const Session& s, const QString& exchange) { return paraText(s, "COMCMID", exchange, true); }

qint16 GetMtmDays(const Session& s, const QString& exchange) {
    const auto row = paraRowOf(s, "MTMDAYS", exchange);
    return row ? static_cast<qint16>(row->integer("MTMDAYS")) : 0;
}

QString GetImportFolder(const Session& s, const QString& exchange) {
    return paraText(s, "FOLDERS", exchange, false);
}

QString GetTradingMemberId(const Session& s, const QString& exchange) {
    return paraText(s, "NSETRDID", exchange, false);
}

QString GetSmtpUser(const Session& s) {
    const auto row = firstParaRow(s, "SMTPUSERID");
    return row ? row->text("SMTPUSERID") : QString();
}

QString GetSmtpServer(const Session& s) {
    const auto row = firstParaRow(s, "SMTPSERVER");
    return row ? row->text("SMTPSERVER") : QString();
}

QString GetSmtpPassword(const Session& s) {
    const auto row = firstParaRow(s, "SMTPASSWORD");
    // The column does not hold the plain password: RevealMailPassword derives it with the help of
    // the session's settings. Without a row it is not called and the result is empty.
    return row ? RevealMailPassword(s.settings(), row->text("SMTPASSWORD")) : QString();
}

bool IsNewStampPattern(const QString& newBillStamp) { return newBillStamp == "Y"; }

QString GetStampControlAc(const Session& s, const QString& exchange) {
    return stampAccount(s, exchange, "STAMPDUTYCONTROL", "CONTROLAC");
}

QString GetStampStaxControlAc(const Session& s, const QString& exchange) {
    return stampAccount(s, exchange, "STAXSTAMP_CONTROL", "STAX_CONTROLAC");
}

// StockDbLink is assigned in either case, so a link from an earlier call is cleared when no row
// matches. LoadExchangeParams does not touch this value. Of several links the alphabetically first
// is taken.
void GetStockDbLink(const Session& s) {
    const auto row = s.con3.firstRow("SELECT LINKNAME FROM " + s.table("DBMAST") +
                                     " WHERE EXCHANGE = 'NSE' AND SEP_DB = 'Y' AND COALESCE(LINKNAME, '') <> ''"
                                     " ORDER BY LINKNAME LIMIT 1");
    exchangeParams(s).StockDbLink = row ? row->text("LINKNAME") : QString();
}

QString CompanyPrefix(const Session& s, const Db& connection) {
    // The session only helps build the query text; the query itself runs on the connection passed
    // in. SUBSTR counts from 1, so "ABCDEF" gives "ABC".
    const auto row = connection.firstRow(FirstParaRowQuery(s, "SUBSTR(COMPANY, 1, 3) AS prefix"));
    return row ? row->text("prefix") : QString();
}

}  // namespace tarvex
