/*
 * Builds two days of random but repeatable trading in a test company and posts their bills. The
 * values come from one fixed seed, so a draw added or moved shifts the values drawn after it.
 * generateDay enters the tax and fee settings first, then eleven clients with trades and margins,
 * lets the caller's hook change the company, and posts the first day before any trade of the
 * second day exists. The second day reads each client's multiplier back from the trade table and
 * is posted in turn. A twelfth client with a ready-made bill goes in last, after every posting.
 */
#include "generated_day.h"

#include "billing/post_bills.h"
#include "platform/db.h"

#include <QTime>

#include <gtest/gtest.h>

#include <map>

namespace tarvex::test {

// The number is joined as text, so no binary rounding touches the fraction: base 100, a draw of 7
// and ".0049" give "107.0049". The draw adds 0 to 39 to the base.
QString Generator::price(int base) {
    static const std::vector<QString> fractions = {"0", ".005", ".0050", ".0049", ".0051", ".995", ".125",
                                                   ".0025", ".5", ".0001", ".9999", ".015", ".045", ".3333"};
    return QString::number(base + pick(40)) + of(fractions);
}

// Hours run from 9 to 16, so the latest time is 16:59:59. Each part is padded to two digits, which
// makes the texts sort in time order.
QString Generator::time() {
    const int draws[] = {9 + pick(8), pick(60), pick(60)};
    return QTime(draws[0], draws[1], draws[2]).toString("hh:mm:ss");
}

// One draw in eight gives a null, a trade with no brokerage at all, which is not the same as "0".
// Of the rest about a quarter turn negative, but a zero stays "0" and never becomes "-0".
QVariant Generator::brokerage() {
    static const std::vector<QString> amounts = {"0", "0.005", "0.0049", "1.2345", "14.245", "2.0050", "0.0150",
                                                 "3", "7.8751", "0.0001", "12.345"};
    if (pick(8) == 0) return {};
    const QString a = of(amounts);
    return pick(4) == 0 && a != "0" ? "-" + a : a;
}

void generateDay(TestCompany& c, const std::function<void(TestCompany&)>& beforePosting) {
    buildPostingDay(c);
    Generator g;
    // Each client takes the entry at its number modulo the list's length, and the differing
    // lengths mix the settings: client 7 gets "Ignore", "Pay" and "Digital". Eleven clients reach
    // every entry of these three lists, the empty and null ones included.
    const std::vector<QVariant> methods = {"Pay", "Charge", "Ignore", "", QVariant()};
    const std::vector<QString> staxMethods = {"Charge", "Pay", "Exempt"};
    const std::vector<QVariant> types = {"Normal", "Digital", "", " Normal ", "normal", QVariant()};
    const std::vector<QString> multipliers = {"1", "10", "0.5", "2.5"};
    c.db().exec("UPDATE " + c.table("PARA") + " SET PHYCONT_CHARGES = 12.5, PHYCONT_CONTROL = 'PHYCTL',"
                " PHYCONT_NARR = NULL WHERE EXCHANGE = 'MCX'");
    insertRow(c, "PARTYMST", {{"PAR_CODE", "PHYCTL"}, {"PAR_NAME", "Paper notes"}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "POSTAGE"}, {"NARRATION", "Courier"}});
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 2 WHERE CONTNAME = $1", {contractName("DINREUR")});
    // Stamp duty of 0.002 % of the value with 10 % service tax on it, and a transaction fee a unit, for the clients
    // who are charged them or paid them back.
    c.db().exec("UPDATE " + c.table("PARA") + " SET STAMPDUTYPER = 0.002, STAMPDUTY_ROUND = 'N' WHERE EXCHANGE = 'MCX'");
    // The period has to cover both generated days, 27 and 28 June 2024; the fee rows below use the
    // same one.
    insertRow(c, "STAXMST", {{"EXCHANGE", kExchange}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                             {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "10"}});
    for (const auto& [symbol, fee] : {std::pair{"GOLD", "1.75"}, std::pair{"SILVER", "0.0125"}, std::pair{"DINREUR", "0.5"}})
        insertRow(c, "MARGINTABLE", {{"EXCHANGE", kExchange}, {"SYMBOL", symbol}, {"DATEFROM", QDate(2024, 4, 1)},
                                     {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"},
                                     {"TRANSACTION_FEE_PERUNIT", fee}});
    const std::vector<QString> applied = {"C", "N", "P"};
    int tradeNo = 7000;
    for (int i = 1; i <= 11; ++i) {
        const QString code = QString("G%1").arg(i, 2, 10, QChar('0'));
        insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code},
                                      {"CONTRACT_TYPE", types[size_t(i % types.size())]},
                                      {"TOTMINBROK", i % 4 == 0 ? "Y" : "N"}});
        // The remainders i % 3 and i / 3 % 3 act as two base-3 digits, so clients 1 to 9 meet all
        // nine pairs of stamp duty and transaction fee settings: client 5 gets "P" and "N". The
        // service tax method uses i % 3 too and so moves in step with the stamp duty.
        insertRow(c, "PARTYMST_FIXES",
                  {{"PARTY_CD", code}, {"EXCHANGE", kExchange}, {"BROKERAGEMETHOD", methods[size_t(i % methods.size())]},
                   {"STAXMETHOD", staxMethods[size_t(i % staxMethods.size())]},
                   {"STAMPDUTYAPPLIED", applied[size_t(i % 3)]}, {"TRANSACTIONFEEAPPLIED", applied[size_t(i / 3 % 3)]},
                   {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"}});
        // Drawn once for each client, so that a position carried in and the day's own trades in a
        // contract share one multiplier.
        std::map<QString, QString> multiplier;
        for (const QString symbol : {"GOLD", "SILVER", "DINREUR"}) multiplier[symbol] = g.of(multipliers);
        if (g.pick(3) == 0) {
            // The sign is drawn apart from the size of 1 to 4, so a carried position is never
            // zero.
            const QString qty = QString::number(g.pick(2) ? 1 + g.pick(4) : -1 - g.pick(4));
            addTrade(c, code, "GOLD", qty, g.price(100),
                     {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"},
                      {"MULTIPLIER", multiplier["GOLD"]}},
                     false);
        }
        const int trades = 3 + g.pick(10);
        for (int t = 0; t < trades; ++t) {
            // GOLD stands in the list twice and so gets about half of the trades.
            const QString symbol = g.of(std::vector<QString>{"GOLD", "GOLD", "SILVER", "DINREUR"});
            // Parts of a lot now and then; a GOLD price below zero now and then, as crude oil once traded.
            const QString size = QString::number(1 + g.pick(5)) + (g.pick(6) ? "" : ".5");
            const QString qty = g.pick(2) ? size : "-" + size;
            const QString price = (symbol == "GOLD" && g.pick(10) == 0 ? "-" : "") +
                                  g.price(symbol == "GOLD" ? 100 : symbol == "SILVER" ? 200 : 90);
            // A braced list is evaluated from left to right, and this one relies on it: ORDERNO
            // reads the trade number after TRADENO has raised it, so the first trade is 7001 with
            // order 107001.
            Columns more = {{"TRN_BROK", g.brokerage()},
                            {"MULTIPLIER", multiplier[symbol]},
                            {"TRADE_TIME", g.time()},
                            {"TRADENO", QString::number(++tradeNo)},
                            {"ORDERNO", QString::number(tradeNo + 100000)},
                            {"NETPRICE", price},
                            {"TRADESTATUS", g.pick(3) ? "11" : "12"}};
            if (symbol == "DINREUR") more.emplace_back("MULTI1", "91");
            addTrade(c, code, symbol, qty, price, more, false);
        }
        // The day's margins: a client's "MG13" rows (an empty type counts as one) and a SPAN row that does not.
        if (g.pick(2))
            insertRow(c, "FOMARGIN", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CLIENTCD", code},
                                      {"FILETYPE", g.pick(2) ? QVariant("MG13") : QVariant()},
                                      {"TOTALMGN", g.price(1000)}});
        if (g.pick(3) == 0)
            insertRow(c, "FOMARGIN", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CLIENTCD", code},
                                      {"FILETYPE", "SH13"}, {"TOTALMGN", "99"}});
    }
    Session& s = c.session();
    // ASSERT_EQ needs a function returning void, and a failure leaves only this lambda:
    // generateDay runs on, so a caller has to check HasFatalFailure afterwards. The lines the
    // command reports are collected for the failure text.
    const auto post = [&](const QString& date, const char* type) {
        QStringList said;
        ASSERT_EQ(billing::PostBillsCommand(s, {kExchange, date, type, "--proceed-without-bf",
                                                "--ignore-brokerage-check", "--accept-difference"},
                                            [&](const QString& line) { said << line; }),
                  0)
            << date.toStdString() << type << said.join("\n").toStdString() << c.ui().texts().join("\n").toStdString();
    };
    // The hook has to run here, since rows added after the posting would not reach the first day's
    // bills. An empty function is skipped.
    if (beforePosting) beforePosting(c);
    post("27-06-2024", "DLYMTM");
    post("27-06-2024", "DLYEXP");
    // The next day: the positions carried in, a few trades more in the contracts still running.
    for (int i = 1; i <= 11; ++i) {
        const QString code = QString("G%1").arg(i, 2, 10, QChar('0'));
        const int trades = g.pick(5);
        for (int t = 0; t < trades; ++t) {
            const bool euro = g.pick(3) == 0;
            const QString symbol = euro ? "DINREUR" : "GOLD";
            const QString price = g.price(euro ? 90 : 100);
            // Keeps the multiplier the client already has in the contract. With no trade in it
            // yet, max yields null, and the empty text falls back to 1 below.
            const QString multiplier = c.db().scalarText(
                "SELECT max(MULTIPLIER)::text FROM " + c.table("COTRNMAST") + " WHERE CLIENTCODE = $1 AND SYMBOL = $2",
                {code, symbol});
            Columns more = {{"TRADE_DATE", kSecondDay},
                            {"TRN_BROK", g.brokerage()},
                            {"MULTIPLIER", multiplier.isEmpty() ? QString("1") : multiplier},
                            {"TRADE_TIME", QString("1%1:%2:00").arg(g.pick(6)).arg(g.pick(60), 2, 10, QChar('0'))},
                            {"TRADENO", QString::number(++tradeNo)},
                            {"NETPRICE", price}};
            // Agrees with the EURO rate of 91.5 entered for this day further down; the first day's
            // trades carry 91.
            if (euro) more.emplace_back("MULTI1", "91.5");
            addTrade(c, code, symbol, QString::number(g.pick(2) ? 1 + g.pick(4) : -1 - g.pick(4)), price, more, false);
        }
    }
    for (const auto& [symbol, close] : {std::pair{"GOLD", "131.0051"}, std::pair{"DINREUR", "91.125"}})
        insertRow(c, "CODAILYPRICE", {{"WDATE", kSecondDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName(symbol)},
                                      {"CLOSPRICE", close}, {"EXPIRYDATE", expiryOf(symbol)}});
    insertRow(c, "CONVPRICE", {{"TRDATE", kSecondDay}, {"EURO", "91.5"}, {"GBP", "105"}});
    post("28-06-2024", "DLYMTM");
    // A bill left by an earlier master: its client has since lost the master row.
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "G12"}, {"EXCHANGE", kExchange}, {"BROKERAGEMETHOD", "Pay"},
                                    {"STAXMETHOD", "Charge"}});
    addTrade(c, "G12", "GOLD", "3", g.price(100), {{"TRN_BROK", "-1.005"}, {"MULTIPLIER", "2.5"}}, false);
    addTrade(c, "G12", "GOLD", "-1", g.price(100), {{"TRN_BROK", QVariant()}, {"MULTIPLIER", "2.5"}}, false);
    // Written by hand, so its figures must add up by themselves: -500.25 less 1.01 brokerage and
    // 0.12 tax is -501.38.
    insertRow(c, "COBILL", {{"BDATE", kDay}, {"BILLDATE", kPostDay}, {"CLIENTID", "G12"}, {"EXCHANGE", kExchange},
                            {"BILLNO", "DLYMTM/G12-2706"}, {"GROSSAMT", "-500.25"}, {"BROK", "1.01"}, {"STAX", "0.12"},
                            {"NETAMT", "-501.38"}});
}

}  // namespace tarvex::test
