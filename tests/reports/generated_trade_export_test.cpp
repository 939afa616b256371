// A generated book of the four exchanges with a trade file layout, exported over a period with each filter; every
// line of the file is compared with the line worked out here from the generated trade and the layout.

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/session.h"
#include "reports/trade_files.h"
#include "support/seeded_random.h"
#include "support/test_company.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;
using reports::ExportTradeFile;
using reports::TradeExportRequest;

namespace {

// Fixed, so that each run builds the same book; the failure text of every export carries it. The
// book depends on the order of the draws as well as on this number, so a draw added or moved in
// generate changes the trades that follow it.
constexpr unsigned kSeed = 20261222;
// Day 0 of the book. Trades fall on this day and the three after it, 2 to 5 December 2024, while
// the exports ask for days 1 and 2 and so leave a day of trades outside on either side.
const QDate kFirst(2024, 12, 2);
const QStringList kExchanges{"MCX", "KOTAK", "DGCX", "NCDEX"};
// Trading-member and clearing-member codes; DGCX has no clearing code and KOTAK no member id.
const QMap<QString, QPair<QString, QString>> kPara{
    {"MCX", {"TM01", "CM01"}}, {"KOTAK", {"", "CMK"}}, {"DGCX", {"TMD", ""}}, {"NCDEX", {"TMN", "CMN"}}};

// A strike and an option type are set on DGCX options alone; a future has no strike and an empty
// option type.
struct Contract {
    QString symbol;
    QDate expiry;
    QString instrument, optionType;
    std::optional<Decimal> strike;
    // The key under which COCONTRACTS and COTRNMAST meet. A gold future expiring on 31 December
    // 2024 gives FUTCOMGOLD31DEC2024, a call on it struck at 1500.5 gives
    // OPTFUTGOLD31DEC2024CE1500.5. The English locale is named so that the month does not follow
    // the machine's settings.
    QString name() const {
        return instrument + symbol + QLocale(QLocale::English).toString(expiry, "ddMMMyyyy").toUpper() + optionType +
               (strike ? strike->toExactText() : QString());
    }
};

// One row of the book. The quantity is signed, a purchase above zero, and counts units, not lots.
// A missing client stands for NULL in the table.
struct Trade {
    QString exchange;
    QDate day;
    std::optional<QString> client;
    Contract contract;
    long long tradeNo = 0, orderNo = 0;
    Decimal qty, price;
    QString status, userId, orgClient, tmid, ctcl;
};

QString n(const Decimal& d) { return d.toExactText(); }

// A code of a client, a group and the market lot of each exchange's contracts.
const QMap<QString, QString> kGroupOf{{"A1", "G1"}, {"B2", "G1"}, {"C3", "G2"}};
// Units in one lot: 100 for GOLD on MCX and DGCX, 10 on KOTAK; SILVER 30 and 3, CRUDE 10 and 1.
// Generated quantities are multiples of it, the contract rows store it and lineOf divides by it,
// so the three agree only while all of them ask here.
int marketLot(const QString& exchange, const QString& symbol) {
    if (exchange == "NCDEX") return 1;
    const int base = symbol == "GOLD" ? 100 : symbol == "SILVER" ? 30 : 10;
    return exchange == "KOTAK" ? base / 10 : base;
}

// Builds the book exchange by exchange and day by day, a mirror row right behind its trade. Trade
// numbers run on over the exchanges, so only a trade and its mirror share one.
std::vector<Trade> generate(SeededRandom& r) {
    std::vector<Trade> book;
    const std::vector<QString> symbols{"GOLD", "SILVER", "CRUDE"};
    const std::vector<QString> clients{"A1", "B2", "C3", "ZZ9"};
    const std::vector<QString> statuses{"11", "11", "11", "AS", "EX", "BF", "CF", "CL"};
    const std::vector<QString> fractions{"0", "0.5", "0.0001", "0.9999", "0.25", "0.005"};
    long long tradeNo = 5000;
    for (const QString& exchange : kExchanges)
        for (int d = 0; d < 4; ++d)
            for (int t = r.pick(6, 14); t > 0; --t) {
                Trade x;
                x.exchange = exchange;
                x.day = kFirst.addDays(d);
                x.client = r.chance(8) ? std::nullopt : std::optional<QString>(r.among(clients));
                x.contract.symbol = r.among(symbols);
                x.contract.expiry = r.chance(50) ? QDate(2024, 12, 31) : QDate(2025, 2, 5);
                // The exchange is tested first, so the other exchanges spend no draw on the option
                // question.
                const bool option = exchange == "DGCX" && r.chance(40);
                x.contract.instrument = option ? "OPTFUT" : "FUTCOM";
                if (option) {
                    x.contract.optionType = r.chance(50) ? "CE" : "PE";
                    x.contract.strike = Decimal::fromInteger(r.pick(1, 30) * 100) + Decimal::fromText(r.among(fractions));
                }
                x.tradeNo = ++tradeNo;
                x.orderNo = 900000 + tradeNo;
                // Now and then no lots at all: the row still belongs in the file, with quantity 0.
                const int lots = r.chance(6) ? 0 : r.pick(1, 40);
                x.qty = Decimal::fromInteger((r.chance(50) ? lots : -lots) * marketLot(exchange, x.contract.symbol));
                // The fraction has to lie on the same side of zero as the whole part: -7 with 0.25
                // becomes -7.25, not -6.75. A drawn -0 is plain zero and takes the branch that
                // adds.
                const int whole = r.chance(8) ? -r.pick(0, 30) : r.pick(0, 90000);
                const Decimal f = Decimal::fromText(r.among(fractions));
                x.price = whole < 0 ? Decimal::fromInteger(whole) - f : Decimal::fromInteger(whole) + f;
                x.status = r.among(statuses);
                // A user id or trading code the file left out is an empty field.
                x.userId = r.chance(5) ? QString() : "U" + QString::number(r.pick(1, 3));
                x.orgClient = r.chance(5) ? QString() : "ORG" + QString::number(r.pick(1, 4));
                x.tmid = "TM" + QString::number(r.pick(1, 2));
                x.ctcl = r.chance(20) ? QString() : "CT" + QString::number(r.pick(1, 9));
                book.push_back(x);
                // The exchange's mirror of a trade, where it has a clearing code.
                if (!kPara[exchange].second.isEmpty() && r.chance(60)) {
                    // Same trade number, price and user, opposite quantity, booked under the
                    // clearing code. These rows test that the export leaves mirrors out;
                    // expected() drops them by that code.
                    Trade m = x;
                    m.client = kPara[exchange].second;
                    m.qty = -x.qty;
                    book.push_back(m);
                }
            }
    return book;
}

QString expiryText(const QDate& d) { return QLocale(QLocale::English).toString(d, "ddMMMyyyy").toUpper(); }
// The time is the TRADE_TIME each row is inserted with, so a trade of 3 December reads "03 Dec
// 2024 10:15:02".
QString stamp(const Trade& t) { return QLocale(QLocale::English).toString(t.day, "dd MMM yyyy") + " 10:15:02"; }

// The trade's line of its exchange's layout.
QString lineOf(const Trade& t) {
    const QString member = kPara[t.exchange].first;
    const bool ncdex = t.exchange == "NCDEX";
    // NCDEX lines carry the quantity in units, the others in lots. Minus 300 of GOLD on MCX is -3
    // lots, written as side 2 and quantity 3. A quantity of zero is not above zero and so goes out
    // as side 2 too.
    const Decimal unit = Decimal::fromInteger(marketLot(t.exchange, t.contract.symbol));
    // Whole lots only: a part of a lot is refused, not rounded.
    const Decimal count = ncdex ? t.qty : Decimal::divide(t.qty, unit, 0, RoundingMode::Truncate);
    const QString side = count > Decimal() ? "1" : "2";
    const QString quantity = n(count.abs());
    const Contract& c = t.contract;
    QStringList f;
    if (t.exchange == "MCX" || t.exchange == "KOTAK") {
        // The tenth field is the symbol with the month of expiry, such as GOLDDec, in place of the
        // full contract name. The second field is 11 whatever the trade's own status, in the other
        // layouts as well. KOTAK has no member id, which leaves both member fields empty.
        f = {QString::number(t.tradeNo), "11", "4", c.instrument, c.symbol, expiryText(c.expiry), "", "", "",
             c.symbol + QLocale(QLocale::English).toString(c.expiry, "MMM"), "1", "RL", "1", t.userId, "0", side,
             quantity, n(t.price), "1", t.orgClient, member, "", member, "", stamp(t), stamp(t),
             QString::number(t.orderNo)};
    } else if (t.exchange == "DGCX") {
        // Prices take four decimals here, 100.5 as 100.5000, while the strike keeps its exact text
        // and is empty for a future. The trading code closes the line, empty where the trade has
        // none.
        f = {QString::number(t.tradeNo), "11", c.instrument, c.symbol, expiryText(c.expiry),
             c.strike ? n(*c.strike) : QString(), c.optionType, c.name(), "1", "RL", "1", t.userId, "0", side, quantity,
             t.price.toText(4), "1", t.orgClient, member, "", member, "", stamp(t), stamp(t),
             QString::number(t.orderNo), t.ctcl};
    } else {
        // Fields that no trade value feeds hold their own position counted from zero, "5" at index
        // 5 and "16" at index 16, so a shifted column shows at once. The member comes from the
        // trade's TMID, not from PARA.
        f = {QString::number(t.tradeNo), "11", c.instrument, c.symbol, expiryText(c.expiry), "5", "6", "7", "8", "9",
             "10", t.userId, "12", side, quantity, n(t.price), "16", t.orgClient, t.tmid, "19", "20", stamp(t),
             stamp(t), QString::number(t.orderNo)};
    }
    return f.join(',');
}

// An empty text filters nothing; the texts that are set must all match.
struct Filter {
    QString userId{}, orgClient{}, client{}, group{};
};

struct GeneratedTradeExport : ::testing::Test {
    TestCompany c;
    std::vector<Trade> book;
    QTemporaryDir dir;
    void SetUp() override {
        SeededRandom r(kSeed);
        for (const QString& exchange : kExchanges) {
            // Any row already there for the exchange goes first, so that the codes of kPara are
            // the only ones the export can find. Empty codes are stored as NULL.
            c.db().exec("DELETE FROM " + c.table("PARA") + " WHERE EXCHANGE = $1", {exchange});
            c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, NSETRDID, COMCMID) VALUES ($1, NULLIF($2, ''),"
                        " NULLIF($3, ''))", {exchange, kPara[exchange].first, kPara[exchange].second});
        }
        for (auto it = kGroupOf.cbegin(); it != kGroupOf.cend(); ++it)
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES ($1, $1, $2)",
                        {it.key(), it.value()});
        book = generate(r);
        QStringList contracts;
        for (const Trade& t : book) {
            // The exchange is part of the key because the same contract name can occur on two
            // exchanges with different lots.
            const QString key = t.exchange + "|" + t.contract.name();
            if (!contracts.contains(key)) {
                contracts << key;
                c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, MKTLOT) VALUES ($1, $2, $3)",
                            {t.exchange, t.contract.name(), marketLot(t.exchange, t.contract.symbol)});
            }
            c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                            " (EXCHANGE, TRADENO, SECURITYNAME, SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE, CLIENTCODE,"
                            " ORGCLIENTID, USERID, TRN_QTY, TRADEPRICE, NETPRICE, TRADESTATUS, TMID, CTCLID, STRIKEPRICE,"
                            " OPTIONTYPE, TRADE_DATE, TRADE_TIME, ORDERNO, MULTIPLIER) VALUES ($1, $2::numeric, $3, $4,"
                            " $5, $6::date, $7, $8, $9, $10::numeric, $11::numeric, $11::numeric, $12, $13, NULLIF($14, ''),"
                            " $15::numeric, NULLIF($16, ''), $17::date, '10:15:02', $18::numeric, 1)",
                        {t.exchange, t.tradeNo, t.contract.name(), t.contract.symbol, t.contract.instrument,
                         t.contract.expiry, t.client ? QVariant(*t.client) : QVariant(), t.orgClient, t.userId, n(t.qty),
                         n(t.price), t.status, t.tmid, t.ctcl,
                         t.contract.strike ? QVariant(n(*t.contract.strike)) : QVariant(), t.contract.optionType, t.day,
                         t.orderNo});
        }
    }
    // Picks the lines the export should write, from the generated trades alone. Both ends of the
    // period count, and the result is sorted because the test compares lines without regard to
    // their order in the file.
    QStringList expected(const QString& exchange, const QDate& from, const QDate& to, const Filter& f) const {
        QStringList lines;
        for (const Trade& t : book) {
            if (t.exchange != exchange || t.day < from || t.day > to) continue;
            if (QStringList{"BF", "CF", "CL"}.contains(t.status)) continue;
            // Client and originating client are compared without surrounding blanks, the user id
            // as given. A trade without a client differs from any text and drops out here.
            if (!f.client.isEmpty() && t.client != f.client.trimmed()) continue;
            if (!f.orgClient.isEmpty() && t.orgClient != f.orgClient.trimmed()) continue;
            if (!f.userId.isEmpty() && t.userId != f.userId) continue;
            // ZZ9 has no group, so the lookup gives an empty text, which cannot equal a group
            // asked for.
            if (!f.group.isEmpty() && !(t.client && kGroupOf.value(*t.client) == f.group)) continue;
            // A row without a client code is no mirror row: it is written.
            if (!kPara[exchange].second.isEmpty() && t.client == kPara[exchange].second) continue;
            lines << lineOf(t);
        }
        lines.sort();
        return lines;
    }
};

