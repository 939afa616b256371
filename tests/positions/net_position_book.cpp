/*
 * Builds a small book of trades, prices, margins, ledger entries and bills in a test company, with
 * known hand figures for 11-03-2026. Legs and prices both take their contract's data from one
 * list, so they agree on expiry, strike and type. makeNetPositionBook fills the tables,
 * openingOptions gives the matching report options, and statementRows turns a statement's result
 * into comparable text. Two further helpers rewrite stored futures prices in the other forms they
 * may have, and work on any company that holds such prices.
 */
#include "positions/net_position_book.h"

#include "platform/db.h"
#include "platform/decimal.h"

#include <QDate>

namespace tarvex::test {
namespace {

const QDate kMar31{2026, 3, 31}, kApr30{2026, 4, 30}, kMar27{2026, 3, 27};
const QDate kD09{2026, 3, 9}, kD10{2026, 3, 10}, kD11{2026, 3, 11};

// The legs below are written by position, so the order of these fields must not change. The
// trailing ones may be left out and are then empty. Numbers are held as text and so keep the
// digits as written.
struct Leg {
    QDate date;
    QString client, contract;
    QString qty, price, brok, status;
    QString userId = {}, remark = {}, factor = {}, orgCode = {}, ctclId = {};
};

struct Contract {
    QString name, symbol, instrument;
    QDate expiry;
    QString multiplier, optionType, strike;
};

const std::vector<Contract>& contracts() {
    // Built once and kept for the whole run, so the reference contract() returns stays valid.
    static const std::vector<Contract> list{
        {"GOLDMAR", "GOLD", "FUTCOM", kMar31, "10", "FX", "0"},
        {"GOLDAPR", "GOLD", "FUTCOM", kApr30, "10", "FX", "0"},
        {"EURINRMAR", "EURINR", "FUTCUR", kMar27, "1000", "FX", "0"},
        {"GOLDMAR100CE", "GOLD", "OPTFUT", kMar31, "10", "CE", "100"},
        // One name for every strike, as some exchanges' files have it.
        {"GOLDMAROPT", "GOLD", "OPTFUT", kMar31, "10", "CE", "100"},
    };
    return list;
}

const Contract& contract(const QString& name) {
    for (const Contract& c : contracts())
        if (c.name == name) return c;
    // A mistyped name stops the test here instead of storing a leg or price without a contract.
    throw std::invalid_argument("no contract " + name.toStdString());
}

void insert(TestCompany& c, const QString& table, const QStringList& columns, const QVariantList& values) {
    QStringList marks;
    // PostgreSQL numbers its parameters from 1, so two columns give "$1, $2". Columns and values
    // are matched by position and must be equal in number. Table and column names go into the text
    // itself and must come from the code.
    for (int i = 1; i <= columns.size(); ++i) marks << "$" + QString::number(i);
    c.db().exec("INSERT INTO " + c.table(table) + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                values);
}

void addClient(TestCompany& c, const QString& code, const QString& name, const QString& branch, const QString& group,
               const QString& brokerage, const QString& stax, const QString& stamp) {
    insert(c, "PARTYMST", {"PAR_CODE", "PAR_NAME", "BRANCHIND", "GROUPCLIENT"}, {code, name, branch, group});
    // An empty brokerage method means no settings row at all, which is how the clearing client
    // MCXCLR is stored.
    if (!brokerage.isEmpty())
        insert(c, "PARTYMST_FIXES", {"PARTY_CD", "EXCHANGE", "BROKERAGEMETHOD", "STAXMETHOD", "STAMPDUTYAPPLIED"},
               {code, "MCX", brokerage, stax, stamp});
}

void addLeg(TestCompany& c, const Leg& l, int serial) {
    const Contract& k = contract(l.contract);
    // The price is written as both trade and net price, so brokerage stands in TRN_BROK alone.
    // That is why the hand figures add it apart: 2 x 100 x 10 + 5 = 2005 bought, 1 x 110 x 10 - 5
    // = 1095 sold.
    insert(c, "COTRNMAST",
           {"TRN_SLNO", "TRADE_DATE", "EXCHANGE", "CLIENTCODE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE",
            "STRIKEPRICE", "OPTIONTYPE", "SECURITYNAME", "TRN_QTY", "TRADEPRICE", "NETPRICE", "MULTIPLIER",
            "TRN_BROK", "TRADESTATUS", "USERID", "REMARK", "MULTI1", "ORGCLIENTID", "CTCLID"},
           {serial, l.date, "MCX", l.client, k.instrument, k.symbol, k.expiry, k.strike, k.optionType, k.name, l.qty,
            l.price, l.price, k.multiplier, l.brok, l.status, l.userId, l.remark, l.factor, l.orgCode, l.ctclId});
}

void addPrice(TestCompany& c, const QDate& day, const QString& name, const QString& price) {
    // Strike and type come from the contract, so this can price only the one strike listed for a
    // name.
    const Contract& k = contract(name);
    insert(c, "CODAILYPRICE", {"WDATE", "EXCHANGE", "CONTNAME", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE", "CLOSPRICE"},
           {day, "MCX", name, k.expiry, k.strike, k.optionType, price});
}

}  // namespace

// Hand figures of "As on Date" 11-03-2026 with the opening options (values with brokerage):
//   A001 GOLDMAR: +2 @ 100 (brok 5, 10-03), -1 @ 110 (brok 5, 11-03); pur 2005, sale 1095, avg 91, mtm
//     1050 - 910 = 140; service tax 5 x 10.30 % on the new rate's own date + 5 x 12.36 % = 1.13; stamp 0.31.
//   A001 GOLDAPR: +4 @ 180 (brok 2, 09-03); pur 7202, avg 180.05, mtm 7800 - 7202 = 598.
//   B001 GOLDAPR ("Pay"): -3 @ 200, +3 @ 190 ("12"), brok 6 each; nets to 0, mtm 288, brok -12, stamp -0.60.
//   B001 GOLDMAR: an "AS" leg +1 @ 104 (brok 2): no turnover, no stamp; mtm 1050 - 1042 = 8.
//   C001 EURINRMAR: +2 @ 90.5 at factor 1.1, +1 @ 91 at factor 1.2 (brok 1 each): two rows.
//   C001 GOLDMAR: +1 @ 100, and a "CL" leg -1 @ 105; C001 GOLDMAR100CE: +1 @ 5, price 7.
void makeNetPositionBook(TestCompany& c) {
    Db& db = c.db();
    // COMCMID names the clearing client added below. The rate date is 10-03, so A001's two
    // brokerages of 5 fall under different rates.
    db.exec("UPDATE " + c.table("PARA") +
            " SET COMCMID = 'MCXCLR', STAXPER = 12.36, STAXPER_OLD = 10.30, NEWSTAXDATE = DATE '2026-03-10',"
            " STAMPDUTYPER = 0.01, ADD1 = 'Fort', PHNOS = '22001100' WHERE EXCHANGE = 'MCX'");
    addClient(c, "A001", "Alpha Traders", "", "G1", "Charge", "Charge", "C");
    addClient(c, "B001", "Beta Metals", "BR1", "G2", "Pay", "Pay", "P");
    addClient(c, "C001", "Gamma Exports", "HO", "G1", "None", "None", "");
    addClient(c, "MCXCLR", "MCX Clearing", "", "", "", "", "");

    // MCXCLR holds A001's first two GOLDMAR legs with the sign turned and no brokerage. The hand
    // figures leave out the PS03 leg of 5 and the BF and CF legs: A001's GOLDAPR purchase is 4 x
    // 180 x 10 + 2 = 7202, without the one brought forward at 190.
    const std::vector<Leg> legs{
        {kD10, "A001", "GOLDMAR", "2", "100", "5", "11", "U1", "", "", "ORG-A", ""},
        {kD11, "A001", "GOLDMAR", "-1", "110", "5", "11", "U2", "", "", "", "CT9"},
        {kD10, "MCXCLR", "GOLDMAR", "-2", "100", "0", "11"},
        {kD11, "MCXCLR", "GOLDMAR", "1", "110", "0", "11"},
        {kD11, "B001", "GOLDAPR", "-3", "200", "6", "11"},
        {kD11, "B001", "GOLDAPR", "3", "190", "6", "12"},
        {kD11, "B001", "GOLDMAR", "1", "104", "2", "AS"},
        {kD10, "C001", "EURINRMAR", "2", "90.5", "1", "11", "", "", "1.1"},
        {kD11, "C001", "EURINRMAR", "1", "91", "1", "11", "", "", "1.2"},
        {kD10, "C001", "GOLDMAR", "1", "100", "1", "11"},
        {kD11, "C001", "GOLDMAR", "-1", "105", "1", "CL"},
        {kD11, "C001", "GOLDMAR100CE", "1", "5", "0", "11"},
        {kD11, "A001", "GOLDMAR", "5", "1", "0", "11", "", "PS03"},
        {kD10, "A001", "GOLDAPR", "1", "190", "0", "BF"},
        {kD11, "A001", "GOLDAPR", "-1", "195", "0", "CF"},
        {kD09, "A001", "GOLDAPR", "4", "180", "2", "11"},
        {kD10, "C001", "GOLDMAROPT", "1", "5", "0", "BF"},
    };
    // Serials follow the list and not the dates: the leg of 09-03 gets 16, after those of 11-03.
    // They start at 1 in each call, so a company is filled once.
    int serial = 0;
    for (const Leg& l : legs) addLeg(c, l, ++serial);

    // GOLDAPR closes at 181, 192 and 195 on the three days, so a price of the wrong day shows: its
    // 4 lots are worth 4 x 10 x 195 = 7800 on 11-03, but 7680 at the close before.
    addPrice(c, kD11, "GOLDMAR", "105");
    addPrice(c, kD11, "GOLDAPR", "195");
    addPrice(c, kD11, "EURINRMAR", "91.5");
    addPrice(c, kD11, "GOLDMAR100CE", "7");
    addPrice(c, kD10, "GOLDMAR", "102");
    addPrice(c, kD10, "GOLDAPR", "192");
    addPrice(c, kD09, "GOLDAPR", "181");
    addPrice(c, kD11, "GOLDMAROPT", "7");
    // Written directly because addPrice knows only strike 100 under this name. The day now has two
    // prices for GOLDMAROPT, 7 and 3, and only the strike tells which belongs to the leg.
    insert(c, "CODAILYPRICE", {"WDATE", "EXCHANGE", "CONTNAME", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE", "CLOSPRICE"},
           {kD11, "MCX", "GOLDMAROPT", kMar31, "110", "CE", "3"});

    // The amounts show which rows were added up: A001's two MG13 rows of 11-03 make 1500, with the
    // RS13 row it would be 2200, with the day before 1800.
    const QStringList margin{"WDATE", "EXCHANGE", "FILETYPE", "CLIENTCD", "TOTALMGN"};
    insert(c, "FOMARGIN", margin, {kD11, "MCX", "MG13", "A001", "1000"});
    insert(c, "FOMARGIN", margin, {kD11, "MCX", "MG13", "A001", "500"});
    insert(c, "FOMARGIN", margin, {kD11, "MCX", "RS13", "A001", "700"});
    insert(c, "FOMARGIN", margin, {kD10, "MCX", "MG13", "A001", "300"});
    insert(c, "FOMARGIN", margin, {kD11, "MCX", "MG13", "B001", "250"});

    // Each entry fills one side and leaves the other empty. On MCX A001 has 1000 credit less
    // 250.50 debit, 749.50; the 99 on NCDEX shows up if exchanges are mixed.
    const QStringList ledger{"PARTY_CD", "EXCHANGE", "WDATE", "TR_DATE", "DEBIT", "CREDIT"};
    insert(c, "PARTYTRN", ledger, {"A001", "MCX", QDate(2026, 3, 1), QDate(2026, 3, 1), "", "1000"});
    insert(c, "PARTYTRN", ledger, {"A001", "MCX", kD11, kD11, "250.50", ""});
    insert(c, "PARTYTRN", ledger, {"A001", "NCDEX", kD11, kD11, "", "99"});

    // STAX agrees with the rates set above: 5 x 10.30 % = 0.515 is billed as 0.52 on 10-03, and 5
    // x 12.36 % = 0.618 as 0.62 on 11-03. The last bill is of 12-03, a day after the date of the
    // hand figures.
    const QStringList bill{"BDATE", "CLIENTID", "EXCHANGE", "BILLNO", "BROK", "STAX", "NSETAX", "STAX_TURN", "STAMP",
                           "STAX_STAMP", "TAX1", "STAX_TAX1"};
    insert(c, "COBILL", bill, {kD10, "A001", "MCX", "DLYMTM0001", "5", "0.52", "1", "0.12", "0.2", "", "", ""});
    insert(c, "COBILL", bill, {kD11, "A001", "MCX", "DLYMTM0002", "5", "0.62", "1.5", "0.19", "0.11", "", "", ""});
    insert(c, "COBILL", bill, {kD11, "A001", "MCX", "DLYEXP0003", "1", "0.12", "", "", "", "", "0.4", "0.05"});
    insert(c, "COBILL", bill, {kD11, "C001", "MCX", "DLYMTM0004", "", "", "3", "0.37", "", "", "", ""});
    insert(c, "COBILL", bill, {QDate(2026, 3, 12), "C001", "MCX", "DLYMTM0005", "9", "", "", "", "", "", "", ""});

    // The market lot differs from the multiplier of the trades, 100 against 10 for GOLDMAR and 1
    // against 1000 for EURINRMAR, so taking one for the other changes a result. The other
    // contracts have no row here.
    insert(c, "COCONTRACTS", {"EXCHANGE", "CONTNAME", "SYMBOL", "EXPIRYDATE", "MKTLOT"},
           {"MCX", "GOLDMAR", "GOLD", kMar31, "100"});
    insert(c, "COCONTRACTS", {"EXCHANGE", "CONTNAME", "SYMBOL", "EXPIRYDATE", "MKTLOT"},
           {"MCX", "EURINRMAR", "EURINR", kMar27, "1"});
}

positions::NetPositionOptions openingOptions() {
    positions::NetPositionOptions o;
    // Here the dates are texts, day first. The closing prices are those of the report day itself,
    // as the hand figures assume.
    o.exchange = "MCX";
    o.chooseDates(positions::DateSelection::AsOnDate);
    o.dateFrom = "11-03-2026";
    o.closPriceDate = "11-03-2026";
    return o;
}

QStringList statementRows(TestCompany& c, const positions::Statement& st, const QStringList& columns) {
    QStringList out;
    for (const Row& r : c.db().rows(st.sql, st.params)) {
        QStringList fields;
        for (const QString& name : columns) {
            const int i = r.columns().indexOf(name);
            // Checked before the index is used, so a misspelt column fails with its name.
            if (i < 0) throw std::out_of_range("no column " + name.toStdString());
            const Column& col = r.columns().at(i);
            // Two decimals make numbers comparable however many the query returns. A NULL has no
            // number to round and goes through the text branch below.
            if (col.kind == ValueKind::Numeric && !r.isNull(i)) {
                fields << r.decimal(name).toText(2);
            } else if (col.kind == ValueKind::Date) {
                fields << r.date(i).toString("dd-MM-yyyy");
            } else {
                fields << r.text(i);
            }
        }
        out << fields.join("|");
    }
    return out;
}

const std::vector<FuturePriceForm>& futurePriceForms() {
    // QVariant() stands for NULL, which SQL keeps apart from both an empty text and a strike of 0,
    // so each form meets a price lookup differently.
    static const std::vector<FuturePriceForm> forms{{"no strike", QVariant(), "FX"},
                                                    {"no strike, an empty type", QVariant(), ""},
                                                    {"no strike, no type", QVariant(), QVariant()},
                                                    {"strike 0, an empty type", "0", ""}};
    return forms;
}

void storeFuturePricesAs(TestCompany& c, const FuturePriceForm& form, const QStringList& contracts) {
    // The casts give a NULL parameter its type. Every row of the named contracts is changed, on
    // all days and for all strikes, so only futures may be named: the two GOLDMAROPT prices would
    // lose the strike that tells them apart.
    c.db().exec("UPDATE " + c.table("CODAILYPRICE") + " SET STRIKEPRICE = $1::numeric, OPTIONTYPE = $2::text"
                " WHERE CONTNAME = ANY ($3::text[])", {form.strike, form.type, TextArrayParameter(contracts)});
}

}  // namespace tarvex::test
