/*
 * Checks the ledger query against figures worked by hand from the shared fixture: streamed lines
 * with running balances, openings, balances on a day, totals and closing balances. Most tests load
 * a fresh company, start from a June 2024 selection, change a few fields and compare the whole
 * result as one string, so a missing, extra or misplaced row fails as surely as a wrong amount.
 * Small helpers turn each kind of result into that text. Later tests also compare the query with
 * plain sums over the rows, and with its own results after the account master holds duplicates.
 */
#include "accounts/ledger_query.h"

#include "ledger_fixture.h"
#include "support/stored_twice.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

// Both ends belong to the period: the fixture has lines on 1 and on 30 June, and the tests expect
// them listed. Every other field keeps its default until a test sets it.
LedgerSelection ledgerJune() {
    LedgerSelection sel;
    sel.from = QDate(2024, 6, 1);
    sel.to = QDate(2024, 6, 30);
    return sel;
}

// "account opening" rows and "account bill debit credit balance" lines, as streamed.
QStringList streamed(TestCompany& c, const LedgerSelection& sel, LineOrder order = LineOrder::Date) {
    QStringList out;
    LedgerQuery(c.session(), sel).forEachLine(c.db(), order, [&](const LedgerQueryLine& l) {
        // An opening row is printed with its date and balance only, so its debit and credit are
        // not checked here.
        if (l.opening) {
            out << l.account + " opening " + l.date.toString("dd-MM-yyyy") + " " + l.balance.toText(2);
        } else {
            // A row without a bill number is shown by its day instead, which is how the date-wise
            // totals become readable: "A001 12-06 20.00 0.00 854.25".
            out << l.account + " " + (l.billNo.isEmpty() ? l.date.toString("dd-MM") : l.billNo) + " " +
                       l.debit.toText(2) + " " + l.credit.toText(2) + " " + l.balance.toText(2);
        }
    });
    return out;
}

// The map iterates in order of account code, so the text does not depend on the order in which the
// database returned the rows.
std::string balances(const std::map<QString, Decimal>& m) {
    QStringList out;
    for (const auto& [account, amount] : m) out << account + "=" + amount.toText(2);
    return out.join(" ").toStdString();
}

// A case holds only its differences from the June selection; set applies them to a copy made for
// that case.
struct Case {
    const char* what;
    std::function<void(LedgerSelection&)> set;
    QStringList lines;
};

