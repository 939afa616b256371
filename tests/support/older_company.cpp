/*
 * Rebuilds a company's schema into an older shape and fills it with a small, linked set of rows.
 * The structure is loosened first: identities, keys, two NOT NULL rules and four tables go, and
 * six columns are narrowed. Only then are the rows inserted, since some have missing or repeated
 * values. Clients, bill numbers and amounts recur across the tables, so a change to one row may
 * need the same change in others.
 */
#include "support/older_company.h"

#include "platform/db.h"
#include "support/test_company.h"

namespace tarvex::test {

void makeOlder(TestCompany& c) {
    Db& db = c.db();
    // PostgreSQL folds unquoted names to lower case, so the catalog lookups below need the owner
    // lowered too.
    const QString owner = c.owner().toLower();
    for (const Row& r : db.rows("SELECT table_name::text FROM information_schema.columns WHERE table_schema = $1::text"
                                " AND column_name = 'row_id'",
                                {owner}))
        db.exec("ALTER TABLE " + c.table(r.text(0)) + " DROP COLUMN ROW_ID");
    // The regclass text is already quoted, and qualified with the schema when the search path
    // needs it, so it goes into the statement without c.table().
    for (const Row& r : db.rows("SELECT conrelid::regclass::text, conname::text FROM pg_constraint k"
                                " JOIN pg_namespace n ON n.oid = k.connamespace WHERE n.nspname = $1::text"
                                " AND k.contype IN ('p', 'u')",
                                {owner}))
        db.exec("ALTER TABLE " + r.text(0) + " DROP CONSTRAINT " + r.text(1));
    // Dropping a key does not lift NOT NULL from its columns, and one of the BILLNOFILE rows below
    // has no BILLDATE.
    db.exec("ALTER TABLE " + c.table("BILLNOFILE") + " ALTER BILLDATE DROP NOT NULL, ALTER BILLTYPE DROP NOT NULL");
    // Tables no earlier system had: the start-up's logs, and the margin per symbol.
    for (const char* t : {"SESSION_INFO", "CURRENT_STATUS", "SIGNIN_FAILURES", "SYMBOLMARGIN"})
        db.exec("DROP TABLE " + c.table(t));
    // The rows below must fit these widths, or PostgreSQL refuses the insert:
    // FUTCOMSILVERMIC30APR2024 takes 24 of the 25 characters and SILVERMIC 9 of the 10.
    const struct {
        const char* table;
        const char* column;
        int width;
    } older[] = {{"COTRNMAST", "SYMBOL", 10},   {"COTRNMAST", "SECURITYNAME", 25}, {"COCONTRACTS", "SYMBOL", 10},
                 {"COCONTRACTS", "CONTNAME", 25}, {"CODAILYPRICE", "CONTNAME", 25}, {"COSTOCKTRN", "SYMBOL", 10}};
    for (const auto& o : older)
        db.exec(QString("ALTER TABLE %1 ALTER COLUMN %2 TYPE varchar(%3)").arg(c.table(o.table), o.column).arg(o.width));
    // The users already there are cleared so that the two inserted below are the only ones.
    db.exec("DELETE FROM " + c.table("USERFILE"));

    const auto insert = [&](const QString& table, const QString& columns, const QString& rows) {
        db.exec("INSERT INTO " + c.table(table) + " (" + columns + ") VALUES " + rows);
    };
    db.exec("DELETE FROM " + c.table("PARA"));
    // Two exchanges share one financial year, NCDEX without a stamp duty rate, and a third row has
    // nothing but an address line, so readers meet NULL in EXCHANGE and in both year dates.
    insert("PARA", "EXCHANGE, COMPANY, ADD1, FINYRFROM, FINYRTO, DEFAULTEXCHANGE, STAXPER, STAMPDUTYPER",
           "('MCX', 'Older Commodities Pvt Ltd', 'Mumbai', DATE '2023-04-01', DATE '2024-03-31', 'MCX', 12.3600,"
           " 0.002000000), ('NCDEX', 'Older Commodities Pvt Ltd', NULL, DATE '2023-04-01', DATE '2024-03-31',"
           " NULL, 12.3600, NULL), (NULL, NULL, 'a row the earlier system left', NULL, NULL, NULL, NULL, NULL)");
    insert("USERFILE", "USERID, RECORDID, PASSWRD, USERNAME, MULTILOGIN",
           "('ADMIN', '00', 'secret', 'Administrator', 'Y'), ('clerk1', '01', 'clerk', NULL, NULL)");
    // The GOLD contract is there twice with the same values, so a unique key over these columns
    // could not be built until one copy is gone.
    insert("COCONTRACTS", "EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, COMULTIPLIER, MKTLOT",
           "('MCX', 'FUTCOMGOLD05APR2024', 'FUTCOM', 'GOLD', DATE '2024-04-05', 100, 1),"
           " ('MCX', 'FUTCOMSILVERMIC30APR2024', 'FUTCOM', 'SILVERMIC', DATE '2024-04-30', 1, 1),"
           " ('MCX', 'FUTCOMGOLD05APR2024', 'FUTCOM', 'GOLD', DATE '2024-04-05', 100, 1)");
    // The first trade number has 20 digits and exceeds a signed 64-bit integer, whose largest
    // value is 9223372036854775807. Prices and brokerage use four decimals, down to 0.0001. The
    // last trade has no serial number, security name or status, and the client codes differ in
    // case (C001, c002).
    insert("COTRNMAST",
           "TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, TRADENO, ORDERNO, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
           " SECURITYNAME, TRN_QTY, BUYSELLIND, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, POSTINGFLAG",
           "(101, DATE '2024-03-28', 'MCX', 'C001', 12345678901234567890, 1, 'FUTCOM', 'GOLD', DATE '2024-04-05',"
           " 'FUTCOMGOLD05APR2024', 1, 'B', 65432.1234, 65432.1234, 100, 12.3456, 'NT', 'Y'),"
           " (102, DATE '2024-03-28', 'MCX', 'c002', 2, 2, 'FUTCOM', 'SILVERMIC', DATE '2024-04-30',"
           " 'FUTCOMSILVERMIC30APR2024', 3, 'S', 74999.9999, 74999.9999, 1, 0.0001, 'NT', 'Y'),"
           " (NULL, DATE '2024-03-31', 'MCX', 'C001', 3, NULL, 'FUTCOM', 'GOLD', DATE '2024-04-05', NULL, 1, 'S',"
           " 65500, 65500, 100, NULL, NULL, NULL)");
    // The amounts run from 0.01 to 999999999999.99, and the last line has neither debit nor
    // credit. The bill lines MCX/1 and MCX/2 are the ones COBILL lists below.
    insert("PARTYTRN", "PARTY_CD, WDATE, NARR, DEBIT, CREDIT, BILLNO, TRN_TYPE, EXCHANGE, CONTROLNO",
           "('C001', DATE '2024-03-28', 'Bill 28-03-2024', 1234.57, NULL, 'MCX/1', 'B', 'MCX', 11),"
           " ('c002', DATE '2024-03-28', 'Bill 28-03-2024', NULL, 0.01, 'MCX/2', 'B', 'MCX', 11),"
           " ('C001', DATE '2023-04-01', 'Op.Balance', 999999999999.99, NULL, NULL, 'O', NULL, NULL),"
           " ('C001', DATE '2024-03-31', NULL, NULL, NULL, NULL, NULL, 'MCX', NULL)");
    insert("COBILL", "BDATE, CLIENTID, BILLNO, EXCHANGE, BILLTYPE, BILLDATE",
           "(DATE '2024-03-28', 'C001', 'MCX/1', 'MCX', 'DAILY', DATE '2024-03-28'),"
           " (DATE '2024-03-28', 'c002', 'MCX/2', 'MCX', 'DAILY', DATE '2024-03-28')");
    // The debit of 1234.57 equals C001's ledger debit for bill MCX/1.
    insert("COSTOCKTRN", "WDATE, CLIENTCODE, NARR, CREDIT, DEBIT, BILLNO, SYMBOL, EXPIRYDATE, EXCHANGE, CLOSRATE",
           "(DATE '2024-03-28', 'C001', 'GOLD', NULL, 1234.57, 'MCX/1', 'GOLD', DATE '2024-04-05', 'MCX', 65432.1234)");
    // One voucher in two lines: the credit of 500.50 to C001 and the debit of 500.50 to BANK1
    // balance.
    insert("VOUFILE", "EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, DEBIT, CREDIT, CONTROLNO, STATUS",
           "('MCX', 'BRV', DATE '2024-03-31', 'BRV1', 'C001', NULL, 500.50, 12, 'POSTED'),"
           " ('MCX', 'BRV', DATE '2024-03-31', 'BRV1', 'BANK1', 500.50, NULL, 12, 'POSTED')");
    // BRV has two counters for the same day, 1 and 3, so a reader expecting one row per day and
    // type finds two; the JV row has neither date nor number.
    insert("BILLNOFILE", "BILLDATE, BILLTYPE, LASTNO",
           "(DATE '2024-03-31', 'BRV', 1), (DATE '2024-03-31', 'BRV', 3), (NULL, 'JV', NULL)");
    // Cheque 100001 of BANK1 is there twice, once blank and once filled in with the voucher's
    // 500.50.
    insert("CHEQUEFILE", "BANKCODE, CHQNO, NAME, CHQAMOUNT, ISSDATE",
           "('BANK1', 100001, NULL, NULL, NULL), ('BANK1', 100001, 'C001', 500.50, DATE '2024-03-31')");
}

}  // namespace tarvex::test
