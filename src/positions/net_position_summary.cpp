#include "positions/net_position_summary.h"

#include "common/symbol_sql.h"
#include "masters/client_ranges.h"
#include "masters/client_tables.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "masters/contract_rules.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/named_sql.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QDate>
#include <QDir>

#include <algorithm>
#include <functional>
#include <optional>

namespace tarvex::positions {
namespace {

class SummaryValues {
public:
    QString text(const QString& name, const QString& value) { return params_.shared(name, value, "text"); }
    QString date(const QString& name, const QString& value) { return params_.shared(name, dateOf(value), "date"); }
    const QVariantList& values() const { return params_.values(); }

private:
    SqlParams params_;
};

enum class SummaryPart { Period, FirstDayBf };

// The summary's keys in the order it is shown, as the position rows name them: the client (or the user id)
// first, the price, branch and group last. The position rows are told apart by these and a few more, so one sort
// of the position rows in this order serves both levels.
QStringList summaryKeys(const SummaryOptions& o) {
    QStringList keys;
    if (o.kind == SummaryKind::ClientWise) keys << "CODE" << "NAME";
    if (o.kind == SummaryKind::UserIdWise) keys << "USERID";
    return keys << "SYMBOL" << "EXPIRYDATE" << "EXCHANGE" << "STRIKEPRICE" << "OPTIONTYPE" << "CLOSE_RATE"
                << "SBRANCH" << "GROUPCLIENT";
}

// One set of position rows: a group of legs a client, contract, price, user id, multiplier and series. The legs
// are summed first by what tells them apart on the legs alone (the contract as named, the status and the side
// among them), into the three sums every figure is made of; the client's account, the closing price and the
// market lot are joined to those few sums. A group shares its multipliers and its price, so each figure is a
// few sums of the legs' quantities and quantities times price, times those shared values: the same figure,
// digit for digit, as summing the legs' own products. The groups are summed in the summary's order, one group at
// a time, over the rows sorted once for both the grouping and the order asked for.
QString positionRows(const Session& s, SummaryValues& v, const SummaryOptions& o, SummaryPart part, const QString& clients) {
    const bool firstDay = part == SummaryPart::FirstDayBf;
    // Without "Include BF/CF" an empty factor groups as 1, as it counts; with it, as stored.
    const bool factorAsStored = !firstDay && o.includeBfCf;
    // mm: the two multipliers' product, made once a group of legs rather than once a figure.
    const QString m = "x.MULTIPLIER", m1 = "x.M1", mm = "x.MM";
    const auto sum = [](const QString& of) { return "sum(" + of + ")"; };
    const auto count = [](const QString& where) { return "count(*) FILTER (WHERE " + where + ")"; };
    // A sum of the legs' values times an empty multiplier is empty, but the legs left out of it count as 0.
    const auto times = [&m](const QString& sum, const QString& factors, const QString& legsOutside) {
        return "CASE WHEN " + m + " IS NULL THEN CASE WHEN " + legsOutside + " THEN 0 END ELSE " + sum + " * " +
               factors + " END";
    };
    const QString legs = "count(*)";
    const ColumnValues columns{
        {"CODE", "x.CODE"},
        {"NAME", "x.NAME"},
        {"SYMBOL", "x.SYMBOL"},
        {"EXPIRYDATE", "x.EXPIRYDATE"},
        {"EXCHANGE", "x.EXCHANGE"},
        {"PURQTY", sum("CASE WHEN x.SIDE > 0 THEN x.Q ELSE 0 END")},
        {"PUR_VALUE", times(sum("CASE WHEN x.SIDE > 0 THEN x.W ELSE 0 END"), mm,
                            count("x.SIDE > 0") + " < " + legs)},
        {"SALEQTY", sum("CASE WHEN x.SIDE < 0 THEN -x.Q ELSE 0 END")},
        {"SALE_VALUE", "abs(" + times(sum("CASE WHEN x.SIDE < 0 THEN x.W ELSE 0 END"), mm,
                                      count("x.SIDE < 0") + " < " + legs) + ")"},
        {"NET_QTY", sum("x.Q")},
        {"NET_VALUE", "-" + sum("x.W") + " * " + m},
        {"AVGRATE", "COALESCE(round(abs(" + sum("x.W") + ") / NULLIF(abs(" + sum("x.Q") + "), 0), 4), 0)"},
        // The quantities times prices the average is made of, so that a line of several positions averages
        // all their legs.
        {"QP", sum("x.W")},
        {"CLOSE_RATE", "x.CLOSE_RATE"},
        // An option is never valued at a closing price; a leg without a strike is a future's, as its price is.
        {"MTM", "(" + sum("x.Q") + " * CASE WHEN " + SeriesStrikeSql("x.STRIKEPRICE") +
                    " = 0 THEN x.CLOSE_RATE ELSE 0 END - " + sum("x.W") + ") * " + mm + " - COALESCE(" + sum("x.B") +
                    ", 0)"},
        // A group's legs are all bought or all sold: their absolute quantities times price are W or -W, once the
        // rare legs priced below 0 are turned round (W less twice their share).
        {"TURNOVER", firstDay ? QString("0::numeric")
                              : times(sum("CASE WHEN x.TRADESTATUS = '11' THEN CASE WHEN x.SIDE < 0 THEN -1 ELSE 1 END"
                                          " * (x.W - 2 * COALESCE(x.NEGW, 0)) ELSE 0 END"),
                                      m, count("x.TRADESTATUS = '11'") + " < " + legs)},
        {"USERID", "x.USERID"},
        {"brok", sum("x.B")},
        {"BRANCHIND", "x.BRANCHIND"},
        {"SBRANCH", "x.SBRANCH"},
        {"GROUPCLIENT", "x.GROUPCLIENT"},
        {"STRIKEPRICE", "x.STRIKEPRICE"},
        {"OPTIONTYPE", "x.OPTIONTYPE"},
    };

    const QString from1 = v.date("dateFrom", o.dateFrom);
    QStringList legWhere;
    if (firstDay) {
        // A range without its last day finds nothing, its first day's brought-forward legs included.
        legWhere << "t.TRADESTATUS = 'BF'" << "t.TRADE_DATE = " + from1
                 << v.date("dateTo", o.dateTo) + " IS NOT NULL";
    } else if (o.asOn) {
        legWhere << "t.TRADE_DATE <= " + from1 << "t.EXPIRYDATE > " + from1;
    } else {
        legWhere << "t.TRADE_DATE BETWEEN " + from1 + " AND " + v.date("dateTo", o.dateTo);
    }
    if (o.exchange != "ALL" && !o.exchange.isEmpty()) legWhere << "t.EXCHANGE = " + v.text("exchange", o.exchange);
    QStringList where;
    if (!o.group.trimmed().isEmpty()) where << "pm.GROUPCLIENT = " + v.text("group", o.group);
    if (!o.client.trimmed().isEmpty()) legWhere << "t.CLIENTCODE = " + v.text("client", o.client);
    if (!o.branch.trimmed().isEmpty()) where << "pm.BRANCHIND = " + v.text("branch", o.branch);
    // Some trade files leave blanks about the symbol: a leg is of its symbol trimmed, as the picker lists it, in
    // the filter, the exclusion of the currency pairs and the rows.
    if (!o.symbol.trimmed().isEmpty())
        legWhere << SymbolSql("t.SYMBOL") + " LIKE " + v.text("symbol", LikePrefix(o.symbol.trimmed())) +
                        " ESCAPE '\\'";
    if (!o.expiry.isEmpty()) legWhere << "t.EXPIRYDATE = " + v.date("expiry", o.expiry);
    if (!firstDay) {
        if (o.includeBfCf) {
            legWhere << "t.TRADESTATUS IN ('11', '12', 'CL', 'BF', 'CF')";
        } else {
            legWhere << (o.includeAsEx ? "t.TRADESTATUS IN ('11', '12', 'CL', 'AS', 'EX')"
                                       : "t.TRADESTATUS IN ('11', '12', 'CL')");
        }
    }
    if (firstDay || !o.includeBfCf)
        legWhere << "COALESCE(" + SymbolSql("t.SYMBOL") + ", '') NOT IN ('DINREUR', 'DINRGBP')";
    legWhere.prepend(clients);
    // The mirror rows of the leg's own exchange's clearing account never count.
    where << "NOT EXISTS (SELECT 1 FROM " + s.table("PARA") +
                 " a WHERE a.EXCHANGE = l.EXCHANGE AND a.COMCMID = l.CLIENTCODE)";

    const QString legKeys = "t.CLIENTCODE, %1, t.EXPIRYDATE, t.EXCHANGE, t.SECURITYNAME, t.USERID, t.MULTIPLIER,"
                            " t.MULTI1, t.STRIKEPRICE, t.OPTIONTYPE, t.TRADESTATUS";
    // The quantity and the brokerage have four places (numeric(15,4), numeric(16,4)): summed as whole ten
    // thousandths they are the same sums, made more cheaply than numeric sums. So is the value, four places times
    // four, as whole units of 10^-8 while both factors are below 303,700 (the product then stays within 64 bits);
    // the rare legs past that are summed as numbers. The side is a small whole number rather than a numeric sign,
    // cheaper to group by.
    const QString small = "t.TRN_QTY BETWEEN -303700 AND 303700 AND t.TRADEPRICE BETWEEN -303700 AND 303700";
    const QString legSums = "SELECT " + legKeys.arg(SymbolSql("t.SYMBOL") + " AS SYMBOL") +
                            ", CASE WHEN t.TRN_QTY > 0 THEN 1 WHEN t.TRN_QTY < 0 THEN -1 WHEN"
                            " t.TRN_QTY = 0 THEN 0 END AS SIDE, sum((t.TRN_QTY * 10000)::int8) * 0.0001 AS Q,"
                            " sum((t.TRN_QTY * 10000)::int8 * (t.TRADEPRICE * 10000)::int8) FILTER (WHERE " + small +
                            ") * 0.00000001 AS WU, sum(t.TRN_QTY * t.TRADEPRICE) FILTER (WHERE NOT (" + small +
                            ")) AS WN, sum(t.TRN_QTY * t.TRADEPRICE) FILTER (WHERE t.TRADEPRICE < 0) AS NEGW,"
                            " sum((t.TRN_BROK * 10000)::int8) * 0.0001 AS B FROM " + s.table("COTRNMAST") +
                            " t WHERE " + legWhere.join(" AND ") + " GROUP BY " + legKeys.arg(SymbolSql("t.SYMBOL")) +
                            ", SIDE";
    // One market lot a contract (the latest entered), so that no leg counts twice.
    const QString joined =
        "SELECT l.*, COALESCE(l.WU + l.WN, l.WU, l.WN) AS W, l.CLIENTCODE AS CODE, pm.PAR_NAME,"
        " COALESCE(pm.PAR_NAME, '') AS NAME, pm.BRANCHIND, COALESCE(NULLIF(pm.BRANCHIND, ''), 'BL') AS SBRANCH,"
        " pm.GROUPCLIENT, cp.CLOSPRICE,"
        " COALESCE(cp.CLOSPRICE, 0) AS CLOSE_RATE, ct.MKTLOT, COALESCE(l.MULTI1, 1) AS M1,"
        " l.MULTIPLIER * COALESCE(l.MULTI1, 1) AS MM FROM (" + legSums + ") l"
        " LEFT JOIN " + OneClientFilterRows(s) + " pm ON pm.PAR_CODE = l.CLIENTCODE"
        " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON cp.WDATE = " + v.date("closDate", o.closDate) +
        " AND cp.EXCHANGE = l.EXCHANGE AND cp.CONTNAME = l.SECURITYNAME AND " + SameSeriesSql("cp", "l") +
        " LEFT JOIN " + LatestContractRows(s, "MKTLOT") + " ct ON ct.EXCHANGE = l.EXCHANGE AND"
        " ct.CONTNAME = l.SECURITYNAME WHERE " + where.join(" AND ");
    // The summary's keys first, then the rest of what tells a group apart, then what follows from those (named
    // so that the rows may show it).
    QStringList group;
    for (const QString& key : summaryKeys(o)) group << "x." + key;
    group << "x.CODE" << "x.PAR_NAME" << "x.SYMBOL" << "x.EXPIRYDATE" << "x.EXCHANGE" << "x.MKTLOT" << "x.CLOSPRICE"
          << "x.USERID" << m << (factorAsStored ? "x.MULTI1" : m1) << "x.BRANCHIND" << "x.GROUPCLIENT"
          << "x.STRIKEPRICE" << "x.OPTIONTYPE" << "x.NAME" << "x.CLOSE_RATE" << "x.SBRANCH" << m1 << mm;
    group.removeDuplicates();
    return "SELECT " + quotedSelectList(columns) + " FROM (" + joined + ") x GROUP BY " + group.join(", ");
}

QString summaryOf(const SummaryOptions& o, const QString& positions) {
    const QString over = " OVER k";
    const QString code = o.kind == SummaryKind::ClientWise   ? QString("p.\"CODE\"")
                         : o.kind == SummaryKind::UserIdWise ? QString("p.\"USERID\"")
                                                             : QString("''::text");
    const QString name = o.kind == SummaryKind::ClientWise ? QString("p.\"NAME\"") : QString("''::text");
    const auto sum = [&over](const QString& column) { return "sum(p.\"" + column + "\")" + over; };
    const ColumnValues columns{
        {"CODE", code},
        {"NAME", name},
        {"SYMBOL", "p.\"SYMBOL\""},
        {"EXPIRYDATE", "p.\"EXPIRYDATE\""},
        {"EXCHANGE", "p.\"EXCHANGE\""},
        {"PURQTY", sum("PURQTY")},
        {"PUR_VALUE", sum("PUR_VALUE")},
        {"SALEQTY", sum("SALEQTY")},
        {"SALE_VALUE", sum("SALE_VALUE")},
        {"NET_QTY", sum("NET_QTY")},
        {"NET_VALUE", sum("NET_VALUE")},
        // The average of all the line's legs: a sum of its positions' averages would be no price at all.
        {"AVGRATE", "CASE WHEN " + sum("NET_QTY") + " = 0 THEN 0 ELSE COALESCE(round(abs(" + sum("QP") + ") / abs(" +
                        sum("NET_QTY") + "), 4), 0) END"},
        {"CLOSE_RATE", "p.\"CLOSE_RATE\""},
        {"MTM", sum("MTM")},
        {"TURNOVER", sum("TURNOVER")},
        {"brok", sum("brok")},
        {"branchind", "p.\"SBRANCH\""},
        {"groupclient", "p.\"GROUPCLIENT\""},
        {"strikeprice", "p.\"STRIKEPRICE\""},
        {"optiontype", "p.\"OPTIONTYPE\""},
    };
    QStringList keys;
    for (const QString& key : summaryKeys(o)) keys << "p.\"" + key + "\"";
    return "SELECT * FROM (SELECT " + quotedSelectList(columns) + ", row_number()" + over + " AS KN FROM (" +
           positions + ") p WINDOW k AS (PARTITION BY " + keys.join(", ") + ")) q WHERE q.KN = 1";
}

}  // namespace

const QStringList& firmSummaryPrefixes() {
    static const QStringList prefixes{"FENDA", "BRIKO"};
    return prefixes;
}

bool firmSummaryShown(const QString& companyName) {
    for (const QString& prefix : firmSummaryPrefixes())
        if (companyName.startsWith(prefix)) return true;
    return false;
}

std::optional<QString> accountName(Session& s, const QString& code) {
    const std::optional<Row> row = s.con3.firstRow("SELECT PAR_NAME FROM " + s.table("PARTYMST") +
                                                       " WHERE PAR_CODE = $1::text ORDER BY PAR_NAME LIMIT 1",
                                                   {code});
    if (!row) return std::nullopt;
    return row->text(0);
}

std::optional<Refusal> summaryRefusal(const SummaryOptions& o) {
    const bool needsTo = o.kind != SummaryKind::ClientWise;
    if (o.dateFrom.trimmed().isEmpty() || (needsTo && o.dateTo.trimmed().isEmpty()))
        return Refusal{"Please Specify The Date", "Validate", MsgIcon::Exclamation, "Text1"};
    // A typed date is read as dd-mm-yyyy or refused, before any statement runs.
    const std::vector<std::pair<QString, QString>> dates{{o.dateFrom, "Text1"},
                                                         {o.asOn ? QString() : o.dateTo, "Text2"},
                                                         {o.closDate, "Text4"},
                                                         {o.expiry, "Text10"}};
    for (const auto& [text, box] : dates)
        if (!text.trimmed().isEmpty() && !dateOf(text).isValid())
            return Refusal{"Invalid Date", "Validate", MsgIcon::Exclamation, box};
    if ((o.summarised || o.symbolWise) && o.kind != SummaryKind::ClientWise)
        return Refusal{"Summrised and Net Summary (Symbol Wise) are for Client Wise only", "Validate",
                       MsgIcon::Exclamation, "Option3"};
    return std::nullopt;
}

namespace {

QString allPositionRows(const Session& s, SummaryValues& v, const SummaryOptions& o, const QString& clients = "true") {
    QString positions = positionRows(s, v, o, SummaryPart::Period, clients);
    // The first day's brought-forward legs are added to what the period counted; with "Include BF/CF" the period
    // holds them already, and they count once.
    if (!o.asOn && o.firstBf && !o.includeBfCf)
        positions += "\nUNION ALL\n" + positionRows(s, v, o, SummaryPart::FirstDayBf, clients);
    return positions;
}

// The position rows alone, in the summary's order: the rows of one summary line come together.
Statement positionStatement(Session& s, const SummaryOptions& o) {
    SummaryValues v;
    QStringList keys;
    for (const QString& key : summaryKeys(o)) keys << "\"" + key + "\"";
    QStringList ranges;
    const auto bind = [&v](const QString& name, const QString& code) { return v.text(name, code); };
    for (const QString& range : clientRanges(s, bind)) ranges << "(" + allPositionRows(s, v, o, range) + ")";
    return {"SELECT * FROM (" + ranges.join("\nUNION ALL\n") + ") p ORDER BY " + keys.join(", "), v.values()};
}

}  // namespace

Statement netPositionSummaryStatement(const Session& s, const SummaryOptions& o) {
    SummaryValues v;
    const QString summary = summaryOf(o, allPositionRows(s, v, o));
    QString sql;
    if (o.summarised) {
        sql = "SELECT \"CODE\", \"NAME\", sum(\"NET_QTY\") AS \"Net_Qty\", sum(\"MTM\") AS \"mtm\", \"branchind\","
              " \"groupclient\" FROM (" + summary + ") k GROUP BY \"CODE\", \"NAME\", \"branchind\", \"groupclient\""
              " ORDER BY \"CODE\", \"NAME\", \"branchind\", \"groupclient\"";
    } else if (o.symbolWise) {
        sql = "SELECT \"CODE\", \"NAME\", sum(\"NET_QTY\") AS \"Net_Qty\", sum(\"MTM\") AS \"MTM\", \"SYMBOL\" AS"
              " \"symbol\", \"EXPIRYDATE\" AS \"expirydate\", \"branchind\", \"groupclient\", \"strikeprice\","
              " \"optiontype\" FROM (" + summary + ") k GROUP BY \"CODE\", \"NAME\", \"EXPIRYDATE\", \"SYMBOL\","
              " \"branchind\", \"groupclient\", \"strikeprice\", \"optiontype\" ORDER BY \"CODE\", \"NAME\","
              " \"symbol\", \"expirydate\", \"strikeprice\", \"optiontype\", \"branchind\", \"groupclient\"";
    } else {
        sql = summary + " ORDER BY \"CODE\", \"NAME\", \"SYMBOL\", \"EXPIRYDATE\", \"EXCHANGE\", \"strikeprice\","
                        " \"optiontype\", \"CLOSE_RATE\", \"branchind\", \"groupclient\"";
    }
    return {sql, v.values()};
}

QStringList summaryHeadings(const SummaryOptions& o) {
    if (o.summarised) return {"Code", "Name", "Net Qty", "MTM", "Branch", "Group"};
    if (o.symbolWise)
        return {"Code", "Name", "Symbol", "Expiry Date", "Strike Price", "Optiontype", "Net Qty", "MTM", "BRANCH",
                "Group"};
    return {"Code",       "Name",      "Symbol",   "Expiry Date", "Exchange",  "StrikePrice", "Optiontype",
            "Pur Qty",    "Pur Value", "Sale Qty", "Sale Value",  "Net Qty",   "Net Value",   "Avg Rate",
            "Close Rate", "Gross MTM", "Brokerage", "Net MTM",    "Turnover",  "Branch",      "Group"};
}

std::vector<int> summaryHiddenColumns(const SummaryOptions& o) {
    if (o.summarised || o.symbolWise || o.kind == SummaryKind::ClientWise) return {};
    if (o.kind == SummaryKind::Consolidated) return {1, 2};
    return {2};
}

namespace {

QString day(const Row& r, const QString& column) { return dateText(r.date(r.columns().indexOf(column))); }

void inSnapshot(Session& s, const std::function<void()>& read, bool inClientRanges = false) {
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // Room to group the legs in memory rather than by sorting them on disk.
        s.con3.exec("SET LOCAL work_mem = '128MB'");
        s.con3.exec("SET LOCAL jit = off");
        // Each client range on one process, rather than every process on each range in turn: the planner would
        // count starting the workers once a range.
        if (inClientRanges) s.con3.exec("SET LOCAL parallel_setup_cost = 20000");
    }
    read();
    if (snapshot) snapshot->commit();
}

SummaryGrid readGrid(Session& s, const Statement& st, SummaryGrid grid,
                     const std::function<QStringList(const Row&)>& cells) {
    inSnapshot(s, [&] {
        for (const Row& r : s.con3.rows(st.sql, st.params)) grid.rows.push_back(cells(r));
    });
    return grid;
}

// How a cell of the summary shows its column: as the server wrote it, at four places, as a dd-mm-yyyy date,
// "Gross MTM" (the net figure and the brokerage as shown, added back), or empty.
enum class Shown { Text, Four, Day, Gross, Empty };
struct Cell {
    const char* column;
    Shown shown = Shown::Text;
    const char* second = nullptr;  // Gross: the brokerage
};

// The plain layout's 21 cells; the summary's statement and the position rows name the first two and the last two
// apart.
std::vector<Cell> plainCells(Cell code, Cell name, const char* branch, const char* group) {
    return {code,
            name,
            {"SYMBOL"},
            {"EXPIRYDATE", Shown::Day},
            {"EXCHANGE"},
            {"STRIKEPRICE"},
            {"OPTIONTYPE"},
            {"PURQTY"},
            {"PUR_VALUE", Shown::Four},
            {"SALEQTY"},
            {"SALE_VALUE", Shown::Four},
            {"NET_QTY"},
            {"NET_VALUE", Shown::Four},
            {"AVGRATE", Shown::Four},
            {"CLOSE_RATE", Shown::Four},
            {"MTM", Shown::Gross, "brok"},
            {"brok", Shown::Four},
            {"MTM", Shown::Four},
            {"TURNOVER", Shown::Four},
            {branch},
            {group}};
}

std::vector<Cell> summaryCells(const SummaryOptions& o) {
    if (o.summarised)
        return {{"CODE"}, {"NAME"}, {"Net_Qty"}, {"mtm", Shown::Four}, {"branchind"}, {"groupclient"}};
    if (o.symbolWise)
        return {{"CODE"},       {"NAME"},    {"symbol"},           {"expirydate", Shown::Day}, {"strikeprice"},
                {"optiontype"}, {"Net_Qty"}, {"MTM", Shown::Four}, {"branchind"},              {"groupclient"}};
    return plainCells({"CODE", o.kind == SummaryKind::Consolidated ? Shown::Empty : Shown::Text}, {"NAME"},
                      "branchind", "groupclient");
}

// A value as the server sent it; nothing for NULL.
using Value = std::optional<QByteArrayView>;

Decimal decimalOf(const Value& value, const Columns& columns, int column) {
    if (!value || value->isEmpty()) return {};
    if (const auto d = Decimal::parse(*value)) return *d;
    throw DbError("22P02", "The column " + columns.at(column).name + " holds no number: \"" +
                               QString::fromUtf8(value->data(), value->size()) + "\"");
}

template <class ValueAt>
QString shownCell(const ValueAt& at, const Columns& columns, Shown shown, int column, int second) {
    const Value value = column < 0 ? Value() : at(column);
    switch (shown) {
        case Shown::Text: return value ? QString::fromUtf8(value->data(), value->size()) : QString();
        case Shown::Four: return value ? decimalOf(value, columns, column).toText(4) : QString();
        case Shown::Day: {
            // The server's ISO date turned about without a QDate; anything else through one.
            if (!value) return {};
            const QByteArrayView iso = *value;
            if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-') {
                const char text[10] = {iso[8], iso[9], '-', iso[5], iso[6], '-', iso[0], iso[1], iso[2], iso[3]};
                return QString::fromLatin1(text, 10);
            }
            return dateText(QDate::fromString(QString::fromUtf8(iso.data(), iso.size()), Qt::ISODate));
        }
        case Shown::Gross: {
            // The gross figure is the two shown values read back: the brokerage counts at two places.
            const Decimal mtm = decimalOf(value, columns, column).rounded(4, RoundingMode::HalfAwayFromZero);
            const Decimal brok = decimalOf(at(second), columns, second).rounded(2, RoundingMode::HalfAwayFromZero);
            return (mtm + brok).toText(4);
        }
        case Shown::Empty: return {};
    }
    return {};
}

