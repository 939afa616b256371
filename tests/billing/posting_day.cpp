/*
 * Builds a small, fixed set of billing tables for one trading day and offers the means to judge a
 * posting run over them. The fixture fills settings, accounts, contracts, trades and prices
 * through the company's connection; trade rows start from a common column list on which overrides
 * are laid, and are doubled under the clearing code. Contract names and expiries come from one
 * pair of functions, so trades, contracts and prices agree on their keys. The fixture must be in
 * place before a request is run; the snapshot and the book checks then only read.
 */
#include "posting_day.h"

#include "platform/db.h"

namespace tarvex::test {

QDate expiryOf(const QString& symbol) {
    if (symbol == "SILVER") return kDay;
    if (symbol == "DINREUR") return {2024, 7, 26};
    return {2024, 8, 5};
}

// The name joins trades, contract master and closing prices, so it must be built here for all of
// them. GOLD gives FUTCOMGOLD05AUG2024 and DINREUR gives FUTCURDINREUR26JUL2024; the upper-casing
// turns the month's "Aug" into "AUG".
QString contractName(const QString& symbol) {
    return (symbol == "DINREUR" ? "FUTCUR" : "FUTCOM") + symbol + expiryOf(symbol).toString("ddMMMyyyy").toUpper();
}

namespace {

// Quantities and prices stay text, so they reach the insert without passing through a
// floating-point type. The sign of the quantity is the one source for the side: "-3" gives
// BUYSELLIND 2, "10" gives 1.
Columns tradeColumns(const QString& client, const QString& symbol, const QString& qty, const QString& price) {
    return {{"CLIENTCODE", client},
            {"TRADE_DATE", kDay},
            {"EXCHANGE", kExchange},
            {"INSTRUMENT_TYPE", symbol == "DINREUR" ? "FUTCUR" : "FUTCOM"},
            {"SYMBOL", symbol},
            {"EXPIRYDATE", expiryOf(symbol)},
            {"SECURITYNAME", contractName(symbol)},
            {"STRIKEPRICE", "0"},
            {"OPTIONTYPE", "FX"},
            {"TRN_QTY", qty},
            {"BUYSELLIND", qty.startsWith('-') ? "2" : "1"},
            {"TRADEPRICE", price},
            {"NETPRICE", price},
            {"MULTIPLIER", "1"},
            {"TRN_BROK", "0"},
            {"BROKRECAL", "Y"},
            {"TRADESTATUS", "11"}};
}

// Lays overrides over a copy of the base: a column already there keeps its place and takes the new
// value, another is appended. With a column repeated in the overrides the last value wins, because
// the appended entry is found on the next pass.
Columns merged(Columns base, const Columns& overrides) {
    for (const auto& [column, value] : overrides) {
        bool replaced = false;
        for (auto& [name, v] : base)
            if (name == column) {
                v = value;
                replaced = true;
            }
        if (!replaced) base.emplace_back(column, value);
    }
    return base;
}

// Works on the text alone: "-5" becomes "5" and "5" becomes "-5". A quantity must therefore come
// without a plus sign.
QString negated(const QString& qty) { return qty.startsWith('-') ? qty.mid(1) : "-" + qty; }

}  // namespace

// The quantity belongs in its parameter and not in the overrides: BUYSELLIND and the mirror's
// opposite sign are worked out from the parameter, while an overridden TRN_QTY would reach both
// rows unchanged.
void addTrade(TestCompany& c, const QString& client, const QString& symbol, const QString& qty, const QString& price,
              const Columns& overrides, bool mirror) {
    // The serial number goes in before the overrides, so a caller may replace it on the client's
    // row.
    insertRow(c, "COTRNMAST",
              merged(merged(tradeColumns(client, symbol, qty, price),
                            {{"TRN_SLNO", c.db().scalar("SELECT nextval('" + c.table("SYSDBSEQUENCE") + "')")}}),
                     overrides));
    // For the mirror the order is turned round: the overrides go in first, then a fresh serial
    // number and zero brokerage. A client's TRN_BROK of 320 thus stays off the clearing row, while
    // a changed date or status is carried over to it.
    if (mirror)
        insertRow(c, "COTRNMAST",
                  merged(merged(tradeColumns(kClearing, symbol, negated(qty), price), overrides),
                         {{"TRN_SLNO", c.db().scalar("SELECT nextval('" + c.table("SYSDBSEQUENCE") + "')")},
                          {"TRN_BROK", "0"}}));
}

void buildPostingDay(TestCompany& c) {
    Session& s = c.session();
    s.LoginUserId = "clerk";
    s.MachineIp = "10.0.0.5";
    s.ProgramVersion = "1.2.3";
    Db& db = c.db();
    // The accounts named here are given master rows further down; a new account in this statement
    // needs one there too.
    db.exec("UPDATE " + c.table("PARA") +
                " SET COMCMID = $1, COMCLGBANK = $2, STAXCD = 'STAXAC', NSETAXCD = 'TRNFEEAC',"
                " STAMPDUTYCONTROL = 'STAMPAC', STAXSTAMP_CONTROL = 'STAMPSTAX', STAXPER = 12.36, NEWSTAXDATE = NULL,"
                " STAXTURN_ACTIVATE = 'N', MTMDAYS = 1, DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'",
            {QString(kClearing), QString(kClearingBank)});
    // Probed first, so a company that already has this user does not get a second row; the branch
    // below is treated alike.
    if (!db.firstRow("SELECT 1 FROM " + c.table("USERFILE") + " WHERE USERID = 'clerk'"))
        insertRow(c, "USERFILE", {{"USERID", "clerk"}});
    // Emptied first so that the table holds exactly the one row inserted next.
    db.exec("DELETE FROM " + c.table("PARAMETERS"));
    insertRow(c, "PARAMETERS", {{"NETAMOUNTROUND", "N"}, {"NEWBILL_STAMP", "N"}, {"TURNTAXONEXP", "Y"}});
    if (!db.firstRow("SELECT 1 FROM " + c.table("BRANCHMST") + " WHERE CODE = 'HO'"))
        insertRow(c, "BRANCHMST", {{"CODE", "HO"}});

    // Shared by both clients, so their settings rows differ just in the key columns and C002's
    // SHORTCODE.
    const Columns settings = {{"BROKERAGEMETHOD", "Charge"}, {"STAMPDUTYAPPLIED", "N"}, {"TRANSACTIONFEEAPPLIED", "N"},
                              {"TAX1APPLIED", "N"},          {"STAXTURNFLAG", "N"},     {"STAXMETHOD", "Charge"}};
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Client One"}, {"TOTMINBROK", "Y"}});
    insertRow(c, "PARTYMST",
              {{"PAR_CODE", "C002"}, {"PAR_NAME", "Client Two"}, {"INTERNET_INTRODATE_FO", QDate(2024, 1, 1)}});
    insertRow(c, "PARTYMST", {{"PAR_CODE", kClearing}, {"PAR_NAME", "MCX Clearing"}});
    // The accounts the parameters and the tax details post to.
    for (const char* code : {kClearingBank, "STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX", "MINBROKAC", "MINBRKSTAX"})
        insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
    insertRow(c, "PARTYMST_FIXES", merged({{"PARTY_CD", "C001"}, {"EXCHANGE", kExchange}}, settings));
    // C002's settings stand under NCDEX, which leaves this client without a settings row for MCX,
    // unlike C001.
    insertRow(c, "PARTYMST_FIXES", merged({{"PARTY_CD", "C002"}, {"EXCHANGE", "NCDEX"}, {"SHORTCODE", "TWO"}}, settings));

    // The minimum brokerage is entered under ZZZZZZ and not under C001, whose master row carries
    // the TOTMINBROK flag. Its dates, like those of the scheme rows below, must enclose kDay.
    insertRow(c, "TAXMASTER", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                               {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "500"}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                                {"STAX_CONTROLAC", "MINBRKSTAX"}});
    insertRow(c, "SCHEMEMST", {{"CLIENTCD", "C002"}, {"SCHEME", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                               {"DATETO", QDate(2024, 12, 31)}});
    insertRow(c, "FIXBROKMAST", {{"CLIENTCD", "C002"}, {"BROKTYPE", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                                 {"DATETO", QDate(2024, 12, 31)}, {"FIXAMT", "50"}});
    // Differs in amount from C002's own row, 30 against 50, so a result shows which of the two
    // rows it was worked out from.
    insertRow(c, "FIXBROKMAST", {{"CLIENTCD", "ZZZZZZ"}, {"BROKTYPE", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                                 {"DATETO", QDate(2024, 12, 31)}, {"FIXAMT", "30"}});
    // SILVER alone has a lot of 5; with the other lots at 1, a calculation that leaves the lot out
    // shows up on SILVER.
    for (const QString symbol : {"GOLD", "SILVER", "DINREUR"})
        insertRow(c, "COCONTRACTS", {{"CONTNAME", contractName(symbol)}, {"EXCHANGE", kExchange},
                                     {"MKTLOT", symbol == "SILVER" ? "5" : "1"}});

    // Yesterday's carried-forward positions: C001 long 5 GOLD, C002 short 2 DINREUR.
    const auto carried = [&](const QString& client, const QString& symbol, const QString& qty, const QString& price) {
        // These overrides reach the mirror as well, so the clearing code gets its own CF row of
        // the previous day.
        addTrade(c, client, symbol, qty, price, {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}});
    };
    // A carried-forward row has the sign that closes the position: the long 5 GOLD is stored as -5
    // and its mirror as 5.
    carried("C001", "GOLD", "-5", "100");
    carried("C002", "DINREUR", "2", "90");

    // The clearing code ends the day with the opposite of the clients' trades: -10 and 3 in GOLD,
    // -4 and 10 in SILVER.
    addTrade(c, "C001", "GOLD", "10", "110", {{"TRN_BROK", "320"}});
    addTrade(c, "C001", "SILVER", "4", "200");
    addTrade(c, "C002", "GOLD", "-3", "105.5", {{"TRN_BROK", "30"}});
    addTrade(c, "C002", "SILVER", "-10", "200");

    const auto price = [&](const QString& symbol, const QString& close) {
        insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName(symbol)},
                                      {"CLOSPRICE", close}, {"EXPIRYDATE", expiryOf(symbol)}});
    };
    // Four decimals make amounts that do not end on a whole paisa: 3 at 159.7573 is 479.2719.
    price("GOLD", "159.7573");
    price("DINREUR", "92");
    price("SILVER", "210");
    // SILVER expires on kDay and has two prices for it, 210 by contract and 215 by symbol. They
    // must stay different, or a result would no longer tell which one was used.
    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "SILVER"}, {"CLOSPRICE", "215"}});
    insertRow(c, "CONVPRICE", {{"TRDATE", kDay}, {"EURO", "91"}, {"GBP", "105"}});
}

