/*
 * Drives the closing rate window against a test company's database, and the list, save and remove
 * functions beneath it. A window test seeds prices, trades or contracts, sets the boxes, calls
 * Show, edits the grids as a user would, calls Save, and compares the messages and the stored
 * rows. Show comes first because Save refuses when nothing was shown, when a box changed since, or
 * when the stored prices changed elsewhere. The tests of the data lock date and of days held by
 * another run call the functions directly, for settlement prices too, so that the check made
 * inside the write itself is reached.
 */
#include "price_book.h"
#include "common/pick_list_window.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/edit_grid.h"
#include "prices/rate_entry.h"
#include "prices/rate_entry_window.h"
#include "prices/settlement_entry.h"
#include "support/workstations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QDialog>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using namespace test;

const char* kRateIsoDay = "2010-02-05";

// The window under test with its date already set to the seeded day. Controls are found by object
// name, and findChild gives null for a name that does not exist, so a renamed control makes these
// tests crash and not merely fail. The two grid pointers belong to the window and are valid as
// long as w.
struct RateWindow {
    explicit RateWindow(TestCompany& c) : w(c.session()) {
        // Day first, as the window takes it: the same day as kRateIsoDay.
        box("Text2")->setText("05-02-2010");
        grid = w.findChild<EditGrid*>("Grid1");
        factors = w.findChild<EditGrid*>("GRID2");
    }
    QLineEdit* box(const char* name) { return w.findChild<QLineEdit*>(name); }
    QCheckBox* check(const char* name) { return w.findChild<QCheckBox*>(name); }
    QComboBox* exchange() { return w.findChild<QComboBox*>("Combo1"); }
    // Grid rows as "symbol|expiry|price|option|strike|instrument", filled rows only.
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // The symbol cell alone decides whether a row counts as filled, so the blank rows kept
            // at the foot drop out, and so would a row with a price but no symbol.
            if (grid->text(r, 0).isEmpty()) continue;
            QStringList cells;
            for (int col = 0; col < 6; ++col) cells << grid->text(r, col);
            out << cells.join('|');
        }
        return out;
    }
    rateentry w;
    EditGrid* grid;
    // One row for each symbol that has a conversion factor: the symbol in column 0, the factor in
    // column 1.
    EditGrid* factors;
};

TEST(ClosingRateEntry, ShowAndSaveWorkOnTheTickedPriceTableOnly) {
    // The ticked table holds 7 and the other two hold 1, so the price listed tells which table
    // Show read, and the rows checked after Save tell which one was written.
    const struct {
        const char* tick;  // nullptr: neither fair price box
        const char* table;
    } cases[] = {{nullptr, "CODAILYPRICE"}, {"Check2", "CODAILYPRICE1"}, {"Check3", "CODAILYPRICE2"}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.table);
        TestCompany c;
        seedPriceCompany(c);
        // With a QString on one side the names are compared as text; two plain char pointers would
        // be compared by address.
        for (const char* table : {"CODAILYPRICE", "CODAILYPRICE1", "CODAILYPRICE2"})
            addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", table == QString(t.table) ? "7" : "1",
                            table);
        RateWindow w(c);
        EXPECT_EQ(w.w.windowTitle(), "Closing Rate Entry");
        if (t.tick) w.check(t.tick)->setChecked(true);
        w.w.Show();
        // The instrument was stored empty and is nevertheless listed as FUTCOM, the front of the
        // contract name.
        EXPECT_EQ(w.rows(), QStringList{"GOLD|05-Mar-2010|7.0000|FX|0|FUTCOM"});
        w.grid->setText(0, 2, "7.25");
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Successfully Updated!"});
        for (const char* table : {"CODAILYPRICE", "CODAILYPRICE1", "CODAILYPRICE2"}) {
            // A saved row differs from a seeded one in two ways: its price, and the instrument
            // FUTCOM, which the seeding leaves empty. Later tests rely on this to see whether a
            // row was written again.
            const QString saved = table == QString(t.table) ? "FUTCOM|2010-03-05|0.0000|FX|7.25000" : "|2010-03-05|0.0000|FX|1.00000";
            EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay, table), QStringList{"FUTCOMGOLD05MAR2010|" + saved}) << table;
        }
    }
}

TEST(ClosingRateEntry, TheFairPriceBoxesClearEachOther) {
    TestCompany c;
    seedPriceCompany(c);
    RateWindow w(c);
    w.check("Check2")->setChecked(true);
    w.check("Check3")->setChecked(true);
    EXPECT_FALSE(w.check("Check2")->isChecked());
    w.check("Check2")->setChecked(true);
    EXPECT_FALSE(w.check("Check3")->isChecked());
    // The boxes cannot both stay ticked in the window, but the function still has to choose when
    // it is given both: the first one wins.
    EXPECT_EQ(ChoosePriceTable(true, true), PriceTable::FairPrice);
}

