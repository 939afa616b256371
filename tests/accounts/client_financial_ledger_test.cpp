/*
 * Checks a client's ledger for a period against figures worked by hand: the opening, the lines
 * with their running balance, the totals, margins, unreleased vouchers and export rows. Each test
 * that reads the books builds its own company, loads the ledger fixture and adds or changes rows
 * before it asks for the ledger. The inputs start as June 2024 for one account, and a test alters
 * only what it is about. The result is flattened into text, so one comparison covers order,
 * amounts and flags together. Further tests cover the refusal of bad inputs, the plain text form
 * and the list of pending cheques.
 */
#include "accounts/client_fin_ledger.h"

#include "ledger_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

// Fills only the account and the period. Exchange, selection, order and the switches keep the
// defaults of ClientLedgerInputs, so a changed default shows up in the expected figures of nearly
// every test here.
ClientLedgerInputs juneOf(const QString& account) {
    ClientLedgerInputs in;
    in.account = account;
    in.from = "01-06-2024";
    in.to = "30-06-2024";
    return in;
}

// A voucher waiting for release, a cancelled one, a journal line without a cheque and a released one.
void addVouchers(TestCompany& c) {
    // Only the voucher number 'UnPosted' marks a line as waiting; the fourth row has a real number
    // and counts as released. STATUS is NULL in one waiting row and empty in the other, and both
    // must count as not cancelled. The July row lies outside June on purpose, to show that the
    // unreleased sum is not cut off at the period's end.
    c.db().exec("INSERT INTO " + c.table("VOUFILE") +
                " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, NARR, CHQNO, DEBIT, CREDIT, STATUS) VALUES"
                " ('MCX', 'BRV', DATE '2024-07-15', 'UnPosted', 'A001', 'Cheque deposited', 555, NULL, 300.00, NULL),"
                " ('MCX', 'BPV', DATE '2024-06-05', 'UnPosted', 'A001', 'Cancelled payment', 556, 50.00, NULL, 'Cancel'),"
                " ('MCX', 'JV', DATE '2024-06-06', 'UnPosted', 'A001', 'Journal', NULL, 25.25, NULL, ''),"
                " ('MCX', 'BRV', DATE '2024-06-01', 'BRV1-0106', 'A001', 'Cheque received', 123456, NULL, 500.00, NULL)");
}

// One text line per ledger line, with a dash for each flag that is off. An empty bill number still
// takes its place in the join, which is why the date wise lines show two spaces after the date.
std::string ledgerLines(const ClientFinLedger& l) {
    QStringList out;
    for (const ClientLedgerLine& x : l.lines)
        out << QStringList{x.date, x.billNo, x.debit.toText(2), x.credit.toText(2), x.balance.toText(2),
                           x.rowId ? "row" : "-", x.opens ? "opens" : "-", x.realDated ? "cleared" : "-"}
                   .join(' ');
    return out.join("\n").toStdString();
}

// Cells are joined with a bar, so a blank row of six cells reads as five bars and an empty
// narration as two bars side by side.
std::string exportRows(const ClientFinLedger& l) {
    QStringList out;
    for (const QStringList& r : l.exportRows) out << r.join('|');
    return out.join("\n").toStdString();
}

