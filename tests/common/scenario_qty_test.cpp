#include "common/scenario_qty.h"
#include "common/scenario_qty_window.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>

namespace tarvex {
namespace {

using test::TestCompany;

// The risk parameters live in the shared system schema, so every test uses symbols of its own and removes its
// rows afterwards.
class ScenarioQty : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = test::uniqueName("Q").left(8);
        c_.db().exec("INSERT INTO " + c_.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('CL1', 'Client One'),"
                     " ('CL2', 'Client Two'), ('CL3', 'Client Three')");
    }
    void TearDown() override {
        c_.db().exec("DELETE FROM system.REPCAT$_PARAM_FILE WHERE SYMBOL LIKE $1::text", {base_ + "%"});
    }

    QString sym(const char* letter) const { return base_ + letter; }

    // Scenario values given as "index=value" pairs; the others are 0.
    void params(const QString& symbol, const char* expiry, const char* wdate, std::map<int, double> values,
                const QString& instrumentType = {}) {
        QStringList cols;
        QStringList vals;
        for (int i = 1; i <= 16; ++i) {
            cols << QString("PARA%1").arg(i, 2, 10, QChar('0'));
            vals << QString::number(values.count(i) ? values[i] : 0.0);
        }
        c_.db().exec("INSERT INTO system.REPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, EXPDATE, WDATE, INSTRUMENT_TYPE, " +
                         cols.join(", ") + ") VALUES ('NCDEX', $1::text, $2::date, $3::date, $4::text, " +
                         vals.join(", ") + ")",
                     {symbol, QString(expiry), QString(wdate), instrumentType});
    }

    // One series' risk array of the 30 April expiry: its index type, price, strike and call/put flag.
    void series(const QString& symbol, const char* indexType, double price, const QVariant& strike, const char* callPut,
                std::map<int, double> values) {
        params(symbol, "2024-04-30", "2024-04-09", values);
        c_.db().exec("UPDATE system.REPCAT$_PARAM_FILE SET INDEXTYPE = $2::text, PRICE = $3::numeric,"
                     " STRIKEPRICE = $4::numeric, CALLPUTFLAG = $5::text WHERE SYMBOL = $1::text AND INDEXTYPE IS NULL",
                     {symbol, QString(indexType), price, strike, QString(callPut)});
    }

    void trade(const char* client, const QString& symbol, const char* expiry, double qty, double multiplier,
               const char* exchange = "NCDEX", const char* instrument = "", const QVariant& strike = {},
               const char* optionType = "") {
        c_.db().exec("INSERT INTO " + c_.table("COTRNMAST") +
                         " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, TRN_QTY, MULTIPLIER, TRADEPRICE,"
                         " INSTRUMENT_TYPE, STRIKEPRICE, OPTIONTYPE)"
                         " VALUES (DATE '2024-04-01', $1::text, $2::text, $3::text, $4::date, $5::numeric,"
                         " $6::numeric, 100, $7::text, $8::numeric, $9::text)",
                     {QString(exchange), QString(client), symbol, QString(expiry), qty, multiplier, QString(instrument),
                      strike, QString(optionType)});
    }

    // A: two clients on the opposite sides of one contract, with parameter files of several days.
    // B: one expiry that nets to nothing and one open; for CL2 two expiries whose largest scenarios differ.
    // C: one contract expiring on the day itself and one the day after.
    void seed() {
        params(sym("A"), "2024-04-30", "2024-04-05", {{1, 100}});  // older file
        params(sym("A"), "2024-04-30", "2024-04-09", {{1, -5}, {2, 0}, {3, 3}});
        params(sym("A"), "2024-04-30", "2024-04-11", {{1, 999}});  // after the date
        params(sym("A"), "2024-04-30", "2024-04-10", {{1, 1000}}, "FUTCOM");  // not a future's plain row
        params(sym("B"), "2024-04-30", "2024-04-09", {{1, 4}});
        params(sym("B"), "2024-05-31", "2024-04-09", {{16, 2}});
        params(sym("C"), "2024-04-10", "2024-04-09", {{1, 50}});
        params(sym("C"), "2024-04-11", "2024-04-09", {{1, 7}});

        trade("CL1", sym("A"), "2024-04-30", 2, 100);
        trade("CL2", sym("A"), "2024-04-30", -2, 100);
        trade("CL1", sym("A"), "2024-04-30", 50, 100, "MCX");  // another exchange
        trade("CL1", sym("B"), "2024-04-30", 1, 10);
        trade("CL1", sym("B"), "2024-04-30", -1, 10);
        trade("CL1", sym("B"), "2024-05-31", 3, 10);
        trade("CL2", sym("B"), "2024-04-30", 1, 10);
        trade("CL2", sym("B"), "2024-05-31", 1, 10);
        trade("CL1", sym("C"), "2024-04-10", 1, 1);
        trade("CL1", sym("C"), "2024-04-11", 1, 1);
    }

    QString rows(const char* client, const QString& symbol = {}) {
        QStringList out;
        for (const ScenarioQtyRow& r : ScenarioQtyRows(c_.session(), client, symbol, "10-04-2024"))
            out << QStringList{r.clientCode, r.clientName, r.symbol.mid(base_.size()), r.largest}.join("|");
        return out.join(", ");
    }

