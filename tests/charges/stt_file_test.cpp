/*
 * Checks the tax file that makesttfile writes to STTFILECO: each test stores clients and sales in
 * a new test company, runs it and compares the file's rows as text. fileOf joins the cells of a
 * row with '|' and puts contract rows first, client totals next and the day total last, so a test
 * can pick a row by its position. Company settings such as the effect date are stored before the
 * run that depends on them. Runs repeated in one session show that nothing carries over from one
 * run or exchange to the next.
 */
#include "charge_book.h"

#include "charges/stt_file.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

// A percentage, not a fraction: sales of 100000.00 bear a tax of 17.00.
const Decimal kRate = Decimal::fromText("0.0170");

// The quantity keeps its sign: a negative one is a sale, a positive one makes the trade a
// purchase, which the file leaves out.
void sale(TestCompany& c, const QString& client, const QString& qty, const QString& price, const Columns& more = {}) {
    Columns row = {{"TRN_QTY", qty}, {"TRADEPRICE", price}};
    row.insert(row.end(), more.begin(), more.end());
    addTrade(c, client, row);
}

// RECORDTYPE sorts downwards: 30 is a client's contract, 20 the client, 10 the day. Tests that
// read value(1) as the client total need this order and a client with a single contract row.
QStringList fileOf(TestCompany& c, const QString& exchange = kExchange) {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT RECORDTYPE, ORGCLIENTCODE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, SELL_QTY, SELL_VALUE,"
             " FUTURES_SELL, STT_FUTURES, TOTALSTT, TYPE FROM " + c.table("STTFILECO") +
                 " WHERE EXCHANGE = $1::text ORDER BY RECORDTYPE DESC, ORGCLIENTCODE, INSTRUMENT_TYPE, SYMBOL",
             {exchange})) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
        out << cells.join('|');
    }
    return out;
}

void make(TestCompany& c, const QString& broker1 = {}, const QString& broker2 = {}) {
    makesttfile(c.session(), kExchange, kDay, kRate, broker1, broker2);
}

TEST(SttFile, SalesOfTheDayByClientAndContractThenClientThenDay) {
    TestCompany c;
    addClient(c, "C1");
    addClient(c, "C2", {{"BROKERAGEMETHOD", "Pay"}});
    sale(c, "C1", "-2", "45");
    sale(c, "C1", "-2", "45");
    sale(c, "C1", "-10", "300", {{"INSTRUMENT_TYPE", "OPTCOM"}});
    sale(c, "C2", "-100", "1000");
    make(c);
    // C1's two equal sales merge into one row of 4 for 180.00, whose tax of 0.0306 shows as 0.03.
    // The option's 0.51 counts in TOTALSTT but not in the futures columns. C1's 0.54 becomes 1.00
    // in whole rupees. For C2 the method "Pay" turns TOTALSTT negative while STT_FUTURES stays
    // positive, so the day comes to -16.00.
    EXPECT_EQ(fileOf(c), QStringList({
                             "30|C1|C1|FUTCOM|GOLD|4|180.00|180.00|0.03|0.03|M",
                             "30|C1|C1|OPTCOM|GOLD|10|3000.00|0.00|0.00|0.51|M",
                             "30|C2|C2|FUTCOM|GOLD|100|100000.00|100000.00|17.00|-17.00|M",
                             "20|C1|C1|||||||1.00|M",
                             "20|C2|C2|||||||-17.00|M",
                             "10|||||||||-16.00|M",
                         }));
}

TEST(SttFile, LeavesOutWhatBearsNoTax) {
    TestCompany c;
    addClient(c, "C1");
    addClient(c, "NOSTT", {{"CSTT", "N"}});
    addClient(c, "BRK1");
    addClient(c, "BRK2");
    sale(c, "C1", "5", "100");  // a purchase
    // Each trade here misses the file for a reason of its own, so a single condition lost from the
    // selection brings a row back and fails the test.
    for (const char* status : {"BF", "CF", "CL", "EX", "AS"}) sale(c, "C1", "-5", "100", {{"TRADESTATUS", status}});
    sale(c, "C1", "-5", "100", {{"TRADESTATUS", QVariant()}});
    sale(c, "C1", "-5", "0");
    sale(c, "C1", "-5", QString());
    sale(c, "NOSTT", "-5", "100");
    sale(c, "BRK1", "-5", "100");
    sale(c, "BRK2", "-5", "100");
    sale(c, "NOSETTINGS", "-5", "100");
    make(c, "BRK1", "BRK2");
    // With nothing to tax there is no day total either, not even one of zero.
    EXPECT_TRUE(fileOf(c).isEmpty()) << fileOf(c).join('\n').toStdString();
}