TEST(LedgerQuery, OpeningsLinesAndRunningBalancesAgainstHandFigures) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // In the first case the opening is 489.50 from before June plus the 5.00 "Op.Bal adjusted"
    // line of 10-06, giving 494.50. That line is then absent from the listing, since showing it
    // would count it twice. From there 494.50 + 500.00 = 994.50, less 120.25 = 874.25, and so on
    // down to 695.82.
    const Case cases[] = {
        {"one account, every exchange: the lines on both edges, the Op.Bal line of the period in the opening",
         [](LedgerSelection& s) { s.account = "A001"; },
         {"A001 opening 01-06-2024 494.50", "A001 BRV1-0106 0.00 500.00 994.50",
          "A001 DLYMTM0106 120.25 0.00 874.25", "A001 F&OADMG 20.00 0.00 854.25", "A001 JV1-1506 75.10 0.00 779.15",
          "A001 COMarg 60.00 0.00 719.15", "A001 F&OMarg 0.00 10.00 729.15", "A001 CPV1-3006 33.33 0.00 695.82"}},
        {"client ledger without margin on MCX: an untyped row counts in the opening, M rows do not",
         [](LedgerSelection& s) {
             // The opening is 1000.00 - 250.50 + 5.00 = 754.50, without the M rows of May. In the
             // listing COMarg and F&OADMG are gone, but F&OMarg of 25-06 stays and adds its 10.00:
             // 1179.40 becomes 1189.40.
             s.account = "A001";
             s.exchange = "MCX";
             s.margin = MarginRows::OutOfClientLedger;
         },
         {"A001 opening 01-06-2024 754.50", "A001 BRV1-0106 0.00 500.00 1254.50",
          "A001 JV1-1506 75.10 0.00 1179.40", "A001 F&OMarg 0.00 10.00 1189.40", "A001 CPV1-3006 33.33 0.00 1156.07"}},
        {"a range on MCX, the daily margin rows out, X rows out of the listing; a zero opening still gives its row",
         [](LedgerSelection& s) {
             // This margin option differs from the client ledger's: F&OADMG stays, so 1254.50 -
             // 20.00 = 1234.50, while COMarg and F&OMarg go. A002 nets to zero before June and
             // still gets an opening row; A003 has an opening and no lines.
             s.firstAccount = "A001";
             s.lastAccount = "A003";
             s.exchange = "MCX";
             s.margin = MarginRows::OutOfFinancialLedger;
             s.flaggedXOut = true;
         },
         {"A001 opening 01-06-2024 754.50", "A001 BRV1-0106 0.00 500.00 1254.50", "A001 F&OADMG 20.00 0.00 1234.50",
          "A001 JV1-1506 75.10 0.00 1159.40", "A001 CPV1-3006 33.33 0.00 1126.07",
          "A002 opening 01-06-2024 0.00", "A002 DLYEXP1006 45.67 0.00 -45.67", "A002 DLV0001 0.00 12.34 -33.33",
          "A003 opening 01-06-2024 7.77"}},
        {"real-date basis: lines cleared in the period, the opening still by ledger date",
         [](LedgerSelection& s) {
             // The receipt and the journal have real dates of 3 and 18 June and are listed. The
             // A002 expiry bill cleared on 2 July, and the other June lines have no real date, so
             // they are left out. The opening stays at 494.50, as on the ledger-date basis.
             s.firstAccount = "A001";
             s.lastAccount = "A002";
             s.basis = DateBasis::Real;
         },
         {"A001 opening 01-06-2024 494.50", "A001 BRV1-0106 0.00 500.00 994.50", "A001 JV1-1506 75.10 0.00 919.40",
          "A002 opening 01-06-2024 0.00"}},
        {"opening ignored: balances start at 0",
         [](LedgerSelection& s) {
             // No opening row is streamed at all, and the running balance starts from nothing:
             // -45.67, then -45.67 + 12.34 = -33.33.
             s.account = "A002";
             s.ignoreOpening = true;
         },
         {"A002 DLYEXP1006 45.67 0.00 -45.67", "A002 DLV0001 0.00 12.34 -33.33"}},
        {"branch BR1 and client group G1", [](LedgerSelection& s) {
             // The kind of line narrows the listing but not the opening, so 994.50 is the full
             // opening plus the bank receipt, not the closing balance of the account. A003 appears
             // with its opening alone.
             s.branch = "BR1";
             s.clientGroup = "G1";
             s.kind = LineKind::BankEntries;
         },
         {"A001 opening 01-06-2024 494.50", "A001 BRV1-0106 0.00 500.00 994.50", "A003 opening 01-06-2024 7.77"}},
        {"a first code with an empty last code holds no account", [](LedgerSelection& s) {
             // An empty last code is not an open end. The range from "A001" to "" contains no
             // code, so not even an opening row comes back.
             s.firstAccount = "A001";
         },
         {}},
        {"active clients only: A003 has no day totals in June", [](LedgerSelection& s) {
             // A003's single line is of 1 May. Without activeOnly it would still show its opening
             // of 7.77, as it does in the range case above.
             s.firstAccount = "A002";
             s.lastAccount = "A003";
             s.activeOnly = true;
         },
         {"A002 opening 01-06-2024 0.00", "A002 DLYEXP1006 45.67 0.00 -45.67", "A002 DLV0001 0.00 12.34 -33.33"}},
        {"date-wise totals", [](LedgerSelection& s) {
             // One row per day across exchanges: on 01-06 the MCX receipt and the NCDEX bill
             // merge, and 494.50 - 120.25 + 500.00 = 874.25. There is no row for 10-06, because
             // that day holds only the Op.Bal line already in the opening.
             s.account = "A001";
             s.kind = LineKind::DateSummary;
         },
         {"A001 opening 01-06-2024 494.50", "A001 01-06 120.25 500.00 874.25", "A001 12-06 20.00 0.00 854.25",
          "A001 15-06 75.10 0.00 779.15", "A001 20-06 60.00 0.00 719.15", "A001 25-06 0.00 10.00 729.15",
          "A001 30-06 33.33 0.00 695.82"}},
    };
    for (const Case& k : cases) {
        // A new selection for each case keeps one case's filters from leaking into the next.
        LedgerSelection sel = ledgerJune();
        k.set(sel);
        EXPECT_EQ(streamed(c, sel).join("\n").toStdString(), k.lines.join("\n").toStdString()) << k.what;
    }
}

