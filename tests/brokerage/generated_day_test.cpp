#include "brokerage/engines.h"
#include "brokerage/lot_brokerage.h"
#include "brokerage/recalculation.h"

#include "platform/db.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

// A generated day of trades run through the brokerage runs a user starts (the normal pass by either engine, the
// same-day pass, the lot scheme's run, the close-out brokerage the posting asks for), every stored figure of every
// row compared with a calculation of its own written here from the rules, in exact fractions. A mismatch prints
// the seed, the row and both figures.
namespace tarvex {
namespace {

using namespace test;

// -- Exact fractions for the expected figures --

using I = __int128;

I gcdOf(I a, I b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b) {
        const I t = a % b;
        a = b;
        b = t;
    }
    return a;
}

I pow10(int n) {
    I p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

struct Q {
    I n = 0, d = 1;
    Q() = default;
    Q(I num, I den = 1) : n(num), d(den) {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const I g = gcdOf(n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
    }
    static Q parse(const QString& text) {
        const QString t = text.trimmed();
        const bool neg = t.startsWith('-');
        const QString body = neg || t.startsWith('+') ? t.mid(1) : t;
        const int dot = body.indexOf('.');
        const QString whole = dot < 0 ? body : body.left(dot);
        const QString frac = dot < 0 ? QString() : body.mid(dot + 1);
        I v = 0;
        for (QChar ch : whole + frac) v = v * 10 + (ch.unicode() - '0');
        return Q(neg ? -v : v, pow10(static_cast<int>(frac.size())));
    }
    bool isZero() const { return n == 0; }
    bool negative() const { return n < 0; }
};

Q operator+(const Q& a, const Q& b) { return Q(a.n * b.d + b.n * a.d, a.d * b.d); }
Q operator-(const Q& a) { return Q(-a.n, a.d); }
Q operator-(const Q& a, const Q& b) { return a + -b; }
Q operator*(const Q& a, const Q& b) {
    const I g1 = gcdOf(a.n, b.d), g2 = gcdOf(b.n, a.d);
    return Q((a.n / (g1 ? g1 : 1)) * (b.n / (g2 ? g2 : 1)), (a.d / (g2 ? g2 : 1)) * (b.d / (g1 ? g1 : 1)));
}
Q operator/(const Q& a, const Q& b) { return a * Q(b.d, b.n); }
bool operator<(const Q& a, const Q& b) { return a.n * b.d < b.n * a.d; }
bool operator>(const Q& a, const Q& b) { return b < a; }
bool operator==(const Q& a, const Q& b) { return a.n == b.n && a.d == b.d; }
Q absOf(const Q& a) { return a.negative() ? -a : a; }

enum class Tie { AwayFromZero, Even };

// The value to `places` decimals, a tie going away from zero (the database's round) or to the even digit.
Q roundTo(const Q& v, int places, Tie tie) {
    const I scaled = v.n * pow10(places);
    const bool neg = scaled < 0;
    const I a = neg ? -scaled : scaled;
    I q = a / v.d;
    const I twice = (a % v.d) * 2;
    if (twice > v.d || (twice == v.d && (tie == Tie::AwayFromZero || q % 2 == 1))) ++q;
    return Q(neg ? -q : q, pow10(places));
}
// The database's round inside a statement, and what a column of that scale keeps: on the exact value.
Q sqlRound(const Q& v, int places) { return roundTo(v, places, Tie::AwayFromZero); }
Q handed(const Q& v);
// The program's two roundings act on the number as it holds it, the 15 significant digits it hands over.
Q dbRound(const Q& v, int places) { return roundTo(handed(v), places, Tie::AwayFromZero); }
Q evenRound(const Q& v, int places) { return roundTo(handed(v), places, Tie::Even); }

// A number the original program worked out in floating point reaches the database as its text of 15 significant
// digits.
Q handed(const Q& v) {
    if (v.isZero()) return v;
    const Q a = absOf(v);
    int e = 0;  // 10^e <= a < 10^(e+1)
    while (!(a < Q(pow10(e + 1)))) ++e;
    while (a < Q(1, pow10(-e))) --e;
    return sqlRound(v, 14 - e);
}

std::string text(const Q& v) {
    for (int k = 0; k <= 24; ++k) {
        if ((v.n * pow10(k)) % v.d != 0) continue;
        const I scaled = v.n * pow10(k) / v.d;
        const bool neg = scaled < 0;
        std::string digits;
        for (I a = neg ? -scaled : scaled; a > 0 || digits.size() <= static_cast<size_t>(k); a /= 10)
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
        if (k > 0) digits.insert(digits.end() - k, '.');
        return (neg ? "-" : "") + digits;
    }
    return "(not a decimal)";
}

std::string text(const std::optional<Q>& v) { return v ? text(*v) : std::string("NULL"); }

// -- The generated masters and trades --

const QString kMcx = kExchange;
const QDate kTheDay(2024, 5, 2);
const QDate kNextDay(2024, 5, 3);  // a day outside every run's range

struct Contract {
    QString name, symbol, instrument;
    std::optional<Q> lot;  // MKTLOT; empty when not set
    bool inMaster = true;
    Q multiplier;
};

struct SlabSpec {
    long long rowId = 0;
    QString client, kind, basis, instrument, symbol;  // an empty symbol: every symbol
    QDate from, to;
    std::optional<Q> fixedBrok, fixMin, sale, expiry;
    bool validOn(const QDate& d) const { return from <= d && d <= to; }
};

struct Settings {
    QString method;
    std::optional<int> decimals;
};

struct BookRow {
    long long rowId = 0, serial = 0;
    QDate day;
    QString exchange, client, contract, symbol, instrument, status, posting, remark;
    Q qty, price, multiplier;
    std::optional<Q> trnBrok, netPrice, brokRound;
    QString brokType, brokRecal, brokFlag;
    long long cutFrom = 0;  // a row a split added: the row it was cut from
    bool isNew() const { return rowId == 0; }
    bool sale() const { return qty.negative(); }
};

struct World {
    unsigned seed = 0;
    std::vector<Contract> contracts;
    std::vector<SlabSpec> slabs;
    QHash<QString, Settings> settings;
    QString clearing = "CLR";
    // The lot scheme: client -> (introduced date, amount per lot of its own "LOT" row).
    QHash<QString, std::optional<QDate>> lotIntroduced;
    QHash<QString, std::optional<Q>> lotAmount;  // a client's own valid "LOT" row (empty FIXAMT: nullopt)
    std::optional<Q> defaultLotAmount;           // that of "ZZZZZZ", when it has one
    bool defaultLotRow = false;
    std::vector<BookRow> trades;

    const Contract* contract(const QString& name) const {
        for (const Contract& c : contracts)
            if (c.name == name) return &c;
        return nullptr;
    }
    const Settings* settingsOf(const QString& client) const {
        const auto it = settings.constFind(client);
        return it == settings.constEnd() ? nullptr : &*it;
    }
    bool inMaster(const QString& contractName) const {
        const Contract* c = contract(contractName);
        return c && c->inMaster;
    }
    // Units a lot: 1 for a contract missing from the master or without a lot.
    Q lotOf(const QString& contractName) const {
        const Contract* c = contract(contractName);
        return c && c->inMaster && c->lot ? *c->lot : Q(1);
    }
    bool onLotScheme(const QString& client, const QDate& day) const {
        const auto it = lotIntroduced.constFind(client);
        return it != lotIntroduced.constEnd() && it->has_value() && **it <= day;
    }
};

QString qtext(const Q& v) { return QString::fromStdString(text(v)); }
QString qtext(const std::optional<Q>& v) { return v ? qtext(*v) : QString(); }

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return upTo(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& from) { return from[static_cast<size_t>(upTo(static_cast<int>(from.size())))]; }

    // Prices near the roundings: whole multiples of 25 (a rate of 0.02 gives a tie at the third decimal), paise,
    // four decimals, a zero premium, below zero, and so large that a rate on it has more than 15 digits.
    Q price() {
        switch (upTo(8)) {
            case 6: return Q(-(1 + upTo(5000)), 100);                            // a price below zero
            // A rate on it has 16 digits and more, the brokerage still within its column.
            case 7: return Q(8000000000LL + upTo(2000000000), 10000);
            case 0: return Q(25 * (1 + upTo(400)), upTo(2) ? 1 : 100);
            case 1: return Q(1 + upTo(9999999), 100);
            case 2: return Q(1 + upTo(99999999), 10000);
            case 3: return Q(upTo(3) == 0 ? 0 : 5 * (1 + upTo(40)), 100);
            case 4: return Q(62500 + 5000 * upTo(4), upTo(2) ? 100 : 1000);  // 625 at 0.002 is 0.0125 exactly
            default: return Q(73450 + upTo(100), 100);
        }
    }
    Q quantity() {
        if (chance(8)) return Q(0);
        const std::vector<int> sizes{1, 2, 3, 5, 7, 10, 25, 30, 75, 100, 333, 1000};
        const Q q(pick(sizes) * (1 + upTo(3)));
        return chance(50) ? -q : q;
    }
    std::optional<Q> rate() {
        // Rates that give a half at the last kept decimal on prices of 25s and 5s.
        const std::vector<QString> rates{"0.02", "0.02", "0.025", "0.025", "0.01", "0.05", "0.125", "0.0375",
                                         "0.1", "0", "0.015", "0.003333", "1.5", "0.2", "0.002", "0.000001"};
        if (chance(5)) return std::nullopt;
        return Q::parse(pick(rates));
    }
    // Close-out rates that leave a half paisa on the net price at three decimals.
    std::optional<Q> expiry() {
        const std::vector<QString> rates{"0.125", "0.005", "0.0015", "0.5", "1.2345", "0"};
        if (chance(10)) return std::nullopt;
        return Q::parse(pick(rates));
    }
    std::optional<Q> minimum() {
        const std::vector<QString> mins{"0", "0.1", "0.05", "0.125", "2", "5", "47.3", "46.9", "0.0125", "0.0125", "1.2345",
                                        "50", "10"};
        if (chance(10)) return std::nullopt;
        return Q::parse(pick(mins));
    }

private:
    std::mt19937 rng_;
};

World generate(unsigned seed, bool lotRun) {
    Generator g(seed);
    World w;
    w.seed = seed;
    // Futures and options of one symbol with different lots, a currency contract with a factor of 1000, a small
    // factor, a contract with no lot set, and one missing from the master.
    w.contracts = {
        {"FUTCOMGOLD28JUN2024", "GOLD", "FUTCOM", Q(100), true, Q(1)},
        {"OPTFUTGOLD28JUN2024CE62000", "GOLD", "OPTFUT", Q(10), true, Q(1)},
        {"FUTCOMSILVER28JUN2024", "SILVER", "FUTCOM", Q(30), true, Q(1, 2)},
        {"FUTCURUSDINR28JUN2024", "USDINR", "FUTCUR", Q(1), true, Q(1000)},
        {"FUTCOMCRUDE28JUN2024", "CRUDE", "FUTCOM", Q(3), true, Q::parse("0.001")},
        {"OPTFUTCRUDE28JUN2024PE6500", "CRUDE", "OPTFUT", Q(7), true, Q(100)},
    };
    if (!lotRun) {
        w.contracts.push_back({"FUTCOMLEAD28JUN2024", "LEAD", "FUTCOM", std::nullopt, true, Q(5)});
        w.contracts.push_back({"FUTCOMZINC28JUN2024", "ZINC", "FUTCOM", Q(5), false, Q(1)});
    }
    const std::vector<QString> symbols{"GOLD", "SILVER", "USDINR", "CRUDE", "LEAD", "ZINC"};

    // Clients: every method, the decimals from none to 4, some without settings; the clearing account; the lot
    // scheme's clients.
    const std::vector<QString> methods{"Charge", "Pay", "Ignore", "", "charge", "N"};
    const std::vector<std::optional<int>> decimals{std::nullopt, 0, 1, 2, 3, 3, 4};
    QStringList clients;
    for (int i = 1; i <= 9; ++i) {
        const QString code = QString("C%1").arg(i);
        clients << code;
        if (!g.chance(85)) continue;
        w.settings[code] = {g.pick(methods), g.pick(decimals)};
    }
    w.settings[w.clearing] = {g.chance(50) ? "Pay" : "Charge", g.pick(decimals)};
    clients << w.clearing;
    for (const QString& code : {QString("L1"), QString("L2")}) {
        clients << code;
        w.settings[code] = {g.chance(30) ? "Pay" : "Charge", std::nullopt};
        const int when = g.upTo(3);  // before the day, after it, never
        w.lotIntroduced[code] = when == 0 ? std::optional<QDate>(QDate(2024, 1, 1))
                                : when == 1 ? std::optional<QDate>(kNextDay)
                                            : std::nullopt;
        if (g.chance(70)) w.lotAmount[code] = g.chance(85) ? std::optional<Q>(Q(g.upTo(200), 2)) : std::nullopt;
    }
    w.defaultLotRow = g.chance(70);
    if (w.defaultLotRow) w.defaultLotAmount = Q(15);
    if (g.chance(80)) w.lotIntroduced["L1"] = QDate(2024, 1, 1);  // most days, one client is on the scheme

    // Slabs: at most one of a kind, basis, symbol and instrument for an account on the day, so that no look-up
    // depends on the order the database returns rows in; some not yet or no longer valid.
    const auto range = [&](SlabSpec& s) {
        switch (g.upTo(6)) {
            case 0: s.from = QDate(2000, 1, 1), s.to = QDate(2024, 5, 1); break;  // ended the day before
            case 1: s.from = kNextDay, s.to = QDate(2050, 12, 31); break;          // starts the day after
            case 2: s.from = kTheDay, s.to = kTheDay; break;
            default: s.from = QDate(2000, 1, 1), s.to = QDate(2050, 12, 31);
        }
    };
    std::set<std::tuple<QString, QString, QString, QString, QString>> taken;
    const auto addSlab = [&](SlabSpec s) {
        range(s);
        if (s.validOn(kTheDay) && !taken.insert({s.client, s.kind, s.basis, s.symbol, s.instrument}).second) return;
        w.slabs.push_back(s);
    };
    QStringList owners = clients;
    owners << "COMMON" << "ZZZZZZ" << "C10";
    for (const QString& owner : owners) {
        const int count = g.upTo(5);
        for (int i = 0; i < count; ++i) {
            SlabSpec s;
            s.client = owner;
            s.kind = "NN";
            s.basis = g.chance(60) ? "Value" : "Unit";
            s.instrument = g.chance(80) ? "AllTyp" : "FUTCOM";
            s.symbol = g.chance(50) ? QString() : g.pick(symbols);
            s.fixedBrok = g.rate();
            s.fixMin = g.minimum();
            if (g.chance(60)) s.expiry = g.expiry();
            addSlab(s);
        }
        if (g.chance(8)) {  // a normal slab that charges nothing
            SlabSpec s;
            s.client = owner;
            s.kind = "NN";
            s.basis = "Value";
            s.instrument = "AllTyp";
            s.fixedBrok = g.chance(50) ? std::optional<Q>(Q(0)) : std::nullopt;
            s.fixMin = g.chance(50) ? std::optional<Q>(Q(0)) : std::nullopt;
            addSlab(s);
        }
        if (owner == "COMMON" || owner == "ZZZZZZ" || g.chance(40)) {
            const int sameDay = 1 + g.upTo(3);
            for (int i = 0; i < sameDay; ++i) {
                SlabSpec s;
                s.client = owner;
                s.kind = "SD";
                s.basis = g.chance(60) ? "Value" : "Unit";
                const int where = g.upTo(4);
                s.instrument = where == 3 ? "FUTCOM" : where == 2 ? "All Type" : "AllTyp";
                s.symbol = where == 0 ? g.pick(symbols) : QString();
                // One same-day slab of an account for every symbol and instrument: which of two the look-up
                // takes is the database's order.
                if (s.symbol.isEmpty() && s.instrument != "FUTCOM") s.basis = "Value";
                s.fixedBrok = g.rate();
                s.fixMin = g.minimum();
                s.sale = g.chance(85) ? g.rate() : std::nullopt;
                addSlab(s);
            }
        }
    }

    // Trades of the day, of the next day, of another exchange; billed, carried, closed out, assigned.
    const std::vector<QString> statuses{"11", "11", "11", "11", "11", "11", "CL", "CL", "CL", "AS", "EX", "BF", "CF"};
    const int count = 200 + g.upTo(100);
    for (int i = 0; i < count; ++i) {
        BookRow r;
        const Contract& c = g.pick(w.contracts);
        r.day = g.chance(5) ? kNextDay : kTheDay;
        r.exchange = g.chance(3) ? QString("NCDEX") : kMcx;
        r.client = g.chance(2) ? QString() : g.pick(std::vector<QString>(clients.begin(), clients.end()));
        r.contract = c.name;
        r.symbol = c.symbol;
        r.instrument = c.instrument;
        r.status = g.pick(statuses);
        r.posting = g.chance(8) ? QString("Y") : QString();
        r.remark = g.chance(8) ? QString("N") : QString();
        r.qty = g.quantity();
        r.price = g.price();
        r.multiplier = c.multiplier;
        // Whatever an earlier run or import left.
        r.trnBrok = g.chance(50) ? std::optional<Q>(Q(g.upTo(100000), 100)) : std::nullopt;
        r.netPrice = g.chance(50) ? r.price + Q(g.upTo(300), 100) : r.price;
        r.brokRound = g.chance(50) ? std::optional<Q>(Q(g.upTo(9999), 1000)) : std::nullopt;
        r.brokType = g.pick(std::vector<QString>{"", "V", "U"});
        r.brokRecal = g.chance(50) ? QString("Y") : QString();
        r.brokFlag = g.pick(std::vector<QString>{"", "NN", "SD"});
        w.trades.push_back(r);
    }
    return w;
}

// -- Storing the world --

void store(TestCompany& c, const World& w) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET COMCMID = $1::text WHERE EXCHANGE = $2::text", {w.clearing, kMcx});
    QStringList clients = w.settings.keys();
    for (const BookRow& r : w.trades)
        if (!r.client.isEmpty() && !clients.contains(r.client)) clients << r.client;
    for (const QString& code : clients) {
        const auto intro = w.lotIntroduced.value(code);
        addClient(c, {.code = code, .settings = false, .introduced = intro ? intro->toString(Qt::ISODate) : QString()});
        if (const Settings* s = w.settingsOf(code))
            db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                        " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, BROKUPTODECIMAL) VALUES ($1::text, $2::text,"
                        " $3::text, $4::numeric)",
                    {code, kMcx, s->method, s->decimals ? QString::number(*s->decimals) : QString()});
    }
    for (auto it = w.lotIntroduced.constBegin(); it != w.lotIntroduced.constEnd(); ++it)
        db.exec("INSERT INTO " + c.table("SCHEMEMST") +
                    " (CLIENTCD, SCHEME, DATEFR, DATETO) VALUES ($1::text, 'LOT', DATE '2024-01-01', DATE '2050-12-31')",
                {it.key()});
    const auto lotRow = [&](const QString& code, const std::optional<Q>& amount) {
        db.exec("INSERT INTO " + c.table("FIXBROKMAST") +
                    " (BROKTYPE, CLIENTCD, DATEFR, DATETO, FIXAMT) VALUES ('LOT', $1::text, DATE '2024-01-01',"
                    " DATE '2050-12-31', $2::numeric)",
                {code, qtext(amount)});
    };
    for (auto it = w.lotAmount.constBegin(); it != w.lotAmount.constEnd(); ++it) lotRow(it.key(), it.value());
    if (w.defaultLotRow) lotRow("ZZZZZZ", w.defaultLotAmount);
    for (const Contract& k : w.contracts) {
        if (!k.inMaster) continue;
        db.exec("INSERT INTO " + c.table("COCONTRACTS") +
                    " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES ($1::text, $2::text,"
                    " $3::text, $4::text, DATE '2024-06-28', $5::numeric)",
                {kMcx, k.name, k.instrument, k.symbol, qtext(k.lot)});
    }
}