TEST_F(GeneratedTradeExport, EveryLineIsTheTradeInItsExchangesLayout) {
    // Blanks around " ORG3 " and " A1" test the trimming, two conditions at once test that they
    // add up, and ZZ8 is a client no trade has. The last entry is unfiltered on purpose: its run
    // gets the reversed period.
    const std::vector<Filter> filters{{}, {.userId = "U2"}, {.orgClient = " ORG3 "}, {.client = " A1"}, {.group = "G1"},
                                      {.userId = "U1", .group = "G2"},
                                      {.client = "ZZ8"}, {}};
    int runs = 0;
    for (const QString& exchange : kExchanges)
        for (const Filter& f : filters) {
            // The last run's period ends before it starts: it selects nothing.
            const bool backwards = runs % int(filters.size()) == int(filters.size()) - 1;
            const QDate from = kFirst.addDays(backwards ? 2 : 1), to = kFirst.addDays(backwards ? 1 : 2);
            // Each run writes to a path of its own, so the check that a refused export leaves no
            // file cannot trip over an earlier one. The counter goes up only here, after the test
            // for the reversed period has read it.
            const QString path = dir.filePath(exchange + QString::number(++runs) + ".csv");
            const QStringList want = expected(exchange, from, to, f);
            const Outcome<long long> run =
                ExportTradeFile(c.session(), TradeExportRequest{.exchange = exchange, .from = from, .to = to,
                                                                .userId = f.userId, .orgClientId = f.orgClient,
                                                                .clientCode = f.client, .group = f.group, .path = path});
            const std::string what = "export " + std::to_string(runs) + " of " + exchange.toStdString() + " (seed " +
                                     std::to_string(kSeed) + ")";
            if (want.isEmpty()) {
                ASSERT_TRUE(run.refused()) << what;
                EXPECT_EQ(run.refusal().text, "No Trades Found") << what;
                EXPECT_FALSE(QFile::exists(path)) << what;
                continue;
            }
            ASSERT_FALSE(run.refused()) << what << ": " << run.refusal().text.toStdString();
            EXPECT_EQ(run.value(), want.size()) << what;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << what;
            const QString text = QString::fromLatin1(file.readAll());
            ASSERT_TRUE(text.endsWith("\r\n")) << what;
            // The last line end is cut off before splitting; otherwise the split would give an
            // extra empty line at the end.
            QStringList got = text.chopped(2).split("\r\n");
            got.sort();
            // Runs to the longer of the two lists, with a missing line standing as empty, so a
            // surplus on either side is reported. It stops at the first difference because sorted
            // lists stay shifted after one.
            for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
                const QString g = i < got.size() ? got[i] : QString(), w = i < want.size() ? want[i] : QString();
                if (g != w) {
                    ADD_FAILURE() << what << ", line " << i << "\n  written:  " << g.toStdString()
                                  << "\n  expected: " << w.toStdString();
                    break;
                }
            }
        }
}

}  // namespace
