/*
 * Checks the service-tax, stamp-duty, transaction-tax, Form ST3 and early registers against
 * hand-computed rows. Apart from the test of headings and start dates, the tests start from the
 * shared ledger, add or change rows where a case needs it, build a request and compare the
 * resulting table as joined strings. Some go on to paginate and render the report, and check its
 * text by pattern or against a stored reference. Expected amounts follow from the shared ledger,
 * so a change there has to be worked through here as well.
 */
#include "ledger_fixture.h"

#include "platform/db.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "registers/tax_registers.h"
#include "support/golden_file.h"
#include "support/stored_twice.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using namespace registers;
using test::rowTexts;

// Both ends belong to the period. It leaves out the ledger's trades of 26-04 and its year-end
// entries.
const Period kMay{QDate(2024, 5, 1), QDate(2024, 5, 31)};

// Chosen columns of every row, joined by "|".
QStringList project(const report::ReportTable& table, const QStringList& columns) {
    // Columns are looked up by name, so the order of `columns` sets the order of the joined
    // fields, and a test can ignore the columns it doesn't mention. The names must exist in the
    // table.
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (const QString& c : columns) {
            const QVariant v = table.row(r)[table.columnIndex(c)];
            cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString("dd-MM-yyyy") : v.toString());
        }
        rows << cells.join('|');
    }
    return rows;
}

// GoogleTest builds a new fixture object for each test, so `c` and its ledger start afresh and a
// test may update or delete rows without affecting the next one.
class TaxRegisterLedger : public ::testing::Test {
protected:
    // Runs after `c` is constructed and before the test body, so rows a test inserts come on top
    // of the shared ledger.
    void SetUp() override { test::addTaxLedger(c); }
    // Same owner substitution as in the shared ledger's helper, which is local to its own source
    // file and can't be called from here.
    void exec(QString sql) { c.db().exec(sql.replace("{T}", c.owner() + ".")); }
    test::TestCompany c;
};

TEST_F(TaxRegisterLedger, ServiceTaxRegisterHasItsTwentyColumnsInOrder) {
    // The two date texts and the narration come back unchanged in FDATE, TDATE and STAMPDUTYNARR,
    // while `period` selects the lines. Turnover isn't asked for, so TURNOVER is 0.00, and CLIENT
    // and NAME stay empty by date.
    const ServiceTaxRequest r{.fromText = "01-05-2024", .toText = "31-05-2024", .period = kMay, .exchange = "NCDEX",
                              .narration = "Stamp MCX"};
    const report::ReportTable rows = serviceTaxRows(c.session(), r);
    // The order is part of the check, since the row texts below are joined by position. On 02-05
    // the other charges are 4 of stamp duty plus 30 from the service-tax account, with tax 0.50 +
    // 3.71 = 4.21. The total charge is 100 + 10 + 20 + 34 + 100 = 264, and the total tax is 12.36
    // + 1.24 + 2.47 + 4.21 + 12.36 = 32.64.
    EXPECT_EQ(test::columnNames(rows),
              (QStringList{"FDATE", "TDATE", "EXCHANGE", "WDATE", "CLIENT", "NAME", "SUM(BROK)", "SUM(STAX_BROK)",
                           "SUM(TURN_CHRG)", "SUM(STAX_TURNCHRG)", "SUM(DEM_CHRG)", "SUM(STAX_DEMCHRG)", "SUM(OTH_CHRG)",
                           "SUM(STAX_OTHCHRG)", "TOTAL_CHRG", "TOTAL_STAX", "STAMPDUTYNARR", "TURNOVER", "TAX1",
                           "STAX_TAX1"}));
    // Brokerage of C1 alone (C2's carries no tax), transaction and demat charges, C2's stamp duty with the
    // service-tax account's own entry as other charges, TAX1 of both bill types by date.
    EXPECT_EQ(rowTexts(rows),
              (QStringList{"01-05-2024|31-05-2024|NCDEX|02-05-2024|||100.00|12.36|10.00|1.24|20.00|2.47|34.00|4.21|"
                           "264.00|32.64|Stamp MCX|0.00|100.00|12.36",
                           "01-05-2024|31-05-2024|NCDEX|03-05-2024|||200.00|24.72|0.00|0.00|0.00|0.00|0.00|0.00|"
                           "200.00|24.72|Stamp MCX|0.00|0.00|0.00"}));
}