void storeSlabs(TestCompany& c, World& w) {
    for (SlabSpec& s : w.slabs)
        s.rowId = addSlab(c, {.client = s.client, .kind = s.kind, .basis = s.basis, .symbol = s.symbol,
                              .instrument = s.instrument, .from = s.from.toString(Qt::ISODate),
                              .to = s.to.toString(Qt::ISODate), .fixedBrok = qtext(s.fixedBrok),
                              .fixMin = qtext(s.fixMin), .fixedBrokSale = qtext(s.sale),
                              .optionExpiry = qtext(s.expiry)});
}

// The trades afresh for a run: the book emptied and the generated rows stored, each with its serial.
std::vector<BookRow> storeTrades(TestCompany& c, const World& w) {
    Db& db = c.db();
    db.exec("DELETE FROM " + c.table("COTRNMAST"));
    std::vector<BookRow> rows = w.trades;
    for (BookRow& r : rows) {
        const auto got = db.firstRow(
            "INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, SECURITYNAME, TRN_QTY,"
                " BUYSELLIND, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, BROKROUND, BROKTYPE, TRADESTATUS,"
                " POSTINGFLAG, REMARK, BROKFLAG, BROKRECAL, TRADENO)"
                " VALUES (nextval('" + c.table("SYSDBSEQUENCE") + "'), $1::date, $2::text, $3::text, $4::text,"
                " $5::text, $6::text, $7::numeric, CASE WHEN $7::numeric < 0 THEN 'S' ELSE 'B' END, $8::numeric,"
                " $9::numeric, $10::numeric, $11::numeric, $12::numeric, $13::text, $14::text, $15::text, $16::text,"
                " $17::text, $18::text, 4711) RETURNING ROW_ID, TRN_SLNO",
            {r.day.toString(Qt::ISODate), r.exchange, r.client, r.instrument, r.symbol, r.contract, qtext(r.qty),
             qtext(r.price), qtext(r.netPrice), qtext(r.multiplier), qtext(r.trnBrok), qtext(r.brokRound),
             r.brokType, r.status, r.posting, r.remark, r.brokFlag, r.brokRecal});
        r.rowId = got->text(0).toLongLong();
        r.serial = got->text(1).toLongLong();
    }
    return rows;
}

