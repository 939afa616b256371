/*
 * Tests the bill summary from its query up to its window, against a database seeded with a few
 * hand-made bills. SummaryBooks fills the tables and turns a query's rows into text lines, so that
 * expected results can stand as literals; SummaryWindow adds an open window on the same session.
 * The query tests call the billing functions directly, while the window tests fill the boxes,
 * press the buttons and read back the grid, the messages and the written files. The export paths
 * come from the program and not from the test, so several tests clear what lies there before or
 * after they use it.
 */
#include "billing/bill_summary.h"
#include "billing/bill_summary_window.h"

#include "common/entry_helpers.h"
#include "common/master_form_window.h"
#include "platform/decimal.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "support/golden_file.h"
#include "support/grid_text.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workbook_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using billing::BillSelection;
using billing::BillSummaryInputs;

// Two clients' MCX bills of the first days of April, an NCDEX bill, a bill of a client the master lacks and one
// of an exchange without parameters.
struct SummaryBooks {
    SummaryBooks() : s(company.session()) {
        Db& db = company.db();
        // Gives both exchanges a parameter row without adding a second one where the test company
        // already has it. The DELETE after the loop drops the rows of other exchanges, which is
        // what leaves the CME bill below without parameters.
        for (const char* exchange : {"MCX", "NCDEX"})
            db.exec("INSERT INTO " + s.table("PARA") + " (EXCHANGE) SELECT $1::text WHERE NOT EXISTS (SELECT 1 FROM " +
                        s.table("PARA") + " WHERE EXCHANGE = $1::text)",
                    {QString(exchange)});
        db.exec("DELETE FROM " + s.table("PARA") + " WHERE EXCHANGE NOT IN ('MCX', 'NCDEX')");
        db.exec("UPDATE " + s.table("PARA") + " SET STAMPDUTYNARR = 'Stamp Duty MH' WHERE EXCHANGE = 'MCX'");
        // The NULL brings out the fallback text: NCDEX rows are expected to end in "StampDuty",
        // MCX rows in the "Stamp Duty MH" set above.
        db.exec("UPDATE " + s.table("PARA") + " SET STAMPDUTYNARR = NULL WHERE EXCHANGE = 'NCDEX'");
        // MCX alone gets a TAX1 narration, so its heading reads "CTT" while NCDEX, and "All" as
        // long as the two differ, read "TAX1".
        db.exec("INSERT INTO " + s.table("TAX_DETAIL") + " (EXCHANGE, TAXTYPE, NARRATION) VALUES ('MCX', 'TAX1', 'CTT')");
        // B002 has neither branch nor group. The summary shows both as "**Not Def**", and the
        // branch "HO" is expected to select this client.
        const char* clients[][4] = {{"A001", "Ravi Traders", "B1", "G1"}, {"B002", "Sita Metals", "", ""}};
        for (const auto& c : clients)
            db.exec("INSERT INTO " + s.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, GROUPLEVEL1) VALUES ($1, $2, $3, $4,"
                        " 'Sundry Debtors/Creditors')",
                    {c[0], c[1], QString(c[2]), QString(c[3])});
        // A001's first three MCX bills make up the range row expected below: gross 100 - 50 + 20 =
        // 70.00, brokerage 10 + 5 + 1 = 16.00, net -120.50 + 40 + 5.25 = -75.25, which stands
        // under Debit as 75.25. Changing an amount here changes those literals, the grid's totals
        // and the text and sheet fixtures.
        bill("01-04-2024", "A001", "DLYMTM/A001-01/04", "MCX", {"100", "10", "1.80", "2", "0.36", "1", "0.18", "3", "0.54", "-120.50"});
        bill("01-04-2024", "A001", "DLYEXP/A001-01/04", "MCX", {"-50", "5", "0.90", "1", "0.18", "0.5", "0.09", "", "", "40"});
        // An option bill is part of the summary when all bills are asked for, but belongs to
        // neither the MTM nor the expiry selection: there the range row shows a gross of 100.00 or
        // -50.00, without this 20.
        bill("02-04-2024", "A001", "OPTDLY/A001-02/04", "MCX", {"20", "1", "0.18", "0.25", "0.05", "0.1", "", "", "", "5.25"});
        // NULL amounts and a net of 0 test two things at once: which cells stay blank, and that a
        // zero net is neither a debit nor a credit.
        bill("01-04-2024", "B002", "DLYMTM/B002-01/04", "MCX", {"", "", "", "", "", "", "", "", "", "0"});
        bill("01-04-2024", "A001", "DLYMTM/A001-01/04", "NCDEX", {"30", "2", "0.36", "0.5", "0.09", "0.2", "0.04", "1", "0.18", "-7"});
        // Figures of nines and sevens stand out in a sum, so that a row or total which took in
        // this bill or the CME one would differ plainly from the expected text.
        bill("01-04-2024", "Z999", "DLYMTM/Z999-01/04", "MCX", {"999", "9", "9", "9", "9", "9", "9", "9", "9", "-999"});
        bill("01-04-2024", "A001", "DLYMTM/A001-01/04", "CME", {"77", "7", "7", "7", "7", "7", "7", "7", "7", "-77"});
    }

