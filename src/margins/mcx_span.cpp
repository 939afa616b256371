#include "margins/mcx_span.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/symbol_sql.h"
#include "margins/exposure_margin.h"
#include "margins/risk_params.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace tarvex::margins {

namespace {

constexpr int kScenarios = 16;
const Decimal kBenefitShare = Decimal::fromText("0.75");

QString quantityColumn(QtyColumn qty) { return qty == QtyColumn::MKTLOT ? "n.MKTLOT" : "n.MGN_QTY"; }

// The symbol's risk parameters of its latest day on or before the as-on date, as the CTE r; the placeholders
// of the symbol and the date.
QString riskRowsOfSymbol(const Session& s, const QString& symbol = "$2", const QString& date = "$3") {
    const QString risk = s.table("REPCAT$_PARAM_FILE_MCX");
    return "r AS (SELECT p.* FROM " + risk + " p WHERE p.SYMBOL = " + symbol + "::text AND p.WDATE = (SELECT max(q.WDATE)"
           " FROM " + risk + " q WHERE q.SYMBOL = " + symbol + "::text AND q.WDATE <= " + date + "::date))";
}

const QString kSameMonth = QStringLiteral("date_trunc('month', r.EXPDATE) = date_trunc('month', n.EXPIRYDATE)");

Decimal money(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); }
Decimal benefitOf(const Decimal& d) { return Decimal::multiply(d, kBenefitShare, 2, RoundingMode::HalfAwayFromZero); }

// The spread lots of the expiries' net lots: the smaller of the short and the long totals, at the rate.
Decimal spreadCharge(const std::vector<long long>& netPerExpiry, const Decimal& rate) {
    long long shortLots = 0, longLots = 0;
    for (long long net : netPerExpiry) (net < 0 ? shortLots : longLots) += net < 0 ? -net : net;
    return DbRound(Decimal::fromInteger(std::min(shortLots, longLots)) * rate, 0);
}

long long benefitUnits(long long lots2, long long lotRatio2) {
    const long long held = lots2 < 0 ? -lots2 : lots2;
    return DbFloor(Decimal::divide(Decimal::fromInteger(held), Decimal::fromInteger(lotRatio2), Decimal::kPlaces,
                                   RoundingMode::Truncate));
}

}  // namespace

bool ExactBenefitRatio(long long lots1, long long lots2, long long lotRatio2) {
    if (lots1 == 0 || lots2 == 0 || (lots1 < 0) == (lots2 < 0)) return false;
    return (lots2 < 0 ? -lots2 : lots2) == lotRatio2 * (lots1 < 0 ? -lots1 : lots1);
}

std::vector<long long> PlaceBenefitLots(const std::vector<BenefitWalkRow>& rows, long long toPlace) {
    std::vector<long long> out;
    out.reserve(rows.size());
    bool open = true;
    for (const BenefitWalkRow& row : rows) {
        if (!open) {
            out.push_back(0);
            continue;
        }
        const long long held = row.offset.value_or(0);
        const long long used = held < 0 ? -held : held;
        const long long freeLots = (row.lots < 0 ? -row.lots : row.lots) - used;
        const long long sign = row.lots < 0 ? -1 : 1;
        if (freeLots >= toPlace) {
            out.push_back(held + sign * toPlace);
            open = false;
        } else {
            out.push_back(held + sign * freeLots);
            toPlace -= freeLots;
        }
    }
    return out;
}

// ---- One client and symbol, by statements as the window's operations run them ----

Decimal McxSpan::scan(const QString& client, const QString& symbol, const QDate& asOn, const QDate& nearExpiry,
                      QtyColumn qty) const {
    const QString q = quantityColumn(qty);
    const QString para = ScenarioList("COALESCE(r.PARA%N, 0)");
    QStringList sums;
    for (int i = 1; i <= kScenarios; ++i) sums << QString("COALESCE(sum(v.Q * v.P%1), 0)").arg(i);
    QStringList named;
    for (int i = 1; i <= kScenarios; ++i)
        named << QString("COALESCE(r.PARA%1, 0) AS P%2").arg(i, 2, 10, QChar('0')).arg(i);
    const QString sql =
        "WITH " + riskRowsOfSymbol(s_) +
        ", v AS (SELECT CASE WHEN $4::date IS NOT NULL AND n.EXPIRYDATE = $4::date THEN 1 ELSE 2 END AS EXPFLAG,"
        " sum(" + q + ") AS Q, " + named.join(", ") + " FROM " + s_.table("NETPOS") +
        " n JOIN r ON r.SYMBOL = n.SYMBOL AND r.PRICE = 0 AND r.INDEXTYPE = 'FUT'"
        " AND r.INDEXTYPE = substr(n.INSTRUMENT_TYPE, 1, 3) AND " +
        kSameMonth + " WHERE n.CODE = $1::text AND n.SYMBOL = $2::text AND n.EXCHANGE = 'MCX'"
        " GROUP BY n.CODE, n.SYMBOL, n.EXPIRYDATE, r.INDEXTYPE, " + para + ", n.STRIKEPRICE, r.CALLPUTFLAG"
        " HAVING sum(n.MKTLOT) <> 0)"
        " SELECT EXPFLAG, GREATEST(" + sums.join(", ") + ") AS WORST FROM v GROUP BY EXPFLAG ORDER BY EXPFLAG";
    Decimal total;
    for (const Row& r : s_.con3.rows(sql, {client, symbol, asOn, nearExpiry})) {
        const Decimal worst = r.decimal("WORST");
        if (worst > Decimal()) total += worst;
    }
    return total;
}

