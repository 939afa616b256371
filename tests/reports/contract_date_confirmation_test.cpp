/*
 * Checks the rows and the printed text of a trade confirmation by contract and date against a test
 * company's database. Each test stores legs through its fixture, alters settings or legs with SQL,
 * then builds the statement from the filters, fetches the rows and, for the layout tests, turns
 * them into a report and its text. Several updates of COTRNMAST name no leg and so change each one
 * already stored, which means the legs must be inserted first. Rows are a snapshot: after a change
 * they have to be fetched again.
 */
#include "reports/contract_date_confirmation.h"

#include "platform/decimal.h"
#include "reports/confirmation_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using reports::ConfFilters;

// A null cell comes back as the word "null", so a missing figure can't pass for a zero. Other
// values go through Decimal and are cut to a fixed number of places, which lets a test compare
// plain strings such as "998.00".
QString amount(const report::ReportTable& rows, int row, const QString& column, int places) {
    const QVariant v = rows.row(row)[rows.columnIndex(column)];
    return v.isNull() ? QStringLiteral("null") : Decimal::fromText(v.toString()).toText(places);
}

// A null cell reads as an empty string here, so this helper can't tell the two apart; use amount()
// where that difference matters.
QString text(const report::ReportTable& rows, int row, const QString& column) {
    return rows.row(row)[rows.columnIndex(column)].toString();
}

// One MCX leg of 10 at 100, multiplier 1, service tax at 10 per cent.
struct OneLeg : test::ConfirmationDay {
    OneLeg() {
        company.db().exec("UPDATE " + s.table("PARA") + " SET STAXPER = 10 WHERE EXCHANGE = 'MCX'");
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100", "2");
        // The stored net price matches neither the trade price of 100 nor the 99.80 or 100.20 that
        // a brokerage of 2 on 10 units would give. A net price worked out from the brokerage would
        // therefore show up in the checks.
        company.db().exec("UPDATE " + s.table("COTRNMAST") + " SET NETPRICE = 100.5");
    }
    // The statement is built and run again on each call, so a test can change the tables between
    // calls and see the effect.
    report::ReportTable rows() { return reports::contractDateRows(s, reports::contractDateStatement(s, filters())); }
};

