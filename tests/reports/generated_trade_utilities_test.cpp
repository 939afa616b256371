// A generated trade book of several days, two exchanges, clients, mirror rows, posted and unposted days, run
// through the trade utilities and checks; every figure they list or every row they leave is compared with what
// the book says it should be, worked out here from the generated rows alone.

#include "billing/delivery_deletion.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/report/report_table.h"
#include "platform/report/paginator.h"
#include "platform/report/report_layout.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "reports/trade_checks.h"
#include "support/seeded_random.h"
#include "support/test_company.h"
#include "support/workstations.h"
#include "trades/trade_utilities.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;
using namespace tarvex::trades;

namespace {

// Seed of the shared book. The tests that need draws of their own use this number plus 1 and plus
// 2, which keeps their choices from disturbing the book.
constexpr unsigned kUtilitiesSeed = 20261221;
// The book's first day; with kDays it spans 3 to 6 June 2024.
const QDate kUtilitiesFirst(2024, 6, 3);
constexpr int kDays = 4;
// The clearing code under which each exchange's mirror rows are booked. Its keys also serve as the
// list of exchanges the tests walk, in key order: MCX, then NCDEX.
const QMap<QString, QString> kClearing{{"MCX", "CLR"}, {"NCDEX", "NCLR"}};

// One row of COTRNMAST. The optional texts keep NULL apart from a stored empty text, since the
// book holds both and the utilities have to treat them alike or apart. A new field needs a place
// in insertLeg and in both snapshots, or a change to it goes unnoticed.
struct UtilityLeg {
    QString exchange;
    QDate day;
    std::optional<QString> client;  // nullopt: NULL
    QString symbol;
    QDate expiry;
    long long tradeNo = 0;
    Decimal qty, price, multiplier, brokRound;
    std::optional<Decimal> brok;
    std::optional<QString> status, userId, posted, impFlag;
    QString name;  // SECURITYNAME
    // Copied into a mirror row as they stand; TMID is not, the mirror leaves it unset.
    Decimal netPrice;
    QString orgClient, branch;
    std::optional<QString> tmid;
    std::optional<Decimal> multi1;  // a currency pair's factor of the day; a mirror leaves it unset
};

// NULL becomes "~", which the snapshot query writes for NULL as well, so NULL and empty stay
// different in a comparison.
QString opt(const std::optional<QString>& t) { return t ? *t : QString("~"); }
QString dec(const Decimal& d) { return d.toExactText(); }
Decimal num(const QString& text) { return Decimal::fromText(text); }
Decimal mul(const Decimal& a, const Decimal& b) { return a * b; }

// A row of the book as the snapshot reads it; the serial is left out (a mirror's comes from the sequence).
QString snapshotOf(const UtilityLeg& l) {
    // The order of the fields has to be that of the snapshot query, as the two are compared as
    // whole texts. Numbers go out without trailing zeros to agree with trim_scale there. The order
    // number is not kept in the leg; insertLeg derives it the same way, ten times the trade
    // number.
    return QStringList{l.exchange, l.day.toString(Qt::ISODate), opt(l.client), QString::number(l.tradeNo), l.symbol,
                       l.expiry.toString(Qt::ISODate), dec(l.qty), dec(l.price), dec(l.multiplier),
                       l.brok ? dec(*l.brok) : "~", dec(l.brokRound), opt(l.status), opt(l.posted), opt(l.impFlag),
                       opt(l.userId), l.name, dec(l.netPrice), l.orgClient, l.branch, opt(l.tmid),
                       QString::number(l.tradeNo * 10), l.multi1 ? dec(*l.multi1) : "~"}
        .join('|');
}

// A missing or empty status counts as a trade; only BF, CF and CL do not.
bool isTrade(const UtilityLeg& l) { return !(l.status && QStringList{"BF", "CF", "CL"}.contains(*l.status)); }
bool blank(const std::optional<QString>& t) { return !t || t->isEmpty(); }

// Prices about the places the book keeps: whole, half and the last place on either side of a boundary; zero and
// below zero where a spread or a settlement may go.
Decimal genPrice(SeededRandom& r) {
    static const std::vector<QString> fractions{"0", "0.5", "0.0001", "0.9999", "0.005", "0.0049", "0.25"};
    const int whole = r.chance(8) ? -r.pick(0, 40) : r.pick(0, 6000);
    // The zero price is decided after the whole part was drawn, so both draws are spent either
    // way. Without a zero, 40 with 0.0049 gives 40.0049 and -40 with it gives -40.0049.
    if (r.chance(4)) return Decimal();
    const Decimal f = num(r.among(fractions));
    return whole < 0 ? Decimal::fromInteger(whole) - f : Decimal::fromInteger(whole) + f;
}

// The legs stand in the order they were made, a mirror directly behind its trade. The tests copy
// them and carry their expected changes out on the copy.
struct GeneratedBook {
    std::vector<UtilityLeg> legs;
    // Days posted whole, per exchange; one more day holds a single posted row among unposted ones.
    QMap<QString, QList<QDate>> postedDays;
};

// Makes the same book from the same seed for each test. The steps build on one another: the status
// has to be final before the mirror is decided, and the flags have to be set before the mirror is
// copied.
GeneratedBook generate(unsigned seed) {
    SeededRandom r(seed);
    GeneratedBook book;
    // ZZ9 has no row in PARTYMST, and the empty text is a client code stored empty, which differs
    // from the NULL drawn further down.
    const std::vector<QString> clients{"A1", "B2", "C3", "ZZ9", ""};
    const std::vector<QString> symbols{"GOLD", "SILVER", "CRUDE"};
    const std::vector<QDate> expiries{QDate(2024, 7, 5), QDate(2024, 8, 5)};
    const std::vector<QString> statuses{"11", "11", "11", "11", "AS", "EX", "BF", "CF", "CL", ""};
    const std::vector<QString> users{"U1", "U2", "U3"};
    const std::vector<QString> multipliers{"1", "10", "100", "0.5", "0.25"};
    long long tradeNo = 1000;
    // MCX has 3 June posted whole, NCDEX 5 June. Tests that need a day free of posted rows rely on
    // this, as 4 June is on both exchanges.
    book.postedDays["MCX"] = {kUtilitiesFirst};
    book.postedDays["NCDEX"] = {kUtilitiesFirst.addDays(2)};
    for (const QString& exchange : {QString("MCX"), QString("NCDEX")})
        for (int d = 0; d < kDays; ++d) {
            const QDate day = kUtilitiesFirst.addDays(d);
            const bool posted = book.postedDays[exchange].contains(day);
            // The last day of MCX holds one posted row among its unposted ones.
            const bool onePosted = exchange == "MCX" && d == kDays - 1;
            const int trades = r.pick(15, 30);
            for (int t = 0; t < trades; ++t) {
                UtilityLeg l;
                l.exchange = exchange;
                l.day = day;
                const QString client = r.among(clients);
                // The drawn code still goes into the originating client below, so a row with NULL
                // as client may carry ORGA1 there.
                l.client = r.chance(6) ? std::nullopt : std::optional<QString>(client);
                l.symbol = r.among(symbols);
                l.expiry = r.among(expiries);
                l.name = "FUTCOM" + l.symbol + l.expiry.toString("ddMMMyyyy").toUpper();
                l.tradeNo = ++tradeNo;
                const int lots = r.chance(5) ? 0 : r.pick(1, 25);
                l.qty = Decimal::fromInteger(r.chance(50) ? lots : -lots);
                // The half is added whatever the sign: -3 becomes -2.5 and an empty quantity
                // becomes 0.5.
                if (r.chance(10)) l.qty += num("0.5");
                l.price = genPrice(r);
                // Kept mostly apart from the trade price, so that a mirror copying the wrong one
                // of the two would show in the snapshot.
                l.netPrice = l.price + num(r.among(std::vector<QString>{"0", "0.05", "-0.0001", "1.5"}));
                l.orgClient = "ORG" + client;
                l.branch = "BR" + QString::number(r.pick(1, 3));
                if (r.chance(10)) l.multi1 = num(r.chance(50) ? "89.6" : "1.0725");
                l.tmid = r.chance(70) ? std::optional<QString>("TM" + QString::number(r.pick(1, 2))) : std::nullopt;
                l.multiplier = num(r.among(multipliers));
                l.brokRound = num(r.chance(50) ? "0" : "0.05");
                // One draw of ten decides the brokerage: 0 leaves it NULL, 1 and 2 make it zero, 3
                // makes it 0.01 and the rest 2.5. NULL and zero both count as no brokerage, while
                // 0.01 just does not.
                const int b = r.pick(0, 9);
                l.brok = b == 0 ? std::nullopt : b <= 2 ? std::optional(Decimal()) : b == 3 ? std::optional(num("0.01"))
                                                                                       : std::optional(num("2.5"));
                const QString status = r.among(statuses);
                // An empty status is turned into NULL about as often as it stays empty. The next
                // line also takes the status from some rows that had one, and a BF row that loses
                // it counts as a trade from then on.
                l.status = status.isEmpty() && r.chance(50) ? std::nullopt : std::optional<QString>(status);
                if (!status.isEmpty() && r.chance(5)) l.status = std::nullopt;
                l.userId = r.chance(5) ? std::nullopt : std::optional<QString>(r.among(users));
                // On a day not posted whole the flag may be N, empty or NULL. Only Y makes a row
                // posted, yet N is not blank, so the reverse sauda expects to pass such a row
                // over.
                if (posted || (onePosted && t == 0)) l.posted = QString("Y");
                else if (r.chance(15)) l.posted = QString(r.chance(50) ? "N" : "");
                // Most trades came with their mirror; the rest wait for the reverse sauda.
                const bool mirrored = isTrade(l) && r.chance(70);
                // The flag says the trade already has its mirror. Without one it stays NULL or
                // empty, and both mean the same to the reverse sauda.
                if (mirrored) l.impFlag = QString("Y");
                else if (r.chance(30)) l.impFlag = QString("");
                book.legs.push_back(l);
                if (mirrored) {
                    // Taken after the flags are set, so the mirror shares its trade's number,
                    // user, posting flag, TMID and day factor. The mirrors the reverse sauda
                    // writes differ: they carry no posting flag, TMID or factor.
                    UtilityLeg m = l;
                    m.client = kClearing[exchange];
                    m.qty = -l.qty;
                    m.brok = Decimal();
                    // Now and then a mirror a paisa or a last place off its trade's price.
                    if (r.chance(6)) m.price = l.price + num(r.chance(50) ? "0.01" : "-0.0001");
                    book.legs.push_back(m);
                }
            }
        }
    return book;
}

// An empty text is bound as NULL; a text stored empty, as some trade files leave it, goes in as a marker.
QVariant bound(const std::optional<QString>& t) {
    // The marker only works where the statement unwraps it with stored(); elsewhere it would be
    // saved as it is. TMID is inserted without that step because the generator never leaves it
    // empty.
    if (!t) return QVariant();
    return t->isEmpty() ? QVariant(QString("<empty>")) : QVariant(*t);
}

// For n = 3 this gives CASE WHEN $3::text = '<empty>' THEN '' ELSE $3::text END. A NULL parameter
// does not equal the marker and so comes out of the ELSE branch as NULL.
QString stored(int n) {
    const QString p = "$" + QString::number(n) + "::text";
    return "CASE WHEN " + p + " = '<empty>' THEN '' ELSE " + p + " END";
}

// Writes one leg, its serial drawn from the company's own sequence, whose name goes in as $19. The
// parameters are numbered by their place in the list at the end, not by column, so a new value
// belongs at the end of that list with the next number.
void insertLeg(TestCompany& c, const UtilityLeg& l) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRADENO, TRN_QTY,"
                    " TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, BROKROUND, TRADESTATUS, POSTINGFLAG, IMP_FLAG, USERID,"
                    " INSTRUMENT_TYPE, ORDERNO, ORGCLIENTID, TRADE_TIME, OPTIONTYPE, STRIKEPRICE, BRANCHID, TMID, MULTI1)"
                    " VALUES (nextval($19::regclass), $1::date, $2::text, " + stored(3) + ", $4::text, $5::date, $6::text,"
                    " $7::numeric, $8::numeric, $9::numeric, $22::numeric, $10::numeric, $11::numeric, $12::numeric, " +
                    stored(13) + ", " + stored(14) + ", " + stored(15) + ", " + stored(16) +
                    ", 'FUTCOM', $17::numeric, $18::text, '10:00:00', 'XX', 0, $20::text, $21::text, $23::numeric)",
                {l.day, l.exchange, bound(l.client), l.symbol, l.expiry, l.name, l.tradeNo, dec(l.qty),
                 dec(l.price), dec(l.multiplier), l.brok ? QVariant(dec(*l.brok)) : QVariant(), dec(l.brokRound),
                 bound(l.status), bound(l.posted), bound(l.impFlag), bound(l.userId), l.tradeNo * 10,
                 l.orgClient, c.table("SYSDBSEQUENCE"), l.branch, bound(l.tmid), dec(l.netPrice),
                 l.multi1 ? QVariant(dec(*l.multi1)) : QVariant()});
}