TEST(ClientFinancialLedger, ShowFinAgainstHandFigures) {
    TestCompany c;
    test::loadLedgerFixture(c);
    addVouchers(c);
    Session& s = c.session();

    // The balance is credit less debit, carried on from the opening: 494.50 + 500.00 = 994.50,
    // then - 120.25 = 874.25, and so on down to 695.82. On 1 June the receipt comes before the
    // bill, so swapping the two would change the first balance even though the closing stayed the
    // same.
    const ClientFinLedger all = ShowFin(s, juneOf("A001"));
    EXPECT_EQ(all.openingText.toStdString(), "494.50") << "the Op.Balance line and the untyped bill before June";
    EXPECT_EQ(ledgerLines(all),
              "01-06-2024 BRV1-0106 0.00 500.00 994.50 row opens cleared\n"
              "01-06-2024 DLYMTM0106 120.25 0.00 874.25 row opens -\n"
              "12-06-2024 F&OADMG 20.00 0.00 854.25 row - -\n"
              "15-06-2024 JV1-1506 75.10 0.00 779.15 row opens cleared\n"
              "20-06-2024 COMarg 60.00 0.00 719.15 row - -\n"
              "25-06-2024 F&OMarg 0.00 10.00 729.15 row - -\n"
              "30-06-2024 CPV1-3006 33.33 0.00 695.82 row opens -");
    // Only the period's own lines are summed: 120.25 + 20.00 + 75.10 + 60.00 + 33.33 = 308.68. The
    // exact text drops trailing zeros, hence "510" for the credits below.
    EXPECT_EQ(all.totalDebit.toExactText().toStdString(), "308.68");
    EXPECT_EQ(all.totalCredit.toExactText().toStdString(), "510");
    EXPECT_EQ(all.closing.toText(2).toStdString(), "695.82");
    EXPECT_EQ(all.dailyMargin.toStdString(), "245") << "M001 on MCX (215) and on NCDEX (30), each its own exchange";
    EXPECT_EQ(all.cashMargin.toStdString(), "-80");
    EXPECT_EQ(all.mtm.toStdString(), "11.11");
    EXPECT_EQ(all.closingWithOther.toText(2).toStdString(), "860.82") << "695.82 + 245 - 80, without the MTM";
    EXPECT_EQ(all.unreleased.toText(2).toStdString(), "274.75")
        << "300.00 after the period less the 25.25 journal line; the cancelled and released lines do not count";
    // The export counts the opening as a credit, unlike totalCredit: 510 + 494.50 = 1004.5, and
    // 1004.5 - 308.68 gives the closing 695.82. The last row keeps exact text for the totals but
    // two decimals for the closing.
    EXPECT_EQ(exportRows(all),
              "01-06-2024|Opening Balance|O|0.00|494.50|494.50\n"
              "01-06-2024|Cheque received|BRV1-0106|0.00|500.00|994.50\n"
              "01-06-2024|MTM bill|DLYMTM0106|120.25|0.00|874.25\n"
              "12-06-2024|Additional margin|F&OADMG|20.00|0.00|854.25\n"
              "15-06-2024|Journal|JV1-1506|75.10|0.00|779.15\n"
              "20-06-2024|Margin|COMarg|60.00|0.00|719.15\n"
              "25-06-2024|F&O margin|F&OMarg|0.00|10.00|729.15\n"
              "30-06-2024||CPV1-3006|33.33|0.00|695.82\n"
              "|||||\n"
              "|CLOSING BALANCE||308.68|1004.5|695.82")
        << "a line without a narration is listed";
}

TEST(ClientFinancialLedger, ShowFinCases) {
    TestCompany c;
    test::loadLedgerFixture(c);
    Session& s = c.session();
    const struct {
        const char* what;
        const char* account;
        // Changes the June inputs for one case; an empty body leaves them as they are.
        std::function<void(ClientLedgerInputs&)> set;
        // Compared as the exact text shown. "0.00" stands for earlier rows that cancel out and "0"
        // for no earlier rows, so the two must not be merged.
        const char* opening;
        const char* bills;
        const char* closing;
    } cases[] = {
        {"Show Margin cleared on MCX: M rows out of the opening, COMarg and F&OADMG out of the lines", "A001",
         [](ClientLedgerInputs& in) {
             // Leaving out the margin rows raises the opening from 494.50 to 754.50, as 260.00 of
             // margin debits drop out. The closing is then 754.50 + 500.00 - 75.10 + 10.00 - 33.33
             // = 1156.07; the F&OMarg line is still listed.
             in.showMargin = false;
             in.exchange = "MCX";
         },
         "754.50", "BRV1-0106 JV1-1506 F&OMarg CPV1-3006", "1156.07"},
        {"Ignore Opening Bal.", "A001", [](ClientLedgerInputs& in) { in.ignoreOpening = true; }, "0.00",
         "BRV1-0106 DLYMTM0106 F&OADMG JV1-1506 COMarg F&OMarg CPV1-3006", "201.32"},
        {"real-date basis: the opening still by ledger date", "A001",
         [](ClientLedgerInputs& in) { in.realDateBasis = true; }, "494.50", "BRV1-0106 JV1-1506", "919.40"},
        {"Margin with Show Margin cleared: no lines", "A001",
         [](ClientLedgerInputs& in) {
             // The selection asks for margin lines and the switch removes them, so nothing is
             // listed and the closing equals the opening.
             in.selection = "Margin";
             in.showMargin = false;
         },
         "754.50", "", "754.50"},
        {"Bank Entries", "A001", [](ClientLedgerInputs& in) { in.selection = "Bank Entries"; }, "494.50",
         "BRV1-0106", "994.50"},
        {"Cheque No order", "A001",
         [](ClientLedgerInputs& in) {
             // Voucher All keeps the receipt, the journal and the payment and drops the bills:
             // 494.50 + 500.00 - 75.10 - 33.33 = 886.07.
             in.selection = "Voucher All";
             in.order = "Cheque No";
         },
         "494.50", "BRV1-0106 JV1-1506 CPV1-3006", "886.07"},
        {"an opening that nets to zero", "A002", [](ClientLedgerInputs&) {}, "0.00", "DLYEXP1006 DLV0001", "-33.33"},
        {"nothing before the period", "T001", [](ClientLedgerInputs&) {}, "0", "DLYMTM0706", "11.11"},
        {"the same first and last day", "A001",
         [](ClientLedgerInputs& in) {
             // The opening is the balance before 30 June, 729.15, which is the running balance
             // after the 25 June line of the full month. Only the payment of the day itself is
             // left to list.
             in.from = "30-06-2024";
             in.to = "30-06-2024";
         },
         "729.15", "CPV1-3006", "695.82"},  // June's Op.Bal line counts in an opening within June
    };
    for (const auto& k : cases) {
        ClientLedgerInputs in = juneOf(k.account);
        // Runs after juneOf, so a case can replace the dates as well as the switches.
        k.set(in);
        const ClientFinLedger l = ShowFin(s, in);
        QStringList bills;
        for (const ClientLedgerLine& x : l.lines) bills << x.billNo;
        EXPECT_EQ(l.openingText.toStdString(), k.opening) << k.what;
        EXPECT_EQ(bills.join(' ').toStdString(), k.bills) << k.what;
        EXPECT_EQ(l.closing.toText(2).toStdString(), k.closing) << k.what;
    }
}

