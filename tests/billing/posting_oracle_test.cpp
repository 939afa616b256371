// Generated futures and option days billed through the posting run as a user runs them, every figure the run writes
// set against a calculation made here from the generated trades alone: the BF, CF, CL, AS and EX rows, each bill's
// gross, brokerage, top-up, round-off and net amount, each ledger and stock-book row, each bill's balance, every
// account's balance, and each day taken out (all clients, then one) and posted again row for row.
#include "posting_day.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "support/books_check.h"
#include "support/decimals.h"

#include <QMap>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using billing::BillPostingRun;

const QDate kOracleD0{2024, 7, 2}, kOracleD1{2024, 7, 3}, kOracleD2{2024, 7, 4};
const QString kBank = kClearingBank, kCm = kClearing;

Decimal D(const QString& text) { return Decimal::fromText(text); }
Decimal D(long long v) { return Decimal::fromInteger(v); }
QString t2(const Decimal& d) { return d.toText(2); }
QString t4(const Decimal& d) { return d.toText(4); }
QString dmy(const QDate& d) { return d.toString("dd-MM-yyyy"); }
QString contract(const QString& instrument, const QString& symbol, const QDate& expiry) {
    return (instrument + symbol + expiry.toString("ddMMMyyyy")).toUpper();
}

// One row of the trade book as the calculation keeps it.
struct OracleLeg {
    QDate day;
    QString client, instrument, symbol;
    QDate expiry;
    Decimal strike;
    QString optionType = "FX", name;
    Decimal qty, price, netPrice, multiplier;
    std::optional<Decimal> multi1;
    Decimal brok;
    QString status = "11";
    bool future() const { return instrument.startsWith("FUT"); }
    bool option() const { return instrument.startsWith("OPT"); }
};

struct OracleClient {
    QString code, method;                // BROKERAGEMETHOD; empty: no settings row on the exchange
    bool minBrok = false;                // PARTYMST.TOTMINBROK
    std::optional<QDate> intro;          // INTERNET_INTRODATE_FO
    bool lotScheme = false;
    std::optional<QString> ownFix;       // FIXBROKMAST of its own
    std::optional<QVariant> ownMinimum;  // TAXMASTER of its own: a TAXPER, or a null one
    bool stamp = false;
    QString fee = "N";  // TRANSACTIONFEEAPPLIED: "C" charged, "P" paid
};

