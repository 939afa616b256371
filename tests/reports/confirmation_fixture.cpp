/*
 * Fills a test company with the accounts and contracts that trade confirmation tests need, then
 * lets a test add single trade legs and bills to it. The constructor has to run first, as it
 * stores the rows that legs and bills refer to. After that leg() and bill() insert one row each,
 * and filters() gives a request for MCX from 1 to 3 April 2024 to read them back.
 */
#include "reports/confirmation_fixture.h"

namespace tarvex::test {

// The session reference is taken from company, which works because company is declared before s
// and so is built first.
ConfirmationDay::ConfirmationDay() : s(company.session()) {
    Db& db = company.db();
    db.exec("UPDATE " + s.table("PARA") +
            " SET ADD1 = 'Bullion Lane', ADD2 = 'Fort', ADD3 = 'Mumbai', ADD4 = '400001', PHNOS = '022-1234',"
            " COMCMID = 'CM01' WHERE EXCHANGE = 'MCX'");
    const char* accounts[][4] = {{"A001", "Ravi Traders", "G1", "B1"},
                                 {"B002", "Sita Metals", "", "B2"},
                                 {"CM01", "Clearing Member", "", ""},
                                 {"C/3", "Slash Code", "", ""}};
    for (const auto& a : accounts) {
        db.exec("INSERT INTO " + s.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, GROUPCLIENT, BRANCHIND, PHNOS) VALUES ($1, $2, $3, $4, '98200')",
                {a[0], a[1], QString(a[2]), QString(a[3])});
        // Each account is set up on both exchanges, so a leg on either finds its client's
        // settings.
        for (const char* exchange : {"MCX", "NCDEX"})
            db.exec("INSERT INTO " + s.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) VALUES ($1, $2)",
                    {a[0], exchange});
    }
    // Gold has the same name on both exchanges but a lot of 100 on one and 10 on the other, so a
    // lookup by name alone would find two rows. Silver's lot is 0.
    const char* contracts[][4] = {{"MCX", "FUTCOM GOLD 05JUN2024", "GOLD", "100"},
                                  {"MCX", "FUTCOM SILVER 05JUN2024", "SILVER", "0"},
                                  {"NCDEX", "FUTCOM GOLD 05JUN2024", "GOLD", "10"}};
    for (const auto& c : contracts)
        db.exec("INSERT INTO " + s.table("COCONTRACTS") +
                    " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT, INSTRUMENT_TYPE) VALUES ($1, $2, $3,"
                    " DATE '2024-06-05', $4::numeric, 'FUTCOM')",
                {c[0], c[1], c[2], c[3]});
}

void ConfirmationDay::leg(int slno, const QString& date, const QString& client, const QString& contract,
                          const QString& qty, const QString& price, const QVariant& brok, const QString& status,
                          const QString& remark, const QString& exchange) {
    // The symbol is the second word of the contract name, GOLD in "FUTCOM GOLD 05JUN2024". The
    // expiry stored below is fixed at 5 June 2024 whatever the name says.
    const QString symbol = contract.section(' ', 1, 1);
    // Amounts travel as text and are cast to numeric by the database, so no binary fraction creeps
    // in. A null brok is stored as NULL.
    company.db().exec("INSERT INTO " + s.table("COTRNMAST") +
                          " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                          " SECURITYNAME, TRN_QTY, TRADEPRICE, TRN_BROK, MULTIPLIER, TRADESTATUS, REMARK, USERID,"
                          " TRADE_TIME) VALUES ($1, to_date($2, 'dd-mm-yyyy'), $3, $4, 'FUTCOM', $5, DATE '2024-06-05',"
                          " $6, $7::numeric, $8::numeric, $9::numeric, 1, $10, $11, 'U1', '10:15:00')",
                      {slno, date, exchange, client, symbol, contract, qty, price, brok, status, remark});
}

void ConfirmationDay::bill(const QString& date, const QString& client, const QString& billNo, const QString& stax,
                           const QString& stamp) {
    // Beside the two amounts passed in, each bill carries NSETAX 1, STAX_TURN 2, TAX1 3 and
    // STAX_TAX1 4, all different so that swapped columns show.
    company.db().exec("INSERT INTO " + s.table("COBILL") +
                          " (BDATE, CLIENTID, BILLNO, EXCHANGE, STAX, NSETAX, STAMP, STAX_TURN, TAX1, STAX_TAX1)"
                          " VALUES (to_date($1, 'dd-mm-yyyy'), $2, $3, 'MCX', $4::numeric, 1, $5::numeric, 2, 3, 4)",
                      {date, client, billNo, stax, stamp});
}

reports::ConfFilters ConfirmationDay::filters() const {
    reports::ConfFilters f;
    f.exchange = "MCX";
    f.fromDate = "01-04-2024";
    f.toDate = "03-04-2024";
    return f;
}

}  // namespace tarvex::test
