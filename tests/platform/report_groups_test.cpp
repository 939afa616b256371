/*
 * Lays out small tables by account and compares the pages' text, to check balances, page numbers,
 * headers and closing bands kept per group. Most tests share one table of two accounts and one
 * layout with a page run for each account, and change a copy of the layout for their own case. Two
 * summary tests use a layout without a detail band, to see which headers must move to the next
 * page with their group. The last test checks that paginate throws on fields whose group cannot
 * serve them.
 */
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex::report {
namespace {

// Two accounts' lines, each amount credit less debit.
ReportTable twoAccounts() {
    // Rows of one account stand together. A's balance runs 100.00, -150.50, -100.25, -100.00, 0.50
    // and B's -10.00, 10.00; the expected pages below rest on these figures.
    ReportTable t({{QStringLiteral("ACCOUNT")}, {QStringLiteral("NARR")}, {QStringLiteral("AMOUNT"), ColumnType::Number}});
    const char* rows[][3] = {
        {"A", "one", "100.00"}, {"A", "two", "-250.50"}, {"A", "three", "50.25"}, {"A", "four", "0.25"},
        {"A", "five", "100.50"}, {"B", "six", "-10.00"}, {"B", "seven", "20.00"},
    };
    for (const auto& r : rows) t.addRow({QString(r[0]), QString(r[1]), QString(r[2])});
    return t;
}

Layout perAccount() {
    Layout l;
    l.width = 40;
    // One line of page header and one of page footer leave six for the body. Account A's header
    // and five rows fill them exactly, which pushes its closing line to a second page.
    l.linesPerPage = 8;
    l.pageHeader = {Line{Field::text("Ledger", 0), Field::groupPageNumber("account", 20, 20).right()}};
    Group account;
    // The fields above and below refer to the group by this name, so it must match the "account"
    // they were given.
    account.name = "account";
    account.keys = {"ACCOUNT"};
    account.newPage = true;
    account.header = {Line{Field::text("Account", 0), Field::value("ACCOUNT", 8, 6)}};
    // The same sum as in the detail lines, so the closing line repeats the balance of the
    // account's last row.
    account.footer = {Line{Field::text("Closing", 0), Field::runningSum("AMOUNT", "account", 22, 14, 2).drCrMarked()}};
    // Stands at the foot of the group's last page, just above the page footer, with blank lines
    // before it where there is room.
    account.lastPageBand = {Line{Field::text("Received the statement", 0)}, Line{Field::fill('_', 0, 20)}};
    l.groups = {account};
    l.detail = {Line{Field::value("NARR", 0, 8), Field::number("AMOUNT", 8, 10, 2),
                     Field::runningSum("AMOUNT", "account", 22, 14, 2).drCrMarked()}};
    l.pageFooter = {Line{Field::text("-- end of page --", 0)}};
    return l;
}

TEST(ReportGroups, EachGroupKeepsItsOwnBalanceAndPagesWithABandOnItsLastPage) {
    const Document doc = paginate({"Ledger", twoAccounts(), perAccount()});
    ASSERT_EQ(doc.pageCount(), 3);
    // A takes two pages and shows the band on the second alone. B starts again at page 1 with a
    // balance of its own: header, two rows, closing line and the two lines of the band fill its
    // six body lines.
    const QStringList expected[] = {
        {"Ledger                       Page 1 of 2", "Account A", "one         100.00         100.00 Cr",
         "two        -250.50         150.50 Dr", "three        50.25         100.25 Dr",
         "four          0.25         100.00 Dr", "five        100.50           0.50 Cr", "-- end of page --"},
        {"Ledger                       Page 2 of 2", "Closing                      0.50 Cr", "", "", "",
         "Received the statement", "____________________", "-- end of page --"},
        {"Ledger                       Page 1 of 1", "Account B", "six         -10.00          10.00 Dr",
         "seven        20.00          10.00 Cr", "Closing                     10.00 Cr", "Received the statement",
         "____________________", "-- end of page --"},
    };
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(pageLines(doc, page).join("\n").toStdString(), expected[page].join("\n").toStdString())
            << "page " << page + 1;
}

TEST(ReportGroups, DrCrMarksTheSideOfABalance) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {"1234.5", "1,234.50 Cr"}, {"-1234.5", "1,234.50 Dr"}, {"0", "0.00   "},
        {"-0.004", "0.00   "},  // rounds to nothing: no side
        {"-0.005", "0.01 Dr"},   // half a paisa away from zero
    };
    for (const auto& k : cases) {
        ReportTable t({{QStringLiteral("BAL"), ColumnType::Number}});
        t.addRow({QString(k.value)});
        Layout l;
        l.width = 20;
        l.linesPerPage = 3;
        l.detail = {Line{Field::number("BAL", 0, 14, 2).plain().drCrMarked()}};
        const Document doc = paginate({"x", t, l});
        // Read from the cell and not through pageLines, which drops trailing blanks: a zero
        // balance carries three of them in place of " Cr" or " Dr", to keep its digits in line
        // with the others.
        EXPECT_EQ(doc.pages[0].lines[0].cells[0].text.toStdString(), std::string(k.shown)) << k.value;
    }
}

