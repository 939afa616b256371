#include "accounts/ledger_query.h"

#include "ledger_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

LedgerSelection june() {
    LedgerSelection sel;
    sel.from = QDate(2024, 6, 1);
    sel.to = QDate(2024, 6, 30);
    return sel;
}

// "account opening" rows and "account bill debit credit balance" lines, as streamed.
QStringList streamed(TestCompany& c, const LedgerSelection& sel, LineOrder order = LineOrder::Date) {
    QStringList out;
    LedgerQuery(c.session(), sel).forEachLine(c.db(), order, [&](const LedgerLine& l) {
        if (l.opening) {
            out << l.account + " opening " + l.date.toString("dd-MM-yyyy") + " " + l.balance.toText(2);
        } else {
            out << l.account + " " + (l.billNo.isEmpty() ? l.date.toString("dd-MM") : l.billNo) + " " +
                       l.debit.toText(2) + " " + l.credit.toText(2) + " " + l.balance.toText(2);
        }
    });
    return out;
}

std::string balances(const std::map<QString, Decimal>& m) {
    QStringList out;
    for (const auto& [account, amount] : m) out << account + "=" + amount.toText(2);
    return out.join(" ").toStdString();
}

struct Case {
    const char* what;
    std::function<void(LedgerSelection&)> set;
    QStringList lines;
};

TEST(LedgerQuery, OpeningsLinesAndRunningBalancesAgainstHandFigures) {
    TestCompany c;
    test::loadLedgerFixture(c);
    const Case cases[] = {
        {"one account, every exchange: the lines on both edges, the Op.Bal line of the period hidden",
         [](LedgerSelection& s) { s.account = "A001"; },
         {"A001 opening 01-06-2024 489.50", "A001 BRV1-0106 0.00 500.00 989.50",
          "A001 DLYMTM0106 120.25 0.00 869.25", "A001 F&OADMG 20.00 0.00 849.25", "A001 JV1-1506 75.10 0.00 774.15",
          "A001 COMarg 60.00 0.00 714.15", "A001 F&OMarg 0.00 10.00 724.15", "A001 CPV1-3006 33.33 0.00 690.82"}},
        {"client ledger without margin on MCX: an untyped row counts in the opening, M rows do not",
         [](LedgerSelection& s) {
             s.account = "A001";
             s.exchange = "MCX";
             s.margin = MarginRows::OutOfClientLedger;
         },
         {"A001 opening 01-06-2024 749.50", "A001 BRV1-0106 0.00 500.00 1249.50",
          "A001 JV1-1506 75.10 0.00 1174.40", "A001 F&OMarg 0.00 10.00 1184.40", "A001 CPV1-3006 33.33 0.00 1151.07"}},
        {"a range on MCX, F&OMarg out, X rows out of the listing; a zero opening still gives its row",
         [](LedgerSelection& s) {
             s.firstAccount = "A001";
             s.lastAccount = "A003";
             s.exchange = "MCX";
             s.margin = MarginRows::OutOfFinancialLedger;
             s.flaggedXOut = true;
         },
         {"A001 opening 01-06-2024 449.50", "A001 BRV1-0106 0.00 500.00 949.50", "A001 F&OADMG 20.00 0.00 929.50",
          "A001 JV1-1506 75.10 0.00 854.40", "A001 COMarg 60.00 0.00 794.40", "A001 CPV1-3006 33.33 0.00 761.07",
          "A002 opening 01-06-2024 0.00", "A002 DLYEXP1006 45.67 0.00 -45.67", "A002 DLV0001 0.00 12.34 -33.33",
          "A003 opening 01-06-2024 7.77"}},
        {"real-date basis: lines cleared in the period, the opening still by ledger date",
         [](LedgerSelection& s) {
             s.firstAccount = "A001";
             s.lastAccount = "A002";
             s.basis = DateBasis::Real;
         },
         {"A001 opening 01-06-2024 489.50", "A001 BRV1-0106 0.00 500.00 989.50", "A001 JV1-1506 75.10 0.00 914.40",
          "A002 opening 01-06-2024 0.00"}},
        {"opening ignored: balances start at 0",
         [](LedgerSelection& s) {
             s.account = "A002";
             s.ignoreOpening = true;
         },
         {"A002 DLYEXP1006 45.67 0.00 -45.67", "A002 DLV0001 0.00 12.34 -33.33"}},
        {"branch BR1 and client group G1", [](LedgerSelection& s) {
             s.branch = "BR1";
             s.clientGroup = "G1";
             s.kind = LineKind::BankEntries;
         },
         {"A001 opening 01-06-2024 489.50", "A001 BRV1-0106 0.00 500.00 989.50", "A003 opening 01-06-2024 7.77"}},
        {"a first code with an empty last code holds no account", [](LedgerSelection& s) {
             s.firstAccount = "A001";
         },
         {}},
        {"active clients only: A003 has no day totals in June", [](LedgerSelection& s) {
             s.firstAccount = "A002";
             s.lastAccount = "A003";
             s.activeOnly = true;
         },
         {"A002 opening 01-06-2024 0.00", "A002 DLYEXP1006 45.67 0.00 -45.67", "A002 DLV0001 0.00 12.34 -33.33"}},
        {"date-wise totals", [](LedgerSelection& s) {
             s.account = "A001";
             s.kind = LineKind::DateSummary;
         },
         {"A001 opening 01-06-2024 489.50", "A001 01-06 120.25 500.00 869.25", "A001 12-06 20.00 0.00 849.25",
          "A001 15-06 75.10 0.00 774.15", "A001 20-06 60.00 0.00 714.15", "A001 25-06 0.00 10.00 724.15",
          "A001 30-06 33.33 0.00 690.82"}},
    };
    for (const Case& k : cases) {
        LedgerSelection sel = june();
        k.set(sel);
        EXPECT_EQ(streamed(c, sel).join("\n").toStdString(), k.lines.join("\n").toStdString()) << k.what;
    }
}

