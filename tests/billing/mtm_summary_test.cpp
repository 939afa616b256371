#include "billing/mtm_summary.h"
#include "billing/mtm_summary_window.h"

#include "common/master_form_window.h"
#include "platform/edit_grid.h"
#include "support/grid_text.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace tarvex {
namespace {

const QDate kTradeDate(2024, 4, 10);
const QDate kPreviousDate(2024, 4, 9);

// A few clients, each with the legs of one case, their ledgers and the prices of both dates.
struct MtmBooks {
    MtmBooks() : s(company.session()) {
        Db& db = company.db();
        for (const char* exchange : {"MCX", "NCDEX"})
            db.exec("INSERT INTO " + s.table("PARA") + " (EXCHANGE) SELECT $1::text WHERE NOT EXISTS (SELECT 1 FROM " +
                        s.table("PARA") + " WHERE EXCHANGE = $1::text)",
                    {QString(exchange)});
        db.exec("UPDATE " + s.table("PARA") + " SET STAXPER = 18");
        const char* clients[][2] = {{"C1", "Long Ten"},  {"C2", "Bought Today"}, {"C3", "Expired Between"},
                                    {"C4", "Left Out Legs"}, {"C5", "Split Brokerage"}, {"C6", "Ncdex Long"}, {"C7", "No Settings"},
                                    {"C8", "No Price"}};
        for (const auto& c : clients) {
            db.exec("INSERT INTO " + s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $2)", {c[0], c[1]});
            if (QString(c[0]) != "C7") fixes(c[0], "MCX");
            fixes(c[0], "NCDEX");
        }
        db.exec("UPDATE " + s.table("PARTYMST_FIXES") +
                " SET DAILYMARGINACCOUNTCODE = 'DM-C1', CASHMARGINACCOUNTCODE = 'SM-C1' WHERE PARTY_CD = 'C1'"
                " AND EXCHANGE = 'NCDEX'");
        // The MCX settings name margin accounts too; only the NCDEX row's count.
        db.exec("UPDATE " + s.table("PARTYMST_FIXES") +
                " SET DAILYMARGINACCOUNTCODE = 'DM-X' WHERE PARTY_CD = 'C1' AND EXCHANGE = 'MCX'");

        leg("C1", "MCX", "GOLD", "2024-06-05", "2024-04-08", "10", "100", "0");
        leg("C2", "MCX", "SILVER", "2024-06-05", "2024-04-10", "5", "200", "2");
        leg("C3", "MCX", "CRUDE", "2024-04-09", "2024-04-08", "-2", "50", "0");
        leg("C4", "MCX", "GOLD", "2024-06-05", "2024-04-08", "1", "100", "0");
        leg("C4", "MCX", "GOLD", "2024-06-05", "2024-04-08", "100", "1", "0", "1", "11", "PS03");
        leg("C4", "MCX", "GOLD", "2024-06-05", "2024-04-08", "200", "1", "0", "1", "BF");
        leg("C4", "MCX", "GOLD", "2024-06-05", "2024-04-08", "300", "1", "0", "1", "CF");
        // Legs without a status, NULL and an empty text, count no more than the brought and carried ones.
        leg("C4", "MCX", "GOLD", "2024-06-05", "2024-04-08", "400", "1", "0", "1", {});
        leg("C4", "MCX", "GOLD", "2024-06-05", "2024-04-08", "500", "1", "0", "1", {}, "EMPTY");
        db.exec("UPDATE " + s.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE REMARK = 'EMPTY'");
        leg("C5", "MCX", "GOLD", "2024-06-05", "2024-04-08", "1", "100", "0.03");
        leg("C5", "MCX", "GOLD", "2024-06-05", "2024-04-10", "1", "105", "0.03");
        leg("C6", "NCDEX", "CHANA", "2024-06-20", "2024-04-08", "4", "50", {}, "10");
        leg("C7", "MCX", "GOLD", "2024-06-05", "2024-04-08", "10", "100", "0");
        leg("C8", "MCX", "ZINC", "2024-06-05", "2024-04-08", "1", "100", "0");
        price("MCX", "GOLD", kTradeDate, "105");
        price("MCX", "GOLD", kPreviousDate, "102");
        price("MCX", "SILVER", kTradeDate, "210");
        price("MCX", "CRUDE", kPreviousDate, "45");
        price("NCDEX", "CHANA", kTradeDate, "55");
        price("NCDEX", "CHANA", kPreviousDate, "52");

        ledger("C1", "2024-04-01", "MCX", "300", "1000");
        ledger("C1", "2024-05-01", "NCDEX", "25", {});  // after the trade date: counts
        ledger("C1", "2024-04-02", {}, "999", {});      // no exchange: in neither balance
        ledger("DM-C1", "2024-04-02", "MCX", {}, "500");
        ledger("DM-C1", "2024-04-03", "NCDEX", "100", {});
        ledger("SM-C1", "2024-04-03", "NCDEX", {}, "50");
        ledger("DM-X", "2024-04-03", "MCX", {}, "7777");
    }

    void fixes(const QString& client, const QString& exchange) {
        company.db().exec("INSERT INTO " + s.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) VALUES ($1, $2)",
                          {client, exchange});
    }
    void leg(const QString& client, const QString& exchange, const QString& symbol, const QString& expiry,
             const QString& day, const QString& qty, const QString& price, const QVariant& brok,
             const QString& multiplier = "1", const QString& status = "11", const QString& remark = {}) {
        company.db().exec("INSERT INTO " + s.table("COTRNMAST") +
                              " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
                              " TRN_QTY, TRADEPRICE, TRN_BROK, MULTIPLIER, TRADESTATUS, REMARK) VALUES ($1::date, $2,"
                              " $3, 'FUTCOM', $4, $5::date, $6, $7::numeric, $8::numeric, $9::numeric, $10::numeric,"
                              " $11, $12)",
                          {day, exchange, client, symbol, expiry, "FUTCOM " + symbol, qty, price, brok, multiplier,
                           status, remark});
    }
    void price(const QString& exchange, const QString& symbol, const QDate& day, const QString& close) {
        company.db().exec("INSERT INTO " + s.table("CODAILYPRICE") +
                              " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES ($1, $2, $3, $4::numeric)",
                          {day, exchange, "FUTCOM " + symbol, close});
    }
    void ledger(const QString& account, const QString& day, const QVariant& exchange, const QVariant& debit,
                const QVariant& credit) {
        company.db().exec("INSERT INTO " + s.table("PARTYTRN") +
                              " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT) VALUES ($1, $2::date, $3, $4::numeric,"
                              " $5::numeric)",
                          {account, day, exchange, debit, credit});
    }