// The tax flag taxes a client when it says "Y" or shows nothing, a blank being as empty as no flag; no brokerage
// method is "Charge", so the tax stays the client's to pay.
TEST(SttFile, ABlankTaxFlagTaxesTheClient) {
    const struct {
        QVariant flag, method;
        const char* clientRow;  // empty: the client is not in the file
    } cases[] = {
        {QVariant(), "Charge", "20|C1|C1|||||||10.00|M"},
        {"Y", "Charge", "20|C1|C1|||||||10.00|M"},
        {" ", "Charge", "20|C1|C1|||||||10.00|M"},
        {" ", QVariant(), "20|C1|C1|||||||10.00|M"},
        {" ", "Pay", "20|C1|C1|||||||-10.00|M"},
        {"N", "Charge", ""},
    };
    for (const auto& t : cases) {
        TestCompany c;
        addClient(c, "C1", {{"CSTT", t.flag}, {"BROKERAGEMETHOD", t.method}});
        sale(c, "C1", "-1", "61705.88");  // 10.49 at 0.017 %
        make(c);
        // Row 1 is the client total. For "N" the file has no rows, and value(1) then gives an
        // empty string, which equals the empty clientRow.
        EXPECT_EQ(fileOf(c).value(1), QString(t.clientRow))
            << "CSTT '" << t.flag.toString().toStdString() << "', method '" << t.method.toString().toStdString() << "'";
    }
}

TEST(SttFile, ClientTotalsAreWholeRupeesUnlessTheTaxIsTakenOnTheBill) {
    const struct {
        QVariant effectDate;
        const char* clientTotal;
    } cases[] = {
        {QVariant(), "10.00"},
        {QDate(2024, 5, 5), "10.00"},  // from the day after
        {kDay, "10.49"},
    };
    for (const auto& t : cases) {
        TestCompany c;
        c.db().exec("UPDATE " + c.table("PARA") + " SET FOSTTONBILLEFFECTDATE = $1::date WHERE EXCHANGE = 'MCX'",
                    {t.effectDate});
        addClient(c, "C1");
        sale(c, "C1", "-1", "61705.88");  // 10.49 at 0.017 %
        make(c);
        const QStringList file = fileOf(c);
        ASSERT_EQ(file.size(), 3);
        EXPECT_TRUE(file[0].endsWith("|10.49|M")) << file[0].toStdString();
        EXPECT_EQ(file[1], QString("20|C1|C1|||||||%1|M").arg(t.clientTotal));
        // The day total is in whole rupees even when the client total above it keeps its paise,
        // and the contract row keeps them in every case.
        EXPECT_EQ(file[2], "10|||||||||10.00|M");
    }
}

// The effect date is the exchange's own: a file made just before for an exchange that has one changes nothing.
TEST(SttFile, AnExchangeWithoutItsOwnEffectDateRoundsClientTotalsAfterOneWithADate) {
    TestCompany c;
    c.db().exec("UPDATE " + c.table("PARA") + " SET FOSTTONBILLEFFECTDATE = $1::date WHERE EXCHANGE = 'MCX'",
                {kDay});
    c.db().exec("UPDATE " + c.table("PARA") + " SET FOSTTONBILLEFFECTDATE = NULL WHERE EXCHANGE = 'NCDEX'");
    addClient(c, "C1");
    insertMergedRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C1"}, {"EXCHANGE", "NCDEX"}});
    sale(c, "C1", "-1", "61705.88");  // 10.49 at 0.017 %
    sale(c, "C1", "-1", "61705.88", {{"EXCHANGE", "NCDEX"}});
    // MCX must run first: only then could its effect date linger in the session and leave the
    // NCDEX total at 10.49.
    make(c);
    makesttfile(c.session(), "NCDEX", kDay, kRate, {}, {});
    EXPECT_EQ(fileOf(c).value(1), "20|C1|C1|||||||10.49|M");
    EXPECT_EQ(fileOf(c, "NCDEX").value(1), "20|C1|C1|||||||10.00|M");
}

TEST(SttFile, RunsAgainToTheSameFileAndLeavesOtherExchangesAlone) {
    TestCompany c;
    addClient(c, "C1");
    insertMergedRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C1"}, {"EXCHANGE", "NCDEX"}});
    sale(c, "C1", "-2", "45");
    sale(c, "C1", "-3", "45", {{"EXCHANGE", "NCDEX"}});
    makesttfile(c.session(), "NCDEX", kDay, kRate, {}, {});
    make(c);
    const QStringList first = fileOf(c);
    const QStringList other = fileOf(c, "NCDEX");
    make(c);
    EXPECT_EQ(fileOf(c), first);
    EXPECT_EQ(fileOf(c, "NCDEX"), other);
    // Two empty files would also compare equal; the count proves that NCDEX had rows to lose.
    EXPECT_EQ(other.size(), 3);
}

TEST(SttFile, ALongAccountCodeFitsAndAFailureLeavesTheOldFile) {
    TestCompany c;
    addClient(c, "CLIENT0010");
    sale(c, "CLIENT0010", "-2", "45");
    make(c);
    const QStringList file = fileOf(c);
    EXPECT_EQ(file.value(0), "30|CLIENT0010|CLIENT0010|FUTCOM|GOLD|2|90.00|90.00|0.02|0.02|M");
    // A total too large for its column fails the run after the old file was deleted: the old file stays.
    sale(c, "CLIENT0010", "-1000000", "99999999");
    // The throw alone does not prove that the delete was undone; reading the file again does.
    EXPECT_THROW(make(c), DbError);
    EXPECT_EQ(fileOf(c), file);
}

}  // namespace
}  // namespace tarvex::test