// Each test gets a fixture, a company and a freshly loaded book of its own, so what one test
// deletes or rewrites does not reach another.
struct GeneratedTradeUtilities : ::testing::Test {
    TestCompany c;
    GeneratedBook book;
    void SetUp() override {
        c.session().LoginUserId = "ADMIN";
        for (const QString& exchange : kClearing.keys()) {
            const QString clearing = kClearing[exchange];
            // Updates the exchange's row if there is one and adds it otherwise. The lock date is
            // cleared, so a day is locked only where a test sets the date itself.
            if (c.db().execAffected("UPDATE " + c.table("PARA") + " SET COMCMID = $2::text, DATABLOCKDATE = NULL"
                                    " WHERE EXCHANGE = $1::text", {exchange, clearing}) == 0)
                c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, COMCMID) VALUES ($1::text,"
                            " $2::text, $3::text)", {exchange, c.session().CompanyName, clearing});
        }
        // The two clearing codes are parties as well, ZZ9 is not. The name is the code behind
        // "Name ", which the list of trades without brokerage is expected to show.
        for (const char* code : {"A1", "B2", "C3", "CLR", "NCLR"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, 'Name ' || $1::text)",
                        {code});
        book = generate(kUtilitiesSeed);
        for (const UtilityLeg& l : book.legs) insertLeg(c, l);
    }
    QStringList snapshot() {
        QStringList out;
        // concat_ws leaves out a NULL argument together with its separator, which would shift the
        // fields behind it; the columns that may be NULL are therefore turned into "~" first.
        for (const Row& r : c.db().rows(
                 "SELECT concat_ws('|', EXCHANGE, TRADE_DATE, COALESCE(CLIENTCODE, '~'), TRADENO, SYMBOL, EXPIRYDATE,"
                 " trim_scale(TRN_QTY), trim_scale(TRADEPRICE), trim_scale(MULTIPLIER), COALESCE(trim_scale(TRN_BROK)::text,"
                 " '~'), trim_scale(BROKROUND), COALESCE(TRADESTATUS, '~'), COALESCE(POSTINGFLAG, '~'),"
                 " COALESCE(IMP_FLAG, '~'), COALESCE(USERID, '~'), SECURITYNAME, trim_scale(NETPRICE), ORGCLIENTID,"
                 " BRANCHID, COALESCE(TMID, '~'), ORDERNO, COALESCE(trim_scale(MULTI1)::text, '~')) FROM " + c.table("COTRNMAST")))
            out << r.text(0);
        // The query sets no order, so both snapshots are sorted before they are compared.
        out.sort();
        return out;
    }
    static QStringList snapshotOf(const std::vector<UtilityLeg>& legs) {
        QStringList out;
        // The leading colons are needed: inside the class the plain name finds this member instead
        // of the function for a single leg.
        for (const UtilityLeg& l : legs) out << ::snapshotOf(l);
        out.sort();
        return out;
    }
    // Answers every question a utility asks with yes, so a deletion runs on without a user.
    static AskYesNo yes() {
        return [](const QString&, const QString&) { return true; };
    }
};

