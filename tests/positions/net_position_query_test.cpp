/*
 * Checks the SQL statements behind the net position report against figures worked out by hand from
 * a small book of legs, prices, clients and bills. A test starts from the opening options, changes
 * some of them, has one of three builders make a statement, runs it and compares chosen columns as
 * text joined by "|". Tests about how data was stored change the company's tables first, and
 * several take the figures before that change and expect the same ones after it. The expected
 * numbers come from the shared book, so changing a quantity, price or brokerage there shifts
 * results in many tests at once.
 */
#include "common/report_msg.h"
#include "positions/net_position_book.h"
#include "positions/net_position_query.h"
#include "positions/net_position_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <tuple>

namespace tarvex {
namespace {

using positions::DateSelection;
using positions::NetPositionOptions;
using positions::ReportOrder;
using test::TestCompany;

// GoogleTest builds a new fixture object for each test, so a test may insert, update or duplicate
// rows through its company without putting them back. Rows come back in the order the statement
// gives them; unless a test sorts them first, that order is part of what is checked.
class NetPositionQuery : public ::testing::Test {
protected:
    void SetUp() override { test::makeNetPositionBook(company); }

    // Runs the position statement by client code or, with `byUserId`, by terminal user within the
    // client. `columns` decides which result columns enter the text and in which order, so an
    // expected row needs as many fields as the list has names. An average rate that is left empty
    // shows as nothing after its bar.
    QStringList rows(const NetPositionOptions& o, const QStringList& columns, bool byUserId = false) {
        const positions::Statement st =
            byUserId ? positions::getquery_userid(company.session(), o) : positions::GetQuery(company.session(), o);
        return test::statementRows(company, st, columns);
    }
    // The date range with taxes has its own statement, its own column names and its own reading of
    // the options. Its client comes from the lower client box alone, whereas `rows` finds nobody
    // when the upper box is empty, so options that work for one helper may select something else
    // in the other.
    QStringList rangeRows(const NetPositionOptions& o, const QStringList& columns) {
        return test::statementRows(company, positions::GetQueryRange(company.session(), o), columns);
    }
    // A001's GOLDAPR legs that `where` picks stored again under new numbers (the old ones + `offset`), the columns
    // of `changed` given those expressions.
    void copyGoldAprLegs(int offset, const std::map<QString, QString>& changed, const QString& where = {}) {
        // TRN_SLNO is not in this list because it is computed from the offset. A column missing
        // here, such as MULTI1, is not copied either: the new leg gets that column's default.
        const QStringList columns{"TRADE_DATE", "EXCHANGE",   "CLIENTCODE",   "INSTRUMENT_TYPE", "SYMBOL",
                                  "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE",  "SECURITYNAME",    "TRN_QTY",
                                  "TRADEPRICE", "NETPRICE",   "MULTIPLIER",   "TRN_BROK",        "TRADESTATUS"};
        QStringList values;
        // A column without a replacement stands for itself, so the SELECT copies its value. A
        // replacement is put into the SQL as it is, so a text has to bring its own quotes: 'GOLD '
        // in quotes becomes a literal, a bare NULL becomes a null.
        for (const QString& c : columns) values << (changed.count(c) ? changed.at(c) : c);
        // The source is found by client and contract alone, so a later call also copies earlier
        // copies that are still A001's GOLDAPR. After offsets 7000 and 8000, a leg numbered n
        // exists as n+7000, n+8000 and n+15000; choose offsets that keep such numbers apart.
        // `where` is appended to the condition and must begin with " AND".
        company.db().exec("INSERT INTO " + company.table("COTRNMAST") + " (TRN_SLNO, " + columns.join(", ") +
                          ") SELECT TRN_SLNO + " + QString::number(offset) + ", " + values.join(", ") + " FROM " +
                          company.table("COTRNMAST") + " WHERE CLIENTCODE = 'A001' AND SECURITYNAME = 'GOLDAPR'" +
                          where);
    }