TEST(LedgerQuery, EachKindOfLine) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // The kinds overlap. Vouchers is the bank, cash and journal entries together, FoMargin takes
    // COMarg as well as F&OMarg, and CoBills covers both the mark-to-market and the expiry bills
    // but not the delivery bill. CreditEntries leaves out the 5.00 Op.Bal line although it is a
    // credit, because that belongs to the opening.
    const struct {
        LineKind kind;
        const char* account;
        const char* bills;
    } cases[] = {
        {LineKind::DailyMtm, "A001", "DLYMTM0106"},
        {LineKind::CoBills, "A001", "DLYMTM0106"},
        {LineKind::BankEntries, "A001", "BRV1-0106"},
        {LineKind::CashEntries, "A001", "CPV1-3006"},
        {LineKind::JournalEntries, "A001", "JV1-1506"},
        {LineKind::Vouchers, "A001", "BRV1-0106 JV1-1506 CPV1-3006"},
        {LineKind::Margin, "A001", "COMarg"},
        {LineKind::FoMargin, "A001", "COMarg F&OMarg"},
        {LineKind::AdditionalMargin, "A001", "F&OADMG"},
        {LineKind::DebitEntries, "A001", "DLYMTM0106 F&OADMG JV1-1506 COMarg CPV1-3006"},
        {LineKind::CreditEntries, "A001", "BRV1-0106 F&OMarg"},
        {LineKind::ExpiryBills, "A002", "DLYEXP1006"},
        {LineKind::DeliveryBills, "A002", "DLV0001"},
        {LineKind::CoBills, "A002", "DLYEXP1006"},
    };
    for (const auto& k : cases) {
        LedgerSelection sel = ledgerJune();
        sel.account = k.account;
        sel.kind = k.kind;
        // The callback below collects a bill number from every row it is given, so an opening row
        // would add an entry of its own to the list.
        sel.ignoreOpening = true;
        QStringList bills;
        LedgerQuery(c.session(), sel).forEachLine(c.db(), LineOrder::Date,
                                                  [&](const LedgerQueryLine& l) { bills << l.billNo; });
        EXPECT_EQ(bills.join(" ").toStdString(), std::string(k.bills)) << k.account << " kind " << static_cast<int>(k.kind);
    }
    EXPECT_EQ(lineKindOfTypeCode("MARG"), LineKind::FoMargin);
    // The same name means different things by route: as a type code it selects all lines, while
    // the LineKind of that name does narrow the listing, as the table above shows.
    EXPECT_EQ(lineKindOfTypeCode("CoBills"), LineKind::All) << "CoBills narrows nothing in the batch report";
    EXPECT_EQ(lineKindOfTypeCode("DLV"), LineKind::DeliveryBills);
}

TEST(LedgerQuery, OrdersKeepEachAccountsOwnBalance) {
    TestCompany c;
    test::loadLedgerFixture(c);
    LedgerSelection sel = ledgerJune();
    sel.account = "A001";
    sel.exchange = "MCX";
    sel.margin = MarginRows::OutOfClientLedger;
    // The running balance follows the order shown, not the dates: with the payment moved up,
    // 1254.50 - 33.33 = 1221.17. The last balance is 1156.07 as in date order, because the same
    // lines are summed.
    EXPECT_EQ(streamed(c, sel, LineOrder::BillNo).join("\n").toStdString(),
              QStringList({"A001 opening 01-06-2024 754.50", "A001 BRV1-0106 0.00 500.00 1254.50",
                           "A001 CPV1-3006 33.33 0.00 1221.17", "A001 F&OMarg 0.00 10.00 1231.17",
                           "A001 JV1-1506 75.10 0.00 1156.07"})
                  .join("\n")
                  .toStdString());
    // Only the last line is compared, which is enough to place the missing narration and to show
    // that the closing balance is unchanged.
    EXPECT_EQ(streamed(c, sel, LineOrder::Narration).last().toStdString(), "A001 CPV1-3006 33.33 0.00 1156.07")
        << "a line without a narration sorts last";
}

