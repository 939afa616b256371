/*
 * Checks the tables behind the contracts (expiry codes, symbol maps, margin benefit pairs and
 * holidays) by calling their save, look-up, list and delete functions directly, without a window.
 * Each test builds a company of its own and compares the stored rows as text through tableRows.
 * The tests of single tables save twice under one key to show that the row is changed and not
 * doubled, then try rows with one thing wrong each and compare the message. The last test makes
 * the same saves from several workstations at once.
 */
#include "masters/expiries.h"
#include "masters/holidays.h"
#include "masters/margin_benefits.h"
#include "masters/symbol_map.h"
#include "support/day_text.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <functional>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::d;

using test::TestCompany;

// Turns each row into its fields joined by bars, in the order of the query. NULL is written as
// <null>, so that it cannot be mistaken for an empty text.
QStringList tableRows(TestCompany& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.db().rows(sql)) {
        QStringList fields;
        for (int i = 0; i < r.columnCount(); ++i) fields << (r.isNull(i) ? "<null>" : r.text(i));
        out << fields.join("|");
    }
    return out;
}

TEST(ExpiryMaster, CodesAreStoredAsFilesAreComparedAndKeepOneDateASymbol) {
    const struct {
        const char* typed;
        const char* key;
    } keys[] = {{"feb25", "FEB25"}, {" 25 Feb 2025 ", "25FEB2025"}, {"\tjan\t", "JAN"}, {"", ""}};
    // Blanks go from inside the code as well as from its ends, and letters become capitals, so "
    // 25 Feb 2025 " and "25FEB2025" are one key. Tabs count as blanks, and an empty code stays
    // empty.
    for (const auto& k : keys) EXPECT_EQ(ExpiryCodeKey(k.typed), k.key) << k.typed;

    TestCompany c;
    Session& s = c.session();
    // Three saves leave two rows. "feb 25" and "FEB25" for USDINR share a key, so the later date
    // wins, while the empty symbol is stored as NULL and is a key of its own beside USDINR.
    EXPECT_TRUE(SaveExpiry(s, {"feb 25", "usdinr", d("26-02-2025")}));
    EXPECT_TRUE(SaveExpiry(s, {"FEB25", "", d("26-02-2025")}));
    EXPECT_TRUE(SaveExpiry(s, {"FEB25", "USDINR", d("27-02-2025")}));  // a new date for the code, not a second row
    // PostgreSQL sorts NULLs last in ascending order unless told otherwise; the expected list has
    // the row without a symbol first.
    const QString sql = "SELECT EXPCODE, EXSYMBOL, EXPIRYDATE FROM " + c.table("EXPMASTER") +
                        " ORDER BY EXSYMBOL NULLS FIRST";
    EXPECT_EQ(tableRows(c, sql), (QStringList{"FEB25|<null>|2025-02-26", "FEB25|USDINR|2025-02-27"}));
    EXPECT_EQ(LookUpExpiry(s, "feb25", "usdinr"), d("27-02-2025"));
    EXPECT_EQ(LookUpExpiry(s, "FEB25", ""), d("26-02-2025"));
    EXPECT_EQ(ExpiryList(s).size(), 2u);

    const struct {
        ExpiryRow row;
        const char* message;
    } refusals[] = {
        {{" ", "USDINR", d("26-02-2025")}, "Please Specify the Expiry Code"},
        {{"ABCDEFGHIJK", "USDINR", d("26-02-2025")}, "Expiry Code cannot be longer than 10 characters"},
        {{"FEB25", "EURINRFUTXX", d("26-02-2025")}, "Symbol cannot be longer than 10 characters"},
        {{"FEB25", "USDINR", QDate()}, "Please Specify the Expiry Date"},
    };
    // The messages are cleared before each row, so the comparison covers that row alone. Both
    // texts that are too long have 11 characters, one more than allowed.
    for (const auto& r : refusals) {
        c.ui().clear();
        EXPECT_FALSE(SaveExpiry(s, r.row)) << r.message;
        EXPECT_EQ(c.ui().texts(), QStringList{r.message});
    }
    // Returns the number of rows removed. An empty symbol deletes only the row without one, and
    // the USDINR row of the same code stays.
    EXPECT_EQ(DeleteExpiry(s, "feb25", ""), 1);
    EXPECT_EQ(tableRows(c, sql), QStringList{"FEB25|USDINR|2025-02-27"});
}