TEST(ReportGroups, RunningSumsReportWideStillRunOverEveryGroup) {
    Layout l = perAccount();
    // The account's balance moves to columns 18 to 29, which makes room for the report-wide sum in
    // columns 31 to 39 of the 40.
    l.detail.lines[0].fields[2].column = 18;
    l.detail.lines[0].fields[2].width = 12;
    l.detail.lines[0].fields.push_back(Field::sum("AMOUNT", SumScope::Running, 31, 9, 2));
    const Document doc = paginate({"Ledger", twoAccounts(), l});
    // The first row of B: its own balance is 10.00 Dr, while the report-wide sum carries A's 0.50
    // on and gives 0.50 - 10.00 = -9.50.
    EXPECT_TRUE(pageLines(doc, 2)[2].endsWith("10.00 Dr     -9.50")) << pageLines(doc, 2)[2].toStdString();
}

// A page of a title over groups headed by their account, with no detail band.
Layout headedByAccount(const QString& title, int linesPerPage) {
    Layout l;
    l.width = 30;
    l.linesPerPage = linesPerPage;
    l.pageHeader = {Line{Field::text(title, 0)}};
    Group account;
    // The group has no name, as no field of this layout refers to it by one.
    account.keys = {"ACCOUNT"};
    account.header = {Line{Field::text("Account", 0), Field::value("ACCOUNT", 8, 4)}};
    l.groups = {account};
    return l;
}

// A summary prints its groups' headers and footers over a detail band that prints nothing: a header still goes
// to the page its group's first line goes to.
TEST(ReportGroups, AHeaderOverADetailThatPrintsNothingStaysWithItsFooter) {
    ReportTable t({{QStringLiteral("ACCOUNT")}, {QStringLiteral("AMOUNT"), ColumnType::Number}});
    for (const auto& [account, amount] : {std::pair{"A", "10.00"}, {"B", "20.00"}, {"B", "2.50"}, {"C", "5.00"}})
        t.addRow({QString(account), QString(amount)});
    // Five body lines a page: A and B take two each, and C's header would fit on the fifth without
    // its total, so both go to page 2 and the line stays blank. B's two rows add up to 22.50 under
    // one header.
    Layout l = headedByAccount("Summary", 6);
    l.groups[0].footer = {Line{Field::text("Total", 0), Field::sum("AMOUNT", SumScope::Group, 14, 10, 2)}};
    const Document doc = paginate({"Summary", t, l});
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageLines(doc, 0).join("\n").toStdString(),
              QStringList({"Summary", "Account A", "Total              10.00", "Account B", "Total              22.50", ""})
                  .join("\n").toStdString());
    EXPECT_EQ(pageLines(doc, 1).join("\n").toStdString(),
              QStringList({"Summary", "Account C", "Total               5.00", "", "", ""}).join("\n").toStdString());
}

// Groups that print their header alone (a list of the accounts): a header has no line of its group to keep with,
// and the next group's header is not one, so the page fills.
TEST(ReportGroups, HeadersOverBandsThatPrintNothingFillTheirPages) {
    ReportTable t({{QStringLiteral("ACCOUNT")}});
    for (const char* account : {"A", "B", "B", "C", "D", "E", "F"}) t.addRow({QString(account)});
    // Four body lines a page for six accounts, the two B rows being one group: four headers on the
    // first page and two on the second.
    const Document doc = paginate({"Accounts", t, headedByAccount("Accounts", 5)});
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageLines(doc, 0).join("\n").toStdString(),
              QStringList({"Accounts", "Account A", "Account B", "Account C", "Account D"}).join("\n").toStdString());
    EXPECT_EQ(pageLines(doc, 1).join("\n").toStdString(),
              QStringList({"Accounts", "Account E", "Account F", "", ""}).join("\n").toStdString());
}

TEST(ReportGroups, RefusesPerGroupFieldsWithoutTheirGroup) {
    // Each case starts from a fresh copy of the valid layout, so the one change made to it is what
    // paginate refuses. Here the fields still ask for "account" after the group was renamed.
    Layout unnamed = perAccount();
    unnamed.groups[0].name = "client";
    EXPECT_THROW(paginate({"x", twoAccounts(), unnamed}), std::invalid_argument);
    Layout sameBand = perAccount();
    sameBand.groups[0].newPage = false;
    EXPECT_THROW(paginate({"x", twoAccounts(), sameBand}), std::invalid_argument) << "pages per group need new pages";
    Layout pageBand = perAccount();
    // A group's running sum is refused in a page band, although the valid layout has the group's
    // page number in one.
    pageBand.pageFooter = {Line{Field::runningSum("AMOUNT", "account", 0, 10, 2)}};
    EXPECT_THROW(paginate({"x", twoAccounts(), pageBand}), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex::report