Decimal McxSpan::INTRA(const QString& client, const QString& symbol, const QDate& asOn, const QDate& nearExpiry) const {
    const QString open = s_.table("NETPOS");
    const long long expiries =
        s_.con3.scalar("SELECT count(DISTINCT EXPIRYDATE) FROM " + open +
                           " WHERE CODE = $1::text AND SYMBOL = $2::text AND EXCHANGE = 'MCX'"
                           " AND ($3::date IS NULL OR EXPIRYDATE <> $3::date)",
                       {client, symbol, nearExpiry})
            .toLongLong();
    if (expiries <= 1) return {};
    // Of several spread rows the highest rate counts.
    const auto rate = s_.con3.firstRow("WITH " + riskRowsOfSymbol(s_, "$1", "$2") +
                                           " SELECT SPREADVAL FROM r WHERE INDEXTYPE = 'FUT' AND INSTRUMENT_TYPE = 'S'"
                                           " AND SPREADVAL <> 0 ORDER BY SPREADVAL DESC LIMIT 1",
                                       {symbol, asOn});
    if (!rate) return {};
    std::vector<long long> netPerExpiry;
    for (const Row& r : s_.con3.rows(
             "WITH " + riskRowsOfSymbol(s_) +
                 " SELECT g.EXPIRYDATE, sum(g.LOTS) AS NET FROM (SELECT n.EXPIRYDATE, sum(n.MKTLOT) AS LOTS FROM " + open +
                 " n JOIN r ON r.SYMBOL = n.SYMBOL AND r.INDEXTYPE = 'FUT' AND r.INSTRUMENT_TYPE = 'C' AND r.PRICE = 0"
                 " AND r.STRIKEPRICE = n.STRIKEPRICE"
                 " AND COALESCE(NULLIF(r.CALLPUTFLAG, ''), 'F') = COALESCE(NULLIF(substr(n.OPTIONTYPE, 1, 1), ''), 'F')"
                 " AND " + kSameMonth +
                 " WHERE n.CODE = $1::text AND n.SYMBOL = $2::text AND n.EXCHANGE = 'MCX' AND n.INSTRUMENT_TYPE LIKE 'FUT%'"
                 " AND n.EXPIRYDATE >= $3::date AND ($4::date IS NULL OR n.EXPIRYDATE <> $4::date)"
                 " GROUP BY n.CODE, n.SYMBOL, n.EXPIRYDATE, r.INDEXTYPE, substr(n.INSTRUMENT_TYPE, 1, 3), r.DELTA"
                 " HAVING sum(n.MKTLOT) <> 0) g GROUP BY g.EXPIRYDATE ORDER BY g.EXPIRYDATE",
             {client, symbol, asOn, nearExpiry}))
        netPerExpiry.push_back(r.integer("NET"));
    return spreadCharge(netPerExpiry, rate->decimal("SPREADVAL"));
}

Decimal McxSpan::SpanMargin(const QString& client, const QString& symbol, const QDate& asOn, const QDate& nearExpiry,
                            QtyColumn qty) const {
    return scan(client, symbol, asOn, nearExpiry, qty) + INTRA(client, symbol, asOn, nearExpiry);
}