// The summary folds a day's lines into one: 1 June shows 120.25 and 500.00 together, and 494.50 +
// 500.00 - 120.25 = 874.25. Such a line stands for several entries, so it carries no row id, bill
// number or flag and there is nothing to open from it.
TEST(ClientFinancialLedger, DateWiseSummaryOpensNothing) {
    TestCompany c;
    test::loadLedgerFixture(c);
    ClientLedgerInputs in = juneOf("A001");
    in.selection = "Date Wise Summary";
    const ClientFinLedger l = ShowFin(c.session(), in);
    EXPECT_EQ(ledgerLines(l),
              "01-06-2024  120.25 500.00 874.25 - - -\n"
              "12-06-2024  20.00 0.00 854.25 - - -\n"
              "15-06-2024  75.10 0.00 779.15 - - -\n"
              "20-06-2024  60.00 0.00 719.15 - - -\n"
              "25-06-2024  0.00 10.00 729.15 - - -\n"
              "30-06-2024  33.33 0.00 695.82 - - -");
    // The same inputs are used again, so the selection has to be emptied to get back to the
    // ordinary ledger before the account is changed.
    in.selection.clear();
    in.account = "A002";
    EXPECT_TRUE(ShowFin(c.session(), in).exportRows.front().at(1) != "Opening Balance")
        << "an opening of 0 puts no opening row into the export";
}

TEST(ClientFinancialLedger, DateWiseSummaryGoesByDateWhateverTheOrder) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // The first day's lines are value-dated late in the month: by value date they would come next to last.
    c.db().exec("UPDATE " + c.table("PARTYTRN") +
                " SET VALUE_DATE = DATE '2024-06-28' WHERE PARTY_CD = 'A001' AND WDATE = DATE '2024-06-01'");
    // Goes through the list of orders the ledger itself offers, so an order added there is tested
    // here without a change. Sorted by value date, the summary would open with 12 June at 494.50 -
    // 20.00 = 474.50 instead of 1 June at 874.25.
    for (const QString& order : ClientLedgerOrders()) {
        ClientLedgerInputs in = juneOf("A001");
        in.selection = "Date Wise Summary";
        in.order = order;
        const ClientFinLedger l = ShowFin(c.session(), in);
        // Stops the test here when no lines come back, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(l.lines.empty()) << order.toStdString();
        EXPECT_EQ(l.lines.front().date.toStdString(), "01-06-2024") << order.toStdString();
        EXPECT_EQ(l.lines.front().balance.toText(2).toStdString(), "874.25") << order.toStdString();
    }
}