TEST(ClosingRateEntry, TheGridKeepsABlankRowBelowTenRecordsOrMore) {
    // The grid has at least ten rows and at least one more than the records: 9 records fit in 10
    // rows with one blank, 10 need 11, and 25 need 26.
    const struct {
        int records, rows;
    } cases[] = {{0, 10}, {9, 10}, {10, 11}, {25, 26}};
    for (const auto& t : cases) {
        TestCompany c;
        seedPriceCompany(c);
        // The number is padded to two digits, so that record 7 becomes symbol S07 in contract
        // FUTCOMS0705MAR2010 and every contract has a name of its own.
        for (int i = 0; i < t.records; ++i)
            addContract(c, "MCX", QString("FUTCOMS%1").arg(i, 2, 10, QChar('0')) + "05MAR2010",
                        QString("S%1").arg(i, 2, 10, QChar('0')), "2010-03-05");
        RateWindow w(c);
        w.w.Show();
        EXPECT_EQ(w.grid->rowCount(), t.rows) << t.records;
        EXPECT_EQ(w.rows().size(), t.records);
        // The window's row count and the function's are held to the same table of cases.
        EXPECT_EQ(RateGridRows(t.records), t.rows);
    }
}

TEST(ClosingRateEntry, AllContractsListsTheStoredPricesElseTheOpenContracts) {
    TestCompany c;
    // No price is stored yet, so the list comes from the contract master: the open contracts of
    // MCX, without the expired ZINC and without the one of NCDEX.
    seedPriceCompany(c);
    addContract(c, "MCX", "FUTCOMGOLD05MAR2010", "GOLD", "2010-03-05");
    addContract(c, "MCX", "FUTCOMDINREUR26FEB2010", "DINREUR", "2010-02-26", "1000");
    addContract(c, "MCX", "FUTCOMZINC29JAN2010", "ZINC", "2010-01-29");  // expired
    addContract(c, "NCDEX", "FUTCOMJEERA05MAR2010", "JEERA", "2010-03-05");
    RateWindow w(c);
    w.w.Show();
    EXPECT_EQ(w.rows(), (QStringList{"DINREUR|26-Feb-2010|0.0000|FX|0|FUTCOM", "GOLD|05-Mar-2010|0.0000|FX|0|FUTCOM"}));
    EXPECT_EQ(w.factors->text(0, 0), "DINREUR");
    EXPECT_EQ(w.factors->text(0, 1), "1000");
    // GOLD is in the price list but gets no factor row; the factor grid ends after DINREUR.
    EXPECT_EQ(w.factors->text(1, 0), "");

    // Once a price is stored, only stored prices are listed.
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
    w.w.Show();
    EXPECT_EQ(w.rows(), QStringList{"GOLD|05-Mar-2010|9.0000|FX|0|FUTCOM"});
}

TEST(ClosingRateEntry, TradedContractsOnlyListsTradedAndCarriedContractsWithTheirStoredFactor) {
    TestCompany c;
    seedPriceCompany(c);
    addTrade(c, {.contract = "FUTCOMGOLD05MAR2010", .symbol = "GOLD"});
    // GOLD has an ordinary trade as well as a CF one and must still come out as one row. ZINC has
    // a BF trade and nothing else, and is left out.
    addTrade(c, {.contract = "FUTCOMGOLD05MAR2010", .symbol = "GOLD", .status = "CF"});
    addTrade(c, {.contract = "FUTCOMZINC05MAR2010", .symbol = "ZINC", .status = "BF"});
    addTrade(c, {.contract = "FUTCOMDINREUR26FEB2010", .symbol = "DINREUR", .expiry = "2010-02-26"});
    addTrade(c, {.contract = "FUTCOMDINRGBP26FEB2010", .symbol = "DINRGBP", .expiry = "2010-02-26"});
    // DINRGBP gets its factor from this contract, as it has no stored price; DINREUR is given a
    // stored price and no contract, so that each source is tested by itself.
    addContract(c, "MCX", "FUTCOMDINRGBP26FEB2010", "DINRGBP", "2010-02-26", "1000");
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMDINREUR26FEB2010", "2010-02-26", "70");
    // One price is stored at this point, that of DINREUR, so the update without a condition
    // reaches no other contract.
    c.db().exec("UPDATE " + c.table("CODAILYPRICE") + " SET PRICEUNIT = 89.6");
    RateWindow w(c);
    // Option1 switches Show from all contracts to the traded ones.
    w.w.findChild<QRadioButton*>("Option1")->setChecked(true);
    w.w.Show();
    EXPECT_EQ(w.rows(), (QStringList{"DINREUR|26-Feb-2010|70.0000|FX|0|FUTCOM", "DINRGBP|26-Feb-2010|0.0000|FX|0|FUTCOM",
                                     "GOLD|05-Mar-2010|0.0000|FX|0|FUTCOM"}));
    // The stored factor, else the contract's price unit, else 1: never 0.
    EXPECT_EQ(w.factors->text(0, 1), "89.6");
    EXPECT_EQ(w.factors->text(1, 1), "1000");
}