std::string seedNote() { return "seed " + std::to_string(kUtilitiesSeed); }

// A list as rows of cells, numbers compared as numbers: "10.0000" is 10.
QString cellsOf(QStringList cells, const std::vector<int>& numeric) {
    // Only the columns named here are normalised, and an empty cell stays empty, so a missing
    // figure is not taken for zero.
    for (int i : numeric)
        if (!cells[i].isEmpty()) cells[i] = dec(num(cells[i]));
    return cells.join('|');
}

QStringList listed(const CheckRows& rows, const std::vector<int>& numeric) {
    QStringList out;
    for (const QStringList& r : rows) out << cellsOf(r, numeric);
    out.sort();
    return out;
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Gives 03-jun-2024. The month is lowered by itself and put back between the other two parts.
QString monText(const QDate& d) { return d.toString("dd-") + d.toString("MMM").toLower() + d.toString("-yyyy"); }

// Where two lists part, the first row each has that the other has not.
void expectSameRows(const QStringList& got, const QStringList& want, const std::string& what) {
    // Compares content and order, so callers sort both sides unless the order itself is under
    // test. The lists of differences look only at whether a row occurs: one listed twice instead
    // of once appears in neither, just in the two counts.
    if (got == want) return;
    QStringList onlyGot, onlyWant;
    for (const QString& g : got) if (!want.contains(g)) onlyGot << g;
    for (const QString& w : want) if (!got.contains(w)) onlyWant << w;
    ADD_FAILURE() << what << " (" << seedNote() << "): " << got.size() << " rows, expected " << want.size()
                  << "\n  listed, not expected: " << onlyGot.mid(0, 5).join("\n    ").toStdString()
                  << "\n  expected, not listed: " << onlyWant.mid(0, 5).join("\n    ").toStdString();
}

// Every unbalanced group of every level, at every day, symbol and trade number of the book.
TEST_F(GeneratedTradeUtilities, TheReconciliationListsEveryGroupWhoseQuantityTimesPriceIsNotZero) {
    for (const QString& exchange : kClearing.keys()) {
        // A range inside the book: its first and last days are in.
        const QDate from = kUtilitiesFirst.addDays(1), to = kUtilitiesFirst.addDays(kDays - 1);
        // Only this sum is limited to the period, because the other levels are asked for one day
        // at a time and cover the whole book.
        QMap<QDate, Decimal> perDay;
        // The text beside the day in the outer key is the exchange here but the symbol in the next
        // map.
        QMap<QPair<QDate, QString>, QMap<QPair<QString, QDate>, Decimal>> perSymbol;  // day -> symbol/expiry
        QMap<QPair<QDate, QString>, QMap<QPair<long long, QDate>, Decimal>> perTradeNo;
        QMap<QPair<QDate, QString>, QStringList> rowsOfSymbol;
        for (const UtilityLeg& l : book.legs) {
            if (l.exchange != exchange) continue;
            // Signed quantity times price, with no multiplier and no filter on status. A trade of
            // 10 at 100 gives 1000 and its mirror -1000, so a pair cancels; a trade without a
            // mirror leaves its whole value.
            const Decimal v = mul(l.qty, l.price);
            if (l.day >= from && l.day <= to) perDay[l.day] += v;
            perSymbol[{l.day, exchange}][{l.symbol, l.expiry}] += v;
            perTradeNo[{l.day, l.symbol}][{l.tradeNo, l.expiry}] += v;
            rowsOfSymbol[{l.day, l.symbol}] << QStringList{monText(l.day), QString::number(l.tradeNo), dec(l.qty),
                                                           dec(l.price), l.expiry.toString("dd-MM-yyyy")}.join('|');
        }
        QStringList want;
        // Groups that sum to exactly zero are balanced and must not be listed. The sums are exact
        // decimals, so no tolerance is needed.
        for (auto it = perDay.cbegin(); it != perDay.cend(); ++it)
            if (!it.value().isZero()) want << monText(it.key()) + "|" + dec(it.value());
        expectSameRows(listed(UnbalancedDates(c.session(), exchange, from, to), {1}), sorted(want),
                       ("unbalanced dates of " + exchange).toStdString());
        for (int d = 0; d < kDays; ++d) {
            const QDate day = kUtilitiesFirst.addDays(d);
            want.clear();
            // A day without rows gives an empty map, and the utility is then expected to list
            // nothing.
            const auto symbols = perSymbol.value({day, exchange});
            for (auto it = symbols.cbegin(); it != symbols.cend(); ++it)
                if (!it.value().isZero())
                    want << QStringList{monText(day), it.key().first, it.key().second.toString("dd-MM-yyyy"),
                                        dec(it.value())}.join('|');
            expectSameRows(listed(UnbalancedSymbols(c.session(), exchange, day), {3}), sorted(want),
                           ("unbalanced symbols of " + exchange + " on " + day.toString(Qt::ISODate)).toStdString());
            for (const QString& symbol : {QString("GOLD"), QString("SILVER"), QString("CRUDE")}) {
                const QString where = exchange + " " + symbol + " on " + day.toString(Qt::ISODate);
                want.clear();
                const auto numbers = perTradeNo.value({day, symbol});
                for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
                    if (!it.value().isZero())
                        want << QStringList{monText(day), QString::number(it.key().first),
                                            it.key().second.toString("dd-MM-yyyy"), dec(it.value())}.join('|');
                // Trade numbers are the exchange's own: the other exchange's numbers never meet these.
                expectSameRows(listed(UnbalancedTradeNumbers(c.session(), exchange, day, symbol), {1, 3}), sorted(want),
                               ("unbalanced trade numbers of " + where).toStdString());
                // This list is not limited to what is unbalanced: every row of the symbol on that
                // day is expected, mirrors included.
                expectSameRows(listed(SymbolRows(c.session(), exchange, day, symbol), {1, 2, 3}),
                               sorted(rowsOfSymbol.value({day, symbol})), ("rows of " + where).toStdString());
            }
        }
    }
}

TEST_F(GeneratedTradeUtilities, TheListsOfTradesWithoutClientOrBrokerageAndTheUserIdSummary) {
    for (const QString& exchange : kClearing.keys()) {
        const QDate from = kUtilitiesFirst.addDays(1), to = kUtilitiesFirst.addDays(kDays - 1);
        QStringList wantBrok;
        // A trade is expected if its status is filled and not one of posting's, its brokerage NULL
        // or zero, and its client one of the three with a party row. Mirrors have zero brokerage
        // as well but carry a clearing code, which is not expected in the list; neither is ZZ9,
        // which has no party row.
        for (const UtilityLeg& l : book.legs)
            if (l.exchange == exchange && l.day >= from && l.day <= to && l.status && isTrade(l) && !l.status->isEmpty() &&
                (!l.brok || l.brok->isZero()) && l.client && QStringList{"A1", "B2", "C3"}.contains(*l.client))
                wantBrok << QStringList{l.day.toString("dd-MM-yyyy"), *l.client, "Name " + *l.client, l.name,
                                        dec(l.qty), dec(l.price)}.join('|');
        expectSameRows(listed(TradesWithoutBrokerage(c.session(), exchange, from, to), {4, 5}), sorted(wantBrok),
                       ("trades without brokerage of " + exchange).toStdString());

        for (int d = 0; d < kDays; ++d) {
            const QDate day = kUtilitiesFirst.addDays(d);
            QStringList want;
            // A code stored empty is as blank as none: trade files write either.
            for (const UtilityLeg& l : book.legs)
                if (l.exchange == exchange && l.day == day && blank(l.client))
                    want << QStringList{opt(l.userId), l.orgClient, QString::number(l.tradeNo),
                                        l.name, dec(l.qty), dec(l.price), "10:00:00"}.join('|');
            const report::ReportTable table = BlankClientTrades(c.session(), exchange, day);
            QStringList got;
            for (int i = 0; i < table.rowCount(); ++i) {
                QStringList cells;
                // NULL is written as "~" to match opt() on the other side, so a NULL user id is
                // told from an empty one.
                for (const QVariant& v : table.row(i)) cells << (v.isNull() ? QString("~") : v.toString());
                got << cellsOf(cells, {2, 4, 5});
            }
            expectSameRows(sorted(got), sorted(want),
                           ("blank client trades of " + exchange + " on " + day.toString(Qt::ISODate)).toStdString());
        }

        // Four summaries for each exchange: with and without CL rows, for every user and for U2
        // alone.
        for (const bool includeCl : {false, true})
            for (const QString& user : {QString(), QString("U2")}) {
                // The sums of either side stay unset until a leg adds to them, because a group
                // that only bought is expected to show empty sale cells and not zeros.
                struct Sums {
                    std::optional<Decimal> buyQty, buyValue, saleQty, saleValue, buyBare, saleBare;
                    long long trades = 0;
                    Decimal turnover;
                };
                QMap<QPair<QString, QString>, Sums> groups;
                const auto add = [](std::optional<Decimal>& sum, const Decimal& v) { sum = sum.value_or(Decimal()) + v; };
                for (const UtilityLeg& l : book.legs) {
                    if (l.exchange != exchange || l.day < from || l.day > to) continue;
                    // Stricter than isTrade: a row without a status is left out here. CL rows
                    // depend on the option tested next.
                    if (!l.status || l.status->isEmpty() || *l.status == "BF" || *l.status == "CF") continue;
                    if (!includeCl && *l.status == "CL") continue;
                    if (!user.isEmpty() && l.userId != user) continue;
                    // NULL and empty client codes form separate groups, although both appear as an
                    // empty cell in the lists.
                    Sums& g = groups[{opt(l.userId), opt(l.client)}];
                    // Counts each row that passed the filters, also one with quantity zero, which
                    // adds to neither side further down.
                    ++g.trades;
                    const Decimal q = l.qty.abs();
                    // A currency pair's value and turnover take its factor of the day, as its bill does.
                    const Decimal value = mul(mul(mul(q, l.price), l.multiplier), l.multi1.value_or(num("1")));
                    // The turnover takes each leg's value without its sign, a close-out below zero too.
                    g.turnover += value.abs();
                    if (l.qty > Decimal()) {
                        // Two values are kept for each side because the two outputs differ: the
                        // grid lists the one with multiplier and factor, the report the bare
                        // quantity times price.
                        add(g.buyQty, q), add(g.buyValue, value), add(g.buyBare, mul(q, l.price));
                    } else if (l.qty < Decimal()) {
                        add(g.saleQty, q), add(g.saleValue, value), add(g.saleBare, mul(q, l.price));
                    }
                }
                const auto text = [](const std::optional<Decimal>& v) { return v ? dec(*v) : QString(); };
                QStringList wantGrid, wantReport;
                for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
                    const Sums& g = it.value();
                    // The "~" that kept NULL apart while grouping is taken out again, as the lists
                    // show NULL as an empty cell.
                    const QString key = (it.key().first == "~" ? QString() : it.key().first) + "|" +
                                        (it.key().second == "~" ? QString() : it.key().second);
                    wantGrid << key + "|" + QStringList{text(g.buyQty), text(g.buyValue), text(g.saleQty),
                                                        text(g.saleValue), QString::number(g.trades), dec(g.turnover)}
                                                .join('|');
                    // The report rounds each group's turnover to two places, halves away from
                    // zero; the grid above keeps it exact.
                    wantReport << key + "|" + QStringList{text(g.buyQty), text(g.buyBare), text(g.saleQty),
                                                          text(g.saleBare), QString::number(g.trades),
                                                          dec(g.turnover.rounded(2, RoundingMode::HalfAwayFromZero))}
                                                  .join('|');
                }
                const UseridSummaryFilter filter{.exchange = exchange, .from = from, .to = to, .userId = user,
                                                 .includeCl = includeCl};
                const std::string what = ("user id summary of " + exchange + (includeCl ? " with CL" : "") +
                                          (user.isEmpty() ? "" : " of " + user)).toStdString();
                expectSameRows(listed(UseridSummaryRows(c.session(), filter), {2, 3, 4, 5, 6, 7}), sorted(wantGrid),
                               "grid of the " + what);
                const report::Report r = confcumpostion(c.session(), filter);
                QStringList got;
                const QStringList columns{"USERID", "CLIENTCODE", "BUYQTY", "BUYVALUE", "SALEQTY", "SALEVALUE",
                                          "NOOFTRADE", "TURNOVER"};
                for (int i = 0; i < r.table.rowCount(); ++i) {
                    QStringList cells;
                    for (const QString& col : columns) {
                        // Cells are fetched by column name, so the check does not depend on the
                        // order of the report's columns.
                        const QVariant v = r.table.row(i)[r.table.columnIndex(col)];
                        cells << (v.isNull() ? QString() : v.toString());
                    }
                    got << cellsOf(cells, {2, 3, 4, 5, 6, 7});
                }
                expectSameRows(sorted(got), sorted(wantReport), "report of the " + what);
                // The printed total adds the turnovers as printed, each to the paisa.
                Decimal total;
                // Rounding before adding matters: two groups of 1.005 print as 1.01 each and total
                // 2.02, while the exact sum would print as 2.01.
                for (const Sums& g : groups) total += g.turnover.rounded(2, RoundingMode::HalfAwayFromZero);
                const QStringList totalLine = QString::fromLatin1(report::renderText(report::paginate(r)))
                                                  .split("\r\n")
                                                  .filter(QRegularExpression("^Total "));
                // Exactly one total line has to be found before the first is read; an empty list
                // has no element 0.
                ASSERT_EQ(totalLine.size(), 1) << what;
                // The blank in front keeps a longer number from passing by its tail, as 145.00
                // would for 45.00.
                EXPECT_TRUE(totalLine[0].endsWith(" " + total.toText(2)))
                    << what << ": " << totalLine[0].toStdString() << ", expected " << total.toText(2).toStdString();
            }
    }
}