Decimal McxSpan::SOM(const QString& client, const QString& symbol, const QDate& asOn) const {
    // One short-option row of the symbol (the highest rate); of several net short expiries the earliest.
    const auto first = s_.con3.firstRow(
        "WITH " + riskRowsOfSymbol(s_) +
            ", so AS (SELECT SPREADVAL FROM r WHERE INDEXTYPE = 'OPT' AND INSTRUMENT_TYPE = 'S'"
            " ORDER BY SPREADVAL DESC NULLS LAST LIMIT 1)"
            " SELECT sum(t.TRN_QTY) * COALESCE(so.SPREADVAL, 0) AS AMOUNT FROM " + s_.table("COTRNMAST") +
            " t, so WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") +
            " = $2::text AND t.INSTRUMENT_TYPE LIKE 'OPT%'"
            " AND t.EXPIRYDATE > $3::date GROUP BY t.EXPIRYDATE, so.SPREADVAL HAVING sum(t.TRN_QTY) < 0"
            " ORDER BY t.EXPIRYDATE LIMIT 1",
        {client, symbol, asOn});
    return first ? first->decimal("AMOUNT") : Decimal();
}

Decimal McxSpan::NOV(const QString& client, const QString& symbol, const QDate& asOn) const {
    return Decimal::fromText(s_.con3.scalarText(
        "WITH " + riskRowsOfSymbol(s_) +
            " SELECT COALESCE(sum(x.AMOUNT), 0) FROM (SELECT sum(t.TRN_QTY) * r.PRICE AS AMOUNT FROM " +
            s_.table("COTRNMAST") +
            " t JOIN r ON r.SYMBOL = " + SymbolSql("t.SYMBOL") +
            " AND r.INDEXTYPE = 'OPT' AND r.INDEXTYPE = substr(t.INSTRUMENT_TYPE, 1, 3)"
            " AND r.EXPDATE = t.EXPIRYDATE AND r.STRIKEPRICE = t.STRIKEPRICE AND r.CALLPUTFLAG = substr(t.OPTIONTYPE, 1, 1)"
            " WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") + " = $2::text AND t.EXPIRYDATE > $3::date"
            " AND t.TRADESTATUS NOT IN ('BF', 'CF') GROUP BY r.INDEXTYPE, r.PRICE HAVING sum(t.TRN_QTY) <> 0) x",
        {client, symbol, asOn}));
}

void McxSpan::MarginBenCal(const QString& client, const QString& symbol1, const QString& symbol2, long long,
                           long long lotRatio2) const {
    const auto lots = s_.con3.firstRow("SELECT COALESCE(sum(MKTLOT) FILTER (WHERE SYMBOL = $2::text), 0) AS L1,"
                                       " COALESCE(sum(MKTLOT) FILTER (WHERE SYMBOL = $3::text), 0) AS L2 FROM " +
                                           s_.table("NETPOS") + " WHERE CODE = $1::text AND SYMBOL IN ($2::text, $3::text)",
                                       {client, symbol1, symbol2});
    if (!ExactBenefitRatio(lots->integer("L1"), lots->integer("L2"), lotRatio2)) return;
    s_.con3.exec("UPDATE " + s_.table("SYMBOLMARGIN") +
                     " SET SPAN_BEN = SPAN * 0.75 WHERE CLIENTCD = $1::text AND SYMBOL IN ($2::text, $3::text)",
                 {client, symbol1, symbol2});
    s_.con3.exec("UPDATE " + s_.table("NETPOS") +
                     " SET BEN_FLAG = 'Y' WHERE CODE = $1::text AND SYMBOL IN ($2::text, $3::text)",
                 {client, symbol1, symbol2});
}

void McxSpan::MarginBenCal_Other(const QString& client, const QString& symbol1, const QString& symbol2, long long,
                                 long long) const {
    const QString open = s_.table("NETPOS");
    const auto lots = s_.con3.firstRow("SELECT COALESCE(sum(MKTLOT) FILTER (WHERE SYMBOL = $2::text), 0) AS L1,"
                                       " COALESCE(sum(MKTLOT) FILTER (WHERE SYMBOL = $3::text), 0) AS L2 FROM " + open +
                                           " WHERE CODE = $1::text AND SYMBOL IN ($2::text, $3::text) AND EXCHANGE = 'MCX'"
                                           " AND COALESCE(NULLIF(BEN_FLAG, ''), 'N') = 'N'",
                                       {client, symbol1, symbol2});
    const long long lots1 = lots->integer("L1"), lots2 = lots->integer("L2");
    if (lots1 == 0 || lots2 == 0 || (lots1 < 0) == (lots2 < 0)) return;
    const auto walk = [&](const QString& symbol, long long toPlace) {
        std::vector<long long> ids;
        std::vector<BenefitWalkRow> rows;
        for (const Row& r : s_.con3.rows("SELECT ROW_ID, MKTLOT, MGN_QTY FROM " + open +
                                             " WHERE CODE = $1::text AND SYMBOL = $2::text AND EXCHANGE = 'MCX'"
                                             " AND MKTLOT <> 0 ORDER BY EXPIRYDATE, ROW_ID",
                                         {client, symbol})) {
            ids.push_back(r.integer("ROW_ID"));
            rows.push_back({.lots = r.integer("MKTLOT"),
                            .offset = r.isNull("MGN_QTY") ? std::nullopt : std::optional(r.integer("MGN_QTY"))});
        }
        const std::vector<long long> placed = PlaceBenefitLots(rows, toPlace);
        for (size_t i = 0; i < ids.size(); ++i)
            s_.con3.exec("UPDATE " + open + " SET MGN_QTY = $1::bigint WHERE ROW_ID = $2::bigint", {placed[i], ids[i]});
    };
    // A pair stored twice (for two exchanges) is walked once per ratio; a ratio not above 0 earns nothing.
    for (const Row& r : s_.con3.rows("SELECT DISTINCT LOTRATIO2 FROM " + s_.table("MARGINBENMST") +
                                         " WHERE SYMBOL1 = $1::text AND SYMBOL2 = $2::text AND LOTRATIO2 > 0"
                                         " ORDER BY LOTRATIO2",
                                     {symbol1, symbol2})) {
        const long long ratio2 = r.integer("LOTRATIO2");
        const long long units = benefitUnits(lots2, ratio2);
        walk(symbol1, units);
        walk(symbol2, ratio2 * units);
    }
}