TEST_F(TaxRegisterLedger, ServiceTaxRegisterByDateAndByClient) {
    const QStringList byDay = {"WDATE", "SUM(BROK)", "SUM(OTH_CHRG)", "TAX1", "TURNOVER", "TOTAL_CHRG"};
    const QStringList byClient = {"CLIENT", "NAME", "SUM(BROK)", "SUM(OTH_CHRG)", "TAX1", "TURNOVER", "TOTAL_CHRG"};
    // Starts one day after C1's first trade date, 01-05, so the posting and trade choices give
    // different brokerage for the same bill: 100 by its posting on 02-05, nothing by its trade
    // date.
    const Period fromSecond{QDate(2024, 5, 2), QDate(2024, 5, 31)};
    // By date, zero-tax entries raise 02-05 by C2's brokerage of 50 and C1's stamp duty of 3,
    // giving 264 + 53 = 317; the stamp line of 1 that names no client stays out. By client, C1's
    // total is 300 brokerage + 10 transaction charge + 40 TAX1 = 350, without the 60 of DLYEXP.
    // Turnover on 02-05 is 1000 of C1 plus 1000 of C2.
    const struct {
        const char* what;
        ServiceTaxRequest request;
        QStringList expected;
    } cases[] = {
        {"with service tax only", {.period = kMay, .exchange = "NCDEX"},
         {"02-05-2024|100.00|34.00|100.00|0.00|264.00", "03-05-2024|200.00|0.00|0.00|0.00|200.00"}},
        {"Include Stax=0 Entries adds brokerage and stamp duty without tax (C3's taken back on 04-05), not other kinds",
         {.period = kMay, .exchange = "NCDEX", .includeZeroStax = true},
         {"02-05-2024|150.00|37.00|100.00|0.00|317.00", "03-05-2024|200.00|5.00|0.00|0.00|205.00",
          "04-05-2024|0.00|-5.00|0.00|0.00|-5.00"}},
        {"Posting places C1's bill on its posting day", {.period = fromSecond, .exchange = "NCDEX"},
         {"02-05-2024|100.00|34.00|100.00|0.00|264.00", "03-05-2024|200.00|0.00|0.00|0.00|200.00"}},
        {"Trade places it on the day before, outside the period",
         {.tradeDate = true, .period = fromSecond, .exchange = "NCDEX"},
         {"02-05-2024|0.00|34.00|100.00|0.00|164.00", "03-05-2024|200.00|0.00|0.00|0.00|200.00"}},
        {"turnover without BF, CF, unstated and clearing trades; a day of turnover alone",
         {.period = kMay, .exchange = "NCDEX", .showTurnover = true},
         {"02-05-2024|100.00|34.00|100.00|2000.00|264.00", "03-05-2024|200.00|0.00|0.00|40.00|200.00",
          "10-05-2024|0.00|0.00|0.00|10.00|0.00"}},
        {"by client: DLYEXP's TAX1 drops, the service-tax account is a row of its own",
         {.byClient = true, .period = kMay, .exchange = "NCDEX"},
         {"C1|One|300.00|0.00|40.00|0.00|350.00", "C2|Two|0.00|4.00|0.00|0.00|24.00",
          "SERTAX|Service Tax|0.00|30.00|0.00|0.00|30.00"}},
        {"a chosen client drops the service-tax account's entries",
         {.byClient = true, .period = kMay, .exchange = "NCDEX", .client = "C1"},
         {"C1|One|300.00|0.00|40.00|0.00|350.00"}},
        {"the service-tax account chosen keeps them alone",
         {.byClient = true, .period = kMay, .exchange = "NCDEX", .client = "SERTAX"},
         {"SERTAX|Service Tax|0.00|30.00|0.00|0.00|30.00"}},
        {"All counts every exchange", {.byClient = true, .period = kMay, .exchange = "All"},
         {"C1|One|1300.00|0.00|40.00|0.00|1350.00", "C2|Two|0.00|4.00|0.00|0.00|24.00",
          "SERTAX|Service Tax|0.00|30.00|0.00|0.00|30.00"}},
        {"a branch", {.byClient = true, .period = kMay, .exchange = "NCDEX", .branch = "B1"},
         {"C1|One|300.00|0.00|40.00|0.00|350.00"}},
        {"by client with turnover", {.byClient = true, .period = kMay, .exchange = "NCDEX", .showTurnover = true},
         {"C1|One|300.00|0.00|40.00|1000.00|350.00", "C2|Two|0.00|4.00|0.00|1010.00|24.00",
          "C3|Three|0.00|0.00|0.00|40.00|0.00", "SERTAX|Service Tax|0.00|30.00|0.00|0.00|30.00"}},
        {"an empty date matches nothing", {.period = {QDate(2024, 5, 1), QDate()}, .exchange = "NCDEX"}, {}},
    };
    // The trace puts the case's description into a failure message, as the cases share the same
    // assertion line.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const report::ReportTable rows = serviceTaxRows(c.session(), k.request);
        // The projection must match the grouping, because by date the client columns are blank,
        // and the expected strings have one field for each projected column.
        EXPECT_EQ(project(rows, k.request.byClient ? byClient : byDay), k.expected);
        // With all exchanges merged into one row per client, the EXCHANGE column carries the
        // request's own word "All". The row count is tested first because the projection's first
        // element is read.
        if (k.request.exchange == "All" && rows.rowCount() > 0) {
            EXPECT_EQ(project(rows, {"EXCHANGE"})[0], "All");
        }
    }
}

