/*
 * Builds a two-section balance sheet in memory, paginates it and compares the resulting lines with
 * literal expected text. One helper makes a table, another wraps it in a section with bands and
 * totals, and a third joins two sections under shared page and report bands. Each test starts from
 * a fresh sheet, varies the page length or one field, and checks the text, the page breaks or the
 * exception from paginate.
 */
#include "platform/report/report_sections.h"
#include "platform/report/text_renderer.h"
#include "support/std_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex::report {
namespace {

// One side of a balance sheet: head, account, amount, sorted by head.
ReportTable side(const std::vector<std::array<const char*, 3>>& rows) {
    ReportTable t({{"HEAD"}, {"ACCOUNT"}, {"AMOUNT", ColumnType::Number}});
    for (const auto& [head, account, amount] : rows) t.addRow({head, account, amount});
    return t;
}

// Both sections share this layout, so they differ only in caption and rows. Amounts and sums all
// use column 24, width 10, two decimals; the expected strings depend on that.
Section sideSection(const QString& caption, ReportTable table) {
    Section s;
    s.table = std::move(table);
    s.header = {Line{Field::text(caption, 0)}};
    Group head;
    head.keys = {"HEAD"};
    head.header = {Line{Field::value("HEAD", 2, 20)}};
    head.footer = {Line{Field::text("Total", 4), Field::sum("AMOUNT", SumScope::Group, 24, 10, 2)}};
    s.groups = {head};
    s.detail = {Line{Field::value("ACCOUNT", 4, 18), Field::number("AMOUNT", 24, 10, 2)}};
    // Report scope here spans the rows of this section's table: Assets prints 800.00 + 500.00 =
    // 1300.00, not a running 2600.00 over both sections.
    s.footer = {Line{Field::text(caption + " Total", 0), Field::sum("AMOUNT", SumScope::Report, 24, 10, 2)}};
    return s;
}

SectionedReport sheet(int linesPerPage) {
    SectionedReport r;
    r.title = "Balance Sheet";
    r.width = 40;
    r.linesPerPage = linesPerPage;
    r.reportHeader = {Line{Field::text("Test Commodities Ltd", 0)}};
    // The number is right-aligned in columns 26 to 39, so the 11 characters of "Page 1 of 1" begin
    // at column 29, hence the padding to 29 in the expected headers.
    r.pageHeader = {Line{Field::text("Balance Sheet", 0), Field::pageNumber(26, 14).right()}};
    r.pageFooter = {Line{Field::fill('-', 0, 40)}};
    r.reportFooter = {Line{Field::text("E. & O.E.", 0)}};
    r.sections = {sideSection("Liabilities", side({{"Capital", "Partners", "1000.00"}, {"Loans", "Bank OD", "250.50"},
                                                   {"Loans", "Family", "49.50"}})),
                  sideSection("Assets", side({{"Fixed Assets", "Office", "800.00"}, {"Current Assets", "Bank", "500.00"}}))};
    return r;
}

// Pads to the amount column and right-aligns in its width, mirroring the positions set in
// sideSection; change both together.
QString at(const QString& left, const QString& amount) {
    return left.leftJustified(24, ' ') + amount.rightJustified(10, ' ');
}

TEST(ReportSections, EachSectionHasItsOwnGroupsAndTotalsOnSharedPages) {
    const Document doc = paginate(sheet(30));
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList want = {
        "Test Commodities Ltd",
        QString("Balance Sheet").leftJustified(29, ' ') + "Page 1 of 1",
        "Liabilities",
        "  Capital",
        at("    Partners", "1000.00"),
        at("    Total", "1000.00"),
        "  Loans",
        at("    Bank OD", "250.50"),
        at("    Family", "49.50"),
        at("    Total", "300.00"),
        at("Liabilities Total", "1300.00"),  // the section's own rows, not the assets'
        "Assets",
        "  Fixed Assets",
        at("    Office", "800.00"),
        at("    Total", "800.00"),
        "  Current Assets",
        at("    Bank", "500.00"),
        at("    Total", "500.00"),
        at("Assets Total", "1300.00"),
        "E. & O.E.",
    };
    const QStringList lines = pageLines(doc, 0);
    for (int i = 0; i < want.size(); ++i) EXPECT_EQ(str(lines[i]), str(want[i])) << "line " << i + 1;
    // The page footer is checked apart from the list above, as the last line of the page.
    EXPECT_EQ(str(lines.last()), std::string(40, '-'));
}

TEST(ReportSections, BreakPagesUnderTheSharedBandsAndStartASectionOnANewPage) {
    // 10 lines: one of page header and one of footer leave eight for the body (the first page seven).
    SectionedReport r = sheet(10);
    Document doc = paginate(r);
    // Page one ends after Family; page two runs from the Loans total to the Bank row; page three
    // holds two totals and the report footer, at index 3 after the page header.
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(str(pageLines(doc, 1)[0]), str(QString("Balance Sheet").leftJustified(29, ' ') + "Page 2 of 3"));
    EXPECT_EQ(str(pageLines(doc, 1)[1]), str(at("    Total", "300.00"))) << "the Loans total goes on over the page";
    EXPECT_EQ(str(pageLines(doc, 2)[3]), "E. & O.E.");

    // At 30 lines everything fits on one page, so the second page can come only from newPage.
    r.linesPerPage = 30;
    r.sections[1].newPage = true;
    doc = paginate(r);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(str(pageLines(doc, 1)[1]), "Assets");
    EXPECT_TRUE(renderText(doc).contains('\f'));
}

TEST(ReportSections, RefuseRowFieldsInTheSharedBands) {
    SectionedReport r = sheet(30);
    // HEAD exists in both tables, so the refusal is due to the band and not to an unknown column.
    r.pageHeader.lines.push_back(Line{Field::value("HEAD", 0, 10)});
    EXPECT_THROW(paginate(r), std::invalid_argument) << "a page band reads no section's row";
    // Rebuilt before each case so that the previous bad field can't cause the next throw.
    r = sheet(30);
    r.reportFooter.lines.push_back(Line{Field::count(SumScope::Report, 0, 5)});
    EXPECT_THROW(paginate(r), std::invalid_argument);
    r = sheet(30);
    r.sections[0].footer.lines.push_back(Line{Field::value("NOSUCH", 0, 5)});
    EXPECT_THROW(paginate(r), std::invalid_argument) << "each section is checked against its own table";
}

}  // namespace
}  // namespace tarvex::report
