// A generated trade book of two exchanges over a week (futures and option series, brought- and carried-forward
// rows, close-outs, the clearing codes' mirror rows, clients without a branch or a master row, trade-file ids
// shared by two clients), its closing prices and margin rates, then the Exposure & Portfolio Report under
// generated choices and the exposure margin of several days. Each row and figure is worked out here from the
// stored trades, prices and masters alone, in exact decimals. Seeded: a mismatch names the seed, the row and
// both figures.
#include "positions/portfolio.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/report/report_table.h"
#include "platform/report/text_renderer.h"
#include "support/row_lists.h"
#include "support/seeded_random.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace tarvex::test {
namespace {

using Texts = std::vector<QString>;
using Opt = std::optional<Decimal>;

// Days are counted from here as offsets: trades and prices fall on offsets 0 to 4, margin rates on
// offsets before and after them, so a failing row's date can be traced back to the loop that made
// it.
const QDate kMonday{2024, 7, 1};
const Texts kExchanges = {"MCX", "NCDEX"};

// Turns a figure kept as text in a map key back into a number. The keys below hold figures in the
// exact text that num gives, so nothing is lost on the way there and back.
Decimal D(const QString& t) { return Decimal::fromText(t); }
QString dmy(const QDate& d) { return d.toString("dd-MM-yyyy"); }
QString num(const Decimal& d) { return d.toExactText(); }
QString money(const Decimal& d) { return num(d.rounded(2, RoundingMode::HalfAwayFromZero)); }
// A quotient cut to eight places on both sides: the database's carries as many places as it likes.
QString eight(const Decimal& d) { return num(d.rounded(8, RoundingMode::HalfAwayFromZero)); }
// Keeps a null column apart from a stored 0. A lot that was never entered, a rate row without a
// percentage and a strike left out each need that difference further down.
Opt opt(const Row& r, const char* column) { return r.isNull(column) ? Opt() : Opt(r.decimal(column)); }

// ---- The book as stored, read plainly ----

struct Trade {
    QString client, orgId, exchange, symbol, contract, status, optionType;
    QDate day, expiry;
    Decimal qty, multiplier;
    Opt strike;
    // A future's series is strike 0 and type "FX", as the price rows name it.
    Decimal seriesStrike() const { return strike.value_or(Decimal{}); }
    // The generator stores a future either with null strike and type or with 0 and "FX". Reading
    // both as the same series lets such rows net into one position.
    QString seriesType() const { return optionType.isEmpty() ? QString("FX") : optionType; }
};
struct Price {
    QDate day;
    QString exchange, contract, optionType;
    Opt strike;
    Decimal close;
};
// The branch is held trimmed, so a stored single blank counts as no branch and ends up under "HO"
// like an empty one.
struct Party {
    QString branch, group;
};
// An empty client or symbol means the rate is not tied to one. percentOf compares both fields
// exactly, so the emptiness itself selects the kind of rate.
struct Rate {
    QString exchange, client, symbol;
    QDate from, to;
    Opt percent;
};
struct Book {
    std::vector<Trade> trades;
    std::vector<Price> prices;
    std::map<QString, Party> parties;        // the first master row by name, as the reports join it
    std::map<QString, QString> branchNames;  // the first by name
    std::map<QString, Opt> lots;             // exchange|contract: the last entered
    std::map<QString, QString> clearing;     // by exchange
    std::vector<Rate> rates;
};

// Takes the whole book into memory once, after build has filled the tables. Where a code occurs
// more than once, the later row read overwrites the earlier, so the sort order of each query
// decides which one stays.
Book readBook(TestCompany& c) {
    Book b;
    Db& db = c.db();
    for (const Row& r : db.rows("SELECT * FROM " + c.table("COTRNMAST")))
        b.trades.push_back({r.text("CLIENTCODE"), r.text("ORGCLIENTID"), r.text("EXCHANGE"), r.text("SYMBOL"),
                            r.text("SECURITYNAME"), r.text("TRADESTATUS"), r.text("OPTIONTYPE"), r.date("TRADE_DATE"),
                            r.date("EXPIRYDATE"), r.decimal("TRN_QTY"), r.decimal("MULTIPLIER"), opt(r, "STRIKEPRICE")});
    for (const Row& r : db.rows("SELECT * FROM " + c.table("CODAILYPRICE")))
        b.prices.push_back({r.date("WDATE"), r.text("EXCHANGE"), r.text("CONTNAME"), r.text("OPTIONTYPE"),
                            opt(r, "STRIKEPRICE"), r.decimal("CLOSPRICE")});
    // Sorted downwards so that the first name is read last and wins: for K3 "zz copy of K3" is
    // stored first, then replaced by "name of K3" with that row's branch and group.
    for (const Row& r : db.rows("SELECT * FROM " + c.table("PARTYMST") + " ORDER BY PAR_NAME DESC"))
        b.parties[r.text("PAR_CODE")] = {r.text("BRANCHIND").trimmed(), r.text("GROUPCLIENT")};
    for (const Row& r : db.rows("SELECT * FROM " + c.table("BRANCHMST") + " ORDER BY NAME DESC"))
        b.branchNames[r.text("CODE")] = r.text("NAME");
    // Sorted upwards, unlike the masters above, because here the newest row must win: a contract
    // entered with lot 10 and again with lot 4 ends with 4.
    for (const Row& r : db.rows("SELECT * FROM " + c.table("COCONTRACTS") + " ORDER BY ROW_ID"))
        b.lots[r.text("EXCHANGE") + "|" + r.text("CONTNAME")] = opt(r, "MKTLOT");
    for (const Row& r : db.rows("SELECT EXCHANGE, COMCMID FROM " + c.table("PARA") + " ORDER BY ROW_ID DESC"))
        b.clearing[r.text(0)] = r.text(1);
    for (const Row& r : db.rows("SELECT * FROM " + c.table("MARGINTABLE")))
        b.rates.push_back({r.text("EXCHANGE"), r.text("CLIENTCODE"), r.text("SYMBOL"), r.date("DATEFROM"),
                           r.date("DATETO"), opt(r, "REGULAR_MARGIN")});
    return b;
}

// The closing price of a trade's series on a date: its own exchange's, or with `anyExchange` the own exchange's
// first, then the first exchange by code (of several on one exchange, the lowest).
Opt closingPrice(const Book& b, const Trade& t, const QDate& day, bool anyExchange) {
    // The smallest tuple wins. False sorts before true, so the own exchange comes first whatever
    // its price: for an MCX trade with closes of 90 on MCX and 80 on NCDEX, (false, MCX, 90) beats
    // (true, NCDEX, 80) and 90 is taken.
    std::optional<std::tuple<bool, QString, Decimal>> best;
    for (const Price& p : b.prices) {
        // The contract name alone does not identify a series, since the option series of one
        // expiry share it. Strike and type must match too, with a missing strike read as 0 and a
        // missing type as "FX" on the price side as on the trade side.
        if (p.contract != t.contract || p.day != day || p.strike.value_or(Decimal{}) != t.seriesStrike() ||
            (p.optionType.isEmpty() ? QString("FX") : p.optionType) != t.seriesType())
            continue;
        if (!anyExchange && p.exchange != t.exchange) continue;
        const std::tuple<bool, QString, Decimal> key{p.exchange != t.exchange, p.exchange, p.close};
        if (!best || key < *best) best = key;
    }
    // No matching price gives an empty result and not 0, which lets the callers key the position
    // as "none" and choose the figure to use themselves.
    return best ? Opt(std::get<2>(*best)) : Opt();
}

// ---- Comparing ----

QStringList shownRows(const report::ReportTable& t, const Texts& columns) {
    // Writes each row as one text with the cells in the order of `columns`, the same shape
    // portfolioExpected builds. A null cell becomes an empty one, and QTY is cut to eight places
    // because it is a quotient that may not end.
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (const QString& name : columns) {
            const int c = t.columnIndex(name);
            const QVariant& v = t.row(r)[c];
            if (v.isNull()) cells << QString();
            else if (v.typeId() == QMetaType::QDate) cells << dmy(v.toDate());
            else if (t.columns()[size_t(c)].type == report::ColumnType::Number)
                cells << (name == "QTY" ? eight(*Decimal::fromVariant(v)) : num(*Decimal::fromVariant(v)));
            else cells << v.toString();
        }
        out << cells.join('|');
    }
    return out;
}