// Covers a single day, and posts on the next calendar day without regard to weekends: 27 June
// gives 28 June, which is kPostDay.
billing::BillPostingRequest requestOf(const QString& billType, const QDate& day) {
    billing::BillPostingRequest r;
    r.exchange = kExchange;
    r.tradeDate = day;
    r.dateTo = day;
    r.postingDate = day.addDays(1);
    r.billType = billType;
    return r;
}

// The company supplies just the table names; the reading goes through the given connection, so a
// second connection sees committed rows alone. Rows are sorted by their text, which makes two
// snapshots comparable whatever the physical order, and duplicates are kept.
QStringList snapshot(TestCompany& c, const Db& db) {
    QStringList out;
    for (const char* table : {"COTRNMAST", "COBILL", "PARTYTRN", "COSTOCKTRN", "COBILL_LOG", "DAYTASK",
                              "CURRENT_STATUS", "PARTYMST_FIXES"})
        out << QString(table) + ": " +
                   db.scalarText("SELECT COALESCE(string_agg(x, E'\\n' ORDER BY x), '') FROM (SELECT t::text AS x FROM " +
                                 c.table(table) + " t) s");
    return out;
}

QStringList checkBillBooks(TestCompany& c, const QString& billType, const QDate& day) {
    QStringList faults;
    const QVariantList params = {day, QString(kExchange), billType};
    // Expects the alias b and the three parameters in this order; the bill type is matched as a
    // prefix of BILLNO.
    const QString bills = " FROM " + c.table("COBILL") +
                          " b WHERE b.BDATE = $1::date AND b.EXCHANGE = $2::text AND b.BILLNO LIKE $3::text || '%'";
    const QString ledger = c.table("PARTYTRN");
    const QString stock = c.table("COSTOCKTRN");
    // The amounts are joined with commas rather than summed, so a bill must have exactly one net
    // row: two rows of 60.00 and 40.00 read "60.00,40.00" and do not equal a NETAMT of 100.00. A
    // null ETAX_CLIENT sets the net row apart from the control rows.
    for (const Row& r : c.db().rows(
             "SELECT b.BILLNO, b.NETAMT, (SELECT string_agg((COALESCE(l.CREDIT, 0) - COALESCE(l.DEBIT, 0))::text, ',')"
             " FROM " + ledger + " l WHERE l.BILLNO = b.BILLNO AND l.ETAX_CLIENT IS NULL AND l.PARTY_CD = CASE WHEN"
             " b.CLIENTID = '" + kClearing + "' THEN '" + kClearingBank + "' ELSE b.CLIENTID END) AS NETROW" + bills,
             params))
        if (r.text("NETROW") != r.text("NETAMT"))
            faults << r.text("BILLNO") + ": net " + r.text("NETAMT") + " but ledger " + r.text("NETROW");
    const QStringList charges = {"STAX", "NSETAX", "STAMP", "STAX_STAMP", "TAX1", "STAX_TAX1",
                                 "TOTMINBROK", "STAX_TOTMINBROK", "POSTCHRG"};
    // The names are put into the SQL as columns of COBILL, so the list may hold nothing else. The
    // control row is found by its ETAX_CLIENT and must carry the charge with the same sign, credit
    // less debit.
    for (const QString& charge : charges)
        for (const Row& r : c.db().rows("SELECT b.BILLNO" + bills + " AND COALESCE(b." + charge +
                                            ", 0) <> 0 AND NOT EXISTS (SELECT 1 FROM " + ledger +
                                            " l WHERE l.BILLNO = b.BILLNO AND l.ETAX_CLIENT = b.CLIENTID AND"
                                            " COALESCE(l.CREDIT, 0) - COALESCE(l.DEBIT, 0) = b." + charge + ")",
                                        params))
            faults << r.text(0) + ": no control row for " + charge;
    // The tolerance grows with the stock rows: four of them allow 0.02, and a bill with none still
    // gets 0.005. UNION ALL is needed because UNION would drop one of two equal amounts. A bill
    // with no rows at all counts as 0 here and is left to the first check.
    for (const Row& r : c.db().rows(
             "SELECT b.BILLNO, x.NET, x.ROWS FROM " + c.table("COBILL") +
                 " b CROSS JOIN LATERAL (SELECT SUM(a) AS NET, (SELECT count(*) FROM " + stock +
                 " s WHERE s.BILLNO = b.BILLNO) AS ROWS FROM (SELECT COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0) AS a FROM " +
                 ledger + " WHERE BILLNO = b.BILLNO UNION ALL SELECT COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0) FROM " +
                 stock + " WHERE BILLNO = b.BILLNO) u) x WHERE b.BDATE = $1::date AND b.EXCHANGE = $2::text"
                 " AND b.BILLNO LIKE $3::text || '%' AND abs(COALESCE(x.NET, 0)) > 0.005 * GREATEST(x.ROWS, 1)",
             params))
        faults << r.text("BILLNO") + ": net, control and stock rows leave " + r.text("NET");
    return faults;
}

}  // namespace tarvex::test