// A client topped up to its minimum brokerage is charged the top-up and service tax on it: bill posting writes them
// to the minimum-brokerage control accounts, the tax's row carrying both, and the register counts them as brokerage.
TEST_F(TaxRegisterLedger, ServiceTaxRegisterCountsTheMinimumBrokerageTopUpAsBrokerage) {
    // Each exchange gets its own pair of accounts, so the test can post a line to the MCX tax
    // account under NCDEX and see that it is left out.
    exec("INSERT INTO {T}TAX_DETAIL (EXCHANGE, TAXTYPE, CONTROLAC, STAX_CONTROLAC) VALUES"
         " ('NCDEX', 'TOTMINBROK', 'MINBROKAC', 'MINBRKSTAX'), ('MCX', 'TOTMINBROK', 'MINBROKMX', 'MINSTAXMX')");
    // The top-up of 180 stands in BROK on both NCDEX rows, so adding both would count it twice.
    // The expected figures take it once, with its tax of 22.25.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
         " CREDIT, BROK, STAX) VALUES"
         " ('MINBROKAC', '2024-05-03', '2024-05-03', 'NCDEX', 'DLYMTM/4', 'F', 'DLYMTM', 'C1', 0, 180, 180, 0),"
         " ('MINBRKSTAX', '2024-05-03', '2024-05-03', 'NCDEX', 'DLYMTM/4', 'F', 'DLYMTM', 'C1', 0, 22.25, 180, 22.25),"
         // another exchange's account is no top-up of NCDEX
         " ('MINSTAXMX', '2024-05-03', '2024-05-03', 'NCDEX', 'DLYMTM/4', 'F', 'DLYMTM', 'C1', 0, 9, 70, 9)");
    const QStringList columns{"SUM(BROK)", "SUM(STAX_BROK)", "TOTAL_CHRG", "TOTAL_STAX"};
    // On 03-05 the brokerage is 200 + 180 = 380 and its tax 24.72 + 22.25 = 46.97. By client, C1
    // has 300 + 180 = 480 even with zero-tax entries included, so the MINBROKAC row, whose tax is
    // 0, must not add another 180. The total of 533 is 480 + 10 transaction charge + 40 TAX1 + 3
    // untaxed stamp duty.
    const struct {
        const char* what;
        ServiceTaxRequest request;
        QStringList expected;
    } cases[] = {
        {"by date", {.period = kMay, .exchange = "NCDEX"},
         {"100.00|12.36|264.00|32.64", "380.00|46.97|380.00|46.97"}},
        {"by client, entries without tax too",
         {.byClient = true, .period = kMay, .exchange = "NCDEX", .client = "C1", .includeZeroStax = true},
         {"480.00|59.33|533.00|65.51"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(project(serviceTaxRows(c.session(), k.request), columns), k.expected);
    }
}

// Option bills bear TAX1 too: their service-tax rows count as the futures bills' do, the daily option bill by
// date and by client, the option expiry bill by date alone, as the futures expiry bill.
TEST_F(TaxRegisterLedger, ServiceTaxRegisterCountsTheTax1OfOptionBills) {
    // The taxable charge is read from BROK and its tax from STAX: the daily bill brings 2.5 with
    // 0.45, the expiry bill 1 with 0.18.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
         " CREDIT, BROK, STAX) VALUES"
         " ('T1CTL', '2024-05-03', '2024-05-03', 'NCDEX', 'OPTDLY/C1-0305', 'F', 'OPTDLY', 'C1', NULL, 0.45, 2.5, 0.45),"
         " ('T1CTL', '2024-05-03', '2024-05-03', 'NCDEX', 'OPTEXP/C1-0305', 'F', 'OPTEXP', 'C1', NULL, 0.18, 1, 0.18)");
    const QStringList columns{"TAX1", "STAX_TAX1", "TOTAL_CHRG", "TOTAL_STAX"};
    // By date both bills count on 03-05: 2.5 + 1 = 3.50 with tax 0.63, so the day's total rises
    // from 200 to 203.50. By client the expiry bill drops out, leaving 40 + 2.5 = 42.50 with tax
    // 4.94 + 0.45 = 5.39, and a total of 352.50.
    const struct {
        const char* what;
        ServiceTaxRequest request;
        QStringList expected;
    } cases[] = {
        {"by date", {.period = kMay, .exchange = "NCDEX"},
         {"100.00|12.36|264.00|32.64", "3.50|0.63|203.50|25.35"}},
        {"by client", {.byClient = true, .period = kMay, .exchange = "NCDEX", .client = "C1"},
         {"42.50|5.39|352.50|43.71"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(project(serviceTaxRows(c.session(), k.request), columns), k.expected);
    }
}

// A client whose stamp duty is paid back ("P") has it and its tax on its bill negative: bill posting debits the
// stamp-duty account, and the register takes the refund as less duty and less tax, as the bills add up.
TEST_F(TaxRegisterLedger, ServiceTaxRegisterTakesARefundedStampDutyAndItsTax) {
    // The refund has its 4 in DEBIT and carries negative BROK and STAX, while the ordinary duty
    // has its 6 in CREDIT with positive ones.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
         " CREDIT, BROK, STAX) VALUES"
         " ('STAMPN', '2024-05-06', '2024-05-06', 'NCDEX', 'DLYMTM/13', 'F', 'DLYMTM', 'C1', 0, 6, 6, 0.74),"
         " ('STAMPN', '2024-05-06', '2024-05-06', 'NCDEX', 'DLYMTM/14', 'F', 'DLYMTM', 'C2', 4, 0, -4, -0.49)");
    // One day without other ledger lines, so the results come from the two inserted rows alone.
    const Period sixth{QDate(2024, 5, 6), QDate(2024, 5, 6)};
    const QStringList columns = {"SUM(OTH_CHRG)", "SUM(STAX_OTHCHRG)", "TOTAL_CHRG", "TOTAL_STAX"};
    // By date the two clients net off: 6 - 4 = 2.00 duty and 0.74 - 0.49 = 0.25 tax. The line with
    // negative tax has to pass the filter that leaves out entries without tax; otherwise the day
    // would show 6.00 and 0.74.
    EXPECT_EQ(project(serviceTaxRows(c.session(), {.period = sixth, .exchange = "NCDEX"}), columns),
              QStringList{"2.00|0.25|2.00|0.25"});
    // By client the refund stays visible as C2's negative row instead of being netted against C1's
    // duty.
    EXPECT_EQ(project(serviceTaxRows(c.session(), {.byClient = true, .period = sixth, .exchange = "NCDEX"}),
                      QStringList{"CLIENT"} + columns),
              (QStringList{"C1|6.00|0.74|6.00|0.74", "C2|-4.00|-0.49|-4.00|-0.49"}));
}

// Three outcomes need telling apart: a stated narration is returned as it is, a NULL one becomes
// "Stampduty", and without an MCX row the result is empty. The order matters, because deleting the
// row first would leave nothing for the NULL case to update.
TEST_F(TaxRegisterLedger, ServiceTaxNarrationComesFromTheMcxRow) {
    EXPECT_EQ(stampDutyNarration(c.session()), "Stamp MCX");
    exec("UPDATE {T}PARA SET STAMPDUTYNARR = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(stampDutyNarration(c.session()), "Stampduty");
    exec("DELETE FROM {T}PARA WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(stampDutyNarration(c.session()), "");
}

TEST_F(TaxRegisterLedger, StampDutyRegisterInItsFourFormsOnOneExchange) {
    const QStringList clientWise = {"BRANCH", "PARTY_CD", "STAMP", "TURNOVER"};
    const QStringList dateWise = {"BRANCH", "WDATE", "STAMP"};
    using Form = StampRequest::Form;
    // C1's 1300 is 1000 of 02-05 plus 3 times 100 of 26-04. C2's 1000 leaves out its trade of
    // 10-05, which lies past the span, and falls to 0.00 without its CL trade. C3's stamp lines of
    // 5 and -5 cancel client-wise but show on their own days date-wise. C3's trade has no mirror
    // row and no turnover is expected for it here, although the service-tax register counts 40.
    const struct {
        const char* what;
        StampRequest request;
        QStringList expected;
    } cases[] = {
        // The trade span runs from 25-04 (a line without client): C1's trade of 26-04 counts; C3's stamp lines
        // cancel; C2 has no branch.
        {"branch, client-wise", {.exchange = "NCDEX", .period = kMay},
         {"B1|C1|3.00|1300.00", "B2|C3|0.00|0.00", "HO|C2|4.00|1000.00"}},
        {"without CL trades", {.exchange = "NCDEX", .period = kMay, .includeClosed = false},
         {"B1|C1|3.00|1300.00", "B2|C3|0.00|0.00", "HO|C2|4.00|0.00"}},
        {"state, client-wise", {.exchange = "NCDEX", .period = kMay, .form = Form::StateClient},
         {"|C2|4.00|1000.00", "GJ|C3|0.00|0.00", "MH|C1|3.00|1300.00"}},
        {"branch, date-wise", {.exchange = "NCDEX", .period = kMay, .form = Form::BranchDate},
         {"B1|02-05-2024|3.00", "B2|03-05-2024|5.00", "B2|04-05-2024|-5.00", "HO|02-05-2024|4.00"}},
        {"state, date-wise", {.exchange = "NCDEX", .period = kMay, .form = Form::StateDate},
         {"|02-05-2024|4.00", "GJ|03-05-2024|5.00", "GJ|04-05-2024|-5.00", "MH|02-05-2024|3.00"}},
        {"a branch typed", {.exchange = "NCDEX", .period = kMay, .branch = "B1"}, {"B1|C1|3.00|1300.00"}},
        {"a client range", {.exchange = "NCDEX", .period = kMay, .clients = {"C2", "C3"}},
         {"B2|C3|0.00|0.00", "HO|C2|4.00|1000.00"}},
        {"client-to emptied", {.exchange = "NCDEX", .period = kMay, .clients = {"C1", ""}}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The client-wise and date-wise forms have different columns, so the request itself
        // decides which set is compared. Date-wise has no turnover to check.
        EXPECT_EQ(project(stampRows(c.session(), k.request), k.request.clientWise() ? clientWise : dateWise),
                  k.expected);
    }
}

TEST_F(TaxRegisterLedger, StampDutyRegisterOfAllExchangesReadsTheBills) {
    using Form = StampRequest::Form;
    // Here the period bounds the trades directly. C1's NCDEX turnover is 1000 without the trade of
    // 26-04, C2's is 1000 + 10 = 1010 with that of 10-05, and the MCX trade gives 1 x 5000 x 10 =
    // 50000.
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "ALL", .period = kMay}),
                      {"EXCHANGE", "BRANCH", "PARTY_CD", "STAMP", "TURNOVER"}),
              (QStringList{"MCX|B1|C1|2.00|50000.00", "NCDEX|B1|C1|3.00|1000.00", "NCDEX|HO|C2|4.00|1010.00"}))
        << "the turnover over the period itself, of every exchange";
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "ALL", .period = kMay, .form = Form::BranchDate}),
                      {"EXCHANGE", "BRANCH", "WDATE", "STAMP"}),
              (QStringList{"MCX|B1|02-05-2024|2.00", "NCDEX|B1|02-05-2024|3.00", "NCDEX|HO|02-05-2024|4.00"}))
        << "C2's bill posted on 03-05 is dated by its bill day";
    // Posting Date reads BILLDATE: C2's bill of 02-05 was posted on 03-05.
    const Period second{QDate(2024, 5, 2), QDate(2024, 5, 2)};
    // With a single day as the period the date column decides who appears: by BILLDATE C2 drops
    // out, by BDATE in the next check it comes in with 4.00. C1 has two rows because it has a bill
    // on each exchange.
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "ALL", .period = second}), {"PARTY_CD", "STAMP"}),
              (QStringList{"C1|2.00", "C1|3.00"}));
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "ALL", .period = second, .tradeDate = true}),
                      {"PARTY_CD", "STAMP"}),
              (QStringList{"C1|2.00", "C1|3.00", "C2|4.00"}));
}

