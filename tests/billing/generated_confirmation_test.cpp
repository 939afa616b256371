// The trade confirmation of the generated MCX days after Bill Posting billed them: every leg's quantities, prices,
// net price, brokerage and values, and the charges of the bills the posting wrote, worked out here from the
// stored trades, masters and bills alone, and the grid's client and grand totals of the figures it shows.
#include "generated_day.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "reports/trade_confirmation.h"
#include "support/decimals.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>

namespace tarvex::test {
namespace {

using reports::ConfFilters;
using Opt = std::optional<Decimal>;

// Rounds a half away from zero, so 0.005 becomes 0.01 and -0.005 becomes -0.01 at two places.
Decimal half(const Decimal& d, int places) { return d.rounded(places, RoundingMode::HalfAwayFromZero); }
// A null is written as a word, which keeps a missing brokerage distinct from a zero one in the
// compared lines.
QString exact(const Opt& d) { return d ? d->toExactText() : QString("null"); }
// The column's text is parsed and written again, so both sides of the comparison get their format
// from the same toExactText.
QString exact(const Row& r, const char* column) {
    return r.isNull(column) ? QString("null") : Decimal::fromText(r.text(column)).toExactText();
}
// The order matters: readStored sums by position in this list, and both sides of the test write
// their charges in the same order. The length must match the six-element arrays and loops.
const char* const kConfirmationCharges[] = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};

struct Stored {
    struct Leg {
        long long slno = 0;
        QString client, contract, status, remark;
        QDate day;
        Decimal qty, price, multiplier, factor;
        // Null is kept, because a leg without brokerage has no net price while its value still
        // counts the brokerage as zero.
        Opt brok;
    };
    std::vector<Leg> legs;
    std::set<QString> settled, contracts;  // clients of the master with MCX settings, MCX contracts of the master
    std::map<QString, std::array<Decimal, 6>> charges;  // the period's day bills of each client
};

// Legs come back for all dates and statuses, since the test applies the filters itself; only the
// bills are limited to the period, both ends included. A null MULTI1 is read as a factor of 1.
Stored readStored(TestCompany& c, const QDate& from, const QDate& to) {
    Stored s;
    for (const Row& r : c.db().rows("SELECT TRN_SLNO, CLIENTCODE, SECURITYNAME, TRADESTATUS, REMARK, TRADE_DATE, TRN_QTY,"
                                    " TRADEPRICE, MULTIPLIER, MULTI1, TRN_BROK FROM " +
                                    c.table("COTRNMAST") + " WHERE EXCHANGE = 'MCX'"))
        s.legs.push_back({r.integer("TRN_SLNO"), r.text("CLIENTCODE"), r.text("SECURITYNAME"), r.text("TRADESTATUS"),
                          r.text("REMARK"), r.date("TRADE_DATE"), r.decimal("TRN_QTY"), r.decimal("TRADEPRICE"),
                          r.decimal("MULTIPLIER"), decimalOrNull(r, "MULTI1").value_or(Decimal::fromInteger(1)),
                          decimalOrNull(r, "TRN_BROK")});
    for (const Row& r : c.db().rows("SELECT PARTY_CD FROM " + c.table("PARTYMST_FIXES") + " WHERE EXCHANGE = 'MCX' AND"
                                    " PARTY_CD IN (SELECT PAR_CODE FROM " + c.table("PARTYMST") + ")"))
        s.settled.insert(r.text(0));
    for (const Row& r : c.db().rows("SELECT CONTNAME FROM " + c.table("COCONTRACTS") + " WHERE EXCHANGE = 'MCX'"))
        s.contracts.insert(r.text(0));
    static const QRegularExpression dayBill("^(DLYMTM|DLYEXP|OPTDLY|OPTEXP)");
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COBILL") + " WHERE EXCHANGE = 'MCX'")) {
        if (r.date("BDATE") < from || r.date("BDATE") > to || !dayBill.match(r.text("BILLNO")).hasMatch()) continue;
        auto& sums = s.charges[r.text("CLIENTID")];
        // A client with several bills in the period gets one sum per charge, and a null charge
        // adds nothing.
        for (int i = 0; i < 6; ++i) sums[size_t(i)] = sums[size_t(i)] + decimalOrNull(r, kConfirmationCharges[i]).value_or(Decimal());
    }
    return s;
}

