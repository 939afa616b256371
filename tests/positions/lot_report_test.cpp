/*
 * Checks how trade legs become one lot row per client, first from the reconciliation itself and
 * then through the window that shows it. Each test builds a LotWeek with its own company and four
 * clients, writes legs straight into COTRNMAST and compares rows joined with bars: client, name,
 * quantity, carried forward, brokerage. The window test reads the same five fields back from the
 * grid, so both levels are compared in one form.
 */
#include "positions/lot_report.h"
#include "positions/lot_report_window.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/session.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

const QDate kFrom{2024, 6, 10}, kTo{2024, 6, 14};

struct LotWeek {
    TestCompany c;

    LotWeek() {
        // Only these four codes get an account, which is what makes a leg of ZZ one without a
        // client to list.
        for (const char* code : {"A1", "B1", "C1", "D1"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $2)",
                        {QString(code), QString("Name ") + code});
    }
    void leg(const QString& client, const QString& qty, const QString& status, const QString& brok = {},
             const QDate& day = kFrom, const QString& exchange = "MCX") {
        // A leg without brokerage has to reach the table as NULL: PostgreSQL cannot cast an empty
        // text to numeric, and D1's blank sum depends on it.
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (CLIENTCODE, TRADE_DATE, EXCHANGE, SYMBOL, EXPIRYDATE, TRN_QTY, TRADESTATUS, TRN_BROK)"
                        " VALUES ($1, $2, $3, 'GOLD', '2024-07-05', $4, $5, $6::numeric)",
                    {client, day, exchange, qty, status, brok});
    }
    static QString text(const positions::LotRow& r) {
        // An absent figure becomes an empty field and so stays apart from zero: D1's row ends in a
        // bare bar, C1's in 0. The exact text keeps rounding from hiding a difference.
        const auto figure = [](const std::optional<Decimal>& v) { return v ? v->toExactText() : QString(); };
        return QStringList{r.clientCode, r.name, figure(r.qty), figure(r.cf), figure(r.brok)}.join('|');
    }
    QStringList rows(const QString& exchange, const QDate& from = kFrom, const QDate& to = kTo) {
        QStringList out;
        // Rows are taken in the order they come, so the expected lists also fix the order by
        // client code.
        for (const positions::LotRow& r : positions::LotReconciliation(c.session(), {exchange, from, to}))
            out << text(r);
        return out;
    }
};

TEST(LotReport, AddsTheOrdinaryAndTheCarriedForwardLegsPerClient) {
    LotWeek w;
    w.leg("A1", "10", "11", "5");
    w.leg("A1", "-4", "12", "2", kTo);          // the last day is included
    w.leg("A1", "6", "CF");                     // a long carry: its size to CF, nothing to QTY
    w.leg("A1", "100", "BF", "30");             // brought forward and closed out count nowhere
    w.leg("A1", "-100", "CL", "30");
    w.leg("A1", "50", "", "9");                 // nor does a leg without a status
    w.leg("A1", "8", "11", "4", kTo.addDays(1));
    w.leg("A1", "7", "11", "1", kFrom, "NCDEX");
    w.leg("B1", "3", "11", "1");
    w.leg("B1", "-2", "CF");                    // a short carry takes twice its size off QTY
    w.leg("C1", "5", "CF");                     // carried forward only: no brokerage
    w.leg("D1", "2", "11");                     // no brokerage on the leg: none summed
    w.leg("ZZ", "1", "11", "1");                // no account: not listed

    // QTY adds the sizes of ordinary legs whatever their sign: A1 has 10 + 4 = 14 on MCX, and 21
    // with the 7 of NCDEX. B1's short carry gives 3 - 2 x 2 = -1, with 2 in CF. A1's brokerage is
    // 5 + 2 = 7; the amounts on its BF, CL and blank legs stay out.
    const struct {
        const char* name;
        QString exchange;
        QStringList rows;
    } cases[] = {
        {"one exchange", "MCX",
         {"A1|Name A1|14|6|7", "B1|Name B1|-1|2|1", "C1|Name C1|0|5|0", "D1|Name D1|2|0|"}},
        {"every exchange", "All",
         {"A1|Name A1|21|6|8", "B1|Name B1|-1|2|1", "C1|Name C1|0|5|0", "D1|Name D1|2|0|"}},
        {"an exchange without legs", "DGCX", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(w.rows(k.exchange), k.rows);
    }
    // The day after the week holds A1's leg of 8 alone, and the carry of 6 from the week does not
    // reach into it.
    EXPECT_EQ(w.rows("MCX", kTo.addDays(1), kTo.addDays(1)), QStringList{"A1|Name A1|8|0|4"});
}

// An old company may hold a client's code twice in the master, a copy of its row or one under another name: each
// client is one row under its first name, its lots and brokerage summed once.
TEST(LotReport, AClientStoredTwiceInTheMasterIsOneRow) {
    LotWeek w;
    w.leg("A1", "10", "11", "5");
    w.leg("A1", "6", "CF");
    w.leg("B1", "3", "11", "1");
    const QStringList before = w.rows("MCX");
    // Asserted before the copies are made, because two equal but wrong lists would pass the
    // comparison below.
    ASSERT_EQ(before, (QStringList{"A1|Name A1|10|6|5", "B1|Name B1|3|0|1"}));
    test::storeAccountsTwice(w.c);
    w.c.db().exec("INSERT INTO " + w.c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A1', 'Other A1')");
    EXPECT_EQ(w.rows("MCX"), before);
}

TEST(LotReportWindow, ShowReplacesTheGridByTheResult) {
    LotWeek w;
    w.leg("A1", "10", "11", "5");
    w.leg("B1", "3", "11", "1", kFrom, "NCDEX");
    // Set before the window is built, as the combo is expected to open on the session's exchange.
    w.c.session().exchange = "NCDEX";
    lot window(w.c.session());
    EXPECT_EQ(window.windowTitle(), "Lot Report");
    EXPECT_EQ(window.Combo1->currentText(), "NCDEX");
    EXPECT_EQ(window.Combo1->itemText(window.Combo1->count() - 1), "All");
    QStringList headings;
    for (int c = 0; c < window.Grid1->columnCount(); ++c) headings << window.Grid1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, QStringList({"CLIENTCODE", "PAR_NAME", "QTY", "CF", "BROK"}));

    window.DTP1->setDate(kFrom);
    window.DTP2->setDate(kTo);
    // Reads the grid afresh at each call, so the rows after the second click can be told from
    // those after the first.
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < window.Grid1->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < window.Grid1->columnCount(); ++c) cells << window.Grid1->text(r, c);
            out << cells.join('|');
        }
        return out;
    };
    window.Command1->click();
    EXPECT_EQ(shown(), QStringList{"B1|Name B1|3|0|1"});
    // A1 must now stand alone: a grid that was only added to would still hold B1's row from NCDEX.
    window.Combo1->setCurrentText("MCX");
    window.Command1->click();
    EXPECT_EQ(shown(), QStringList{"A1|Name A1|10|0|5"});
    EXPECT_TRUE(w.c.ui().texts().isEmpty());
}

}  // namespace
}  // namespace tarvex
