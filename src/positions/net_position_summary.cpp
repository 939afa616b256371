#include "positions/net_position_summary.h"

#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QDate>
#include <QDir>

#include <functional>
#include <optional>

namespace tarvex::positions {
namespace {

QDate typedDate(const QString& text) { return QDate::fromString(text, "dd-MM-yyyy"); }

class Values {
public:
    QString text(const QString& name, const QString& value) { return params_.shared(name, value, "text"); }
    QString date(const QString& name, const QString& value) { return params_.shared(name, typedDate(value), "date"); }
    const QVariantList& values() const { return params_.values(); }

private:
    SqlParams params_;
};

// The typed letters as a LIKE prefix: the pattern's own characters match only themselves.
QString likePrefix(const QString& typed) {
    QString escaped;
    for (const QChar c : typed) {
        if (c == '\\' || c == '%' || c == '_') escaped += '\\';
        escaped += c;
    }
    return escaped + '%';
}

QString selectList(const ColumnValues& columns) {
    QStringList items;
    for (const auto& [name, expression] : columns) items << expression + " AS \"" + name + "\"";
    return items.join(", ");
}

enum class Part { Period, FirstDayBf };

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
// digit for digit, as summing the legs' own products. The groups are summed over windows of the rows sorted in
// the summary's order rather than hashed: the sums of one group at a time are kept, not those of every group.
QString positionRows(const Session& s, Values& v, const SummaryOptions& o, Part part) {
    const bool firstDay = part == Part::FirstDayBf;
    // Without "Include BF/CF" an empty factor groups as 1, as it counts; with it, as stored.
    const bool factorAsStored = !firstDay && o.includeBfCf;
    const QString m = "x.MULTIPLIER", m1 = "x.M1";
    const auto sum = [](const QString& of) { return "sum(" + of + ") OVER w"; };
    const auto count = [](const QString& where) { return "count(*) FILTER (WHERE " + where + ") OVER w"; };
    // A sum of the legs' values times an empty multiplier is empty, but the legs left out of it count as 0.
    const auto times = [&m](const QString& sum, const QString& factors, const QString& legsOutside) {
        return "CASE WHEN " + m + " IS NULL THEN CASE WHEN " + legsOutside + " THEN 0 END ELSE " + sum + " * " +
               factors + " END";
    };
    const QString legs = "count(*) OVER w";
    const ColumnValues columns{
        {"CODE", "x.CODE"},
        {"NAME", "x.NAME"},
        {"SYMBOL", "x.SYMBOL"},
        {"EXPIRYDATE", "x.EXPIRYDATE"},
        {"EXCHANGE", "x.EXCHANGE"},
        {"PURQTY", sum("CASE WHEN x.SIDE > 0 THEN x.Q ELSE 0 END")},
        {"PUR_VALUE", times(sum("CASE WHEN x.SIDE > 0 THEN x.W ELSE 0 END"), m + " * " + m1,
                            count("x.SIDE > 0") + " < " + legs)},
        {"SALEQTY", sum("CASE WHEN x.SIDE < 0 THEN -x.Q ELSE 0 END")},
        {"SALE_VALUE", "abs(" + times(sum("CASE WHEN x.SIDE < 0 THEN x.W ELSE 0 END"), m + " * " + m1,
                                      count("x.SIDE < 0") + " < " + legs) + ")"},
        {"NET_QTY", sum("x.Q")},
        {"NET_VALUE", "-" + sum("x.W") + " * " + m},
        {"AVGRATE", "COALESCE(round(abs(" + sum("x.W") + ") / NULLIF(abs(" + sum("x.Q") + "), 0), 4), 0)"},
        {"CLOSE_RATE", "x.CLOSE_RATE"},
        // An option is never valued at a closing price.
        {"MTM", sum("x.Q") + " * CASE WHEN x.STRIKEPRICE = 0 THEN x.CLOSE_RATE ELSE 0 END * " + m + " * " + m1 +
                    " - " + sum("x.W") + " * " + m + " * " + m1 + " - COALESCE(" + sum("x.B") + ", 0)"},
        // A group's legs are all bought or all sold: their absolute quantities times price are W or -W.
        {"TURNOVER", firstDay ? QString("0::numeric")
                              : times(sum("CASE WHEN x.TRADESTATUS = '11' THEN CASE WHEN x.SIDE < 0 THEN -x.W ELSE"
                                          " x.W END ELSE 0 END"),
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
    if (!o.symbol.isEmpty()) legWhere << "t.SYMBOL LIKE " + v.text("symbol", likePrefix(o.symbol)) + " ESCAPE '\\'";
    if (!o.expiry.isEmpty()) legWhere << "t.EXPIRYDATE = " + v.date("expiry", o.expiry);
    if (!firstDay) {
        if (o.includeBfCf) {
            legWhere << "t.TRADESTATUS IN ('11', '12', 'CL', 'BF', 'CF')";
        } else {
            legWhere << (o.includeAsEx ? "t.TRADESTATUS IN ('11', '12', 'CL', 'AS', 'EX')"
                                       : "t.TRADESTATUS IN ('11', '12', 'CL')");
        }
    }
    if (firstDay || !o.includeBfCf) legWhere << "COALESCE(t.SYMBOL, '') NOT IN ('DINREUR', 'DINRGBP')";
    // The mirror rows of the leg's own exchange's clearing account never count.
    where << "NOT EXISTS (SELECT 1 FROM " + s.table("PARA") +
                 " a WHERE a.EXCHANGE = l.EXCHANGE AND a.COMCMID = l.CLIENTCODE)";

    const QString legKeys = "t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, t.EXCHANGE, t.SECURITYNAME, t.USERID, t.MULTIPLIER,"
                            " t.MULTI1, t.STRIKEPRICE, t.OPTIONTYPE, t.TRADESTATUS";
    // The quantity and the brokerage have four places (numeric(15,4), numeric(16,4)): summed as whole ten
    // thousandths they are the same sums, made more cheaply than numeric sums. The side is a small whole number
    // rather than a numeric sign, cheaper to group by.
    const QString legSums = "SELECT " + legKeys + ", CASE WHEN t.TRN_QTY > 0 THEN 1 WHEN t.TRN_QTY < 0 THEN -1 WHEN"
                            " t.TRN_QTY = 0 THEN 0 END AS SIDE, sum((t.TRN_QTY * 10000)::int8) *"
                            " 0.0001 AS Q, sum(t.TRN_QTY * t.TRADEPRICE) AS W, sum((t.TRN_BROK * 10000)::int8) * 0.0001"
                            " AS B FROM " + s.table("COTRNMAST") + " t WHERE " + legWhere.join(" AND ") + " GROUP BY " +
                            legKeys + ", SIDE";
    // One market lot a contract (the latest entered), so that no leg counts twice.
    const QString joined =
        "SELECT l.*, l.CLIENTCODE AS CODE, pm.PAR_NAME, COALESCE(pm.PAR_NAME, '') AS NAME, pm.BRANCHIND,"
        " COALESCE(NULLIF(pm.BRANCHIND, ''), 'BL') AS SBRANCH, pm.GROUPCLIENT, cp.CLOSPRICE,"
        " COALESCE(cp.CLOSPRICE, 0) AS CLOSE_RATE, ct.MKTLOT, COALESCE(l.MULTI1, 1) AS M1 FROM (" + legSums + ") l"
        " LEFT JOIN " + s.table("PARTYMST") + " pm ON pm.PAR_CODE = l.CLIENTCODE"
        " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON cp.WDATE = " + v.date("closDate", o.closDate) +
        " AND cp.EXCHANGE = l.EXCHANGE AND cp.CONTNAME = l.SECURITYNAME AND cp.STRIKEPRICE = l.STRIKEPRICE"
        " AND cp.OPTIONTYPE = l.OPTIONTYPE"
        " LEFT JOIN (SELECT DISTINCT ON (EXCHANGE, CONTNAME) EXCHANGE, CONTNAME, MKTLOT FROM " +
        s.table("COCONTRACTS") + " ORDER BY EXCHANGE, CONTNAME, ROW_ID DESC) ct ON ct.EXCHANGE = l.EXCHANGE AND"
        " ct.CONTNAME = l.SECURITYNAME WHERE " + where.join(" AND ");
    // The summary's keys first, then the rest of what tells a group apart.
    QStringList group;
    for (const QString& key : summaryKeys(o)) group << "x." + key;
    group << "x.CODE" << "x.PAR_NAME" << "x.SYMBOL" << "x.EXPIRYDATE" << "x.EXCHANGE" << "x.MKTLOT" << "x.CLOSPRICE"
          << "x.USERID" << m << (factorAsStored ? "x.MULTI1" : m1) << "x.BRANCHIND" << "x.GROUPCLIENT"
          << "x.STRIKEPRICE" << "x.OPTIONTYPE";
    group.removeDuplicates();
    return "SELECT * FROM (SELECT " + selectList(columns) + ", row_number() OVER w AS RN FROM (" + joined +
           ") x WINDOW w AS (PARTITION BY " + group.join(", ") + ")) g WHERE g.RN = 1";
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
        {"AVGRATE", "CASE WHEN " + sum("NET_QTY") + " = 0 THEN 0 ELSE round(abs(" + sum("AVGRATE") + "), 4) END"},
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
    return "SELECT * FROM (SELECT " + selectList(columns) + ", row_number()" + over + " AS KN FROM (" + positions +
           ") p WINDOW k AS (PARTITION BY " + keys.join(", ") + ")) q WHERE q.KN = 1";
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
        if (!text.trimmed().isEmpty() && !typedDate(text).isValid())
            return Refusal{"Invalid Date", "Validate", MsgIcon::Exclamation, box};
    if ((o.summarised || o.symbolWise) && o.kind != SummaryKind::ClientWise)
        return Refusal{"Summrised and Net Summary (Symbol Wise) are for Client Wise only", "Validate",
                       MsgIcon::Exclamation, "Option3"};
    return std::nullopt;
}

Statement netPositionSummaryStatement(const Session& s, const SummaryOptions& o) {
    Values v;
    QString positions = positionRows(s, v, o, Part::Period);
    // The first day's brought-forward legs are added, as they stand, to whatever the period counted.
    if (!o.asOn && o.firstBf) positions += "\nUNION ALL\n" + positionRows(s, v, o, Part::FirstDayBf);
    const QString summary = summaryOf(o, positions);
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

QString day(const Row& r, const QString& column) { return r.date(r.columns().indexOf(column)).toString("dd-MM-yyyy"); }

void inSnapshot(Session& s, const std::function<void()>& read) {
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // Room to group the legs in memory rather than by sorting them on disk.
        s.con3.exec("SET LOCAL work_mem = '128MB'");
        s.con3.exec("SET LOCAL jit = off");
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

std::vector<Cell> summaryCells(const SummaryOptions& o) {
    if (o.summarised)
        return {{"CODE"}, {"NAME"}, {"Net_Qty"}, {"mtm", Shown::Four}, {"branchind"}, {"groupclient"}};
    if (o.symbolWise)
        return {{"CODE"},       {"NAME"},    {"symbol"},           {"expirydate", Shown::Day}, {"strikeprice"},
                {"optiontype"}, {"Net_Qty"}, {"MTM", Shown::Four}, {"branchind"},              {"groupclient"}};
    return {{"CODE", o.kind == SummaryKind::Consolidated ? Shown::Empty : Shown::Text},
            {"NAME"},
            {"SYMBOL"},
            {"EXPIRYDATE", Shown::Day},
            {"EXCHANGE"},
            {"strikeprice"},
            {"optiontype"},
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
            {"branchind"},
            {"groupclient"}};
}

// A numeric column's exact value, NULL as 0, as Row::decimal reads it, by the column's place.
Decimal decimalAt(const Row& r, int column) {
    const QByteArrayView raw = r.bytes(column);
    if (raw.isEmpty()) return {};
    if (const auto d = Decimal::parse(raw)) return *d;
    throw DbError("22P02", "The column " + r.columns().at(column).name + " holds no number: \"" + r.text(column) + "\"");
}

QString shownCell(const Row& r, Shown shown, int column, int second) {
    switch (shown) {
        case Shown::Text: return r.text(column);
        case Shown::Four: return r.isNull(column) ? QString() : decimalAt(r, column).toText(4);
        case Shown::Day: {
            // The server's ISO date turned about without a QDate; anything else through one.
            const QByteArrayView iso = r.bytes(column);
            if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-') {
                const char text[10] = {iso[8], iso[9], '-', iso[5], iso[6], '-', iso[0], iso[1], iso[2], iso[3]};
                return QString::fromLatin1(text, 10);
            }
            return r.date(column).toString("dd-MM-yyyy");
        }
        case Shown::Gross: {
            // The gross figure is the two shown values read back: the brokerage counts at two places.
            const Decimal mtm = decimalAt(r, column).rounded(4, RoundingMode::HalfAwayFromZero);
            const Decimal brok = decimalAt(r, second).rounded(2, RoundingMode::HalfAwayFromZero);
            return (mtm + brok).toText(4);
        }
        case Shown::Empty: return {};
    }
    return {};
}

bool sameValue(const Row& a, const Row& b, int column) {
    return column < 0 || (a.isNull(column) == b.isNull(column) && a.bytes(column) == b.bytes(column));
}

// The summary's rows as the layout shows them. Neighbouring rows share most of their texts (the client, the
// contract, the branch): a cell whose values are those of the row before is that row's text, not a new one.
void readSummaryRows(Session& s, const Statement& st, const std::vector<Cell>& cells, SummaryGrid& grid) {
    inSnapshot(s, [&] {
        std::vector<std::pair<int, int>> places;
        std::optional<Row> before;
        s.con3.forEach(st.sql, st.params, [&](const Row& r) {
            if (!before) {
                for (const Cell& cell : cells) {
                    const auto place = [&r](const char* column) {
                        if (column == nullptr) return -1;
                        const int i = r.columns().indexOf(column);
                        if (i < 0) throw std::out_of_range(std::string("the result has no column ") + column);
                        return i;
                    };
                    places.emplace_back(place(cell.column), place(cell.second));
                }
            }
            QStringList shown;
            shown.reserve(static_cast<qsizetype>(cells.size()));
            for (size_t k = 0; k < cells.size(); ++k) {
                const auto [column, second] = places[k];
                if (before && sameValue(*before, r, column) && sameValue(*before, r, second))
                    shown << grid.rows.back()[static_cast<qsizetype>(k)];
                else
                    shown << shownCell(r, cells[k].shown, column, second);
            }
            grid.rows.push_back(std::move(shown));
            before = r;
        });
    });
}

}  // namespace

SummaryGrid netPositionSummary(Session& s, const SummaryOptions& o) {
    SummaryGrid grid{summaryHeadings(o), {}, summaryHiddenColumns(o)};
    readSummaryRows(s, netPositionSummaryStatement(s, o), summaryCells(o), grid);
    return grid;
}

Statement currencyPairStatement(const Session& s, const SummaryOptions& o) {
    Values v;
    QStringList where{"t.SYMBOL IN ('DINREUR', 'DINRGBP')", "t.TRADE_DATE BETWEEN " + v.date("dateFrom", o.dateFrom) +
                                                                " AND " + v.date("dateTo", o.dateTo)};
    if (!o.client.isEmpty()) where << "t.CLIENTCODE = " + v.text("client", o.client);
    const QString q = "t.TRN_QTY", value = "t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER * COALESCE(t.MULTI1, 1)";
    const QString keys = "t.SYMBOL, t.EXPIRYDATE, t.CLIENTCODE, pm.PAR_NAME, t.EXCHANGE";
    const QString from = " FROM " + s.table("COTRNMAST") + " t JOIN " + s.table("PARTYMST") +
                         " pm ON pm.PAR_CODE = t.CLIENTCODE WHERE " + where.join(" AND ");
    const QString trading =
        "SELECT " + keys + ", sum(CASE WHEN " + q + " > 0 THEN " + q + " ELSE 0 END) AS purqty, sum(CASE WHEN " + q +
        " > 0 THEN " + value + " ELSE 0 END) AS purvalue, sum(CASE WHEN " + q + " < 0 THEN " + q +
        " ELSE 0 END) AS saleqty, sum(CASE WHEN " + q + " < 0 THEN " + value + " ELSE 0 END) AS salevalue, sum(" + q +
        ") AS netqty, 0::numeric AS mtm, sum(t.TRN_BROK) AS brok" + from +
        " AND t.TRADESTATUS IN ('11', '12', 'CL') GROUP BY " + keys;
    const QString valuation = "SELECT " + keys + ", 0, 0, 0, 0, 0, sum(0 - " + value + "), 0" + from + " GROUP BY " + keys;
    const QString sql =
        "SELECT u.SYMBOL, u.EXPIRYDATE, u.CLIENTCODE, u.PAR_NAME, u.EXCHANGE, sum(u.purqty) AS purqty,"
        " sum(u.purvalue) AS purvalue, sum(u.saleqty) AS saleqty, sum(u.salevalue) AS salevalue, sum(u.netqty) AS"
        " netqty, sum(u.mtm) AS mtm, sum(u.brok) AS brok FROM (" + trading + " UNION ALL " + valuation +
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
    std::vector<QStringList> rows{grid.headings};
    rows.insert(rows.end(), grid.rows.begin(), grid.rows.end());
    writeSheet(file, "NET POS SUM", rows);
    return file;
}

}  // namespace tarvex::positions