// The master may list a contract twice: a contract without a stored price is listed once, traded or open, with the
// price unit of the row entered last (a second row would be saved as a second price).
TEST(ClosingRateEntry, AContractListedTwiceGivesThePriceUnitOfTheRowEnteredLast) {
    TestCompany c;
    seedPriceCompany(c);
    addTrade(c, {.contract = "FUTCOMDINRGBP26FEB2010", .symbol = "DINRGBP", .expiry = "2010-02-26"});
    // The unit entered last is also the smaller one, so taking the first row or the largest unit
    // would give 1000 and fail.
    for (const char* unit : {"1000", "106.25"})
        addContract(c, "MCX", "FUTCOMDINRGBP26FEB2010", "DINRGBP", "2010-02-26", unit);
    // The two listings find their contracts in different ways, through the trades and through the
    // master, and both must reduce the pair to one row.
    for (const bool traded : {true, false}) {
        SCOPED_TRACE(traded ? "traded contracts" : "all contracts");
        RateWindow w(c);
        w.w.findChild<QRadioButton*>("Option1")->setChecked(traded);
        w.w.Show();
        EXPECT_EQ(w.rows(), QStringList{"DINRGBP|26-Feb-2010|0.0000|FX|0|FUTCOM"});
        EXPECT_EQ(w.factors->text(0, 1), "106.25");
    }
}

TEST(ClosingRateEntry, SaveReplacesTheShownPricesAndSetsTheFactorsOfTheExchangeOnly) {
    TestCompany c;
    seedPriceCompany(c);
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMDINREUR26FEB2010", "2010-02-26", "70");
    // The same contract on the other exchange: it must keep its price and its empty factor when
    // MCX is saved.
    addClosingPrice(c, "NCDEX", kRateIsoDay, "FUTCOMDINREUR26FEB2010", "2010-02-26", "71");
    RateWindow w(c);
    w.w.Show();
    ASSERT_EQ(w.rows().size(), 2);
    // GOLD's row is taken away; a new row is typed at the foot; the factor is changed.
    const int gold = w.grid->text(0, 0) == "GOLD" ? 0 : 1;
    // Emptying the symbol cell is how a row is taken away. Save passes over the row, and since
    // GOLD's price was listed it is deleted and not written back.
    w.grid->setText(gold, 0, "");
    // The empty price is saved as 0.00000. The instrument keeps its small letters in its own
    // column, while the contract name built from it is in capitals.
    const QStringList typed{"SILVER", "05-Mar-2010", "", "FX", "0", "futcom"};
    // Row 2 is the first blank one below the two listed rows.
    for (int col = 0; col < 6; ++col) w.grid->setText(2, col, typed[col]);
    w.factors->setText(0, 1, "89.6");
    w.w.Save();
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay),
              (QStringList{"FUTCOMDINREUR26FEB2010|FUTCOM|2010-02-26|0.0000|FX|70.00000",
                           "FUTCOMSILVER05MAR2010|futcom|2010-03-05|0.0000|FX|0.00000"}));
    // A factor is typed for a symbol but stored on the price rows: 89.6 comes back with six places
    // on the MCX row, and the NCDEX row of the same contract still has none.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(EXCHANGE || '=' || COALESCE(PRICEUNIT::text, ''), ',' ORDER BY EXCHANGE)"
                                " FROM " + c.table("CODAILYPRICE") + " WHERE CONTNAME LIKE '%DINR%'"),
              "MCX=89.600000,NCDEX=");
}

// Saved from the traded contracts' listing, the prices of that listing are replaced: the day's other imported
// prices (a position brought forward and not traded, another strike of a traded contract) stay as they were.
TEST(ClosingRateEntry, SaveOfTheTradedListingKeepsThePricesItDoesNotShow) {
    TestCompany c;
    seedPriceCompany(c);
    addTrade(c, {.contract = "FUTCOMGOLD05MAR2010", .symbol = "GOLD"});
    addTrade(c, {.contract = "FUTCOMZINC05MAR2010", .symbol = "ZINC", .status = "BF"});
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMZINC05MAR2010", "2010-03-05", "110.5");
    // This price carries the same contract name as the traded future, so strike and option type
    // are all that keep the two apart. A save that deleted by name would lose it.
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                " OPTIONTYPE, CLOSPRICE) VALUES ('2010-02-05', 'MCX', 'FUTCOMGOLD05MAR2010', '2010-03-05', 100, 'CE', 4)");
    RateWindow w(c);
    w.w.findChild<QRadioButton*>("Option1")->setChecked(true);
    w.w.Show();
    ASSERT_EQ(w.rows(), QStringList{"GOLD|05-Mar-2010|9.0000|FX|0|FUTCOM"});
    w.grid->setText(0, 2, "9.5");
    w.w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Successfully Updated!"});
    // GOLD's future alone has the instrument filled in; the strike of 100 and ZINC are exactly as
    // they were seeded.
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay),
              (QStringList{"FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05|0.0000|FX|9.50000",
                           "FUTCOMGOLD05MAR2010||2010-03-05|100.0000|CE|4.00000",
                           "FUTCOMZINC05MAR2010||2010-03-05|0.0000|FX|110.50000"}));
    // A row typed for a contract the listing leaves out replaces that contract's price.
    const QStringList typed{"ZINC", "05-Mar-2010", "111", "FX", "0", "FUTCOM"};
    // Row 1 is the first blank row, as the listing holds GOLD alone. The typed ZINC contract
    // already has a stored price of 110.5, which this one must replace.
    for (int col = 0; col < 6; ++col) w.grid->setText(1, col, typed[col]);
    // There is no Show between the two saves, so the window has to take its own first save as the
    // new state of the day; otherwise it would refuse this one as changed elsewhere.
    w.w.Save();
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay),
              (QStringList{"FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05|0.0000|FX|9.50000",
                           "FUTCOMGOLD05MAR2010||2010-03-05|100.0000|CE|4.00000",
                           "FUTCOMZINC05MAR2010|FUTCOM|2010-03-05|0.0000|FX|111.00000"}));

    // A traded future's price stored without strike or type is replaced by its row, not left beside it.
    addTrade(c, {.contract = "FUTCOMSILVER05MAR2010", .symbol = "SILVER"});
    // Strike and option type are left null here, whereas the listing shows them as 0 and FX. Save
    // has to treat the two forms as one contract, or the old 5 would remain beside the new 5.5.
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, CLOSPRICE)"
                " VALUES ('2010-02-05', 'MCX', 'FUTCOMSILVER05MAR2010', '2010-03-05', 5)");
    w.w.Show();
    ASSERT_EQ(w.rows(), (QStringList{"GOLD|05-Mar-2010|9.5000|FX|0|FUTCOM", "SILVER|05-Mar-2010|5.0000|FX|0|FUTCOM"}));
    w.grid->setText(1, 2, "5.5");
    w.w.Save();
    // Comparing the whole filtered list, and not looking for one row in it, is what shows that no
    // second SILVER price is left.
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay).filter("SILVER"),
              QStringList{"FUTCOMSILVER05MAR2010|FUTCOM|2010-03-05|0.0000|FX|5.50000"});
}