Value valueOf(const Row& r, int column) { return r.isNull(column) ? Value() : Value(r.bytes(column)); }

bool sameValue(const Row& a, const Row& b, int column) {
    return column < 0 || (a.isNull(column) == b.isNull(column) && a.bytes(column) == b.bytes(column));
}

std::vector<std::pair<int, int>> cellPlaces(const Columns& columns, const std::vector<Cell>& cells) {
    const auto place = [&columns](const char* column) {
        if (column == nullptr) return -1;
        const int i = columns.indexOf(column);
        if (i < 0) throw std::out_of_range(std::string("the result has no column ") + column);
        return i;
    };
    std::vector<std::pair<int, int>> places;
    for (const Cell& cell : cells) places.emplace_back(place(cell.column), place(cell.second));
    return places;
}

// The cells of one row. Neighbouring rows share most of their texts (the client, the contract, the branch): a
// cell whose values are those of the row before is that row's text, not a new one.
QStringList shownRow(const Row& r, const Row* before, const QStringList* beforeCells, const std::vector<Cell>& cells,
                     const std::vector<std::pair<int, int>>& places) {
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(cells.size()));
    const auto at = [&r](int column) { return valueOf(r, column); };
    for (size_t k = 0; k < cells.size(); ++k) {
        const auto [column, second] = places[k];
        if (before != nullptr && sameValue(*before, r, column) && sameValue(*before, r, second))
            shown << (*beforeCells)[static_cast<qsizetype>(k)];
        else
            shown << shownCell(at, r.columns(), cells[k].shown, column, second);
    }
    return shown;
}

