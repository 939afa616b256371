#include "schema/upgrade.h"

namespace tarvex::schema {

// Trade book, margin and expiry columns; scheme, terminal, symbol, rate, fair-price, bank, fixed-brokerage,
// saved-query and identity-document tables; the client master's second address and depository codes; widths.
void upgradeTradePriceSchemeBankTables(UpgradeRun& run) {
    // 1
    run.addColumnIfMissing("COTRNMAST", "DEALNO", "VARCHAR2(10)");
    // 2: EXPMASTER comes later in the run; a new schema reports this and the next run widens it.
    run.modifyColumn("EXPMASTER", "EXPCODE", "VARCHAR2(10)");
    // 3
    run.addColumnIfMissing("EXPMASTER", "EXSYMBOL", "VARCHAR2(10)");
    // 4
    run.addColumnIfMissing("FOMARGIN", "TMCODE", "VARCHAR2(10)");
    // 5
    run.addColumnIfMissing("COTRNMAST", "BROKFLAG", "VARCHAR2(2)");
    // 6
    run.modifyColumn("FOMARGIN", "CLIENTCD", "VARCHAR2(11)");
    // 7
    run.addColumnIfMissing("COTRNMAST", "REFNO", "VARCHAR2(30)");
    // 8
    run.modifyColumn("COTRNMAST", "REFNO", "VARCHAR2(30)");

    // 9
    if (run.tableMissing("SCHEMEMST"))
        run.createTable("SCHEMEMST",
                        "CLIENTCD VARCHAR2(10), SCHEME VARCHAR2(6), DATEFR DATE, DATETO DATE, "
                        "OLDCLIENTCD VARCHAR2(10), NARRATION VARCHAR2(50)");
    // 10
    if (run.tableMissing("TMMASTER"))
        run.createTable("TMMASTER",
                        "TMID VARCHAR2(10), CLIENTID VARCHAR2(10), EXCHANGE VARCHAR2(6), UCCODE VARCHAR2(10), "
                        "TMNAME VARCHAR2(100), ACTIVE VARCHAR2(1), ACTIVE_DATE DATE, INACTIVE_DATE DATE, "
                        "CPCODE VARCHAR2(14)");
    // 11: the copy takes CODAILYPRICE as it stands now, before row 33 may add INSTRUMENT to it.
    if (run.tableMissing("CODAILYPRICE2")) run.copyTableLayout("CODAILYPRICE2", "CODAILYPRICE");
    // 12
    if (run.tableMissing("SYMBOLMST"))
        run.createTable("SYMBOLMST",
                        "SYMBOL1 VARCHAR2(15), SYMBOL2 VARCHAR2(15), MULTIPLIER NUMBER(14,9), MGNLOT NUMBER(14,9), "
                        "CURR VARCHAR2(5), EXCHANGE VARCHAR2(6)");
    // 13
    if (run.tableMissing("CONVPRICE"))
        run.createTable("CONVPRICE", "EURO NUMBER, YEN NUMBER, GBP NUMBER, DOLLOR NUMBER, TRDATE DATE");
    // 14
    if (run.tableMissing("CODAILYPRICE1")) run.copyTableLayout("CODAILYPRICE1", "CODAILYPRICE");
    // 15
    if (run.tableMissing("SCHEMEMST_LOG"))
        run.createTable("SCHEMEMST_LOG",
                        "CLIENTCD VARCHAR2(10), SCHEME VARCHAR2(6), DATEFR DATE, DATETO DATE, "
                        "OLDCLIENTCD VARCHAR2(10), NARRATION VARCHAR2(50), USERID VARCHAR2(10), STATUS VARCHAR2(10), "
                        "CHNGDATE DATE, CHNGTIME VARCHAR2(10), MACHINEIP VARCHAR2(20)");
    // 16: the bank's reference and branch are 30 bytes there; 30 characters here hold at least as much.
    if (run.tableMissing("BANKDATA"))
        run.createTable("BANKDATA",
                        "BANKCODE VARCHAR2(10), BOOKDATE DATE, NARR VARCHAR2(70), LBALANCE NUMBER(20,2), "
                        "CREDIT NUMBER(20,2), DEBIT NUMBER(20,2), VALUEDATE DATE, REFNO VARCHAR2(30), "
                        "TRNBRANCH VARCHAR2(30), IMPORT_DATE DATE, CONTROLNO NUMBER(14,2), RECO_FLAG VARCHAR2(1), "
                        "BANK_USER VARCHAR2(8), UPD_TYPE VARCHAR2(1), RECO_FLAG1 VARCHAR2(1), RUN_BAL NUMBER(14,2)");
    // 17
    if (run.tableMissing("BANKDATA_OPN")) run.copyTableLayout("BANKDATA_OPN", "BANKDATA");
    // 18
    if (run.tableMissing("FIXBROKMAST"))
        run.createTable("FIXBROKMAST",
                        "BROKTYPE VARCHAR2(6), CLIENTCD VARCHAR2(10), DATEFR DATE, DATETO DATE, "
                        "TURNOVERFROM NUMBER(14,2), TURNOVERTO NUMBER(14,2), UNLIMITFLAG VARCHAR2(1), "
                        "FIXAMT NUMBER(14,6)");
    // 19
    if (run.tableMissing("QUERYTABLE")) run.createTable("QUERYTABLE", "NAME VARCHAR2(10), QUERY VARCHAR2(1000)");
    // 20
    if (run.tableMissing("PERSONAL_DETAIL"))
        run.createTable("PERSONAL_DETAIL",
                        "CODE VARCHAR2(10), PASSPORT_NO VARCHAR2(50), PASSPORT_PLACE VARCHAR2(50), "
                        "PASSPORT_DATE_FROM DATE, PASSPORT_DATE_TO DATE, DL_NO VARCHAR2(50), DL_PLACE VARCHAR2(50), "
                        "DL_DATE_FROM DATE, DL_DATE_TO DATE, VOTER_ID_NO VARCHAR2(50), VOTER_ID_PLACE VARCHAR2(50), "
                        "VOTER_ID_DATE DATE, RATION_CARD_NO VARCHAR2(50), RATION_CARD_PLACE VARCHAR2(50), "
                        "RATION_CARD_DATE DATE");

    // 21: the second set of address lines starts as a copy of the first. Steps 21 and 22 are guarded by all their
    // columns missing, so each adds and fills them together: a run stopped part-way leaves the step for the next.
    run.setStep(354);
    if (run.columnsMissingTogether("PARTYMST", {"PAR_ADD11", "PAR_ADD21", "PAR_ADD31", "PAR_ADD41"}))
        run.together([&] {
            for (const char* column : {"PAR_ADD11", "PAR_ADD21", "PAR_ADD31", "PAR_ADD41"})
                run.addColumn("PARTYMST", column, "VARCHAR2(35)");
            run.exec("UPDATE {OWNER}.PARTYMST SET PAR_ADD11 = PAR_ADD1, PAR_ADD21 = PAR_ADD2, PAR_ADD31 = PAR_ADD3, "
                     "PAR_ADD41 = PAR_ADD4 "
                     "WHERE COALESCE(PAR_ADD11, '') = '' AND COALESCE(PAR_ADD21, '') = '' "
                     "AND COALESCE(PAR_ADD31, '') = '' AND COALESCE(PAR_ADD41, '') = ''");
        });
    // 22: depository codes from the account's MCX settings. An account with several MCX rows takes the first by
    // depository id and then client id (a row that has them before one that does not), the same row for both
    // columns, instead of the fill failing as a whole.
    if (run.columnsMissingTogether("PARTYMST", {"DPCODE", "DPACCOUNTNO"}))
        run.together([&] {
            run.addColumn("PARTYMST", "DPCODE", "VARCHAR2(8)");
            run.addColumn("PARTYMST", "DPACCOUNTNO", "VARCHAR2(8)");
            const QString mcxRow =
                "FROM {OWNER}.PARTYMST_FIXES f WHERE f.PARTY_CD = p.PAR_CODE AND f.EXCHANGE = 'MCX' "
                "ORDER BY f.DPID NULLS LAST, f.DPCLIENTID NULLS LAST LIMIT 1";
            run.exec("UPDATE {OWNER}.PARTYMST p SET DPCODE = (SELECT f.DPID " + mcxRow + ")");
            run.exec("UPDATE {OWNER}.PARTYMST p SET DPACCOUNTNO = (SELECT f.DPCLIENTID " + mcxRow + ")");
        });
    // 23: the pending copy gets the columns without a fill; while it is missing the later copy brings them.
    // Guarded by both missing as well: added together, or a run stopped between them keeps the second out.
    if (run.columnsMissingTogether("PARTYMST_PENDING", {"DPCODE", "DPACCOUNTNO"}))
        run.together([&] {
            run.addColumn("PARTYMST_PENDING", "DPCODE", "VARCHAR2(8)");
            run.addColumn("PARTYMST_PENDING", "DPACCOUNTNO", "VARCHAR2(8)");
        });
    // 24: only a symbol table from before the column existed; the one made above already has it.
    run.addColumnIfMissing("SYMBOLMST", "EXCHANGE", "VARCHAR2(8)");

    // 25
    run.setStep(32);
    run.addColumnIfMissing("PARTYMST", "INCORPDATE", "DATE");
    // 26
    run.addColumnIfMissing("TAXMASTER", "SYMBOL", "VARCHAR2(10)");
    // 27: only company creation makes FOBRANCHFILE; an older schema without it reports this on every run.
    run.addColumnIfMissing("FOBRANCHFILE", "PREFIX", "VARCHAR2(10)");
    // 28
    if (run.columnPresent("COSYMBOLCLOSPRICE", "CLOSPRICE"))
        run.modifyColumn("COSYMBOLCLOSPRICE", "CLOSPRICE", "NUMBER(12,4)");
    // 29
    if (run.columnPresent("COTRNMAST", "TRADENO")) run.modifyColumn("COTRNMAST", "TRADENO", "NUMBER(20)");

    // 30: the trade number keeps its 20 digits; exchange trade numbers run longer than 15.
    run.setStep(33);
    // 31
    if (run.columnPresent("COTRNMAST", "MULTIPLIER")) run.modifyColumn("COTRNMAST", "MULTIPLIER", "NUMBER(25,9)");
    // 32
    if (run.columnPresent("COCONTRACTS", "DELVLOT")) run.modifyColumn("COCONTRACTS", "DELVLOT", "NUMBER(15)");
    // 33
    run.addColumnIfMissing("CODAILYPRICE", "INSTRUMENT", "VARCHAR2(10)");
    // 34
    if (run.columnPresent("CODAILYPRICE", "CLOSPRICE")) run.modifyColumn("CODAILYPRICE", "CLOSPRICE", "NUMBER(12,5)");
    // 35
    if (run.columnPresent("COCONTRACTS", "COMULTIPLIER"))
        run.modifyColumn("COCONTRACTS", "COMULTIPLIER", "NUMBER(25,9)");
    // 36
    run.modifyColumn("COTRNMAST", "TRADEPRICE", "NUMBER(20,4)");
    // 37
    run.modifyColumn("COTRNMAST", "NETPRICE", "NUMBER(20,4)");
}

}  // namespace tarvex::schema