// The exposures of each printed line that begins with `label`, in the order printed.
QStringList printedTotals(const report::Report& r, const QString& label) {
    QStringList out;
    for (const QString& line : QString::fromUtf8(report::renderText(r)).split('\n')) {
        const QString t = line.trimmed();
        if (!t.startsWith(label + " ")) continue;
        // Thousands separators have to go before parsing. A line whose remainder is still no
        // number is returned whole behind a question mark, so it shows up in the comparison
        // instead of being dropped.
        const std::optional<Decimal> d = Decimal::parse(t.mid(label.size()).trimmed().remove(','));
        out << (d ? num(*d) : "?" + t);
    }
    return out;
}

// The exposure summed over the report's rows in their order, a sum ending where any of `keys` changes (none:
// the whole report).
QStringList exposureSums(const report::ReportTable& t, const QStringList& keys) {
    QStringList out;
    Decimal sum;
    // Looks back one row, so it may only be asked from the second row on; the test for r > 0 in
    // the loop guards that.
    const auto changed = [&](int r) {
        for (const QString& k : keys)
            if (t.row(r)[t.columnIndex(k)] != t.row(r - 1)[t.columnIndex(k)]) return true;
        return false;
    };
    for (int r = 0; r < t.rowCount(); ++r) {
        // The sum is closed before the new row is added. Exposures 5, 7 and 2 for the codes K1, K1
        // and K2 give the totals 12 and 2.
        if (r > 0 && changed(r)) {
            out << num(sum);
            sum = Decimal{};
        }
        sum += Decimal::fromVariant(t.row(r)[t.columnIndex("expo")]).value_or(Decimal{});
    }
    // The last sum has no following change to close it. Without keys it is given even for an empty
    // report, as a grand total of 0; with keys an empty report has no group and so no total.
    if (keys.isEmpty() || t.rowCount() > 0) out << num(sum);
    return out;
}