// The layouts that sum the summary once more read it whole from the server.
void readSummaryRows(Session& s, const Statement& st, const std::vector<Cell>& cells, SummaryGrid& grid) {
    inSnapshot(s, [&] {
        std::vector<std::pair<int, int>> places;
        std::optional<Row> before;
        s.con3.forEach(st.sql, st.params, [&](const Row& r) {
            if (!before) places = cellPlaces(r.columns(), cells);
            grid.rows.push_back(shownRow(r, before ? &*before : nullptr, before ? &grid.rows.back() : nullptr,
                                         cells, places));
            before = r;
        });
    });
}

// An exact sum of the server's numeric texts, at the largest number of places among them, as the server's sum()
// keeps it: empty while every value is NULL. A value past 38 digits, or no plain number, is left to the server.
class ExactSum {
public:
    struct TooLarge {};
    void add(const Value& value) {
        if (!value) return;
        const QByteArrayView t = *value;
        qsizetype i = 0;
        const bool negative = !t.isEmpty() && t[0] == '-';
        if (negative) ++i;
        __int128 units = 0;
        int places = 0;
        bool point = false, digits = false;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c == '.' && !point) {
                point = true;
                continue;
            }
            if (c < '0' || c > '9') throw TooLarge{};
            units = times10(units) + (c - '0');
            digits = true;
            if (point) ++places;
        }
        if (!digits) throw TooLarge{};
        if (negative) units = -units;
        while (places_ < places) {
            sum_ = times10(sum_);
            ++places_;
        }
        for (int p = places; p < places_; ++p) units = times10(units);
        if (__builtin_add_overflow(sum_, units, &sum_)) throw TooLarge{};
        any_ = true;
    }
    bool isNull() const { return !any_; }
    bool isZero() const { return any_ && sum_ == 0; }
    // The server's text of the sum (or of its absolute value).
    QByteArray text(bool absolute = false) const {
        if (!any_) return {};
        const bool negative = sum_ < 0 && !absolute;
        unsigned __int128 u = sum_ < 0 ? static_cast<unsigned __int128>(-(sum_ + 1)) + 1 : sum_;
        std::string digits;
        do {
            digits.insert(digits.begin(), char('0' + int(u % 10)));
            u /= 10;
        } while (u != 0);
        if (static_cast<int>(digits.size()) <= places_) digits.insert(0, size_t(places_ + 1) - digits.size(), '0');
        if (places_ > 0) digits.insert(digits.size() - size_t(places_), 1, '.');
        return QByteArray::fromStdString((negative ? "-" : "") + digits);
    }