// -- The expected figures, from the rules --

bool openStatus(const BookRow& r) { return !r.status.isEmpty() && r.status != "BF" && r.status != "CF"; }
// The rows a run resets and prices: the run's exchange and day, an open status, not billed (a posting flag).
bool recalculable(const BookRow& r) { return r.exchange == kMcx && r.day == kTheDay && openStatus(r) && r.posting.isEmpty(); }

int decimalsAtLeastTwo(const Settings* s) { return s && s->decimals && *s->decimals > 2 ? *s->decimals : 2; }
Q orZero(const std::optional<Q>& v) { return v.value_or(Q(0)); }
Q percentOf(const Q& price, const Q& rate) { return price * rate / Q(100); }
// An empty method is "Charge" wherever the firm reads one for the brokerage run.
QString methodRead(const Settings& s) { return s.method.isEmpty() ? QString("Charge") : s.method; }

const SlabSpec* slabWhere(const World& w, const std::function<bool(const SlabSpec&)>& fits,
                          const std::function<bool(const SlabSpec&, const SlabSpec&)>& better) {
    const SlabSpec* best = nullptr;
    for (const SlabSpec& s : w.slabs)
        if (s.validOn(kTheDay) && fits(s) && (!best || better(s, *best))) best = &s;
    return best;
}