// ---- The run: every client and symbol in memory ----

namespace {

struct OpenContract {
    long long rowId = 0;
    QString code{}, symbol{}, instrumentType{}, optionType{};
    QDate expiry{};
    std::optional<Decimal> strike{};
    std::optional<long long> lots{};    // MKTLOT: empty for a contract COCONTRACTS lacks
    std::optional<long long> offset{};  // MGN_QTY
    bool flagged = false;               // BEN_FLAG 'Y'
    bool offsetWritten = false;
};

struct RiskRow {
    QString instrumentType{}, indexType{}, callPut{};
    QDate expDate{};
    std::optional<Decimal> price{}, spreadValue{}, strike{}, delta{};
    std::array<Decimal, kScenarios> scenario{};
};

std::optional<Decimal> optionalDecimal(const Row& r, const QString& column) {
    if (r.isNull(column)) return std::nullopt;
    return r.decimal(column);
}

bool sameMonth(const QDate& a, const QDate& b) {
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

bool isZeroPrice(const RiskRow& r) { return r.price && r.price->isZero(); }

using Contracts = std::vector<OpenContract*>;  // of one client and symbol, by expiry

class McxSpanDay {
public:
    McxSpanDay(const QDate& asOn, const QHash<QString, std::vector<RiskRow>>& risk) : asOn_(asOn), risk_(risk) {}

    Decimal spanMargin(const Contracts& rows, const QString& symbol, const QDate& nearExpiry, QtyColumn qty) const {
        return scan(rows, symbol, nearExpiry, qty) + intra(rows, symbol, nearExpiry);
    }

private:
    const std::vector<RiskRow>& riskOf(const QString& symbol) const {
        static const std::vector<RiskRow> none;
        const auto it = risk_.constFind(symbol);
        return it == risk_.cend() ? none : *it;
    }

    Decimal scan(const Contracts& rows, const QString& symbol, const QDate& nearExpiry, QtyColumn qty) const {
        struct Group {
            QDate expiry;
            QString indexType, callPut;
            std::optional<Decimal> strike;
            const std::array<Decimal, kScenarios>* scenario = nullptr;
            bool anyLots = false;
            long long lots = 0, quantity = 0;
        };
        std::vector<Group> groups;
        for (const OpenContract* c : rows) {
            for (const RiskRow& r : riskOf(symbol)) {
                // Futures alone: an option's array priced 0 values no option position.
                if (!isZeroPrice(r) || r.indexType != "FUT" || r.indexType != c->instrumentType.left(3) ||
                    !sameMonth(r.expDate, c->expiry))
                    continue;
                auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
                    return x.expiry == c->expiry && x.indexType == r.indexType && *x.scenario == r.scenario &&
                           x.strike == c->strike && x.callPut == r.callPut;
                });
                if (g == groups.end()) {
                    groups.push_back({.expiry = c->expiry, .indexType = r.indexType, .callPut = r.callPut,
                                      .strike = c->strike, .scenario = &r.scenario});
                    g = groups.end() - 1;
                }
                if (c->lots) {
                    g->anyLots = true;
                    g->lots += *c->lots;
                }
                g->quantity += qty == QtyColumn::MKTLOT ? c->lots.value_or(0) : c->offset.value_or(0);
            }
        }
        std::map<int, std::array<Decimal, kScenarios>> sums;  // by ExpFlag
        for (const Group& g : groups) {
            if (!g.anyLots || g.lots == 0) continue;
            auto& sum = sums[nearExpiry.isValid() && g.expiry == nearExpiry ? 1 : 2];
            for (int i = 0; i < kScenarios; ++i) sum[i] += Decimal::fromInteger(g.quantity) * (*g.scenario)[i];
        }
        Decimal total;
        for (const auto& group : sums) {
            const auto& sum = group.second;
            Decimal worst = sum[0];
            for (int i = 1; i < kScenarios; ++i)
                if (sum[i] > worst) worst = sum[i];
            if (worst > Decimal()) total += worst;
        }
        return total;
    }