// The opening from the day totals and the one from the ledger rows agree with a plain sum of the rows.
TEST(LedgerQuery, OpeningsAndBalancesOnADay) {
    TestCompany c;
    test::loadLedgerFixture(c);
    LedgerSelection sel = ledgerJune();
    // M001 and T001 are absent because their first rows are in June, whereas A002 is present at
    // 0.00 because it has rows that cancel out. An account without earlier rows is thus told apart
    // from one with a zero balance.
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).openingBalances(c.db())),
              "A001=494.50 A002=0.00 A003=7.77 C001=-80.00");
    // An independent answer, written without the query's own code. It takes rows before June plus
    // those narrated Op.Bal up to the end of June, and is ordered by code to line up with the
    // map's order, since the two are compared as text.
    const QString plain =
        "SELECT string_agg(PARTY_CD || '=' || s, ' ' ORDER BY PARTY_CD) FROM (SELECT PARTY_CD,"
        " SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::text AS s FROM " + c.table("PARTYTRN") +
        " WHERE WDATE < DATE '2024-06-01' OR (NARR LIKE 'Op.Bal%' AND WDATE <= DATE '2024-06-30') GROUP BY PARTY_CD) t";
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).openingBalances(c.db())), c.db().scalarText(plain).toStdString());

    sel.margin = MarginRows::OutOfFinancialLedger;  // from the ledger rows
    // Only A001 changes: taking out the 300.00 debit and the 40.00 credit of May gives 494.50 +
    // 300.00 - 40.00 = 754.50.
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).openingBalances(c.db())),
              "A001=754.50 A002=0.00 A003=7.77 C001=-80.00");

    sel = ledgerJune();
    sel.exchange = "MCX";
    // The day is passed separately and every row up to it counts, so there is no split into
    // opening and lines: for A001, 494.50 + 500.00 - 20.00 - 75.10 - 60.00 + 10.00 - 33.33 =
    // 816.07.
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).balancesOn(c.db(), QDate(2024, 6, 30))),
              "A001=816.07 A002=-33.33 A003=7.77 C001=-80.00 M001=215.00")
        << "every MCX row up to the day, the hidden Op.Bal line of June included";
    // "All" puts no limit on the exchange, so T001 appears and M001 gains its NCDEX credit. The
    // day after June also brings in the payment: 695.82 - 999.99 = -304.17.
    sel.exchange = "All";
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).balancesOn(c.db(), QDate(2024, 7, 1))),
              "A001=-304.17 A002=-33.33 A003=7.77 C001=-80.00 M001=295.00 T001=11.11");
}

TEST(LedgerQuery, ValuesAreBoundNeverWrittenIntoTheText) {
    TestCompany c;
    // The values contain quotes on purpose: written into the text they would end the SQL literal
    // early, while as parameters they remain plain data.
    LedgerSelection sel = ledgerJune();
    sel.account = "A'1";
    sel.branch = "X' OR '1'='1";
    sel.exchange = "MCX";
    const LedgerStatement st = LedgerQuery(c.session(), sel).statement(LineOrder::Date);
    EXPECT_FALSE(st.sql.contains("A'1"));
    EXPECT_FALSE(st.sql.contains("'MCX'"));
    EXPECT_TRUE(st.params.contains(QVariant("X' OR '1'='1")));
    // Running the statement shows that its placeholders and parameters match. No ledger was loaded
    // here, so an empty result is expected.
    EXPECT_TRUE(c.db().rows(st.sql, st.params).empty());
}


// Prints "account opening debit credit" for each account, separated by bars. The SQL is wrapped
// with a sort on the first column to make the text stable.
std::string totals(TestCompany& c, const LedgerSelection& sel) {
    SqlParams p;
    // Building the SQL fills p, so its values may be read only afterwards.
    const QString sql = LedgerQuery(c.session(), sel).totalsSql(p);
    QStringList out;
    for (const Row& r : c.db().rows(sql + " ORDER BY 1", p.values()))
        out << r.text(0) + " " + Decimal::fromText(r.text(1)).toText(2) + " " + Decimal::fromText(r.text(2)).toText(2) +
                   " " + Decimal::fromText(r.text(3)).toText(2);
    return out.join(" | ").toStdString();
}

