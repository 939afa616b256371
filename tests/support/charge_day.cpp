/*
 * Fills a test company with one generated MCX trading day. The exchange's rates go in first, then
 * clients with their settings, fees and trades, gathered in memory and copied in under one
 * transaction. Every value follows from the client's index and the trade's number by division and
 * remainder, without randomness, so the same count and day give the same rows. The returned codes
 * name the generated clients in order.
 */
#include "support/charge_day.h"

#include <vector>

namespace tarvex::test {

namespace {

// Wraps round the list, so index 7 in four choices gives the last one. The index must not be
// negative nor the list empty.
QString pick(int i, const QStringList& choices) { return choices.at(i % choices.size()); }

void rates(TestCompany& c, const QDate& day) {
    Db& db = c.db();
    // An UPDATE adds no rows, so the company must already hold MCX in PARA and HO in BRANCHMST.
    // The change date lies 30 days before the trading day, which therefore falls under the new
    // rate of 12.36, not the old 10.3.
    db.exec("UPDATE " + c.table("PARA") +
            " SET STAXPER = 12.36, STAXPER_OLD = 10.3, NEWSTAXDATE = $1::date, NSETAXCD = 'TRNAC',"
            " STAMPDUTYCONTROL = 'STAMPAC', STAMPDUTYPER = 0.002, STAMPDUTY_ROUND = 'Y', STAXTURN_ACTIVATE = 'Y'"
            " WHERE EXCHANGE = 'MCX'",
            {day.addDays(-30)});
    db.exec("UPDATE " + c.table("BRANCHMST") + " SET BRSTAMPDUTYPER = 0.003, STAMP_MAX = 75 WHERE CODE = 'HO'");
    db.exec("INSERT INTO " + c.table("BRANCHMST") + " (CODE, NAME, BRSTAMPDUTYPER) VALUES ('B1', 'Branch 1', NULL)");
    // The accounts here must match the ones named elsewhere: TRNAC and STAMPAC in PARA, TAX1AC in
    // TAX_DETAIL. As with the rates below, the trading day has to lie between 2000 and 2050 to be
    // covered.
    db.exec("INSERT INTO " + c.table("STAXMST") +
            " (EXCHANGE, TAXTYPE, DATEFROM, DATETO, TAXPER) VALUES"
            " ('MCX', 'TRNAC', DATE '2000-01-01', DATE '2050-12-31', 18), ('MCX', 'STAMPAC', DATE '2000-01-01',"
            " DATE '2050-12-31', 12.36), ('MCX', 'TAX1AC', DATE '2000-01-01', DATE '2050-12-31', 10)");
    db.exec("INSERT INTO " + c.table("TAX_DETAIL") +
            " (EXCHANGE, TAXTYPE, NARRATION, CONTROLAC, ROUNDOFF, ONEXP) VALUES"
            " ('MCX', 'TAX1', 'Clearing', 'TAX1AC', 'Y', 'N'), ('MCX', 'STAMPDUTY', 'Stamp', 'STAMPAC', 'Y', 'Y')");
    // MH and B1 are among the states and branches handed to the clients, while KA and HO get no
    // row here. MAX_TAX appears as an amount, as NULL and as 0, so that the three cases stay
    // distinct.
    db.exec("INSERT INTO " + c.table("TAXMASTER") +
            " (EXCHANGE, TAXTYPE, CLIENTCD, CODETYPE, SYMBOL, TAXPER, MAX_TAX, DATEFROM, DATETO) VALUES"
            " ('MCX', 'STAMPDUTY', 'ZZZZZZ', 'CLIENT', NULL, 0.05, 40, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', 'STAMPDUTY', 'MH', 'STATE', NULL, 0.07, NULL, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', 'STAMPDUTY', 'B1', 'BRANCH', NULL, 0.11, 0, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', 'TAX1', 'ZZZZZZ', 'CLIENT', 'GOLD', 0.013, NULL, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', 'POSTAGE', 'ZZZZZZ', 'CLIENT', NULL, 15, NULL, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', 'POSTAGE', 'MH', 'STATE', NULL, 20, NULL, DATE '2000-01-01', DATE '2050-12-31')");
    // GOLD has a fee for both types, SILVER for NORMAL only and ZINC, which is also traded, has
    // none.
    db.exec("INSERT INTO " + c.table("MARGINTABLE") +
            " (EXCHANGE, CLIENTCODE, SYMBOL, TYPE, TRANSACTION_FEE_PERUNIT, DATEFROM, DATETO) VALUES"
            " ('MCX', NULL, 'GOLD', 'NORMAL', 0.0125, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', NULL, 'GOLD', 'SAME DAY', 0.0063, DATE '2000-01-01', DATE '2050-12-31'),"
            " ('MCX', NULL, 'SILVER', 'NORMAL', 0.0215, DATE '2000-01-01', DATE '2050-12-31')");
}

}  // namespace

QStringList generateChargeDay(TestCompany& c, int clients, const QDate& day) {
    rates(c, day);
    QStringList codes;
    std::vector<QVariantList> parties, fixes, fees, trades;
    const QDate later = day.addDays(40);
    for (int i = 0; i < clients; ++i) {
        // Padded to five digits: client 7 becomes G00007.
        const QString code = QString("G%1").arg(i, 5, 10, QChar('0'));
        codes << code;
        // The first list only sets every fifth client to no branch; the others go by the three-way
        // list. Client 4 gets none, while client 7 picks HO first, which is not ZZ, and so takes
        // B1.
        parties.push_back({code, "Client " + code, pick(i, {"", "B1", "HO", "", "ZZ"}) == "ZZ" ? "" : pick(i, {"", "B1", "HO"}),
                           pick(i / 3, {"", "MH", "KA"}), i % 4 == 0 ? QVariant("0.004") : QVariant(QString())});
        // The divisors make the settings change at different paces, so they meet in varied
        // combinations: TRANSACTIONFEEAPPLIED is C for clients 0 and 1 and P for 2 and 3, while
        // STAXMETHOD changes with each client.
        if (i % 17 != 16)  // a few clients without settings on the exchange
            fixes.push_back({code, "MCX", pick(i, {"Charge", "Charge", "Pay"}), pick(i, {"Charge", "Pay", "", "Other"}),
                             pick(i / 2, {"C", "P", "N", ""}), pick(i / 5, {"C", "P", "N"}),
                             pick(i / 7, {"C", "P", "N", ""}), pick(i, {"C", "N", ""}), pick(i / 3, {"", "N", "C"}),
                             pick(i / 4, {"", "N"})});
        if (i % 9 == 0)
            fees.push_back({"MCX", code, pick(i, {"GOLD", "", "SILVER"}), "NORMAL", "0.009", QDate(2000, 1, 1),
                            QDate(2050, 12, 31)});
        const int count = 2 + i % 5;
        for (int k = 0; k < count; ++k) {
            // A client has at most six trades, fewer than the step of 7, so no two trades share a
            // number.
            const int n = i * 7 + k;
            const bool option = n % 4 == 3;
            const QString status = pick(n / 2, {"11", "11", "BF", "CL", "EX", "11", "CF", ""});
            const QDate expiry = n % 3 == 0 ? day : later;
            // Runs from -15 to 15 and is never zero: trade 7 gives (7 - 5) * 2 = 4, trade 0 gives
            // -5, and trade 5 would give 0 and becomes 3.
            const QString qty = QString::number((n % 11 - 5) * (1 + n % 3) == 0 ? 3 : (n % 11 - 5) * (1 + n % 3));
            // Built as text to keep the decimals exact. Without the padding trade 7 would read
            // 107.7 instead of 107.07.
            const QString price = QString("%1.%2").arg(100 + n % 900).arg(n % 100, 2, 10, QChar('0'));
            trades.push_back({code, day, "MCX", option ? "OPTCOM" : "FUTCOM", pick(n, {"GOLD", "SILVER", "GOLD", "ZINC"}),
                              expiry, qty, price, pick(n, {"1", "10", "100"}), n % 6 == 0 ? QVariant("2") : QVariant(QString()),
                              QString("%1.%2").arg(n % 40).arg(n % 1000, 3, 10, QChar('0')), status,
                              n % 5 == 0 ? QVariant("SD") : QVariant(QString())});
        }
    }
    Db& db = c.db();
    Transaction tx(db);
    // Values are matched to columns by position, so each column list must keep the order in which
    // the rows were filled above.
    db.copyIn(c.table("PARTYMST"), {"PAR_CODE", "PAR_NAME", "BRANCHIND", "STATECODE", "STAMPDUTYPER"}, parties);
    db.copyIn(c.table("PARTYMST_FIXES"),
              {"PARTY_CD", "EXCHANGE", "BROKERAGEMETHOD", "STAXMETHOD", "TRANSACTIONFEEAPPLIED", "STAMPDUTYAPPLIED",
               "TAX1APPLIED", "STAXTURNFLAG", "STAXSTAMPFLAG", "STAXTAX1FLAG"},
              fixes);
    db.copyIn(c.table("MARGINTABLE"), {"EXCHANGE", "CLIENTCODE", "SYMBOL", "TYPE", "TRANSACTION_FEE_PERUNIT", "DATEFROM",
                                       "DATETO"},
              fees);
    db.copyIn(c.table("COTRNMAST"),
              {"CLIENTCODE", "TRADE_DATE", "EXCHANGE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "TRN_QTY", "TRADEPRICE",
               "MULTIPLIER", "MULTI1", "TRN_BROK", "TRADESTATUS", "BROKFLAG"},
              trades);
    // Comes after the last copy, so that clients, settings, fees and trades are committed
    // together; the rates were written before this transaction began.
    tx.commit();
    return codes;
}

}  // namespace tarvex::test
