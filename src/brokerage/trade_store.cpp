#include "brokerage/trade_store.h"

#include "common/lookups.h"
#include "common/symbol_sql.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/ordered_work.h"
#include "platform/session.h"
#include "platform/text_pool.h"

#include <QRegularExpression>
#include <QSet>

#include <stdexcept>
#include <string>

namespace tarvex::brokerage {

namespace {

// The columns a trade read takes, in the order parseTrade reads them.
constexpr const char* kTradeColumns =
    "ROW_ID, TRN_SLNO, TRADE_DATE, CLIENTCODE, TRADESTATUS, SECURITYNAME, SYMBOL, REMARK, POSTINGFLAG, TRN_QTY,"
    " TRADEPRICE, MULTIPLIER, TRN_BROK, NETPRICE, BROKROUND, BROKTYPE, BROKRECAL, BROKFLAG";

// The columns a split's new row takes from the row it was cut from, as they stand in the table.
constexpr const char* kSplitCopiedColumns =
    "TRADE_DATE, TRADENO, TRADESTATUS, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME,"
    " MKT_TYPE, USERID, BRANCHID, BUYSELLIND, TRADEPRICE, CLIENTCODE, OPENCLOSFLAG, TRADE_TIME, ORDERNO,"
    " POSTINGFLAG, ORGCLIENTID, ACTUALEXASPRICE, TMID, MULTIPLIER, DIV, MULTI1, MULTI2, REMARK";

// The work tables of a write; they live until the transaction ends.
constexpr const char* kChangesTable = "tarvex_brokerage_changes";
constexpr const char* kSplitsTable = "tarvex_brokerage_splits";

// Above this many rows the planner is told the work table's size before the join.
constexpr size_t kAnalyzeFrom = 1000;

// Rows converted or written by one thread at a time.
constexpr size_t kRowsPerPiece = 20000;

std::optional<Decimal> numberAt(const Row& r, int column) {
    const QByteArrayView bytes = r.bytes(column);
    if (bytes.isEmpty()) return std::nullopt;
    const std::optional<Decimal> value = Decimal::parse(bytes);
    if (!value)
        throw std::invalid_argument("not a number (or out of range): \"" + bytes.toByteArray().toStdString() + "\"");
    return value;
}

Decimal numberOrZero(const Row& r, int column) { return numberAt(r, column).value_or(Decimal()); }

QVariant optionalList(const std::optional<QStringList>& items) {
    return items ? QVariant(TextArrayParameter(*items)) : QVariant(QString());
}

QVariant numberValue(const std::optional<Decimal>& value) {
    return value ? QVariant(value->toSqlText()) : QVariant(QString());
}

// A row of kTradeColumns as a trade.
Trade parseTrade(const Row& r, TextPool& pool) {
    Trade t;
    t.rowId = r.integer(0);
    t.serial = r.integer(1);
    t.tradeDate = r.date(2);
    t.clientCode = pool(r.bytes(3));
    t.tradeStatus = pool(r.bytes(4));
    t.securityName = pool(r.bytes(5));
    t.symbol = pool(r.bytes(6));
    t.remark = pool(r.bytes(7));
    t.postingFlag = pool(r.bytes(8));
    t.qty = numberOrZero(r, 9);
    t.tradePrice = numberOrZero(r, 10);
    t.multiplier = numberAt(r, 11);
    t.trnBrok = numberAt(r, 12);
    t.netPrice = numberAt(r, 13);
    t.brokRound = numberAt(r, 14);
    t.brokType = pool(r.bytes(15));
    t.brokRecal = pool(r.bytes(16));
    t.brokFlag = pool(r.bytes(17));
    return t;
}

// Under read committed the write would see a row as another user left it after the read, and put brokerage worked
// out from what it held before (its quantity too) over the change: the rows are held from the read on. Under
// repeatable read, as the recalculation runs, the server refuses such a row at the write itself, and a day's million
// rows are not locked one by one.
bool seesLaterChanges(Db& db) {
    return db.scalarText("SELECT current_setting('transaction_isolation')") == "read committed";
}

}  // namespace

bool isTradeBook(const QString& name) { return name.compare("COTRNMAST", Qt::CaseInsensitive) == 0; }

QString tradeTableSql(const Session& s, const QString& name) {
    static const QRegularExpression staging("^[A-Za-z]{2,6}(\\d{2})(\\d{2})(\\d{4})$");
    if (isTradeBook(name)) return s.table("COTRNMAST");
    const QRegularExpressionMatch m = staging.match(name);
    if (m.hasMatch() && QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid())
        return s.table(name.toUpper());
    throw std::invalid_argument("not a trade table: " + name.toStdString());
}

void readTrades(Session& s, const QString& tableSql, const TradeSelection& sel, TradeRows& out) {
    QStringList where{"EXCHANGE = $1::text", "TRADE_DATE BETWEEN $2::date AND $3::date",
                      sel.rows == TradeSelection::Rows::ClosedOut
                          ? "TRADESTATUS = 'CL'"
                          : "TRADESTATUS NOT IN ('BF', 'CF') AND COALESCE(POSTINGFLAG, '') = ''"};
    QVariantList params{sel.exchange, sel.from, sel.to};
    const auto matching = [&](const QString& column, const std::optional<QString>& value) {
        if (!value) return;
        params << *value;
        where << QString("%1 = $%2::text").arg(column).arg(params.size());
    };
    matching("CLIENTCODE", sel.client);
    matching("SECURITYNAME", sel.contract);
    matching(SymbolSql("SYMBOL"), sel.symbol ? std::optional(sel.symbol->trimmed()) : std::nullopt);
    if (sel.clients) {
        params << TextArrayParameter(*sel.clients);
        where << QString("CLIENTCODE = ANY($%1::text[])").arg(params.size());
    }
    if (sel.instrumentLike) {
        params << *sel.instrumentLike;
        where << QString("INSTRUMENT_TYPE LIKE $%1::text").arg(params.size());
    }
    const std::vector<Row> read = s.con3.rows(QString("SELECT ") + kTradeColumns + " FROM " + tableSql + " WHERE " +
                                                  where.join(" AND ") + (seesLaterChanges(s.con3) ? " FOR UPDATE" : ""),
                                              params);
    // A day is a million rows: their texts become trades on several threads, a piece at a time, kept in order.
    OrderedWork<std::vector<Trade>> pieces(read.size(), kRowsPerPiece, [&](size_t begin, size_t end) {
        std::vector<Trade> trades;
        trades.reserve(end - begin);
        TextPool pool;
        for (size_t i = begin; i < end; ++i) {
            if (read[i].isNull(0))
                throw std::invalid_argument("trade rows without ROW_ID in " + tableSql.toStdString());
            trades.push_back(parseTrade(read[i], pool));
        }
        return trades;
    });
    std::vector<Trade> piece;
    while (pieces.next(piece)) out.appendBlock(std::move(piece));
}

QStringList contractsOf(const TradeRows& rows) {
    QSet<QString> names;
    for (const Trade& t : rows) names.insert(t.securityName);
    return QStringList(names.begin(), names.end());
}

Masters readMasters(const Session& s, const QString& exchange, const QDate& from, const QDate& to,
                    const std::optional<QStringList>& clients, const std::optional<QStringList>& contracts) {
    Masters m;
    m.exchange = exchange;
    for (const Row& r : s.con3.rows(
             "SELECT ROW_ID, SLB_CLIENTCD, SLB_BROKTYPE, BROKTYPE, SLB_INSTRUMENT, SLB_SYMBOL, SLBFROM, SLBTO,"
             " FIXEDBROK, FIXMIN, FIXEDBROKSALE, OPTIONEXPIRY FROM " + s.table("COBROKSLAB") +
             " WHERE EXCHANGE = $1::text AND SLBFROM <= $3::date AND SLBTO >= $2::date"
             " AND ($4::text[] IS NULL OR SLB_CLIENTCD = ANY($4::text[]) OR SLB_CLIENTCD IN ('COMMON', 'ZZZZZZ'))",
             {exchange, from, to, optionalList(clients)})) {
        Slab slab;
        slab.rowId = r.integer("row_id");
        slab.clientCode = r.text(1);
        slab.kind = r.text(2);
        slab.basis = r.text(3);
        slab.instrument = r.text(4);
        slab.symbol = r.text(5);
        slab.from = r.date("slbfrom");
        slab.to = r.date("slbto");
        slab.fixedBrok = numberAt(r, 8);
        slab.fixMin = numberAt(r, 9);
        slab.fixedBrokSale = numberAt(r, 10);
        slab.optionExpiry = numberAt(r, 11);
        m.slabsByClient[slab.clientCode].push_back(std::move(slab));
    }
    // Where an account has several rows for the exchange, the first with a method (and then with decimals) is
    // the one read, so the choice does not depend on how the rows are stored.
    for (const Row& r : s.con3.rows("SELECT PARTY_CD, BROKERAGEMETHOD, BROKUPTODECIMAL FROM " +
                                        s.table("PARTYMST_FIXES") +
                                        " WHERE EXCHANGE = $1::text AND ($2::text[] IS NULL OR PARTY_CD = ANY($2::text[]))"
                                        " ORDER BY PARTY_CD, " + kPricingSettingsOrder,
                                    {exchange, optionalList(clients)})) {
        if (m.settings.contains(r.text(0))) continue;
        ClientSettings settings;
        settings.method = r.text(1);
        if (!r.text(2).isEmpty()) settings.decimals = static_cast<int>(r.integer("brokuptodecimal"));
        m.settings.insert(r.text(0), settings);
    }
    // A contract listed twice counts with its row stored last.
    for (const Row& r : s.con3.rows("SELECT CONTNAME, MKTLOT FROM " + s.table("COCONTRACTS") +
                                        " WHERE EXCHANGE = $1::text AND CONTNAME IS NOT NULL"
                                        " AND ($2::text[] IS NULL OR CONTNAME = ANY($2::text[])) ORDER BY ROW_ID",
                                    {exchange, optionalList(contracts)}))
        m.lots.insert(r.text(0), numberAt(r, 1));
    return m;
}

std::vector<LotRate> readLotRates(const Session& s, const QDate& from, const QDate& to) {
    std::vector<LotRate> rates;
    for (const Row& r : s.con3.rows("SELECT CLIENTCD, DATEFR, DATETO, FIXAMT FROM " + s.table("FIXBROKMAST") +
                                        " WHERE BROKTYPE = 'LOT' AND DATEFR <= $2::date AND DATETO >= $1::date",
                                    {from, to}))
        rates.push_back({r.text(0), r.date("datefr"), r.date("dateto"), numberAt(r, 3)});
    return rates;
}

std::vector<LotSchemeTerm> readLotSchemeTerms(const Session& s, const QDate& from, const QDate& to) {
    // A client without a start date on the scheme is not on it yet. The date is the client's one master row's (its
    // ties broken as the books break them), as every reader of the client takes it, never the earliest of its copies.
    const QString master = OneClientRows(s, QString(kAccountRowColumns) + ", INTERNET_INTRODATE_FO");
    std::vector<LotSchemeTerm> terms;
    for (const Row& r : s.con3.rows("SELECT c.CLIENTCD, c.DATEFR, c.DATETO, p.INTERNET_INTRODATE_FO FROM " +
                                        s.table("SCHEMEMST") + " c JOIN " + master +
                                        " p ON p.PAR_CODE = c.CLIENTCD WHERE c.SCHEME = 'LOT'"
                                        " AND c.DATEFR <= $2::date AND c.DATETO >= $1::date"
                                        " AND p.INTERNET_INTRODATE_FO <= $2::date",
                                    {from, to}))
        terms.push_back({r.text(0), r.date("datefr"), r.date("dateto"), r.date("internet_introdate_fo")});
    return terms;
}

bool onLotScheme(const std::vector<LotSchemeTerm>& terms, const QString& client, const QDate& day) {
    for (const LotSchemeTerm& t : terms)
        if (t.clientCode == client && t.covers(day)) return true;
    return false;
}

namespace {

// `definition`: what follows the table's name in its CREATE TABLE.
void makeWorkTable(Db& db, const char* table, const QString& definition) {
    db.exec(QString("CREATE TEMP TABLE IF NOT EXISTS %1 %2").arg(table, definition));
    db.exec(QString("TRUNCATE %1").arg(table));
}

void analyzeWorkTable(Db& db, const char* table, size_t rows) {
    if (rows >= kAnalyzeFrom) db.exec(QString("ANALYZE %1").arg(table));
}

void fillWorkTable(Db& db, const char* table, const QString& columns, const QStringList& names,
                   const std::vector<QVariantList>& rows) {
    makeWorkTable(db, table, "(" + columns + ") ON COMMIT DROP");
    db.copyIn(table, names, rows);
    analyzeWorkTable(db, table, rows.size());
}

void appendNumber(QByteArray& out, const Decimal& value) { out.append(value.toSqlText().toLatin1()); }

void appendNumber(QByteArray& out, const std::optional<Decimal>& value) {
    if (value) appendNumber(out, *value);
    else appendCopyText(out, QString());
}

// A changed row's line of the changes table: ROW_ID and the brokerage columns, as brokerageValues orders them.
void appendChange(QByteArray& out, const Trade& t) {
    out.append(QByteArray::number(t.rowId));
    out.append('\t');
    appendNumber(out, t.qty);
    for (const std::optional<Decimal>* value : {&t.trnBrok, &t.netPrice, &t.brokRound}) {
        out.append('\t');
        appendNumber(out, *value);
    }
    for (const QString* text : {&t.brokType, &t.brokRecal, &t.brokFlag}) {
        out.append('\t');
        appendCopyText(out, *text);
    }
    out.append('\n');
}

// The changed rows go in by one COPY, their lines written side by side while the server reads the lines before.
void copyChanges(Db& db, const char* table, const QStringList& names, const std::vector<const Trade*>& changed) {
    db.copyInTextPieces(table, names, changed.size(), [&](QByteArray& text, size_t begin, size_t end) {
        text.reserve(static_cast<qsizetype>((end - begin) * 64));
        for (size_t i = begin; i < end; ++i) appendChange(text, *changed[i]);
    });
}

// The join of a day's changes with the trade book hashes every changed row: with the server's small default
// memory it spills to disk and costs more than the update itself. The transaction gets more for the one statement.
class WorkMemoryForJoin {
public:
    WorkMemoryForJoin(Db& db, size_t rows) : db_(db) {
        if (rows < kAnalyzeFrom) return;
        before_ = db_.scalarText("SELECT current_setting('work_mem')");
        db_.exec("SELECT set_config('work_mem', '256MB', true)");
    }
    ~WorkMemoryForJoin() {
        if (before_.isEmpty()) return;
        try {
            db_.exec("SELECT set_config('work_mem', $1::text, true)", {before_});
        } catch (const DbError&) {
            // A failed transaction ends soon with its setting.
        }
    }
    WorkMemoryForJoin(const WorkMemoryForJoin&) = delete;
    WorkMemoryForJoin& operator=(const WorkMemoryForJoin&) = delete;

private:
    Db& db_;
    QString before_;
};

QVariantList brokerageValues(const Trade& t) {
    return {t.qty.toSqlText(), numberValue(t.trnBrok), numberValue(t.netPrice), numberValue(t.brokRound),
            t.brokType, t.brokRecal, t.brokFlag};
}

}  // namespace

std::optional<Decimal> brokerageBeyondTheBook(const Trade& t) {
    static const Decimal kBeyond = Decimal::fromText("1000000000000");
    if (!t.trnBrok) return std::nullopt;
    const Decimal stored = storedIn(*t.trnBrok, kMoneyScale);
    if (stored.abs() < kBeyond) return std::nullopt;
    return stored;
}

void refuseBrokerageBeyondTheBook(const Trade& t, const Decimal& stored, const QString& tradeNo) {
    throw DbError("22003", QString("The brokerage of trade %1 of client %2 in %3 comes to %4, more than a trade's"
                                   " brokerage can hold (999999999999.9999). Nothing was changed: check the"
                                   " client's brokerage slab.")
                               .arg(tradeNo.isEmpty() ? "of serial " + QString::number(t.serial) : tradeNo,
                                    t.clientCode, t.securityName, stored.toText(kMoneyScale)));
}

void writeTrades(Session& s, const QString& tableSql, const QString& exchange, TradeRows& rows) {
    Db& db = s.con3;
    requireTransaction(db, "brokerage write");
    for (const Trade& t : rows) {
        if (!t.changed) continue;
        if (const std::optional<Decimal> beyond = brokerageBeyondTheBook(t)) {
            // A split's row has no number of its own yet: it is the trade it was cut from.
            refuseBrokerageBeyondTheBook(t, *beyond,
                                         db.scalarText("SELECT TRADENO FROM " + tableSql + " WHERE ROW_ID = $1::bigint",
                                                       {t.isNew() ? t.cutFrom : t.rowId}));
        }
    }
    std::vector<const Trade*> changes;
    std::vector<QVariantList> added;
    for (const Trade& t : rows) {
        if (!t.changed) continue;
        if (t.isNew()) {
            QVariantList values = brokerageValues(t);
            values.prepend(t.cutFrom);
            values.prepend(static_cast<qlonglong>(added.size()));
            added.push_back(std::move(values));
        } else {
            changes.push_back(&t);
        }
    }
    const QString brokerageColumns =
        "TRN_QTY numeric, TRN_BROK numeric, NETPRICE numeric, BROKROUND numeric, BROKTYPE text, BROKRECAL text,"
        " BROKFLAG text";
    const QStringList brokerageNames{"TRN_QTY", "TRN_BROK", "NETPRICE", "BROKROUND", "BROKTYPE", "BROKRECAL", "BROKFLAG"};
    if (!changes.empty()) {
        // The changes table takes the trade table's own column types, so that the update stores its values as
        // they are rather than casting each one to the column's type.
        makeWorkTable(db, kChangesTable, "ON COMMIT DROP AS SELECT ROW_ID, " + brokerageNames.join(", ") + " FROM " +
                                             tableSql + " WITH NO DATA");
        copyChanges(db, kChangesTable, QStringList{"ROW_ID"} + brokerageNames, changes);
        analyzeWorkTable(db, kChangesTable, changes.size());
        const WorkMemoryForJoin memory(db, changes.size());
        const int updated = db.execAffected(
            "UPDATE " + tableSql + " t SET TRN_QTY = c.TRN_QTY, TRN_BROK = c.TRN_BROK, NETPRICE = c.NETPRICE,"
            " BROKROUND = c.BROKROUND, BROKTYPE = c.BROKTYPE, BROKRECAL = c.BROKRECAL, BROKFLAG = c.BROKFLAG"
            " FROM " + kChangesTable + " c WHERE t.ROW_ID = c.ROW_ID");
        // A row another user removed meanwhile: the whole pricing goes back rather than half of it standing.
        if (updated != static_cast<int>(changes.size()))
            throw DbError("40001", "Trades were changed by another user while the brokerage was worked out; "
                                   "nothing was saved. Please run it again.");
    }
    if (!added.empty()) {
        fillWorkTable(db, kSplitsTable, "ORDINAL bigint, CUT_FROM bigint, " + brokerageColumns,
                      QStringList{"ORDINAL", "CUT_FROM"} + brokerageNames, added);
        const QString copied = QString(kSplitCopiedColumns);
        QStringList fromCut;
        for (const QString& c : copied.split(',')) fromCut << "t." + c.trimmed();
        const int inserted = db.execAffected(
            "INSERT INTO " + tableSql + " (TRN_SLNO, EXCHANGE, TRN_QTY, TRN_BROK, NETPRICE, BROKROUND, BROKTYPE,"
            " BROKRECAL, BROKFLAG, " + copied + ") SELECT nextval('" + s.table("SYSDBSEQUENCE") +
            "'), $1::text, n.* FROM (SELECT c.TRN_QTY, c.TRN_BROK, c.NETPRICE, c.BROKROUND, c.BROKTYPE,"
            " c.BROKRECAL, c.BROKFLAG, " + fromCut.join(", ") + " FROM " + kSplitsTable + " c JOIN " + tableSql +
            " t ON t.ROW_ID = c.CUT_FROM ORDER BY c.ORDINAL) n",
            {exchange});
        if (inserted != static_cast<int>(added.size()))
            throw DbError("40001", "Trades were changed by another user while the brokerage was worked out; "
                                   "nothing was saved. Please run it again.");
    }
    for (Trade& t : rows) t.changed = false;
}

void insertSplitRow(Session& s, const QString& exchange, long long serial, const Decimal& qty) {
    const QString t = s.table("COTRNMAST");
    // The cut row is taken first, so that the sequence gives a number only to the row added.
    s.con3.exec("INSERT INTO " + t + " (TRN_SLNO, EXCHANGE, TRN_QTY, BROKFLAG, BROKRECAL, TRN_BROK, NETPRICE, BROKROUND, " +
                    kSplitCopiedColumns + ") SELECT nextval('" + s.table("SYSDBSEQUENCE") +
                    "'), $1::text, $2::numeric, 'NN', 'Y', c.* FROM (SELECT TRN_BROK, NETPRICE, BROKROUND, " +
                    kSplitCopiedColumns + " FROM " + t + " WHERE TRN_SLNO = $3::numeric"
                    " AND TRADESTATUS NOT IN ('BF', 'CF') AND COALESCE(POSTINGFLAG, '') = '' ORDER BY ROW_ID LIMIT 1) c",
                {exchange, storedIn(qty, kMoneyScale).toSqlText(), serial});
}

void clearNoBrokerageRemarks(Session& s, const QString& exchange, const std::vector<QDate>& days, bool onlyUnread) {
    if (days.empty()) return;
    QStringList isoDays;
    for (const QDate& d : days) isoDays << d.toString(Qt::ISODate);
    s.con3.exec("UPDATE " + s.table("COTRNMAST") +
                    " SET TRN_BROK = 0 WHERE EXCHANGE = $1::text AND TRADE_DATE = ANY($2::date[]) AND REMARK = 'N'"
                    " AND COALESCE(TRADESTATUS, '') NOT IN ('BF', 'CF') AND COALESCE(POSTINGFLAG, '') = ''"
                    " AND TRN_BROK IS DISTINCT FROM 0" + QString(onlyUnread ? " AND TRADESTATUS IS NULL" : ""),
                {exchange, TextArrayParameter(isoDays)});
}

}  // namespace tarvex::brokerage