// A future's price typed with its strike and type left empty is still the traded future's: the traded listing
// shows it again, so that a save of that listing keeps it rather than writing 0 over it.
TEST(ClosingRateEntry, TheTradedListingShowsAFuturesPriceTypedWithoutStrikeOrType) {
    TestCompany c;
    seedPriceCompany(c);
    addTrade(c, {.contract = "FUTCOMGOLD05MAR2010", .symbol = "GOLD"});
    RateWindow w(c);
    w.w.Show();
    const QStringList typed{"GOLD", "05-Mar-2010", "9.5", "", "", "FUTCOM"};
    // The first row below the filled ones, found by counting so that the test does not depend on
    // what this listing holds.
    const int row = static_cast<int>(w.rows().size());
    for (int col = 0; col < 6; ++col) w.grid->setText(row, col, typed[col]);
    w.w.Save();
    // Two bars stand between expiry and price here, where a row with strike and type has three.
    // The text therefore tells empty fields from a stored 0 and FX.
    const QStringList saved{"FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05||9.50000"};  // no strike, no type
    ASSERT_EQ(closingRows(c, "MCX", kRateIsoDay), saved);
    w.w.findChild<QRadioButton*>("Option1")->setChecked(true);
    w.w.Show();
    // The empty strike and type are listed as 0 and FX, so the save that follows stores them in
    // that form and the price stays 9.5.
    EXPECT_EQ(w.rows(), QStringList{"GOLD|05-Mar-2010|9.5000|FX|0|FUTCOM"});
    w.w.Save();
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), QStringList{"FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05|0.0000|FX|9.50000"});
}

// A price the import stored to its fifth place is shown to it, so that a save of the listing, made for another
// row, keeps it as it was rather than rounded to four places.
TEST(ClosingRateEntry, APriceOfFivePlacesIsShownAndSavedWhole) {
    TestCompany c;
    seedPriceCompany(c);
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "12.34568");
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMSILVER05MAR2010", "2010-03-05", "27000.5");
    RateWindow w(c);
    w.w.Show();
    // Prices are shown with at least four places and with the fifth when it is needed: 27000.5
    // becomes 27000.5000, while 12.34568 stays whole.
    EXPECT_EQ(w.rows(), (QStringList{"GOLD|05-Mar-2010|12.34568|FX|0|FUTCOM", "SILVER|05-Mar-2010|27000.5000|FX|0|FUTCOM"}));
    // GOLD is not touched, but Save writes the listed rows back from their cells, so what its cell
    // shows is what gets stored.
    w.grid->setText(1, 2, "27001");
    w.w.Save();
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay),
              (QStringList{"FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05|0.0000|FX|12.34568",
                           "FUTCOMSILVER05MAR2010|FUTCOM|2010-03-05|0.0000|FX|27001.00000"}));
}

// A future can close below zero (crude oil did, at -2,884): the typed price is saved as it stands.
TEST(ClosingRateEntry, APriceBelowZeroIsSaved) {
    TestCompany c;
    seedPriceCompany(c);
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMCRUDEOIL05MAR2010", "2010-03-05", "1500");
    RateWindow w(c);
    w.w.Show();
    w.grid->setText(0, 2, "-2884");
    w.w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Successfully Updated!"});
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), QStringList{"FUTCOMCRUDEOIL05MAR2010|FUTCOM|2010-03-05|0.0000|FX|-2884.00000"});
}