// Each exchange and day in turn: a posted day has nothing left to mirror, a locked day is refused whole, the rest
// get their mirrors under the clearing code, and a second run finds nothing.
TEST_F(GeneratedTradeUtilities, TheReverseSaudaMirrorsExactlyTheUntransferredTradesOfTheDay) {
    // The expected book. It moves on with each accepted run, so a later day is checked against
    // everything the earlier runs wrote.
    std::vector<UtilityLeg> want = book.legs;
    // MCX is locked up to its second day: its first two days are refused.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kUtilitiesFirst.addDays(1)});
    for (const QString& exchange : kClearing.keys())
        for (int d = 0; d < kDays; ++d) {
            const QDate day = kUtilitiesFirst.addDays(d);
            const QString where = exchange + " " + day.toString(Qt::ISODate);
            const QStringList before = snapshot();
            const Outcome<UtilityDone> run = GenerateReverseSauda(c.session(), exchange, day.toString("dd-MM-yyyy"));
            // The lock date is 4 June and counts as locked itself, which covers days 0 and 1 of
            // MCX. NCDEX has no lock date and takes the same days.
            const bool locked = exchange == "MCX" && d <= 1;
            // Both flags have to be blank, so a row whose posting flag is N is not picked up.
            // Posting's own rows do count here, which decides between a refusal and a run that
            // writes nothing.
            const auto untransferred = [&](const UtilityLeg& l) {
                return l.exchange == exchange && l.day == day && blank(l.impFlag) && blank(l.posted);
            };
            if (locked) {
                ASSERT_TRUE(run.refused()) << where.toStdString();
                EXPECT_EQ(run.refusal().text, kDataLockedMessage);
                EXPECT_EQ(snapshot(), before) << "a refused run leaves the book " << where.toStdString();
                continue;
            }
            // On 5 June this holds for NCDEX, whose rows are all posted: the run is refused for
            // want of trades, not because of a lock.
            if (std::none_of(want.begin(), want.end(), untransferred)) {
                ASSERT_TRUE(run.refused()) << where.toStdString();
                EXPECT_EQ(run.refusal().text, " No Trades Found For This Date");
                EXPECT_EQ(snapshot(), before) << where.toStdString();
                continue;
            }
            ASSERT_FALSE(run.refused()) << where.toStdString() << ": " << run.refusal().text.toStdString();
            std::vector<UtilityLeg> mirrors;
            // Taken by reference because the original is flagged as well. The BF, CF and CL rows
            // are passed over and keep their blank flag.
            for (UtilityLeg& l : want) {
                // A row without a status is an ordinary trade: only posting's own rows are no trades of the day.
                if (!untransferred(l) || !isTrade(l)) continue;
                UtilityLeg m = l;
                m.client = kClearing[exchange];
                m.qty = -l.qty;
                m.brok = Decimal();
                m.tmid = std::nullopt;
                m.multi1 = std::nullopt;
                m.posted = std::nullopt;  // not copied: a trade stored with an empty flag gets a mirror without one
                // Marks the trade and its mirror together; without the flag on both, the next run
                // would mirror one of them again.
                m.impFlag = l.impFlag = QString("Y");
                // Collected apart and added after the loop, since growing the book while walking
                // it would invalidate the loop's iterators.
                mirrors.push_back(m);
            }
            EXPECT_EQ(run.value().text, QString::number(mirrors.size()) + " Trade Transferred Successfully") << seedNote();
            want.insert(want.end(), mirrors.begin(), mirrors.end());
            expectSameRows(snapshot(), snapshotOf(want), ("the book after the reverse sauda of " + where).toStdString());
            // A second run finds nothing, unless rows posting generates are left unflagged: it then writes none.
            const Outcome<UtilityDone> again = GenerateReverseSauda(c.session(), exchange, day.toString("dd-MM-yyyy"));
            // Checked on the book after the first run. If only BF, CF or CL rows are left
            // unflagged, the run is accepted with a count of 0; if nothing is left, it is refused.
            if (std::any_of(want.begin(), want.end(), untransferred)) {
                ASSERT_FALSE(again.refused()) << where.toStdString();
                EXPECT_EQ(again.value().text, "0 Trade Transferred Successfully");
            } else {
                ASSERT_TRUE(again.refused()) << where.toStdString();
                EXPECT_EQ(again.refusal().text, " No Trades Found For This Date");
            }
            expectSameRows(snapshot(), snapshotOf(want), ("the book after a second run on " + where).toStdString());
        }
    // The snapshots leave the serial out, so it is checked here over the whole table. A row
    // without a serial would show too, because count(*) includes it and the distinct count does
    // not.
    EXPECT_EQ(c.db().scalar("SELECT count(*) - count(DISTINCT TRN_SLNO) FROM " + c.table("COTRNMAST")).toInt(), 0)
        << "every mirror has a serial of its own";
}