class PostingOracle : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { gen.seed(GetParam()); }

    unsigned pick(unsigned n) { return unsigned(gen() % n); }
    bool chance(unsigned percent) { return pick(100) < percent; }
    // A price of four places, its last two often a half paisa away from a whole one.
    Decimal price(int base, int spread) {
        const int whole = base + int(pick(unsigned(2 * spread + 1))) - spread;
        static const char* tails[] = {"0050", "0049", "0051", "2500", "0000", "9950", "1234", "5000"};
        const QString tail = chance(60) ? tails[pick(8)] : QString::number(pick(10000)).rightJustified(4, '0');
        return D(QString::number(whole) + "." + tail);
    }
    Decimal quantity() {
        int q = int(pick(9)) + 1;
        if (chance(50)) q = -q;
        return chance(15) ? D(QString::number(q) + ".5") : D(q);
    }

    struct Future {
        QString instrument, symbol;
        QDate expiry;
        QString multiplier;
        int base;
        QVariant mktlot;
    };
    std::vector<Future> futures = {
        {"FUTCOM", "GOLD", {2024, 8, 5}, "1", 1050, 1},
        {"FUTCOM", "SILVER", kOracleD2, "5", 210, 3},  // expires on the second day
        {"FUTCUR", "DINREUR", {2024, 7, 26}, "1", 90, 1},
        {"FUTCOM", "CRUDE", {2024, 7, 19}, "100", 6500, QVariant(QMetaType(QMetaType::QString))},
        {"FUTCOM", "COPPER", {2024, 7, 31}, "2.5", 800, 4},
    };

    void buildMasters() {
        // On DGCX the position rows are commodity futures whatever the day's rows were, and its brought-forward
        // rows keep the carried row's factor; on SGX a close-out is named as a commodity future, here closing an index
        // future. MCX follows the general rules.
        static const char* exchanges[] = {"MCX", "DGCX", "SGX"};
        ex = exchanges[GetParam() % 3];
        if (ex != "MCX") {
            exec("DELETE FROM " + T("PARA") + " WHERE EXCHANGE = $1", {ex});
            exec("UPDATE " + T("PARA") + " SET EXCHANGE = $1 WHERE EXCHANGE = 'MCX'", {ex});
        }
        for (Future& f : futures) {
            if (ex == "DGCX") f.instrument = "FUTCOM";
            if (ex == "SGX" && f.symbol == "SILVER") f.instrument = "FUTIDX";
        }
        Session& s = c.session();
        s.LoginUserId = "clerk";
        s.MachineIp = "10.0.0.5";
        s.ProgramVersion = "1.2.3";
        insertRow(c, "USERFILE", {{"USERID", "clerk"}});
        staxPer = chance(50) ? D("12.36") : D("18");
        exec("UPDATE " + T("PARA") +
                 " SET COMCMID = $1, COMCLGBANK = $2, STAXCD = 'STAXAC', NSETAXCD = 'TRNFEEAC',"
                 " STAMPDUTYCONTROL = 'STAMPAC', STAXSTAMP_CONTROL = 'STAMPSTAX', STAXPER = $3::numeric,"
                 " STAXPER_OLD = 10.2, NEWSTAXDATE = DATE '2024-01-01', STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
                 " DATABLOCKDATE = NULL, STAMPDUTYNARR = 'Stamp Duty' WHERE EXCHANGE = $4",
             {kCm, kBank, staxPer.toSqlText(), ex});
        roundOff = chance(50);
        brokerageOnExpiry = chance(75);
        staxTurn = chance(50);
        if (staxTurn)
            exec("UPDATE " + T("PARA") + " SET STAXTURN_ACTIVATE = 'Y', STAXTURN_CONTROL = 'TRNSTAX' WHERE EXCHANGE = $1",
                 {ex});
        exec("DELETE FROM " + T("PARAMETERS"));
        insertRow(c, "PARAMETERS",
                  {{"NETAMOUNTROUND", roundOff ? "Y" : "N"}, {"NEWBILL_STAMP", "N"}, {"TURNTAXONEXP", "Y"}});
        insertRow(c, "BRANCHMST", {{"CODE", "HO"}});

        const Decimal zzz = chance(20) ? D(0) : D(QString::number(100 + pick(500)) + (chance(50) ? ".50" : ""));
        clients = {
            {"C1", "Charge", true, {}, false, {}, {}, true, "C"},
            {"C2", "Charge", true, QDate(2024, 1, 1), true,
             QString::number(10 + pick(50)) + "." + QString::number(pick(1000000)).rightJustified(6, '0'),
             // Its own minimum of 0 exempts it; an empty one leaves it to the common minimum.
             QVariant(chance(50) ? QVariant("0") : QVariant(QMetaType(QMetaType::QString))), false},
            // On the lot scheme from the second day, or from the day after it.
            {"C3", "Pay", true, chance(50) ? kOracleD2 : kOracleD2.addDays(1), true, {}, {}, false},
            {"C4", "Charge", false, {}, false, {}, {}, chance(50), "P"},
            {"C5", "", chance(50), {}, false, {}, {}, false},  // no settings row: the run makes one
            {kCm, "Ignore", false, {}, false, {}, {}, false},
        };
        for (const OracleClient& k : clients) {
            Columns master = {{"PAR_CODE", k.code}, {"PAR_NAME", "Name of " + k.code}, {"TOTMINBROK", k.minBrok ? "Y" : "N"}};
            if (k.intro) master.push_back({"INTERNET_INTRODATE_FO", *k.intro});
            if (k.stamp) master.push_back({"STAMPDUTYPER", "0.01"});
            insertRow(c, "PARTYMST", master);
            if (!k.method.isEmpty())
                insertRow(c, "PARTYMST_FIXES",
                          {{"PARTY_CD", k.code}, {"EXCHANGE", ex}, {"BROKERAGEMETHOD", k.method},
                           {"STAXMETHOD", k.method}, {"STAMPDUTYAPPLIED", k.stamp ? "C" : "N"},
                           {"TRANSACTIONFEEAPPLIED", k.fee}, {"TAX1APPLIED", "N"},
                           {"STAXTURNFLAG", k.fee == "N" ? "N" : "C"}});
            if (k.lotScheme)
                insertRow(c, "SCHEMEMST", {{"CLIENTCD", k.code}, {"SCHEME", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                                           {"DATETO", QDate(2024, 12, 31)}});
            if (k.ownFix)
                insertRow(c, "FIXBROKMAST", {{"CLIENTCD", k.code}, {"BROKTYPE", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                                             {"DATETO", QDate(2024, 12, 31)}, {"FIXAMT", *k.ownFix}});
            if (k.ownMinimum)
                insertRow(c, "TAXMASTER", {{"EXCHANGE", ex}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", k.code},
                                           {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)},
                                           {"TAXPER", *k.ownMinimum}});
        }
        zzzFix = D(QString::number(20 + pick(40)) + ".125");
        insertRow(c, "FIXBROKMAST", {{"CLIENTCD", "ZZZZZZ"}, {"BROKTYPE", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                                     {"DATETO", QDate(2024, 12, 31)}, {"FIXAMT", zzzFix.toSqlText()}});
        zzzMinimum = zzz;
        insertRow(c, "TAXMASTER", {{"EXCHANGE", ex}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                                   {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", kOracleD1}, {"TAXPER", zzz.toSqlText()}});
        // From the second day on the minimum is another.
        zzzMinimum2 = zzz + D(50);
        insertRow(c, "TAXMASTER", {{"EXCHANGE", ex}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                                   {"DATEFROM", kOracleD2}, {"DATETO", QDate(2025, 3, 31)},
                                   {"TAXPER", zzzMinimum2.toSqlText()}});
        insertRow(c, "TAX_DETAIL", {{"EXCHANGE", ex}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                                    {"STAX_CONTROLAC", "MINBRKSTAX"}});
        if (chance(60)) {
            insertRow(c, "TAX_DETAIL", {{"EXCHANGE", ex}, {"TAXTYPE", "POSTAGE"}, {"CONTROLAC", "POSTAC"}});
            insertRow(c, "TAXMASTER", {{"EXCHANGE", ex}, {"TAXTYPE", "POSTAGE"}, {"CLIENTCD", "ZZZZZZ"},
                                       {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)},
                                       {"TAXPER", QString::number(5 + pick(20)) + ".50"}});
        }
        for (const char* symbol : {"GOLD", "CRUDE", "SILVER"})
            insertRow(c, "MARGINTABLE", {{"EXCHANGE", ex}, {"SYMBOL", symbol}, {"DATEFROM", QDate(2024, 4, 1)},
                                         {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"},
                                         {"TRANSACTION_FEE_PERUNIT", "0.0" + QString::number(1 + pick(99)) + "5"}});
        for (const char* code : {"CLGBANK", "STAXAC", "TRNFEEAC", "TRNSTAX", "STAMPAC", "STAMPSTAX", "MINBROKAC",
                                 "MINBRKSTAX", "POSTAC"})
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
        for (const Future& f : futures) {
            insertRow(c, "COCONTRACTS", {{"CONTNAME", contract(f.instrument, f.symbol, f.expiry)},
                                         {"EXCHANGE", ex}, {"MKTLOT", f.mktlot}});
            lots[contract(f.instrument, f.symbol, f.expiry)] = f.mktlot;
        }
        // The gold options are in the contract master, the silver ones are not.
        for (const QDate& expiry : {kOracleD2, QDate(2024, 7, 25)}) {
            const QVariant lot = expiry == kOracleD2 ? QVariant(2) : QVariant(QMetaType(QMetaType::QString));
            insertRow(c, "COCONTRACTS", {{"CONTNAME", contract("OPTCOM", "GOLD", expiry)}, {"EXCHANGE", ex},
                                         {"MKTLOT", lot}});
            lots[contract("OPTCOM", "GOLD", expiry)] = lot;
        }
        for (const QDate& day : {kOracleD0, kOracleD1, kOracleD2}) {
            euro[day] = D("90." + QString::number(1000 + pick(9000)));
            insertRow(c, "CONVPRICE", {{"TRDATE", day}, {"EURO", euro[day].toSqlText()}, {"GBP", "105.5"}});
        }
    }

    // The trade as imported, and its mirror row under the clearing code.
    void trade(OracleLeg l) {
        l.name = contract(l.instrument, l.symbol, l.expiry);
        l.netPrice = l.price;
        book.push_back(l);
        insertLeg(l);
        OracleLeg mirror = l;
        mirror.client = kCm;
        mirror.qty = -l.qty;
        mirror.brok = D(0);
        book.push_back(mirror);
        insertLeg(mirror);
    }
    void insertLeg(const OracleLeg& l) {
        Columns columns = {{"CLIENTCODE", l.client}, {"TRADE_DATE", l.day}, {"EXCHANGE", ex},
                           {"INSTRUMENT_TYPE", l.instrument}, {"SYMBOL", l.symbol}, {"EXPIRYDATE", l.expiry},
                           {"SECURITYNAME", l.name}, {"STRIKEPRICE", l.strike.toSqlText()}, {"OPTIONTYPE", l.optionType},
                           {"TRN_QTY", l.qty.toSqlText()}, {"BUYSELLIND", l.qty.isNegative() ? "2" : "1"},
                           {"TRADEPRICE", l.price.toSqlText()}, {"NETPRICE", l.price.toSqlText()},
                           {"MULTIPLIER", l.multiplier.toSqlText()}, {"TRN_BROK", l.brok.toSqlText()},
                           {"BROKRECAL", "Y"}, {"TRADESTATUS", l.status},
                           {"TRN_SLNO", c.db().scalar("SELECT nextval('" + T("SYSDBSEQUENCE") + "')")}};
        if (l.multi1) columns.push_back({"MULTI1", l.multi1->toSqlText()});
        if (l.status == "CF") columns.push_back({"POSTINGFLAG", "Y"});
        insertRow(c, "COTRNMAST", columns);
    }

    Decimal brokerage(const QString& client) {
        if (client == kCm || chance(25)) return D(0);
        Decimal b = D(QString::number(pick(40)) + "." + QString::number(pick(10000)).rightJustified(4, '0'));
        if (chance(15)) b = D("0.0050");
        for (const OracleClient& k : clients)
            if (k.code == client && k.method == "Pay") b = -b;
        return b;
    }

    void buildDays() {
        const QStringList traders = {"C1", "C2", "C3", "C4", "C5"};
        // The positions carried out of the day before the first: CF rows as its daily run left them.
        for (const QString& client : traders)
            for (const Future& f : futures) {
                if (!chance(45)) continue;
                OracleLeg l;
                l.day = kOracleD0;
                l.client = client;
                l.instrument = f.instrument;
                l.symbol = f.symbol;
                l.expiry = f.expiry;
                l.qty = quantity();
                l.price = price(f.base, 20);
                l.multiplier = D(f.multiplier);
                if (f.symbol == "DINREUR") l.multi1 = euro[kOracleD0];
                else if (chance(50)) l.multi1 = D(1);
                l.status = "CF";
                trade(l);
            }
        for (const QDate& day : {kOracleD1, kOracleD2}) {
            for (const QString& client : traders) {
                const unsigned n = 2 + pick(8);
                for (unsigned i = 0; i < n; ++i) {
                    OracleLeg l;
                    l.day = day;
                    l.client = client;
                    l.qty = quantity();
                    l.brok = brokerage(client);
                    if (chance(30)) {  // an option: gold or silver, expiring on the second day or later
                        const bool gold = chance(70);
                        l.instrument = "OPTCOM";
                        l.symbol = gold ? "GOLD" : "SILVER";
                        l.expiry = gold && chance(25) ? QDate(2024, 7, 25) : kOracleD2;
                        const int mid = gold ? 1050 : 210;
                        const int step = gold ? 25 : 5;
                        l.strike = D(mid + step * (int(pick(5)) - 2));
                        l.optionType = chance(50) ? "CE" : "PE";
                        l.price = price(gold ? 30 : 6, gold ? 20 : 4).abs();
                        l.multiplier = D(chance(20) ? 10 : 1);
                    } else {
                        const Future& f = futures[pick(unsigned(futures.size()))];
                        l.instrument = f.instrument;
                        l.symbol = f.symbol;
                        l.expiry = f.expiry;
                        l.price = price(f.base, 20);
                        l.multiplier = D(f.multiplier);
                        // Some gold was dealt under another multiplier.
                        if (f.symbol == "GOLD" && chance(15)) l.multiplier = D(10);
                        if (f.symbol == "DINREUR") l.multi1 = euro[day];
                        else if (chance(30)) l.multi1 = D(1);
                    }
                    trade(l);
                }
            }
            for (const Future& f : futures) {
                // Five places at times: the trade book keeps four.
                Decimal close = price(f.base, 20);
                if (chance(30)) close = close + D("0.00005");
                closing[{day, contract(f.instrument, f.symbol, f.expiry)}] = close;
                insertRow(c, "CODAILYPRICE", {{"WDATE", day}, {"EXCHANGE", ex},
                                              {"CONTNAME", contract(f.instrument, f.symbol, f.expiry)},
                                              {"CLOSPRICE", close.toSqlText()}, {"EXPIRYDATE", f.expiry}});
            }
        }
        // The daily run asks a closing rate of every contract name of the day, an SGX close-out's own name too.
        if (ex == "SGX")
            insertRow(c, "CODAILYPRICE", {{"WDATE", kOracleD2}, {"EXCHANGE", ex}, {"CONTNAME", contract("FUTCOM", "SILVER", kOracleD2)},
                                          {"CLOSPRICE", "210"}, {"EXPIRYDATE", kOracleD2}});
        settlement["SILVER"] = price(210, 10);
        // The gold settlement at times on a strike: those options expire at the money.
        settlement["GOLD"] = chance(30) ? D(1050 + 25 * (int(pick(5)) - 2)) : price(1050, 60);
        for (const auto& [symbol, s] : settlement)
            insertRow(c, "COSYMBOLCLOSPRICE",
                      {{"WDATE", kOracleD2}, {"EXCHANGE", ex}, {"SYMBOL", symbol}, {"CLOSPRICE", s.toSqlText()}});
    }

    // ---- The calculation ----

    const OracleClient& clientOf(const QString& code) const {
        for (const OracleClient& k : clients)
            if (k.code == code) return k;
        static const OracleClient none;
        return none;
    }
    bool onLotScheme(const QString& code, const QDate& day) const {
        const OracleClient& k = clientOf(code);
        return k.lotScheme && k.intro && *k.intro <= day;
    }
    Decimal lotAmount(const QString& code) const {
        const OracleClient& k = clientOf(code);
        return k.ownFix ? D(*k.ownFix) : zzzFix;
    }
    // A "Pay" client's lot brokerage is what the firm pays: stored negative, as the brokerage run stores it.
    Decimal lotBrokerage(const OracleLeg& l) const {
        const QVariant lot = lots.value(l.name);
        const Decimal units = lot.isNull() || lot.toString() == "0" ? D(1) : D(lot.toString());
        Decimal b = Decimal::divide(l.qty.abs() * lotAmount(l.client), units, 4, RoundingMode::HalfAwayFromZero);
        const OracleClient& k = clientOf(l.client);
        return k.method == "Pay" ? -b : b;
    }

    std::vector<OracleLeg> broughtForward(const QDate& day, const QDate& previous) const {
        std::vector<OracleLeg> out;
        for (const OracleLeg& s : book)
            if (s.status == "CF" && s.day == previous) {
                OracleLeg l = s;
                l.day = day;
                l.status = "BF";
                l.qty = -s.qty;
                if (ex == "DGCX") {  // a commodity future at the factor it was carried at
                    l.instrument = "FUTCOM";
                } else {
                    l.multi1 = s.symbol == "DINREUR" ? euro.at(day) : s.symbol == "DINRGBP" ? D("105.5") : D(1);
                }
                l.name = contract(l.instrument, s.symbol, s.expiry);
                l.brok = D(0);
                out.push_back(l);
            }
        return out;
    }
    // Rows of the day grouped by a key, summed; the groups of a zero sum dropped.
    template <class Key>
    std::vector<OracleLeg> netted(const std::function<bool(const OracleLeg&)>& take, const std::function<Key(const OracleLeg&)>& key,
                            const std::function<void(OracleLeg&)>& finish) const {
        std::map<Key, OracleLeg> groups;
        for (const OracleLeg& l : book) {
            if (!take(l)) continue;
            auto [it, fresh] = groups.try_emplace(key(l), l);
            if (!fresh) it->second.qty += l.qty;
        }
        std::vector<OracleLeg> out;
        for (auto& [k, g] : groups) {
            if (g.qty.isZero()) continue;
            g.qty = -g.qty;
            g.brok = D(0);
            finish(g);
            out.push_back(g);
        }
        return out;
    }
    using FKey = std::tuple<QString, QString, QDate, QString, QString, QString, QString, QString>;
    std::vector<OracleLeg> carriedForward(const QDate& day) const {
        // DG and DGCX carry a client's symbol and expiry forward as one commodity future, whatever its rows' kinds.
        const bool dg = ex == "DG" || ex == "DGCX";
        return netted<FKey>(
            [&](const OracleLeg& l) {
                return l.day == day && l.future() && closing.count({day, l.name}) && l.expiry != day;
            },
            [&](const OracleLeg& l) {
                return FKey{l.client, l.symbol, l.expiry, closing.at({day, l.name}).toText(5), l.multiplier.toText(9),
                            l.multi1.value_or(D(1)).toText(7), dg ? "" : l.instrument, dg ? "" : l.name};
            },
            [&](OracleLeg& g) {
                g.status = "CF";
                if (dg) {
                    g.instrument = "FUTCOM";
                    g.name = contract(g.instrument, g.symbol, g.expiry);
                }
                // The trade book keeps four places of the closing price.
                g.price = g.netPrice = closing.at({day, g.name}).rounded(4, RoundingMode::HalfAwayFromZero);
                g.multi1 = g.multi1.value_or(D(1));
            });
    }
    std::vector<OracleLeg> closedOut(const QDate& day) const {
        return netted<FKey>(
            [&](const OracleLeg& l) { return l.day == day && l.future() && l.expiry == day && settlement.count(l.symbol); },
            [&](const OracleLeg& l) {
                // Grouped by MULTI1 too and carrying it (1 when empty), as the run closes a currency pair at its own
                // factor, where the close-out row was to carry none.
                return FKey{l.client, l.symbol, l.expiry, "", l.multiplier.toText(9), l.multi1.value_or(D(1)).toText(7),
                            l.instrument, l.name};
            },
            [&](OracleLeg& g) {
                g.status = "CL";
                if (QStringList{"SGX", "VTQ", "DGC", "DGCX"}.contains(ex)) {
                    g.instrument = "FUTCOM";
                    g.name = contract(g.instrument, g.symbol, g.expiry);
                }
                g.price = g.netPrice = settlement.at(g.symbol);
                g.multi1 = g.multi1.value_or(D(1));
            });
    }
    std::vector<OracleLeg> exercised(const QDate& day) const {
        using Key = std::tuple<QString, QString, QDate, QString, QString, QString, QString>;
        return netted<Key>(
            [&](const OracleLeg& l) { return l.option() && l.expiry == day; },
            [&](const OracleLeg& l) {
                return Key{l.client, l.symbol, l.expiry, l.strike.toText(4), l.optionType, l.multiplier.toText(9),
                           l.instrument};
            },
            [&](OracleLeg& g) {
                const Decimal s = settlement.at(g.symbol);
                Decimal value = g.optionType == "CE" ? s - g.strike : g.strike - s;
                if (value.isNegative()) value = D(0);
                g.day = day;
                g.price = g.netPrice = value;
                g.status = g.qty.isNegative() || g.qty.isZero() ? "EX" : "AS";
                g.name = contract(g.instrument, g.symbol, g.expiry);
                g.multi1.reset();
            });
    }
    // The lot brokerage of the day's close-out, exercise or assignment rows: every such row of a lot-scheme client with
    // one at a price other than 0, when its contract is in the master.
    void priceLots(std::vector<OracleLeg>& rows, const QDate& day) const {
        std::set<QString> chosen;
        for (const OracleLeg& l : rows)
            if (!l.price.isZero() && onLotScheme(l.client, day)) chosen.insert(l.client);
        for (OracleLeg& l : rows)
            if (chosen.count(l.client) && lots.contains(l.name)) l.brok = lotBrokerage(l);
    }

    // The rows of a bill type's bills, and the rows its gross and stock book take.
    bool listed(const OracleLeg& l, const QString& type, const QDate& day) const {
        if (l.day != day || l.client.isEmpty()) return false;
        if (type == "DLYMTM") return l.future() && l.expiry != day;
        if (type == "DLYEXP") return l.future() && l.expiry == day;
        if (type == "OPTDLY") return l.option();
        return l.option() && l.expiry == day;
    }
    bool valued(const OracleLeg& l, const QString& type, const QDate& day) const {
        if (!listed(l, type, day)) return false;
        const bool expiryRow = l.status == "AS" || l.status == "EX";
        // The daily option bill leaves the exercise and assignment rows to the expiry bill, and its stock rows follow
        // its gross (so the bill balances), where the stock book was to take every option row of the day.
        if (type == "OPTDLY") return !expiryRow;
        if (type == "OPTEXP") return expiryRow;
        return true;
    }

    struct Bill {
        QString client, billNo;
        Decimal gross, brok, topUp, staxTopUp, net;
        bool hasTopUp = false, minimumApplied = false;
        std::map<QString, Decimal> charges;  // as the run stores them
    };
    struct Expected {
        std::vector<Bill> bills;
        QStringList billRows, ledger, stock;
    };

    Decimal minimumOf(const QString& code, const QDate& day) const {
        const OracleClient& k = clientOf(code);
        if (k.ownMinimum && !k.ownMinimum->isNull()) return D(k.ownMinimum->toString());
        return day >= kOracleD2 ? zzzMinimum2 : zzzMinimum;
    }

    Expected expect(const QString& type, const QDate& day, const QDate& postingDate,
                    const std::map<QString, std::map<QString, Decimal>>& stored) const {
        Expected e;
        std::set<QString> billed;
        for (const OracleLeg& l : book)
            if (listed(l, type, day)) billed.insert(l.client);
        const bool futures = type.startsWith("DLY");
        const QString ledgerNarr = type == "DLYMTM"   ? "Daily Future MTM Bill("
                                   : type == "DLYEXP" ? "Future Expiry Bill("
                                   : type == "OPTDLY" ? "Daily Option Bill("
                                                      : "Option Expiry Bill(";
        const QString stockNarr = type == "DLYMTM"   ? "MTM Bill("
                                  : type == "DLYEXP" ? "Expiry Bill("
                                  : ledgerNarr;
        for (const QString& client : billed) {
            Bill b;
            b.client = client;
            b.billNo = type + "/" + client + "-" + day.toString("ddMM");
            // The contract groups of the stock book, in the order the run cuts the brokerage over them.
            using G = std::tuple<QString, QDate, QString, Decimal>;
            std::map<G, std::pair<Decimal, Decimal>> groups;  // value, brokerage
            bool traded = false;
            for (const OracleLeg& l : book) {
                if (l.client != client) continue;
                if (l.day == day && (l.status == "11" || l.status == "12") &&
                    (futures ? l.future() : l.option()))
                    traded = true;
                if (!valued(l, type, day)) continue;
                auto& g = groups[G{l.symbol, l.expiry, l.instrument, l.multiplier}];
                // An option's value carries no currency factor.
                g.first += l.qty * l.price * l.multiplier * (futures ? l.multi1.value_or(D(1)) : D(1));
                g.second += l.brok;
            }
            Decimal running;
            for (const auto& [k, g] : groups) {
                // Each contract's gain or loss to the paisa makes the gross; the stock row adds its share of the
                // bill's brokerage, cut where the running sum is.
                const Decimal before = cents(running);
                running += g.second;
                const Decimal share = cents(running) - before;
                const Decimal amount = cents(g.first) + share;
                b.gross -= cents(g.first);
                e.stock << QStringList{client, b.billNo, std::get<0>(k), std::get<1>(k).toString(Qt::ISODate),
                                       std::get<2>(k), std::get<3>(k).toText(9), postingDate.toString(Qt::ISODate),
                                       amount.isNegative() ? t2(-amount) : "0.00",
                                       amount.isNegative() ? "0.00" : t2(amount), t2(share),
                                       stockNarr + ex + ")-" + client + "-" + dmy(day)}
                                   .join('|');
            }
            b.brok = cents(running);
            b.charges = stored.count(b.billNo) ? stored.at(b.billNo) : std::map<QString, Decimal>{};
            const OracleClient& k = clientOf(client);
            const Decimal minimum = minimumOf(client, day);
            // No top-up of brokerage the firm pays (stored negative).
            if (k.minBrok && traded && !minimum.isZero() && b.brok < minimum && !b.brok.isNegative()) {
                b.hasTopUp = b.minimumApplied = true;
                b.topUp = minimum - b.brok;
                b.staxTopUp = cents(b.topUp * staxPer / D(100));
            }
            Decimal charges = b.brok + b.topUp + b.staxTopUp;
            for (const auto& [name, amount] : b.charges) charges += amount;
            b.net = b.gross - charges;
            if (roundOff) {
                const Decimal whole = b.net.rounded(0, RoundingMode::HalfAwayFromZero);
                if (whole != b.net) {
                    b.topUp += cents(b.net - whole);
                    b.hasTopUp = true;
                }
                b.net = whole;
            }
            e.billRows << QStringList{client, b.billNo, postingDate.toString(Qt::ISODate), t2(b.gross), t2(b.brok),
                                      b.hasTopUp ? t2(b.topUp) : "-", b.minimumApplied ? t2(b.staxTopUp) : "-", t2(b.net)}
                              .join('|');
            const QString party = client == kCm ? kBank : client;
            const auto amountOf = [&](const QString& n) {
                return b.charges.count(n) ? t2(b.charges.at(n)) : QString("0.00");
            };
            e.ledger << QStringList{party, postingDate.toString(Qt::ISODate), b.billNo,
                                    b.net.isNegative() ? t2(-b.net) : "0.00", b.net.isNegative() ? "0.00" : t2(b.net), "-",
                                    ledgerNarr + ex + ") - " + dmy(day), t2(b.brok), amountOf("STAX"),
                                    amountOf("NSETAX")}
                            .join('|');
            const QString name = "Name of " + client;
            const auto control = [&](const QString& account, const Decimal& x, const QString& narr, const Decimal& brok,
                                     const Decimal& stax, const QString& wnsetax) {
                if (x.isZero()) return;
                e.ledger << QStringList{account, postingDate.toString(Qt::ISODate), b.billNo,
                                        x.isNegative() ? t2(-x) : "0.00", x.isNegative() ? "0.00" : t2(x), client, narr,
                                        t2(brok), t2(stax), wnsetax}
                                .join('|');
            };
            const auto charge = [&](const QString& n) { return b.charges.count(n) ? b.charges.at(n) : D(0); };
            control("STAXAC", charge("STAX"), name, b.brok, charge("STAX"), "0.00");
            control("TRNFEEAC", charge("NSETAX"), name, charge("NSETAX"), charge("STAX_TURN"), t2(charge("NSETAX")));
            if (staxTurn)
                control("TRNSTAX", charge("STAX_TURN"), (futures ? "VAT on T.TAX for " : "STAX on T.TAX for ") + name,
                        charge("NSETAX"), charge("STAX_TURN"), "0.00");
            control("STAMPAC", charge("STAMP"), "Stamp Duty-" + name, charge("STAMP"), charge("STAX_STAMP"), "0.00");
            control("STAMPSTAX", charge("STAX_STAMP"), "STAX on Stamp Duty for " + name, charge("STAMP"),
                    charge("STAX_STAMP"), "-");
            control("MINBROKAC", b.topUp, name, b.topUp, D(0), "-");
            control("MINBRKSTAX", b.staxTopUp, "STAX on TOTAL MIN BROK for " + name, b.topUp, b.staxTopUp, "-");
            control("POSTAC", charge("POSTCHRG"), "POSTCHRG - " + name, charge("POSTCHRG"), D(0), "-");
            e.bills.push_back(b);
        }
        return e;
    }

    // ---- What the run wrote ----

    QString T(const QString& table) { return c.table(table); }
    void exec(const QString& sql, const QVariantList& params = {}) { c.db().exec(sql, params); }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return rowTexts(c.db(), sql, params); }

    static QString legText(const OracleLeg& l) {
        // An assignment sells and an exercise buys, whatever the sign of the row's quantity.
        const QString indicator = l.status == "AS" ? "2" : l.status == "EX" ? "1" : l.qty.isNegative() ? "2" : "1";
        return QStringList{l.client, l.status, l.instrument, l.symbol, l.expiry.toString(Qt::ISODate), t4(l.strike),
                           l.optionType, l.name, indicator, t4(l.qty), t4(l.price), t4(l.netPrice),
                           l.multiplier.toText(9), l.multi1 ? l.multi1->toText(7) : "-", t4(l.brok)}
            .join('|');
    }
    QStringList generatedRows(const QDate& day, const QStringList& statuses) {
        return rows("SELECT CLIENTCODE, TRADESTATUS, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE::numeric(14,4),"
                    " OPTIONTYPE, SECURITYNAME, BUYSELLIND, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER::numeric(25,9),"
                    " COALESCE(MULTI1::numeric(15,7)::text, '-'), COALESCE(TRN_BROK, 0)::numeric(16,4) FROM " +
                        T("COTRNMAST") + " WHERE TRADE_DATE = $1::date AND TRADESTATUS = ANY($2::text[]) ORDER BY 1, 2, 3, 4,"
                        " 5, 6, 7, 10, 11, 13, 14",
                    {day, "{" + statuses.join(',') + "}"});
    }
    QStringList billRows(const QString& type, const QDate& day) {
        return rows("SELECT CLIENTID, BILLNO, BILLDATE, GROSSAMT, BROK, COALESCE(TOTMINBROK::text, '-'),"
                    " COALESCE(STAX_TOTMINBROK::text, '-'), NETAMT FROM " + T("COBILL") +
                        " WHERE BDATE = $1::date AND BILLNO LIKE $2::text || '%' ORDER BY 1",
                    {day, type});
    }
    QStringList ledgerRows(const QString& type, const QDate& day) {
        return rows("SELECT PARTY_CD, WDATE, BILLNO, DEBIT, CREDIT, COALESCE(ETAX_CLIENT, '-'), NARR,"
                    " COALESCE(BROK, 0), COALESCE(STAX, 0), COALESCE(WNSETAX::text, '-') FROM " + T("PARTYTRN") +
                        " WHERE TR_DATE = $1::date AND BILLNO LIKE $2::text || '%' ORDER BY 1, 2, 3, 4, 5, 6, 7",
                    {day, type});
    }
    QStringList stockRows(const QString& type, const QDate& day) {
        return rows("SELECT CLIENTCODE, BILLNO, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE, MULTIPLIER::numeric(25,9), WDATE,"
                    " DEBIT, CREDIT, BROK, NARR FROM " + T("COSTOCKTRN") +
                        " WHERE VALUE_DATE = $1::date AND TRXTYPE = $2::text ORDER BY 1, 2, 3, 4, 5, 6",
                    {day, type});
    }
    std::map<QString, std::map<QString, Decimal>> storedCharges(const QString& type, const QDate& day) {
        std::map<QString, std::map<QString, Decimal>> out;
        for (const Row& r : c.db().rows("SELECT BILLNO, COALESCE(STAX, 0) AS STAX, COALESCE(NSETAX, 0) AS NSETAX,"
                                        " COALESCE(STAMP, 0) AS STAMP, COALESCE(STAX_TURN, 0) AS STAX_TURN,"
                                        " COALESCE(STAX_STAMP, 0) AS STAX_STAMP, COALESCE(TAX1, 0) AS TAX1,"
                                        " COALESCE(STAX_TAX1, 0) AS STAX_TAX1, COALESCE(POSTCHRG, 0) AS POSTCHRG FROM " +
                                            T("COBILL") + " WHERE BDATE = $1::date AND BILLNO LIKE $2::text || '%'",
                                        {day, type}))
            for (const char* n : {"STAX", "NSETAX", "STAMP", "STAX_TURN", "STAX_STAMP", "TAX1", "STAX_TAX1", "POSTCHRG"})
                if (const Decimal d = D(r.text(n)); !d.isZero()) out[r.text("BILLNO")][n] = d;
        return out;
    }
    // Every book the run writes or takes out, row for row, without what a repost numbers or stamps anew (and the lot
    // counts, which the option run fills on every row of the day and nothing empties). A day total of nothing is no
    // figure: the totals' trigger leaves such a row behind a Delete Only. With `expiryUnmarked`, the day's rows in
    // contracts expiring that day as an expiry bill's Delete Only leaves them: unmarked, the BF rows the daily run
    // wrote marked among them (they are the expiry bill's).
    QStringList books(bool expiryUnmarked = false) {
        QStringList out;
        const char* drop = " - ARRAY['row_id', 'trn_slno', 'unit', 'chngdate', 'chngtime']";
        for (const char* table : {"COTRNMAST", "COBILL", "PARTYTRN", "COSTOCKTRN", "BALANCEFILE"}) {
            QString row = "to_jsonb(t)";
            if (expiryUnmarked && QString(table) == "COTRNMAST")
                row = "CASE WHEN t.EXPIRYDATE = t.TRADE_DATE AND t.INSTRUMENT_TYPE LIKE 'FUT%' AND t.TRADE_DATE = $1::date"
                      " THEN jsonb_set(to_jsonb(t), '{postingflag}', 'null') ELSE to_jsonb(t) END";
            out += rows("SELECT '" + QString(table) + "', (" + row + drop + ")::text FROM " + T(table) + " t WHERE " +
                            (QString(table) == "BALANCEFILE" ? "(DEBIT <> 0 OR CREDIT <> 0)" : "TRUE") +
                            " AND $1::date IS NOT NULL ORDER BY 2",
                        {kOracleD2});
        }
        return out;
    }
    // The books without one client's bill of the day and its trades of the day.
    QStringList booksWithout(const QString& client, const QString& billNo, const QDate& day) {
        QStringList out;
        const char* drop = " - ARRAY['row_id', 'trn_slno', 'unit', 'chngdate', 'chngtime']";
        const QVariantList p = {client, billNo, day};
        const auto add = [&](const char* table, const QString& where) {
            out += rows("SELECT '" + QString(table) + "', (to_jsonb(t)" + drop + ")::text FROM " + T(table) + " t WHERE " +
                            where + " ORDER BY 2",
                        p);
        };
        add("COTRNMAST", "NOT (CLIENTCODE = $1::text AND TRADE_DATE = $3::date) AND $2::text IS NOT NULL");
        add("COBILL", "BILLNO <> $2::text AND $1::text IS NOT NULL AND $3::date IS NOT NULL");
        add("PARTYTRN", "BILLNO IS DISTINCT FROM $2::text AND $1::text IS NOT NULL AND $3::date IS NOT NULL");
        add("COSTOCKTRN", "BILLNO IS DISTINCT FROM $2::text AND $1::text IS NOT NULL AND $3::date IS NOT NULL");
        return out;
    }

    billing::RunOutcome post(const QString& type, const QDate& day, const QString& client = {}, bool deleteOnly = false) {
        BillPostingRun run(c.session(), dialogsOf(answers));
        run.expiryDay = expiryDay;
        billing::BillPostingRequest r = requestOf(type, day);
        r.exchange = ex;
        r.client = client;
        r.deleteOnly = deleteOnly;
        r.brokerageOnExpiry = brokerageOnExpiry;
        const auto outcome = run.run(r);
        expiryDay = run.expiryDay;
        return outcome;
    }

    // Lines missing from the run's rows and lines the run wrote beyond them.
    static void compare(const QString& what, const QStringList& expected, const QStringList& actual) {
        QStringList e = expected, a = actual;
        e.sort();
        a.sort();
        if (e == a) return;
        QStringList missing, extra;
        for (const QString& l : e)
            if (!a.contains(l)) missing << l;
        for (const QString& l : a)
            if (!e.contains(l)) extra << l;
        ADD_FAILURE() << what.toStdString() << ": worked out here but not written:\n  "
                      << missing.join("\n  ").toStdString() << "\nwritten but not worked out:\n  "
                      << extra.join("\n  ").toStdString();
    }

    // One run of the day as the user starts it, each figure checked; then, unless it posts a posted day again, taken
    // out, whole and for one client, and posted again to the same books.
    void postAndCheck(const QString& type, const QDate& day, bool again) {
        SCOPED_TRACE(("seed " + QString::number(GetParam()) + ", " + type + " " + dmy(day)).toStdString());
        const QDate postingDate = day.addDays(1);
        const QStringList before = books(type == "DLYEXP");
        // The trade book's rows the run will write.
        std::vector<OracleLeg> fresh;
        QStringList statuses;
        // A posting again replaces the rows the earlier run generated.
        std::erase_if(book, [&](const OracleLeg& l) {
            return l.day == day && (type == "DLYMTM"   ? l.status == "BF" || l.status == "CF"
                                    : type == "DLYEXP" ? l.status == "CL"
                                    : type == "OPTEXP" ? l.status == "AS" || l.status == "EX"
                                                       : false);
        });
        if (type == "DLYMTM") {
            fresh = broughtForward(day, day == kOracleD1 ? kOracleD0 : kOracleD1);
            book.insert(book.end(), fresh.begin(), fresh.end());
            std::vector<OracleLeg> cf = carriedForward(day);
            fresh.insert(fresh.end(), cf.begin(), cf.end());
            book.insert(book.end(), cf.begin(), cf.end());
            statuses = {"BF", "CF"};
        } else if (type == "DLYEXP") {
            fresh = closedOut(day);
            if (brokerageOnExpiry) priceLots(fresh, day);
            // The other clients' close-outs are priced at the unit slabs' expiry rate, none here: brokerage 0 and,
            // for a client charged or paid brokerage, the net price to two places as the brokerage engine rounds a
            // net price (half to even).
            for (OracleLeg& l : fresh) {
                if (!brokerageOnExpiry) break;
                const QString method = clientOf(l.client).method.isEmpty() ? "Charge" : clientOf(l.client).method;
                if (!onLotScheme(l.client, day) && method != "Ignore")
                    l.netPrice = l.price.rounded(2, RoundingMode::HalfEven);
            }
            book.insert(book.end(), fresh.begin(), fresh.end());
            statuses = {"CL"};
        } else if (type == "OPTEXP") {
            fresh = exercised(day);
            if (brokerageOnExpiry) priceLots(fresh, day);
            book.insert(book.end(), fresh.begin(), fresh.end());
            statuses = {"AS", "EX"};
        }
        answers = {};
        const billing::RunOutcome outcome = post(type, day);
        ASSERT_TRUE(outcome.committed) << c.ui().texts().join(" / ").toStdString();
        EXPECT_EQ(outcome.trialDifference, "0.00");
        if (!statuses.isEmpty()) {
            QStringList expected;
            for (const OracleLeg& l : fresh) expected << legText(l);
            compare("generated rows", expected, generatedRows(day, statuses));
        }
        if (type.startsWith("OPT")) {
            // Every row of the day in a contract of the master counts its lots, 1000 units to a lot where the master
            // gives none.
            QStringList counts;
            for (const OracleLeg& l : book) {
                if (l.day != day) continue;
                QString unit = "-";
                if (lots.contains(l.name)) {
                    const QVariant lot = lots.value(l.name);
                    const Decimal units = lot.isNull() || lot.toString() == "0" ? D(1000) : D(lot.toString());
                    unit = Decimal::divide(l.qty, units, 0, RoundingMode::HalfAwayFromZero).toText(0);
                }
                counts << QStringList{l.client, l.status, l.name, t4(l.qty), unit}.join('|');
            }
            compare("lot counts", counts,
                    rows("SELECT CLIENTCODE, TRADESTATUS, SECURITYNAME, TRN_QTY, COALESCE(UNIT::text, '-') FROM " +
                             T("COTRNMAST") + " WHERE TRADE_DATE = $1::date",
                         {day}));
        }
        const Expected e = expect(type, day, postingDate, storedCharges(type, day));
        compare("bills", e.billRows, billRows(type, day));
        compare("ledger rows", e.ledger, ledgerRows(type, day));
        compare("stock rows", e.stock, stockRows(type, day));
        for (const Bill& b : e.bills) posted[b.billNo] = b;
        // Each bill's ledger and stock rows meet to the paisa.
        for (const QString& unbalanced :
             rows("SELECT BILLNO, SUM(a) FROM (SELECT BILLNO, CREDIT - DEBIT AS a FROM " + T("PARTYTRN") +
                      " WHERE TR_DATE = $1::date UNION ALL SELECT BILLNO, CREDIT - DEBIT FROM " + T("COSTOCKTRN") +
                      " WHERE VALUE_DATE = $1::date) u WHERE BILLNO LIKE $2::text || '%' GROUP BY BILLNO"
                      " HAVING SUM(a) <> 0",
                  {day, type}))
            ADD_FAILURE() << "bill out of balance: " << unbalanced.toStdString();
        const QStringList after = books();
        if (again) return;

        // Taken out whole, the books are as before; posted again, as after.
        EXPECT_TRUE(post(type, day, {}, true).committed);
        compare("books after Delete Only", before, books());
        EXPECT_TRUE(post(type, day).committed);
        compare("books posted again", after, books());

        // One client's bill taken out leaves every other row; posted again, the books are as after.
        if (e.bills.empty()) return;
        const Bill& one = e.bills[pick(unsigned(e.bills.size()))];
        const QStringList others = booksWithout(one.client, one.billNo, day);
        EXPECT_TRUE(post(type, day, one.client, true).committed);
        compare("other clients' books after " + one.client + "'s Delete Only", others,
                booksWithout(one.client, one.billNo, day));
        EXPECT_EQ(rows("SELECT 1 FROM " + T("COBILL") + " WHERE BILLNO = $1 UNION ALL SELECT 1 FROM " + T("PARTYTRN") +
                           " WHERE BILLNO = $1 UNION ALL SELECT 1 FROM " + T("COSTOCKTRN") + " WHERE BILLNO = $1",
                       {one.billNo}),
                  QStringList());
        EXPECT_TRUE(post(type, day, one.client).committed);
        compare("books after " + one.client + "'s bill posted again", after, books());
    }

    TestCompany c;
    Answers answers;
    std::mt19937 gen;
    QString ex;
    bool expiryDay = false, roundOff = false, brokerageOnExpiry = true, staxTurn = false;
    Decimal staxPer, zzzFix, zzzMinimum, zzzMinimum2;
    std::vector<OracleClient> clients;
    std::vector<OracleLeg> book;
    QMap<QString, QVariant> lots;
    std::map<QDate, Decimal> euro;
    std::map<std::pair<QDate, QString>, Decimal> closing;
    std::map<QString, Decimal> settlement;
    std::map<QString, Bill> posted;
};

TEST_P(PostingOracle, EveryFigureOfTwoDaysAndAnExpiryIsTheWorkedOutOne) {
    buildMasters();
    buildDays();
    // Last, the second day's daily bills posted again over its expiry bills: the option bill now holds clients whose
    // only rows are exercised or assigned, the futures bill brings forward what the expiry bill closed out.
    const struct {
        QString type;
        QDate day;
        bool again;
    } runs[] = {{"DLYMTM", kOracleD1, false}, {"OPTDLY", kOracleD1, false}, {"DLYMTM", kOracleD2, false}, {"DLYEXP", kOracleD2, false},
                {"OPTDLY", kOracleD2, false}, {"OPTEXP", kOracleD2, false}, {"OPTDLY", kOracleD2, true},  {"DLYMTM", kOracleD2, true}};
    for (const auto& [type, day, again] : runs) {
        postAndCheck(type, day, again);
        if (HasFatalFailure()) return;
    }
    // Every account's balance is what its bills' rows make.
    std::map<QString, Decimal> balance;
    for (const auto& [billNo, b] : posted) {
        balance[b.client == kCm ? kBank : b.client] += b.net;
        for (const auto& [name, x] : b.charges) {
            static const std::map<QString, QString> accounts = {
                {"STAX", "STAXAC"},       {"NSETAX", "TRNFEEAC"},   {"STAX_TURN", "TRNSTAX"},
                {"STAMP", "STAMPAC"},     {"STAX_STAMP", "STAMPSTAX"}, {"POSTCHRG", "POSTAC"}};
            balance[accounts.at(name)] += x;
        }
        balance["MINBROKAC"] += b.topUp;
        balance["MINBRKSTAX"] += b.staxTopUp;
    }
    QStringList expected;
    for (const auto& [account, sum] : balance)
        if (!sum.isZero()) expected << account + "|" + t2(sum);
    compare("account balances", expected,
            rows("SELECT PARTY_CD, SUM(CREDIT - DEBIT) FROM " + T("PARTYTRN") + " GROUP BY 1 HAVING SUM(CREDIT - DEBIT) <> 0"));
    ExpectBooksBalanced(c);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PostingOracle, ::testing::Range(1u, 5u));

}  // namespace
}  // namespace tarvex::test
