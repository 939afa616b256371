/*
 * Checks the margin of one lot per symbol, first as the rows SymbolMarginPerLot returns and then
 * as SPAN_PER1 shows, prints and exports them. The fixture seeds a fresh test company through
 * SpanRows, and the rows must be stored before a run or Show can read them. In the window,
 * ChooseExchange settles the columns and the expiry list, Show fills the grid for the chosen
 * expiry, and ExportToExcel writes a workbook from what was shown. Messages gather in the scripted
 * UI until a test clears them.
 */
#include "margins/symbol_margin.h"
#include "margins/symbol_margin_window.h"

#include "platform/edit_grid.h"
#include "span_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::SymbolMarginPerLot;
using test::TestCompany;

// A failed or late run of unzip is recorded as a test failure but does not end the test; whatever
// was printed is still returned. The exit code is read only once the process has finished within
// 30 seconds.
QString unzip(const QStringList& args) {
    QProcess p;
    p.start("unzip", args);
    EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << args.join(' ').toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class SymbolMarginPerLotTest : public ::testing::Test {
protected:
    // A symbol with a futures row of the month, its price row, a COMTMPER row with a lot size and a contract.
    void symbol(const QString& table, const QString& exchange, const QString& name, const QString& expiry,
                const QString& para01, const QString& lot, const QString& price, const QString& multiplier = "1",
                const QString& percent = "0") {
        futures(table, name, expiry, para01);
        rows_.param(table, {.symbol = name, .indexType = "OPT", .price = price});
        // The percentage goes before the lot size here, the reverse of this helper's own
        // parameters; both are strings, so a swap would compile.
        rows_.exposurePercent(name, percent, lot);
        rows_.contract(exchange, name, expiry, "1", multiplier);
    }
    void futures(const QString& table, const QString& name, const QString& expiry, const QString& para01,
                 const QString& wdate = "2024-01-01") {
        // Scenario 2 stays at 1, below each para01 the tests pass, so the expected margins follow
        // from scenario 1 alone.
        rows_.param(table, {.symbol = name, .indexType = "FUT", .instrumentType = "FUTCOM", .expiry = expiry,
                            .scenarios = {{1, para01}, {2, "1"}}, .wdate = wdate});
    }
    QStringList shown(const margins::SymbolMarginRun& run) const {
        QStringList out;
        for (const QStringList& row : run.rows) out << row.join('|');
        return out;
    }
    TestCompany c_;
    // Declared after c_ because it is built from it.
    test::SpanRows rows_{c_};
};

TEST_F(SymbolMarginPerLotTest, McxLotsOfTheChosenExpiry) {
    const QString t = rows_.mcxTable();
    symbol(t, "MCX", "GOLD", "2024-01-05", "8", "10", "100");            // 10 x 8 = 80 of a lot worth 1000
    futures(t, "GOLD", "2024-01-05", "999", "2023-12-01");              // an older day's file
    // Both percentages lie exactly halfway between two hundredths, and the half goes to the even
    // digit: 12.125 shows as 12.12 and 2.375 as 2.38. The last cell keeps all three decimals.
    symbol(t, "MCX", "LEAD", "2024-01-05", "12.125", "1", "100");       // 12.125 %
    symbol(t, "MCX", "ZINC", "2024-01-05", "2.375", "1", "100");        // 2.375 %
    // Two contracts of the month: the first stored gives the multiplier, and the lot counts once.
    symbol(t, "MCX", "SILVER", "2024-01-05", "3", "1", "100");
    rows_.contract("MCX", "SILVER", "2024-01-25", "1", "1");
    symbol(t, "MCX", "BRASS", "2024-01-05", "3", "1", "100");
    // The multipliers differ here, 1 and then 2. The expected 3.00 is 3 out of a lot worth 1 x 100
    // x 1.
    rows_.contract("MCX", "BRASS", "2024-01-25", "1", "2");
    // It gives no row for January, yet its month must still appear among the expiry choices
    // checked below.
    symbol(t, "MCX", "COPPER", "2024-02-05", "3", "1", "100");          // another expiry
    futures(t, "NICKEL", "2024-01-05", "3");                            // no price row
    rows_.exposurePercent("NICKEL", "0", "1");
    rows_.contract("MCX", "NICKEL", "2024-01-05", "1");
    symbol(t, "MCX", "TIN", "2024-01-05", "3", "", "100");              // COMTMPER without a lot size
    symbol(t, "NCDEX", "ALU", "2024-01-05", "3", "1", "100");           // a contract of another exchange
    const auto run = SymbolMarginPerLot(c_.session(), "MCX", "05-Jan-2024");
    // Symbols that lack a price, a lot size or a contract on this exchange are left out without
    // stopping the run.
    EXPECT_FALSE(run.stop.has_value());
    EXPECT_EQ(shown(run), (QStringList{"BRASS|05-01-2024|1|100|3|3.00|3", "GOLD|05-01-2024|10|100|80|8.00|8",
                                       "LEAD|05-01-2024|1|100|12.125|12.12|12.125", "SILVER|05-01-2024|1|100|3|3.00|3",
                                       "ZINC|05-01-2024|1|100|2.375|2.38|2.375"}));
    // MCX needs an expiry: the empty choice, which ends the list of choices, gives no rows. NCDEX
    // does give rows for an empty expiry, as a later test shows.
    EXPECT_TRUE(SymbolMarginPerLot(c_.session(), "MCX", "").rows.empty());
    EXPECT_EQ(margins::NearExpiryChoices(c_.session(), "MCX"), (QStringList{"05-Jan-2024", "05-Feb-2024", ""}));
}

TEST_F(SymbolMarginPerLotTest, NcdexAddsTheMonthsAndTheExposureOfALot) {
    const QString t = rows_.ncdexTable();
    // L 10, P 50, M 2, X 5: S = 10 x 3 + 10 x 4 over two months, 7 % of a lot worth 1000; E = 50.
    symbol(t, "NCDEX", "SOYA", "2024-01-20", "3", "10", "50", "2", "5");
    futures(t, "SOYA", "2024-02-20", "4");
    rows_.contract("NCDEX", "SOYA", "2024-02-20", "1", "2");
    const auto run = SymbolMarginPerLot(c_.session(), "NCDEX", "20-Jan-2024");
    // After S and its 7.00 % come E, 5 % of 1000 = 50.00, and the 5 itself. The totals follow: 7 +
    // 5 = 12 %, 70 + 50 = 120, and 120 / 10 = 12 a share.
    EXPECT_EQ(shown(run), QStringList{"SOYA|20-01-2024|10|50|70|7.00|50.00|5|12|120|12"});
}

TEST_F(SymbolMarginPerLotTest, ALotSizeOfZeroOrAnEmptyPercentageStopsAtThatSymbol) {
    symbol(rows_.mcxTable(), "MCX", "AAA", "2024-01-05", "3", "1", "100");
    symbol(rows_.mcxTable(), "MCX", "BBB", "2024-01-05", "3", "0", "100");
    symbol(rows_.mcxTable(), "MCX", "CCC", "2024-01-05", "3", "1", "100");
    auto run = SymbolMarginPerLot(c_.session(), "MCX", "05-Jan-2024");
    // The symbols run in name order, so AAA is kept, BBB stops the run and CCC, though complete,
    // is not reached.
    EXPECT_EQ(shown(run), QStringList{"AAA|05-01-2024|1|100|3|3.00|3"});
    ASSERT_TRUE(run.stop.has_value());
    EXPECT_TRUE(run.stop->text.contains("BBB")) << run.stop->text.toStdString();

    symbol(rows_.ncdexTable(), "NCDEX", "DDD", "2024-01-20", "3", "1", "100", "1", "5");
    // An empty exposure percentage is not read as zero: EEE stops the run after DDD has given its
    // row.
    symbol(rows_.ncdexTable(), "NCDEX", "EEE", "2024-01-20", "3", "1", "100", "1", "");
    run = SymbolMarginPerLot(c_.session(), "NCDEX", "");
    EXPECT_EQ(run.rows.size(), 1u);
    ASSERT_TRUE(run.stop.has_value());
    EXPECT_TRUE(run.stop->text.contains("EEE"));
}

TEST_F(SymbolMarginPerLotTest, TheWindowGrowsPastEighteenRowsPrintsAndExports) {
    SPAN_PER1 w(c_.session());
    auto* grid = w.findChild<EditGrid*>("FGrid1");
    auto* exchange = w.findChild<QComboBox*>("Combo1");
    auto* near = w.findChild<QComboBox*>("Combo2");
    // Column 0 lies before the seven MCX values, which is why the symbol is read from column 1.
    EXPECT_EQ(grid->columnCount(), 8);
    EXPECT_EQ(near->count(), 0);
    EXPECT_FALSE(w.Command2->isEnabled());

    // MCX with no expiry to choose: 18 empty rows, and Print may be used.
    w.Show();
    EXPECT_EQ(grid->rowCount(), 18);
    EXPECT_TRUE(w.Command2->isEnabled());

    // Counts across calls, so each round adds only the symbols still lacking: 17, then 1, then 7.
    // The two-digit names keep name order equal to number order.
    int made = 0;
    auto makeSymbols = [&](int upTo) {
        for (; made < upTo; ++made)
            symbol(rows_.mcxTable(), "MCX", QString("S%1").arg(made, 2, 10, QChar('0')), "2024-01-05", "3", "1", "100");
    };
    // The grid has at least 18 rows and at least one empty row after the last result: 17 results
    // fit in 18, 18 need 19, and 25 need 26.
    for (const auto& [results, rows] : std::vector<std::pair<int, int>>{{17, 18}, {18, 19}, {25, 26}}) {
        makeSymbols(results);
        exchange->setCurrentText("MCX");
        // The expiry list was empty when the window opened, so it has to be filled again before
        // January can be picked.
        w.ChooseExchange();
        near->setCurrentText("05-Jan-2024");
        w.Show();
        EXPECT_EQ(grid->rowCount(), rows) << results;
        EXPECT_EQ(grid->text(results - 1, 1), QString("S%1").arg(results - 1, 2, 10, QChar('0')));
        EXPECT_EQ(grid->text(rows - 1, 1), "");
    }

    // Nothing shown: no workbook of blank rows.
    {
        SPAN_PER1 fresh(c_.session());
        // A workbook left by an earlier run would make the check for no file fail.
        QFile::remove(margins::SymbolMarginFile());
        fresh.ExportToExcel();
        EXPECT_EQ(c_.ui().texts(), QStringList{"The grid shows no symbol: nothing was exported."});
        EXPECT_FALSE(QFile::exists(margins::SymbolMarginFile()));
        c_.ui().clear();
    }

    // The scripted answer cancels the dialog, so the test needs no printer.
    c_.ui().onModal("PrintDialog", [](QDialog&) { return int(QDialog::Rejected); });
    w.Print();
    EXPECT_EQ(c_.ui().modalsShown, QStringList{"PrintDialog"});

    w.ExportToExcel();
    const QString path = margins::SymbolMarginFile();
    ASSERT_EQ(c_.ui().texts(), QStringList{"File Successfully Exported : " + path});
    EXPECT_TRUE(unzip({"-p", path, "xl/workbook.xml"}).contains("name=\"Margin\""));
    // A workbook keeps its texts in this shared entry. S24 is the last of the 25 symbols from the
    // final Show, so its presence shows that the export reaches the end of the grid.
    const QString strings = unzip({"-p", path, "xl/sharedStrings.xml"});
    for (const char* text : {"Span per Share", "S24", "05-01-2024"}) EXPECT_TRUE(strings.contains(text)) << text;
    // The lot, price and margins are numbers a sheet can add.
    const QString sheet = unzip({"-p", path, "xl/worksheets/sheet1.xml"});
    // A text cell carries a type attribute, t="s" for a shared string. The pattern allows only a
    // style before the value, so a number stored as text would not match.
    for (const char* cell : {"C2", "D2", "E2"})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString(R"(<c r="%1"( s="[0-9]+")?><v>)").arg(cell))))
            << cell << " " << sheet.toStdString();
    QFile::remove(path);

    // NCDEX's layout: eleven columns, the grid emptied, Print still enabled.
    exchange->setCurrentText("NCDEX");
    w.ChooseExchange();
    EXPECT_EQ(grid->columnCount(), 12);
    EXPECT_EQ(grid->horizontalHeaderItem(11)->text(), "Span per Share");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(w.Command2->isEnabled());
}