TEST(LedgerQuery, EachKindOfLine) {
    TestCompany c;
    test::loadLedgerFixture(c);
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
        {LineKind::FoMargin, "A001", "F&OMarg"},
        {LineKind::AdditionalMargin, "A001", "F&OADMG"},
        {LineKind::DebitEntries, "A001", "DLYMTM0106 F&OADMG JV1-1506 COMarg CPV1-3006"},
        {LineKind::CreditEntries, "A001", "BRV1-0106 F&OMarg"},
        {LineKind::ExpiryBills, "A002", "DLYEXP1006"},
        {LineKind::DeliveryBills, "A002", "DLV0001"},
        {LineKind::CoBills, "A002", "DLYEXP1006"},
    };
    for (const auto& k : cases) {
        LedgerSelection sel = june();
        sel.account = k.account;
        sel.kind = k.kind;
        sel.ignoreOpening = true;
        QStringList bills;
        LedgerQuery(c.session(), sel).forEachLine(c.db(), LineOrder::Date,
                                                  [&](const LedgerLine& l) { bills << l.billNo; });
        EXPECT_EQ(bills.join(" ").toStdString(), std::string(k.bills)) << k.account << " kind " << static_cast<int>(k.kind);
    }
    EXPECT_EQ(lineKindOfTypeCode("MARG"), LineKind::FoMargin);
    EXPECT_EQ(lineKindOfTypeCode("CoBills"), LineKind::All) << "CoBills narrows nothing in the batch report";
    EXPECT_EQ(lineKindOfTypeCode("DLV"), LineKind::DeliveryBills);
}

TEST(LedgerQuery, OrdersKeepEachAccountsOwnBalance) {
    TestCompany c;
    test::loadLedgerFixture(c);
    LedgerSelection sel = june();
    sel.account = "A001";
    sel.exchange = "MCX";
    sel.margin = MarginRows::OutOfClientLedger;
    EXPECT_EQ(streamed(c, sel, LineOrder::BillNo).join("\n").toStdString(),
              QStringList({"A001 opening 01-06-2024 749.50", "A001 BRV1-0106 0.00 500.00 1249.50",
                           "A001 CPV1-3006 33.33 0.00 1216.17", "A001 F&OMarg 0.00 10.00 1226.17",
                           "A001 JV1-1506 75.10 0.00 1151.07"})
                  .join("\n")
                  .toStdString());
    EXPECT_EQ(streamed(c, sel, LineOrder::Narration).last().toStdString(), "A001 CPV1-3006 33.33 0.00 1151.07")
        << "a line without a narration sorts last";
}

// The opening from the day totals and the one from the ledger rows agree with a plain sum of the rows.
TEST(LedgerQuery, OpeningsAndBalancesOnADay) {
    TestCompany c;
    test::loadLedgerFixture(c);
    LedgerSelection sel = june();
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).openingBalances(c.db())),
              "A001=489.50 A002=0.00 A003=7.77 C001=-80.00");
    const QString plain =
        "SELECT string_agg(PARTY_CD || '=' || s, ' ' ORDER BY PARTY_CD) FROM (SELECT PARTY_CD,"
        " SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::text AS s FROM " + c.table("PARTYTRN") +
        " WHERE WDATE < DATE '2024-06-01' GROUP BY PARTY_CD) t";
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).openingBalances(c.db())), c.db().scalarText(plain).toStdString());

    sel.margin = MarginRows::OutOfFinancialLedger;  // from the ledger rows
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).openingBalances(c.db())),
              "A001=449.50 A002=0.00 A003=7.77 C001=-80.00");

    sel = june();
    sel.exchange = "MCX";
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).balancesOn(c.db(), QDate(2024, 6, 30))),
              "A001=816.07 A002=-33.33 A003=7.77 C001=-80.00 M001=215.00")
        << "every MCX row up to the day, the hidden Op.Bal line of June included";
    sel.exchange = "All";
    EXPECT_EQ(balances(LedgerQuery(c.session(), sel).balancesOn(c.db(), QDate(2024, 7, 1))),
              "A001=-304.17 A002=-33.33 A003=7.77 C001=-80.00 M001=295.00 T001=11.11");
}

TEST(LedgerQuery, ValuesAreBoundNeverWrittenIntoTheText) {
    TestCompany c;
    LedgerSelection sel = june();
    sel.account = "A'1";
    sel.branch = "X' OR '1'='1";
    sel.exchange = "MCX";
    const LedgerStatement st = LedgerQuery(c.session(), sel).statement(LineOrder::Date);
    EXPECT_FALSE(st.sql.contains("A'1"));
    EXPECT_FALSE(st.sql.contains("'MCX'"));
    EXPECT_TRUE(st.params.contains(QVariant("X' OR '1'='1")));
    EXPECT_TRUE(c.db().rows(st.sql, st.params).empty());
}

}  // namespace
}  // namespace tarvex