// Of all exchanges a client has a row for each exchange of its bills: the printed register names it; the group
// totals carry their whole label.
TEST_F(TaxRegisterLedger, StampDutyRegisterPrintsEachRowsExchangeAndItsGroupTotals) {
    // The same request selects the rows and is handed to the report, so the printed form agrees
    // with the data. The rendered text is split on CR LF, and a leftover CR would keep the "$" in
    // the patterns below from matching the end of a line.
    const StampRequest r{.exchange = "ALL", .period = kMay};
    const QStringList lines = QString::fromLatin1(report::renderText(report::paginate(StampRg(
                                                      stampRows(c.session(), r), r, {periodHeading("", ""),
                                                      exchangeHeading("ALL")}))))
                                  .split("\r\n");
    const QStringList c1 = lines.filter(QRegularExpression("^C1 "));
    // An assertion that stops the test, because the next lines index into the list and would read
    // past its end if a row were missing.
    ASSERT_EQ(c1.size(), 2);
    EXPECT_TRUE(c1[0].contains(QRegularExpression(" MCX +2\\.00 +50000\\.00$"))) << c1[0].toStdString();
    EXPECT_TRUE(c1[1].contains(QRegularExpression(" NCDEX +3\\.00 +1000\\.00$"))) << c1[1].toStdString();
    const QStringList totals = lines.filter(QRegularExpression("^Branch Total +"));
    ASSERT_EQ(totals.size(), 2);
    // Branch B1 holds both rows of C1, so its total is 2 + 3 = 5.00 duty and 50000 + 1000 =
    // 51000.00 turnover. The second total line belongs to HO.
    EXPECT_TRUE(totals[0].contains(QRegularExpression(" 5\\.00 +51000\\.00$"))) << totals[0].toStdString();
}

