/*
 * Fills a test company with one small ledger shared by the tax-register tests, and turns register
 * results into plain strings they can compare. The statements pass through one helper that puts
 * the company's owner before the table names. Settings, accounts, ledger lines, bills and trades
 * refer to one another by code, so changing one amount or code here can shift the expected totals
 * of several tests.
 */
#include "ledger_fixture.h"

#include "platform/db.h"

namespace tarvex::test {

namespace {

// The text is taken by value because QString::replace changes it in place. Every "{T}" is
// replaced, so with an owner X "{T}PARA" becomes "X.PARA", and a statement naming two tables needs
// the marker on both.
void exec(TestCompany& c, QString sql) { c.db().exec(sql.replace("{T}", c.owner() + ".")); }

}  // namespace

void addTaxLedger(TestCompany& c) {
    // The PARA rows of NCDEX and MCX must exist already: an UPDATE that matches no row changes
    // nothing and reports no SQL error. The codes set here, such as STAMPN and NTAX, are the
    // PARTY_CD of the control rows below.
    exec(c, "UPDATE {T}PARA SET NSETAXCD = 'NTAX', DEMCHARGCONTROL = 'DEMAT', STAMPDUTYCONTROL = 'STAMPN',"
            " STAXCD = 'SERTAX', COMCMID = 'NCM', FINYRFROM = '2023-04-01', FINYRTO = '2024-03-31' WHERE EXCHANGE = 'NCDEX'");
    exec(c, "UPDATE {T}PARA SET NSETAXCD = 'MTAX', STAMPDUTYCONTROL = 'STAMPM', STAXCD = 'SERTAX', COMCMID = 'MCM',"
            " STAMPDUTYNARR = 'Stamp MCX' WHERE EXCHANGE = 'MCX'");
    exec(c, "INSERT INTO {T}TAX_DETAIL (EXCHANGE, TAXTYPE, STAX_CONTROLAC) VALUES ('NCDEX', 'TAX1', 'T1CTL'),"
            " ('NCDEX', 'STT', 'NTAX'), ('MCX', 'TAX1', 'T1M')");
    // C2 has neither branch nor state, so the stamp-duty tests expect it under "HO" by branch and
    // under a blank state. Control accounts have names too, because some registers list them:
    // SERTAX appears as "Service Tax" by client.
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME, BRANCHIND, BRANCHIND_SUB, STATECODE, PAR_ADD1) VALUES"
            " ('C1', 'One', 'B1', NULL, 'MH', 'Street 1'), ('C2', 'Two', NULL, NULL, NULL, NULL),"
            " ('C3', 'Three', 'B2', 'S1', 'GJ', NULL), ('SERTAX', 'Service Tax', NULL, NULL, NULL, NULL),"
            " ('NTAX', 'Transaction Fee', NULL, NULL, NULL, NULL), ('DEMAT', 'Demat', NULL, NULL, NULL, NULL),"
            " ('STAMPN', 'Stamp Duty', NULL, NULL, NULL, NULL), ('T1CTL', 'Tax1 Stax', NULL, NULL, NULL, NULL)");
    // C1's first bill debits 117.36, which is 100 brokerage, 12.36 service tax and 5 transaction
    // tax. On control rows the charge stands in BROK, but the STAMPN rows leave BROK NULL and
    // their duty is CREDIT less DEBIT. The second NTAX row, of 7, has no TRN_TYPE and stays out of
    // the expected transaction charge of 10.
    exec(c, "INSERT INTO {T}PARTYTRN (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT,"
            " CREDIT, BROK, STAX, WNSETAX) VALUES"
            // the clients' own bill rows
            " ('C1', '2024-05-02', '2024-05-01', 'NCDEX', 'DLYMTM/1', 'F', 'DLYMTM', NULL, 117.36, NULL, 100, 12.36, 5),"
            " ('C2', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/2', 'F', 'DLYMTM', NULL, 50, NULL, 50, 0, 0),"
            " ('C2', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/3', 'F', 'DLYMTM', NULL, 1.5, NULL, 0, 0, 1.5),"
            " ('C1', '2024-05-03', '2024-05-03', 'NCDEX', 'DLYMTM/4', 'F', 'DLYMTM', NULL, 224.72, NULL, 200, 24.72, 3.333),"
            " ('C1', '2024-05-02', '2024-05-02', 'MCX', 'DLYMTM/5', 'F', 'DLYMTM', NULL, 1123.6, NULL, 1000, 123.6, 11),"
            // the control rows of the charges
            " ('NTAX', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/1', 'F', 'DLYMTM', 'C1', NULL, 10, 10, 1.24, 9),"
            " ('NTAX', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/1', NULL, 'DLYMTM', 'C1', NULL, 7, 7, 1, 0),"
            " ('DEMAT', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/2', 'F', 'DLYMTM', 'C2', NULL, 20, 20, 2.47, 0),"
            " ('STAMPN', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/1', 'F', 'DLYMTM', 'C1', NULL, 3, NULL, 0, 0),"
            " ('STAMPN', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/2', 'F', 'DLYMTM', 'C2', NULL, 4, NULL, 0.5, 0),"
            " ('STAMPN', '2024-05-03', '2024-05-03', 'NCDEX', 'DLYMTM/6', 'F', 'DLYMTM', 'C3', NULL, 5, NULL, 0, 0),"
            " ('STAMPN', '2024-05-04', '2024-05-03', 'NCDEX', 'DLYMTM/7', 'F', 'DLYMTM', 'C3', 5, NULL, NULL, 0, 0),"
            " ('STAMPN', '2024-05-02', '2024-04-25', 'NCDEX', 'DLYMTM/8', 'F', 'DLYMTM', NULL, NULL, 1, NULL, 0, 0),"
            " ('SERTAX', '2024-05-02', '2024-05-02', 'NCDEX', 'F&O/1', 'F', 'F&OSTM', NULL, NULL, 3.71, 30, 3.71, 0),"
            " ('T1CTL', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/1', 'F', 'DLYMTM', 'C1', NULL, 4.94, 40, 4.94, 0),"
            " ('T1CTL', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYEXP/1', 'F', 'DLYEXP', 'C1', NULL, 7.42, 60, 7.42, 0),"
            // the service tax on brokerage, by day
            " ('ETAX', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/1', 'F', 'DLYMTM', 'C1', NULL, 12.36, 100, NULL, 0),"
            " ('ETAX', '2024-05-02', '2024-05-02', 'NCDEX', 'DLYMTM/2', 'F', 'DLYMTM', 'C2', 0.5, 1, 0, NULL, 0),"
            " ('ETAX', '2024-05-03', '2024-05-03', 'NCDEX', 'DLYMTM/4', 'F', 'DLYMTM', 'C1', NULL, 24.72, 200, NULL, 0),"
            " ('ETAX', '2024-05-03', '2024-05-03', 'MCX', 'DLYMTM/5', 'F', 'DLYMTM', 'C1', NULL, 123.6, 1000, NULL, 0),"
            // the service tax account around the year end
            " ('SERTAX', '2024-12-05', '2024-12-05', 'NCDEX', 'JV/1', NULL, NULL, NULL, NULL, 10, 1, NULL, 0),"
            " ('SERTAX', '2024-12-20', '2024-12-20', 'NCDEX', 'JV/2', NULL, NULL, NULL, 2, 5, NULL, NULL, 0),"
            " ('SERTAX', '2025-01-10', '2025-01-10', 'NCDEX', 'JV/3', NULL, NULL, NULL, NULL, 7.5, 2, NULL, 0),"
            " ('SERTAX', '2025-01-11', '2025-01-11', 'MCX', 'JV/4', NULL, NULL, NULL, NULL, 70, NULL, NULL, 0),"
            " ('ETAX', '2024-12-06', '2024-12-06', 'NCDEX', 'JV/5', NULL, NULL, NULL, NULL, 99, NULL, NULL, 0),"
            " ('C1', '2025-01-10', '2025-01-10', 'NCDEX', 'JV/6', NULL, NULL, NULL, NULL, 50, 5, NULL, 0)");
    // C2's bill has a BDATE of 02-05 but a BILLDATE of 03-05, which tells the two date choices
    // apart. C3's bill carries no stamp duty and has no line in the expected register of all
    // exchanges.
    exec(c, "INSERT INTO {T}COBILL (CLIENTID, EXCHANGE, BILLNO, BDATE, BILLDATE, STAMP) VALUES"
            " ('C1', 'NCDEX', 'DLYMTM/1', '2024-05-02', '2024-05-02', 3), ('C2', 'NCDEX', 'DLYMTM/2', '2024-05-02', '2024-05-03', 4),"
            " ('C1', 'MCX', 'DLYMTM/5', '2024-05-02', '2024-05-02', 2), ('C3', 'NCDEX', 'DLYMTM/9', '2024-05-05', '2024-05-05', 0)");
    // A trade's turnover is quantity times price times multiplier without its sign: C2's -2 at 50
    // with multiplier 10 gives 1000. Rows of NCM and MCM mirror the clients' trades, and counting
    // them as well would double the figure. C3's trade has no mirror row.
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER,"
            " TRADESTATUS) VALUES"
            " ('2024-05-02', 'NCDEX', 'C1', 'CHANA', 10, 100, 1, '11'), ('2024-05-02', 'NCDEX', 'NCM', 'CHANA', -10, 100, 1, '11'),"
            " ('2024-04-26', 'NCDEX', 'C1', 'CHANA', -3, 100, 1, '11'), ('2024-04-26', 'NCDEX', 'NCM', 'CHANA', 3, 100, 1, '11'),"
            " ('2024-05-02', 'NCDEX', 'C1', 'CHANA', 5, 100, 1, 'BF'), ('2024-05-02', 'NCDEX', 'C1', 'CHANA', -5, 100, 1, 'CF'),"
            " ('2024-05-02', 'NCDEX', 'C1', 'CHANA', 7, 100, 1, NULL),"
            " ('2024-05-02', 'NCDEX', 'C2', 'GUAR', -2, 50, 10, 'CL'), ('2024-05-02', 'NCDEX', 'NCM', 'GUAR', 2, 50, 10, 'CL'),"
            " ('2024-05-10', 'NCDEX', 'C2', 'GUAR', 1, 10, 1, '11'), ('2024-05-10', 'NCDEX', 'NCM', 'GUAR', -1, 10, 1, '11'),"
            " ('2024-05-03', 'NCDEX', 'C3', 'GUAR', 1, 40, 1, '11'),"
            " ('2024-05-02', 'MCX', 'C1', 'GOLD', 1, 5000, 10, '11'), ('2024-05-02', 'MCX', 'MCM', 'GOLD', -1, 5000, 10, '11')");
}

// An empty table gives an empty list. Dates are formatted here because QVariant's own text for a
// QDate is in ISO order, and a NULL leaves its field empty, as in "200.00||24.72".
QStringList rowTexts(const report::ReportTable& table) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (const QVariant& v : table.row(r))
            cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString("dd-MM-yyyy") : v.toString());
        rows << cells.join('|');
    }
    return rows;
}

// Upper-casing makes the comparison depend on the names and their order, not on their letter case.
QStringList columnNames(const report::ReportTable& table) {
    QStringList names;
    for (const report::ReportColumn& c : table.columns()) names << c.name.toUpper();
    return names;
}

}  // namespace tarvex::test