// An emptied factor empties the symbol's price unit, shown as 1 again; one that is no number refuses the save.
TEST(ClosingRateEntry, AnEmptyFactorEmptiesThePriceUnitAndOneThatIsNoNumberRefusesTheSave) {
    // A factor of blanks counts as an empty one. Both empty the stored unit, which the list then
    // shows as 1, the value used when there is no unit.
    const struct {
        const char* typed;
        QStringList messages;
        const char* stored;  // PRICEUNIT after the save, "-" for none
        const char* shown;   // the factor listed again
    } cases[] = {
        {"", {"Closing Rates Successfully Updated!"}, "-", "1"},
        {"  ", {"Closing Rates Successfully Updated!"}, "-", "1"},
        {"abc", {"The conversion factor \"abc\" of DINREUR is no number. Nothing was saved."}, "89.600000", "89.6"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMDINREUR26FEB2010", "2010-02-26", "70");
        // Each case begins with a stored factor, so that emptying it and leaving it alone give
        // different results.
        c.db().exec("UPDATE " + c.table("CODAILYPRICE") + " SET PRICEUNIT = 89.6");
        RateWindow w(c);
        w.w.Show();
        ASSERT_EQ(w.factors->text(0, 1), "89.6");
        w.factors->setText(0, 1, k.typed);
        // Messages from before the save are dropped, so that the comparison sees those of Save
        // alone.
        c.ui().clear();
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), k.messages);
        EXPECT_EQ(c.db().scalarText("SELECT COALESCE(PRICEUNIT::text, '-') FROM " + c.table("CODAILYPRICE")), k.stored);
        // A new Show reads the factor from the database: after the refused save the typed abc
        // gives way to 89.6.
        w.w.Show();
        EXPECT_EQ(w.factors->text(0, 1), k.shown);
    }
}

// A typed price is digits with at most one point: anything else refuses the save, naming the field, and the
// day's prices stay as they were.
TEST(ClosingRateEntry, APriceThatIsNoNumberRefusesTheSave) {
    // Column 2 is the closing price and column 4 the strike. Eight digits before the point are too
    // many with or without a minus. A minus is refused for any strike, but for a price only when
    // the number is otherwise wrong. The price may have five places and the strike four, so
    // 16000.12345 fails as a strike. The comma and the exponent fail because they are not digits.
    const struct {
        int column;
        const char* typed;
        const char* message;
    } cases[] = {
        {2, "abc", "Row 1: the closing price \"abc\" is no price. Nothing was saved."},
        {2, "2,110", "Row 1: the closing price \"2,110\" is no price. Nothing was saved."},
        {2, "-12345678", "Row 1: the closing price \"-12345678\" is no price. Nothing was saved."},
        {4, "-16000", "Row 1: the strike price \"-16000\" is no price. Nothing was saved."},
        {2, "12345678", "Row 1: the closing price \"12345678\" is no price. Nothing was saved."},
        // finer than the five places the column keeps: stored, it would be rounded
        {2, "2110.123456", "Row 1: the closing price \"2110.123456\" is no price. Nothing was saved."},
        {4, "16000.12345", "Row 1: the strike price \"16000.12345\" is no price. Nothing was saved."},
        {4, "1e3", "Row 1: the strike price \"1e3\" is no price. Nothing was saved."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
        RateWindow w(c);
        w.w.Show();
        ASSERT_EQ(w.grid->text(0, 0), "GOLD");
        w.grid->setText(0, k.column, k.typed);
        c.ui().clear();
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList{k.message});
        // The instrument is still empty: a save would have filled in FUTCOM, so the row was not
        // even written back with its old price.
        EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), QStringList{"FUTCOMGOLD05MAR2010||2010-03-05|0.0000|FX|9.00000"});
    }
}

TEST(ClosingRateEntry, ASymbolInTheBoxNarrowsWhatSaveReplaces) {
    TestCompany c;
    seedPriceCompany(c);
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMZINC05MAR2010", "2010-03-05", "3");
    RateWindow w(c);
    // The symbol is set before Show because Save refuses when this box has changed since.
    w.box("Text1")->setText("GOLD");
    w.w.Show();
    EXPECT_EQ(w.rows(), QStringList{"GOLD|05-Mar-2010|9.0000|FX|0|FUTCOM"});
    w.grid->setText(0, 2, "10");
    w.w.Save();
    // ZINC was not listed, so it is neither deleted nor written again, as its empty instrument
    // shows.
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), (QStringList{"FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05|0.0000|FX|10.00000",
                                                          "FUTCOMZINC05MAR2010||2010-03-05|0.0000|FX|3.00000"}));
}

TEST(ClosingRateEntry, SaveRefusesAfterABoxChangedSinceTheShow) {
    // One change for each box that decides which prices are listed. Saving after any of them would
    // write the rows of one selection into another.
    const std::function<void(RateWindow&)> changes[] = {
        [](RateWindow& w) { w.exchange()->setCurrentText("NCDEX"); },
        [](RateWindow& w) { w.box("Text2")->setText("06-02-2010"); },
        [](RateWindow& w) { w.box("Text1")->setText("GOLD"); },
        [](RateWindow& w) { w.check("Check2")->setChecked(true); },
    };
    for (const auto& change : changes) {
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
        RateWindow w(c);
        // Saving before the first Show gives the same message as saving after a change, hence two
        // equal messages in the check below.
        w.w.Save();  // nothing shown yet
        w.w.Show();
        change(w);
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList(2, "The exchange, date, symbol or price table changed since the last "
                                                 "Show. Press Show(F8) before saving."));
        EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay).size(), 1);
    }
}