// ---- The report and the margin worked out ----

const Texts kReportColumns = {"branch", "groupclient", "branchname", "CODE", "NAME", "symbol", "expirydate", "EXCHANGE",
                              "MULTIPLIER", "QTY", "CLOSE_RATE", "expo", "ShowMulti", "summ"};

// Works in two passes: the trades that pass the choices are netted in a map keyed by everything
// that sets one position apart, then each net that is not 0 becomes a row. Figures in the key,
// such as the close and the lot, are worked out per trade before netting.
QStringList portfolioExpected(const Book& b, const positions::PortfolioOptions& o) {
    // An empty position date parses to an invalid one, which means no upper limit on the trade
    // date. The price date has a second role: series that expired before it are left out, while
    // one expiring on that very day stays.
    const QDate on = QDate::fromString(o.onDate, "dd-MM-yyyy"), priced = QDate::fromString(o.priceDate, "dd-MM-yyyy");
    const QString clearing = b.clearing.count(o.exchange) ? b.clearing.at(o.exchange) : QString();
    // The row's texts before its figures, and its net units.
    std::map<QStringList, Decimal> positions;
    for (const Trade& t : b.trades) {
        if (t.exchange != o.exchange || (on.isValid() && t.day > on) || t.expiry < priced) continue;
        // Brought- and carried-forward rows are the posting's own, and a row without a status is no trade; every
        // other status counts.
        if (t.status.isEmpty() || t.status == "BF" || t.status == "CF") continue;
        // Both ends are included and codes compare as text. A range that runs backwards, such as
        // K4 to K1, matches no client, and the generated choices do produce such ranges.
        if (!o.clientFrom.isEmpty() && !(t.client >= o.clientFrom && t.client <= o.clientTo)) continue;
        // Only the chosen exchange's own clearing code is left out. The check for an empty code
        // matters because an exchange without one must not lose rows whose client is blank.
        if (!o.showExchange && !clearing.isEmpty() && t.client == clearing) continue;
        const auto p = b.parties.find(t.client);
        const bool master = p != b.parties.end();
        // A client without a master row and one whose branch is blank both fall under the head
        // office, so choosing branch "HO" finds them as well as those stored with it.
        const QString branch = master && !p->second.branch.isEmpty() ? p->second.branch : QString("HO");
        const QString group = master ? p->second.group : QString();
        if (!o.branch.isEmpty() && branch != o.branch) continue;
        if (!o.group.isEmpty() && (!master || group != o.group)) continue;
        // Prices of other exchanges are considered only when the report goes by client code. With
        // original codes the option is ignored and a series without a close on its own exchange
        // stays unpriced.
        const Opt close = closingPrice(b, t, priced, o.allExchange && !o.originalCode);
        const auto lot = b.lots.find(t.exchange + "|" + t.contract);
        const Opt lots = lot == b.lots.end() ? Opt() : lot->second;
        // With original codes the client is no longer part of the key. Two clients trading under
        // "SHARED" therefore net into one position when branch, group and the rest agree: 5 of one
        // and -2 of the other give 3.
        const QString code = o.originalCode ? t.orgId : t.client;
        // An option series is a position of its own.
        QStringList key = {branch, group, b.branchNames.count(branch) ? b.branchNames.at(branch) : QString(), code,
                           o.originalCode ? t.orgId : QString(), t.symbol, dmy(t.expiry), t.exchange, num(t.multiplier),
                           close ? num(*close) : QString("none"), lots ? num(*lots) : QString("none"),
                           num(t.seriesStrike()), t.seriesType()};
        positions[key] += t.qty;
    }
    QStringList out;
    for (const auto& [key, units] : positions) {
        if (units.isZero()) continue;
        // The first nine parts are shown as they are. The close and the lot after them feed the
        // figures, while the strike and type only keep option series apart, so two rows may look
        // alike up to their figures.
        QStringList cells = key.mid(0, 9);
        if (!o.originalCode) {
            const auto p = b.parties.find(key[3]);
            cells[4] = p == b.parties.end() ? QString() : QString("name of ") + key[3];
        }
        const Opt lot = key[10] == "none" ? Opt() : Opt(D(key[10]));
        const Decimal close = key[9] == "none" ? Decimal{} : D(key[9]);
        // A missing lot and a lot of 0 both leave the quantity blank, which also avoids dividing
        // by 0. Otherwise 10 units at a lot of 3 give 3.33333333.
        cells << (lot && !lot->isZero() ? eight(Decimal::divide(units, *lot, 12, RoundingMode::HalfAwayFromZero)) : QString())
              << num(close)
              // Departure kept: the exposure to the paisa per position, so the printed total adds its lines.
              << money((units * close * D(key[8])).abs()) << (o.showMultiplier ? "Y" : "N") << (o.summary ? "Y" : "N");
        out << cells.join('|');
    }
    return out;
}