// Departures followed, as in the confirmation's generated tests: the net price moves by the leg's brokerage over
// its units, a rupee-converted contract is valued at its currency factor, the option day bills count too.
TEST(GeneratedConfirmation, EveryLegOfThePostedDaysAndItsClientsBilledChargesAreTheWorkedOutOnes) {
    TestCompany c;
    generateDay(c);
    // A fatal assertion inside generateDay leaves only that function, so the test has to stop here
    // itself.
    if (HasFatalFailure()) return;
    const QDate from = kDay.addDays(-1), to = kSecondDay;
    const Stored s = readStored(c, from, to);
    // Without any bill every expected charge would be zero, and the charge columns would prove
    // little.
    ASSERT_FALSE(s.charges.empty()) << "the posting billed the days";
    for (const bool everything : {false, true}) {
        SCOPED_TRACE(everything ? "every status, without the clearing code's legs" : "the window's defaults");
        ConfFilters f;
        f.exchange = "MCX";
        f.fromDate = from.toString("dd-MM-yyyy");
        f.toDate = to.toString("dd-MM-yyyy");
        if (everything) {
            f.ignoreBfCf = false;
            f.includeCl = true;
            f.exchangeTrades = false;
            f.clearingCode = kClearing;
        }
        QStringList expected, ours;
        std::map<QString, std::array<Decimal, 4>> totals;  // qty, brokerage, debit, credit as the grid shows them
        for (const Stored::Leg& l : s.legs) {
            // The expected side drops legs whose client or contract is not in the masters read
            // above.
            if (!s.settled.contains(l.client) || !s.contracts.contains(l.contract) || l.remark == "PS03") continue;
            if (l.day < from || l.day > to || (f.ignoreBfCf && (l.status == "BF" || l.status == "CF"))) continue;
            if ((!f.includeCl && l.status == "CL") || (!f.exchangeTrades && l.client == f.clearingCode)) continue;
            Opt net;
            if (l.brok) {
                // Brokerage is spread over the units. With quantity 10, multiplier 100 and
                // brokerage 50 there are 1000 units at 0.05 each, so a price of 200 nets to 200.05
                // for a buy and 199.95 for a sell. With zero units the division is skipped and the
                // whole brokerage is used.
                const Decimal units = (l.qty * l.multiplier).abs();
                const Decimal unit =
                    units.isZero() ? *l.brok : Decimal::divide(*l.brok, units, 12, RoundingMode::HalfAwayFromZero);
                net = half(l.qty > Decimal() ? l.price + unit : l.price - unit, 4);
            }
            // The sign is dropped only after the brokerage is added, so it raises a buy and lowers
            // a sell: at price 200, 1000 units, factor 1 and brokerage 50, the buy is 200050 and
            // the sell 199950.
            const Decimal value = (l.price * l.qty * l.multiplier * l.factor + l.brok.value_or(Decimal())).abs();
            const Decimal buy = l.qty > Decimal() ? value : Decimal(), sell = l.qty < Decimal() ? value : Decimal();
            QStringList t{QString::number(l.slno), l.qty.toExactText(), net ? net->toExactText() : "null", exact(l.brok),
                          buy.toExactText(), sell.toExactText()};
            // The client's whole charges are repeated on each of its legs, not shared out; a
            // client without a bill shows zeros.
            const auto billed = s.charges.find(l.client);
            for (int i = 0; i < 6; ++i)
                t << (billed == s.charges.end() ? Decimal() : billed->second[size_t(i)]).toExactText();
            expected << t.join('|');
            auto& sums = totals[l.client];
            sums[0] = sums[0] + l.qty;
            // Each leg is rounded before it is added, so two legs of 0.005 total 0.02, not 0.01.
            sums[1] = sums[1] + half(l.brok.value_or(Decimal()), 2);
            sums[2] = sums[2] + half(buy, 2);
            sums[3] = sums[3] + half(sell, 2);
        }
        const reports::ConfStatement q = reports::GetConfQry(c.session(), f);
        for (const Row& r : c.db().rows(q.sql, q.params)) {
            QStringList t{r.text("TRN_SLNO"), exact(r, "TRN_QTY"), exact(r, "NETPRICE"), exact(r, "BROK"),
                          exact(r, "PVALUE"), exact(r, "SVALUE")};
            for (const char* charge : kConfirmationCharges) t << exact(r, charge);
            ours << t.join('|');
        }
        // Sorting makes row order irrelevant, while a missing or doubled leg still shows as a
        // difference.
        expected.sort();
        ours.sort();
        EXPECT_EQ(ours.join('\n').toStdString(), expected.join('\n').toStdString())
            << "slno|qty|net|brok|pvalue|svalue|charges, seed " << kGeneratedDaySeed;

        QStringList shownTotals, expectedTotals;
        std::array<Decimal, 4> grand{};
        // The map runs in client code order and the grid's lines are not sorted afterwards, so
        // this also checks the order of the clients, with the grand total last.
        for (const auto& [client, sums] : totals) {
            expectedTotals << QStringList{client, sums[0].toText(0), sums[1].toText(2), sums[2].toText(2), sums[3].toText(2)}.join('|');
            for (size_t i = 0; i < 4; ++i) grand[i] = grand[i] + sums[i];
        }
        expectedTotals << QStringList{"*", grand[0].toText(0), grand[1].toText(2), grand[2].toText(2), grand[3].toText(2)}.join('|');
        const reports::ConfStatement grid = reports::gridStatement(q);
        QString client;
        for (const reports::ConfGridLine& line : reports::confGridLines(c.db().rows(grid.sql, grid.params))) {
            // The client is remembered from the latest heading, as the third space-separated part
            // of its first cell, to label the total line that follows.
            if (line.kind == reports::ConfGridLine::Kind::Heading) client = line.cells[0].section(' ', 2, 2);
            // These cells are compared as displayed text, which is why the expected totals are
            // written with no decimals for quantity and two for the amounts.
            if (line.kind == reports::ConfGridLine::Kind::ClientTotal || line.kind == reports::ConfGridLine::Kind::GrandTotal)
                shownTotals << QStringList{line.kind == reports::ConfGridLine::Kind::GrandTotal ? QString("*") : client,
                                           line.cells[7], line.cells[9], line.cells[11], line.cells[12]}
                                   .join('|');
        }
        EXPECT_EQ(shownTotals.join('\n').toStdString(), expectedTotals.join('\n').toStdString())
            << "client|qty|brokerage|debit|credit, seed " << kGeneratedDaySeed;
    }
}

}  // namespace
}  // namespace tarvex::test