    Decimal intra(const Contracts& rows, const QString& symbol, const QDate& nearExpiry) const {
        std::set<QDate> expiries;
        for (const OpenContract* c : rows)
            if (c->expiry.isValid() && !(nearExpiry.isValid() && c->expiry == nearExpiry)) expiries.insert(c->expiry);
        if (expiries.size() <= 1) return {};
        std::optional<Decimal> rate;
        for (const RiskRow& r : riskOf(symbol))
            if (r.indexType == "FUT" && r.instrumentType == "S" && r.spreadValue && !r.spreadValue->isZero() &&
                (!rate || *r.spreadValue > *rate))
                rate = r.spreadValue;
        if (!rate) return {};
        struct Group {
            QDate expiry;
            QString instrumentType;
            std::optional<Decimal> delta;
            bool anyLots = false;
            long long lots = 0;
        };
        std::vector<Group> groups;
        for (const OpenContract* c : rows) {
            if (!c->instrumentType.startsWith("FUT") || c->expiry < asOn_ || (nearExpiry.isValid() && c->expiry == nearExpiry))
                continue;
            const QString wantedFlag = c->optionType.left(1).isEmpty() ? QString("F") : c->optionType.left(1);
            for (const RiskRow& r : riskOf(symbol)) {
                const QString flag = r.callPut.isEmpty() ? QString("F") : r.callPut;
                if (r.indexType != "FUT" || r.instrumentType != "C" || !isZeroPrice(r) || !r.strike || !c->strike ||
                    *r.strike != *c->strike || flag != wantedFlag || !sameMonth(r.expDate, c->expiry))
                    continue;
                auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
                    return x.expiry == c->expiry && x.instrumentType == c->instrumentType.left(3) && x.delta == r.delta;
                });
                if (g == groups.end()) {
                    groups.push_back({.expiry = c->expiry, .instrumentType = c->instrumentType.left(3), .delta = r.delta});
                    g = groups.end() - 1;
                }
                if (c->lots) {
                    g->anyLots = true;
                    g->lots += *c->lots;
                }
            }
        }
        std::map<QDate, long long> net;
        for (const Group& g : groups)
            if (g.anyLots && g.lots != 0) net[g.expiry] += g.lots;
        std::vector<long long> netPerExpiry;
        for (const auto& expiry : net) netPerExpiry.push_back(expiry.second);
        return spreadCharge(netPerExpiry, *rate);
    }

    QDate asOn_;
    const QHash<QString, std::vector<RiskRow>>& risk_;
};

struct BenefitPair {
    QString symbol1{}, symbol2{};
    long long lotRatio2 = 0;
};

struct SymbolMargin {
    Decimal span{};
    std::optional<Decimal> benefit{};
};

// One client's symbols: their contracts by expiry and the margins being worked out.
struct ClientDay {
    std::map<QString, Contracts> bySymbol;
    std::map<QString, SymbolMargin> margins;
};

std::vector<OpenContract> readOpenContracts(Session& s) {
    std::vector<OpenContract> out;
    // Columns by position: this reads every open contract of the day.
    for (const Row& r : s.con3.rows("SELECT ROW_ID, CODE, SYMBOL, INSTRUMENT_TYPE, OPTIONTYPE, EXPIRYDATE, STRIKEPRICE,"
                                    " MKTLOT FROM " + s.table("NETPOS") +
                                    " WHERE EXCHANGE = 'MCX' ORDER BY CODE, SYMBOL, EXPIRYDATE, ROW_ID"))
        out.push_back({.rowId = r.integer(0),
                       .code = r.text(1),
                       .symbol = r.text(2),
                       .instrumentType = r.text(3),
                       .optionType = r.text(4),
                       .expiry = r.date(5),
                       .strike = r.isNull(6) ? std::nullopt : std::optional(Decimal::fromText(r.text(6))),
                       .lots = r.isNull(7) ? std::nullopt : std::optional(r.integer(7))});
    return out;
}