    // Gross, brokerage, service tax, transaction tax, its tax, stamp, its tax, TAX1, its tax and net; "" is NULL.
    void bill(const QString& day, const QString& client, const QString& number, const QString& exchange,
              const QStringList& a) {
        QVariantList values{day, client, number, exchange};
        for (const QString& amount : a) values << amount;
        // The amounts are passed as text and cast by the statement. The list must hold ten of
        // them, because with the four values before them they fill $1 to $14 in the order of the
        // columns.
        company.db().exec("INSERT INTO " + s.table("COBILL") +
                              " (BDATE, CLIENTID, BILLNO, EXCHANGE, GROSSAMT, BROK, STAX, NSETAX, STAX_TURN, STAMP,"
                              " STAX_STAMP, TAX1, STAX_TAX1, NETAMT) VALUES (to_date($1, 'dd-mm-yyyy'), $2, $3, $4,"
                              " $5::numeric, $6::numeric, $7::numeric, $8::numeric, $9::numeric, $10::numeric,"
                              " $11::numeric, $12::numeric, $13::numeric, $14::numeric)",
                          values);
    }

    // Each row as exchange, bill number, the grid's 13 cells and the stamp columns, joined by "|".
    QStringList summary(const BillSummaryInputs& in) {
        const billing::SummaryStatement st = billing::showfosumm_show(s, in);
        QStringList out;
        // The rows keep the order of the query, so the tests that compare this list check the
        // sorting as well as the figures.
        for (const Row& row : s.con3.rows(st.sql, st.params))
            out << (QStringList{row.text("exchange"), row.text("BillNo")} + billing::billSummaryCells(row) +
                    QStringList{row.text("stamp"), row.text("stax_stamp"), row.text("stampdutynarr")})
                       .join('|');
        return out;
    }

    // Must stay declared before the session reference: members are initialised in the order of
    // declaration, and the reference is taken from this object.
    test::TestCompany company;
    Session& s;
};

// Builds the inputs for a span of days on MCX with no client or branch set; a test changes the
// returned copy for the rest. Equal dates ask for a row per bill, different dates for a row per
// client.
BillSummaryInputs period(const QString& from, const QString& to, BillSelection bills = BillSelection::All) {
    BillSummaryInputs in;
    in.fromDate = from;
    in.toDate = to;
    in.exchange = "MCX";
    in.bills = bills;
    return in;
}