private:
    static __int128 times10(__int128 v) {
        __int128 r = 0;
        if (__builtin_mul_overflow(v, 10, &r)) throw TooLarge{};
        return r;
    }
    __int128 sum_ = 0;
    int places_ = 0;
    bool any_ = false;
};

// The plain layout from the position rows in the summary's order: the rows of one line are summed here, as the
// summary's statement sums them (the average that of all the line's legs, 0 for a net quantity of 0).
// Most lines are one position, shown as it stands.
class PlainSummary {
public:
    PlainSummary(const SummaryOptions& o, SummaryGrid& grid) : o_(o), grid_(grid) {
        cells_ = plainCells({o.kind == SummaryKind::ClientWise ? "CODE" : "USERID",
                             o.kind == SummaryKind::Consolidated ? Shown::Empty : Shown::Text},
                            {"NAME", o.kind == SummaryKind::ClientWise ? Shown::Text : Shown::Empty}, "SBRANCH",
                            "GROUPCLIENT");
    }

    void add(const Row& r) {
        if (places_.empty()) {
            places_ = cellPlaces(r.columns(), cells_);
            for (const QString& key : summaryKeys(o_)) keys_.push_back(r.columns().indexOf(key));
            for (const char* column : {"PURQTY", "PUR_VALUE", "SALEQTY", "SALE_VALUE", "NET_QTY", "NET_VALUE", "MTM",
                                       "TURNOVER", "brok", "AVGRATE"})
                sums_.push_back(r.columns().indexOf(column));
            netQty_ = r.columns().indexOf("NET_QTY");
            average_ = r.columns().indexOf("AVGRATE");
            quantityTimesPrice_ = r.columns().indexOf("QP");
        }
        if (!line_.empty() && !sameLine(line_.front(), r)) flush();
        line_.push_back(r);
    }
    void finish() { flush(); }

private:
    bool sameLine(const Row& a, const Row& b) const {
        for (const int k : keys_) {
            if (sameValue(a, b, k)) continue;
            // A number is the same key however many places it is written with (0 and 0.00000).
            if (a.isNull(k) || b.isNull(k) || a.columns().at(k).kind != ValueKind::Numeric) return false;
            const auto x = Decimal::parse(a.bytes(k)), y = Decimal::parse(b.bytes(k));
            if (!x || !y || *x != *y) return false;
        }
        return true;
    }
    void flush() {
        if (line_.empty()) return;
        if (line_.size() == 1) {
            const Row& r = line_.front();
            const bool share = before_.has_value();
            grid_.rows.push_back(shownRow(r, share ? &*before_ : nullptr, share ? &grid_.rows[grid_.rows.size() - 1]
                                                                             : nullptr,
                                          cells_, places_));
            before_ = r;
        } else {
            grid_.rows.push_back(summedRow());
            before_.reset();
        }
        line_.clear();
    }
    QStringList summedRow() const {
        const Row& first = line_.front();
        std::vector<QByteArray> summed(static_cast<size_t>(first.columnCount()));
        std::vector<bool> isNull(summed.size(), false);
        for (const int column : sums_) {
            ExactSum sum;
            for (const Row& r : line_) sum.add(valueOf(r, column));
            isNull[size_t(column)] = sum.isNull();
            summed[size_t(column)] = sum.text();
            if (column == average_) {
                ExactSum net, quantityTimesPrice;
                for (const Row& r : line_) {
                    net.add(valueOf(r, netQty_));
                    quantityTimesPrice.add(valueOf(r, quantityTimesPrice_));
                }
                isNull[size_t(column)] = false;
                if (net.isZero() || quantityTimesPrice.isNull()) {
                    summed[size_t(column)] = "0";
                } else {
                    const Decimal q = Decimal::fromText(QString::fromLatin1(net.text(true)));
                    const Decimal qp = Decimal::fromText(QString::fromLatin1(quantityTimesPrice.text(true)));
                    summed[size_t(column)] =
                        Decimal::divide(qp, q, 4, RoundingMode::HalfAwayFromZero).toExactText().toLatin1();
                }
            }
        }
        const auto at = [&](int column) -> Value {
            if (std::find(sums_.begin(), sums_.end(), column) == sums_.end()) return valueOf(first, column);
            if (isNull[size_t(column)]) return Value();
            return QByteArrayView(summed[size_t(column)]);
        };
        QStringList shown;
        for (size_t k = 0; k < cells_.size(); ++k)
            shown << shownCell(at, first.columns(), cells_[k].shown, places_[k].first, places_[k].second);
        return shown;
    }