TEST(SymbolMaster, OneRowAnExchangeAndSymbolWithAWarningForTheSpanRun) {
    TestCompany c;
    Session& s = c.session();
    // The symbol ends in a blank that must be trimmed, or the next save would add a second row.
    // The comma in "1,250" is accepted, and the currency may be left empty.
    EXPECT_TRUE(SaveSymbolMap(s, {"MCX", "GOLDGUINEA ", "GOLDGUINEA", "0.008", "1,250", ""}));
    EXPECT_TRUE(SaveSymbolMap(s, {"MCX", "GOLDGUINEA", "GOLDGUINEA", "0.008", "1300", "INR"}));
    EXPECT_TRUE(c.ui().messages.empty());
    const QString sql = "SELECT EXCHANGE, SYMBOL1, SYMBOL2, MULTIPLIER, MGNLOT, CURR FROM " + c.table("SYMBOLMST") +
                        " ORDER BY EXCHANGE";
    EXPECT_EQ(tableRows(c, sql), QStringList{"MCX|GOLDGUINEA|GOLDGUINEA|0.008000000|1300.000000000|INR"});
    ASSERT_TRUE(LookUpSymbolMap(s, "MCX", "GOLDGUINEA"));
    // The column holds 1300.000000000, and the look-up gives it back without the trailing zeros,
    // fit for a text box.
    EXPECT_EQ(LookUpSymbolMap(s, "MCX", "GOLDGUINEA")->marginLot, "1300");

    // The same exchange symbol on another exchange is kept, and the SPAN run's blind spot is said.
    EXPECT_TRUE(SaveSymbolMap(s, {"NCDEX", "GOLDGUINEA", "GOLDG", "1", "", ""}));
    // The warning does not stop the save: the NCDEX row is stored, as the next check shows.
    EXPECT_EQ(c.ui().texts(),
              QStringList{"GOLDGUINEA is mapped on MCX too: the SPAN margin run does not tell the exchanges apart."});
    EXPECT_EQ(OtherExchangesOfSymbol(s, "MCX", "GOLDGUINEA"), QStringList{"NCDEX"});

    const struct {
        SymbolMapRow row;
        const char* message;
    } refusals[] = {
        {{"", "A", "B", "", "", ""}, "Please select the Exchange"},
        {{"MCX", "", "B", "", "", ""}, "Please Specify the Exchange Symbol"},
        {{"MCX", "A", " ", "", "", ""}, "Please Specify the Symbol"},
        {{"MCX", "ABCDEFGHIJKLMNOP", "B", "", "", ""}, "A symbol cannot be longer than 15 characters"},
        {{"MCX", "A", "B", "", "", "RUPEES"}, "Currency cannot be longer than 5 characters"},
        {{"MCX", "A", "B", "x1", "", ""}, "Invalid Multiplier"},
        {{"MCX", "A", "B", "", "123456", ""}, "Invalid Margin per Lot"},
        // Finer than the nine places its column keeps, a number was stored rounded without a word.
        {{"MCX", "A", "B", "1.0000000001", "", ""}, "Invalid Multiplier"},
        {{"MCX", "A", "B", "", "0.0000000005", ""}, "Invalid Margin per Lot"},
    };
    // The long symbol has 16 characters and the currency 6, each one over its limit. 1.0000000001
    // has ten decimal places where the column keeps nine.
    for (const auto& r : refusals) {
        c.ui().clear();
        EXPECT_FALSE(SaveSymbolMap(s, r.row)) << r.message;
        EXPECT_EQ(c.ui().texts(), QStringList{r.message});
    }
    // Still one row for MCX, so none of the refused rows was stored.
    EXPECT_EQ(SymbolMapList(s, "MCX").size(), 1u);
    EXPECT_EQ(DeleteSymbolMap(s, "NCDEX", "GOLDGUINEA"), 1);
}