// Under the new stamp-duty pattern bill posting credits the duty to the control account of the exchange's
// STAMPDUTY tax set-up, not to the exchange settings' one; days posted before the switch stay on the latter.
TEST_F(TaxRegisterLedger, StampDutyOfTheNewPatternsAccountCountsBesideTheEarlierOnes) {
    // Inserts a settings row where the table is empty; the UPDATE that follows covers a row that
    // was already there. Together they leave the switch at 'Y' in either case.
    exec("INSERT INTO {T}PARAMETERS (NEWBILL_STAMP) SELECT 'Y' WHERE NOT EXISTS (SELECT 1 FROM {T}PARAMETERS)");
    exec("UPDATE {T}PARAMETERS SET NEWBILL_STAMP = 'Y'");
    exec("INSERT INTO {T}TAX_DETAIL (EXCHANGE, TAXTYPE, CONTROLAC, STAX_CONTROLAC) VALUES"
         " ('NCDEX', 'STAMPDUTY', 'STAMPX', 'STAMPSTX'), ('MCX', 'STAMPDUTY', 'STAMPMX', 'STAMPSTX')");
    // These rows lie on 06-05, a day the shared ledger doesn't use, so duty on the new account can
    // be told from the earlier STAMPN lines, which stay in place.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
         " CREDIT, BROK, STAX) VALUES"
         " ('STAMPX', '2024-05-06', '2024-05-06', 'NCDEX', 'DLYMTM/10', 'F', 'DLYMTM', 'C1', 0, 6, 6, 0.75),"
         " ('STAMPX', '2024-05-06', '2024-05-06', 'NCDEX', 'DLYMTM/11', 'F', 'DLYMTM', 'C2', 0, 2.5, 2.5, 0.31),"
         // another exchange's account of the set-up is no stamp duty of NCDEX
         " ('STAMPMX', '2024-05-06', '2024-05-06', 'NCDEX', 'DLYMTM/12', 'F', 'DLYMTM', 'C1', 0, 50, 50, 6)");
    using Form = StampRequest::Form;
    // Old and new accounts add up for each client: C1 has 3 + 6 = 9.00 and C2 has 4 + 2.5 = 6.50.
    // Had the STAMPMX line been taken, C1 would show 59.00.
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "NCDEX", .period = kMay}), {"BRANCH", "PARTY_CD", "STAMP"}),
              (QStringList{"B1|C1|9.00", "B2|C3|0.00", "HO|C2|6.50"}));
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "NCDEX", .period = kMay, .form = Form::BranchDate}),
                      {"BRANCH", "WDATE", "STAMP"}),
              (QStringList{"B1|02-05-2024|3.00", "B1|06-05-2024|6.00", "B2|03-05-2024|5.00", "B2|04-05-2024|-5.00",
                           "HO|02-05-2024|4.00", "HO|06-05-2024|2.50"}));
    // The single day isolates the new account: 6 + 2.5 = 8.50 duty and 0.75 + 0.31 = 1.06 tax.
    const ServiceTaxRequest byDay{.period = {QDate(2024, 5, 6), QDate(2024, 5, 6)}, .exchange = "NCDEX"};
    EXPECT_EQ(project(serviceTaxRows(c.session(), byDay), {"WDATE", "SUM(OTH_CHRG)", "SUM(STAX_OTHCHRG)"}),
              QStringList{"06-05-2024|8.50|1.06"});
    // Even when all exchanges are asked for, an account counts only on its own exchange's lines,
    // so the 50 posted to STAMPMX under NCDEX stays out. C1's earlier duty of 3 bears no tax and
    // isn't included either, while C2 has 4 + 2.5 = 6.50 with tax 0.50 + 0.31 = 0.81.
    const ServiceTaxRequest byClient{.byClient = true, .period = kMay, .exchange = "All"};
    EXPECT_EQ(project(serviceTaxRows(c.session(), byClient), {"CLIENT", "SUM(OTH_CHRG)", "SUM(STAX_OTHCHRG)"}),
              (QStringList{"C1|6.00|0.75", "C2|6.50|0.81", "SERTAX|30.00|3.71"}));
}