    TestCompany company;
};

// The order here is the order of the fields in the expected rows below; inserting a name in the
// middle moves the fields of each test that uses the list.
const QStringList kQueryFigures{"CODE", "symbol", "EXPIRYDATE", "optiontype", "purqty", "pur_value", "saleqty",
                           "sale_value", "net_qty", "avgrate", "net_value", "close_rate", "mtm", "brok", "stax",
                           "turnover", "stamp", "expo", "totalmgn"};

// A001's GOLD of April shows how the columns hang together: 4 bought at 180 x 10 is 7200 of
// turnover, 2 of brokerage makes the value 7202, 7202 / (4 x 10) is the average rate 180.05, and 4
// x 195 x 10 = 7800 is the exposure, which less 7202 leaves a mark-to-market of 598. For the
// currency future the factor enters the values but not turnover or exposure: 1 x 91 x 1000 x 1.2 =
// 109200, against a turnover of 91000.
TEST_F(NetPositionQuery, AsOnDateRowsMatchTheFiguresWorkedOutByHand) {
    EXPECT_EQ(rows(test::openingOptions(), kQueryFigures),
              (QStringList{
                  // Two factors of one currency future: two rows.
                  "C001|EURINR|27-03-2026|FX|1.00|109200.00|0.00|0.00|1.00|91.00|-109200.00|91.50|599.00|0.00|0.00|"
                  "91000.00|0.00|91500.00|0.00",
                  "C001|EURINR|27-03-2026|FX|2.00|199100.00|0.00|0.00|2.00|90.50|-199100.00|91.50|2199.00|0.00|0.00|"
                  "181000.00|0.00|183000.00|0.00",
                  // The client's two "MG13" rows of the day make one margin; its PS03 leg is left out.
                  "A001|GOLD|31-03-2026|FX|2.00|2005.00|1.00|1095.00|1.00|91.00|-910.00|105.00|140.00|10.00|1.13|"
                  "3100.00|0.31|1050.00|1500.00",
                  // An "AS" leg: no turnover, no stamp.
                  "B001|GOLD|31-03-2026|FX|1.00|1042.00|0.00|0.00|1.00|104.20|-1042.00|105.00|8.00|-2.00|0.25|"
                  "0.00|0.00|1050.00|250.00",
                  // The option takes the price of its own type and strike.
                  "C001|GOLD|31-03-2026|CE|1.00|50.00|0.00|0.00|1.00|5.00|-50.00|7.00|20.00|0.00|0.00|50.00|0.00|"
                  "70.00|0.00",
                  // Without "Include CL Trxn." the closing-out leg is not there; another method: no brokerage
                  // column, but the mark-to-market still deducts it.
                  "C001|GOLD|31-03-2026|FX|1.00|1000.00|0.00|0.00|1.00|100.00|-1000.00|105.00|49.00|0.00|0.00|"
                  "1000.00|0.00|1050.00|0.00",
                  "A001|GOLD|30-04-2026|FX|4.00|7202.00|0.00|0.00|4.00|180.05|-7202.00|195.00|598.00|2.00|0.21|"
                  "7200.00|0.72|7800.00|1500.00",
                  // Nets to 0: avgrate and exposure 0, the mark-to-market is the realised result.
                  "B001|GOLD|30-04-2026|FX|3.00|5706.00|3.00|5994.00|0.00|0.00|288.00|195.00|288.00|-12.00|1.48|"
                  "11700.00|-0.60|0.00|250.00",
              }));
}

// The names are compared as whole lists, so a column that is added, renamed or moved in one
// statement and not in the layout fails here. Both groupings are tried with and without the
// financial balance, because each combination has to deliver the same layout.
TEST_F(NetPositionQuery, OutputColumnsAreTheLayoutsNamesInOrder) {
    for (bool byUserId : {false, true}) {
        for (bool finBal : {false, true}) {
            NetPositionOptions o = test::openingOptions();
            o.showFinancialBal = finBal;
            const positions::Statement st =
                byUserId ? positions::getquery_userid(company.session(), o) : positions::GetQuery(company.session(), o);
            // The statement is really run, but the callback ignores its rows: only the column
            // names of the result matter.
            EXPECT_EQ(company.db().forEach(st.sql, st.params, [](const Row&) {}).names(),
                      positions::netPositionColumns())
                << byUserId << finBal;
        }
    }
    NetPositionOptions o = test::openingOptions();
    o.chooseDates(DateSelection::DateRangeWithTaxes);
    const positions::Statement range = positions::GetQueryRange(company.session(), o);
    EXPECT_EQ(company.db().forEach(range.sql, range.params, [](const Row&) {}).names(),
              positions::netPositionRangeColumns());
}

// One row of a table-driven test: `set` changes a fresh copy of the opening options, and
// `expected` holds the rows as text, with the fields in the order of `columns`. An empty
// `expected` means that no row may come back. `name` is printed on failure, so it states the rule
// being checked.
struct OptionCase {
    const char* name;
    std::function<void(NetPositionOptions&)> set;
    QStringList columns;
    QStringList expected;
};

const QStringList kShort{"CODE", "symbol", "EXPIRYDATE", "optiontype", "net_qty", "pur_value", "sale_value", "mtm"};

// Sets both ends of the range, so a caller that wants another first day must change `dateFrom`
// after this call. The range starts the day after A001's 4 GOLDAPR were bought on 09-03; they are
// outside it and can come back only as a brought-forward position.
void range10To11(NetPositionOptions& o) {
    o.chooseDates(DateSelection::DateRange);
    o.dateFrom = "10-03-2026";
    o.dateTo = "11-03-2026";
}

// Same two days as `range10To11`, but with the selection that belongs to GetQueryRange. It returns
// the options whole, so a case only adds what it is about.
NetPositionOptions rangeWithTaxes() {
    NetPositionOptions o = test::openingOptions();
    o.chooseDates(DateSelection::DateRangeWithTaxes);
    o.dateFrom = "10-03-2026";
    o.dateTo = "11-03-2026";
    return o;
}

// Each case begins again from the opening options and only reads the book, so the cases do not
// influence one another and their order is free. A failure is reported with the case's name and
// the loop goes on.
TEST_F(NetPositionQuery, EachOptionChangesTheRowsAsWorkedOut) {
    // The brought and carried cases can be followed on A001's GOLDAPR, closing at 195 with
    // multiplier 10. The BF leg is +1 at a cost of 1900, so 1950 - 1900 gives 50; the CF leg is -1
    // for 1950, worth 0 at the close. Both together net to 0 and keep the 50 as realised result.
    // Auto BF takes the 4 bought on 09-03 at the previous price 181: 4 x 181 x 10 = 7240, and 7800
    // - 7240 = 560.
    const std::vector<OptionCase> cases{
        {"Mkt Rate Basis: traded values without brokerage, with the factor",
         [](NetPositionOptions& o) { o.mktRateBasis = true; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "EXPIRYDATE", "pur_value", "sale_value", "avgrate", "mtm"},
         {"A001|31-03-2026|2000.00|1100.00|90.00|150.00", "A001|30-04-2026|7200.00|0.00|180.00|600.00"}},
        {"Mkt Rate Basis on the currency future keeps the factor in the mark-to-market",
         [](NetPositionOptions& o) { o.mktRateBasis = true; o.symbol = "EURINR"; },
         {"net_qty", "pur_value", "mtm"}, {"1.00|109200.00|600.00", "2.00|199100.00|2200.00"}},
        {"Show Exchange adds the clearing account's mirror legs, counted without a settings row",
         [](NetPositionOptions& o) { o.showExchange = true; o.clientFrom = "M"; o.clientTo = "MZ"; },
         {"CODE", "net_qty", "pur_value", "sale_value", "avgrate", "mtm", "turnover", "stax"},
         {"MCXCLR|-1.00|1100.00|2000.00|90.00|-150.00|3100.00|0.00"}},
        {"Include BF/CF counts the BF and CF legs in the day-trade set, without turnover",
         [](NetPositionOptions& o) { o.setIncludeBfCf(true); o.clientFrom = "A001"; o.clientTo = "A001"; o.symbol = "GOLD"; o.expiryDate = "30-04-2026"; },
         {"net_qty", "pur_value", "sale_value", "mtm", "turnover"}, {"4.00|9102.00|1950.00|648.00|7200.00"}},
        {"Include CL Trxn. counts the closing-out leg: turnover, no stamp",
         [](NetPositionOptions& o) { o.includeCl = true; o.clientFrom = "C001"; o.clientTo = "C001"; o.contract = "GOLDMAR"; },
         {"net_qty", "pur_value", "sale_value", "mtm", "turnover", "stamp"},
         {"0.00|1000.00|1050.00|48.00|2050.00|0.00"}},
        {"Open Position Only", [](NetPositionOptions& o) { o.setOpenOnly(true); o.symbol = "GOLD"; o.clientFrom = "B001"; o.clientTo = "B001"; },
         kShort, {"B001|GOLD|31-03-2026|FX|1.00|1042.00|0.00|8.00"}},
        {"Zero Position Only", [](NetPositionOptions& o) { o.setZeroOnly(true); },
         kShort, {"B001|GOLD|30-04-2026|FX|0.00|5706.00|5994.00|288.00"}},
        {"Date Range leaves out the legs before the first day; the margin is that of the first day",
         [](NetPositionOptions& o) { range10To11(o); o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "EXPIRYDATE", "net_qty", "mtm", "totalmgn"}, {"A001|31-03-2026|1.00|140.00|300.00"}},
        {"1st BF adds the first day's BF legs at cost with brokerage",
         [](NetPositionOptions& o) { range10To11(o); o.setFirstBf(true); o.contract = "GOLDAPR"; },
         kShort, {"A001|GOLD|30-04-2026|FX|1.00|1900.00|0.00|50.00", "B001|GOLD|30-04-2026|FX|0.00|5706.00|5994.00|288.00"}},
        {"1st BF: an option leg takes the price of its own strike, though the strikes share the contract name",
         [](NetPositionOptions& o) { range10To11(o); o.setFirstBf(true); o.contract = "GOLDMAROPT"; },
         {"CODE", "strikeprice", "close_rate", "net_qty", "mtm"}, {"C001|100.00|7.00|1.00|20.00"}},
        {"Last CF adds the last day's CF legs",
         [](NetPositionOptions& o) { range10To11(o); o.setLastCf(true); o.contract = "GOLDAPR"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         kShort, {"A001|GOLD|30-04-2026|FX|-1.00|0.00|1950.00|0.00"}},
        {"1st BF and Last CF of one contract make one position",
         [](NetPositionOptions& o) { range10To11(o); o.setFirstBf(true); o.setLastCf(true); o.contract = "GOLDAPR"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         kShort, {"A001|GOLD|30-04-2026|FX|0.00|1900.00|1950.00|50.00"}},
        {"Auto BF brings the open position in at the previous price",
         [](NetPositionOptions& o) { range10To11(o); o.setAutoBf(true); o.prevPriceDate = "09-03-2026"; o.contract = "GOLDAPR"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "purqty", "net_qty", "pur_value", "mtm"}, {"A001|4.00|4.00|7240.00|560.00"}},
        {"Auto BF without a previous price date: its quantities count, its values add nothing",
         [](NetPositionOptions& o) { range10To11(o); o.setAutoBf(true); o.contract = "GOLDAPR"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "purqty", "net_qty", "pur_value", "mtm"}, {"A001|4.00|4.00|0.00|0.00"}},
        {"Show Financial Bal keeps a currency pair's average rate at its traded price; a client without ledger rows"
         " shows 0",
         [](NetPositionOptions& o) { o.showFinancialBal = true; o.contract = "EURINRMAR"; },
         {"USERID", "CODE", "avgrate", "finbal"}, {"|C001|91.00|0.00", "|C001|90.50|0.00"}},
        {"Show Financial Bal shows the User Id box in USERID",
         [](NetPositionOptions& o) { o.showFinancialBal = true; o.userId = "U1"; },
         {"USERID", "CODE", "finbal"}, {"U1|A001|749.50"}},
        {"Show Financial Bal sums every ledger row of the client and exchange, whatever its date",
         [](NetPositionOptions& o) { o.showFinancialBal = true; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "EXPIRYDATE", "finbal"}, {"A001|31-03-2026|749.50", "A001|30-04-2026|749.50"}},
        {"RS13 margins", [](NetPositionOptions& o) { o.marginType = "RS13"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "totalmgn"}, {"A001|700.00", "A001|700.00"}},
        {"No price on the price date: close and exposure 0, the mark-to-market is the realised result",
         [](NetPositionOptions& o) { o.closPriceDate = "12-03-2026"; o.contract = "GOLDMAR"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"close_rate", "expo", "net_value", "mtm"}, {"0.00|0.00|-910.00|-910.00"}},
        {"As on the expiry day the contract still counts",
         [](NetPositionOptions& o) { o.dateFrom = "31-03-2026"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "EXPIRYDATE"}, {"A001|31-03-2026", "A001|30-04-2026"}},
        {"The day after the expiry its legs no longer count",
         [](NetPositionOptions& o) { o.dateFrom = "01-04-2026"; o.clientFrom = "A001"; o.clientTo = "A001"; },
         {"CODE", "EXPIRYDATE"}, {"A001|30-04-2026"}},
        {"Branch HO does not pick the clients whose branch is empty, though they show as HO",
         [](NetPositionOptions& o) { o.branch = "HO"; o.contract = "GOLDMAR"; }, {"CODE", "BRANCH"}, {"C001|HO"}},
        {"Branch BR1", [](NetPositionOptions& o) { o.branch = "BR1"; o.contract = "GOLDAPR"; }, {"CODE", "BRANCH"}, {"B001|BR1"}},
        {"An empty upper client box selects no client", [](NetPositionOptions& o) { o.clientFrom = "A001"; }, {"CODE"}, {}},
        {"Group", [](NetPositionOptions& o) { o.group = "G2"; }, {"CODE"}, {"B001", "B001"}},
        {"User Id, Org Code and Ctcl Id pick single legs",
         [](NetPositionOptions& o) { o.userId = "U1"; o.orgCode = "ORG-A"; }, {"CODE", "net_qty"}, {"A001|2.00"}},
        {"Ctcl Id", [](NetPositionOptions& o) { o.ctclId = "CT9"; }, {"CODE", "net_qty"}, {"A001|-1.00"}},
        {"Exchange All: each row's margin of its own exchange",
         [](NetPositionOptions& o) { o.exchange = "All"; o.clientFrom = "A001"; o.clientTo = "B001"; o.contract = "GOLDAPR"; },
         {"CODE", "totalmgn"}, {"A001|1500.00", "B001|250.00"}},
        {"No leg matches: no rows", [](NetPositionOptions& o) { o.exchange = "NCDEX"; }, {"CODE"}, {}},
        {"Report order Client Name and the page-break flag",
         [](NetPositionOptions& o) { o.order = ReportOrder::ClientName; o.clientwisePageBreak = true; o.contract = "GOLDAPR"; },
         {"Client_Break", "RepOrder1", "RepOrder2"}, {"Y|Alpha Traders|Alpha Traders", "Y|Beta Metals|Beta Metals"}},
        {"Report order Branch/Group/Client Code",
         [](NetPositionOptions& o) { o.order = ReportOrder::BranchGroupClient; o.contract = "GOLDAPR"; },
         {"Client_Break", "RepOrder1", "RepOrder2"}, {"N|HO|G1", "N|BR1|G2"}},
    };
    // Options are built inside the loop on purpose: one object carried over would add up the
    // settings of the earlier cases.
    for (const OptionCase& c : cases) {
        NetPositionOptions o = test::openingOptions();
        c.set(o);
        EXPECT_EQ(rows(o, c.columns), c.expected) << c.name;
    }
}

// "Auto BF" over every exchange: A001's 4 GOLDAPR bought on 09-03 come in at their own exchange's last price
// before 10-03, whichever exchanges the firm prices.
TEST_F(NetPositionQuery, AutoBfOverAllExchangesValuesEachLegAtItsOwnExchangesLastPrice) {
    // `book` changes the tables of a company that already holds the opening book, before the
    // previous price date is looked up, so that lookup sees the changed prices.
    struct Case {
        const char* name;
        std::function<void(TestCompany&)> book;
        QStringList expected;  // EXCHANGE|purqty|pur_value|mtm
    };
    // Day and price are bound as texts and cast in the SQL. The key columns are those of the
    // GOLDAPR future, strike 0 and type FX, so that the price belongs to the copied legs.
    const auto insertNcdexPrice = [](TestCompany& c, const char* day, const char* price) {
        c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE,"
                    " STRIKEPRICE, OPTIONTYPE, CLOSPRICE) VALUES ($1::date, 'NCDEX', 'GOLDAPR', DATE '2026-04-30', 0,"
                    " 'FX', $2::numeric)", {day, price});
    };
    const std::vector<Case> cases{
        {"a firm of NCDEX alone: no MCX prices at all", [](TestCompany& c) {
             // Legs and prices move to the other exchange together. With only one of the tables
             // changed, the legs would find no price of their own exchange and the expected 7240
             // and 560 could not come out.
             for (const char* table : {"COTRNMAST", "CODAILYPRICE"})
                 c.db().exec("UPDATE " + c.table(table) + " SET EXCHANGE = 'NCDEX'");
         },
         {"NCDEX|4.00|7240.00|560.00"}},
        {"MCX and NCDEX, NCDEX last priced on 08-03, a day before MCX", [&](TestCompany& c) {
             // This is the only NCDEX price of the case. The brought-in value is therefore 4 x 170
             // x 10 = 6800, while on the closing day NCDEX has no price at all: the close counts
             // as 0 and the mark-to-market is the bare -6800. The MCX leg beside it keeps its 181
             // and its 560.
             insertNcdexPrice(c, "2026-03-08", "170");
             c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE,"
                         " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY,"
                         " TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS) SELECT TRN_SLNO + 100, TRADE_DATE,"
                         " 'NCDEX', CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE,"
                         " SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS FROM " +
                         c.table("COTRNMAST") + " WHERE CLIENTCODE = 'A001' AND SECURITYNAME = 'GOLDAPR'"
                         " AND TRADE_DATE = DATE '2026-03-09'");
         },
         {"MCX|4.00|7240.00|560.00", "NCDEX|4.00|6800.00|-6800.00"}},
    };
    for (const Case& c : cases) {
        // A company of its own for each case, since the first case renames the exchange of the
        // whole book and would leave the second without its MCX rows. The fixture's company is not
        // used in this test.
        TestCompany firm;
        test::makeNetPositionBook(firm);
        c.book(firm);
        NetPositionOptions o = test::openingOptions();
        range10To11(o);
        o.exchange = "All";
        o.setAutoBf(true);
        o.contract = "GOLDAPR";
        o.clientFrom = o.clientTo = "A001";
        // Asked for "All", so one date has to serve exchanges that were last priced on different
        // days. The second case shows that the statement still values a leg at its own exchange's
        // last price.
        o.prevPriceDate = positions::PreviousPriceDate(firm.session(), o.exchange, o.dateFrom);
        QStringList shown = test::statementRows(firm, positions::GetQuery(firm.session(), o),
                                                {"EXCHANGE", "purqty", "pur_value", "mtm"});
        // The order of the exchanges is not the subject here; sorting puts MCX before NCDEX, as in
        // the expected list.
        shown.sort();
        EXPECT_EQ(shown.join(" ").toStdString(), c.expected.join(" ").toStdString()) << c.name;
    }
}

// A leg without a status, NULL or an empty text, is left out wherever brought and carried legs are: as on a date,
// over a range, with taxes and as a position brought in by "Auto BF".
TEST_F(NetPositionQuery, ALegWithoutAStatusIsLeftOutWithTheBroughtAndCarriedLegs) {
    // `range` tells which builder the options are meant for, because the selection with taxes is
    // read by GetQueryRange and the others by GetQuery.
    struct Case {
        const char* name;
        NetPositionOptions options;
        bool range;
    };
    // The previous price date is looked up after `range10To11`, as it depends on the first day of
    // the range.
    NetPositionOptions autoBf = test::openingOptions();
    range10To11(autoBf);
    autoBf.setAutoBf(true);
    autoBf.prevPriceDate = positions::PreviousPriceDate(company.session(), autoBf.exchange, autoBf.dateFrom);
    NetPositionOptions range = test::openingOptions();
    range10To11(range);
    const std::vector<Case> cases{{"As on Date", test::openingOptions(), false},
                                  {"Date Range", range, false},
                                  {"Date Range with taxes", rangeWithTaxes(), true},
                                  {"Auto BF", autoBf, false}};
    const auto shown = [&](const Case& c) {
        return c.range ? rangeRows(c.options, {"CODE", "SECURITYNAME", "NET_QTY", "MTM", "brok"}) : rows(c.options, kShort);
    };
    // The figures must be taken before the copies are stored; they are the expectation for the
    // loop further down.
    std::vector<QStringList> before;
    for (const Case& c : cases) before.push_back(shown(c));
    // Each call doubles the contract's legs with a status that must not count. If one of the
    // statements let them in, A001's purchase of 4 would show a larger quantity at once.
    copyGoldAprLegs(7000, {{"TRADESTATUS", "NULL"}});
    copyGoldAprLegs(8000, {{"TRADESTATUS", "''"}});
    // Makes sure that the empty text really was stored as an empty text. Were it kept as NULL, the
    // second copy would only repeat the first one's check.
    ASSERT_GT(company.db().scalar("SELECT count(*) FROM " + company.table("COTRNMAST") + " WHERE TRADESTATUS = ''").toInt(), 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Two empty results would be equal too, so a case that selects nothing must fail instead
        // of passing unnoticed.
        EXPECT_FALSE(before[i].isEmpty()) << cases[i].name;
        EXPECT_EQ(shown(cases[i]).join(" ").toStdString(), before[i].join(" ").toStdString()) << cases[i].name;
    }
}

// The brokerage run stores what the firm pays a "Pay" client as a negative amount: the client's values move its
// way (a purchase costs less, a sale brings more), its brokerage column and service tax stay negative.
TEST_F(NetPositionQuery, APayClientsBrokerageStoredNegativeShowsNegative) {
    // Only the sign changes; the amounts stay 6 on the purchase and 6 on the sale. With the
    // positive amounts of the opening book the same position shows 5706.00, 5994.00 and a service
    // tax of 1.48, and its brokerage column shows -12.00 there as well.
    company.db().exec("UPDATE " + company.table("COTRNMAST") +
                      " SET TRN_BROK = -TRN_BROK WHERE CLIENTCODE = 'B001' AND SECURITYNAME = 'GOLDAPR'");
    NetPositionOptions o = test::openingOptions();
    o.contract = "GOLDAPR";
    o.clientFrom = "B001";
    o.clientTo = "B001";
    // Bought 3 @ 190 x 10 less 6, sold 3 @ 200 x 10 and 6 more; the mark-to-market is the realised 300 and the 12
    // paid; service tax -12 x 12.36 %.
    EXPECT_EQ(rows(o, {"pur_value", "sale_value", "mtm", "brok", "stax"}),
              QStringList{"5694.00|6006.00|312.00|-12.00|-1.48"});
}

// The same holds for a brought-forward leg of the first day, as in the position in lots: B001's +1 with 5 paid adds
// -5 to the day's -12, and does not take 5 off what was paid as if it were charged.
TEST_F(NetPositionQuery, APayClientsBroughtForwardBrokerageShowsNegative) {
    // Dated on the first day of the range with status BF, as only such a leg is picked up by "1st
    // BF". Its number 101 is given outright and must not meet a number of the opening book.
    company.db().exec("INSERT INTO " + company.table("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE,"
                      " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE,"
                      " NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS) VALUES (101, DATE '2026-03-10', 'MCX', 'B001',"
                      " 'FUTCOM', 'GOLD', DATE '2026-04-30', 0, 'FX', 'GOLDAPR', 1, 190, 190, 10, -5, 'BF')");
    NetPositionOptions o = test::openingOptions();
    range10To11(o);
    o.setFirstBf(true);
    o.contract = "GOLDAPR";
    o.clientFrom = o.clientTo = "B001";
    EXPECT_EQ(rows(o, {"net_qty", "brok"}), QStringList{"1.00|-17.00"});
}

// C001's EURINR future at factor 1.1 (+2 @ 90.5 on 10-03-2026, closing at 91.5), with the rows bill posting writes
// at that factor: brought forward +1 @ 90 on 10-03, carried forward -3 @ 91.5 on 11-03. The brought-forward,
// carried-forward and automatic brought-forward sets value their legs with the factor, as the day's trades are:
// bought 3 and carried forward 3 nets 3849.00 both in its values and its mark-to-market.
TEST_F(NetPositionQuery, TheBroughtAndCarriedForwardSetsValueACurrencyFutureWithItsFactor) {
    // The leg's price goes in as both trade price and net price, and its brokerage is 0, so
    // whatever separates value and turnover comes from the opening legs. MULTI1 must be 1.1 like
    // the day's trade: the 11-03 leg at 1.2 stays a position of its own.
    for (const auto& [serial, day, qty, price, status] :
         std::vector<std::tuple<int, QString, QString, QString, QString>>{{101, "2026-03-10", "1", "90", "BF"},
                                                                          {102, "2026-03-11", "-3", "91.5", "CF"}})
        company.db().exec("INSERT INTO " + company.table("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE,"
                          " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY,"
                          " TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, MULTI1) VALUES ($1, $2::date, 'MCX',"
                          " 'C001', 'FUTCUR', 'EURINR', DATE '2026-03-27', 0, 'FX', 'EURINRMAR', $3, $4, $4, 1000, 0, $5,"
                          " 1.1)", {serial, day, qty, price, status});
    // The previous price for the Auto BF case, whose range begins on 11-03. The 2 bought on 10-03
    // then come in at 2 x 91 x 1000 x 1.1 = 200200 and close at 201300, which gives 1100.
    company.db().exec("INSERT INTO " + company.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE,"
                      " STRIKEPRICE, OPTIONTYPE, CLOSPRICE) VALUES (DATE '2026-03-10', 'MCX', 'EURINRMAR',"
                      " DATE '2026-03-27', 0, 'FX', 91)");
    const QString atFactor12 = "1.00|109200.00|0.00|91.00|599.00";  // the 11-03 leg at factor 1.2, alone
    // The columns stay empty in these cases because the loop asks for one fixed list. Worked for
    // the first: 1 x 90 x 1100 = 99000 brought forward and 199100 bought make 298100; divided by 3
    // x 1100 that is 90.33. At the close 3 x 91.5 x 1100 = 301950, less 298100 and the 1 of
    // brokerage, leaves 3849. Carrying 3 forward at 91.5 brings in the same 301950 as a sale.
    const std::vector<OptionCase> cases{
        {"1st BF", [](NetPositionOptions& o) { range10To11(o); o.setFirstBf(true); },
         {}, {atFactor12, "3.00|298100.00|0.00|90.33|3849.00"}},
        {"1st BF and Last CF", [](NetPositionOptions& o) { range10To11(o); o.setFirstBf(true); o.setLastCf(true); },
         {}, {"0.00|298100.00|301950.00|0.00|3849.00", atFactor12}},
        {"Auto BF at the previous price 91", [](NetPositionOptions& o) {
             range10To11(o);
             // Has to follow `range10To11`, which would set the first day back to 10-03. From
             // 11-03 on, the trade of 10-03 is an earlier position and is brought in
             // automatically.
             o.dateFrom = "11-03-2026";
             o.setAutoBf(true);
             o.prevPriceDate = "10-03-2026";
         },
         {}, {atFactor12, "2.00|200200.00|0.00|91.00|1100.00"}},
    };
    // The contract is set after the case's own changes and so applies to each of them. Rows are
    // sorted as text, which is why the expected rows are listed by their leading quantity.
    for (const OptionCase& c : cases) {
        NetPositionOptions o = test::openingOptions();
        c.set(o);
        o.contract = "EURINRMAR";
        QStringList shown = rows(o, {"net_qty", "pur_value", "sale_value", "avgrate", "mtm"});
        shown.sort();
        EXPECT_EQ(shown.join(" ").toStdString(), c.expected.join(" ").toStdString()) << c.name;
    }
}

// Closing Rate Entry stores a typed future's price without a strike, and with the type as typed: it is still the
// future's closing and previous price, read as the imported row of strike 0 and "FX" is.
TEST_F(NetPositionQuery, AFuturesPriceStoredWithoutStrikeOrTypeValuesTheFuture) {
    // The four sets read prices in different ways: as closing price, as previous price of one
    // exchange, as previous price over several exchanges, and as closing price for combined sets.
    // A price form that one of these readings missed would show as a close of 0 or as a missing
    // value.
    NetPositionOptions autoBf = test::openingOptions();
    range10To11(autoBf);
    autoBf.dateFrom = "11-03-2026";
    autoBf.setAutoBf(true);
    autoBf.prevPriceDate = "10-03-2026";
    NetPositionOptions autoBfAll = autoBf;
    autoBfAll.exchange = "All";
    NetPositionOptions carried = test::openingOptions();
    range10To11(carried);
    carried.setFirstBf(true);
    carried.setLastCf(true);
    const std::vector<std::pair<const char*, NetPositionOptions>> sets{
        {"as on date", test::openingOptions()}, {"auto BF", autoBf}, {"auto BF of all exchanges", autoBfAll},
        {"1st BF and last CF", carried}};
    const auto shown = [&](const NetPositionOptions& o) {
        QStringList all = rows(o, kQueryFigures);
        all.sort();
        return all.join("\n").toStdString();
    };
    // Taken while the prices are still stored in their imported form; each other form must give
    // exactly these figures.
    std::vector<std::string> imported;
    for (const auto& set : sets) imported.push_back(shown(set.second));
    for (const test::FuturePriceForm& k : test::futurePriceForms()) {
        // The three names are the book's futures. Each pass stores the same prices in another
        // form, so nothing has to be restored between passes.
        test::storeFuturePricesAs(company, k, {"GOLDMAR", "GOLDAPR", "EURINRMAR"});
        for (std::size_t i = 0; i < sets.size(); ++i)
            EXPECT_EQ(shown(sets[i].second), imported[i]) << k.name << ", " << sets[i].first;
    }
}

// A leg whose symbol was stored with a trailing blank belongs to the same position, whether the day-trade set
// is grouped alone or combined with another set first, over a date range with taxes too; and it is a leg of its
// symbol typed or picked (the picker lists symbols trimmed).
TEST_F(NetPositionQuery, ASymbolStoredWithATrailingBlankJoinsItsPosition) {
    // Only the purchase of 09-03 is copied, not the BF and CF legs, and it moves to 11-03 so that
    // it also lies within the two-day range. As on date the position doubles to 8 for 2 x 7202 =
    // 14404; in the range it joins the brought-forward leg, 1 + 4 = 5 for 1900 + 7202 = 9102.
    copyGoldAprLegs(1000, {{"TRADE_DATE", "DATE '2026-03-11'"}, {"SYMBOL", "'GOLD '"}},
                    " AND TRADE_DATE = DATE '2026-03-09'");
    NetPositionOptions o = test::openingOptions();
    o.contract = "GOLDAPR";
    o.clientFrom = o.clientTo = "A001";
    NetPositionOptions carried = o;
    range10To11(carried);
    carried.setFirstBf(true);
    NetPositionOptions withTaxes = rangeWithTaxes();
    withTaxes.clientFrom = "A001";
    const QStringList ranged{"CODE", "SYMBOL", "SECURITYNAME", "NET_QTY", "PUR_VALUE", "SALE_VALUE"};
    const auto rangedRows = [&](const NetPositionOptions& r) { return rangeRows(r, ranged).filter("|GOLDAPR|"); };
    // Over the range the copied leg is the only GOLDAPR leg of A001, since the original lies
    // before the first day. This row therefore comes from the blank-ended symbol alone, and the
    // check below wants it shown trimmed.
    const QStringList rangedWhole = rangedRows(withTaxes);
    ASSERT_EQ(rangedWhole.size(), 1) << rangedWhole.join(" ").toStdString();
    EXPECT_TRUE(rangedWhole[0].startsWith("A001|GOLD|GOLDAPR|")) << rangedWhole[0].toStdString();
    // First with the symbol box empty, then with the trimmed symbol typed. A plain comparison with
    // the stored text would lose the copied leg in the second pass: 4 instead of 8.
    for (const QString& typed : {QString(), QString("GOLD")}) {
        SCOPED_TRACE(typed.toStdString());
        o.symbol = carried.symbol = withTaxes.symbol = typed;
        EXPECT_EQ(rows(o, kShort), QStringList{"A001|GOLD|30-04-2026|FX|8.00|14404.00|0.00|1196.00"});
        EXPECT_EQ(rows(carried, kShort), QStringList{"A001|GOLD|30-04-2026|FX|5.00|9102.00|0.00|648.00"});
        EXPECT_EQ(rangedRows(withTaxes), rangedWhole);
    }
}

// The server groups the clients in three ranges of their codes, split at B001 and C1 here: A001 in the first, C1
// and C2 in the last.
TEST_F(NetPositionQuery, EveryClientIsListedOnceWhicheverRangeOfCodesItFallsIn) {
    int offset = 1000;
    // Both new clients take name, branch and group from A001, so their figures can differ from
    // A001's only through the grouping of the codes. The offsets differ to keep the leg numbers
    // apart; the first client's copies no longer carry A001's code and are not copied again.
    for (const QString code : {"C1", "C2"}) {
        company.db().exec("INSERT INTO " + company.table("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT)"
                          " SELECT $1, PAR_NAME, BRANCHIND, GROUPCLIENT FROM " + company.table("PARTYMST") +
                          " WHERE PAR_CODE = 'A001'", {code});
        copyGoldAprLegs(offset, {{"CLIENTCODE", "'" + code + "'"}});
        offset += 1000;
    }
    NetPositionOptions o = test::openingOptions();
    o.contract = "GOLDAPR";
    QStringList copies;  // C1's and C2's rows, the code replaced by A001's
    QString a001;
    for (const QString& row : rows(o, {"CODE", "net_qty", "mtm", "totalmgn"})) {
        // Cuts off the last field, the margin, because A001 has one and the new clients do not.
        if (row.startsWith("A001|")) a001 = row.left(row.lastIndexOf('|'));
        if (row.startsWith("C1|") || row.startsWith("C2|")) copies << "A001" + row.mid(2);
    }
    // Comparing with exactly two entries catches a client that is missing as well as one that is
    // listed in two ranges.
    EXPECT_EQ(copies, QStringList(2, a001 + "|0.00"));  // no margin of their own
}

// The client's 140 on GOLDMAR splits between the users: U1 bought 2, 2 x 105 x 10 - 2005 = 95; U2
// sold 1, 1095 - 1050 = 45. With the financial balance USERID shows the empty User Id box, yet the
// two positions stay apart, and the balance of 749.50 stands whole on both rows, so it must not be
// added up over them.
TEST_F(NetPositionQuery, UseridWiseKeepsEachTerminalUserOfTheLegsApart) {
    NetPositionOptions o = test::openingOptions();
    o.contract = "GOLDMAR";
    o.clientFrom = "A001";
    o.clientTo = "A001";
    EXPECT_EQ(rows(o, {"USERID", "CODE", "net_qty", "mtm"}, true),
              (QStringList{"U1|A001|2.00|95.00", "U2|A001|-1.00|45.00"}));
    o.showFinancialBal = true;
    o.userId = "";
    EXPECT_EQ(rows(o, {"USERID", "CODE", "net_qty", "finbal"}, true),
              (QStringList{"|A001|-1.00|749.50", "|A001|2.00|749.50"}));
}

TEST_F(NetPositionQuery, TheFooterReachesEveryRowUnchangedQuotesAndAll) {
    // Holds an ampersand, double quotes, an apostrophe and an SQL comment mark, characters that
    // would end or change a literal if the text were pasted into the statement.
    const QString footer = "Errors & omissions excepted; it's \"as is\" -- '; DROP TABLE x; --";
    SaveReportFooter(company.session(), "Net Position", footer);
    NetPositionOptions o = test::openingOptions();
    o.contract = "GOLDAPR";
    EXPECT_EQ(rows(o, {"ReportMsg"}), (QStringList{footer, footer}));
    // The stored footer reaches the rows, but its words must not appear in the statement's own
    // text.
    EXPECT_FALSE(positions::GetQuery(company.session(), o).sql.contains("DROP TABLE"));
}

// Longer than the layout of the other statement's figures because it carries bill charges too; the
// names are those of the range layout, so this list goes with `rangeRows` only.
const QStringList kRange{"Exchange1", "FDate", "TDate", "ClosDate", "Exchange", "CODE", "SECURITYNAME", "STRK",
                         "PURQTY", "PUR_VALUE", "SALEQTY", "SALE_VALUE", "NET_QTY", "NET_VALUE", "CLOSE_RATE", "MTM",
                         "AvgRate", "brok", "stax", "nsetax", "stax_turn", "stamp", "stax_stamp", "Mktlot", "tax1",
                         "stax_tax1"};

// A001's row worked out: 2005 + 5 x 1 x 10 = 2055 bought, 1095 sold, so the net value is -960; 6 x
// 105 x 10 = 6300 less 960 is 5340, and 960 / 60 is the average rate 16.00. Unlike the other
// statement, the currency future is one row without its factor: 91000 + 181000 + 2 of brokerage =
// 272002, and 3 x 91.5 x 1000 less that is 2498.
TEST_F(NetPositionQuery, DateRangeWithTaxesCarriesTheClientsBillChargesOnEachRow) {
    // A001: its PS03 leg counts here (+5 @ 1); the charges of two daily bills and an expiry bill on each row.
    // B001 has no daily bill in the range: dropped. C001's bill of 12-03 is outside the range. The clearing
    // account has no bills. Options take no closing price.
    EXPECT_EQ(rangeRows(rangeWithTaxes(), kRange),
              (QStringList{
                  "MCX|10-03-2026|11-03-2026|11-03-2026|MCX|A001|GOLDMAR|0.00|7.00|2055.00|1.00|1095.00|6.00|-960.00|"
                  "105.00|5340.00|16.00|11.00|1.26|2.50|0.31|0.31|0.00|100.00|0.40|0.05",
                  "MCX|10-03-2026|11-03-2026|11-03-2026|MCX|C001|EURINRMAR|0.00|3.00|272002.00|0.00|0.00|3.00|"
                  "-272002.00|91.50|2498.00|90.67|0.00|0.00|3.00|0.37|0.00|0.00|1.00|0.00|0.00",
                  "MCX|10-03-2026|11-03-2026|11-03-2026|MCX|C001|GOLDMAR|0.00|1.00|1001.00|1.00|1049.00|0.00|48.00|"
                  "105.00|48.00|0.00|0.00|0.00|3.00|0.37|0.00|0.00|100.00|0.00|0.00",
                  "MCX|10-03-2026|11-03-2026|11-03-2026|MCX|C001|GOLDMAR100CE|100.00|1.00|50.00|0.00|0.00|1.00|"
                  "-50.00|0.00|-50.00|5.00|0.00|0.00|3.00|0.37|0.00|0.00||0.00|0.00",
              }));
}

// An old company may hold a client's code twice in the master, or its settings twice for an exchange: View's
// positions, by code and by terminal user, with the brought-forward sets, and the date range with taxes each give
// a position once, its figures and charges counted once.
TEST_F(NetPositionQuery, AClientStoredTwiceInTheMasterIsOnePosition) {
    // Both brought and carried legs are switched on so that combined sets are covered besides the
    // plain day trades.
    NetPositionOptions bf = test::openingOptions();
    range10To11(bf);
    bf.setFirstBf(true);
    bf.setLastCf(true);
    // Joins the results of four statements into one text, so a row that appears twice or a figure
    // that doubles anywhere in them changes the whole.
    const auto figures = [&] {
        return (rows(test::openingOptions(), kQueryFigures) + rows(test::openingOptions(), kQueryFigures, true) +
                rows(bf, kQueryFigures) + rangeRows(rangeWithTaxes(), kRange))
            .join("\n")
            .toStdString();
    };
    const std::string before = figures();
    // Guards against comparing empty results with each other.
    ASSERT_NE(before.find("A001|GOLD"), std::string::npos);
    // The duplicates stay in place: the second pass runs with the clients and their settings both
    // stored twice.
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Inserts the table into itself, which doubles each row; a join on the client's code would
        // then find two partners for one leg.
        company.db().exec("INSERT INTO " + company.table(table) + " SELECT * FROM " + company.table(table));
        EXPECT_EQ(figures(), before);
    }
}

// A future's legs stored without a strike or with an empty option type, as a trade file may give them, are still a
// future's: A001's GOLDMAR closes at its 105 over the range, as the other readers value it, not at 0 (MTM -960.00).
TEST_F(NetPositionQuery, DateRangeWithTaxesValuesAFuturesLegsStoredWithoutStrikeOrType) {
    const QStringList brief{"CODE", "SECURITYNAME", "NET_QTY", "CLOSE_RATE", "MTM"};
    // The statement still lists A001's other contracts and clients, so the row is picked from the
    // text by client and contract.
    const auto shown = [&] { return rangeRows(rangeWithTaxes(), brief).filter("A001|GOLDMAR|").join(" ").toStdString(); };
    ASSERT_EQ(shown(), "A001|GOLDMAR|6.00|105.00|5340.00");
    // The three forms in which a future's leg may lack its strike or type. A default QVariant is
    // bound as NULL, which is not the same as the empty text of the later entries.
    const struct {
        const char* name;
        QVariant strike, type;
    } legs[] = {{"no strike, no type", QVariant(), QVariant()}, {"no strike, an empty type", QVariant(), ""},
                {"strike 0, an empty type", "0", ""}};
    for (const auto& k : legs) {
        // The casts give a NULL parameter a type. Each pass overwrites strike and type of the same
        // legs, so the order of the forms does not matter.
        company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET STRIKEPRICE = $1::numeric,"
                          " OPTIONTYPE = $2::text WHERE CLIENTCODE = 'A001' AND SECURITYNAME = 'GOLDMAR'",
                          {k.strike, k.type});
        EXPECT_EQ(shown(), "A001|GOLDMAR|6.00|105.00|5340.00") << k.name;
    }
}

TEST_F(NetPositionQuery, DateRangeWithTaxesOptions) {
    const QStringList brief{"CODE", "SECURITYNAME", "NET_QTY", "MTM", "Mktlot", "brok"};
    // The brokerage is a figure of the client and not of the contract: with the BF leg added,
    // A001's GOLDAPR row shows the same 11.00 as its GOLDMAR row. Summing that column over a
    // client's rows would count it more than once.
    const std::vector<OptionCase> cases{
        {"1st BF adds the first day's BF legs; a contract missing from the master keeps its row, Mktlot empty",
         [](NetPositionOptions& o) { o.setFirstBf(true); o.clientFrom = "A001"; },
         brief, {"A001|GOLDMAR|6.00|5340.00|100.00|11.00", "A001|GOLDAPR|1.00|50.00||11.00"}},
        {"The client box picks one client; the upper box is not read",
         [](NetPositionOptions& o) { o.clientFrom = "C001"; o.clientTo = "Z"; o.symbol = "EURINR"; },
         brief, {"C001|EURINRMAR|3.00|2498.00|1.00|0.00"}},
        {"Branch HO also picks the clients whose branch is empty",
         [](NetPositionOptions& o) { o.branch = "HO"; o.symbol = "EURINR"; o.group = "G1"; },
         brief, {"C001|EURINRMAR|3.00|2498.00|1.00|0.00"}},
        {"Branch HO with an empty branch", [](NetPositionOptions& o) { o.branch = "HO"; o.clientFrom = "A001"; },
         brief, {"A001|GOLDMAR|6.00|5340.00|100.00|11.00"}},
        {"Exchange All: the text of the box", [](NetPositionOptions& o) { o.exchange = "All"; o.clientFrom = "A001"; },
         {"Exchange1", "Exchange", "CODE"}, {"All|MCX|A001"}},
        {"Options that change nothing here",
         [](NetPositionOptions& o) {
             // If contract or user "X" were read, no row would be left; if Mkt Rate Basis were,
             // the brokerage would drop out of the 5340.
             o.setIncludeBfCf(true); o.includeCl = false; o.mktRateBasis = true; o.setOpenOnly(true);
             o.setLastCf(true); o.contract = "X"; o.userId = "X"; o.clientFrom = "A001";
         },
         brief, {"A001|GOLDMAR|6.00|5340.00|100.00|11.00"}},
    };
    for (const OptionCase& c : cases) {
        NetPositionOptions o = rangeWithTaxes();
        c.set(o);
        EXPECT_EQ(rangeRows(o, c.columns), c.expected) << c.name;
    }
}

// A long call and a short put of one strike under one contract name are two positions over the range, each with
// its own net and average rate (10 at 5 and -10 at 3, multiplier 10), not one row netted to 0.
TEST_F(NetPositionQuery, DateRangeWithTaxesKeepsACallApartFromAPutOfItsStrike) {
    // Both legs copy C001's brought-forward option leg and differ only in type, quantity and
    // price; the status 11 makes them trades of the day. The CASE gives each its own number range.
    // Netted into one row they would show quantity 0 and value -200 in place of -500 and 300.
    for (const auto& [type, qty, price] : {std::tuple{"CE", "10", "5"}, std::tuple{"PE", "-10", "3"}})
        company.db().exec("INSERT INTO " + company.table("COTRNMAST") +
                              " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                              " STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK,"
                              " TRADESTATUS) SELECT TRN_SLNO + (CASE $1::text WHEN 'CE' THEN 5000 ELSE 6000 END), DATE '2026-03-11', EXCHANGE,"
                              " CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, 100, $1::text, SECURITYNAME, $2::numeric,"
                              " $3::numeric, $3::numeric, MULTIPLIER, 0, '11' FROM " + company.table("COTRNMAST") +
                              " WHERE SECURITYNAME = 'GOLDMAROPT' AND TRADESTATUS = 'BF'",
                          {QString(type), QString(qty), QString(price)});
    NetPositionOptions o = rangeWithTaxes();
    o.clientFrom = "C001";
    EXPECT_EQ(rangeRows(o, {"SECURITYNAME", "STRK", "NET_QTY", "NET_VALUE", "AvgRate"}).filter("GOLDMAROPT").join(" ").toStdString(),
              "GOLDMAROPT|100.00|10.00|-500.00|5.00 GOLDMAROPT|100.00|-10.00|300.00|3.00");
}

// A contract entered with a multiplier of 0 still shows its position; its average rate, which would divide by
// 0, is left empty instead of failing the whole statement.
TEST_F(NetPositionQuery, AMultiplierOf0LeavesTheAverageRateEmpty) {
    // The copies keep the quantities of the originals, so each case shows two rows of the same net
    // quantity. The multiplier therefore has to separate positions: joined, the legs would have no
    // single divisor for the average rate.
    copyGoldAprLegs(2000, {{"MULTIPLIER", "0"}});
    const QStringList columns{"MULTIPLIER", "net_qty", "avgrate"};
    // The rate is worked out in more than one place, so three shapes of the statement are tried:
    // the plain one, the one with the balance, and combined sets. Where the multiplier is 10 the
    // rate must still appear, as in 1900 / (1 x 10) = 190.
    const std::vector<OptionCase> cases{
        {"As on", [](NetPositionOptions&) {}, columns, {"0.00|4.00|", "10.00|4.00|180.05"}},
        {"With the financial balance",
         [](NetPositionOptions& o) { o.showFinancialBal = true; }, columns, {"0.00|4.00|", "10.00|4.00|180.05"}},
        {"Two sets combined",
         [](NetPositionOptions& o) { range10To11(o); o.setFirstBf(true); }, columns, {"0.00|1.00|", "10.00|1.00|190.00"}},
    };
    for (const OptionCase& c : cases) {
        NetPositionOptions o = test::openingOptions();
        o.contract = "GOLDAPR";
        o.clientFrom = o.clientTo = "A001";
        c.set(o);
        EXPECT_EQ(rows(o, c.columns), c.expected) << c.name;
    }
    // The fourth shape, the range with taxes. The first day's BF legs are needed here because the
    // GOLDAPR purchase itself lies before the range; without them no row of multiplier 0 would be
    // listed.
    NetPositionOptions o = rangeWithTaxes();
    o.setFirstBf(true);
    o.clientFrom = "A001";
    o.symbol = "GOLD";
    EXPECT_EQ(rangeRows(o, {"SECURITYNAME", "MULTIPLIER", "NET_QTY", "AvgRate"}),
              (QStringList{"GOLDMAR|10.00|6.00|16.00", "GOLDAPR|0.00|1.00|", "GOLDAPR|10.00|1.00|190.00"}));
}

}  // namespace
}  // namespace tarvex