TEST(BillSummaryQuery, GroupsTheBillsAsTheBoxesSay) {
    SummaryBooks b;
    const QString ravi = "Ravi Traders|B1|G1|";
    // The four closing bars leave three cells empty: gross, brokerage and the tax on it stay blank
    // when NULL, while the charges after them print 0.00.
    const QString sita = "B002|Sita Metals|**Not Def**|**Not Def**||||";
    struct Case {
        const char* name;
        BillSummaryInputs in;
        QStringList rows;
    };
    BillSummaryInputs client = period("01-04-2024", "02-04-2024");
    client.client = "B002";
    BillSummaryInputs headOffice = period("01-04-2024", "02-04-2024");
    headOffice.branch = "HO";
    // Starts as a copy of the head office inputs, so the two cases differ in the branch alone and
    // between them split the clients: B002 goes to "HO" and A001 to "B1".
    BillSummaryInputs branch = headOffice;
    branch.branch = "B1";
    BillSummaryInputs noPara = period("01-04-2024", "02-04-2024");
    noPara.exchange = "CME";
    BillSummaryInputs every = period("01-04-2024", "01-04-2024", BillSelection::Mtm);
    every.exchange = "All";
    // The order of the rows counts. Clients come before exchanges, so with "All" A001's NCDEX row
    // stands between its MCX row and B002's MCX row; within A001's one day on MCX, DLYEXP comes
    // before DLYMTM. The last three fields are the stamp, the tax on it and the narration, which
    // the grid cells do not hold.
    const Case cases[] = {
        {"one day: a row per bill with its number, a negative net under Debit and a zero net in neither",
         period("01-04-2024", "01-04-2024"),
         {"MCX|DLYEXP/A001-01/04|A001|" + ravi + "-50.00|5.00|0.90|1.00|0.18|0.00|0.00|0.00|40.00|0.50|0.09|Stamp Duty MH",
          "MCX|DLYMTM/A001-01/04|A001|" + ravi + "100.00|10.00|1.80|2.00|0.36|3.00|0.54|120.50|0.00|1.00|0.18|Stamp Duty MH",
          "MCX|DLYMTM/B002-01/04|" + sita + "0.00|0.00|0.00|0.00|0.00|0.00||0|Stamp Duty MH"}},
        {"a range: one row per client, no bill number, the option bill counted",
         period("01-04-2024", "02-04-2024"),
         {"MCX||A001|" + ravi + "70.00|16.00|2.88|3.25|0.59|3.00|0.54|75.25|0.00|1.60|0.27|Stamp Duty MH",
          "MCX||" + sita + "0.00|0.00|0.00|0.00|0.00|0.00||0|Stamp Duty MH"}},
        {"MTM bills only", period("01-04-2024", "02-04-2024", BillSelection::Mtm),
         {"MCX||A001|" + ravi + "100.00|10.00|1.80|2.00|0.36|3.00|0.54|120.50|0.00|1.00|0.18|Stamp Duty MH",
          "MCX||" + sita + "0.00|0.00|0.00|0.00|0.00|0.00||0|Stamp Duty MH"}},
        {"expiry bills only", period("01-04-2024", "02-04-2024", BillSelection::Expiry),
         {"MCX||A001|" + ravi + "-50.00|5.00|0.90|1.00|0.18|0.00|0.00|0.00|40.00|0.50|0.09|Stamp Duty MH"}},
        {"one client", client, {"MCX||" + sita + "0.00|0.00|0.00|0.00|0.00|0.00||0|Stamp Duty MH"}},
        {"the head office takes the clients without a branch", headOffice,
         {"MCX||" + sita + "0.00|0.00|0.00|0.00|0.00|0.00||0|Stamp Duty MH"}},
        {"a branch of its own", branch,
         {"MCX||A001|" + ravi + "70.00|16.00|2.88|3.25|0.59|3.00|0.54|75.25|0.00|1.60|0.27|Stamp Duty MH"}},
        {"an exchange without parameters gives nothing", noPara, {}},
        {"every exchange, each bill under its own stamp duty narration", every,
         {"MCX|DLYMTM/A001-01/04|A001|" + ravi + "100.00|10.00|1.80|2.00|0.36|3.00|0.54|120.50|0.00|1.00|0.18|Stamp Duty MH",
          "NCDEX|DLYMTM/A001-01/04|A001|" + ravi + "30.00|2.00|0.36|0.50|0.09|1.00|0.18|7.00|0.00|0.20|0.04|StampDuty",
          "MCX|DLYMTM/B002-01/04|" + sita + "0.00|0.00|0.00|0.00|0.00|0.00||0|Stamp Duty MH"}},
    };
    // Joining the rows into one text makes a failure show the full result beside the expected one,
    // with missing or extra rows in view.
    for (const Case& c : cases)
        EXPECT_EQ(b.summary(c.in).join('\n').toStdString(), c.rows.join('\n').toStdString()) << c.name;
}

