/*
 * Builds a small trading company in the test database, runs the application's own trade import,
 * price import, brokerage, billing, margin and net position code over it, and reads the results
 * back as text rows. The setup helpers insert settings, accounts, slabs and contracts straight
 * into the tables; the import helpers write a file into the temporary directory and hand its path
 * to the real importer. All of them share the one company and its session. The tests set up the
 * exchange first, then import trades and prices, price the brokerage, and only then post bills,
 * since each step reads what the one before it stored.
 */
#include "day_book.h"

#include "accounts/trial_balance.h"
#include "app/trade_brokerage.h"
#include "brokerage/recalculation.h"
#include "billing/margin_posting.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/identifiers.h"
#include "positions/net_position_options.h"
#include "positions/net_position_query.h"
#include "prices/price_import.h"
#include "trades/reader.h"

#include <QFile>

namespace tarvex::test {

// Fills a line of 42 comma-separated fields by position; those not set stay empty, so the later
// ones keep their places. With both a buyer and a seller the one line carries two legs.
QString ncdexLine(const QDate& day, const QString& no, const NcdexContract& contract, const QString& buyer,
                  const QString& buyType, const QString& seller, const QString& sellType, const QString& qty,
                  const QString& price) {
    const QString date = day.toString("dd-MMM-yyyy").toUpper();
    QStringList f(42);
    f[0] = "NCDXTRAD" + no;
    f[1] = date;
    f[4] = "FUTCOM";
    f[5] = contract.symbol;
    f[6] = contract.expiry;
    f[8] = "FX";
    f[12] = price;
    f[13] = date + " 11:20:00";
    f[14] = qty;
    if (!buyer.isEmpty()) {
        f[10] = "B";
        f[16] = "BR1";
        f[30] = "U01";
        // The leading 6 here and 7 on the sale leg keep the two order numbers apart when both legs
        // share a trade number: trade 7001 gives orders 67001 and 77001.
        f[32] = "6" + no;
        f[34] = buyer;
        f[40] = buyType;
    }
    if (!seller.isEmpty()) {
        f[11] = "S";
        f[19] = "BR2";
        f[31] = "U02";
        f[33] = "7" + no;
        f[35] = seller;
        f[41] = sellType;
    }
    return f.join(',');
}

DayBook::DayBook(TestCompany::Layout layout) : c(layout) {
    Session& s = c.session();
    s.exchange = "MCX";
    s.LoginUserId = "ADMIN";
    s.MachineIp = "10.0.0.9";
    s.ProgramVersion = "1.0.0";
}

void DayBook::useMcxSettings() {
    // An UPDATE only, so the company must already have its MCX row; without one nothing is set and
    // no error is raised.
    exec("UPDATE " + T("PARA") +
         " SET COMCMID = 'MCXCM', COMCLGBANK = 'CLGBANK', PROCODE = 'PRO', STAXCD = 'STAXAC',"
         " NSETAXCD = 'TRNFEEAC', STAMPDUTYCONTROL = 'STAMPAC', STAXSTAMP_CONTROL = 'STAMPSTAX',"
         " SHDIFFACCOUNT = 'SHDIFF', STAXPER_OLD = 10.30, STAXPER = 12.36, NEWSTAXDATE = DATE '2024-04-01',"
         " STAMPDUTYPER = 0.002, STAMPDUTY_ROUND = 'N', STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
         " DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    // The whole table is emptied first, so the row inserted next is the only one.
    exec("DELETE FROM " + T("PARAMETERS"));
    insert("PARAMETERS", {{"NETAMOUNTROUND", "N"}, {"NEWBILL_STAMP", "N"}, {"TURNTAXONEXP", "Y"}});
    if (!c.db().firstRow("SELECT 1 FROM " + T("BRANCHMST") + " WHERE CODE = 'HO'")) insert("BRANCHMST", {{"CODE", "HO"}});
}

// Inserts the NCDEX row without looking for one, so it expects none yet; brokerageOnlyExchange for
// NCDEX makes that row too.
void DayBook::useNcdexSettings() {
    insert("PARA", {{"EXCHANGE", "NCDEX"}, {"COMPANY", c.session().CompanyName}});
    exec("UPDATE " + T("PARA") +
         " SET COMCMID = 'NCDEXCM', COMCLGBANK = 'CLGBANK', PROCODE = 'PRO', STAXCD = 'STAXAC',"
         " NSETAXCD = 'TRNFEEAC', STAMPDUTYCONTROL = 'STAMPAC', STAXSTAMP_CONTROL = 'STAMPSTAX',"
         " STAXTURN_ACTIVATE = 'Y', STAXTURN_CONTROL = 'TRNSTAX', SHDIFFACCOUNT = 'SHDIFF', STAXPER_OLD = 10.30,"
         " STAXPER = 12.36, NEWSTAXDATE = DATE '2024-04-01', STAMPDUTYPER = 0.005, STAMPDUTY_ROUND = 'N',"
         " MTMDAYS = 1, DATABLOCKDATE = NULL WHERE EXCHANGE = 'NCDEX'");
}

// Takes over an exchange's settings row if there is one and makes it otherwise, so it can follow
// useMcxSettings for MCX. Columns not named in the update keep their earlier values, such as the
// NSETAXCD set there.
void DayBook::brokerageOnlyExchange(const QString& code, const QString& clearing, const QStringList& clients) {
    if (!c.db().firstRow("SELECT 1 FROM " + T("PARA") + " WHERE EXCHANGE = $1", {code}))
        insert("PARA", {{"EXCHANGE", code}, {"COMPANY", c.session().CompanyName}});
    exec("UPDATE " + T("PARA") +
             " SET COMCMID = $2, COMCLGBANK = 'CLGBANK', PROCODE = 'PRO', STAXCD = 'STAXAC',"
             " SHDIFFACCOUNT = 'SHDIFF', STAXPER_OLD = 10.30, STAXPER = 12.36, NEWSTAXDATE = DATE '2024-04-01',"
             " STAMPDUTYPER = 0, STAMPDUTY_ROUND = 'N', STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
             " CODLYMARGINCONTROL = 'MARGINCTL', DATABLOCKDATE = NULL WHERE EXCHANGE = $1",
         {code, clearing});
    const QStringList accounts = QStringList(clients) << clearing;
    // PRO may stand among the clients: it then gets settings on the exchange but no brokerage,
    // like the clearing code.
    for (const QString& k : accounts)
        addClient(code, {.code = k, .brokerage = k == clearing || k == "PRO" ? "Ignore" : "Charge"});
}

void DayBook::futureContract(const QString& exchange, const QString& name, const QString& symbol,
                             const QDate& expiry, const QString& multiplier, const QString& lot) {
    insert("COCONTRACTS", {{"EXCHANGE", exchange}, {"CONTNAME", name}, {"INSTRUMENT_TYPE", "FUTCOM"},
                           {"SYMBOL", symbol}, {"EXPIRYDATE", expiry}, {"MKTLOT", lot}, {"COMULTIPLIER", multiplier}});
}

// The expiry is given twice: as text in the contract, which the trade lines use, and as a date for
// the row and its name, so the two must agree. CASTOR with 19 July 2024 becomes
// FUTCOMCASTOR19JUL2024.
void DayBook::ncdexFuture(const NcdexContract& contract, const QDate& expiry, const QString& fee) {
    insert("COCONTRACTS", {{"EXCHANGE", "NCDEX"},
                           {"CONTNAME", "FUTCOM" + contract.symbol + expiry.toString("ddMMMyyyy").toUpper()},
                           {"INSTRUMENT_TYPE", "FUTCOM"}, {"SYMBOL", contract.symbol}, {"EXPIRYDATE", expiry},
                           {"MKTLOT", "10"}, {"COMULTIPLIER", "10"}});
    insert("MARGINTABLE", {{"EXCHANGE", "NCDEX"}, {"SYMBOL", contract.symbol}, {"DATEFROM", QDate(2024, 4, 1)},
                           {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"}, {"TRANSACTION_FEE_PERUNIT", fee}});
}

// Returns the result unchecked, so the caller must test that it completed. The reader has to be a
// name FindReader knows, because its result is dereferenced at once.
trades::ImportResult DayBook::importTrades(const QString& exchange, const QString& reader, const QString& clearing,
                                           const QStringList& lines, const QDate& day) {
    // The session stays on this exchange after the import, until another import changes it.
    c.session().exchange = exchange;
    trades::ImportRequest r;
    r.exchange = exchange;
    r.tradeDate = day.toString("dd-MM-yyyy");
    r.file = writeFile(exchange + day.toString("ddMMyyyy") + ".csv", lines);
    r.fileType = "Csv File";
    r.proCode = "PRO";
    r.exchangeCode = clearing;
    r.userId = "ADMIN";
    trades::ImportProgress quiet;
    // The second connection is passed as a function, so it is opened only when the import asks for
    // it.
    return trades::RunTradeImport(c.session(), *trades::FindReader(reader), r, quiet,
                                  {[this] { return c.openSecondConnection(uniqueName("staging")); },
                                   TradeBrokeragePricer()});
}

trades::ImportResult DayBook::importDgcxTrades(const QString& clearing, const QStringList& lines, const QDate& day,
                                               const QString& name, const QString& fileType) {
    c.session().exchange = "DGCX";
    trades::ImportRequest r;
    r.exchange = "DGCX";
    r.tradeDate = day.toString("dd-MM-yyyy");
    // A given name lets a test choose the file name itself; an empty one gives, for 27 June 2024,
    // dgcx_27062024.csv.
    r.file = writeFile(name.isEmpty() ? "dgcx_" + day.toString("ddMMyyyy") + ".csv" : name, lines);
    r.fileType = fileType;
    r.proCode = "PRO";
    r.exchangeCode = clearing;
    r.userId = "ADMIN";
    r.calculateBrokerage = true;
    trades::ImportProgress quiet;
    return trades::RunTradeImport(c.session(), r, quiet,
                                  {[this] { return c.openSecondConnection(uniqueName("staging")); },
                                   TradeBrokeragePricer()});
}

// Each close is cut at single spaces into symbol, expiry and price, so a doubled space would shift
// the parts. "DINREUR 26JUL2024 1.0740" on MCX for 27 June 2024 becomes
// "27JUN2024,0,MCX,F,FUTCOM,DINREUR,26JUL2024,0,0,0,0,0,0,1.0740,END", below a heading line with
// the day and exchange.
void DayBook::importPrices(const QString& exchange, const QDate& day, const QStringList& closes) {
    const QString d = day.toString("ddMMMyyyy").toUpper();
    QStringList lines{d + "," + exchange + " BHAVCOPY"};
    for (const QString& close : closes)
        lines << d + ",0," + exchange + ",F,FUTCOM," + close.section(' ', 0, 0) + "," + close.section(' ', 1, 1) +
                     ",0,0,0,0,0,0," + close.section(' ', 2, 2) + ",END";
    PriceImportRequest r;
    r.reader = ChooseReader(exchange, false, false);
    r.exchange = exchange;
    r.day = day;
    r.path = writeFile(exchange + "_prices_" + day.toString("ddMMyyyy") + ".csv", lines);
    // A failed ASSERT leaves only this helper, not the test that called it; the texts shown by the
    // user interface are printed as the reason.
    ASSERT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported) << c.ui().texts().join('|').toStdString();
}

void DayBook::priceBrokerage(const QString& exchange, const QDate& day) {
    RecalculationRequest r;
    r.exchange = exchange;
    // Both ends are the same day, so trades of other days keep their brokerage.
    r.from = r.to = day;
    const RecalculationResult done = RecalculateBrokerage(c.session(), r);
    ASSERT_EQ(done.outcome, RunOutcome::Done) << done.message.toStdString();
}

// Replaces any file of the same name. The file is flushed and closed when f goes out of scope,
// before the caller passes the path on, and it lasts as long as the test's temporary directory.
QString DayBook::writeFile(const QString& name, const QStringList& lines) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((lines.join("\r\n") + "\r\n").toLatin1());
    return path;
}

QStringList DayBook::trialBalance(const QDate& asOn) {
    TrialBalanceOptions o;
    o.to = asOn;
    QStringList lines;
    Decimal debit, credit;
    for (const TrialLine& l : TrialBalanceLines(c.session(), o)) {
        // The tests read a credit balance as positive and a debit as negative. After the two MCX
        // currency days 2671.24 + 930.78 + 124.00 + 15.33 = 3741.35 stands against CLGBANK at
        // -3741.35.
        lines << l.code + " " + l.closing().toText(2);
        debit += l.debit;
        credit += l.credit;
    }
    EXPECT_EQ(debit.toText(2), credit.toText(2)) << "as on " << asOn.toString("dd-MM-yyyy").toStdString();
    return lines;
}

// The account is shared by all exchanges, so its minimum brokerage comes from the first call for
// the code and later calls leave it alone. The settings row is inserted on each call, so call once
// for a client and exchange.
void DayBook::addClient(const QString& exchange, const DayClient& k) {
    if (rows("SELECT 1 FROM " + T("PARTYMST") + " WHERE PAR_CODE = $1", {k.code}).isEmpty())
        insert("PARTYMST", {{"PAR_CODE", k.code}, {"PAR_NAME", "Client " + k.code},
                            {"GROUPCODE", "Sundry Debtors/Creditors"}, {"TOTMINBROK", k.minBrok}});
    insert("PARTYMST_FIXES", {{"PARTY_CD", k.code}, {"EXCHANGE", exchange}, {"BROKERAGEMETHOD", k.brokerage},
                              {"BROKUPTODECIMAL", k.decimals}, {"STAXMETHOD", k.stax}, {"STAMPDUTYAPPLIED", k.stamp},
                              {"TRANSACTIONFEEAPPLIED", k.fee}, {"STAXTURNFLAG", "C"}, {"TAX1APPLIED", "N"},
                              {"CL_ENABLED", "Y"}});
}

// Does not look for an existing account, unlike addClient. Make the firm's accounts first:
// addClient then finds them and leaves them in this group instead of placing them among the
// debtors and creditors.
void DayBook::addFirmAccounts(const QStringList& codes) {
    for (const QString& code : codes)
        insert("PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}, {"GROUPCODE", "Current Liabilities"}});
}

// For "Unit" the percent is left empty and the least is the charge a lot: 2 on CASTOR's lot of 10
// is 0.20 a unit, so 20 units cost 4.
void DayBook::slab(const QString& exchange, const QString& client, const QString& basis, const QVariant& percent,
                   const QVariant& least, const QVariant& symbol, const QVariant& atExpiry) {
    insert("COBROKSLAB", {{"EXCHANGE", exchange}, {"SLB_CLIENTCD", client}, {"SLBFROM", QDate(2024, 4, 1)},
                          {"SLBTO", QDate(2025, 3, 31)}, {"SLB_BROKTYPE", "NN"}, {"BROKTYPE", basis},
                          {"SLB_INSTRUMENT", "AllTyp"}, {"FIXEDBROK", percent}, {"FIXMIN", least},
                          {"SLB_SYMBOL", symbol}, {"OPTIONEXPIRY", atExpiry}});
}

// Hands back the outcome without checking it, so a test can also look at a run that did not
// commit; postBills adds the checks.
billing::RunOutcome DayBook::runBills(const QString& exchange, const QString& billType, const QDate& day,
                                      const QDate& postingDate, bool deleteOnly) {
    billing::BillPostingRun run(c.session(), dialogsOf(answers));
    billing::BillPostingRequest r;
    r.exchange = exchange;
    r.tradeDate = r.dateTo = day;
    r.postingDate = postingDate;
    r.billType = billType;
    r.deleteOnly = deleteOnly;
    return run.run(r);
}

void DayBook::postBills(const QString& exchange, const QString& billType, const QDate& day,
                        const QDate& postingDate) {
    const billing::RunOutcome outcome = runBills(exchange, billType, day, postingDate);
    ASSERT_TRUE(outcome.committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(outcome.trialDifference, "0.00");
}

QStringList DayBook::postMargins(const QString& exchange, const QString& day, const QString& dayBefore) {
    billing::MarginPostingDialogs dialogs;
    dialogs.proceedQuestion = [](const QString&) { return true; };
    // The values are matched by position, so their order must follow the request's fields.
    const billing::MarginPostingEnd end = billing::ProceedMarginPosting(
        c.session(), {"MG13", exchange, day, day, dayBefore, "MARGINCTL", false}, dialogs);
    EXPECT_TRUE(end.committed) << end.message.text.toStdString();
    // COALESCE is needed because an empty side would make the difference NULL and sum would skip
    // the row. The filter has no date, so the balances take in the exchange's margin entries of
    // every day, reversals included.
    return rows("SELECT PARTY_CD, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + T("PARTYTRN") +
                    " WHERE EXCHANGE = $1::text AND BILLNO = 'COMarg' GROUP BY 1 ORDER BY 1",
                {exchange});
}

QStringList DayBook::netPosition(const QString& exchange, const QString& asOn, const QString& order) {
    positions::NetPositionOptions o;
    o.exchange = exchange;
    o.dateFrom = o.closPriceDate = asOn;
    const positions::Statement st = positions::GetQuery(c.session(), o);
    // The order argument may use column numbers in this list: 1 is the code, 2 the symbol, 5 the
    // sale value. "1, 2, 5" thus puts C001's two DINREUR rows in a fixed order, 385260 before
    // 581655.6.
    QStringList columns = {"n.\"CODE\"", "n.\"symbol\""};
    for (const char* name :
         {"net_qty", "pur_value", "sale_value", "close_rate", "mtm", "brok", "stax", "turnover", "expo"})
        columns << QString("trim_scale(n.\"%1\"::numeric)").arg(name);
    return rows("SELECT " + columns.join(", ") + " FROM (" + st.sql + ") n ORDER BY " + order, st.params);
}

void DayBook::exec(const QString& sql, const QVariantList& params) { c.db().exec(sql, params); }

void DayBook::insert(const QString& table, const Columns& columns) { insertRow(c, table, columns); }

QStringList DayBook::rows(const QString& sql, const QVariantList& params) { return rowTexts(c.db(), sql, params); }

}  // namespace tarvex::test