TEST_F(SymbolMarginPerLotTest, AStoppedShowLeavesPrintAsItWasAndAFailedExportSaysSo) {
    symbol(rows_.mcxTable(), "MCX", "AAA", "2024-01-05", "3", "1", "100");
    symbol(rows_.mcxTable(), "MCX", "BBB", "2024-01-05", "3", "0", "100");
    SPAN_PER1 w(c_.session());
    w.findChild<QComboBox*>("Combo2")->setCurrentText("05-Jan-2024");
    w.Show();
    // Print was disabled when the window opened, and a run that stops at BBB does not enable it,
    // although AAA's row is shown.
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_EQ(w.findChild<EditGrid*>("FGrid1")->text(0, 1), "AAA");
    ASSERT_EQ(c_.ui().messages.size(), 1u);
    EXPECT_TRUE(c_.ui().messages[0].text.contains("BBB"));

    c_.ui().clear();
    const QByteArray home = qgetenv("TARVEX_HOME");
    // The workbook cannot be written under a folder that does not exist.
    qputenv("TARVEX_HOME", "/nonexistent/tarvex/home");
    w.ExportToExcel();
    // Put back before the assertions, since a failed ASSERT leaves the test at once and later
    // tests in this process would inherit the bad path.
    qputenv("TARVEX_HOME", home);
    ASSERT_EQ(c_.ui().messages.size(), 1u);
    EXPECT_FALSE(c_.ui().messages[0].text.startsWith("File Successfully Exported"));
}

}  // namespace
}  // namespace tarvex