// Each exchange and day: a posted day, or one posted row of it, refuses the whole day; otherwise one user's or
// every user's trades leave the book, the rows posting generates stay.
TEST_F(GeneratedTradeUtilities, TheTransactionDeletionTakesTheDaysTradesOrRefusesTheDayWhole) {
    // Rows are taken out of this copy as the deletions succeed, so each check also covers the days
    // already done.
    std::vector<UtilityLeg> want = book.legs;
    for (const QString& exchange : kClearing.keys())
        for (int d = 0; d < kDays; ++d) {
            const QDate day = kUtilitiesFirst.addDays(d);
            // U1 first, then no user, which means everyone. The second deletion therefore works on
            // what the first one left of the day.
            for (const QString& user : {QString("U1"), QString()}) {
                const QString where = exchange + " " + day.toString(Qt::ISODate) + (user.isEmpty() ? "" : " " + user);
                const QStringList before = snapshot();
                const Outcome<UtilityDone> run =
                    DeleteTransactions(c.session(), {exchange, day.toString("dd-MM-yyyy"), user}, yes());
                const auto ofTheDay = [&](const UtilityLeg& l) { return l.exchange == exchange && l.day == day; };
                // Looks at the whole day without regard to the user: a single posted row, as MCX
                // has on 6 June, refuses U1's deletion even if the row belongs to someone else.
                const bool posted = std::any_of(want.begin(), want.end(),
                                                [&](const UtilityLeg& l) { return ofTheDay(l) && l.posted == QString("Y"); });
                // Mirrors go along with their trades, since they share the user id. A row without
                // a user id goes only when no user is named.
                const auto goes = [&](const UtilityLeg& l) {
                    return ofTheDay(l) && isTrade(l) && (user.isEmpty() || l.userId == user);
                };
                if (posted) {
                    ASSERT_TRUE(run.refused()) << where.toStdString();
                    EXPECT_EQ(run.refusal().text, "Transactions are Posted! Posting must be Cancelled to delete! ");
                    EXPECT_EQ(snapshot(), before) << "a refused deletion leaves the book " << where.toStdString();
                    continue;
                }
                // Nothing of the user's to go is told before the question, and changes nothing.
                if (std::none_of(want.begin(), want.end(), goes)) {
                    EXPECT_TRUE(run.refused()) << where.toStdString();
                    EXPECT_EQ(snapshot(), before) << where.toStdString();
                    continue;
                }
                ASSERT_FALSE(run.refused()) << where.toStdString() << ": " << run.refusal().text.toStdString();
                EXPECT_EQ(run.value().text, "Transaction Successfully Deleted");
                std::erase_if(want, goes);
                expectSameRows(snapshot(), snapshotOf(want), ("the book after the deletion of " + where).toStdString());
            }
        }
}