// Per-trade engine: the client's slab for the symbol, for every symbol, then those of "COMMON"; at a level a
// "Unit" slab before a "Value" one, also of a client's two slabs for the symbol, at its rate a lot.
const SlabSpec* perTradeSlab(const World& w, const BookRow& r) {
    // Of two rows of one basis (other instrument types) the latest stored.
    const auto unitFirst = [](const SlabSpec& a, const SlabSpec& b) {
        return a.basis != b.basis ? a.basis == "Unit" : a.rowId > b.rowId;
    };
    const std::vector<std::pair<QString, bool>> levels{{r.client, true}, {r.client, false}, {"COMMON", true}, {"COMMON", false}};
    for (const auto& [owner, forSymbol] : levels) {
        const SlabSpec* s = slabWhere(
            w,
            [&](const SlabSpec& s) {
                return s.kind == "NN" && s.client == owner && (forSymbol ? s.symbol == r.symbol : s.symbol.isEmpty()) &&
                       (!forSymbol || s.basis == "Value" || s.basis == "Unit");
            },
            unitFirst);
        if (s) return s;
    }
    return nullptr;
}

void perTrade(const World& w, BookRow& r) {
    const Settings* settings = w.settingsOf(r.client);
    const SlabSpec* slab = perTradeSlab(w, r);
    Q rate;
    bool unit = false;
    if (slab) {
        if (slab->basis == "Value") {
            const Q p = handed(percentOf(r.price, orZero(slab->fixedBrok)));
            rate = slab->fixMin && p < *slab->fixMin ? *slab->fixMin : p;
            r.brokType = "V";
        } else {
            unit = true;
            rate = handed(orZero(slab->fixMin) / w.lotOf(r.contract));
            r.brokType = "U";
        }
        r.brokRecal = "Y";
    }
    const int d = decimalsAtLeastTwo(settings);
    r.brokRound = evenRound(rate, d);
    if (!settings) return;
    const QString method = methodRead(*settings);
    const Q q = absOf(r.qty);
    if (unit) {
        if (method == "Charge") r.trnBrok = evenRound(q * dbRound(rate, d), 2);
        else if (method == "Pay") r.trnBrok = handed(-(q * dbRound(rate, 2)));
        else if (method == "Ignore") r.trnBrok = Q(0);
        else return;
        r.netPrice = r.price;
        return;
    }
    const Q x = dbRound(rate, d);
    if (method == "Charge") {
        r.trnBrok = evenRound(q * x * r.multiplier, 2);
        r.netPrice = evenRound(r.sale() ? r.price - x : r.price + x, 2);
    } else if (method == "Pay") {
        r.trnBrok = dbRound(-(q * x * r.multiplier), 2);
        r.netPrice = evenRound(r.sale() ? r.price + x : r.price - x, 2);
    } else if (method == "Ignore") {
        r.trnBrok = Q(0);
    }
}