QHash<QString, std::vector<RiskRow>> readRiskRows(Session& s, const QDate& asOn) {
    const QString risk = s.table("REPCAT$_PARAM_FILE_MCX");
    QHash<QString, std::vector<RiskRow>> out;
    for (const Row& r : s.con3.rows(
             "SELECT p.SYMBOL, p.INSTRUMENT_TYPE, p.INDEXTYPE, p.CALLPUTFLAG, p.EXPDATE, p.PRICE, p.SPREADVAL,"
             " p.STRIKEPRICE, p.DELTA, " + ScenarioList("p.PARA%N") + " FROM " + risk +
                 " p JOIN (SELECT SYMBOL, max(WDATE) AS WDATE FROM " + risk +
                 " WHERE WDATE <= $1::date GROUP BY SYMBOL) l ON l.SYMBOL = p.SYMBOL AND l.WDATE = p.WDATE"
                 " WHERE p.SYMBOL IN (SELECT SYMBOL FROM " + s.table("NETPOS") + ")",
             {asOn})) {
        RiskRow row{.instrumentType = r.text("INSTRUMENT_TYPE"),
                    .indexType = r.text("INDEXTYPE"),
                    .callPut = r.text("CALLPUTFLAG"),
                    .expDate = r.date("EXPDATE"),
                    .price = optionalDecimal(r, "PRICE"),
                    .spreadValue = optionalDecimal(r, "SPREADVAL"),
                    .strike = optionalDecimal(r, "STRIKEPRICE"),
                    .delta = optionalDecimal(r, "DELTA")};
        for (int i = 0; i < kScenarios; ++i) row.scenario[i] = r.decimal(QString("PARA%1").arg(i + 1, 2, 10, QChar('0')));
        out[r.text("SYMBOL")].push_back(std::move(row));
    }
    return out;
}

// The distinct pairs of MARGINBENMST in a fixed order, whatever their exchange.
std::vector<BenefitPair> readBenefitPairs(Session& s) {
    std::vector<BenefitPair> out;
    for (const Row& r : s.con3.rows("SELECT DISTINCT SYMBOL1, SYMBOL2, LOTRATIO1, LOTRATIO2 FROM " +
                                    s.table("MARGINBENMST") + " ORDER BY SYMBOL1, SYMBOL2, LOTRATIO1, LOTRATIO2"))
        out.push_back({.symbol1 = r.text("SYMBOL1"), .symbol2 = r.text("SYMBOL2"), .lotRatio2 = r.integer("LOTRATIO2")});
    return out;
}

long long netLots(const Contracts& rows, bool unflaggedOnly) {
    long long sum = 0;
    for (const OpenContract* c : rows)
        if (!unflaggedOnly || !c->flagged) sum += c->lots.value_or(0);
    return sum;
}

class BenefitRun {
public:
    explicit BenefitRun(const std::vector<BenefitPair>& pairs) : pairs_(pairs) {
        for (const BenefitPair& p : pairs)
            if (p.lotRatio2 > 0) ratios_[{p.symbol1, p.symbol2}].insert(p.lotRatio2);
    }

    // The exact pairs, then the walks of the others, as the one-client operations run them in turn. A pair
    // stored with another first ratio (which the benefit never reads) is walked once: the walk adds to the lots it
    // placed before.
    void run(ClientDay& day) const {
        for (const BenefitPair& p : pairs_) exact(day, p);
        std::set<std::pair<QString, QString>> walked;
        for (const BenefitPair& p : pairs_)
            if (walked.insert({p.symbol1, p.symbol2}).second) other(day, p);
    }

private:
    static const Contracts& rowsOf(ClientDay& day, const QString& symbol) {
        static const Contracts none;
        const auto it = day.bySymbol.find(symbol);
        return it == day.bySymbol.end() ? none : it->second;
    }

    void exact(ClientDay& day, const BenefitPair& p) const {
        if (!ExactBenefitRatio(netLots(rowsOf(day, p.symbol1), false), netLots(rowsOf(day, p.symbol2), false), p.lotRatio2))
            return;
        for (const QString& symbol : {p.symbol1, p.symbol2}) {
            if (auto m = day.margins.find(symbol); m != day.margins.end()) m->second.benefit = benefitOf(m->second.span);
            for (OpenContract* c : rowsOf(day, symbol)) c->flagged = true;
        }
    }

    void other(ClientDay& day, const BenefitPair& p) const {
        const long long lots1 = netLots(rowsOf(day, p.symbol1), true), lots2 = netLots(rowsOf(day, p.symbol2), true);
        if (lots1 == 0 || lots2 == 0 || (lots1 < 0) == (lots2 < 0)) return;
        const auto ratios = ratios_.find({p.symbol1, p.symbol2});
        if (ratios == ratios_.end()) return;
        for (long long ratio2 : ratios->second) {
            const long long units = benefitUnits(lots2, ratio2);
            walk(rowsOf(day, p.symbol1), units);
            walk(rowsOf(day, p.symbol2), ratio2 * units);
        }
    }