// Contract notes of each exchange and day, deleted from a day on: the later days go, the other exchange's stay.
TEST_F(GeneratedTradeUtilities, TheContractNoteDeletionTakesTheExchangesNotesFromTheDateOn) {
    SeededRandom r(kUtilitiesSeed + 1);
    // 5 June. Notes are made for six days, two more than the trades have, so that there are days
    // behind the date as well as before it.
    const QDate from = kUtilitiesFirst.addDays(2);
    QStringList want, gone;
    for (const QString& exchange : kClearing.keys())
        for (int d = 0; d < kDays + 2; ++d)
            for (int n = r.pick(0, 3); n > 0; --n) {
                // Reads like MCX2-1: exchange, day number, running number. The running number also
                // picks the client, 1 for A1 up to 3 for C3, so no client gets two notes on one
                // day.
                const QString note = exchange + QString::number(d) + "-" + QString::number(n);
                // One note a client and day.
                c.db().exec("INSERT INTO " + c.table("COPARTYCONT") + " (EXCHANGE, PARTY_CD, PDATE, CONTNO)"
                            " VALUES ($1::text, $4::text, $2::date, $3::text)",
                            {exchange, kUtilitiesFirst.addDays(d), note, QStringList{"A1", "B2", "C3"}[n - 1]});
                // A row is expected to go only if it is MCX's and dated 5 June or later; whatever
                // else is drawn has to stay.
                const QString row = exchange + "|" + kUtilitiesFirst.addDays(d).toString(Qt::ISODate) + "|" + note;
                (exchange == "MCX" && kUtilitiesFirst.addDays(d) >= from ? gone : want) << row;
            }
    const auto notes = [&] {
        QStringList out;
        for (const Row& row : c.db().rows("SELECT concat_ws('|', EXCHANGE, PDATE, CONTNO) FROM " + c.table("COPARTYCONT")))
            out << row.text(0);
        return sorted(out);
    };
    const Outcome<UtilityDone> run = DeleteContractNotes(c.session(), "MCX", from.toString("dd-MM-yyyy"));
    // The draws may leave MCX without a note from that date on, and then a refusal is the right
    // answer.
    if (gone.isEmpty()) {
        EXPECT_TRUE(run.refused());
    } else {
        ASSERT_FALSE(run.refused()) << run.refusal().text.toStdString();
        EXPECT_EQ(run.value().text, "Contracts Successfully Deleted");
        // The utility reports how many notes it took, which has to be the number set aside while
        // they were made.
        EXPECT_EQ(run.value().rows, gone.size());
    }
    expectSameRows(notes(), sorted(want), "contract notes after the deletion from " + from.toString(Qt::ISODate).toStdString());
    // Locked on the date: nothing goes.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kUtilitiesFirst});
    // Asks for NCDEX from the first day of the book, which would take each of its notes. The lock
    // on that day has to stop the whole deletion, the later days included.
    const Outcome<UtilityDone> locked = DeleteContractNotes(c.session(), "NCDEX", kUtilitiesFirst.toString("dd-MM-yyyy"));
    ASSERT_TRUE(locked.refused());
    EXPECT_EQ(locked.refusal().text, kDataLockedMessage);
    expectSameRows(notes(), sorted(want), "contract notes after a locked deletion");
}