// Set-based engine for one client's day: the symbols with a row flagged "NN" of a contract in the master, each
// from the client's slab for the symbol, for every symbol, then those of "ZZZZZZ", the highest row id winning.
void byLot(const World& w, std::vector<BookRow*>& dayRows) {
    std::vector<QString> symbols;
    for (const BookRow* r : dayRows)
        if (recalculable(*r) && r->brokFlag == "NN" && !r->symbol.isEmpty() && w.inMaster(r->contract) &&
            std::find(symbols.begin(), symbols.end(), r->symbol) == symbols.end())
            symbols.push_back(r->symbol);
    if (dayRows.empty()) return;
    const QString client = dayRows.front()->client;
    const Settings* settings = w.settingsOf(client);
    if (!settings) return;  // no decimals and method to price by: the rows stay unpriced
    for (const QString& symbol : symbols) {
        const SlabSpec* slab = nullptr;
        for (const auto& [owner, forSymbol] : std::vector<std::pair<QString, bool>>{
                 {client, true}, {client, false}, {"ZZZZZZ", true}, {"ZZZZZZ", false}}) {
            slab = slabWhere(
                w,
                [&](const SlabSpec& s) {
                    return s.kind == "NN" && s.client == owner && (forSymbol ? s.symbol == symbol : s.symbol.isEmpty());
                },
                [](const SlabSpec& a, const SlabSpec& b) { return a.rowId > b.rowId; });
            if (slab) break;
        }
        if (!slab) continue;
        const QString basis = slab->basis.isEmpty() ? QString("Value") : slab->basis;
        const Q pct = orZero(slab->fixedBrok), min = orZero(slab->fixMin);
        const int d = settings->decimals.value_or(2);
        for (BookRow* r : dayRows) {
            if (!recalculable(*r) || !r->brokRecal.isEmpty() || r->symbol != symbol) continue;
            Q b, amount;
            if (basis == "Value") {
                const Q p = percentOf(r->price, pct);
                b = p > min ? sqlRound(p, d) : min;
                amount = sqlRound(absOf(r->qty) * b * r->multiplier, 2);
            } else {
                // Each contract at its own lot, also where a symbol's contracts have different lots.
                b = handed(min / w.lotOf(r->contract));
                amount = sqlRound(absOf(r->qty) * b, 2);
            }
            r->brokRound = b;
            if (settings->method == "Ignore") {  // no brokerage for a client on Ignore, whichever engine prices it
                r->netPrice = r->price;
                r->trnBrok = Q(0);
            } else if (settings->method == "Pay") {
                r->netPrice = sqlRound(r->sale() ? r->price + b : r->price - b, 2);
                r->trnBrok = -amount;
            } else {
                r->netPrice = sqlRound(r->sale() ? r->price - b : r->price + b, 2);
                r->trnBrok = amount;
            }
            r->brokRecal = "Y";
            r->brokType = basis.left(1);
        }
    }
}