// An opening row counts once, in the opening: before the period, inside it, and as on a date whatever its date.
TEST(LedgerQuery, TotalsCountEveryRowOnceWithOpeningRowsInTheOpening) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // Three rows for the edges: a code with no master record, and two July rows narrated as
    // openings. None has a type yet, so the update that follows makes A002's row an opening of
    // type O and leaves A003's distinguished by narration alone.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, EXCHANGE) VALUES"
                " ('Z999', '2024-06-02', 'No master', 1.00, NULL, 'MCX'),"
                " ('A002', '2024-07-05', 'Op.Balance late', NULL, 2.00, 'MCX'),"
                " ('A003', '2024-07-05', 'Op.Balance late', NULL, 3.00, 'MCX')");
    c.db().exec("UPDATE " + c.table("PARTYTRN") + " SET TRN_TYPE = 'O' WHERE PARTY_CD = 'A002' AND WDATE = '2024-07-05'");
    const struct {
        const char* what;
        std::function<void(LedgerSelection&)> set;
        const char* totals;
    } cases[] = {
        {"June: the Op.Bal line of June in the opening, not among the movements",
         [](LedgerSelection& s) {
             // Opening, debits and credits lead to the streamed closing balance: 494.50 - 308.68 +
             // 510.00 = 695.82. A002's July row is outside the period and adds nothing.
             s.firstAccount = "A001";
             s.lastAccount = "A002";
         },
         "A001 494.50 308.68 510.00 | A002 0.00 45.67 12.34"},
        {"as on 30-06: every opening row in the opening, an opening (type O) whatever its date, the rest up to the"
         " day moves; A003's later line narrated like an opening is a later entry",
         [](LedgerSelection& s) {
             // A null start date means "as on". Only the rows narrated as openings then form the
             // opening, 1000.00 + 5.00 = 1005.00, and everything from March to 30 June moves to
             // the debits and credits. The closing is again 695.82. A002 gets 2.00 from its type O
             // row although that is dated 5 July.
             s.from = QDate();
             s.firstAccount = "A001";
             s.lastAccount = "A002";
         },
         "A001 1005.00 859.18 550.00 | A002 2.00 145.67 112.34"},
        {"as on 30-06 from the ledger rows, the daily margin rows out",
         [](LedgerSelection& s) {
             // The COMarg debits of 300.00 and 60.00 leave 859.18 - 360.00 = 499.18, and the
             // F&OMarg credits of 40.00 and 10.00 leave 500.00.
             s.from = QDate();
             s.account = "A001";
             s.margin = MarginRows::OutOfFinancialLedger;
         },
         "A001 1005.00 499.18 500.00"},
        {"June from the ledger rows, the daily margin rows out", [](LedgerSelection& s) {
             // The split differs from the case above but the closing agrees: 754.50 - 248.68 +
             // 500.00 and 1005.00 - 499.18 + 500.00 are both 1005.82.
             s.account = "A001";
             s.margin = MarginRows::OutOfFinancialLedger;
         },
         "A001 754.50 248.68 500.00"},
        {"NCDEX alone",
         [](LedgerSelection& s) { s.exchange = "NCDEX"; },
         "A001 0.00 120.25 0.00 | M001 0.00 0.00 30.00 | T001 0.00 0.00 11.11"},
        {"an account filter leaves the unknown code out", [](LedgerSelection& s) { s.branch = "BR2"; },
         "A002 0.00 45.67 12.34"},
    };
    for (const auto& k : cases) {
        LedgerSelection sel = ledgerJune();
        k.set(sel);
        EXPECT_EQ(totals(c, sel), k.totals) << k.what;
    }
    LedgerSelection all = ledgerJune();
    all.exchange = "MCX";
    // Searching for the fragment checks this one account; the other accounts in the result are not
    // compared here.
    EXPECT_NE(totals(c, all).find("Z999 0.00 1.00 0.00"), std::string::npos)
        << "a code the master lacks keeps its sums without an account filter";

    // The closing balances of every account add up to the plain sum of the rows, by either path.
    const QString plain = "SELECT SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::text FROM " + c.table("PARTYTRN") +
                          " WHERE WDATE <= DATE '2024-06-30' OR (%1 AND NARR LIKE 'Op.Bal%' AND TRN_TYPE = 'O')";
    for (const bool asOn : {false, true})
        for (const MarginRows margin : {MarginRows::In, MarginRows::OutOfClientLedger}) {
            // The four runs pair a period or an "as on" date with the two margin settings, so both
            // ways of dating the opening are checked with and without those margin rows.
            LedgerSelection sel = ledgerJune();
            if (asOn) sel.from = QDate();
            sel.margin = margin;  // the second from the ledger rows, COMarg and F&OADMG out
            SqlParams p;
            const QString closing = "SELECT SUM(OPENING + CREDIT - DEBIT)::text FROM (" +
                                    LedgerQuery(c.session(), sel).totalsSql(p) + ") t";
            const Decimal viaTotals = Decimal::fromText(c.db().scalarText(closing, p.values()));
            Decimal expected = Decimal::fromText(c.db().scalarText(plain.arg(asOn ? "true" : "false")));
            // These rows come to -380.00 for A001 and +245.00 for M001, or -135.00 together, so
            // removing them raises the expected sum by 135.00.
            if (margin == MarginRows::OutOfClientLedger)  // its lines leave COMarg and F&OADMG out
                expected = expected - Decimal::fromText(c.db().scalarText(
                                          "SELECT SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::text FROM " +
                                          c.table("PARTYTRN") + " WHERE BILLNO IN ('COMarg', 'F&OADMG') AND WDATE <= "
                                                                "DATE '2024-06-30'"));
            EXPECT_EQ(viaTotals.toText(2).toStdString(), expected.toText(2).toStdString()) << asOn;
        }
}