// An old company may hold a client's code twice in the master, a copy of its row or one under another name and
// branch: each client's bills are summed once, in one row under its first name.
TEST(BillSummaryQuery, AClientStoredTwiceInTheMasterIsSummedOnce) {
    SummaryBooks b;
    BillSummaryInputs every = period("01-04-2024", "02-04-2024");
    every.exchange = "All";
    BillSummaryInputs branch = every;
    branch.branch = "B1";
    const BillSummaryInputs inputs[] = {period("01-04-2024", "01-04-2024"), every, branch};
    // The results are taken before the master rows are doubled, so the test needs no literals: the
    // same inputs must give the same text afterwards.
    std::vector<QStringList> before;
    for (const BillSummaryInputs& in : inputs) before.push_back(b.summary(in));
    test::storeAccountsTwice(b.company);
    // This third A001 row differs in name, branch and group. If it were joined as well, A001's
    // sums would grow or a second row would appear, and the "B1" input shows that the first row's
    // branch still decides the selection.
    b.company.db().exec("INSERT INTO " + b.s.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) VALUES ('A001', 'Ravi Traders old', 'B2', 'G9')");
    for (size_t i = 0; i < std::size(inputs); ++i) {
        // Without this, two empty results would compare equal and the test would prove nothing.
        ASSERT_FALSE(before[i].isEmpty());
        EXPECT_EQ(b.summary(inputs[i]).join('\n').toStdString(), before[i].join('\n').toStdString()) << i;
    }
}