// Same-day engine: the contract's rows flagged "SD" from the client's own same-day slabs for every instrument.
void sameDay(const World& w, const QString& contract, std::vector<BookRow*>& dayRows) {
    for (BookRow* r : dayRows) {
        if (!recalculable(*r) || r->brokFlag != "SD" || r->contract != contract) continue;
        const Settings* settings = w.settingsOf(r->client);
        const SlabSpec* slab = nullptr;
        for (const auto& [forSymbol, instrument] :
             std::vector<std::pair<bool, QString>>{{true, "AllTyp"}, {false, "AllTyp"}, {false, "All Type"}}) {
            slab = slabWhere(
                w,
                [&](const SlabSpec& s) {
                    return s.kind == "SD" && s.client == r->client && s.instrument == instrument &&
                           (forSymbol ? s.symbol == r->symbol : s.symbol.isEmpty());
                },
                [](const SlabSpec& a, const SlabSpec& b) { return a.rowId > b.rowId; });
            if (slab) break;
        }
        const bool buy = r->qty > Q(0);
        Q b;
        bool unit = false, minimum = false;
        if (slab) {
            const QString basis = slab->basis.isEmpty() ? QString("Value") : slab->basis;
            if (basis == "Value") {
                const Q pct = buy ? orZero(slab->fixedBrok) : orZero(slab->sale);
                if (!pct.isZero()) {
                    b = handed(percentOf(r->price, pct));
                    if (b < orZero(slab->fixMin)) {
                        b = orZero(slab->fixMin);
                        minimum = true;
                    }
                }
            } else {
                b = handed((buy ? orZero(slab->fixMin) : orZero(slab->sale)) / w.lotOf(r->contract));
                unit = true;
            }
        }
        int d = 9;
        if (unit || minimum) {
            r->brokRound = b;
        } else {
            d = decimalsAtLeastTwo(settings);
            r->brokRound = evenRound(b, d);
        }
        r->brokRecal = "Y";
        if (!settings) continue;
        const QString method = methodRead(*settings);
        const Q x = dbRound(b, d);
        const Q q = absOf(r->qty);
        const Q amount = dbRound(unit ? q * x : r->multiplier * q * x, 2);
        if (method == "N" || method == "Ignore") {
            r->trnBrok = Q(0);
            r->netPrice = r->price;
        } else if (method == "Charge") {
            r->trnBrok = amount;
            r->netPrice = unit ? r->price : handed(r->sale() ? r->price - x : r->price + x);
        } else if (method == "Pay") {
            r->trnBrok = -amount;
            r->netPrice = unit ? r->price : handed(r->sale() ? r->price + x : r->price - x);
        }
    }
}

// Same-day flags of one trade group; a row cut where the match ends adds its rest to `added`.
void flagSameDay(std::vector<BookRow*> group, std::vector<BookRow>& added) {
    std::stable_sort(group.begin(), group.end(), [](const BookRow* a, const BookRow* b) { return a->serial < b->serial; });
    std::vector<BookRow*> buys, sales;
    Q bought, sold;
    for (BookRow* r : group) {
        if (r->qty > Q(0)) {
            buys.push_back(r);
            bought = bought + r->qty;
        } else if (r->qty.negative()) {
            sales.push_back(r);
            sold = sold - r->qty;
        }
    }
    if (bought == sold) {
        for (BookRow* r : group) r->brokFlag = "SD";
        return;
    }
    if (bought.isZero() || sold.isZero()) return;
    const bool moreBought = bought > sold;
    const Q matched = moreBought ? sold : bought;
    for (BookRow* r : moreBought ? sales : buys) r->brokFlag = "SD";
    Q running;
    for (BookRow* r : moreBought ? buys : sales) {
        running = running + absOf(r->qty);
        r->brokFlag = "SD";
        if (running < matched) continue;
        if (running > matched) {
            const Q over = running - matched;
            const Q kept = absOf(r->qty) - over;
            r->qty = moreBought ? kept : -kept;
            // The copied columns; no type, the new serial, "NN", calculated. The cut row's "no brokerage" mark
            // stays with its rest.
            BookRow n = *r;
            n.rowId = 0;
            n.serial = 0;
            n.qty = moreBought ? over : -over;
            n.brokType.clear();
            n.brokFlag = "NN";
            n.brokRecal = "Y";
            n.cutFrom = r->rowId;
            added.push_back(n);
        }
        break;
    }
    for (BookRow* r : moreBought ? buys : sales)
        if (r->brokFlag.isEmpty()) r->brokFlag = "NN";
}

std::map<std::pair<QDate, QString>, std::vector<BookRow*>> clientDays(std::vector<BookRow>& rows) {
    std::map<std::pair<QDate, QString>, std::vector<BookRow*>> days;
    for (BookRow& r : rows)
        if (recalculable(r)) days[{r.day, r.client}].push_back(&r);
    return days;
}

bool zeroSlab(const World& w, const QString& client) {
    return slabWhere(
               w,
               [&](const SlabSpec& s) {
                   return s.kind == "NN" && s.client == client && s.symbol.isEmpty() && orZero(s.fixedBrok).isZero() &&
                          orZero(s.fixMin).isZero();
               },
               [](const SlabSpec&, const SlabSpec&) { return false; }) != nullptr;
}

// The normal pass, of one client and one symbol where given: the reset and the days to price take the rows of
// that symbol, each day is then priced whole.
void expectNormalPass(const World& w, std::vector<BookRow>& rows, bool newSystem, const QString& onlyClient = {},
                      const QString& onlySymbol = {}) {
    const Settings* clearing = w.settingsOf(w.clearing);
    const bool clearingPriced = clearing && clearing->method == "Pay";
    const auto selected = [&](const BookRow& r) {
        return recalculable(r) && (onlyClient.isEmpty() || r.client == onlyClient) &&
               (onlySymbol.isEmpty() || r.symbol == onlySymbol);
    };
    std::set<std::pair<QDate, QString>> toPrice;
    for (BookRow& r : rows) {
        if (!selected(r)) continue;
        r.brokFlag = "NN";
        r.brokRecal.clear();
        toPrice.insert({r.day, r.client});
    }
    bool perTradeRan = false;
    for (auto& [key, dayRows] : clientDays(rows)) {
        const QString& client = key.second;
        if (!toPrice.count(key)) continue;
        if (client.isEmpty() || (client == w.clearing && !clearingPriced) || w.onLotScheme(client, key.first)) continue;
        if (zeroSlab(w, client)) {
            for (BookRow* r : dayRows) {
                r->trnBrok = Q(0);
                r->brokRecal = "Y";
                r->netPrice = r->price;
            }
        } else if (newSystem) {
            byLot(w, dayRows);
        } else {
            for (BookRow* r : dayRows) perTrade(w, *r);
            perTradeRan = true;
        }
    }
    // After each client's day the per-trade engine clears the day's "no brokerage" remarks, of every client.
    if (perTradeRan)
        for (BookRow& r : rows)
            if (recalculable(r) && r.remark == "N") r.trnBrok = Q(0);
}