TEST(ClosingRateEntry, ALockedDateIsNeitherClearedNorSaved) {
    TestCompany c;
    seedPriceCompany(c);
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
    RateWindow w(c);
    w.w.Show();
    // The lock is set after the Show, so that there is a filled grid to save and Save itself has
    // to refuse.
    lockUpTo(c, "MCX", kRateIsoDay);
    w.grid->setText(0, 2, "1");
    w.w.Save();
    // With this box ticked, Show removes the day's prices. It therefore has to obey the lock as
    // Save does, which gives the second message.
    w.check("Check1")->setChecked(true);
    w.w.Show();
    EXPECT_EQ(c.ui().texts(), QStringList(2, "Data is Locked for this date! Contact ADMIN to Release Lock "));
    // The tick stays after a refused removal; one that is carried out clears it.
    EXPECT_TRUE(w.check("Check1")->isChecked());
    EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), QStringList{"FUTCOMGOLD05MAR2010||2010-03-05|0.0000|FX|9.00000"});
}

// A write to the day's prices together with the name used in failure traces. It returns the
// refusal, or an empty text when the change was made.
struct DayWrite {
    const char* name;
    std::function<QString(Session&)> write;
};

// Each save and removal of the two rate windows, of MCX on 05-02-2010.
std::vector<DayWrite> dayWrites(const RateKey& key) {
    // The key is captured by value because the functions run after this one has returned.
    return {
        {"closing rates saved",
         [key](Session& s) {
             // The day is listed immediately before the save, so the check for prices changed
             // elsewhere passes and a refusal can come only from the lock date or from another
             // run's hold.
             QString listed = ListRates(s, key, RateListing::AllContracts).stored;
             // The seeded price is 9, so a save of 10 that goes through changes the rows; the same
             // holds for the settlement price below.
             return SaveRates(s, key, RateListing::AllContracts, {{"GOLD", "05-Mar-2010", "10", "FX", "", "FUTCOM", "", ""}}, {}, listed);
         }},
        {"closing rates removed", [key](Session& s) { return RemoveRates(s, key); }},
        {"settlement rates saved",
         [key](Session& s) {
             QString listed = ListSettlementPrices(s, "MCX", key.day).stored;
             return SaveSettlementPrices(s, "MCX", key.day, {{"GOLD", "10"}}, listed);
         }},
        {"settlement rates removed", [key](Session& s) { return RemoveSettlementPrices(s, "MCX", key.day); }},
    };
}

// The lock date set over the day after the window tested it, before the save or removal held the day: each tests
// it again under the day's lock and changes nothing.
TEST(ClosingRateEntry, ALockDateSetAfterTheWindowsTestRefusesEverySaveAndRemoval) {
    const RateKey key{"MCX", QDate(2010, 2, 5), {}, PriceTable::Closing};
    for (const DayWrite& w : dayWrites(key)) {
        SCOPED_TRACE(w.name);
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
        addSettlementPrice(c, "MCX", kRateIsoDay, "GOLD", "9");
        // Closing and settlement rows are joined into one list, so a write that touched either
        // table would be noticed.
        const QStringList before = closingRows(c, "MCX", kRateIsoDay) + settlementRows(c, "MCX", kRateIsoDay);
        lockUpTo(c, "MCX", kRateIsoDay);
        // Calling the function directly passes by the window's own test of the lock date, so the
        // message has to come from the test made during the write.
        EXPECT_EQ(w.write(c.session()), kDataLockedMessage);
        EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay) + settlementRows(c, "MCX", kRateIsoDay), before);
    }
}

// Typed prices hold the day's prices as an import does: a posting or a price import of the day on another
// workstation refuses every save and removal, naming that run; a trade writer shares the day.
TEST(ClosingRateEntry, ADayAnotherRunHoldsRefusesEverySaveAndRemoval) {
    const RateKey key{"MCX", QDate(2010, 2, 5), {}, PriceTable::Closing};
    // Postings and price imports depend on the day's prices or change them, so they shut out these
    // writes. Trade entry does not, and that case guards against a hold that refuses too much.
    const struct {
        DayUse use;
        const char* run;
        bool refused;
    } holders[] = {
        {DayUse::Posting, "Bill Posting DLYMTM", true},
        {DayUse::Prices, "Closing Price Import", true},
        {DayUse::Trades, "Trade Entry", false},
    };
    for (const DayWrite& w : dayWrites(key))
        for (const auto& h : holders) {
            SCOPED_TRACE(std::string(w.name) + " beside " + h.run);
            TestCompany c;
            seedPriceCompany(c);
            addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
            addSettlementPrice(c, "MCX", kRateIsoDay, "GOLD", "9");
            const QStringList before = closingRows(c, "MCX", kRateIsoDay) + settlementRows(c, "MCX", kRateIsoDay);
            // The other session signs in as dealer, the name the refusal has to show.
            Session other = anotherWorkstation(c, "dealer", "other");
            const DayLock held(other, h.use, "MCX", key.day, key.day, h.run);
            // Without this check the trade entry case could pass although no lock was held at all.
            ASSERT_TRUE(held.held());
            const QString refusal = w.write(c.session());
            const QStringList after = closingRows(c, "MCX", kRateIsoDay) + settlementRows(c, "MCX", kRateIsoDay);
            if (h.refused) {
                EXPECT_EQ(refusal, QString("Another run is using this day: %1 of MCX 05-02-2010 by dealer. Try again when"
                                           " it has ended.").arg(h.run));
                EXPECT_EQ(after, before);
            } else {
                EXPECT_EQ(refusal, "");
                // An empty refusal alone would not show that anything happened; the rows must have
                // changed as well.
                EXPECT_NE(after, before);
            }
        }
}