TEST(ContractDateConfirmationValues, TheValuesFollowTheBrokerageMethodAndTheTaxItsTaxMethod) {
    OneLeg t;
    // The gross value is 10 x 100 x 1 = 1000. On a purchase Pay takes the brokerage of 2 off (998)
    // and Charge adds it (1002); on a sale it is the other way round. The tax is 10 per cent of 2,
    // so 0.20, positive under Charge and negative under Pay. With a brokerage of -2 the value
    // still moves by 2 in the method's direction, while the tax is -0.20 under both methods.
    const struct {
        const char* brokerageMethod;
        const char* taxMethod;
        const char* qty;
        // A QVariant rather than text, because a leg without brokerage must be stored as NULL, and
        // the BROK column is then expected to stay null although the values count it as 0.
        QVariant brok;
        const char* pvalue;
        const char* svalue;
        const char* stax;
    } cases[] = {
        {"Pay", "Charge", "10", "2", "998.00", "0.00", "0.2000"},
        {"Charge", "Pay", "10", "2", "1002.00", "0.00", "-0.2000"},
        {"", "", "10", "2", "1000.00", "0.00", "0.0000"},
        {"pay", "charge", "10", "2", "1000.00", "0.00", "0.0000"},  // compared exactly
        {"Pay", "Pay", "-10", "2", "0.00", "1002.00", "-0.2000"},
        {"Charge", "Charge", "-10", "2", "0.00", "998.00", "0.2000"},
        {"Other", "", "-10", "2", "0.00", "1000.00", "0.0000"},
        // Brokerage the firm pays is stored negative: a purchase still costs less, a sale still brings more, and
        // the service tax is paid back, as the bill takes them.
        {"Pay", "Pay", "10", "-2", "998.00", "0.00", "-0.2000"},
        {"Pay", "Pay", "-10", "-2", "0.00", "1002.00", "-0.2000"},
        {"Pay", "Charge", "10", "-2", "998.00", "0.00", "-0.2000"},
        // A leg without brokerage is valued at brokerage 0, never left blank and out of the totals.
        {"Pay", "Charge", "10", QVariant(), "1000.00", "0.00", "0.0000"},
        {"Charge", "Pay", "-10", QVariant(), "0.00", "1000.00", "0.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.brokerageMethod) + "/" + c.taxMethod + " " + c.qty);
        t.company.db().exec("UPDATE " + t.s.table("PARTYMST_FIXES") +
                                " SET BROKERAGEMETHOD = $1, STAXMETHOD = $2 WHERE PARTY_CD = 'A001' AND EXCHANGE = 'MCX'",
                            {QString(c.brokerageMethod), QString(c.taxMethod)});
        // The values are bound as text, hence the casts to numeric. No leg is named in the update
        // because OneLeg stores a single one.
        t.company.db().exec("UPDATE " + t.s.table("COTRNMAST") + " SET TRN_QTY = $1::numeric, TRN_BROK = $2::numeric",
                            {QString(c.qty), c.brok});
        const report::ReportTable rows = t.rows();
        // The checks below read row 0, so the test has to stop here if the leg is missing.
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(amount(rows, 0, "PVALUE", 2).toStdString(), c.pvalue);
        EXPECT_EQ(amount(rows, 0, "SVALUE", 2).toStdString(), c.svalue);
        EXPECT_EQ(amount(rows, 0, "STAX", 4).toStdString(), c.stax);
        EXPECT_EQ(amount(rows, 0, "NETPRICE", 2).toStdString(), "100.50") << "the stored net price";
        EXPECT_EQ(amount(rows, 0, "BROK", 2),
                  c.brok.isNull() ? QString("null") : Decimal::fromText(c.brok.toString()).toText(2));
    }
    // A trade time that is NULL and one that is an empty string must both print as midnight.
    for (const QVariant& time : {QVariant(), QVariant(QString())}) {
        t.company.db().exec("UPDATE " + t.s.table("COTRNMAST") + " SET TRADE_TIME = $1::text", {time});
        EXPECT_EQ(text(t.rows(), 0, "TRADE_TIME").toStdString(), "00:00:00");
    }
}

// A leg traded before the service tax rate's change is taxed at the rate before it, as its bill was; from the
// change day itself at the new one.
TEST(ContractDateConfirmationValues, TheTaxRateIsTheOneInForceOnTheTradeDay) {
    OneLeg t;
    t.company.db().exec("UPDATE " + t.s.table("PARTYMST_FIXES") +
                        " SET STAXMETHOD = 'Charge' WHERE PARTY_CD = 'A001' AND EXCHANGE = 'MCX'");
    // The leg's day stays 1 April and the change day moves around it. A change on 2 April leaves
    // the old 5 per cent in force, so 2 x 5% = 0.10; a change on 1 April or 31 March gives the 10
    // per cent set by OneLeg, so 0.20.
    const struct {
        const char* change;
        const char* stax;
    } cases[] = {{"2024-04-02", "0.1000"}, {"2024-04-01", "0.2000"}, {"2024-03-31", "0.2000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        t.company.db().exec("UPDATE " + t.s.table("PARA") +
                                " SET STAXPER_OLD = 5, NEWSTAXDATE = $1::date WHERE EXCHANGE = 'MCX'",
                            {QString(c.change)});
        EXPECT_EQ(amount(t.rows(), 0, "STAX", 4).toStdString(), c.stax);  // brokerage 2 at 5 or 10 per cent
    }
}

// A rupee-converted contract's leg is worth its price times its currency factor, as its bill values it.
TEST(ContractDateConfirmationValues, ALegIsValuedAtItsCurrencyFactor) {
    OneLeg t;
    t.company.db().exec("UPDATE " + t.s.table("COTRNMAST") + " SET MULTI1 = 3");
    // The factor applies to the price and not to the brokerage: 10 x 100 x 3 = 3000, then 2 is
    // added or taken off once, giving 3002 or 2998. Multiplying the brokerage too would give 3006
    // or 2994.
    const struct {
        const char* method;
        const char* qty;
        const char* pvalue;
        const char* svalue;
    } cases[] = {{"Charge", "10", "3002.00", "0.00"}, {"Pay", "10", "2998.00", "0.00"}, {"", "-10", "0.00", "3000.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.qty);
        t.company.db().exec("UPDATE " + t.s.table("PARTYMST_FIXES") +
                                " SET BROKERAGEMETHOD = $1 WHERE PARTY_CD = 'A001' AND EXCHANGE = 'MCX'",
                            {QString(c.method)});
        t.company.db().exec("UPDATE " + t.s.table("COTRNMAST") + " SET TRN_QTY = $1::numeric", {QString(c.qty)});
        const report::ReportTable rows = t.rows();
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(amount(rows, 0, "PVALUE", 2).toStdString(), c.pvalue);
        EXPECT_EQ(amount(rows, 0, "SVALUE", 2).toStdString(), c.svalue);
    }
}

// Legs on both exchanges, of the firm's clearing account CM01 (MCX's only), a close-out and a brought-forward leg.
struct TwoExchanges : test::ConfirmationDay {
    TwoExchanges() {
        // NCDEX gets a company name of its own, so the COMPANY text of each row shows which
        // exchange's heading it was given.
        company.db().exec("UPDATE " + s.table("PARA") + " SET COMPANY = 'NCDEX Desk' WHERE EXCHANGE = 'NCDEX'");
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100", "1");
        leg(2, "01-04-2024", "CM01", "FUTCOM GOLD 05JUN2024", "-10", "100", "1");
        // The last argument puts a leg on NCDEX; legs stored without it belong to MCX.
        leg(3, "02-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "5", "100", "1", "11", {}, "NCDEX");
        leg(4, "02-04-2024", "CM01", "FUTCOM GOLD 05JUN2024", "3", "100", "1", "11", {}, "NCDEX");
        leg(5, "02-04-2024", "B002", "FUTCOM SILVER 05JUN2024", "-2", "70", "1", "CL");
        leg(6, "03-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "1", "100", "1", "BF");
    }
    // The window's defaults: every option unticked.
    ConfFilters defaults() const {
        ConfFilters f = filters();
        f.ignoreBfCf = false;
        f.exchangeTrades = false;
        return f;
    }
    // Gives each row as "exchange client quantity company", in the order the rows come. The
    // clearing code is filled in here when exchangeTrades is off, since the statement takes it
    // from the filters and does not look it up. The filters are passed by value, so the caller's
    // copy keeps its own code.
    QStringList legs(ConfFilters f) {
        if (!f.exchangeTrades) f.clearingCode = reports::clearingCodeOf(s, f.exchange);
        const report::ReportTable rows = reports::contractDateRows(s, reports::contractDateStatement(s, f));
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << text(rows, i, "EXCHANGE") + " " + text(rows, i, "CLNT") + " " + amount(rows, i, "TRN_QTY", 0) + " " +
                       text(rows, i, "COMPANY");
        return out;
    }
};

TEST(ContractDateConfirmationRows, TheExchangeClearingAndOtherFiltersChooseTheLegs) {
    TwoExchanges t;
    const QString mcxFirm = t.company.db().scalarText("SELECT COMPANY FROM " + t.s.table("PARA") + " WHERE EXCHANGE = 'MCX'");
    const auto mcx = [&](const char* leg) { return QString("MCX ") + leg + " " + mcxFirm; };
    const auto ncdex = [](const char* leg) { return QString("NCDEX ") + leg + " NCDEX Desk"; };
    // The lists are compared with their order. Rows run by exchange, then client, and B002's gold
    // leg of 3 April stands before its silver leg of 2 April, so the day alone does not decide a
    // client's order.
    const struct {
        const char* what;
        std::function<void(ConfFilters&)> set;
        QStringList legs;
    } cases[] = {
        {"the clearing account's legs left out, close-outs too", [](ConfFilters&) {}, {mcx("A001 10"), mcx("B002 1")}},
        {"Show Exchange keeps them", [](ConfFilters& f) { f.exchangeTrades = true; },
         {mcx("A001 10"), mcx("B002 1"), mcx("CM01 -10")}},
        {"an exchange without a clearing code keeps every client", [](ConfFilters& f) { f.exchange = "NCDEX"; },
         {ncdex("A001 5"), ncdex("CM01 3")}},
        {"All: every exchange under its own heading, no clearing leg left out",
         [](ConfFilters& f) { f.exchange = "All"; },
         {mcx("A001 10"), mcx("B002 1"), mcx("CM01 -10"), ncdex("A001 5"), ncdex("CM01 3")}},
        {"an empty exchange box", [](ConfFilters& f) { f.exchange.clear(); }, {}},
        {"Ignore BF/CF", [](ConfFilters& f) { f.ignoreBfCf = true; }, {mcx("A001 10")}},
        {"Include CL Trxn.", [](ConfFilters& f) { f.includeCl = true; }, {mcx("A001 10"), mcx("B002 1"), mcx("B002 -2")}},
        {"a client range", [](ConfFilters& f) { f.clientFrom = f.clientTo = "A001"; }, {mcx("A001 10")}},
        {"a From code without its To", [](ConfFilters& f) { f.clientFrom = "A001"; }, {}},
        {"a contract",
         [](ConfFilters& f) {
             // The one silver leg is a close-out, which the defaults leave out. Without this
             // option the contract filter would find nothing.
             f.includeCl = true;
             f.contract = "FUTCOM SILVER 05JUN2024";
         },
         {mcx("B002 -2")}},
        {"a group", [](ConfFilters& f) { f.group = "G1"; }, {mcx("A001 10")}},
        {"a branch", [](ConfFilters& f) { f.branch = "B2"; }, {mcx("B002 1")}},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh defaults, so an option set by one case does not reach the
        // next.
        ConfFilters f = t.defaults();
        c.set(f);
        EXPECT_EQ(t.legs(f).join("; ").toStdString(), c.legs.join("; ").toStdString()) << c.what;
    }
}

// An old company may hold a client's code twice in the master, or its settings twice for an exchange: each leg
// prints once.
TEST(ContractDateConfirmationRows, AClientStoredTwiceGivesEachLegOnce) {
    TwoExchanges t;
    ConfFilters f = t.defaults();
    f.exchange = "All";
    // With every exchange and the close-outs included, all six legs are listed, so a repeat of any
    // of them would be noticed.
    f.includeCl = true;
    const QStringList before = t.legs(f);
    // Two empty lists would compare as equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Copying the table into itself doubles each of its rows. PARTYMST stays doubled in the
        // second round, so that round also covers both tables being doubled at once.
        t.company.db().exec("INSERT INTO " + t.s.table(table) + " SELECT * FROM " + t.s.table(table));
        EXPECT_EQ(t.legs(f).join("; ").toStdString(), before.join("; ").toStdString());
    }
}

// Only an exchange without settings has no clearing code: a failing read is the database's error, never an empty code
// that would list the clearing account's legs as a client's.
TEST(ContractDateConfirmationRows, AFailingClearingCodeReadIsAnErrorNotAnExchangeWithoutOne) {
    TwoExchanges t;
    EXPECT_EQ(reports::clearingCodeOf(t.s, "NSE"), QString());
    // Renaming the column makes the query itself fail, which differs from the NSE lookup above,
    // where the query works and finds no row.
    t.company.db().exec("ALTER TABLE " + t.s.table("PARA") + " RENAME COLUMN COMCMID TO COMCMID_OLD");
    EXPECT_THROW(reports::clearingCodeOf(t.s, "MCX"), DbError);
}

// Legs valued at a half paisa, each with a service tax of half a paisa, print 100.01 and 0.01; the totals under
// them add what they print.
TEST(ContractDateConfirmationReport, TotalsAddThePrintedLegs) {
    test::ConfirmationDay d;
    d.company.db().exec("UPDATE " + d.s.table("PARA") + " SET STAXPER = 10 WHERE EXCHANGE = 'MCX'");
    d.company.db().exec("UPDATE " + d.s.table("PARTYMST_FIXES") + " SET STAXMETHOD = 'Charge' WHERE PARTY_CD = 'A001'");
    // Unrounded, the three legs add up to 300.015 and their tax to 0.015, which would round to
    // 300.02 and 0.02. Adding the printed 100.01 and 0.01 three times gives 300.03 and 0.03, the
    // figures a reader gets when adding up the page.
    for (int slno : {1, 2, 3}) d.leg(slno, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "1", "100.005", "0.05");
    const QString text = QString::fromLatin1(reports::confirmationText(reports::contractDateConfirmationReport(
        reports::contractDateRows(d.s, reports::contractDateStatement(d.s, d.filters())), false)));
    // The text has CR LF line ends. Splitting on the pair leaves no stray CR behind, which would
    // keep the "$" below from matching. One contract gives one Sub Total line and one Total line,
    // hence two.
    const QStringList totals = text.split("\r\n").filter(QRegularExpression("^(Total|Sub Total) "));
    ASSERT_EQ(totals.size(), 2) << text.toStdString();
    for (const QString& line : totals)
        EXPECT_TRUE(line.contains(QRegularExpression(" 300\\.03 +0\\.00 +0\\.03$"))) << line.toStdString();
}

// An option contract's name holds neither strike nor type: each series is a contract of its own in the layout.
TEST(ContractDateConfirmationReport, AnOptionLegPrintsItsSeries) {
    test::ConfirmationDay d;
    d.leg(1, "01-04-2024", "A001", "OPTCOM GOLD 05JUN2024", "2", "350.5", "0");
    d.leg(2, "01-04-2024", "A001", "OPTCOM GOLD 05JUN2024", "-1", "120.25", "0");
    // Both legs share one contract name and differ only in strike and option type, set here by leg
    // number.
    d.company.db().exec("UPDATE " + d.s.table("COTRNMAST") + " SET INSTRUMENT_TYPE = 'OPTCOM', STRIKEPRICE ="
                        " CASE TRN_SLNO WHEN 1 THEN 72000 ELSE 71000.5 END, OPTIONTYPE = CASE TRN_SLNO WHEN 1 THEN"
                        " 'CE' ELSE 'PE' END");
    const QStringList lines = QString::fromLatin1(reports::confirmationText(reports::contractDateConfirmationReport(
        reports::contractDateRows(d.s, reports::contractDateStatement(d.s, d.filters())), false))).split("\r\n");
    // A whole strike prints without decimals (72000) and a broken one keeps them (71000.5).
    EXPECT_EQ(lines.filter(QRegularExpression("^Contract : OPTCOM GOLD 05JUN2024 (72000 CE|71000\\.5 PE)$")).size(), 2)
        << lines.join('\n').toStdString();
    // Two subtotals show that the legs were grouped apart; grouping by contract name alone would
    // give one.
    EXPECT_EQ(lines.filter(QRegularExpression("^Sub Total ")).size(), 2) << lines.join('\n').toStdString();
}

}  // namespace
}  // namespace tarvex