void expectSameDayPass(const World& w, std::vector<BookRow>& rows, const QString& onlyClient = {}) {
    QSet<QString> clients;
    for (const SlabSpec& s : w.slabs)
        if (s.kind == "SD" && (onlyClient.isEmpty() || s.client == onlyClient)) clients.insert(s.client);
    // The split rows are added without moving the others.
    if (rows.capacity() < rows.size() * 2) rows.reserve(rows.size() * 2);
    std::map<std::tuple<QString, QDate, QString>, std::vector<BookRow*>> groups;
    std::map<std::pair<QDate, QString>, std::vector<BookRow*>> days;
    for (BookRow& r : rows) {
        if (!recalculable(r) || !clients.contains(r.client)) continue;
        groups[{r.client, r.day, r.contract}].push_back(&r);
        days[{r.day, r.client}].push_back(&r);
    }
    for (auto& [key, group] : groups) {
        const auto& [client, day, contract] = key;
        std::vector<BookRow> added;
        flagSameDay(group, added);
        std::vector<BookRow*>& dayRows = days[{day, client}];
        for (const BookRow& n : added) {
            rows.push_back(n);
            group.push_back(&rows.back());
            dayRows.push_back(&rows.back());
        }
        for (BookRow* r : group) {
            r->trnBrok = Q(0);
            r->brokRound = Q(0);
            r->brokRecal.clear();
        }
        byLot(w, dayRows);
        sameDay(w, contract, dayRows);
    }
}

// Billed rows stay as billed, here as in every other run.
void expectLotRun(const World& w, std::vector<BookRow>& rows) {
    for (BookRow& r : rows) {
        if (!recalculable(r) || !w.onLotScheme(r.client, r.day) || !w.inMaster(r.contract)) continue;
        std::optional<Q> amount;
        if (w.lotAmount.contains(r.client)) amount = w.lotAmount.value(r.client);
        else if (w.defaultLotRow) amount = w.defaultLotAmount;
        const Q a = absOf(r.qty) / w.lotOf(r.contract) * orZero(amount);
        const Settings* s = w.settingsOf(r.client);
        // What the firm pays a "Pay" client is stored negative, as every other engine stores it.
        r.trnBrok = s && s->method == "Pay" ? -a : a;
        r.brokRecal = "Y";
    }
}

// Close-out brokerage: the client's closed-out rows of the day at the expiry rate of its unit slabs.
void expectCloseOut(const World& w, std::vector<BookRow>& rows) {
    for (BookRow& r : rows) {
        if (r.exchange != kMcx || r.day != kTheDay || r.status != "CL" || r.client.isEmpty()) continue;
        const Settings* settings = w.settingsOf(r.client);
        const SlabSpec* slab = nullptr;
        for (bool forSymbol : {true, false}) {
            slab = slabWhere(
                w,
                [&](const SlabSpec& s) {
                    return s.kind == "NN" && s.basis == "Unit" && s.client == r.client &&
                           (forSymbol ? s.symbol == r.symbol : s.symbol.isEmpty());
                },
                [](const SlabSpec& a, const SlabSpec& b) { return a.rowId > b.rowId; });
            if (slab) break;
        }
        const Q rate = slab ? orZero(slab->expiry) : Q(0);
        const int d = decimalsAtLeastTwo(settings);
        r.brokRound = evenRound(rate, d);
        if (!settings) continue;
        const Q x = dbRound(rate, d);
        const Q q = absOf(r.qty);
        if (settings->method == "Pay") {
            r.trnBrok = dbRound(-(q * x), 2);
            r.netPrice = evenRound(r.sale() ? r.price + x : r.price - x, 2);
        } else if (settings->method == "Charge") {
            r.trnBrok = evenRound(q * x, 2);
            r.netPrice = evenRound(r.sale() ? r.price - x : r.price + x, 2);
        } else if (settings->method == "Ignore") {
            r.trnBrok = Q(0);
        }
    }
}

// -- Comparing --

std::optional<Q> storedAt(const std::optional<Q>& v, int scale) {
    return v ? std::optional<Q>(sqlRound(*v, scale)) : std::nullopt;
}

std::string describe(const BookRow& r) {
    std::ostringstream o;
    o << "row " << r.rowId << " (serial " << r.serial << (r.cutFrom ? ", cut from " + std::to_string(r.cutFrom) : "")
      << ") " << r.client.toStdString() << " " << r.contract.toStdString() << " " << r.day.toString(Qt::ISODate).toStdString()
      << " " << r.exchange.toStdString() << " status " << r.status.toStdString() << " posting '"
      << r.posting.toStdString() << "' remark '" << r.remark.toStdString() << "' qty " << text(r.qty) << " price "
      << text(r.price) << " multiplier " << text(r.multiplier);
    return o.str();
}