// A grid shown before another workstation (an import, or a save there) stored the day's prices would put its stale
// rows back over theirs: the save is refused and changes nothing; after a fresh Show it saves, and saves again.
TEST(ClosingRateEntry, PricesChangedElsewhereAfterTheShowRefuseTheSave) {
    const RateKey key{"MCX", QDate(2010, 2, 5), {}, PriceTable::Closing};
    const struct {
        const char* name;
        // ASSERT_EQ can be used only in a function that returns void, which is why these writes
        // return nothing and check their result themselves.
        std::function<void(Session&)> write;
    } elsewhere[] = {
        {"a price saved",
         [&](Session& s) {
             // The other workstation lists the prices for itself, so its own save is up to date
             // and goes through.
             RateList theirs = ListRates(s, key, RateListing::AllContracts);
             theirs.rows[0].price = "10";
             ASSERT_EQ(SaveRates(s, key, RateListing::AllContracts, theirs.rows, theirs.factors, theirs.stored), QString());
         }},
        {"a price added",
         [&](Session& s) {
             RateList theirs = ListRates(s, key, RateListing::AllContracts);
             // SILVER sorts between GOLD and ZINC, so in this case ZINC moves from row 1 to row 2.
             // The row positions in the first window's grid no longer match the database.
             theirs.rows.push_back({"SILVER", "05-Mar-2010", "27", "FX", "", "FUTCOM", "", ""});
             ASSERT_EQ(SaveRates(s, key, RateListing::AllContracts, theirs.rows, theirs.factors, theirs.stored), QString());
         }},
    };
    for (const auto& e : elsewhere) {
        SCOPED_TRACE(e.name);
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMZINC05MAR2010", "2010-03-05", "3");
        RateWindow w(c);
        w.w.Show();
        Session other = anotherWorkstation(c, "ADMIN", "other");
        e.write(other);
        // Taken after the other workstation's write and before the stale save: this is the state
        // that the refusal has to leave alone.
        const QStringList theirs = closingRows(c, "MCX", kRateIsoDay);
        w.grid->setText(1, 2, "4");
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList{"The day's prices were changed on another workstation after they were"
                                              " shown here. Nothing was saved. Press Show(F8) and make the change again."});
        EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), theirs);

        w.w.Show();
        // ZINC is the last row in both cases, at index 1 after a changed price and at index 2
        // after an added one.
        const int zinc = static_cast<int>(w.rows().size()) - 1;
        ASSERT_EQ(w.grid->text(zinc, 0), "ZINC");
        w.grid->setText(zinc, 2, "4");
        w.w.Save();
        // Saved again without a Show: the window must count its own save as known, and not as a
        // change made elsewhere.
        w.grid->setText(zinc, 2, "5");
        w.w.Save();
        // The first message is the refusal from above; the two after it belong to the two saves.
        EXPECT_EQ(c.ui().texts().mid(1), QStringList(2, "Closing Rates Successfully Updated!"));
        QStringList expected = theirs;
        // The other workstation's rows stay as it wrote them, and ZINC alone takes the price typed
        // last.
        expected.last() = "FUTCOMZINC05MAR2010|FUTCOM|2010-03-05|0.0000|FX|5.00000";
        EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), expected);
    }
}

TEST(ClosingRateEntry, RemoveClosingPriceClearsTheDayOnceAndListsTheOpenContracts) {
    TestCompany c;
    seedPriceCompany(c);
    // An open contract without a price. It stays hidden while prices are stored and is what the
    // list falls back to once they are gone.
    addContract(c, "MCX", "FUTCOMZINC05MAR2010", "ZINC", "2010-03-05");
    addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
    addClosingPrice(c, "NCDEX", kRateIsoDay, "FUTCOMJEERA05MAR2010", "2010-03-05", "9");
    RateWindow w(c);
    w.box("Text1")->setText("GOLD");  // does not narrow the removal
    w.check("Check1")->setChecked(true);
    w.w.Show();
    // Show clears the tick after the removal, so the next Show lists the day and does not remove
    // it again.
    EXPECT_FALSE(w.check("Check1")->isChecked());
    EXPECT_TRUE(closingRows(c, "MCX", kRateIsoDay).isEmpty());
    EXPECT_EQ(closingRows(c, "NCDEX", kRateIsoDay).size(), 1);
    // Left in the box, GOLD would narrow the listing and ZINC would not appear.
    w.box("Text1")->clear();
    w.w.Show();
    EXPECT_EQ(w.rows(), QStringList{"ZINC|05-Mar-2010|0.0000|FX|0|FUTCOM"});
}