    const SummaryOptions& o_;
    SummaryGrid& grid_;
    std::vector<Cell> cells_;
    std::vector<std::pair<int, int>> places_;
    std::vector<int> keys_, sums_;
    int netQty_ = -1, average_ = -1, quantityTimesPrice_ = -1;
    std::vector<Row> line_;
    std::optional<Row> before_;
};

}  // namespace

SummaryGrid netPositionSummary(Session& s, const SummaryOptions& o) {
    SummaryGrid grid{summaryHeadings(o), {}, summaryHiddenColumns(o)};
    if (!o.summarised && !o.symbolWise) {
        try {
            inSnapshot(s, [&] {
                PlainSummary plain(o, grid);
                const Statement st = positionStatement(s, o);
                s.con3.forEach(st.sql, st.params, [&plain](const Row& r) { plain.add(r); });
                plain.finish();
            }, true);
            return grid;
        } catch (const ExactSum::TooLarge&) {
            grid.rows.clear();  // a sum past what is added here: the server sums the whole summary
        }
    }
    readSummaryRows(s, netPositionSummaryStatement(s, o), summaryCells(o), grid);
    return grid;
}

Statement currencyPairStatement(const Session& s, const SummaryOptions& o) {
    SummaryValues v;
    // The pairs' legs as the summary leaves them out, of their symbol trimmed.
    QStringList where{SymbolSql("t.SYMBOL") + " IN ('DINREUR', 'DINRGBP')",
                      "t.TRADE_DATE BETWEEN " + v.date("dateFrom", o.dateFrom) + " AND " + v.date("dateTo", o.dateTo)};
    if (!o.client.isEmpty()) where << "t.CLIENTCODE = " + v.text("client", o.client);
    const QString q = "t.TRN_QTY", value = "t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER * COALESCE(t.MULTI1, 1)";
    const QString keys = SymbolSql("t.SYMBOL") + ", t.EXPIRYDATE, t.CLIENTCODE, pm.PAR_NAME, t.EXCHANGE";
    const QString named = SymbolSql("t.SYMBOL") + " AS SYMBOL, t.EXPIRYDATE, t.CLIENTCODE, pm.PAR_NAME, t.EXCHANGE";
    const QString from = " FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
                         " pm ON pm.PAR_CODE = t.CLIENTCODE WHERE " + where.join(" AND ");
    const QString trading =
        "SELECT " + named + ", sum(CASE WHEN " + q + " > 0 THEN " + q + " ELSE 0 END) AS purqty, sum(CASE WHEN " + q +
        " > 0 THEN " + value + " ELSE 0 END) AS purvalue, sum(CASE WHEN " + q + " < 0 THEN " + q +
        " ELSE 0 END) AS saleqty, sum(CASE WHEN " + q + " < 0 THEN " + value + " ELSE 0 END) AS salevalue, sum(" + q +
        ") AS netqty, 0::numeric AS mtm, sum(t.TRN_BROK) AS brok" + from +
        " AND t.TRADESTATUS IN ('11', '12', 'CL') GROUP BY " + keys;
    const QString valuation =
        "SELECT " + named + ", 0, 0, 0, 0, 0, sum(0 - " + value + "), 0" + from + " GROUP BY " + keys;
    const QString sql =
        // The values exact but without the trailing zeros their products carry (24 places), as Net Value shows.
        "SELECT u.SYMBOL, u.EXPIRYDATE, u.CLIENTCODE, u.PAR_NAME, u.EXCHANGE, sum(u.purqty) AS purqty,"
        " trim_scale(sum(u.purvalue)) AS purvalue, sum(u.saleqty) AS saleqty,"
        " trim_scale(sum(u.salevalue)) AS salevalue, sum(u.netqty) AS netqty, trim_scale(sum(u.mtm)) AS mtm,"
        " sum(u.brok) AS brok FROM (" + trading + " UNION ALL " + valuation +
        ") u GROUP BY u.SYMBOL, u.EXPIRYDATE, u.CLIENTCODE, u.PAR_NAME, u.EXCHANGE"
        " ORDER BY u.CLIENTCODE, u.SYMBOL, u.EXPIRYDATE, u.EXCHANGE";
    return {sql, v.values()};
}