    std::map<QString, QString> summary(const QDate& tradeDate, const QDate& previousDate) {
        std::map<QString, QString> byCode;
        for (const billing::MtmSummaryLine& line : billing::mtmSummary(s, tradeDate, previousDate))
            byCode[line.code] = billing::mtmSummaryCells(line).mid(2).join('|');
        return byCode;
    }

    test::TestCompany company;
    Session& s;
};

TEST(MtmSummaryQuery, EachClientsMarkToMarketBalancesAndFinalAmounts) {
    MtmBooks b;
    const std::map<QString, QString> rows = b.summary(kTradeDate, kPreviousDate);
    // MCX today, previous, total, balance, final; cash and margin balances; NCDEX the same five; the final sum.
    const std::map<QString, QString> expected{
        {"C1", "30.00|20.00|50.00|700.00|750.00|400.00|50.00|0.00|0.00|0.00|-25.00|-25.00|725.00"},
        // Brokerage 2 and its 18% service tax 0.36 come off the whole mark-to-market of a leg of the day.
        {"C2", "47.64|0.00|47.64|0.00|47.64|0.00|0.00|0.00|0.00|0.00|0.00|0.00|47.64"},
        {"C3", "-10.00|10.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"},
        {"C4", "3.00|2.00|5.00|0.00|5.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|5.00"},
        // The tax is rounded once per contract and date: 0.01 on the day's 0.06 of brokerage, not 0.01 on each
        // 0.03 of a leg before and a leg after the previous date.
        {"C5", "2.97|1.96|4.93|0.00|4.93|0.00|0.00|0.00|0.00|0.00|0.00|0.00|4.93"},
        // A missing brokerage counts 0; the multiplier 10 values each unit ten times.
        {"C6", "0.00|0.00|0.00|0.00|0.00|0.00|0.00|120.00|80.00|200.00|0.00|200.00|200.00"},
        // No price at either date: valued at 0.
        {"C8", "0.00|-100.00|-100.00|0.00|-100.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|-100.00"},
    };
    EXPECT_EQ(rows, expected) << "C7 has no MCX settings row: left out";
}

// An old company may hold a client's code twice in the master, a copy of its row or one under another name: each
// client is one line, its mark-to-market counted once, under its first name.
TEST(MtmSummaryQuery, AClientStoredTwiceInTheMasterIsOneLine) {
    MtmBooks b;
    const auto lines = [&] {
        QStringList out;
        for (const billing::MtmSummaryLine& line : billing::mtmSummary(b.s, kTradeDate, kPreviousDate))
            out << billing::mtmSummaryCells(line).join('|');
        return out;
    };
    const QStringList before = lines();
    ASSERT_FALSE(before.isEmpty());
    test::storeAccountsTwice(b.company);
    b.company.db().exec("INSERT INTO " + b.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C1', 'Long Ten old')");
    EXPECT_EQ(lines().join('\n').toStdString(), before.join('\n').toStdString());
}

// Some trade files leave blanks about the symbol ("GOLD ", " GOLD"): such a leg is of its symbol's contract, its
// service tax rounded once with the contract's (C5's two legs of 0.03 brokerage), as though stored trimmed.
TEST(MtmSummaryQuery, ASymbolStoredWithBlanksIsOfItsSymbol) {
    MtmBooks b;
    const std::map<QString, QString> trimmed = b.summary(kTradeDate, kPreviousDate);
    b.company.db().exec("UPDATE " + b.s.table("COTRNMAST") +
                        " SET SYMBOL = CASE WHEN TRADE_DATE = DATE '2024-04-10' THEN 'GOLD ' ELSE ' GOLD' END"
                        " WHERE CLIENTCODE IN ('C1', 'C5')");
    EXPECT_EQ(b.summary(kTradeDate, kPreviousDate), trimmed);
}

// A long call and a short put of one symbol and expiry, named alike and closing at one price, are each valued at
// their own series' price: call 10 x 6 - 50 = 10, put -10 x 6 + 30 = -30.
TEST(MtmSummaryQuery, EachOptionSeriesIsValuedAtItsOwnPrice) {
    MtmBooks b;
    Db& db = b.company.db();
    db.exec("INSERT INTO " + b.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C9', 'Options')");
    b.fixes("C9", "MCX");
    for (const auto& [qty, price, strike, type] : {std::tuple{"10", "5", "100", "CE"}, std::tuple{"-10", "3", "110", "PE"}}) {
        db.exec("INSERT INTO " + b.s.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME, STRIKEPRICE,"
                    " OPTIONTYPE, TRN_QTY, TRADEPRICE, TRN_BROK, MULTIPLIER, TRADESTATUS) VALUES ($1::date, 'MCX', 'C9',"
                    " 'OPTFUT', 'GOLD', DATE '2024-06-05', 'OPTFUT GOLD', $2::numeric, $3, $4::numeric, $5::numeric, 0,"
                    " 1, '11')",
                {kTradeDate, QString(strike), QString(type), QString(qty), QString(price)});
        db.exec("INSERT INTO " + b.s.table("CODAILYPRICE") +
                    " (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) VALUES ($1, 'MCX', 'OPTFUT GOLD',"
                    " $2::numeric, $3, 6)",
                {kTradeDate, QString(strike), QString(type)});
    }
    EXPECT_EQ(b.summary(kTradeDate, kPreviousDate)["C9"].toStdString(),
              "-20.00|0.00|-20.00|0.00|-20.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|-20.00");
}

// Half paise on both dates, long and short: each figure is its own value rounded, the day's change too, not
// the difference of two rounded figures (1 unit at 100 closing at 100.005 and then 100.01: 0.005 each day).
TEST(MtmSummaryQuery, EachFigureIsItsOwnValueToThePaisa) {
    MtmBooks b;
    Db& db = b.company.db();
    for (const auto& [code, qty] : {std::pair{"C10", "1"}, std::pair{"C11", "-1"}}) {
        db.exec("INSERT INTO " + b.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $1)", {QString(code)});
        b.fixes(code, "MCX");
        b.leg(code, "MCX", "LEAD", "2024-06-05", "2024-04-08", qty, "100", "0");
        b.ledger(code, "2024-04-01", "MCX", {}, "0.005");
    }
    b.price("MCX", "LEAD", kPreviousDate, "100.005");
    b.price("MCX", "LEAD", kTradeDate, "100.01");
    const std::map<QString, QString> rows = b.summary(kTradeDate, kPreviousDate);
    EXPECT_EQ(rows.at("C10"), QString("0.01|0.01|0.01|0.01|0.02|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.02"));
    EXPECT_EQ(rows.at("C11"), QString("-0.01|-0.01|-0.01|0.01|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"));
}

TEST(MtmSummaryQuery, AnEmptyDateFindsNoLegsOnItsSide) {
    MtmBooks b;
    const std::map<QString, QString> noPrevious = b.summary(kTradeDate, QDate());
    EXPECT_EQ(noPrevious.at("C1").section('|', 0, 2), "50.00|0.00|50.00");
    const std::map<QString, QString> noTrade = b.summary(QDate(), kPreviousDate);
    EXPECT_EQ(noTrade.at("C1").section('|', 0, 2), "-20.00|20.00|0.00");
    EXPECT_TRUE(b.summary(QDate(), QDate()).empty());
}

TEST(MtmSummaryQuery, BalancesFromTheDayTotalsEqualTheLedgersSums) {
    MtmBooks b;
    Db& db = b.company.db();
    // Rows changed and removed after posting: the day totals follow every statement.
    db.exec("UPDATE " + b.s.table("PARTYTRN") + " SET EXCHANGE = 'NCDEX', CREDIT = 40 WHERE PARTY_CD = 'SM-C1'");
    db.exec("UPDATE " + b.s.table("PARTYTRN") + " SET EXCHANGE = 'MCX' WHERE PARTY_CD = 'DM-C1' AND DEBIT = 100");
    db.exec("DELETE FROM " + b.s.table("PARTYTRN") + " WHERE PARTY_CD = 'C1' AND EXCHANGE = 'NCDEX'");
    b.ledger("C1", "2024-04-05", "NCDEX", {}, "12.34");
    b.ledger("C6", "2024-04-05", "NCDEX", "1.01", "0.5");
    const QString ledgerSums =
        "SELECT COALESCE(SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FILTER (WHERE %1), 0) FROM " +
        b.s.table("PARTYTRN") + " WHERE PARTY_CD = $1::text";
    const auto fromLedger = [&](const QString& account, const QString& filter) {
        return Decimal::fromText(db.scalarText(ledgerSums.arg(filter), {account}));
    };
    const auto balances = billing::clientBalances(b.s, {"C1", "C6", "C9"});
    ASSERT_EQ(balances.size(), 3u);
    for (const auto& [code, balance] : balances) {
        EXPECT_EQ(balance.ncdexFin, fromLedger(code, "EXCHANGE = 'NCDEX'")) << code.toStdString();
        EXPECT_EQ(balance.mcxFin, fromLedger(code, "EXCHANGE = 'MCX'")) << code.toStdString();
    }
    const std::map<QString, billing::ClientBalances> byCode(balances.begin(), balances.end());
    EXPECT_EQ(byCode.at("C1").ncdexFin, Decimal::fromText("12.34"));
    EXPECT_EQ(byCode.at("C1").cash, fromLedger("DM-C1", "true"));
    EXPECT_EQ(byCode.at("C1").cash, Decimal::fromText("400"));
    EXPECT_EQ(byCode.at("C1").cash1, fromLedger("SM-C1", "true"));
    EXPECT_EQ(byCode.at("C6").ncdexFin, Decimal::fromText("-0.51"));
    EXPECT_EQ(byCode.at("C9").mcxFin, Decimal()) << "no ledger rows: 0";
}

TEST(MtmSummaryWindow, ShowFillsFifteenRowsAndGrowsToKeepOneEmptyRowBelowTheLast) {
    MtmBooks b;
    MTM_Summary w(b.s);
    EXPECT_EQ(w.Text1->text(), "");
    EXPECT_EQ(w.Text2->text(), "");
    w.Text1->setText("10-04-2024");
    w.Text2->setText("09-04-2024");
    w.Command1->click();
    ASSERT_TRUE(b.company.ui().messages.empty()) << b.company.ui().texts().join("; ").toStdString();
    EXPECT_EQ(w.Grid1->rowCount(), 15);
    EXPECT_EQ(test::gridRows(w.Grid1).first().toStdString(),
              "C1|Long Ten|30.00|20.00|50.00|700.00|750.00|400.00|50.00|0.00|0.00|0.00|-25.00|-25.00|725.00");
    EXPECT_EQ(w.Grid1->horizontalHeaderItem(14)->text(), "TOTAL FINAL AMT");

    // Fifteen clients: one empty row stays below the last.
    b.company.db().exec("INSERT INTO " + b.s.table("PARTYMST_FIXES") +
                        " (PARTY_CD, EXCHANGE) SELECT 'D' || i, 'MCX' FROM generate_series(1, 8) i");
    b.company.db().exec("INSERT INTO " + b.s.table("COTRNMAST") +
                        " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY, TRADEPRICE,"
                        " MULTIPLIER, TRADESTATUS) SELECT DATE '2024-04-08', 'MCX', 'D' || i, 'GOLD', DATE '2024-06-05',"
                        " 'FUTCOM GOLD', 1, 100, 1, '11' FROM generate_series(1, 8) i");
    w.Command1->click();
    EXPECT_EQ(w.Grid1->rowCount(), 16);
    EXPECT_EQ(test::gridRows(w.Grid1).at(14).section('|', 0, 0), "D8");
    EXPECT_EQ(test::gridRows(w.Grid1).at(15), "||||||||||||||");
}

TEST(MtmSummaryWindow, AWrongDateIsRefusedAndF8RunsShow) {
    MtmBooks b;
    MTM_Summary w(b.s);
    w.Text1->setText("31-02-2024");
    w.Command1->click();
    ASSERT_EQ(b.company.ui().messages.size(), 1u);
    EXPECT_EQ(b.company.ui().messages[0].text, "Invalid Date");
    EXPECT_EQ(b.company.ui().messages[0].caption, "Validate");
    EXPECT_EQ(w.Grid1->rowCount(), 0) << "nothing was run";

    b.company.ui().clear();
    w.Text1->setText("100424");
    w.Text2->setText("");
    const QList<QAction*> keys = w.actions();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0]->shortcut(), QKeySequence(Qt::Key_F8));
    keys[0]->trigger();
    EXPECT_TRUE(b.company.ui().messages.empty());
    EXPECT_EQ(w.Grid1->rowCount(), 15);
    EXPECT_EQ(test::gridRows(w.Grid1).first().section('|', 2, 4), "50.00|0.00|50.00");
}

// Digits still being typed when Show runs by its key are read as leaving the box would read them: the box shows
// the date it was taken as, and a day that cannot be is refused before anything runs.
TEST(MtmSummaryWindow, ShowTakesTheDateBoxesAsLeavingThemWould) {
    MtmBooks b;
    MTM_Summary w(b.s);
    w.Text1->setText("10042024");
    w.Text2->setText("090424");
    w.Command1->click();
    EXPECT_TRUE(b.company.ui().messages.empty()) << b.company.ui().texts().join("; ").toStdString();
    EXPECT_EQ(w.Text1->text(), "10-04-2024");
    EXPECT_EQ(w.Text2->text(), "09-04-2024");
    EXPECT_EQ(test::gridRows(w.Grid1).first().section('|', 0, 4), "C1|Long Ten|30.00|20.00|50.00");

    MTM_Summary refused(b.s);
    refused.Text1->setText("10042024");
    refused.Text2->setText("31042024");
    refused.Command1->click();
    EXPECT_EQ(b.company.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_EQ(refused.Grid1->rowCount(), 0) << "nothing was run";
}

}  // namespace
}  // namespace tarvex