    static void walk(const Contracts& rows, long long toPlace) {
        Contracts walked;
        std::vector<BenefitWalkRow> state;
        for (OpenContract* c : rows) {
            if (!c->lots || *c->lots == 0) continue;
            walked.push_back(c);
            state.push_back({.lots = *c->lots, .offset = c->offset});
        }
        const std::vector<long long> placed = PlaceBenefitLots(state, toPlace);
        for (size_t i = 0; i < walked.size(); ++i) {
            walked[i]->offset = placed[i];
            walked[i]->offsetWritten = true;
        }
    }

    const std::vector<BenefitPair>& pairs_;
    std::map<std::pair<QString, QString>, std::set<long long>> ratios_;
};

QString bigintArray(const std::vector<long long>& values) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(values.size()));
    for (long long v : values) items << QString::number(v);
    return "{" + items.join(",") + "}";
}

// One contract row per trade, the first stored, whatever duplicates the master holds: a second row would count the
// trades' lots again. A trade is of its symbol trimmed, as the risk parameters name it.
void fillOpenContracts(Session& s, const QDate& day, const QString& client) {
    const QString symbol = SymbolSql("t.SYMBOL");
    s.con3.exec("INSERT INTO " + s.table("NETPOS") +
                    " (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, MKTLOT)"
                    " SELECT t.EXCHANGE, t.CLIENTCODE, t.INSTRUMENT_TYPE, " + symbol +
                    ", t.EXPIRYDATE, t.OPTIONTYPE, t.STRIKEPRICE,"
                    " sum(t.TRN_QTY) / NULLIF(c.MKTLOT, 0) FROM " + s.table("COTRNMAST") + " t LEFT JOIN"
                    " (SELECT DISTINCT ON (CONTNAME) CONTNAME, MKTLOT FROM " + s.table("COCONTRACTS") +
                    " WHERE EXCHANGE = 'MCX' ORDER BY CONTNAME, ROW_ID) c ON c.CONTNAME = t.SECURITYNAME"
                    " WHERE t.EXPIRYDATE >= $1::date AND t.TRADE_DATE <= $1::date AND t.TRADESTATUS NOT IN ('BF', 'CF')"
                    " AND t.EXCHANGE = 'MCX' AND (COALESCE($2::text, '') = '' OR t.CLIENTCODE = $2::text)"
                    " GROUP BY t.EXCHANGE, t.CLIENTCODE, t.INSTRUMENT_TYPE, " + symbol + ", t.EXPIRYDATE, t.OPTIONTYPE,"
                    " t.STRIKEPRICE, c.MKTLOT HAVING sum(t.TRN_QTY) <> 0",
                {day, client});
}

// Every client and symbol of the filled NETPOS: SPAN, the benefits, MGN_QTY and BEN_FLAG written back.
void calculateSymbolMargins(Session& s, const QDate& day, const QDate& nearExpiry) {
    std::vector<OpenContract> contracts = readOpenContracts(s);
    const auto risk = readRiskRows(s, day);
    const std::vector<BenefitPair> pairs = readBenefitPairs(s);
    const McxSpanDay span(day, risk);
    const BenefitRun benefits(pairs);

    std::map<QString, ClientDay> clients;
    for (OpenContract& c : contracts) clients[c.code].bySymbol[c.symbol].push_back(&c);

    std::vector<QVariantList> margins;
    for (auto& [code, client] : clients) {
        for (const auto& [symbol, rows] : client.bySymbol)
            client.margins[symbol].span = money(span.spanMargin(rows, symbol, nearExpiry, QtyColumn::MKTLOT));
        benefits.run(client);
        for (const auto& [symbol, rows] : client.bySymbol) {
            const bool offset = std::any_of(rows.begin(), rows.end(), [](const OpenContract* c) {
                return c->offset.value_or(0) != 0;
            });
            if (offset) client.margins[symbol].benefit = benefitOf(span.spanMargin(rows, symbol, QDate(), QtyColumn::MGN_QTY));
        }
        for (const auto& [symbol, m] : client.margins)
            margins.push_back({day, code, symbol, m.span.toSqlText(), QStringLiteral("0"),
                               m.benefit ? QVariant(m.benefit->toSqlText()) : QVariant()});
    }
    s.con3.copyIn(s.table("SYMBOLMARGIN"), {"WDATE", "CLIENTCD", "SYMBOL", "SPAN", "MTMVALUE", "SPAN_BEN"}, margins);

    std::vector<long long> flagged, offsetIds, offsets;
    for (const OpenContract& c : contracts) {
        if (c.flagged) flagged.push_back(c.rowId);
        if (c.offsetWritten) {
            offsetIds.push_back(c.rowId);
            offsets.push_back(c.offset.value_or(0));
        }
    }
    const QString open = s.table("NETPOS");
    if (!flagged.empty())
        s.con3.exec("UPDATE " + open + " n SET BEN_FLAG = 'Y' FROM unnest($1::bigint[]) AS v(ID) WHERE n.ROW_ID = v.ID",
                    {bigintArray(flagged)});
    if (!offsetIds.empty())
        s.con3.exec("UPDATE " + open + " n SET MGN_QTY = v.Q FROM unnest($1::bigint[], $2::bigint[]) AS v(ID, Q)"
                    " WHERE n.ROW_ID = v.ID",
                    {bigintArray(offsetIds), bigintArray(offsets)});
}