// The percentage of the rows of one kind valid on the day: of several, the one that began last, then the highest.
Opt percentOf(const Book& b, const QString& exchange, const QDate& on, const QString& client, const QString& symbol) {
    // Pairs compare by start date first and percentage second. With 5 percent from the 1st and 3
    // percent from the 3rd, both valid on the 4th, 3 is taken; only rates starting on the same day
    // are decided by the higher figure.
    std::optional<std::pair<QDate, Decimal>> best;
    for (const Rate& r : b.rates) {
        // A row without a percentage is passed over here, before the choice, so it can never hide
        // a valid rate of the same kind. Both end dates count as valid days.
        if (r.exchange != exchange || !r.percent || !(r.from <= on && r.to >= on)) continue;
        if (r.client != client || r.symbol != symbol) continue;
        const std::pair<QDate, Decimal> key{r.from, *r.percent};
        if (!best || key > *best) best = key;
    }
    return best ? Opt(best->second) : Opt();
}

// The "RS13" rows of a day: client and margin.
QStringList exposureExpected(const Book& b, const QString& exchange, const QDate& on, const QDate& priced) {
    const QString clearing = b.clearing.count(exchange) ? b.clearing.at(exchange) : QString();
    // Open positions per expiry and series, then the expiries of a symbol added, signs included.
    std::map<QStringList, Decimal> perExpiry;
    // Expiry is measured against the margin's own day and not the price day, unlike the portfolio
    // above, and a position date is always given here.
    for (const Trade& t : b.trades) {
        if (t.exchange != exchange || t.day > on || t.expiry < on || t.status.isEmpty() || t.status == "BF" ||
            t.status == "CF")
            continue;
        if (!clearing.isEmpty() && t.client == clearing) continue;
        const Opt close = closingPrice(b, t, priced, false);
        perExpiry[{t.client, t.symbol, dmy(t.expiry), num(t.multiplier), t.contract, num(t.seriesStrike()),
                   t.seriesType(), close ? num(*close) : QString("none")}] += t.qty;
    }
    std::map<QStringList, Decimal> perSymbol;
    std::map<QStringList, Opt> percent;
    for (const auto& [k, units] : perExpiry) {
        if (units.isZero()) continue;
        // The client's own rate goes first, then the symbol's, then the general one. Each call
        // leaves client or symbol empty, so a row naming both fits none of the three and has no
        // effect.
        Opt pct = percentOf(b, exchange, on, k[0], QString());
        if (!pct) pct = percentOf(b, exchange, on, QString(), k[1]);
        if (!pct) pct = percentOf(b, exchange, on, QString(), QString());
        // Expiry and contract drop out of the key here, but close and percentage stay in. Expiries
        // of a symbol offset each other only at the same close and rate: 5 and -3 then leave 2,
        // while at different closes each is margined alone.
        const QStringList key = {k[0], k[1], k[3], k[5], k[6], k[7], pct ? num(*pct) : QString("none")};
        perSymbol[key] += units;
        percent[key] = pct;
    }
    std::map<QString, Decimal> margin;
    for (const auto& [k, units] : perSymbol) {
        if (!percent[k]) continue;
        const Decimal close = k[5] == "none" ? Decimal{} : D(k[5]);
        // The absolute value is taken after the expiries are added, so a short position needs
        // margin like a long one. 2 units at a close of 500 with multiplier 10 and 5 percent give
        // 10000 * 5 / 100 = 500, added to the client's other symbols.
        margin[k[0]] += (units * close * D(k[2])).abs() * *percent[k] / D("100");
    }
    QStringList out;
    for (const auto& [client, m] : margin)
        if (!m.isZero()) out << client + "|" + m.toText(2) + "|" + m.toText(2);
    return out;
}