    TestCompany c_;
    QString base_;
};

TEST_F(ScenarioQty, LargestScenarioValuePerSymbol) {
    seed();
    // A: 2 x 100 against -5, 0, 3 gives 600; sold it gives 1000. B for CL1: only the open expiry, 3 x 10 x 2.
    // C: only the contract expiring after the date. CL2's B: scenario 1 gives 40 and scenario 16 gives 20 over
    // its two expiries, so the largest of the sums is 40.
    EXPECT_EQ(rows("CL1").toStdString(), "CL1|Client One|A|600, CL1|Client One|B|60, CL1|Client One|C|7");
    EXPECT_EQ(rows("CL2").toStdString(), "CL2|Client Two|A|1000, CL2|Client Two|B|40");
    EXPECT_EQ(rows("CL1", sym("B")).toStdString(), "CL1|Client One|B|60");
    EXPECT_EQ(rows("CL3").toStdString(), "");
}

// Some trade files leave blanks about the symbol: CL1's B trades stored with one before or after it are of B's
// position and take B's risk arrays, as though stored trimmed, and B typed picks them.
TEST_F(ScenarioQty, ASymbolStoredWithBlanksIsOfItsSymbol) {
    seed();
    const std::string every = rows("CL1").toStdString(), ofB = rows("CL1", sym("B")).toStdString();
    c_.db().exec("UPDATE " + c_.table("COTRNMAST") + " SET SYMBOL = CASE WHEN TRN_QTY < 0 THEN ' ' || SYMBOL"
                 " ELSE SYMBOL || ' ' END WHERE CLIENTCODE = 'CL1' AND SYMBOL = $1::text AND TRN_QTY IN (-1, 3)",
                 {sym("B")});
    EXPECT_EQ(rows("CL1").toStdString(), every);
    EXPECT_EQ(rows("CL1", sym("B")).toStdString(), ofB);
    EXPECT_EQ(rows("CL1", " " + sym("B") + " ").toStdString(), ofB) << "the typed symbol read without its blanks";
}

TEST_F(ScenarioQty, ABuyAndSellThatCancelOutLeaveNoRow) {
    params(sym("B"), "2024-04-30", "2024-04-09", {{1, 4}});
    trade("CL3", sym("B"), "2024-04-30", 5, 10);
    trade("CL3", sym("B"), "2024-04-30", -5, 10);
    EXPECT_EQ(rows("CL3").toStdString(), "");
}

// Each position is valued with the risk array of its own series, whatever the prices of the expiry's others: a
// future with the futures array (CL1: 3 x 10 x 2 = 60), an option with that of its strike and type (CL2's put 100:
// 1 x 10 x 60 = 600; CL3's call 110: 2 x 10 x 80 = 1600). An option whose series has no array is left out.
TEST_F(ScenarioQty, EachPositionTakesTheRiskArrayOfItsOwnSeries) {
    series(sym("D"), "FUT", 0, {}, "", {{1, 2}});
    series(sym("D"), "OPT", 50, 100, "C", {{1, 30}});
    series(sym("D"), "OPT", 40, 110, "C", {{1, 80}});
    series(sym("D"), "OPT", 45, 100, "P", {{2, 60}});
    trade("CL1", sym("D"), "2024-04-30", 3, 10, "NCDEX", "FUTCOM");
    trade("CL2", sym("D"), "2024-04-30", 1, 10, "NCDEX", "OPTFUT", 100, "PE");
    trade("CL3", sym("D"), "2024-04-30", 2, 10, "NCDEX", "OPTFUT", 110, "CE");
    trade("CL3", sym("D"), "2024-04-30", 5, 10, "NCDEX", "OPTFUT", 120, "CE");
    EXPECT_EQ(rows("CL1").toStdString(), "CL1|Client One|D|60");
    EXPECT_EQ(rows("CL2").toStdString(), "CL2|Client Two|D|600");
    EXPECT_EQ(rows("CL3").toStdString(), "CL3|Client Three|D|1600");
}

TEST_F(ScenarioQty, FillsOneGridRowPerSymbolBelowTheHeading) {
    seed();
    QTableWidget grid(2, 4);
    const QStringList heading{"Code", "Name", "Symbol", "Margin"};
    for (int col = 0; col < 4; ++col) grid.setItem(0, col, new QTableWidgetItem(heading[col]));

    SpanScenarioQty(c_.session(), "CL1", "", "10-04-2024", &grid);
    ASSERT_EQ(grid.rowCount(), 4);
    QStringList shown;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < 4; ++col) cells << (grid.item(r, col) ? grid.item(r, col)->text() : "?");
        shown << cells.join("|");
    }
    EXPECT_EQ(shown.join("\n").toStdString(),
              QString("Code|Name|Symbol|Margin\nCL1|Client One|%1|600\nCL1|Client One|%2|60\nCL1|Client One|%3|7")
                  .arg(sym("A"), sym("B"), sym("C"))
                  .toStdString());

    // A client without open positions leaves the grid as it was.
    SpanScenarioQty(c_.session(), "CL3", "", "10-04-2024", &grid);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.item(1, 2)->text(), sym("A"));
}

}  // namespace
}  // namespace tarvex