SummaryGrid currencyPairSummary(Session& s, const SummaryOptions& o) {
    SummaryGrid grid{{"Code", "Name", "Symbol", "Expiry Date", "Exchange", "Pur Qty", "Pur Value", "Sale Qty",
                      "Sale Value", "Net Qty", "Net Value", "Close Rate", "Gross MTM", "Brokerage", "Net MTM"},
                     {},
                     {}};
    return readGrid(s, currencyPairStatement(s, o), grid, [](const Row& r) -> QStringList {
        const Decimal mtm = r.decimal("mtm"), brok = r.decimal("brok");
        return {r.text("clientcode"), r.text("par_name"),       r.text("symbol"),    day(r, "expirydate"),
                r.text("exchange"),   r.text("purqty"),         r.text("purvalue"),  r.text("saleqty"),
                r.text("salevalue"),  r.text("netqty"),         (-mtm).toExactText(), QString(),
                r.text("mtm"),        r.text("brok"),           (mtm - brok).toExactText()};
    });
}

QString exportSummary(const SummaryGrid& grid, const QString& path) {
    const QString file = path.isEmpty() ? QDir(programFolder()).filePath("NETPOSSUMM.xlsx") : path;
    // The figures' columns of every layout; codes (which may be all digits), names and dates stay text.
    static const QStringList figures{"StrikePrice", "Strike Price", "Pur Qty",   "Pur Value", "Sale Qty",
                                     "Sale Value",  "Net Qty",      "Net Value", "Avg Rate",  "Close Rate",
                                     "Gross MTM",   "Brokerage",    "Net MTM",   "Turnover",  "MTM"};
    StyledSheet sheet;
    std::vector<SheetCell> headings;
    for (const QString& heading : grid.headings) headings.push_back({heading});
    sheet.rows.push_back(std::move(headings));
    for (const QStringList& row : grid.rows) {
        std::vector<SheetCell> cells;
        for (qsizetype c = 0; c < row.size(); ++c) {
            SheetCell cell{row[c]};
            // A figure goes in as a number at the places the grid shows it.
            if (figures.contains(grid.headings.value(c)) && Decimal::parse(row[c])) {
                cell.number = true;
                const qsizetype point = row[c].indexOf('.');
                cell.decimals = point < 0 ? 0 : static_cast<int>(row[c].size() - point - 1);
            }
            cells.push_back(std::move(cell));
        }
        sheet.rows.push_back(std::move(cells));
    }
    writeStyledSheet(file, "NET POS SUM", sheet);
    return file;
}

}  // namespace tarvex::positions