// ---- The generated book ----

class GeneratedPortfolio : public ::testing::TestWithParam<unsigned> {
protected:
    unsigned seed() const { return GetParam(); }
    void exec(const QString& sql) { c.db().exec(sql); }

    struct Series {
        QString exchange, instrument, symbol;
        QDate expiry;
        QString strike, optionType;  // empty for a future
        // Gives names such as FUTCOMGOLD30AUG2024. The strike and option type are not part of it,
        // so all GOLD options of one expiry carry the same contract name.
        QString contract() const { return (instrument + symbol + expiry.toString("ddMMMyyyy")).toUpper(); }
    };

    // Every choice is drawn from the one generator `r`, which the test goes on using afterwards.
    // An added, removed or moved draw therefore changes all later data and choices of the same
    // seed.
    void build() {
        exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCM' WHERE EXCHANGE = 'MCX'");
        exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'NCDCM' WHERE EXCHANGE = 'NCDEX'");
        insertRow(c, "BRANCHMST", {{"CODE", "HO"}, {"NAME", "Head Office"}});
        insertRow(c, "BRANCHMST", {{"CODE", "B1"}, {"NAME", "Branch One"}});
        // "B2" is given to clients but has no branch row, which covers a branch whose name stays
        // empty. The blank and empty entries cover the fall back to the head office.
        const Texts branches = {"", " ", "B1", "B2", "HO"}, groups = {"", "G1", "G2"};
        for (int i = 1; i <= 6; ++i) {
            const QString code = QString("K%1").arg(i);
            clients.push_back(code);
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "name of " + code},
                                      {"BRANCHIND", r.among(branches)}, {"GROUPCLIENT", r.among(groups)}});
        }
        // A client held twice under a later name, and one trading without a master row.
        insertRow(c, "PARTYMST", {{"PAR_CODE", "K3"}, {"PAR_NAME", "zz copy of K3"}, {"BRANCHIND", "B1"}});
        clients.push_back("NOMAST");
        // One expiry lies well beyond the week and the other within it, so some series run out
        // between the position dates and the expiry limits of both calculations take effect.
        const QDate later{2024, 8, 30}, soon = kMonday.addDays(r.pick(1, 4));
        for (const QDate& expiry : {later, soon}) {
            for (const char* symbol : {"GOLD", "SILVER"}) series.push_back({"MCX", "FUTCOM", symbol, expiry, {}, {}});
            series.push_back({"NCDEX", "FUTCOM", "CHANA", expiry, {}, {}});
        }
        for (const char* strike : {"1000", "1050"})
            for (const char* type : {"CE", "PE"}) series.push_back({"MCX", "OPTCOM", "GOLD", later, strike, type});
        std::set<QString> listed;
        for (const Series& s : series) {
            // Option series sharing a contract name would otherwise be entered once per strike and
            // type; the set lets each name through once per exchange.
            if (!listed.insert(s.exchange + s.contract()).second) continue;
            if (r.chance(15)) continue;  // not in the contract master
            insertRow(c, "COCONTRACTS", {{"CONTNAME", s.contract()}, {"EXCHANGE", s.exchange},
                                         {"MKTLOT", r.among(Texts{"1", "3", "10", "0"})}});
            if (r.chance(20))  // listed again: the last entered counts
                insertRow(c, "COCONTRACTS", {{"CONTNAME", s.contract()}, {"EXCHANGE", s.exchange}, {"MKTLOT", "4"}});
        }
        // "11" stands three times to make ordinary trades the most frequent. The empty entry is
        // stored as null further down.
        const Texts statuses = {"11", "11", "11", "12", "BF", "CF", "CL", ""};
        for (int day = 0; day < 5; ++day)
            for (int n = r.pick(25, 40); n > 0; --n) {
                const Series& s = r.among(series);
                const QString client = r.among(clients);
                QString qty = QString::number(r.pick(1, 9)) + (r.chance(15) ? ".5" : "");
                if (r.chance(50)) qty = "-" + qty;
                // One original code is shared across clients, some are the client's code with an
                // "X" before it, and the rest equal the client's code, so a report by original
                // code regroups the book and does not just rename it.
                const QString org = r.chance(20) ? QString("SHARED") : r.chance(20) ? "X" + client : client;
                const QString status = r.among(statuses);
                const auto add = [&](const QString& code, const QString& q, const QString& orgId) {
                    Columns row = {{"CLIENTCODE", code}, {"ORGCLIENTID", orgId}, {"TRADE_DATE", kMonday.addDays(day)},
                                   {"EXCHANGE", s.exchange}, {"INSTRUMENT_TYPE", s.instrument}, {"SYMBOL", s.symbol},
                                   {"EXPIRYDATE", s.expiry}, {"SECURITYNAME", s.contract()}, {"TRN_QTY", q},
                                   {"TRADEPRICE", "100"}, {"MULTIPLIER", s.symbol == "SILVER" ? "30" : "10"},
                                   {"TRADESTATUS", status.isEmpty() ? QVariant() : QVariant(status)}};
                    if (!s.strike.isEmpty()) {
                        row.push_back({"STRIKEPRICE", s.strike});
                        // A future below may be stored without strike and type or with 0 and "FX".
                        // Both forms occur for the same series, which tests that they are netted
                        // together.
                        row.push_back({"OPTIONTYPE", s.optionType});
                    } else if (r.chance(50)) {
                        row.push_back({"STRIKEPRICE", "0"});
                        row.push_back({"OPTIONTYPE", "FX"});
                    }
                    insertRow(c, "COTRNMAST", row);
                };
                add(client, qty, org);
                // The clearing code gets the same quantity with its sign turned, "7.5" becoming
                // "-7.5" and "-3" becoming "3". If the report failed to leave that code out, an
                // extra client would appear. Carried rows have no counterpart.
                if (status != "BF" && status != "CF")
                    add(s.exchange == "MCX" ? "MCXCM" : "NCDCM", qty.startsWith('-') ? qty.mid(1) : "-" + qty,
                        s.exchange == "MCX" ? "MCXCM" : "NCDCM");
            }
        // Closing prices of most series on each day, at five places now and then, some on the other exchange.
        for (int day = 0; day < 5; ++day)
            for (const Series& s : series) {
                const auto price = [&](const QString& exchange) {
                    // The fraction is padded to five digits, so 42 becomes .00042 and not .42. A
                    // close may be negative, which is why the exposures are taken as absolute
                    // values.
                    const QString close = QString::number(r.pick(-2, 1200)) + "." +
                                          QString::number(r.pick(0, 99999)).rightJustified(5, '0');
                    Columns row = {{"WDATE", kMonday.addDays(day)}, {"EXCHANGE", exchange},
                                   {"CONTNAME", s.contract()}, {"CLOSPRICE", close}, {"EXPIRYDATE", s.expiry}};
                    if (!s.strike.isEmpty()) {
                        row.push_back({"STRIKEPRICE", s.strike});
                        row.push_back({"OPTIONTYPE", s.optionType});
                    }
                    insertRow(c, "CODAILYPRICE", row);
                };
                // The two draws are independent: a series may have a close on its own exchange, on
                // the other one, on both or on neither, which covers each outcome of closingPrice.
                if (r.chance(85)) price(s.exchange);
                if (r.chance(30)) price(s.exchange == "MCX" ? "NCDEX" : "MCX");
            }
        // Margin rates of each kind, some out of date, a fee row without a margin, a row naming client and symbol.
        const auto rate = [&](const QString& exchange, const QVariant& client, const QVariant& symbol, int fromDay,
                              int toDay, const QVariant& percent) {
            insertRow(c, "MARGINTABLE", {{"EXCHANGE", exchange}, {"CLIENTCODE", client}, {"SYMBOL", symbol},
                                         {"DATEFROM", kMonday.addDays(fromDay)}, {"DATETO", kMonday.addDays(toDay)},
                                         {"TYPE", "NORMAL"}, {"REGULAR_MARGIN", percent}});
        };
        const auto pct = [&] { return QVariant(QString::number(r.pick(1, 20)) + "." + QString::number(r.pick(0, 999))); };
        for (const QString& e : kExchanges) {
            // This general rate spans the whole week, so a position without a rate of its client
            // or symbol still finds one. The second general rate starts on offset 2 and takes over
            // from that day by its later start.
            rate(e, QVariant(), QVariant(), -30, 30, pct());
            if (r.chance(50)) rate(e, QVariant(), QVariant(), 2, 30, pct());
            for (const char* symbol : {"GOLD", "SILVER", "CHANA"})
                if (r.chance(50)) rate(e, QVariant(), symbol, r.pick(-5, 3), r.pick(1, 9), pct());
            rate(e, QVariant(), "GOLD", -30, 30, QVariant());
            // About a fifth of these client rates also name GOLD. They must not be applied, so the
            // client falls back to the symbol's or general rate unless another row of its own
            // fits.
            for (const QString& k : clients)
                if (r.chance(35)) rate(e, k, r.chance(20) ? QVariant("GOLD") : QVariant(), r.pick(-5, 3), 9, pct());
        }
        // The day's earlier exposure rows, and rows of other kinds and days that stay.
        for (const auto& [client, type, day] :
             {std::tuple{"K1", "RS13", 2}, std::tuple{"K9", "RS13", 2}, std::tuple{"K1", "MG13", 2}, std::tuple{"K1", "RS13", 1}})
            for (const QString& e : kExchanges)
                insertRow(c, "FOMARGIN", {{"WDATE", kMonday.addDays(day)}, {"EXCHANGE", e}, {"CLIENTCD", client},
                                          {"FILETYPE", type}, {"MARGIN", "1.5"}, {"TOTALMGN", "1.5"}});
    }

    TestCompany c;
    SeededRandom r{GetParam()};
    Texts clients;
    std::vector<Series> series;
};