void replacePostingRows(Session& s, const QDate& day, const QString& client) {
    const QString margins = s.table("FOMARGIN");
    s.con3.exec("DELETE FROM " + margins +
                    " WHERE WDATE = $1::date AND EXCHANGE = 'MCX' AND (COALESCE($2::text, '') = '' OR CLIENTCD = $2::text)",
                {day, client});
    const QString span = "sum(SPAN - COALESCE(SPAN_BEN, 0))";
    const QString margin = span + " + sum(COALESCE(PRE_EXP, 0)) + sum(COALESCE(ADDMGN_LONG, 0))"
                                  " + sum(COALESCE(ADDMGN_SHORT, 0))";
    s.con3.exec("INSERT INTO " + margins + " (WDATE, CLIENTCD, MARGIN, MTMVALUE, FILETYPE, EXCHANGE, TOTALMGN, INITMARGIN)"
                " SELECT $1::date, CLIENTCD, " + margin + ", COALESCE(sum(MTMVALUE), 0), 'SH13', 'MCX', " + span +
                    " + COALESCE(sum(MTMVALUE), 0), " + margin + " FROM " + s.table("SYMBOLMARGIN") +
                    " WHERE WDATE = $1::date GROUP BY CLIENTCD",
                {day});
}

std::optional<QDate> typedDate(Session& s, const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty() || !FixDateText(s, text)) return std::nullopt;
    const QDate day = QDate::fromString(text, kDateFormat);
    if (!day.isValid()) return std::nullopt;
    return day;
}

}  // namespace

Outcome<QString> CalculateMcxSpan(Session& s, const McxSpanRequest& request, const ReplaceQuestion& ask) {
    const auto day = typedDate(s, request.asOnDate);
    if (!day) return ValidateRefusal("Invalid Date", "Text1");
    QDate nearExpiry;
    if (!request.nearExpiry.trimmed().isEmpty()) {
        const auto typed = typedDate(s, request.nearExpiry);
        if (!typed) return ValidateRefusal("Invalid Date", "Text4");
        nearExpiry = *typed;
    }
    const QString client = request.client.trimmed();

    // Posting rows rewrite the day's margin, which the postings of the day read.
    std::optional<DayLock> dayLock;
    if (request.forPosting) {
        dayLock.emplace(s, DayUse::Trades, "MCX", *day, *day, "MCX Span Margin");
        if (auto busy = DayInUse(*dayLock)) return *busy;
    }
    Transaction tx(s.con3);
    if (auto refused = OpenMarginRun(s, *day, "MCX", client, request.forPosting, ask)) return *refused;
    s.con3.exec("DELETE FROM " + s.table("NETPOS"));
    s.con3.exec("DELETE FROM " + s.table("SYMBOLMARGIN"));
    fillOpenContracts(s, *day, client);
    if (auto none = RefuseWithoutPositions(s, s.table("NETPOS"), *day, "MCX", client)) return *none;
    calculateSymbolMargins(s, *day, nearExpiry);
    if (request.forPosting) replacePostingRows(s, *day, client);
    tx.commit();
    return QStringLiteral("Margin Calculated Successfully");
}

std::vector<SpanMarginLine> McxMarginLines(Session& s, const QDate& day, bool bySymbol) {
    return SymbolMarginLines(s, day, bySymbol, "COALESCE(sum(m.SPAN - COALESCE(m.SPAN_BEN, 0)), 0)",
                             "COALESCE(sum(m.MTMVALUE), 0)");
}

Outcome<Decimal> McxSpan::MTMValue(const QString& client, const QString& symbol, const QString& asOnDate,
                                   const QString& nearExpiry) const {
    return McxMTMValue(s_, client, symbol, asOnDate, nearExpiry);
}

}  // namespace tarvex::margins