TEST_F(TaxRegisterLedger, StampDutyRegisterWithoutAControlAccount) {
    // Without this code no ledger line can be recognised as NCDEX stamp duty. The date-wise form
    // then has no rows, while the client-wise form still lists clients by their turnover.
    exec("UPDATE {T}PARA SET STAMPDUTYCONTROL = NULL WHERE EXCHANGE = 'NCDEX'");
    EXPECT_EQ(stampRows(c.session(), {.exchange = "NCDEX", .period = kMay, .form = StampRequest::Form::BranchDate})
                  .rowCount(),
              0);
    // Turnover alone, over the period itself: C1's trade of 26-04 falls out.
    EXPECT_EQ(project(stampRows(c.session(), {.exchange = "NCDEX", .period = kMay}), {"PARTY_CD", "STAMP", "TURNOVER"}),
              (QStringList{"C1|0.00|1000.00", "C2|0.00|1010.00"}));
}

TEST_F(TaxRegisterLedger, TransactionTaxRegisterListsEachLineButTheControlAccounts) {
    // Lines are dated by posting, so C1's bill traded on 01-05 appears under 02-05. Its MCX line
    // and C2's bill with a transaction tax of 0 are not listed, and 3.333 is given as 3.33.
    const TransactionTaxRequest r{.exchange = "NCDEX", .period = kMay};
    EXPECT_EQ(rowTexts(transactionTaxRows(c.session(), r)),
              (QStringList{"C1|One|DLYMTM/1|02-05-2024|5.00", "C2|Two|DLYMTM/3|02-05-2024|1.50",
                           "C1|One|DLYMTM/4|03-05-2024|3.33"}));
    EXPECT_EQ(rowTexts(transactionTaxRows(c.session(), {.exchange = "NCDEX", .period = kMay, .clients = {"C2", "C2"}})),
              QStringList{"C2|Two|DLYMTM/3|02-05-2024|1.50"});
    // Without a control account no account is left out.
    exec("UPDATE {T}PARA SET NSETAXCD = NULL WHERE EXCHANGE = 'NCDEX'");
    // NTAX's line of 9.00 now appears although TAX_DETAIL still names NTAX in its STT row: the
    // exclusion follows the NSETAXCD setting.
    EXPECT_EQ(rowTexts(transactionTaxRows(c.session(), r)),
              (QStringList{"C1|One|DLYMTM/1|02-05-2024|5.00", "C2|Two|DLYMTM/3|02-05-2024|1.50",
                           "NTAX|Transaction Fee|DLYMTM/1|02-05-2024|9.00", "C1|One|DLYMTM/4|03-05-2024|3.33"}));
}

// An old company may hold a client's code twice in the master: every register still lists and sums each line
// once.
TEST_F(TaxRegisterLedger, AClientStoredTwiceInTheMasterCountsOnce) {
    using Form = StampRequest::Form;
    // The registers are kept as callables, not as tables, because each has to be queried twice:
    // once on the ordinary master and once after the accounts are doubled. The lambdas hold `c` by
    // reference and so read its state at the time of the call.
    const struct {
        const char* what;
        std::function<report::ReportTable()> rows;
    } registers[] = {
        {"service tax by day with turnover",
         [&] { return serviceTaxRows(c.session(), {.period = kMay, .exchange = "NCDEX", .showTurnover = true}); }},
        {"service tax by client with turnover",
         [&] {
             return serviceTaxRows(c.session(),
                                   {.byClient = true, .period = kMay, .exchange = "NCDEX", .showTurnover = true});
         }},
        {"stamp duty, branch client-wise", [&] { return stampRows(c.session(), {.exchange = "NCDEX", .period = kMay}); }},
        {"stamp duty, state date-wise",
         [&] { return stampRows(c.session(), {.exchange = "NCDEX", .period = kMay, .form = Form::StateDate}); }},
        {"stamp duty of all exchanges", [&] { return stampRows(c.session(), {.exchange = "ALL", .period = kMay}); }},
        {"stamp duty of all exchanges, date-wise",
         [&] { return stampRows(c.session(), {.exchange = "ALL", .period = kMay, .form = Form::BranchDate}); }},
        {"transaction tax", [&] { return transactionTaxRows(c.session(), {.exchange = "NCDEX", .period = kMay}); }},
        {"liability", [&] { return liabilityRows(c.session(), {.exchange = "NCDEX", .period = kMay}); }},
        {"bill register", [&] { return billRegisterRows(c.session(), {.exchange = "NCDEX", .period = kMay}); }},
    };
    std::vector<QStringList> before;
    // The results must be taken before the accounts are doubled, since afterwards there would be
    // nothing to compare with.
    for (const auto& r : registers) before.push_back(rowTexts(r.rows()));
    test::storeAccountsTwice(c);
    for (size_t i = 0; i < std::size(registers); ++i) {
        SCOPED_TRACE(registers[i].what);
        // An empty register would equal itself before and after and prove nothing, so each must
        // have had rows to begin with.
        ASSERT_FALSE(before[i].isEmpty());
        EXPECT_EQ(rowTexts(registers[i].rows()), before[i]);
    }
}