TEST_P(GeneratedPortfolio, EveryPositionAndMarginIsTheWorkedOutOne) {
    c.session().LoginUserId = "ADMIN";
    build();
    // One reading serves all rounds. The margin runs below are checked through FOMARGIN, which the
    // book does not hold, so their results never feed back into the expected figures.
    const Book b = readBook(c);
    const Texts ranges = {"K1", "K2", "K4", "NOMAST"};
    for (int round = 0; round < 30; ++round) {
        positions::PortfolioOptions o;
        o.exchange = r.among(kExchanges);
        o.onDate = r.chance(10) ? QString() : dmy(kMonday.addDays(r.pick(0, 5)));
        // Drawn apart from the position date, so the prices may be older or newer than the
        // positions they value.
        o.priceDate = dmy(kMonday.addDays(r.pick(0, 5)));
        if (r.chance(25)) o.branch = r.among(Texts{"HO", "B1", "B2"});
        if (r.chance(20)) o.group = r.among(Texts{"G1", "G2"});
        if (r.chance(30)) {
            o.clientFrom = r.among(ranges);
            o.clientTo = r.chance(30) ? o.clientFrom : r.among(ranges);
        }
        o.originalCode = r.chance(30);
        o.showMultiplier = r.chance(50);
        o.summary = r.chance(50);
        o.showExchange = r.chance(25);
        o.allExchange = r.chance(40);
        const QString what = QString("portfolio, round %1 (%2, on %3, price %4, original %5, all exchanges %6)")
                                 .arg(round).arg(o.exchange, o.onDate, o.priceDate).arg(o.originalCode).arg(o.allExchange);
        const report::Report report = positions::PortfolioReport(c.session(), o);
        expectSameRows(what, seed(), portfolioExpected(b, o), shownRows(report.table, kReportColumns));
        // Each total the page prints adds the exposures printed above it.
        const QStringList outer = o.summary ? QStringList{"branch", "groupclient"} : QStringList{};
        EXPECT_EQ(printedTotals(report, "Client Total"), exposureSums(report.table, outer + QStringList{"CODE", "NAME"}))
            << what.toStdString() << ", seed " << seed();
        EXPECT_EQ(printedTotals(report, "Grand Total"), exposureSums(report.table, {})) << what.toStdString();
        if (o.summary) {
            EXPECT_EQ(printedTotals(report, "Branch Total"), exposureSums(report.table, {"branch"})) << what.toStdString();
            EXPECT_EQ(printedTotals(report, "Group Total"), exposureSums(report.table, outer)) << what.toStdString();
        }
    }
    for (int run = 0; run < 4; ++run) {
        const QString e = r.among(kExchanges);
        // Half of the runs use offset 2, the day build gave earlier RS13 rows. There the old
        // figure of K1 must be replaced and the row of K9, who has no trades, must be gone.
        const QDate on = kMonday.addDays(r.chance(50) ? 2 : r.pick(0, 5)), priced = on.addDays(-r.pick(0, 1));
        // Taken before the calculation and compared with the same query after it, to show that
        // rows of other days, exchanges and file types are left as they were. The fixed sort order
        // makes the two lists comparable.
        const QStringList others = rowTexts(c.db(), "SELECT WDATE, EXCHANGE, CLIENTCD, FILETYPE, MARGIN, TOTALMGN FROM " +
                                                        c.table("FOMARGIN") +
                                                        " WHERE NOT (WDATE = $1::date AND EXCHANGE = $2::text AND"
                                                        " FILETYPE = 'RS13') ORDER BY 1, 2, 3, 4, 5",
                                                    {on, e});
        const auto done = positions::CalculateExposureMargin(c.session(), e, dmy(on), dmy(priced));
        // A refused run stops the test here, since the comparisons after it would only report rows
        // that were never calculated.
        ASSERT_FALSE(done.refused()) << done.refusal().text.toStdString();
        expectSameRows(QString("exposure margin of %1 on %2 at the prices of %3").arg(e, dmy(on), dmy(priced)), seed(),
                   exposureExpected(b, e, on, priced),
                   rowTexts(c.db(), "SELECT CLIENTCD, MARGIN, TOTALMGN FROM " + c.table("FOMARGIN") +
                                        " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND FILETYPE = 'RS13'"
                                        " AND MTMVALUE = 0",
                                    {on, e}));
        EXPECT_EQ(others, rowTexts(c.db(), "SELECT WDATE, EXCHANGE, CLIENTCD, FILETYPE, MARGIN, TOTALMGN FROM " +
                                               c.table("FOMARGIN") +
                                               " WHERE NOT (WDATE = $1::date AND EXCHANGE = $2::text AND"
                                               " FILETYPE = 'RS13') ORDER BY 1, 2, 3, 4, 5",
                                           {on, e}))
            << "the other margin rows, seed " << seed();
    }
}

// Each seed runs as a test of its own with a fresh fixture, so it has its own company, generator
// and book, and one seed's margin rows cannot reach another's.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPortfolio, ::testing::Values(29103u, 29104u, 29105u));

}  // namespace
}  // namespace tarvex::test
