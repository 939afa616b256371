// Every column of every bill a posting run writes on a generated day of futures and options (daily, expiry, daily
// option and option expiry bills), against the rules worked out in the test: the charges from the trade book as the
// run leaves it (its brought-forward, carried-forward, close-out, exercise and assignment rows included), then the
// minimum brokerage, its service tax, the net amount and its rounding. Deterministic: one fixed seed; a mismatch
// names it, the round, the bill, the column and both figures.

#include "posting_day.h"

#include "support/bill_oracle.h"
#include "support/decimals.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>
#include <tuple>

namespace tarvex::test {
namespace {

using billing::BillPostingRun;

// Seeds the one generator behind the whole test and is printed with every bill mismatch. Another
// seed gives other clients, trades and settings, so the minimum counts checked at the end of the
// test may no longer be reached.
constexpr unsigned kBillFiguresSeed = 20261221;

// One instance serves both generateDay and the settings drawn in each round, so its draws form a
// single sequence. Adding or removing a draw anywhere shifts every value drawn after it.
struct Rng {
    std::mt19937 g{kBillFiguresSeed};
    // Gives 0 to n - 1. n must be above 0, since it is the divisor.
    int below(int n) { return int(g() % unsigned(n)); }
    // chance(30) is true for the draws 0 to 29 of 0 to 99.
    bool chance(int percent) { return below(100) < percent; }
    // Repeating an entry is how callers weight a choice: {"Y", "Y", "N", ""} gives Y about half
    // the time. The list must not be empty.
    QString pick(const QStringList& xs) { return xs[below(int(xs.size()))]; }
};

// Called once, before the first round: the trades stay the same for every round, and only the
// settings drawn in the test change between them. Rates at the different levels are kept distinct,
// so that a charge worked out from the wrong row shows up as a different figure.
void generateDay(TestCompany& c, Rng& r) {
    for (const char* code : {"TAX1AC", "TAX1STAX", "POSTAC", "TRNSTAX"})
        insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
    insertRow(c, "BRANCHMST", {{"CODE", "B1"}, {"BRSTAMPDUTYPER", "0.003"}, {"STAMP_MAX", "50"}});
    // The stamp percentage here (0.002) differs from the branch's 0.003 and from the 0.004 or 0
    // that some clients carry, so the figure tells which one was applied.
    c.db().exec("UPDATE " + c.table("PARA") +
                " SET STAXPER_OLD = 10.3, STAMPDUTYPER = 0.002, STAXTURN_CONTROL = 'TRNSTAX' WHERE EXCHANGE = 'MCX'");
    // The rows differ on purpose in the columns they set: one has ROUNDOFF, one has ONEXP, and
    // POSTAGE has no service tax account.
    for (const Columns& row : std::vector<Columns>{
             {{"TAXTYPE", "TAX1"}, {"CONTROLAC", "TAX1AC"}, {"STAX_CONTROLAC", "TAX1STAX"}, {"ROUNDOFF", "Y"}},
             {{"TAXTYPE", "STAMPDUTY"}, {"CONTROLAC", "STAMPAC"}, {"STAX_CONTROLAC", "STAMPSTAX"}, {"ONEXP", "N"}},
             {{"TAXTYPE", "POSTAGE"}, {"CONTROLAC", "POSTAC"}}}) {
        Columns full = {{"EXCHANGE", kExchange}, {"NARRATION", "Charge"}};
        full.insert(full.end(), row.begin(), row.end());
        insertRow(c, "TAX_DETAIL", full);
    }
    // The range must contain kDay, because completionOf, for one, ignores a rate whose dates do
    // not.
    const QDate from{2024, 4, 1}, to{2025, 3, 31};
    // symbol and max are QVariant so that {} can stand for no value, which is not the same as "0":
    // the stamp duty rows below use a cap of 40, no cap value and a cap of 0.
    const auto rate = [&](const QString& type, const QString& code, const QString& codeType, const QVariant& symbol,
                          const QString& percent, const QVariant& max) {
        insertRow(c, "TAXMASTER",
                  {{"EXCHANGE", kExchange},
                   {"TAXTYPE", type},
                   {"CLIENTCD", code},
                   {"CODETYPE", codeType},
                   {"SYMBOL", symbol},
                   {"TAXPER", percent},
                   {"MAX_TAX", max},
                   {"DATEFROM", from},
                   {"DATETO", to}});
    };
    rate("STAMPDUTY", "ZZZZZZ", "CLIENT", {}, "0.05", "40");
    rate("STAMPDUTY", "MH", "STATE", {}, "0.07", {});
    rate("STAMPDUTY", "B1", "BRANCH", {}, "0.115", "0");
    // TAX1 is set by symbol: GOLD under the common code ZZZZZZ, SILVER for P03 alone, and no row
    // here for DINREUR.
    rate("TAX1", "ZZZZZZ", "CLIENT", "GOLD", "0.0135", {});
    rate("TAX1", "P03", "CLIENT", "SILVER", "0.25", {});
    rate("POSTAGE", "ZZZZZZ", "CLIENT", {}, "15", {});
    rate("POSTAGE", "KA", "STATE", {}, "7.5", {});
    // The draw may be "0", which completionOf takes as a minimum that tops nothing up.
    for (const char* code : {"P02", "P05", "P07"})
        rate("TOTMINBROK", code, "CLIENT", {}, r.pick({"40", "250.5", "0"}), {});
    for (const auto& [symbol, type, fee] :
         std::vector<std::tuple<QString, QString, QString>>{{"GOLD", "NORMAL", "0.0125"},
                                                            {"GOLD", "SAME DAY", "0.0063"},
                                                            {"SILVER", "NORMAL", "0.02"},
                                                            {"DINREUR", "NORMAL", "0.0035"}})
        insertRow(c, "MARGINTABLE",
                  {{"EXCHANGE", kExchange},
                   {"SYMBOL", symbol},
                   {"TYPE", type},
                   {"TRANSACTION_FEE_PERUNIT", fee},
                   {"DATEFROM", from},
                   {"DATETO", to}});
    // The three percentages differ from each other and from the 10.3 in STAXPER_OLD, so a charge
    // taxed under the wrong account gives another figure.
    for (const auto& [account, percent] :
         std::vector<std::pair<QString, QString>>{{"TRNFEEAC", "18"}, {"STAMPAC", "12.36"}, {"TAX1AC", "14.5"}})
        insertRow(c, "STAXMST",
                  {{"EXCHANGE", kExchange},
                   {"TAXTYPE", account},
                   {"DATEFROM", QDate(2000, 1, 1)},
                   {"DATETO", QDate(2050, 12, 31)},
                   {"TAXPER", percent}});

    // A client whose expiry bill holds close-outs alone: its position in the contract expiring that day came from the
    // day before. Such a bill bears no postage.
    insertRow(c, "PARTYMST", {{"PAR_CODE", "PCL"}, {"PAR_NAME", "Client PCL"}});
    addTrade(c, "PCL", "SILVER", "4", "190.25", {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}},
             false);
    // 1050 lies midway between the two strikes drawn below, 1000 and 1100. A 1000 call and an 1100
    // put are thus 50 in the money, while a 1000 put and an 1100 call are out of it.
    insertRow(c, "COSYMBOLCLOSPRICE",
              {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"}, {"CLOSPRICE", "1050"}});
    insertRow(c, "COCONTRACTS", {{"CONTNAME", "OPTCOMGOLD27JUN2024"}, {"EXCHANGE", kExchange}, {"MKTLOT", "1"}});
    // Chosen to strain decimal handling: half a cent (.005), the same value with a trailing zero
    // (.0050), fractions that carry into the next unit at two places (.9999), and ones that vanish
    // there (.0001).
    const QStringList fractions = {"", ".5", ".005", ".0050", ".125", ".3333", ".9999", ".0001", ".075", ".6667"};
    // The number is padded to two digits, giving P01 to P12. The rates above name P02, P03, P05
    // and P07, so the padding and the count must keep those codes in being.
    for (int i = 1; i <= 12; ++i) {
        const QString code = QString("P%1").arg(i, 2, 10, QChar('0'));
        // For STAMPDUTYPER a null and a "0" are both generated, so a client with no percentage of
        // its own is told apart from one whose percentage is zero.
        insertRow(c, "PARTYMST",
                  {{"PAR_CODE", code},
                   {"PAR_NAME", "Client " + code},
                   {"TOTMINBROK", r.pick({"Y", "Y", "N", ""})},
                   {"BRANCHIND", r.pick({"", "HO", "B1"})},
                   {"STATECODE", r.pick({"", "MH", "KA"})},
                   {"STAMPDUTYPER", r.chance(30) ? QVariant(r.pick({"0.004", "0"})) : QVariant()}});
        if (!r.chance(15))  // the run makes a settings row for the others
            insertRow(c, "PARTYMST_FIXES",
                      {{"PARTY_CD", code},
                       {"EXCHANGE", kExchange},
                       {"BROKERAGEMETHOD", "Charge"},
                       {"STAXMETHOD", r.pick({"Charge", "Charge", "Pay", ""})},
                       {"TRANSACTIONFEEAPPLIED", r.pick({"C", "C", "P", "N"})},
                       {"STAMPDUTYAPPLIED", r.pick({"C", "C", "P", "N", ""})},
                       {"TAX1APPLIED", r.pick({"C", "P", "N", ""})},
                       {"STAXTURNFLAG", r.pick({"C", "N", ""})},
                       {"STAXSTAMPFLAG", r.pick({"C", "N"})},
                       {"STAXTAX1FLAG", r.pick({"C", "N"})}});
        // One to five trades for each client; the draw is made once, when the loop starts.
        for (int k = 1 + r.below(5); k > 0; --k) {
            const QString symbol = r.pick({"GOLD", "GOLD", "SILVER", "DINREUR"});
            const int q = 1 + r.below(20);
            const QString qty = QString::number(r.chance(50) ? q : -q);
            // DINREUR is priced from 89 to 92, around the rate of 91 set below; the other symbols
            // run from 100 to 219, before the fraction.
            const QString price =
                QString::number(symbol == "DINREUR" ? 89 + r.below(4) : 100 + r.below(120)) + r.pick(fractions);
            // The decimals of TRN_BROK are padded to four digits, so draws of 12 and 7 give
            // 12.0007 and not 12.7.
            addTrade(c, code, symbol, qty, price,
                     {{"TRN_BROK", QString("%1.%2").arg(r.below(40)).arg(r.below(10000), 4, 10, QChar('0'))},
                      {"BROKFLAG", r.chance(25) ? QVariant("SD") : QVariant()},
                      {"MULTI1", symbol == "DINREUR" ? QVariant("91") : QVariant()}},  // the day's euro rate
                     false);
        }
        // Options on GOLD expiring that day (settled at 1050), exercised or assigned by the option run.
        for (int k = r.below(3); k > 0; --k) {
            const int q = 1 + r.below(6);
            const QString optionType = r.pick({"CE", "PE"});
            // An instrument type starting with OPT is what lets completionOf match such a trade to
            // the option bills and not to the futures ones.
            addTrade(c, code, "GOLD", QString::number(r.chance(50) ? q : -q),
                     QString::number(5 + r.below(60)) + r.pick(fractions),
                     {{"INSTRUMENT_TYPE", "OPTCOM"},
                      {"EXPIRYDATE", kDay},
                      {"SECURITYNAME", "OPTCOMGOLD27JUN2024"},
                      {"STRIKEPRICE", r.pick({"1000", "1100"})},
                      {"OPTIONTYPE", optionType},
                      {"TRN_BROK", QString("%1.%2").arg(r.below(10)).arg(r.below(100), 2, 10, QChar('0'))}},
                     false);
        }
    }
}

// The bill posting's own columns on the calculator's: the shortfall of brokerage below the client's minimum and
// its service tax, the net amount, and its rounding to the rupee. Kept as the run keeps them: the rounding
// difference joins the top-up (the net amount stays the gross less every charge), a bill whose brokerage the firm
// pays (below 0) gets no top-up, and only a client with a trade of its own that day is topped up.
struct Completion {
    // Held as text because the test compares them with the stored columns as text; an empty string
    // means that no figure is expected.
    QString totMinBrok, staxTotMinBrok, netAmt;
};
// charges must be in the order of kBillChargeColumns, with the gross at index 2 and the brokerage
// at index 3. The steps depend on each other: the top-up and its tax reduce the net amount, and
// rounding the net amount then changes the top-up that is reported.
Completion completionOf(const Book& book, const GRound& round, const GParty& p, const QString& billType,
                        const QStringList& charges, TestCompany& c) {
    Completion out;
    const Decimal brok = Decimal::fromText(charges[3]);
    // The minimum: the client's own row with a rate, else the common row (as bill posting reads it).
    Opt minimum;
    // A client's own rate of 0 still counts as found, so it keeps the common row from being used.
    // If several rows match, the last one wins.
    for (const GRate& r : book.rates)
        if (r.taxType == "TOTMINBROK" && r.code == p.code && r.taxper && r.from.isValid() && r.to.isValid() &&
            r.from <= kDay && kDay <= r.to)
            minimum = r.taxper;
    // Unlike the client's own row, a common row without a rate is accepted and read as 0.
    if (!minimum)
        for (const GRate& r : book.rates)
            if (r.taxType == "TOTMINBROK" && r.code == "ZZZZZZ" && r.from.isValid() && r.to.isValid() &&
                r.from <= kDay && kDay <= r.to)
                minimum = r.taxper.value_or(Decimal());
    // The aggregate returns one row even when no party matches, and COALESCE turns a null into an
    // empty text, so both cases read as not on the scheme.
    const bool onScheme = c.db().scalarText("SELECT COALESCE(max(TOTMINBROK), '') FROM " + c.table("PARTYMST") +
                                                " WHERE PAR_CODE = $1::text",
                                            {p.code}) == "Y";
    // A bill with a trade of its own of the day (not one the run brought forward, carried or closed).
    bool traded = false;
    // The match is on futures or options as a family, not on the contract, so one futures trade of
    // the day counts for both the daily and the expiry bill.
    for (const GTrade& t : book.trades)
        traded = traded || (t.client == p.code && t.date == kDay &&
                            t.instrument.startsWith(billType.startsWith("OPT") ? "OPT" : "FUT") &&
                            (t.status == "11" || t.status == "12"));
    Decimal top, topTax;
    // Brokerage of exactly 0 is topped up to the full minimum; brokerage equal to the minimum is
    // not topped up.
    const bool topped = onScheme && traded && minimum && !minimum->isZero() && brok < *minimum && !brok.isNegative();
    if (topped) {
        // With a minimum of 40 and brokerage of 12.50 the top-up is 27.50; at 10.3 percent its tax
        // is 2.8325, kept as 2.83.
        top = *minimum - brok;
        topTax = cents(top * ExchangeStaxPercent(round, kDay) / Decimal::fromInteger(100));
    }
    Decimal net = Decimal::fromText(charges[2]);
    // Everything except the gross itself is taken off, so a negative charge raises the net amount.
    for (int k = 0; k < charges.size(); ++k)
        if (k != 2) net -= Decimal::fromText(charges[k]);
    net -= top + topTax;
    // Stays without a value when nothing was topped up, so that an empty column is expected and
    // not 0.00.
    std::optional<Decimal> kept = topped ? std::optional<Decimal>(top) : std::nullopt;
    if (round.netAmountRound) {
        const Decimal whole = net.rounded(0, RoundingMode::HalfAwayFromZero);
        // The difference is signed. A net of 100.60 becomes 101 and adds -0.40, turning a top-up
        // of 27.50 into 27.10; a net of 100.40 becomes 100 and makes it 27.90. Without a top-up
        // the difference stands alone in the column.
        if (whole != net) kept = kept.value_or(Decimal()) + cents(net - whole);
        net = whole;
    }
    out.totMinBrok = kept ? kept->toText(2) : QString();
    // Depends on the top-up alone: the rounding difference bears no service tax, even when it
    // fills TOTMINBROK by itself.
    out.staxTotMinBrok = topped ? topTax.toText(2) : QString();
    out.netAmt = net.toText(2);
    return out;
}

// Each round draws new settings and posts the four bill types in turn. After each run the book and
// settings are read back from the database, the expected columns are worked out from them, and
// each stored bill is compared.
TEST(BillRowFigures, EveryColumnOfAPostedGeneratedDayAgreesWithTheRules) {
    TestCompany c;
    // Has to come before generateDay, which updates the MCX row of PARA and does not insert it.
    buildPostingDay(c);
    Rng r;
    generateDay(c, r);
    int mismatches = 0;
    QHash<QString, int> bills;    // by bill type
    QHash<QString, int> charged;  // bills with a figure other than 0 (or empty), by column
    // Later rounds post the same day again over the results of earlier ones, so they also check
    // that a repeated run does not leave a client with two bills.
    for (int n = 0; n < 3; ++n) {
        const QString netRound = r.pick({"Y", "N"});
        const QString newStamp = r.pick({"Y", "N", ""});
        c.db().exec("UPDATE " + c.table("PARAMETERS") +
                        " SET NETAMOUNTROUND = $1::text, NEWBILL_STAMP = $2::text, TURNTAXONEXP = $3::text",
                    {netRound, newStamp, r.pick({"Y", "N", ""})});
        // NEWSTAXDATE is null about half the time, and otherwise falls on kDay or kPostDay with
        // equal chance.
        c.db().exec("UPDATE " + c.table("PARA") +
                        " SET NEWSTAXDATE = $1::date, STAMPDUTY_ROUND = $2::text, STAXTURN_ACTIVATE = $3::text"
                        " WHERE EXCHANGE = 'MCX'",
                    {r.chance(50) ? QVariant(r.chance(50) ? kDay : kPostDay) : QVariant(), r.pick({"Y", "N"}),
                     r.pick({"Y", "N"})});
        for (const QString billType : {"DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"}) {
            Answers answers;
            BillPostingRun run(c.session(), dialogsOf(answers));
            const auto outcome = run.run(requestOf(billType));
            // Stops the test here, since the bills of a run that did not commit give nothing to
            // compare; the messages shown to the user explain the failure.
            ASSERT_TRUE(outcome.committed) << c.ui().texts().join('|').toStdString();
            const Book book = LoadBook(c);
            GRound round = LoadRound(c);
            round.netAmountRound = netRound == "Y";
            // The flag is taken from the run object after run() has finished. An empty
            // NEWBILL_STAMP counts as N.
            const Bill bill{kDay, billType, run.expiryDay ? "Y" : "N", newStamp == "Y" ? "Y" : "N"};
            const QString where = QString("seed %1 round %2 %3 flag %4 new stamp %5 net rounding %6")
                                      .arg(kBillFiguresSeed)
                                      .arg(n)
                                      .arg(billType, bill.flag, bill.newStamp, netRound);
            // The order matters: the expected figures are matched to these names by position, with
            // the three completion columns last.
            const QStringList all = kBillChargeColumns + QStringList{"TOTMINBROK", "STAX_TOTMINBROK", "NETAMT"};
            QSet<QString> billed;
            for (const Row& row : c.db().rows("SELECT CLIENTID, BILLNO, BILLDATE, EXCHANGE, " + all.join(", ") +
                                                  " FROM " + c.table("COBILL") +
                                                  " WHERE BDATE = $1::date AND BILLTYPE = $2::text ORDER BY CLIENTID",
                                              {kDay, billType})) {
                ++bills[billType];
                const QString client = row.text("CLIENTID");
                EXPECT_FALSE(billed.contains(client)) << where.toStdString() << " " << client.toStdString() << " twice";
                billed.insert(client);
                EXPECT_EQ(row.text("BILLNO"), billType + "/" + client + "-2706") << where.toStdString();
                EXPECT_EQ(row.date("BILLDATE"), requestOf(billType).postingDate) << where.toStdString();
                EXPECT_EQ(row.text("EXCHANGE"), kExchange) << where.toStdString();
                const auto p = std::find_if(book.parties.begin(), book.parties.end(),
                                            [&](const GParty& x) { return x.code == client; });
                // Must stop the test and not just record a failure, because p is dereferenced just
                // below.
                ASSERT_NE(p, book.parties.end()) << client.toStdString();
                QStringList expected = BillChargeFigures(book, round, bill, *p);
                const Completion done = completionOf(book, round, *p, billType, expected, c);
                expected << done.totMinBrok << done.staxTotMinBrok << done.netAmt;
                for (int k = 0; k < all.size(); ++k) {
                    // Counts the expected figure, before the comparison, so a mismatch does not
                    // lower a column's count.
                    if (!expected[k].isEmpty() && expected[k] != "0.00") ++charged[all[k]];
                    // Compared as text, so the number of decimals counts too, and a stored 0.00
                    // does not satisfy an expected empty value.
                    if (row.text(all[k]) == expected[k]) continue;
                    ++mismatches;
                    ADD_FAILURE() << where.toStdString() << " client " << client.toStdString() << " "
                                  << all[k].toStdString() << ": expected " << expected[k].toStdString() << ", stored "
                                  << row.text(all[k]).toStdString();
                }
                // Checked after each whole bill, so the last one is reported in full. FAIL leaves
                // the test, and the counts below are then not checked.
                if (mismatches > 40) FAIL() << "too many mismatches; the first are above";
            }
        }
    }
    // The loop above visits only bills that exist, so a run that wrote none would pass it
    // unnoticed. At least 13 of each type are needed over the three rounds.
    for (const QString billType : {"DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"})
        EXPECT_GT(bills.value(billType), 12) << billType.toStdString();
    // Guards against agreement that proves little: a column that is 0 on both sides matches
    // without testing its rule. Each column needs at least 6 bills with a real figure, counted
    // over all bill types.
    for (const QString& column : kBillChargeColumns + QStringList{"TOTMINBROK", "STAX_TOTMINBROK", "NETAMT"})
        EXPECT_GT(charged.value(column), 5) << column.toStdString() << " is 0 on nearly every bill";
}

}  // namespace
}  // namespace tarvex::test
