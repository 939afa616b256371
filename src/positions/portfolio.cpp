#include "positions/portfolio.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "common/symbol_sql.h"
#include "common/trade_status.h"
#include "common/voucher_numbers.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "positions/net_position_export.h"

#include <QFile>

#include <stdexcept>

namespace tarvex::positions {

report::Layout portfolioLayout(const PortfolioOptions& o);

namespace {

// The client's branch, "HO" for none (alias pm of PARTYMST).
constexpr const char* kBranch = "COALESCE(NULLIF(trim(pm.BRANCHIND), ''), 'HO')";

// A leg's series: a future's strike 0 and type "FX", as the price rows store them.
const QString kSeriesKeys = SeriesStrikeSql("t.STRIKEPRICE") + ", " + SeriesTypeSql("t.OPTIONTYPE");
const QString kSeries = SeriesStrikeSql("t.STRIKEPRICE") + " AS STRIKE, " + SeriesTypeSql("t.OPTIONTYPE") + " AS OPT";

// Of a contract's price rows, only those of the trade's own strike and option type: an option named alike for
// its strikes takes its own price, and none when its strike has none.
const QString kOwnSeries = SameSeriesSql("d", "t");

// The closing price of the trade's contract (alias t) on the price date. With "All Exchange" any exchange's
// price counts; of several, the trade's own exchange's, else the first exchange by code.
QString priceJoin(Session& s, SqlParams& p, bool anyExchange) {
    return " LEFT JOIN LATERAL (SELECT d.CLOSPRICE FROM " + s.table("CODAILYPRICE") +
           " d WHERE d.CONTNAME = t.SECURITYNAME AND d.WDATE = " + p["priceDate"] + " AND " + kOwnSeries +
           (anyExchange ? QString() : " AND d.EXCHANGE = t.EXCHANGE") +
           " ORDER BY (d.EXCHANGE = t.EXCHANGE) DESC, d.EXCHANGE, d.CLOSPRICE LIMIT 1) pr ON true";
}

// The trades that make the open positions: the exchange's, up to the On date, not brought or carried forward.
QString tradeConditions(SqlParams& p, const PortfolioOptions& o, const QString& clearing) {
    QString where = " WHERE t.EXCHANGE = " + p["exchange"] + " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});
    if (!o.onDate.isEmpty()) where += " AND t.TRADE_DATE <= " + p.bind("onDate", dateOf(o.onDate.trimmed()), "date");
    where += " AND t.EXPIRYDATE >= " + p["priceDate"];
    if (!o.clientFrom.isEmpty())
    {
        const QString from = p.bind("clientFrom", o.clientFrom, "text");
        where += " AND t.CLIENTCODE BETWEEN " + from + " AND " +
                 p.bind("clientTo", o.clientTo.isEmpty() ? o.clientFrom : o.clientTo, "text");
    }
    if (!o.showExchange) where += " AND t.CLIENTCODE IS DISTINCT FROM " + p.bind("clearing", clearing, "text");
    return where;
}

// The clients' branch and group as the boxes narrow them (alias pm of PARTYMST).
QString clientConditions(SqlParams& p, const PortfolioOptions& o) {
    QStringList where;
    if (!o.branch.isEmpty()) where << QString(kBranch) + " = " + p.bind("branch", o.branch, "text");
    if (!o.group.isEmpty()) where << "pm.GROUPCLIENT = " + p.bind("group", o.group, "text");
    return where.isEmpty() ? QString() : " WHERE " + where.join(" AND ");
}

// The trades of the conditions summed per client, trade-file id, contract and series (alias t, with the columns
// the statements read): their prices, lots and branches are then looked up once a position, not once a trade.
// Some trade files leave blanks about the symbol: a trade is of its symbol trimmed, as the rate rows name it.
QString summedTrades(Session& s, const QString& where) {
    return "(SELECT t.EXCHANGE, t.CLIENTCODE, t.ORGCLIENTID, " + SymbolSql("t.SYMBOL") +
           " AS SYMBOL, t.EXPIRYDATE, t.SECURITYNAME,"
           " t.MULTIPLIER, t.STRIKEPRICE, t.OPTIONTYPE, sum(t.TRN_QTY) AS TRN_QTY FROM " + s.table("COTRNMAST") + " t" +
           where + " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9) t";
}

QString positionQuery(Session& s, SqlParams& p, const PortfolioOptions& o) {
    p.bind("exchange", o.exchange, "text");
    p.bind("priceDate", dateOf(o.priceDate.trimmed()), "date");
    const QString clearing = GetCmId(s, o.exchange);
    const QString code = o.originalCode ? "t.ORGCLIENTID" : "t.CLIENTCODE";
    const QString name = o.originalCode ? "t.ORGCLIENTID" : "pm.PAR_NAME";
    const QString multi = p.bind("ShowMulti", o.showMultiplier ? "Y" : "N", "text");
    const QString summ = p.bind("summ", o.summary ? "Y" : "N", "text");
    return QString("SELECT ") + kBranch + " AS branch, pm.GROUPCLIENT AS groupclient, b.NAME AS branchname, " + code +
           " AS \"CODE\", " + name + " AS \"NAME\", t.SYMBOL AS symbol, t.EXPIRYDATE AS expirydate,"
           " t.EXCHANGE AS \"EXCHANGE\", t.MULTIPLIER AS \"MULTIPLIER\","
           " sum(t.TRN_QTY) / NULLIF(cc.MKTLOT, 0) AS \"QTY\", COALESCE(pr.CLOSPRICE, 0) AS \"CLOSE_RATE\","
           // The exposure prints to the paisa and is totalled: each position's is rounded so, so that a total is
           // the sum of the exposures printed above it. It is the value without its sign: a price below zero too.
           " round(abs(sum(t.TRN_QTY) * COALESCE(pr.CLOSPRICE, 0) * t.MULTIPLIER), 2) AS expo, " + multi +
           " AS \"ShowMulti\", " +
           summ + " AS summ FROM " + summedTrades(s, tradeConditions(p, o, clearing)) + " LEFT JOIN " +
           OneClientFilterRows(s) + " pm ON pm.PAR_CODE = t.CLIENTCODE" +
           priceJoin(s, p, o.allExchange && !o.originalCode) +
           // One contract row (the last entered, as the Register of Transactions takes it) and one branch row,
           // whatever duplicates the masters hold.
           " LEFT JOIN LATERAL (SELECT c.MKTLOT FROM " + s.table("COCONTRACTS") +
           " c WHERE c.EXCHANGE = t.EXCHANGE AND c.CONTNAME = t.SECURITYNAME ORDER BY c.ROW_ID DESC LIMIT 1) cc ON true"
           " LEFT JOIN LATERAL (SELECT x.NAME FROM " + s.table("BRANCHMST") + " x WHERE x.CODE = " + kBranch +
           " ORDER BY x.NAME LIMIT 1) b ON true" + clientConditions(p, o) +
           // An option series (strike and type) is a position of its own, never netted against another series
           // that closed at the same price.
           " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, pr.CLOSPRICE, cc.MKTLOT, " + kSeriesKeys +
           " HAVING sum(t.TRN_QTY) <> 0"
           // The branch and group totals need each branch's and group's clients together.
           " ORDER BY " + QString(o.summary ? "branch, groupclient, " : "") + "\"CODE\", \"NAME\", symbol, expirydate, " +
           kSeriesKeys;
}

}  // namespace

std::optional<Refusal> PortfolioRefusal(const PortfolioOptions& o) {
    if (o.priceDate.trimmed().isEmpty())
        return Refusal{"Closing Rate Date is Missing!", "Validate", MsgIcon::Information, "Text3"};
    if (!dateOf(o.priceDate.trimmed()).isValid()) return Refusal{"Invalid Date", "Validate", MsgIcon::Information, "Text3"};
    if (!o.onDate.trimmed().isEmpty() && !dateOf(o.onDate.trimmed()).isValid())
        return Refusal{"Invalid Date", "Validate", MsgIcon::Information, "Text1"};
    return std::nullopt;
}

report::Report PortfolioReport(Session& s, const PortfolioOptions& o) {
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    SqlParams p;
    const QString sql = positionQuery(s, p, o);
    report::Report r;
    r.title = "Exposure & Portfolio Report ";
    r.layout = portfolioLayout(o);
    r.table = report::ReportTable::fromQuery(s.con3, sql, p.values());
    if (snapshot) snapshot->commit();
    return r;
}

namespace {

// A mailed file lives only until its hand-off returns: not flushed to disk, which would cost more than the rest.
QString writePortfolio(const report::Report& r, const QString& client, bool mailed) {
    QString path = reportTextPath();
    if (!client.isEmpty()) {
        const std::optional<QString> named = safeFilePath(programFolder(), "Portfolio_" + client + ".txt");
        if (!named) throw std::runtime_error(("The client code " + client + " cannot name a file.").toStdString());
        path = *named;
    }
    QString error;
    const QByteArray text = report::renderText(report::paginate(r));
    if (!(mailed ? writeFileAtomicallyUnsynced(path, text, &error) : writeFileAtomically(path, text, &error)))
        throw std::runtime_error(error.toStdString());
    return path;
}

}  // namespace

QString PortfolioExport(Session& s, const PortfolioOptions& o, const QString& client) {
    return writePortfolio(PortfolioReport(s, o), client, false);
}

QStringList MailPortfolios(Session& s, const PortfolioOptions& o, const std::vector<PortfolioMailClient>& clients,
                           MailPort& port) {
    QStringList codes;
    for (const PortfolioMailClient& k : clients) codes << k.code;
    // The listed clients all lie in the boxes' range, so the range's report holds each one's rows.
    const std::map<QString, report::Report> reports = splitPerClient(PortfolioReport(s, o), codes);
    QStringList failed;
    for (const PortfolioMailClient& k : clients) {
        QString file;
        try {
            file = writePortfolio(reports.at(k.code), k.code, true);
        } catch (const std::runtime_error& e) {
            failed << k.code + " (" + QString::fromStdString(e.what()) + ")";
            continue;
        }
        const MailResult sent = MailFileViaOutlook(port, k.email, file, "Portfolio Report");
        if (!sent) failed << k.code + " (" + sent.error + ")";
        QFile::remove(file);
    }
    return failed;
}

std::vector<PortfolioMailClient> PortfolioMailClients(Session& s, const PortfolioOptions& o) {
    // Without an On date there is nobody to mail.
    if (!dateOf(o.onDate.trimmed()).isValid()) return {};
    // The report's own trades and clients, and of them each client with a position the report shows, so that
    // each one mailed gets a portfolio with its lines in it. The report's further keys (price, lot, branch) are one
    // value a position: no lookup of them is needed to tell which positions are open.
    SqlParams p;
    p.bind("exchange", o.exchange, "text");
    p.bind("priceDate", dateOf(o.priceDate.trimmed()), "date");
    QString where = clientConditions(p, o);
    where += QString(where.isEmpty() ? " WHERE " : " AND ") + "COALESCE(trim(pm.EMAILNO), '') <> ''";
    std::vector<PortfolioMailClient> clients;
    for (const Row& r : s.con3.rows("SELECT DISTINCT t.CLIENTCODE, pm.PAR_NAME, trim(pm.EMAILNO) FROM " +
                                        summedTrades(s, tradeConditions(p, o, GetCmId(s, o.exchange))) + " JOIN " +
                                        s.table("PARTYMST") + " pm ON pm.PAR_CODE = t.CLIENTCODE" + where +
                                        " GROUP BY t.CLIENTCODE, pm.PAR_NAME, pm.EMAILNO, t.SYMBOL, t.EXPIRYDATE,"
                                        " t.MULTIPLIER, " + kSeriesKeys + " HAVING sum(t.TRN_QTY) <> 0 ORDER BY 1",
                                    p.values()))
        clients.push_back({r.text(0), r.text(1), r.text(2)});
    return clients;
}

namespace {

// The percentage of a rate row of one kind valid on the On date; of several, the one that began last, then the
// highest percentage.
QString rateOf(Session& s, SqlParams& p, const QString& clientTest, const QString& symbolTest) {
    return "(SELECT m.REGULAR_MARGIN FROM " + s.table("MARGINTABLE") + " m WHERE m.EXCHANGE = " + p["exchange"] +
           " AND m.DATEFROM <= " + p["onDate"] + " AND m.DATETO >= " + p["onDate"] + " AND " + clientTest + " AND " +
           symbolTest + " AND m.REGULAR_MARGIN IS NOT NULL ORDER BY m.DATEFROM DESC, m.REGULAR_MARGIN DESC LIMIT 1)";
}

}  // namespace

Outcome<ExposureMarginResult> CalculateExposureMargin(Session& s, const QString& exchange, const QString& onDate,
                                                      const QString& priceDate) {
    if (onDate.trimmed().isEmpty()) return Refusal{"As on Date is Missing!", "Validate", MsgIcon::Information, "Text1"};
    if (priceDate.trimmed().isEmpty())
        return Refusal{"Closing Rate Date is Missing!", "Validate", MsgIcon::Information, "Text3"};
    const QDate on = dateOf(onDate.trimmed()), priced = dateOf(priceDate.trimmed());
    if (!on.isValid()) return Refusal{"Invalid Date", "Validate", MsgIcon::Information, "Text1"};
    if (!priced.isValid()) return Refusal{"Invalid Date", "Validate", MsgIcon::Information, "Text3"};
    const QString clearing = GetCmId(s, exchange);

    // The day's margin is read by its margin posting: never rewritten while a posting of the day runs.
    const DayLock dayLock(s, DayUse::Trades, exchange, on, on, "Calculate Margin for Posting");
    if (auto busy = DayInUse(dayLock)) return *busy;
    if (DataLocked(s, on, s.LoginUserId, exchange))
        return Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical, "Text1"};
    Transaction tx(s.con3);
    // One calculation of an exchange's day at a time: a second would add its rows beside the first's.
    const QString lockKey = "tarvex exposure margin " + s.USER + " " + exchange + " " + on.toString(Qt::ISODate) + " RS13";
    if (!s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))", {lockKey}).toBool())
        return Refusal{"Another workstation is calculating this day's margin. Try again when it has ended.", "Message",
                       MsgIcon::Information, {}};
    // A posted day keeps the rows its posting debited, as the other writers of the day's margin keep them.
    if (!MarginNotPosted(s, on.toString(kDateFormat), exchange))
        return Refusal{"Margin Posted for this Date! Can't Delete Now!", "Validate", MsgIcon::Information, "Text1"};
    s.con3.exec("DELETE FROM " + s.table("FOMARGIN") + " WHERE WDATE = $1::date AND EXCHANGE = $2::text"
                " AND FILETYPE = 'RS13'",
                {on, exchange});

    SqlParams p;
    p.bind("exchange", exchange, "text");
    p.bind("onDate", on, "date");
    p.bind("priceDate", priced, "date");
    p.bind("clearing", clearing, "text");
    // Open positions per expiry, each with its percentage: the client row's, else the symbol row's, else the
    // exchange row's.
    const QString positions =
        QString("SELECT t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, t.MULTIPLIER, t.SECURITYNAME, ") + kSeries +
        ", pr.CLOSPRICE, sum(t.TRN_QTY) AS QTY FROM " +
        summedTrades(s, " WHERE t.EXCHANGE = " + p["exchange"] + " AND t.TRADE_DATE <= " + p["onDate"] +
                            " AND t.EXPIRYDATE >= " + p["onDate"] + " AND t.CLIENTCODE IS DISTINCT FROM " +
                            p["clearing"] + " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF"})) +
        " LEFT JOIN LATERAL (SELECT d.CLOSPRICE FROM " + s.table("CODAILYPRICE") +
        " d WHERE d.CONTNAME = t.SECURITYNAME AND d.EXCHANGE = t.EXCHANGE AND d.WDATE = " + p["priceDate"] + " AND " +
        kOwnSeries + " ORDER BY d.CLOSPRICE LIMIT 1) pr ON true"
        " GROUP BY t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, t.MULTIPLIER, t.SECURITYNAME, 6, 7, pr.CLOSPRICE"
        " HAVING sum(t.TRN_QTY) <> 0";
    const QString percent = "COALESCE(" +
                            rateOf(s, p, "m.CLIENTCODE = o.CLIENTCODE", "COALESCE(m.SYMBOL, '') = ''") + ", " +
                            rateOf(s, p, "COALESCE(m.CLIENTCODE, '') = ''", "m.SYMBOL = o.SYMBOL") + ", " +
                            rateOf(s, p, "COALESCE(m.CLIENTCODE, '') = ''", "COALESCE(m.SYMBOL, '') = ''") + ")";
    // The expiries of a symbol added, signs included, before the absolute value is taken (of the value, so that a
    // price below zero is an exposure too); an option series (strike and type) stays a position of its own, never
    // netted against another series that closed at the same price.
    const QString symbolMargins =
        "SELECT q.CLIENTCODE, abs(sum(q.QTY) * COALESCE(q.CLOSPRICE, 0) * q.MULTIPLIER) * q.PCT / 100 AS EXPO"
        " FROM (SELECT o.*, " + percent + " AS PCT FROM (" + positions + ") o) q"
        " GROUP BY q.CLIENTCODE, q.SYMBOL, q.MULTIPLIER, q.STRIKE, q.OPT, q.CLOSPRICE, q.PCT";
    const int written = s.con3.execAffected(
        "INSERT INTO " + s.table("FOMARGIN") + " (WDATE, CLIENTCD, MARGIN, MTMVALUE, FILETYPE, EXCHANGE, TOTALMGN)"
        " SELECT " + p["onDate"] + ", g.CLIENTCODE, sum(g.EXPO), 0, 'RS13', " + p["exchange"] + ", sum(g.EXPO)"
        " FROM (" + symbolMargins + ") g WHERE g.EXPO IS NOT NULL GROUP BY g.CLIENTCODE HAVING sum(g.EXPO) <> 0"
        " ORDER BY g.CLIENTCODE",
        p.values());
    QStringList unpriced;
    for (const Row& r : s.con3.rows("SELECT DISTINCT o.SECURITYNAME FROM (" + positions +
                                        ") o WHERE o.CLOSPRICE IS NULL ORDER BY 1",
                                    p.values()))
        unpriced << r.text(0);
    tx.commit();
    return ExposureMarginResult{written, unpriced};
}

}  // namespace tarvex::positions