// Another workstation posts a day: every utility that writes that day's trades, notes or deliveries is refused at
// once, naming the run, and leaves every table as it was; the same run on the day after goes through.
TEST_F(GeneratedTradeUtilities, EveryWriterOfADayAnotherWorkstationPostsIsRefusedAndChangesNothing) {
    // 4 June has no posted row on MCX, so a refusal below comes from the other workstation's lock
    // and not from the posting flag.
    const QDate day = kUtilitiesFirst.addDays(1);
    const QString dayText = day.toString("dd-MM-yyyy");
    // The note here and the delivery below give those two deletions something to take; without
    // them they could be refused for lack of rows.
    c.db().exec("INSERT INTO " + c.table("COPARTYCONT") + " (EXCHANGE, PARTY_CD, PDATE, CONTNO) VALUES ('MCX', 'A1',"
                " $1::date, 'N1')", {day});
    c.db().exec("INSERT INTO " + c.table("CODELIVERY") + " (REPORTDATE, EXCHANGE, RECORDTYPE, CLIENTCODE, DELVRECVNO,"
                " SYMBOL, DELVQTY, RECVQTY, BALQTY, DELVPRICE, DELV_VALUE, RECV_VALUE, EXPDATE, CONTROLNO) VALUES"
                " ($1::date, 'MCX', 'M', 'A1', 'DV1', 'GOLD', 0, 5, 1, 100, 500, 0, DATE '2024-07-05', 900)", {day});
    // Trades are compared row by row, notes and deliveries by their number alone, which is enough
    // to notice a deletion.
    const auto tables = [&] {
        QStringList out = snapshot();
        for (const QString& t : {QString("COPARTYCONT"), QString("CODELIVERY")})
            out << QString::number(c.db().scalar("SELECT count(*) FROM " + c.table(t)).toInt());
        return out;
    };
    // An expiry of the day's MCX trades, rectified only on MCX's rows.
    std::optional<QDate> expiry;
    // The last match wins; any expiry found on the day will do.
    for (const UtilityLeg& l : book.legs)
        if (l.exchange == "MCX" && l.day == day) expiry = l.expiry;
    ASSERT_TRUE(expiry);
    // Moves the other exchanges' expiries one day on, to the 6th of the month. Rectifying works on
    // the rows of all exchanges, and this way only MCX rows carry the expiry it is asked to
    // change.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET EXPIRYDATE = EXPIRYDATE + 1 WHERE EXCHANGE <> 'MCX'"
                " AND TRADE_DATE = $1::date", {day});
    // The calls are kept as functions because each runs twice, first under the lock and then after
    // it. The name only labels a failure.
    const std::vector<std::pair<const char*, std::function<Outcome<UtilityDone>()>>> writers{
        {"Transaction Deletion", [&] { return DeleteTransactions(c.session(), {"MCX", dayText, ""}, yes()); }},
        {"Contracts Deletion", [&] { return DeleteContractNotes(c.session(), "MCX", dayText); }},
        {"Reverse Sauda Generate", [&] { return GenerateReverseSauda(c.session(), "MCX", dayText); }},
        {"Rectifing Details",
         [&] {
             return RectifyDetails(c.session(), {.tradeDate = day, .existingExpiry = expiry->toString("dd-MM-yyyy"),
                                                 .rectifiedExpiry = expiry->addDays(7).toString("dd-MM-yyyy")});
         }},
        {"Delivery Delete", [&] {
             // The list of deliveries is fetched anew on each call, so the run after the release
             // works with the rows as they are then.
             return DeleteDeliveries(c.session(),
                                     {day, day, DeliverySide::ReceivedFromClient,
                                      ListDeliveries(c.session(), "MCX", day, DeliverySide::ReceivedFromClient)},
                                     yes());
         }}};
    Session posting = anotherWorkstation(c, "clerk", uniqueName("posting"));
    // Taken after the setup above, so that the inserted rows and moved expiries count as the
    // unchanged state.
    const QStringList before = tables();
    {
        // The lock is held by the second session until the enclosing block ends, so that block
        // must close before the runs that are expected to go through.
        const DayLock held(posting, DayUse::Posting, "MCX", day, day, "Bill Posting DLYMTM");
        // If the lock had not been obtained, the refusals checked below would have no cause.
        ASSERT_TRUE(held.held());
        for (const auto& [name, run] : writers) {
            const Outcome<UtilityDone> outcome = run();
            ASSERT_TRUE(outcome.refused()) << name;
            EXPECT_TRUE(outcome.refusal().text.contains("Bill Posting DLYMTM"))
                << name << ": " << outcome.refusal().text.toStdString();
            EXPECT_EQ(tables(), before) << name;
        }
    }
    // Released, each goes through (the deletion last but one: the others need the day's trades).
    for (const auto& [name, run] : writers) {
        if (QString(name) == "Transaction Deletion") continue;
        const Outcome<UtilityDone> outcome = run();
        EXPECT_FALSE(outcome.refused()) << name << ": " << outcome.refusal().text.toStdString();
    }
}