// A day's bill of a ten-character code, "DLYMTM/" code "-" ddmm, prints whole in either layout.
TEST(BillSummaryQuery, ABillNumberOfATenCharacterCodePrintsWhole) {
    SummaryBooks b;
    b.company.db().exec("INSERT INTO " + b.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('0000000K04', 'Full Width')");
    b.bill("01-04-2024", "0000000K04", "DLYMTM/0000000K04-0104", "MCX", {"100", "", "", "", "", "", "", "", "", "100"});
    for (const billing::SummaryDesign design : {billing::SummaryDesign::Default, billing::SummaryDesign::Format1}) {
        BillSummaryInputs in = period("01-04-2024", "01-04-2024");
        in.design = design;
        const QString text = QString::fromLatin1(billing::billSummaryText(billing::fosummReport(b.s, in)));
        // The expression needs at least one blank on each side of the bill number and the gross
        // amount right after it, so a number that is cut short or runs into its neighbour does not
        // match. Multiline lets "^" stand at the start of a report line instead of the start of
        // the whole text.
        EXPECT_TRUE(text.contains(QRegularExpression("^0000000K04 Full Width +DLYMTM/0000000K04-0104 +100\\.00",
                                                     QRegularExpression::MultilineOption)))
            << text.toStdString();
    }
}

// "Format- I" prints every charge of a bill but its brokerage in one column, so that gross less brokerage less
// charges is the net: the minimum brokerage's top-up, its tax and the postage are charges too. A client on the
// minimum (gross 1000, brokerage 10, 1.80 on it, a top-up of 40 with 7.20 on it, postage 5) nets 936.
TEST(BillSummaryQuery, FormatOneChargesAreAllTheBillTakesBesideBrokerage) {
    SummaryBooks b;
    b.company.db().exec("INSERT INTO " + b.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('M001', 'Min Brok')");
    // The day holds no other bill, hence the single row asserted below. Charges are 1.80 + 40 +
    // 7.20 + 5 = 54.00, and 1000 - 10 - 54 = 936.00 is the net, which is positive and so goes to
    // credit.
    b.bill("03-04-2024", "M001", "DLYMTM/M001-03/04", "MCX", {"1000", "10", "1.80", "", "", "", "", "", "", "936"});
    b.company.db().exec("UPDATE " + b.s.table("COBILL") + " SET TOTMINBROK = 40, STAX_TOTMINBROK = 7.20, POSTCHRG = 5"
                        " WHERE CLIENTID = 'M001'");
    BillSummaryInputs in = period("03-04-2024", "03-04-2024");
    in.design = billing::SummaryDesign::Format1;
    const report::ReportTable rows = billing::fosummReport(b.s, in).table;
    ASSERT_EQ(rows.rowCount(), 1);
    QStringList figures;
    // Reading each value through Decimal to two places compares the amounts, whatever number of
    // places the table holds them with.
    for (const char* column : {"grossamt", "Brok", "charges", "DEBIT", "credit"})
        figures << Decimal::fromText(rows.row(0)[rows.columnIndex(column)].toString()).toText(2);
    EXPECT_EQ(figures.join('|'), "1000.00|10.00|54.00|0.00|936.00");
}

TEST(BillSummaryQuery, TheTax1HeadingIsTheExchangesNarrationOrTax1) {
    SummaryBooks b;
    EXPECT_EQ(billing::tax1Heading(b.s, "MCX"), "CTT");
    EXPECT_EQ(billing::tax1Heading(b.s, "NCDEX"), "TAX1") << "no TAX1 row";
    EXPECT_EQ(billing::tax1Heading(b.s, "All"), "TAX1") << "the exchanges differ";
    // Once NCDEX carries the same narration the exchanges agree, and "All" can take it as its
    // heading.
    b.company.db().exec("INSERT INTO " + b.s.table("TAX_DETAIL") + " (EXCHANGE, TAXTYPE, NARRATION) VALUES ('NCDEX', 'TAX1', 'CTT')");
    EXPECT_EQ(billing::tax1Heading(b.s, "All"), "CTT") << "one narration shared";
    // Entries 9 and 10 of the headings are the tax and the VAT on it. They stand one column
    // further right in the grid, where column 0 holds the row number.
    EXPECT_EQ(billing::billSummaryHeadings("TAX1").mid(9, 2), (QStringList{"TAX1", "VAT on TAX1"}));
}

TEST(BillSummaryQuery, TheTotalOfAColumnIsTheSumOfItsShownTextsCutHalfToEven) {
    struct Case {
        QStringList shown;
        const char* total;
    };
    // The sum is formed first and cut afterwards: 0.005 + 0.010 = 0.015 gives 0.02, whereas
    // cutting each text first would give 0.01. A half goes to the even digit, so 0.125 gives 0.12
    // and 0.135 gives 0.14. Blank and non-numeric texts count as nothing, closing zeros are
    // dropped, and an empty column gives "0".
    const Case cases[] = {
        {{"0.125"}, "0.12"},          {{"0.135"}, "0.14"},        {{"1.00", "2.50"}, "3.5"},
        {{"", "-1.25", "x"}, "-1.25"}, {{}, "0"},                  {{"0.005", "0.010"}, "0.02"},
        {{"-50.00", "100.00"}, "50"},
    };
    for (const Case& c : cases) EXPECT_EQ(billing::shownColumnTotal(c.shown), c.total) << c.shown.join(',').toStdString();
}

// The books are the base, so the tables are filled before the window is made, and the window is
// destroyed before the company it works on.
struct SummaryWindow : SummaryBooks {
    SummaryWindow() {
        // Exchange and company name are set before the window is created, because the exchange box
        // takes its first value from the session. The dates are then fixed to the day of the
        // seeded bills, since the window opens with the server's date.
        s.exchange = "MCX";
        s.CompanyName = "Test Commodities Ltd";
        w = std::make_unique<fosumm>(s);
        w->Text1->setText("01-04-2024");
        w->Text3->setText("01-04-2024");
    }
    std::unique_ptr<fosumm> w;
};

TEST(BillSummaryWindow, OpensWithTheServerDateTheToolbarExchangeAndAll) {
    SummaryWindow t;
    // A second window is needed here because the shared one has had its date boxes overwritten.
    // The date itself changes from day to day, so the test checks its form and that both boxes
    // agree.
    fosumm fresh(t.s);
    EXPECT_TRUE(isDateText(fresh.Text1->text()));
    EXPECT_EQ(fresh.Text3->text(), fresh.Text1->text());
    EXPECT_EQ(fresh.Combo2->currentText(), "MCX");
    EXPECT_EQ(fresh.Combo2->itemText(fresh.Combo2->count() - 1), "All");
    EXPECT_EQ(fresh.Combo1->currentText(), "Sundry Debtors/Creditors");
    EXPECT_TRUE(fresh.Option4->isChecked());
    EXPECT_TRUE(fresh.Option2->isChecked());
    EXPECT_EQ(fresh.Grid1->rowCount(), 500);
}

TEST(BillSummaryWindow, ShowFillsTheGridWithTheHeadingsStylesAndTheTotalOfTheShownTexts) {
    SummaryWindow t;
    t.w->Show();
    ASSERT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();
    // The grid is built as three heading rows, one row per bill, four empty rows and the total,
    // here 3 + 3 + 4 + 1 = 11 rows. The totals add the shown texts: -50.00 and 100.00 give 50,
    // 0.18 and 0.36 give 0.54, and B002's blank cells add nothing.
    const QStringList expected{
        "|Test Commodities Ltd||||||||||||",
        "|Bill Summary Report - MCX - From 01-04-2024 To 01-04-2024||||||||||||",
        "|Client|Client Name|Branch|Group Client|Gross Amt|Brokerage|VAT on Brok|Trxn. Tax|VAT on Trxn.|CTT|VAT on CTT|Debit|Credit",
        "1|A001|Ravi Traders|B1|G1|-50.00|5.00|0.90|1.00|0.18|0.00|0.00|0.00|40.00",
        "2|A001|Ravi Traders|B1|G1|100.00|10.00|1.80|2.00|0.36|3.00|0.54|120.50|0.00",
        "3|B002|Sita Metals|**Not Def**|**Not Def**||||0.00|0.00|0.00|0.00|0.00|0.00",
        "|||||||||||||", "|||||||||||||", "|||||||||||||", "|||||||||||||",
        "|TOTAL : -||||50|15|2.7|3|0.54|3|0.54|120.5|40",
    };
    EXPECT_EQ(test::gridRows(t.w->Grid1).join('\n').toStdString(), expected.join('\n').toStdString());
    EditGrid* g = t.w->Grid1;
    EXPECT_EQ(g->fixedRows(), 3);
    EXPECT_EQ(g->fixedColumns(), 5) << "the row numbers, client, name, branch and group stay in view";
    EXPECT_EQ(g->columnSpan(0, 1), 13);
    EXPECT_EQ(g->columnSpan(1, 1), 13);
    EXPECT_TRUE(g->cellStyle(1, 1).bold);
    EXPECT_TRUE(g->cellStyle(2, 10).bold);
    // Rows 3 to 5 are the three bills. Their code is bold, the name plain, and branch and group
    // have colours of their own.
    for (int row = 3; row <= 5; ++row) {
        EXPECT_TRUE(g->cellStyle(row, 1).bold) << row;
        EXPECT_EQ(g->cellStyle(row, 3).colour, QColor(0, 0, 255)) << row;
        EXPECT_TRUE(g->cellStyle(row, 3).bold) << row;
        EXPECT_EQ(g->cellStyle(row, 4).colour, QColor(192, 0, 0)) << row;
        EXPECT_FALSE(g->cellStyle(row, 2).bold) << row;
    }
    EXPECT_EQ(g->displayText(10, 5), "50") << "the total shows no fixed places";
    EXPECT_EQ(g->displayText(10, 12), "120.5");
    EXPECT_EQ(g->displayText(3, 5), "-50.00");

    // No bills: the headings, four empty rows and totals of 0, nothing numbered.
    t.w->Text1->setText("01-05-2024");
    t.w->Text3->setText("01-05-2024");
    t.w->Show();
    const QStringList rows = test::gridRows(g);
    // Three headings, no bills, four empty rows and the total: 3 + 0 + 4 + 1 = 8, which puts the
    // total in row 7.
    ASSERT_EQ(rows.size(), 8);
    for (int row = 3; row < 7; ++row) EXPECT_EQ(rows[row], "|||||||||||||") << row;
    EXPECT_EQ(rows[7], "|TOTAL : -||||0|0|0|0|0|0|0|0|0");
}

// A date still being typed when an action runs by its key is read as leaving its box would read it: "010424" is the
// 1st of April 2024, not of the year 24, and a day that cannot be is refused before anything is written.
TEST(BillSummaryWindow, AnActionTakesTheDateBoxesAsLeavingThemWould) {
    SummaryWindow t;
    t.w->Text1->setText("010424");
    t.w->Text3->setText("010424");
    t.w->Show();
    EXPECT_EQ(t.w->Text1->text(), "01-04-2024");
    EXPECT_EQ(t.w->Text3->text(), "01-04-2024");
    EXPECT_TRUE(test::gridRows(t.w->Grid1).value(3).startsWith("1|A001|")) << test::gridRows(t.w->Grid1).join('\n').toStdString();

    // A text file left by an earlier export would make the last check fail, so it goes first.
    QFile::remove(reportTextPath());
    // April has 30 days, so this text has the right length but names no day.
    t.w->Text3->setText("31042024");
    t.company.ui().clear();
    t.w->Command3->click();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

TEST(BillSummaryWindow, TheSpreadsheetIsTheGridAsShownAndWritesTheEmptyGridBeforeShow) {
    SummaryWindow t;
    const QString path = fosumm::sheetPath();
    t.w->Command9->click();
    ASSERT_EQ(t.company.ui().texts(), QStringList{"File Exported in " + path});
    // A sheet cell keeps its value in a "v" element, so its absence means that the exported grid
    // was still empty.
    EXPECT_FALSE(test::workbookPart(path, "xl/worksheets/sheet1.xml").contains("<v>")) << "nothing is queried";

    t.company.ui().clear();
    t.w->Show();
    t.w->Command9->click();
    ASSERT_EQ(t.company.ui().texts(), QStringList{"File Exported in " + path});
    // The column widths follow the screen's font: the rest of the sheet is compared whole.
    const QString sheet = test::workbookPart(path, "xl/worksheets/sheet1.xml");
    // The merged range B to N is 13 columns wide, the same span that the grid's two title rows
    // have.
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"B1:N1\"/>") && sheet.contains("<mergeCell ref=\"B2:N2\"/>"));
    test::expectMatchesReference(QString(sheet).remove(QRegularExpression("<cols>.*</cols>")).toUtf8(),
                                 "billing/fixtures/bill_summary_sheet1.xml");
    test::expectMatchesReference(test::workbookPart(path, "xl/sharedStrings.xml").toUtf8(),
                                 "billing/fixtures/bill_summary_strings.xml");
    QFile::remove(path);
}

TEST(BillSummaryWindow, BothLayoutsExportAsTextAndGroupByBranchAndGroupWhenTicked) {
    SummaryWindow t;
    t.w->Text3->setText("02-04-2024");
    t.w->Combo2->setCurrentText("All");
    t.w->Check1->setChecked(true);
    t.w->Command3->click();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"Bill Summary Exported to " + reportTextPath()});
    QFile byDefault(reportTextPath());
    // The file is read here, before the second export writes to the same path.
    ASSERT_TRUE(byDefault.open(QIODevice::ReadOnly));
    test::expectMatchesReference(byDefault.readAll(), "billing/fixtures/fobillsumm.txt");

    t.w->Combo2->setCurrentText("MCX");
    t.w->Check1->setChecked(false);
    t.w->Option5->setChecked(true);
    // Calls the export directly instead of pressing its button, so this part adds no check on
    // messages.
    t.w->fosumm_export();
    QFile formatOne(reportTextPath());
    ASSERT_TRUE(formatOne.open(QIODevice::ReadOnly));
    test::expectMatchesReference(formatOne.readAll(), "billing/fixtures/fobillsumm_new.txt");
    // The layout option decides the pitch of the printout: Option5 gives 12 characters to the
    // inch, Option4 gives 15.
    EXPECT_EQ(t.w->showfosumm().layout.cpi, 12);
    t.w->Option4->setChecked(true);
    EXPECT_EQ(t.w->showfosumm().layout.cpi, 15);
}