TEST(ClosingRateEntry, ARowThatCannotNameItsContractRefusesTheSave) {
    // The contract name is built from instrument, symbol and expiry, so a row without a real date
    // or an instrument cannot be stored. An instrument of one blank counts as missing.
    const struct {
        const char *expiry, *instrument, *message;
    } cases[] = {
        {"31-Feb-2010", "FUTCOM", "Row 2: the expiry date \"31-Feb-2010\" is no date. Nothing was saved."},
        {"05-Mar-2010", " ", "Row 2: the instrument is missing. Nothing was saved."},
    };
    for (const auto& t : cases) {
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "MCX", kRateIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "9");
        RateWindow w(c);
        w.w.Show();
        const QStringList typed{"SILVER", t.expiry, "1", "FX", "0", t.instrument};
        // Grid row 1 is what the message calls row 2, as messages count from one.
        for (int col = 0; col < 6; ++col) w.grid->setText(1, col, typed[col]);
        w.w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList{t.message});
        // The first row is valid, but it is not saved either: one bad row refuses the whole grid.
        EXPECT_EQ(closingRows(c, "MCX", kRateIsoDay), QStringList{"FUTCOMGOLD05MAR2010||2010-03-05|0.0000|FX|9.00000"});
    }
}

TEST(ClosingRateEntry, ThePickerButtonPutsTheChosenSymbolInTheBox) {
    TestCompany c;
    seedPriceCompany(c);
    addContract(c, "MCX", "FUTCOMGOLD05MAR2010", "GOLD", "2010-03-05", "1");
    // This contract expires after the window's date, so its exchange is the reason it must be
    // missing from the list.
    addContract(c, "NCDEX", "FUTCOMJEERA20FEB2010", "JEERA", "2010-02-20", "1");
    RateWindow w(c);
    auto* button = w.w.findChild<QPushButton*>("Command4");
    QStringList listed;
    // The handler is set before the click because it plays the user's part while the dialog is
    // open. It notes the symbols offered, clicks GOLD's row and hands back the dialog's result.
    c.ui().onModal("symbolhelp", [&](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        for (int row = 0; row < grid->rowCount(); ++row) listed << grid->item(row, 0)->text();
        const int gold = static_cast<int>(listed.indexOf("GOLD"));
        // indexOf gives -1 when GOLD is not offered; then nothing is clicked and the checks after
        // the button report it.
        if (gold >= 0) static_cast<PickList&>(d).cellClicked(gold, 0);
        return d.result();
    });
    button->click();
    EXPECT_TRUE(listed.contains("GOLD"));
    EXPECT_FALSE(listed.contains("JEERA"));  // the exchange's symbols only
    EXPECT_EQ(w.box("Text1")->text(), "GOLD");

    c.ui().onModal("symbolhelp", [](QDialog&) { return int(QDialog::Rejected); });
    button->click();  // closed without a choice: the box keeps its text
    EXPECT_EQ(w.box("Text1")->text(), "GOLD");
}

TEST(ClosingRateEntry, ShowAndSaveRefuseAnEmptyOrWrongDate) {
    TestCompany c;
    seedPriceCompany(c);
    RateWindow w(c);
    w.box("Text2")->clear();
    w.w.Show();
    w.w.Save();
    w.box("Text2")->setText("31-02-2010");
    w.w.Show();
    // An empty box gives the missing date message from Show and from Save alike. Text that is
    // there but names no real day, such as 31 February, gets a message of its own.
    EXPECT_EQ(c.ui().texts(), (QStringList{"Trade Date is Missing!", "Trade Date is Missing!", "Invalid Date"}));
}

TEST(ClosingRateEntry, FromAPriceCellTheCursorStaysInThePriceColumn) {
    TestCompany c;
    seedPriceCompany(c);
    RateWindow w(c);
    w.grid->show();
    // Each case starts in the Price column of fromRow and asks for a move to toRow and toColumn;
    // landRow and landColumn are where the cursor must end. The grid redirects moves to the Symbol
    // and Expiry cells: from row 3, a move to its expiry ends at the price of row 2, but in row 0
    // there is nowhere to go up.
    const struct {
        int fromRow, toRow, toColumn;
        int landRow, landColumn;
    } cases[] = {
        {3, 3, 0, 3, 2},  // a Symbol cell: that row's Price cell
        {3, 5, 0, 5, 2},
        {3, 3, 1, 2, 2},  // left onto the expiry: the Price cell one row up
        {0, 0, 1, 0, 2},  // no row above the first: the cursor stays
        {3, 4, 2, 4, 2},  // down the Price column
        {3, 3, 3, 3, 3},  // right, to an open cell
    };
    for (const auto& t : cases) {
        // The start is set again for every case, so that no move depends on where the one before
        // it ended.
        w.grid->setActiveCell(t.fromRow, 2);
        w.grid->setCurrentCell(t.toRow, t.toColumn);
        EXPECT_EQ(w.grid->currentRow(), t.landRow) << t.fromRow << "->" << t.toRow << "," << t.toColumn;
        EXPECT_EQ(w.grid->currentColumn(), t.landColumn) << t.fromRow << "->" << t.toRow << "," << t.toColumn;
        // The landing cell must be open for typing, also where the cursor was sent back to the
        // cell it came from.
        EXPECT_TRUE(w.grid->isEditing());
    }
}

}  // namespace
}  // namespace tarvex