TEST_F(TaxRegisterLedger, FormSt3SumsTheServiceTaxAccountByMonthOverTheYearEnd) {
    // The period crosses the year end, and the rows must come in order of year and then month:
    // December 2024 before January 2025, although "01" sorts before "12" as text.
    const FormSt3Request r{.exchange = "NCDEX", .period = {QDate(2024, 12, 1), QDate(2025, 1, 31)}, .registrationNo = " AB123 "};
    const report::ReportTable rows = formSt3Rows(c.session(), r);
    // December credits are 10 + 5 = 15.00, with a debit of 2.00 and brokerage of 1.00. January has
    // 7.50 and 2.00, with 0.00 where there is no debit. The ETAX, C1 and MCX entries of those
    // months stay out.
    EXPECT_EQ(rowTexts(rows), (QStringList{"12|2024|15.00|2.00|1.00", "01|2025|7.50|0.00|2.00"}));
    test::expectMatchesReference(
        report::renderText(report::paginate(RptFormST3(rows, r.registrationNo))), "registers/fixtures/form_st3.txt");
}

// Needs no ledger, so it is a plain test without the company fixture.
TEST(TaxRegisterFormSt3, HeadingLinesAndTheStartTest) {
    EXPECT_EQ(categoryLine(), "2. Catigory of service             :  CATIGORY OF SERVICE TAX");
    EXPECT_EQ(registrationLine("  AB123 "), "3. C. Ex. Registration No.         :  AB123");
    EXPECT_EQ(registrationLine(""), "3. C. Ex. Registration No.         :  ");
    // The label is padded so that the colon stands at index 35, the same column as in the
    // registration line.
    EXPECT_EQ(categoryLine().indexOf(':'), 35);
    // An empty text, a day that doesn't exist and a word are all refused with the same message,
    // although the end date is valid each time. The ASSERT keeps the refusal from being read when
    // there is none.
    for (const char* start : {"", "31-02-2024", "abc"}) {
        const auto p = readFormSt3Period(start, "31-01-2025");
        ASSERT_TRUE(p.refused()) << start;
        EXPECT_EQ(p.refusal().text, "Date is invalid or blank.");
    }
    // A start typed as six digits without separators is read as day, month and two-digit year. An
    // empty end is accepted, unlike an empty start, and leaves `to` invalid.
    const auto open = readFormSt3Period("011224", "");
    ASSERT_FALSE(open.refused());
    EXPECT_EQ(open.value().from, QDate(2024, 12, 1));
    EXPECT_FALSE(open.value().to.isValid()) << "an empty end matches no month";
}

// The charges' control rows carry a charge in BROK too, but name the client they belong to: they are no client's
// brokerage, and a client range selects the clients themselves.
TEST_F(TaxRegisterLedger, EarlyRegistersListTheClientsOwnBrokerageLinesAndTakeTheRangeOnTheirAccount) {
    const EarlyRequest all{.exchange = "NCDEX", .period = kMay};
    // C1's liability is 100 + 200 = 300.00 with tax 12.36 + 24.72 = 37.08. C2 is listed although
    // its 50 bears no tax. The bill register leaves out C2's DLYMTM/3, whose brokerage is 0.
    EXPECT_EQ(rowTexts(liabilityRows(c.session(), all)), (QStringList{"C1|One|300.00|37.08", "C2|Two|50.00|0.00"}));
    EXPECT_EQ(rowTexts(billRegisterRows(c.session(), all)),
              (QStringList{"C1|One|DLYMTM/1|02-05-2024|100.00|12.36", "C2|Two|DLYMTM/2|02-05-2024|50.00|0.00",
                           "C1|One|DLYMTM/4|03-05-2024|200.00|24.72"}));
    const EarlyRequest c1{.exchange = "NCDEX", .period = kMay, .clients = {"C1", "C1"}};
    EXPECT_EQ(rowTexts(liabilityRows(c.session(), c1)), QStringList{"C1|One|300.00|37.08"});
    EXPECT_EQ(rowTexts(billRegisterRows(c.session(), c1)),
              (QStringList{"C1|One|DLYMTM/1|02-05-2024|100.00|12.36", "C1|One|DLYMTM/4|03-05-2024|200.00|24.72"}));
    // On 02-05 the brokerage is 100 from ETAX and 30 from SERTAX, the debit 0.50, and the credits
    // 12.36 + 1 + 3.71 = 17.07. On 03-05 no line has a debit, and the sum stays NULL and shows as
    // an empty field, unlike the 0.00 of Form ST3.
    EXPECT_EQ(rowTexts(summaryRows(c.session(), all)),
              (QStringList{"NCDEX|02-05-2024|130.00|0.50|17.07", "NCDEX|03-05-2024|200.00||24.72"}))
        << "every line of ETAX and of the exchange's service-tax account (SERTAX here), whatever its brokerage";
    const Period lastDay{QDate(2024, 5, 3), QDate(2024, 5, 3)};
    EXPECT_EQ(billRegisterRows(c.session(), {.exchange = "NCDEX", .period = lastDay}).rowCount(), 1)
        << "both ends of the period count";
}