TEST(BillSummaryWindow, AFileThatCannotBeWrittenShowsItsReasonAndNoSuccess) {
    SummaryWindow t;
    // A folder where each file should go: neither can be written.
    QFile::remove(reportTextPath());
    QFile::remove(fosumm::sheetPath());
    ASSERT_TRUE(QDir().mkpath(reportTextPath()));
    ASSERT_TRUE(QDir().mkpath(fosumm::sheetPath()));
    t.w->Show();
    // Messages are cleared after Show, so that the two counted below belong to the two exports.
    t.company.ui().clear();
    t.w->Command3->click();
    t.w->Command9->click();
    ASSERT_EQ(t.company.ui().messages.size(), 2u);
    for (const test::ShownMessage& m : t.company.ui().messages) {
        EXPECT_FALSE(m.text.contains("Exported")) << m.text.toStdString();
        EXPECT_FALSE(m.text.isEmpty());
    }
    // The folders must go again, or later exports to these paths would fail too.
    QDir(reportTextPath()).removeRecursively();
    QDir(fosumm::sheetPath()).removeRecursively();
}

TEST(BillSummaryWindow, ViewShowsTheReportWithoutWaitingAndDosPrintRunsThePrintRoute) {
    SummaryWindow t;
    t.w->Command1->click();
    ASSERT_EQ(t.company.ui().modelessShown.size(), 1u);
    EXPECT_EQ(t.company.ui().modelessShown[0]->windowTitle(), "Bill Summary");
    EXPECT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();

    // A print script that leaves what it was given beside it.
    const QString printed = programFile("printed.txt");
    QFile script(programFile("print.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script copies to a temporary name and then renames, so "printed.txt" appears with its
    // full content. The loop below waits for the name alone and could otherwise read a
    // half-written copy.
    script.write(("#!/bin/sh\ncp \"$1\" \"" + printed + ".tmp\" && mv \"" + printed + ".tmp\" \"" + printed + "\"\n")
                     .toUtf8());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Closing writes out the buffered script text, which has to be on disk before Dos Print starts
    // the script.
    script.close();
    t.w->Command2->click();
    // The script runs on its own after the click returns, so the test looks for its result every
    // 20 ms for up to ten seconds. If it never comes, opening the copy fails and ends the test.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(printed) && waited.elapsed() < 10000) QThread::msleep(20);
    QFile copy(printed);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("Ravi Traders"));
    EXPECT_TRUE(t.company.ui().messages.empty()) << "Dos Print says nothing";
    QFile::remove(programFile("print.sh"));
    QFile::remove(printed);
}

}  // namespace
}  // namespace tarvex