TEST(LedgerQuery, BalancesFromTheDayTotalsOrTheRows) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // Results go into a map, so balances() prints them by code and the SQL needs no sort of its
    // own.
    const auto balanceOf = [&](const LedgerSelection& sel) {
        SqlParams p;
        std::map<QString, Decimal> out;
        for (const Row& r : c.db().rows(LedgerQuery(c.session(), sel).balanceSql(p), p.values()))
            out[r.text(0)] = Decimal::fromText(r.text(1));
        return balances(out);
    };
    // Built from defaults rather than from June, which leaves the start open and makes the result
    // a full balance up to the day.
    LedgerSelection sel;
    sel.to = QDate(2024, 6, 30);
    sel.accountGroup = "CLIENTS";
    EXPECT_EQ(balanceOf(sel), "A001=695.82 A002=-33.33 A003=7.77") << "every row up to the day";
    // Both type O rows of A001 go, the 1000.00 brought forward and the 5.00 of June: 695.82 -
    // 1005.00 = -309.18. The other two accounts have no such rows and do not change.
    sel.typeORowsOut = true;
    EXPECT_EQ(balanceOf(sel), "A001=-309.18 A002=-33.33 A003=7.77") << "the rows of type O out, untyped rows in";
    // The reset drops the group and type filters as well as the end date, so the margin accounts
    // come back into the result.
    sel = LedgerSelection();
    sel.from = QDate(2024, 6, 1);
    sel.exchange = "NCDEX";
    EXPECT_EQ(balanceOf(sel), "A001=-120.25 M001=30.00 T001=11.11") << "no upper bound";
}

// An old company may hold an account's code twice in the master: its opening, lines, totals and balance still
// count once, under every account filter the master answers.
TEST(LedgerQuery, AnAccountStoredTwiceInTheMasterCountsOnce) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // The selections reach the master in different ways: by code range, by branch with margin rows
    // left out and active accounts only, and "as on" a date with no account filter.
    const std::function<void(LedgerSelection&)> selections[] = {
        [](LedgerSelection& s) {
            s.firstAccount = "A001";
            s.lastAccount = "A003";
        },
        [](LedgerSelection& s) {
            s.branch = "BR1";
            s.margin = MarginRows::OutOfFinancialLedger;
            s.activeOnly = true;
        },
        [](LedgerSelection& s) { s.from = QDate(); },
    };
    // Joins streamed lines, totals, openings and closing balances into one string, so a doubling
    // in any of the four shows up in a single comparison.
    const auto figures = [&](const LedgerSelection& sel) {
        SqlParams p;
        QStringList closing;
        for (const Row& r : c.db().rows(LedgerQuery(c.session(), sel).balanceSql(p) + " ORDER BY 1", p.values()))
            closing << r.text(0) + "=" + r.decimal(1).toText(2);
        return streamed(c, sel).join("\n").toStdString() + "\n" + totals(c, sel) + "\n" +
               balances(LedgerQuery(c.session(), sel).openingBalances(c.db())) + "\n" + closing.join(" ").toStdString();
    };
    std::vector<std::string> before;
    // The figures must be taken before the master is duplicated, since they are the reference for
    // the second loop.
    for (const auto& set : selections) {
        LedgerSelection sel = ledgerJune();
        set(sel);
        before.push_back(figures(sel));
    }
    test::storeAccountsTwice(c);
    for (size_t i = 0; i < std::size(selections); ++i) {
        LedgerSelection sel = ledgerJune();
        selections[i](sel);
        // If a join to the master multiplied rows, A001's opening of 494.50 would turn into 989.00
        // and differ from the stored text. The index printed on failure names the selection.
        EXPECT_EQ(figures(sel), before[i]) << i;
    }
}

}  // namespace
}  // namespace tarvex