// Each day, a few rectifications of a listed expiry, contract name or both: every row of the day that carries the
// chosen value, of every exchange, takes the new one; a change that would touch a billed row is refused whole.
TEST_F(GeneratedTradeUtilities, RectifyingRewritesEveryRowOfTheDayWithTheChosenValueOrRefusesABilledOne) {
    SeededRandom r(kUtilitiesSeed + 2);
    // Carries each accepted change on, so later attempts on a day choose among values that earlier
    // ones may have rewritten.
    std::vector<UtilityLeg> want = book.legs;
    for (int d = 0; d < kDays; ++d) {
        const QDate day = kUtilitiesFirst.addDays(d);
        for (int attempt = 0; attempt < 4; ++attempt) {
            QStringList pairs;
            for (const UtilityLeg& l : want)
                if (l.day == day) pairs << l.expiry.toString(Qt::ISODate) + "|" + l.name;
            // Each pair of expiry and name is expected once. The utility's list is compared
            // without sorting it, so its order, expiry first and then name, is tested too.
            pairs.removeDuplicates();
            pairs.sort();
            QStringList listed;
            const auto details = ExistingDetails(c.session(), day);
            for (const auto& [expiry, name] : details) listed << expiry.toString(Qt::ISODate) + "|" + name;
            expectSameRows(listed, pairs, ("existing details of " + day.toString(Qt::ISODate)).toStdString());
            // Has to hold before a pick is made, as the range from 0 to size minus one would be
            // empty.
            ASSERT_FALSE(details.empty());
            // The lists run in parallel, but either box may be left on another entry than the other.
            const auto& [expiry, unused] = details[static_cast<size_t>(r.pick(0, int(details.size()) - 1))];
            const QString name = details[static_cast<size_t>(r.pick(0, int(details.size()) - 1))].second;
            const int mode = r.pick(0, 3);  // expiry, contract, both, both with the expiry's copy left unchanged
            // Three cases: an invalid date leaves the expiry alone, the same date is a copy left
            // as it was, and otherwise the expiry moves by 1 to 40 days.
            const QDate newExpiry = mode == 1 ? QDate() : mode == 3 ? expiry : expiry.addDays(r.pick(1, 40));
            // The first attempt turns FUTCOMGOLD05JUL2024 into FUTCOMGOLD05JUL2024R0. Only mode 0
            // leaves the name blank, and that mode moves the expiry, so there is a change to make
            // in each mode.
            const QString newName = mode == 0 ? QString() : name + "R" + QString::number(attempt);
            const Rectification rect{.tradeDate = day, .existingExpiry = expiry.toString("dd-MM-yyyy"),
                                     .existingContract = name,
                                     .rectifiedExpiry = newExpiry.isValid() ? newExpiry.toString("dd-MM-yyyy") : QString(),
                                     .rectifiedContract = newName};
            const bool expiryChanges = newExpiry.isValid() && newExpiry != expiry;
            // Either match is enough: a row with the chosen expiry under another name changes as
            // well, and so does one with the chosen name and another expiry.
            const auto changed = [&](const UtilityLeg& l) {
                return l.day == day && ((expiryChanges && l.expiry == expiry) || (!newName.isEmpty() && l.name == name));
            };
            const QString where = day.toString(Qt::ISODate) + " " + expiry.toString(Qt::ISODate) + " " + name;
            const QStringList before = snapshot();
            const Outcome<UtilityDone> run = RectifyDetails(c.session(), rect);
            // The exchange plays no part in the match, so a posted MCX row of 3 June also blocks
            // the change for unposted NCDEX rows with the same value.
            if (std::any_of(want.begin(), want.end(), [&](const UtilityLeg& l) { return changed(l) && l.posted == QString("Y"); })) {
                ASSERT_TRUE(run.refused()) << where.toStdString();
                EXPECT_EQ(snapshot(), before) << "a refused rectification leaves the book " << where.toStdString();
                continue;
            }
            ASSERT_FALSE(run.refused()) << where.toStdString() << ": " << run.refusal().text.toStdString();
            // Each value is matched on its own: the expiry's rows are chosen before the names are rewritten.
            for (UtilityLeg& l : want) {
                // Both matches are settled before either value is written. A row carrying both
                // chosen values takes both new ones, a row carrying one of them takes just that.
                const bool expiryRow = l.day == day && expiryChanges && l.expiry == expiry;
                const bool nameRow = l.day == day && !newName.isEmpty() && l.name == name;
                if (expiryRow) l.expiry = newExpiry;
                if (nameRow) l.name = newName;
            }
            expectSameRows(snapshot(), snapshotOf(want), ("the book after rectifying " + where).toStdString());
        }
    }
}

}  // namespace