// A pair is known by its exchange and its two symbols, not by its ratios, so the second save turns
// 10 into 12 in the same row.
TEST(MarginBenefitMaster, PairsKeepWholeRatiosAbove0) {
    TestCompany c;
    Session& s = c.session();
    EXPECT_TRUE(SaveMarginBenefit(s, {"MCX", "GOLD", "1", "GOLDM", "10"}));
    EXPECT_TRUE(SaveMarginBenefit(s, {"MCX", "GOLD", "1", "GOLDM", "12"}));
    const QString sql = "SELECT EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2 FROM " + c.table("MARGINBENMST");
    EXPECT_EQ(tableRows(c, sql), QStringList{"MCX|GOLD|1|GOLDM|12"});
    EXPECT_EQ(LookUpMarginBenefit(s, "MCX", "GOLD", "GOLDM")->lotRatio2, "12");

    const struct {
        MarginBenefitRow row;
        const char* message;
    } refusals[] = {
        {{"", "GOLD", "1", "GOLDM", "10"}, "Please select the Exchange"},
        {{"MCX", "GOLD", "1", "", "10"}, "Please Specify both Symbols"},
        {{"MCX", "GOLD", "1", "GOLD", "10"}, "The two Symbols must differ"},
        {{"MCX", "GOLD", "0", "GOLDM", "10"}, "Lot Ratios must be whole numbers above 0"},
        {{"MCX", "GOLD", "1", "GOLDM", "2.5"}, "Lot Ratios must be whole numbers above 0"},
        {{"MCX", "GOLD", "1", "GOLDM", ""}, "Lot Ratios must be whole numbers above 0"},
        {{"MCX", "GOLD", "1", "GOLDM", "100000"}, "Lot Ratios must be whole numbers above 0"},
    };
    // The ratio 100000 is whole and above 0 and is refused with the same message, so there is an
    // upper limit as well.
    for (const auto& r : refusals) {
        c.ui().clear();
        EXPECT_FALSE(SaveMarginBenefit(s, r.row)) << r.message;
        EXPECT_EQ(c.ui().texts(), QStringList{r.message});
    }
    EXPECT_EQ(MarginBenefitList(s, "MCX").size(), 1u);
    EXPECT_EQ(DeleteMarginBenefit(s, "MCX", "GOLD", "GOLDM"), 1);
}

// Workstations saving the same keys at once keep one row a key, as the readers need.
TEST(ContractTables, WorkstationsSavingOneKeyAtOnceKeepOneRow) {
    // Each workstation saves the same ten keys, so a table must end with 10 rows; 40 would mean
    // that each workstation had added its own.
    constexpr int kWorkstations = 4;
    constexpr int kKeys = 10;
    const struct {
        const char* table;
        // The result of a save is not looked at. What counts is the number of rows at the end and
        // that no workstation reports a failure.
        std::function<void(Session&, int)> save;  // the key's number
    } cases[] = {
        {"EXPMASTER", [](Session& ws, int i) { SaveExpiry(ws, {QString("C%1").arg(i), "USDINR", d("26-02-2025")}); }},
        {"SYMBOLMST", [](Session& ws, int i) { SaveSymbolMap(ws, {"MCX", QString("S%1").arg(i), "GOLD", "1", "", ""}); }},
        {"MARGINBENMST",
         [](Session& ws, int i) { SaveMarginBenefit(ws, {"MCX", QString("S%1").arg(i), "1", "GOLD", "2"}); }},
        {"HOLIDAY", [](Session& ws, int i) { SaveHoliday(ws, "MCX", d("01-03-2025").addDays(i), "Holi"); }},
    };
    for (const auto& c : cases) {
        // A new company for each table, so the function and the trigger can be created under the
        // same names again and the table starts without rows.
        TestCompany company;
        // Each written row stays uncommitted a while, so that the workstations' saves overlap.
        company.db().exec("CREATE FUNCTION " + company.table("linger") +
                          "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.02); RETURN NULL; END $$");
        // The trigger runs inside the saving transaction and so delays its commit by 0.02 seconds
        // a row. PostgreSQL ignores the return value of an AFTER trigger for each row, hence the
        // NULL.
        company.db().exec("CREATE TRIGGER linger AFTER INSERT ON " + company.table(c.table) +
                          " FOR EACH ROW EXECUTE FUNCTION " + company.table("linger") + "()");
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(company, kWorkstations, c.table, [&](Session& ws, int) {
                for (int i = 0; i < kKeys; ++i) c.save(ws, i);
            });
        // The text after the macro is evaluated only when the check fails, so front() is never
        // called on an empty list.
        ASSERT_TRUE(failures.empty()) << c.table << ": " << failures.front();
        EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table(c.table)).toInt(), kKeys) << c.table;
    }
}

}  // namespace
}  // namespace tarvex