// Every row of the book against the expected rows; the rows a split added are found by the row they were cut
// from: a later serial of the same client, contract and day.
void compare(TestCompany& c, const char* run, const World& w, const std::vector<BookRow>& inserted,
             const std::vector<BookRow>& expected) {
    SCOPED_TRACE(std::string(run) + ", seed " + std::to_string(w.seed));
    const auto got = c.db().rows(
        "SELECT ROW_ID, TRN_SLNO, CLIENTCODE, SECURITYNAME, TRADE_DATE, TRN_QTY, TRN_BROK, NETPRICE, BROKROUND,"
        " BROKTYPE, BROKRECAL, BROKFLAG FROM " + c.table("COTRNMAST") + " ORDER BY TRN_SLNO");
    std::map<long long, const BookRow*> byId;
    std::vector<const BookRow*> newRows;
    for (const BookRow& r : expected) {
        if (r.isNew()) newRows.push_back(&r);
        else byId[r.rowId] = &r;
    }
    const auto opt = [](const QString& t) { return t.isEmpty() ? std::optional<Q>() : std::optional<Q>(Q::parse(t)); };
    size_t matchedNew = 0;
    for (const auto& g : got) {
        const long long id = g.text(0).toLongLong();
        const BookRow* e = nullptr;
        if (byId.count(id)) {
            e = byId[id];
        } else {
            for (const BookRow* n : newRows)
                if (n->client == g.text(2) && n->contract == g.text(3)) e = n;
            if (!e) {
                ADD_FAILURE() << "a row nobody expected: " << id << " " << g.text(2).toStdString() << " "
                              << g.text(3).toStdString() << " qty " << g.text(5).toStdString();
                continue;
            }
            ++matchedNew;
        }
        // A trade without a price net of brokerage carries its trade price there (the trigger's rule).
        std::optional<Q> net = storedAt(e->netPrice, 4);
        if (!net || net->isZero()) net = e->price;
        const std::vector<std::tuple<const char*, std::string, std::string>> figures{
            {"TRN_QTY", text(opt(g.text(5))), text(storedAt(e->qty, 4))},
            {"TRN_BROK", text(opt(g.text(6))), text(storedAt(e->trnBrok, 4))},
            {"NETPRICE", text(opt(g.text(7))), text(net)},
            {"BROKROUND", text(opt(g.text(8))), text(storedAt(e->brokRound, 9))},
            {"BROKTYPE", g.text(9).toStdString(), e->brokType.toStdString()},
            {"BROKRECAL", g.text(10).toStdString(), e->brokRecal.toStdString()},
            {"BROKFLAG", g.text(11).toStdString(), e->brokFlag.toStdString()},
        };
        for (const auto& [column, stored, want] : figures)
            EXPECT_EQ(stored, want) << run << ", seed " << w.seed << ": " << column << " of " << describe(*e)
                                    << (e->isNew() ? " (a split's new row " + std::to_string(id) + ")" : "");
    }
    EXPECT_EQ(matchedNew, newRows.size()) << run << ", seed " << w.seed << ": rows a split added";
    EXPECT_EQ(got.size(), inserted.size() + newRows.size()) << run << ", seed " << w.seed;
}

void asUser(TestCompany& c) { c.session().LoginUserId = "ADMIN"; }

RecalculationRequest request(BrokeragePass pass, bool newSystem, const QString& client = {}, const QString& symbol = {}) {
    RecalculationRequest r;
    r.exchange = kMcx;
    r.from = r.to = kTheDay;
    r.pass = pass;
    r.newSystem = newSystem;
    r.client = client;
    r.symbol = symbol;
    return r;
}

// Fixed seeds, each day different: between them they hold a tie at every rounding the runs make.
const unsigned kSeeds[] = {1021u, 1037u, 1006u};

TEST(GeneratedDay, EveryFigureOfEachBrokerageRunAsTheRulesWorkItOut) {
    for (unsigned seed : kSeeds) {
        TestCompany c;
        asUser(c);
        World w = generate(seed, false);
        store(c, w);
        storeSlabs(c, w);

        struct Pass {
            BrokeragePass pass;
            bool newSystem;
            QString client{}, symbol{};  // "Selective Client", "Selective Symbol"
        };
        const Pass perTrade{.pass = BrokeragePass::Normal, .newSystem = false},
            newSystem{.pass = BrokeragePass::Normal, .newSystem = true},
            sameDayPass{.pass = BrokeragePass::SameDay, .newSystem = false};
        struct Runs {
            const char* name;
            std::vector<Pass> passes;  // one after the other on the same book
        };
        const std::vector<Runs> runs{
            {"normal pass, per trade", {perTrade}},
            {"normal pass, new system", {newSystem}},
            {"same-day pass", {sameDayPass}},
            {"normal pass, per trade, one client's GOLD",
             {{.pass = BrokeragePass::Normal, .newSystem = false, .client = "C3", .symbol = "GOLD"}}},
            {"normal pass, new system, GOLD", {{.pass = BrokeragePass::Normal, .newSystem = true, .symbol = "GOLD"}}},
            {"same-day pass, one client", {{.pass = BrokeragePass::SameDay, .newSystem = false, .client = "C2"}}},
            {"normal pass, then the same-day pass", {perTrade, sameDayPass}},
            {"same-day pass, then the normal pass", {sameDayPass, perTrade}},
        };
        for (const Runs& run : runs) {
            const std::vector<BookRow> inserted = storeTrades(c, w);
            std::vector<BookRow> expected = inserted;
            expected.reserve(expected.size() * 3);
            for (const Pass& p : run.passes) {
                ASSERT_EQ(RecalculateBrokerage(c.session(), request(p.pass, p.newSystem, p.client, p.symbol)).outcome,
                          RunOutcome::Done);
                if (p.pass == BrokeragePass::Normal) expectNormalPass(w, expected, p.newSystem, p.client, p.symbol);
                else expectSameDayPass(w, expected, p.client);
            }
            compare(c, run.name, w, inserted, expected);
        }

        // The close-out brokerage the posting asks for, client by client, in its transaction.
        {
            const std::vector<BookRow> inserted = storeTrades(c, w);
            QSet<QString> closedOut;
            for (const BookRow& r : inserted)
                if (r.exchange == kMcx && r.day == kTheDay && r.status == "CL" && !r.client.isEmpty()) closedOut.insert(r.client);
            committed(c, [&] {
                for (const QString& client : closedOut) CalcOptionBrokerage(c.session(), "02-05-2024", kMcx, client);
            });
            std::vector<BookRow> expected = inserted;
            expectCloseOut(w, expected);
            compare(c, "close-out brokerage", w, inserted, expected);
        }
    }
}

TEST(GeneratedDay, EveryFigureOfTheLotSchemesRun) {
    for (unsigned seed : kSeeds) {
        TestCompany c;
        asUser(c);
        World w = generate(seed, true);
        store(c, w);
        storeSlabs(c, w);
        const std::vector<BookRow> inserted = storeTrades(c, w);
        const LotOutcome outcome = PriceLotBrokerage(c.session(), {kMcx, kTheDay, kTheDay, {}});
        std::vector<BookRow> expected = inserted;
        expectLotRun(w, expected);
        bool anyOnScheme = false;
        for (const BookRow& r : inserted)
            anyOnScheme = anyOnScheme || (recalculable(r) && w.onLotScheme(r.client, r.day));
        EXPECT_EQ(outcome, anyOnScheme ? LotOutcome::Done : LotOutcome::NothingToPrice) << "seed " << seed;
        compare(c, "lot scheme's run", w, inserted, expected);
    }
}

}  // namespace
}  // namespace tarvex