TEST_F(TaxRegisterLedger, EarlyRegistersAndFormSt3ReadTheExchangesServiceTaxAccount) {
    // Bill posting credits the service tax to the exchange's own account, here not one of the fixed codes.
    exec("UPDATE {T}PARA SET STAXCD = 'STAXAC' WHERE EXCHANGE = 'MCX'");
    exec("INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('STAXAC', 'Service Tax on Brokerage')");
    // The first row repeats C1's MCX brokerage of 1000 on the tax account, which would make a
    // second liability line if the account were taken for a client. The second row falls in
    // January for Form ST3.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
         " CREDIT, BROK, STAX, WNSETAX) VALUES"
         " ('STAXAC', '2024-05-02', '2024-05-02', 'MCX', 'DLYMTM/5', 'F', 'DLYMTM', 'C1', NULL, 123.6, 1000, 123.6, 0),"
         " ('STAXAC', '2025-01-11', '2025-01-11', 'MCX', 'JV/7', NULL, NULL, NULL, 4, 30, 5, NULL, 0)");
    const EarlyRequest mcx{.exchange = "MCX", .period = kMay};
    EXPECT_EQ(rowTexts(liabilityRows(c.session(), mcx)), QStringList{"C1|One|1000.00|123.60"})
        << "the account's own rows are no client's liability";
    EXPECT_EQ(rowTexts(billRegisterRows(c.session(), mcx)), QStringList{"C1|One|DLYMTM/5|02-05-2024|1000.00|123.60"});
    // STAXAC supplies the line of 02-05 and ETAX that of 03-05, so both accounts are read for MCX.
    EXPECT_EQ(rowTexts(summaryRows(c.session(), mcx)),
              (QStringList{"MCX|02-05-2024|1000.00||123.60", "MCX|03-05-2024|1000.00||123.60"}));
    const FormSt3Request st3{.exchange = "MCX", .period = {QDate(2024, 12, 1), QDate(2025, 1, 31)}};
    // The January credit is 70 from the SERTAX entry plus 30 from STAXAC, so the fixed code still
    // counts beside the exchange's own account. The debit of 4.00 and brokerage of 5.00 come from
    // STAXAC alone.
    EXPECT_EQ(rowTexts(formSt3Rows(c.session(), st3)), QStringList{"01|2025|100.00|4.00|5.00"});
}

TEST_F(TaxRegisterLedger, TransactionTaxRegisterTextMatchesItsReference) {
    const TransactionTaxRequest r{.exchange = "NCDEX", .period = kMay};
    const report::Report report = TTaxReg(transactionTaxRows(c.session(), r),
                                          {periodHeading("01-05-2024", "31-05-2024"), exchangeHeading("NCDEX")});
    // Compares the full rendered text with the stored reference, so a change in column widths,
    // headings or totals shows up as well as a change in the data.
    test::expectMatchesReference(report::renderText(report::paginate(report)), "registers/fixtures/ttaxreg.txt");
}

// A day's bill of a ten-character code, "DLYMTM/" code "-" ddmm, prints whole in the registers that list bills.
TEST_F(TaxRegisterLedger, ABillNumberOfATenCharacterCodePrintsWhole) {
    exec("INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('0000000K04', 'Full Width')");
    // The bill number ends in 2005 for 20 May and is 22 characters long. The debit of 113.61 is
    // 100 + 12.36 + 1.25, so the bill has a transaction tax for one register and brokerage for the
    // other.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
         " CREDIT, BROK, STAX, WNSETAX) VALUES"
         " ('0000000K04', '2024-05-20', '2024-05-20', 'NCDEX', 'DLYMTM/0000000K04-2005', 'F', 'DLYMTM', NULL, 113.61,"
         " NULL, 100, 12.36, 1.25)");
    const EarlyRequest early{.exchange = "NCDEX", .period = kMay};
    const TransactionTaxRequest fee{.exchange = "NCDEX", .period = kMay};
    for (const auto& [name, report] :
         {std::pair{"transaction tax", TTaxReg(transactionTaxRows(c.session(), fee), {})},
          std::pair{"service tax bills", staxrg(billRegisterRows(c.session(), early), {})}}) {
        SCOPED_TRACE(name);
        const QString text = QString::fromLatin1(report::renderText(report::paginate(report)));
        // The space after the bill number in the pattern proves that the number is neither cut off
        // nor run into the next column. The multiline option lets "^" match at each line of the
        // text, not just at its start.
        EXPECT_TRUE(text.contains(QRegularExpression("^0000000K04 +Full Width +DLYMTM/0000000K04-2005 ",
                                                     QRegularExpression::MultilineOption)))
            << text.toStdString();
    }
}

TEST_F(TaxRegisterLedger, TotalsAddThePrintedLines) {
    // Three lines of 0.005 print 0.01 each: their total prints 0.03, not the 0.02 of the unrounded sum.
    exec("INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, EXCHANGE, BILLNO, WNSETAX) VALUES ('C3', '2024-05-20', 'NCDEX', 'X/1',"
         " 0.005), ('C3', '2024-05-20', 'NCDEX', 'X/2', 0.005), ('C3', '2024-05-20', 'NCDEX', 'X/3', 0.005)");
    // The inserted lines have no TRN_TYPE, SCRIPCD or TR_DATE, so the register has to find them by
    // posting date and transaction tax alone.
    const report::ReportTable rows =
        transactionTaxRows(c.session(), {.exchange = "NCDEX", .period = {QDate(2024, 5, 20), QDate(2024, 5, 20)}});
    EXPECT_EQ(project(rows, {"WNSETAX"}), (QStringList{"0.01", "0.01", "0.01"}));
    const QString text = QString::fromLatin1(report::renderText(report::paginate(TTaxReg(rows, {}))));
    const QStringList totals = text.split("\r\n").filter(QRegularExpression("^Total "));
    // Stops the test when the total line is missing or repeated, before the first element is read.
    ASSERT_EQ(totals.size(), 1) << text.toStdString();
    EXPECT_TRUE(totals[0].endsWith(" 0.03")) << totals[0].toStdString();
}

}  // namespace
}  // namespace tarvex
