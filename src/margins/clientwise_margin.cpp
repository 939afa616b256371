#include "margins/clientwise_margin.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/symbol_sql.h"
#include "margins/span_work_tables.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex::margins {

namespace {

// Trade symbols the calculation stores under another name (a misspelt symbol of the exchange's files).
const QString kSymbolRewrites = QStringLiteral("(VALUES ('HINDALC0'::text, 'HINDALCO'::text)) AS w(FROM_SYMBOL, TO_SYMBOL)");

// A trade is of its symbol trimmed, as the symbol master names it: some trade files leave blanks about it.
void fillOpenContracts(Session& s, const QDate& day, const ClientwiseRequest& request) {
    const QString symbol = "COALESCE(w.TO_SYMBOL, " + SymbolSql("t.SYMBOL") + ")";
    s.con3.exec("INSERT INTO " + s.table("NETPOS_NCDEX") +
                    " (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, NET_QTY, MULTIPLIER)"
                    " SELECT t.EXCHANGE, t.CLIENTCODE, t.INSTRUMENT_TYPE, " + symbol + ", t.EXPIRYDATE,"
                    " t.OPTIONTYPE, t.STRIKEPRICE, sum(t.TRN_QTY), max(t.MULTIPLIER) FROM " + s.table("COTRNMAST") +
                    " t LEFT JOIN " + kSymbolRewrites + " ON w.FROM_SYMBOL = " + SymbolSql("t.SYMBOL") +
                    " WHERE t.EXPIRYDATE >= $1::date AND t.TRADE_DATE <= $1::date AND t.TRADESTATUS NOT IN ('BF', 'CF')"
                    " AND t.EXCHANGE = $2::text AND (COALESCE($3::text, '') = '' OR t.CLIENTCODE = $3::text)"
                    " GROUP BY t.EXCHANGE, t.CLIENTCODE, t.INSTRUMENT_TYPE, " + symbol + ", t.EXPIRYDATE,"
                    " t.OPTIONTYPE, t.STRIKEPRICE HAVING sum(t.TRN_QTY) <> 0",
                {day, request.exchange, request.client});
}

// The symbol master of the run's exchange only: a symbol that two exchanges map would otherwise count twice.
void fillSymbolMargins(Session& s, const QDate& day, const ClientwiseRequest& request) {
    s.con3.exec("INSERT INTO " + s.table("SYMBOLMARGIN") + " (WDATE, CLIENTCD, SYMBOL, SPAN, MTMVALUE)"
                " SELECT $1::date, n.CODE, n.SYMBOL, abs(n.NET_QTY * m.MGNLOT), 0 FROM " + s.table("NETPOS_NCDEX") +
                    " n JOIN " + s.table("SYMBOLMST") + " m ON m.SYMBOL1 = n.SYMBOL AND m.EXCHANGE = $2::text",
                {day, request.exchange});
}

void replacePostingRows(Session& s, const QDate& day, const ClientwiseRequest& request) {
    const QString margins = s.table("FOMARGIN");
    s.con3.exec("DELETE FROM " + margins +
                    " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND (COALESCE($3::text, '') = '' OR CLIENTCD = $3::text)",
                {day, request.exchange, request.client});
    const QString added = "sum(SPAN) + sum(COALESCE(PRE_EXP, 0)) + sum(COALESCE(ADDMGN_LONG, 0))"
                          " + sum(COALESCE(ADDMGN_SHORT, 0))";
    s.con3.exec("INSERT INTO " + margins + " (WDATE, CLIENTCD, MARGIN, MTMVALUE, FILETYPE, EXCHANGE, TOTALMGN, INITMARGIN)"
                " SELECT $1::date, CLIENTCD, " + added + ", sum(MTMVALUE), 'SH13', $2::text, " + added +
                    " + sum(MTMVALUE), " + added + " FROM " + s.table("SYMBOLMARGIN") +
                    " WHERE WDATE = $1::date GROUP BY CLIENTCD",
                {day, request.exchange});
}

}  // namespace

Outcome<QString> CalculateClientwiseMargin(Session& s, const ClientwiseRequest& request, const ReplaceQuestion& ask) {
    QString dateText = request.asOnDate.trimmed();
    if (dateText.isEmpty() || !FixDateText(s, dateText)) return ValidateRefusal("Invalid Date", "Text1");
    const QDate day = QDate::fromString(dateText, kDateFormat);
    if (!day.isValid()) return ValidateRefusal("Invalid Date", "Text1");

    // Posting rows rewrite the day's margin, which the postings of the day read.
    std::optional<DayLock> dayLock;
    if (request.forPosting) {
        dayLock.emplace(s, DayUse::Trades, request.exchange, day, day, "Clientwise Margin");
        if (auto busy = DayInUse(*dayLock)) return *busy;
    }
    Transaction tx(s.con3);
    if (auto refused = OpenMarginRun(s, day, request.exchange, request.client, request.forPosting, ask)) return *refused;
    s.con3.exec("DELETE FROM " + s.table("NETPOS_NCDEX"));
    s.con3.exec("DELETE FROM " + s.table("SYMBOLMARGIN"));
    fillOpenContracts(s, day, request);
    if (auto none = RefuseWithoutPositions(s, s.table("NETPOS_NCDEX"), day, request.exchange, request.client.trimmed()))
        return *none;
    fillSymbolMargins(s, day, request);
    if (request.forPosting) replacePostingRows(s, day, request);
    tx.commit();
    return QStringLiteral("Margin Calculated Successfully");
}

std::vector<SpanMarginLine> SymbolMarginLines(Session& s, const QDate& day, bool bySymbol, const QString& span,
                                              const QString& exposure) {
    const QString symbol = bySymbol ? "m.SYMBOL" : "''::text";
    std::vector<SpanMarginLine> lines;
    for (const Row& r : s.con3.rows(
             "SELECT m.CLIENTCD, p.PAR_NAME, " + symbol + " AS SYMBOL, " + span + " AS SPAN, " + exposure +
                 " AS EXPOSURE FROM " + s.table("SYMBOLMARGIN") + " m JOIN " + OneClientRows(s, "PAR_NAME") +
                 " p ON p.PAR_CODE = m.CLIENTCD WHERE m.WDATE = $1::date GROUP BY m.CLIENTCD, p.PAR_NAME, 3"
                 " ORDER BY m.CLIENTCD, 3",
             {day})) {
        SpanMarginLine line{.code = r.text("CLIENTCD"),
                            .name = r.text("PAR_NAME"),
                            .symbol = r.text("SYMBOL"),
                            .span = r.decimal("SPAN"),
                            .exposure = r.decimal("EXPOSURE")};
        line.total = line.span + line.exposure;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<SpanMarginLine> ClientwiseMarginLines(Session& s, const QDate& day, bool bySymbol) {
    return SymbolMarginLines(s, day, bySymbol, "COALESCE(sum(m.SPAN), 0)",
                             "COALESCE(sum(m.MTMVALUE), 0) + COALESCE(sum(m.ADDMGN_LONG), 0)"
                             " + COALESCE(sum(m.ADDMGN_SHORT), 0) + COALESCE(sum(m.PRE_EXP), 0)");
}

}  // namespace tarvex::margins