TEST(ClientFinancialLedger, SelectionCodesAndTheCommandsText) {
    const struct {
        const char* item;
        const char* code;
    } codes[] = {{"Daily MTM Bills", "MTM"}, {"Margin", "MARG"}, {"Date Wise Summary", "DATE"},
                 {"CoBills", "CoBills"}, {"Additional Margin", "ADMG"}, {"Delivery Bills", "DLV"}, {"", ""}};
    // "CoBills" and the empty item come back unchanged, while the other five turn into short
    // codes.
    for (const auto& k : codes) EXPECT_EQ(SelectionCodeOf(k.item).toStdString(), k.code) << k.item;

    TestCompany c;
    test::loadLedgerFixture(c);
    ClientLedgerInputs in = juneOf("A002");
    in.exchange = "MCX";
    // One line for the opening, one per ledger line and one for the closing, with tabs between the
    // fields. The balance starts at 0.00: - 45.67, then + 12.34, gives -33.33.
    EXPECT_EQ(ClientLedgerText(ShowFin(c.session(), in)).join('\n').toStdString(),
              "Opening\t0.00\n10-06-2024\tDLYEXP1006\t45.67\t0.00\t-45.67\n29-06-2024\tDLV0001\t0.00\t12.34\t-33.33\n"
              "Closing\t-33.33");
}

TEST(ClientFinancialLedger, TheCommandRefusesWhatTheWindowRefuses) {
    TestCompany c;
    test::loadLedgerFixture(c);
    const struct {
        const char* account;
        const char* from;
        const char* to;
        const char* refusal;
    } cases[] = {{"", "01-06-2024", "30-06-2024", "Client Code is Missing!"},
                 {"NONE", "01-06-2024", "30-06-2024", "Invalid Client Code"},
                 {"A001", "", "30-06-2024", "From Date is Missing!"},
                 {"A001", "01-06-2024", " ", "To Date is Missing!"},
                 {"A001", "31-02-2024", "30-06-2024", "Invalid Date"},
                 {"A001", "30-06-2024", "29-06-2024", "Invalid Date Range!"},
                 {"A001", "30-06-2024", "30-06-2024", ""}};
    // A blank of one space counts as missing, and 31 February is refused as a date before the
    // range is looked at. A period of a single day is accepted, so only a last day before the
    // first is an invalid range.
    for (const auto& k : cases) {
        ClientLedgerInputs in = juneOf(k.account);
        in.from = k.from;
        in.to = k.to;
        // No refusal comes back as an empty optional, which value_or turns into the empty text of
        // the last case.
        EXPECT_EQ(ClientLedgerInputRefusal(c.session(), in).value_or("").toStdString(), k.refusal) << k.refusal;
    }
}

// A journal narrated like an opening ("Op.Bal transfer") is a voucher of its day, not the account's opening: it is
// listed on its date and stays out of the opening of a period it falls in, whose opening is the balance before it.
TEST(ClientFinancialLedger, AVoucherNarratedLikeAnOpeningIsALineOfItsDay) {
    TestCompany c;
    test::loadLedgerFixture(c);
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, DEBIT, CREDIT, TRN_TYPE, EXCHANGE) VALUES"
                " ('A003', '2024-06-15', '2024-06-15', 'Op.Bal transfer', 'JV4-1506', 300.00, 0, 'V', 'MCX')");
    // The closing alone would not tell the two readings apart: 7.77 - 300.00 = -292.23 whether the
    // journal is a line or part of the opening. That is why the opening and the line are checked
    // as well.
    const ClientFinLedger june = ShowFin(c.session(), juneOf("A003"));
    EXPECT_EQ(june.openingText.toStdString(), "7.77") << "the one receipt of May";
    EXPECT_EQ(ledgerLines(june), "15-06-2024 JV4-1506 300.00 0.00 -292.23 row opens -");
    EXPECT_EQ(june.closing.toText(2).toStdString(), "-292.23");
}

// The list takes no period and comes out in the order the rows were inserted here, July before
// June. A missing debit or credit shows as 0.00. The totals agree with the ledger's unreleased
// figure: 300.00 - 25.25 = 274.75.
TEST(PendingCheques, ListsTheUnreleasedLinesOfTheClient) {
    TestCompany c;
    test::loadLedgerFixture(c);
    addVouchers(c);
    const PendingCheques a = ListPendingCheques(c.session(), "A001");
    QStringList shown;
    for (const PendingCheque& p : a.lines)
        shown << QStringList{p.date, p.narration, p.chequeNo, p.debit.toText(2), p.credit.toText(2)}.join('|');
    EXPECT_EQ(shown.join('\n').toStdString(),
              "15-07-2024|Cheque deposited|555|0.00|300.00\n06-06-2024|Journal||25.25|0.00")
        << "cancelled and released lines are never listed; a journal line without a cheque is";
    EXPECT_EQ(a.totalDebit.toText(2).toStdString(), "25.25");
    EXPECT_EQ(a.totalCredit.toText(2).toStdString(), "300.00");
    const PendingCheques none = ListPendingCheques(c.session(), "A002");
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(none.totalDebit.isZero() && none.totalCredit.isZero());
}

}  // namespace
}  // namespace tarvex
