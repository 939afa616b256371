/*
 * Fills a company database with a few hand-worked trades, prices, fee rates and ledger entries,
 * then checks the net position with charges on one date and over a date range. The fixture stores
 * the rows, and its two row helpers run the statements and flatten the result to text lines, which
 * the tests compare with figures worked out from those rows. Later tests follow the same rows into
 * the printed report, its plain text, the window's buttons and the menu item. The stored rows, the
 * expected constants and the serial numbers of the legs depend on one another, so a changed leg or
 * rate means working the figures out again.
 */
#include "app/main_window.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "app/startup.h"
#include "billing/option_posting.h"
#include "platform/db.h"
#include "platform/window_registry.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "positions/net_position_book.h"
#include "positions/net_position_charges.h"
#include "positions/net_position_charges_window.h"
#include "support/std_text.h"
#include "support/temp_files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using positions::ChargesOptions;
using positions::IndexType;
using test::TestCompany;

using test::readFile;

// GOLDMAR (future, multiplier 10) closes at 105 on 11-03-2026; GOLDOPT (one name for its strikes 100 and 110,
// calls) at 7 and 3; SILVFEB expired on 05-03-2026 and has no price. The service tax is 12.36 % from
// 10-03-2026. A001 (branch BL, fees "C") has its own current fee rate 0.5 beside one for SILVER and a stale
// one; B001 (fees "C") gets the exchange's default 0.2; C001 pays no fee; D001 has no account.
class NetPositionCharges : public ::testing::Test {
protected:
    // Runs before each test on a newly constructed fixture, so a test may update or delete these
    // rows for its own case. Most rows that look superfluous are there to be left out: another
    // exchange, a later day, an expired contract or an entry of another type.
    void SetUp() override {
        Db& db = company.db();
        // STAXCD and NSETAXCD name the ledger accounts that the STAXAC and TFEEAC entries below
        // are booked to. rangeRows() passes the same two names as literals, and asOnRows() passes
        // 12.36 itself, so a change here has to be made there too.
        db.exec("UPDATE " + t("PARA") + " SET STAXPER = 12.36, STAXPER_OLD = 10.30, NEWSTAXDATE = DATE '2026-03-10',"
                " STAXCD = 'STAXAC', NSETAXCD = 'TFEEAC' WHERE EXCHANGE = 'MCX'");
        for (const auto& [code, name, branch, fee] : std::vector<std::tuple<QString, QString, QString, QString>>{
                 {"A001", "Alpha", "BL", "C"}, {"B001", "Beta", "HO", "C"}, {"C001", "Gamma", "HO", "N"}}) {
            db.exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) VALUES ($1, $2,"
                    " $3, 'G1')", {code, name, branch});
            // C001's "N" must win over the exchange's default rate of 0.2 stored below: its
            // expected TURNPER is 0.00, where B001 with "C" gets 0.20.
            db.exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, TRANSACTIONFEEAPPLIED) VALUES"
                    " ($1, 'MCX', $2)", {code, fee});
        }
        fee("A001", "", "2050-12-31", "0.5");
        fee("A001", "SILVER", "2050-12-31", "0.7");
        // This row's dates, from 01-01-2026 to 31-03-2026, also cover the business date of
        // 11-03-2026. The expected rate is still 0.50, so the row that runs to 2050 has to be the
        // one chosen, not just one whose dates fit.
        fee("A001", "", "2026-03-31", "9");
        fee("", "", "2050-12-31", "0.2");

        // The order of the legs from here on matters: leg() numbers them from 1, and the test of
        // symbols with blanks picks its legs by the numbers 2, 4 and 8. This first one has
        // quantity 2 but 200 units; the statement on a date shows the units in its quantity
        // columns, while values, rates and exposure still come from the 2.
        leg("A001", "GOLDMAR", "10-03-2026", "2", "100", "5", "11", "200");
        leg("A001", "GOLDMAR", "11-03-2026", "-1", "110", "5", "12");
        // A CL leg counts in quantity, value and brokerage but not in turnover: A001's turnover is
        // 2 x 100 x 10 + 1 x 110 x 10 = 3100, without the 1040 of this leg.
        leg("A001", "GOLDMAR", "11-03-2026", "1", "104", "2", "CL");
        leg("A001", "GOLDMAR", "09-03-2026", "3", "95", "0", "BF");
        leg("A001", "GOLDOPT", "11-03-2026", "-1", "5", "1", "11");
        // Expired before 11-03-2026, so it is missing on that date. The range from 01-03-2026
        // takes in its trade day and shows it, with closing rate 0 and the whole cost of 50 as a
        // loss.
        leg("A001", "SILVFEB", "02-03-2026", "1", "50", "0", "11");
        leg("A001", "GOLDMAR", "11-03-2026", "9", "100", "0", "11", {}, "NCDEX");
        leg("B001", "GOLDMAR", "11-03-2026", "-3", "108", "3", "11");
        leg("B001", "GOLDMAR", "11-03-2026", "3", "106", "3", "11");
        leg("C001", "GOLDMAR", "11-03-2026", "1", "100", "1", "11");
        // The two statements treat this leg differently. On a date it counts only with Include
        // BF/CF; over a range it counts from the start, which is why C001 holds 1 in the first and
        // 2 in the second.
        leg("C001", "GOLDMAR", "11-03-2026", "1", "101", "0", "AS");
        leg("C001", "GOLDMAR", "11-03-2026", "1", "99", "0", "");
        leg("C001", "GOLDMAR", "12-03-2026", "5", "100", "0", "11");
        // D001 has no row in PARTYMST. On a date its position still appears, with an empty name
        // and no fee; over a range it is left out.
        leg("D001", "GOLDMAR", "11-03-2026", "1", "100", "0", "11");
        price("GOLDMAR", "0", "FX", "105");
        price("GOLDOPT", "100", "CE", "7");
        price("GOLDOPT", "110", "CE", "3");

        // The ledger's charges: A001's brokerage 10 + 2.5 in the period, fee 1.25, STT 3, other 4.
        ledger("STAXAC", "A001", "MCX", "05-03-2026", "F", "10", {}, {}, {});
        ledger("STAXAC", "A001", "MCX", "11-03-2026", "F", "2.5", {}, {}, {});
        // This entry and the next two must stay out of A001's brokerage of 12.50: one falls after
        // the period, one belongs to another exchange and one has type "J" instead of "F". Their
        // amounts of 100, 50 and 7 would show at once in the total.
        ledger("STAXAC", "A001", "MCX", "12-03-2026", "F", "100", {}, {}, {});
        ledger("STAXAC", "A001", "NCDEX", "11-03-2026", "F", "50", {}, {}, {});
        ledger("STAXAC", "A001", "MCX", "11-03-2026", "J", "7", {}, {}, {});
        ledger("TFEEAC", "A001", "MCX", "06-03-2026", "F", "1.25", {}, {}, {});
        ledger("STAXAC", "B001", "MCX", "11-03-2026", "F", "6", {}, {}, {});
        // STT and the other charges are debits on the client's own account, unlike the credits
        // above, which are booked to a charge account and name the client in ETAX_CLIENT. The FSTT
        // entry of 20-02-2026 lies before the period and is not counted.
        ledger("A001", {}, "MCX", "11-03-2026", {}, {}, "3", "FSTT", {});
        ledger("A001", {}, "MCX", "20-02-2026", {}, {}, "8", "FSTT", {});
        // Dated two months before the period, yet the OTHER column is expected to show its 4.00,
        // also when the range begins on 11-03-2026.
        ledger("A001", {}, "MCX", "01-01-2026", {}, {}, "4", {}, "F&OSTM");
    }
    QString t(const QString& table) { return company.table(table); }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }

    // Stores a rate in force from 01-01-2026 to the day given. An empty client makes it the
    // exchange's default, and an empty symbol makes it the client's general rate, which a row for
    // the traded symbol overrides.
    void fee(const QString& client, const QString& symbol, const QString& to, const QString& rate) {
        company.db().exec("INSERT INTO " + t("MARGINTABLE") + " (EXCHANGE, CLIENTCODE, SYMBOL, TYPE, DATEFROM, DATETO,"
                          " TRANSACTION_FEE_PERLAKH) VALUES ('MCX', $1, $2, 'NORMAL', DATE '2026-01-01', $3::date, $4)",
                          {client, symbol, to, rate});
    }
    // Stores one trade leg; a negative quantity is a sale. Instrument, symbol, expiry and
    // multiplier follow from the contract's name, and TRADEPRICE and NETPRICE get the same price,
    // with the brokerage kept apart in TRN_BROK.
    void leg(const QString& client, const QString& contract, const QString& day, const QString& qty,
             const QString& price, const QString& brok, const QString& status, const QString& unit = {},
             const QString& exchange = "MCX") {
        // A contract other than GOLDOPT and SILVFEB is stored as a GOLD future with multiplier 10.
        // GOLDOPT legs get strike 100 whatever the test wants, so a leg of the 110 strike has to
        // be updated after it is stored.
        const bool option = contract == "GOLDOPT", silver = contract == "SILVFEB";
        company.db().exec(
            "INSERT INTO " + t("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL,"
            " EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK,"
            " TRADESTATUS, UNIT) VALUES ($1, to_date($2, 'DD-MM-YYYY'), $3, $4, $5, $6, $7::date, $8, $9, $10, $11,"
            " $12, $12, $13, $14, $15, $16)",
            {++serial, day, exchange, client, option ? "OPTFUT" : "FUTCOM", silver ? "SILVER" : "GOLD",
             silver ? "2026-03-05" : "2026-03-31", option ? "100" : "0", option ? "CE" : "FX", contract, qty, price,
             silver ? "1" : "10", brok, status, unit});
    }
    void price(const QString& contract, const QString& strike, const QString& type, const QString& close) {
        company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                          " OPTIONTYPE, CLOSPRICE) VALUES (DATE '2026-03-11', 'MCX', $1, DATE '2026-03-31', $2, $3, $4)",
                          {contract, strike, type, close});
    }
    // Account is the party whose ledger the entry stands in, client the one it is charged for. The
    // day goes into both date columns, so these rows cannot tell which of the two a statement
    // filters on.
    void ledger(const QString& account, const QString& client, const QString& exchange, const QString& day,
                const QString& type, const QString& credit, const QString& debit, const QString& billNo,
                const QString& scrip) {
        company.db().exec("INSERT INTO " + t("PARTYTRN") + " (PARTY_CD, ETAX_CLIENT, EXCHANGE, WDATE, TR_DATE, TRN_TYPE,"
                          " CREDIT, DEBIT, BILLNO, SCRIPCD) VALUES ($1, $2, $3, to_date($4, 'DD-MM-YYYY'),"
                          " to_date($4, 'DD-MM-YYYY'), $5, $6, $7, $8, $9)",
                          {account, client, exchange, day, type, credit, debit, billNo, scrip});
    }

    // The business date and the closing-price date are the same day here. A case that moves or
    // clears one of them leaves the other on 11-03-2026.
    static ChargesOptions asOn() {
        ChargesOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.closPriceDate = "11-03-2026";
        return o;
    }
    static ChargesOptions range() {
        ChargesOptions o = asOn();
        o.dateRange = true;
        o.dateFrom = "01-03-2026";
        o.dateTo = "11-03-2026";
        return o;
    }
    // Runs the statement inside an outer query that fixes the row order. A001's future and option
    // share the symbol GOLD, so the closing rate, descending, puts the future at 105 before the
    // option at 7; rows with equal rates have no fixed order. STAX is brokerage times the rate,
    // not yet divided by 100.
    QStringList asOnRows(const ChargesOptions& o) {
        const positions::Statement st = positions::netPositionChargesAsOn(s(), o, Decimal::fromText("12.36"));
        return test::statementRows(company,
                                   {"SELECT * FROM (" + st.sql + ") x ORDER BY \"CODE\", \"SYMBOL\", \"CLOSE_RATE\" DESC",
                                    st.params},
                                   {"CODE", "NAME", "PURQTY", "SALEQTY", "NET_QTY", "PUR_VALUE", "SALE_VALUE",
                                    "NET_VALUE", "FUT_EXPO", "AVGRATE", "CLOSE_RATE", "MTM", "BROK", "STAX",
                                    "TURNOVER", "TURNPER"});
    }
    // Here the contract's name settles the order within a client. The column list differs from the
    // one on a date: the brokerage and the other charges come from the ledger, not from the legs,
    // so C001 shows 0.00 though its leg carries a brokerage of 1.
    QStringList rangeRows(const ChargesOptions& o) {
        const positions::Statement st = positions::netPositionChargesRange(s(), o, "STAXAC", "TFEEAC");
        return test::statementRows(
            company, {"SELECT * FROM (" + st.sql + ") x ORDER BY \"CODE\", \"SECURITYNAME\"", st.params},
            {"CODE", "SECURITYNAME", "STRK", "PURQTY", "SALEQTY", "NET_QTY", "PUR_VALUE", "SALE_VALUE", "NET_VALUE",
             "FUT_EXPO", "OPT_EXPO", "CLOSE_RATE", "AVGRATE", "MTM", "BROK", "NSETAX", "STT", "OTHER"});
    }

    TestCompany company;
    // The last TRN_SLNO given out. It starts at 0 again for each test, which keeps the numbers of
    // the legs stored by SetUp() the same.
    int serial = 0;
};

// CODE|NAME|PURQTY|SALEQTY|NET_QTY|PUR_VALUE|SALE_VALUE|NET_VALUE|FUT_EXPO|AVGRATE|CLOSE_RATE|MTM|BROK|STAX|
// TURNOVER|TURNPER. A001's GOLDMAR counts its first leg with 200 units; the option leg meets only the price of
// its own strike; every row once, whatever fee rows the client has.
const QString kA001Gold = "A001|Alpha|201.00|1.00|200.00|3047.00|1095.00|-1952.00|210.00|97.00|105.00|148.00|12.00|"
                          "148.32|3100.00|0.50";
// A sale's value is reduced by its brokerage: 1 x 5 x 10 - 1 = 49. Buying back at the closing
// price costs 7 x 10, so MTM is 49 - 70 = -21. FUT_EXPO stays 0 because the position is an option.
const QString kA001Option = "A001|Alpha|0.00|1.00|-1.00|0.00|49.00|49.00|0.00|5.00|7.00|-21.00|1.00|12.36|50.00|0.50";
// A squared position still shows its result: 3 x 108 x 10 - 3 = 3237 received against 3 x 106 x 10
// + 3 = 3183 paid leaves 54. With a net quantity of 0, the average rate is 0 instead of a division
// by zero.
const QString kB001 = "B001|Beta|3.00|3.00|0.00|3183.00|3237.00|54.00|0.00|0.00|105.00|54.00|6.00|74.16|6420.00|0.20";
// A purchase's value includes its brokerage: 1 x 100 x 10 + 1 = 1001, so MTM is 1050 - 1001 = 49.
// FUT_EXPO on a date is quantity times closing rate, 105, without the multiplier; the average rate
// of 100 leaves the brokerage out.
const QString kC001 = "C001|Gamma|1.00|0.00|1.00|1001.00|0.00|-1001.00|105.00|100.00|105.00|49.00|1.00|12.36|1000.00|"
                      "0.00";
const QString kD001 = "D001||1.00|0.00|1.00|1000.00|0.00|-1000.00|105.00|100.00|105.00|50.00|0.00|0.00|1000.00|0.00";

// Runs the statement on a date once per case, each changing a single setting or two from the
// opening ones. With Include BF/CF, A001's three carried-forward units at 95 add 2850 to the
// purchases, giving 5897, and the average rate becomes (200 + 104 - 110 + 285) / 5 = 95.80, while
// the turnover stays at 3100.
TEST_F(NetPositionCharges, AsOnADateForATableOfSettings) {
    struct Case {
        const char* name;
        std::function<void(ChargesOptions&)> set;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"the opening settings: 11, 12 and CL legs up to the date of contracts not expired", [](ChargesOptions&) {},
         {kA001Gold, kA001Option, kB001, kC001, kD001}},
        {"Include BF/CF: the BF leg, the AS leg and the leg without a status count; no turnover of theirs",
         [](ChargesOptions& o) { o.includeBfCf = true; },
         {"A001|Alpha|204.00|1.00|203.00|5897.00|1095.00|-4802.00|525.00|95.80|105.00|448.00|12.00|148.32|3100.00|0.50",
          kA001Option, kB001,
          "C001|Gamma|3.00|0.00|3.00|3001.00|0.00|-3001.00|315.00|100.00|105.00|149.00|1.00|12.36|1000.00|0.00",
          kD001}},
        {"Open Position only drops B001's squared contract", [](ChargesOptions& o) { o.openOnly = true; },
         {kA001Gold, kA001Option, kC001, kD001}},
        {"Future", [](ChargesOptions& o) { o.index = IndexType::Future; }, {kA001Gold, kB001, kC001, kD001}},
        {"Option", [](ChargesOptions& o) { o.index = IndexType::Option; }, {kA001Option}},
        {"one client", [](ChargesOptions& o) { o.client = "C001"; }, {kC001}},
        {"an empty closing-price date: every closing rate 0", [](ChargesOptions& o) {
             // With closing rates of 0, A001's future and option would tie in the row order, so
             // the case is limited to C001, which has a single row.
             o.client = "C001";
             o.closPriceDate.clear();
         },
         {"C001|Gamma|1.00|0.00|1.00|1001.00|0.00|-1001.00|0.00|100.00|0.00|-1001.00|1.00|12.36|1000.00|0.00"}},
        {"a business date that is no date finds nothing", [](ChargesOptions& o) { o.dateFrom = "31-02-2026"; }, {}},
    };
    // The settings are built anew for each case, so a change made by one case does not carry over
    // to the next.
    for (const Case& c : cases) {
        ChargesOptions o = asOn();
        c.set(o);
        EXPECT_EQ(str(asOnRows(o).join("\n")), str(c.expected.join("\n"))) << c.name;
    }
}

// A long call of one strike and a short call of another, closing at one price, are two open positions with their
// own net and average rate, not one netted away: C001 +1 at 5 of the 100 strike, -1 at 2 of the 110.
TEST_F(NetPositionCharges, AsOnKeepsEachStrikeAPositionOfItsOwn) {
    // Both strikes now close at 7, so the closing price can no longer be what keeps the two
    // positions apart.
    company.db().exec("UPDATE " + t("CODAILYPRICE") + " SET CLOSPRICE = 7 WHERE CONTNAME = 'GOLDOPT'");
    leg("C001", "GOLDOPT", "11-03-2026", "1", "5", "0", "11");
    leg("C001", "GOLDOPT", "11-03-2026", "-1", "2", "0", "11");
    // leg() stored both legs at strike 100; this moves the sale to 110. C001's other legs are
    // purchases, so the quantity of -1 picks out just this one.
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET STRIKEPRICE = 110 WHERE CLIENTCODE = 'C001' AND TRN_QTY = -1");
    ChargesOptions o = asOn();
    // If the strikes were merged, +1 and -1 would net to 0 and this setting would drop the row
    // altogether. Kept apart, the long call gives 70 - 50 = 20 and the short one 20 - 70 = -50.
    o.openOnly = true;
    QStringList gamma = asOnRows(o).filter("Gamma|");
    // The two option rows tie on code, symbol and closing rate, so the query leaves their order
    // open. Sorting the text gives a fixed one, in which the future's 1001.00 comes before the
    // option's 50.00.
    gamma.sort();
    EXPECT_EQ(str(gamma.join("\n")),
              "C001|Gamma|0.00|1.00|-1.00|0.00|20.00|20.00|0.00|2.00|7.00|-50.00|0.00|0.00|20.00|0.00\n"
              "C001|Gamma|1.00|0.00|1.00|1001.00|0.00|-1001.00|105.00|100.00|105.00|49.00|1.00|12.36|1000.00|0.00\n"
              "C001|Gamma|1.00|0.00|1.00|50.00|0.00|-50.00|0.00|5.00|7.00|20.00|0.00|0.00|50.00|0.00");
}


// Closing Rate Entry stores a typed future's price without a strike, and with the type as typed: GOLDMAR still
// closes at its 105, on a date and over a range, as the imported row of strike 0 and "FX" gives it.
TEST_F(NetPositionCharges, AFuturesPriceStoredWithoutStrikeOrTypeValuesTheFuture) {
    // Both texts are taken while the price row still has strike 0 and "FX", so they serve as the
    // reference for every other form in the loop.
    const std::string onTheDate = str(asOnRows(asOn()).join("\n")), overTheRange = str(rangeRows(range()).join("\n"));
    for (const test::FuturePriceForm& k : test::futurePriceForms()) {
        test::storeFuturePricesAs(company, k, {"GOLDMAR"});
        EXPECT_EQ(str(asOnRows(asOn()).join("\n")), onTheDate) << k.name;
        EXPECT_EQ(str(rangeRows(range()).join("\n")), overTheRange) << k.name;
    }
}

// Some trade files leave blanks about the symbol ("GOLD ", " GOLD"): such a leg is of its symbol's position and
// pays its symbol's fee rate (A001's own 0.6 for GOLD here), on a date and over a range, as though stored trimmed.
TEST_F(NetPositionCharges, ASymbolStoredWithBlanksIsOfItsSymbolAndItsFee) {
    fee("A001", "GOLD", "2050-12-31", "0.6");
    // One of the legs altered below is the BF leg, which the opening settings leave out on a date;
    // without this second set of options its blanks would go untested there.
    ChargesOptions withBf = asOn();
    withBf.includeBfCf = true;
    const auto figures = [&] {
        return str((asOnRows(asOn()) + asOnRows(withBf) + rangeRows(range())).join("\n"));
    };
    const std::string trimmed = figures();
    // Makes sure that the symbol's own rate of 0.60 is in use before the blanks are added. Were
    // the general 0.50 taken both times, the comparison at the end would pass without testing the
    // fee.
    ASSERT_NE(trimmed.find("|0.60"), std::string::npos);
    // A001's sale of GOLDMAR on the date and its BF leg; B001's sale.
    for (const auto& [slno, symbol] : std::vector<std::pair<int, QString>>{{2, "GOLD "}, {4, " GOLD "}, {8, " GOLD"}})
        company.db().exec("UPDATE " + t("COTRNMAST") + " SET SYMBOL = $2 WHERE TRN_SLNO = $1", {slno, symbol});
    EXPECT_EQ(figures(), trimmed);
}

// A trade file may give a future's legs without an option type: GOLDMAR is still a future, on a date and over
// a range, closing at its price with its exposure.
TEST_F(NetPositionCharges, AFuturesLegsStoredWithoutAnOptionTypeAreAFuturesPosition) {
    // The reference is taken before the option type is removed. A leg no longer recognised as a
    // future would lose its exposure or its closing price of 105, and the texts would differ.
    const std::string onTheDate = str(asOnRows(asOn()).join("\n")), overTheRange = str(rangeRows(range()).join("\n"));
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET OPTIONTYPE = NULL WHERE SECURITYNAME = 'GOLDMAR'");
    EXPECT_EQ(str(asOnRows(asOn()).join("\n")), onTheDate);
    EXPECT_EQ(str(rangeRows(range()).join("\n")), overTheRange);
}

// The option run stores each leg's lot count in UNIT (GOLDMAR's lot 10 here), on every row of its day: the
// quantity columns still count E001's legs in units. A UNIT of another kind stays the leg's quantity.
TEST_F(NetPositionCharges, AsOnCountsUnitsNotTheLotCountsOfAnOptionRun) {
    // The lot size of 10 is what the option run needs to turn a quantity into lots, for example 20
    // units into 2.
    company.db().exec("INSERT INTO " + t("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
                      " ('MCX', 'GOLDMAR', 'GOLD', DATE '2026-03-31', 10)");
    struct Leg {
        const char* day;
        const char* qty;
        const char* unit;
    };
    struct Case {
        const char* name;
        std::vector<Leg> legs;
        std::vector<QDate> runs;
        bool openOnly;
        QString expected;  // PURQTY|SALEQTY|NET_QTY, empty for no row
    };
    const QDate d10{2026, 3, 10}, d11{2026, 3, 11};
    // The quantities are chosen so that a mix-up shows. In the first case, 2 lots sold against 11
    // units bought would look 9 long instead of 9 short. In the second, 34 and 30 both hold three
    // whole lots of 10. In the third, 3 lots against 30 units would leave a squared position open.
    const std::vector<Case> cases{
        {"short 20 on the run's day, long 11 the next: 9 short",
         {{"10-03-2026", "-20", nullptr}, {"11-03-2026", "11", nullptr}}, {d10}, false, "11.00|20.00|-9.00"},
        {"long 34 and short 30, a run each day: 4 long, an open position",
         {{"10-03-2026", "34", nullptr}, {"11-03-2026", "-30", nullptr}}, {d10, d11}, true, "34.00|30.00|4.00"},
        {"long 30 on the run's day, short 30 the next: squared",
         {{"10-03-2026", "30", nullptr}, {"11-03-2026", "-30", nullptr}}, {d10}, true, ""},
        {"a UNIT of its own the run leaves alone", {{"10-03-2026", "2", "200"}}, {d10}, false, "200.00|0.00|200.00"},
    };
    for (const Case& c : cases) {
        // E001 is used by this test alone, so removing its legs gives each case an empty start
        // without touching the fixture's own clients.
        company.db().exec("DELETE FROM " + t("COTRNMAST") + " WHERE CLIENTCODE = 'E001'");
        for (const Leg& l : c.legs) leg("E001", "GOLDMAR", l.day, l.qty, "100", "0", "11", l.unit);
        // The run fills UNIT on rows already stored, so it has to follow the legs. A day that is
        // not listed keeps its legs without a lot count, which gives the mixture the first and
        // third cases depend on.
        for (const QDate& day : c.runs) billing::FillLotCounts(s(), day, "MCX");
        ChargesOptions o = asOn();
        o.client = "E001";
        o.openOnly = c.openOnly;
        QStringList shown;
        // Fields are counted from 0, so 2 to 4 are PURQTY, SALEQTY and NET_QTY. E001 has no
        // account, but the statement on a date shows it all the same.
        for (const QString& row : asOnRows(o)) shown << row.section('|', 2, 4);
        EXPECT_EQ(str(shown.join("\n")), str(c.expected)) << c.name;
    }
}


// CODE|SECURITYNAME|STRK|PURQTY|SALEQTY|NET_QTY|PUR_VALUE|SALE_VALUE|NET_VALUE|FUT_EXPO|OPT_EXPO|CLOSE_RATE|
// AVGRATE|MTM|BROK|NSETAX|STT|OTHER. The client's ledger totals repeat on each of its rows; D001 without an
// account is left out; an option gets no closing price.
const QString kA001Charges = "12.50|1.25|3.00|4.00";
// Over a range the quantity is the traded 3, not the 201 units shown on a date, and the exposure
// includes the multiplier: 2 x 105 x 10 = 2100. The average rate comes from the net value,
// brokerage included: 1952 / (2 x 10) = 97.60. The charges constant has to stay defined above,
// since these strings are built in order of definition.
const QString kRangeGold = "A001|GOLDMAR|0.00|3.00|1.00|2.00|3047.00|1095.00|-1952.00|2100.00|0.00|105.00|97.60|148.00|" +
                           kA001Charges;
// Without a closing price the whole net value of 49 stands as MTM, and the average rate is 49 / 10
// = 4.90, against 5.00 on a date, where the brokerage is left out.
const QString kRangeOption = "A001|GOLDOPT|100.00|0.00|1.00|-1.00|0.00|49.00|49.00|0.00|0.00|0.00|4.90|49.00|" +
                             kA001Charges;
const QString kRangeSilver = "A001|SILVFEB|0.00|1.00|0.00|1.00|50.00|0.00|-50.00|0.00|0.00|0.00|50.00|-50.00|" +
                             kA001Charges;
const QString kRangeB001 = "B001|GOLDMAR|0.00|3.00|3.00|0.00|3183.00|3237.00|54.00|0.00|0.00|105.00|0.00|54.00|"
                           "6.00|0.00|0.00|0.00";
// The AS leg at 101 is included: 1001 + 1010 = 2011, an average of 2011 / (2 x 10) = 100.55 and an
// MTM of 2100 - 2011 = 89.
const QString kRangeC001 = "C001|GOLDMAR|0.00|2.00|0.00|2.00|2011.00|0.00|-2011.00|2100.00|0.00|105.00|100.55|89.00|"
                           "0.00|0.00|0.00|0.00";

// The date range's ledger totals too are the branch's clients' own.
TEST_F(NetPositionCharges, TheBranchRestrictionKeepsTheBranchsClientsOnly) {
    // The five rows are A001's two and one each for B001, C001 and D001. D001 goes as soon as a
    // restriction applies, having no account row that could name a branch or group.
    EXPECT_EQ(asOnRows(asOn()).size(), 5) << "no restriction while USERFLAG is empty";
    s().USERFLAG = "BRANCH";
    s().BRANCHNAME = "BL";
    EXPECT_EQ(str(asOnRows(asOn()).join("\n")), str(QStringList{kA001Gold, kA001Option}.join("\n")));
    EXPECT_EQ(str(rangeRows(range()).join("\n")),
              str(QStringList{kRangeGold, kRangeOption, kRangeSilver}.join("\n")));
    // A sub-branch is matched against the client's group, not its branch. A001, B001 and C001 are
    // all in G1, so B001 and C001 of branch HO come back, while the BRANCHNAME still set to "BL"
    // no longer restricts anything.
    s().USERFLAG = "SUBBRANCH";
    s().subbranchname = "G1";
    EXPECT_EQ(str(asOnRows(asOn()).join("\n")), str(QStringList{kA001Gold, kA001Option, kB001, kC001}.join("\n")));
    EXPECT_EQ(str(rangeRows(range()).join("\n")),
              str(QStringList{kRangeGold, kRangeOption, kRangeSilver, kRangeB001, kRangeC001}.join("\n")));
}

// Runs the date-range statement once per case. With Include BF/CF, A001's net value becomes -4802
// on 5 net, so the average rate is 4802 / (5 x 10) = 96.04 and the MTM 5250 - 4802 = 448; the
// ledger's charges do not change with the legs that are shown.
TEST_F(NetPositionCharges, OverADateRangeForATableOfSettings) {
    struct Case {
        const char* name;
        std::function<void(ChargesOptions&)> set;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"every status but BF and CF, and none without a status", [](ChargesOptions&) {},
         {kRangeGold, kRangeOption, kRangeSilver, kRangeB001, kRangeC001}},
        {"Include BF/CF: the BF leg and the leg without a status",
         [](ChargesOptions& o) { o.includeBfCf = true; },
         {"A001|GOLDMAR|0.00|6.00|1.00|5.00|5897.00|1095.00|-4802.00|5250.00|0.00|105.00|96.04|448.00|" + kA001Charges,
          kRangeOption, kRangeSilver, kRangeB001,
          "C001|GOLDMAR|0.00|3.00|0.00|3.00|3001.00|0.00|-3001.00|3150.00|0.00|105.00|100.03|149.00|0.00|0.00|0.00|"
          "0.00"}},
        {"Open Position only", [](ChargesOptions& o) { o.openOnly = true; },
         {kRangeGold, kRangeOption, kRangeSilver, kRangeC001}},
        {"an empty Date(To) finds nothing", [](ChargesOptions& o) { o.dateTo.clear(); }, {}},
        {"the period's brokerage only", [](ChargesOptions& o) {
             // Starting on 11-03-2026 drops the brokerage of 10 booked on 05-03 and the fee of
             // 06-03, leaving 2.50 and 0.00. The STT of 11-03 stays. The charges belong to the
             // client, so they appear in full though only the option is shown.
             o.client = "A001";
             o.index = IndexType::Option;
             o.dateFrom = "11-03-2026";
         },
         {"A001|GOLDOPT|100.00|0.00|1.00|-1.00|0.00|49.00|49.00|0.00|0.00|0.00|4.90|49.00|2.50|0.00|3.00|4.00"}},
    };
    for (const Case& c : cases) {
        ChargesOptions o = range();
        c.set(o);
        EXPECT_EQ(str(rangeRows(o).join("\n")), str(c.expected.join("\n"))) << c.name;
    }
}

// An old company may hold a client's code twice in the master, or its settings twice for the exchange: as on a
// date and over a range each position is one row, its figures and fee counted once.
TEST_F(NetPositionCharges, AClientStoredTwiceInTheMasterIsOnePosition) {
    const QString before = asOnRows(asOn()).join("\n") + "\n" + rangeRows(range()).join("\n");
    // Guards against comparing two empty results, which would be equal whatever the duplicates
    // did.
    ASSERT_TRUE(before.contains("Alpha"));
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Doubles every row of the table. The loop does not undo this, so the second pass runs
        // with both the master and the settings doubled.
        company.db().exec("INSERT INTO " + t(table) + " SELECT * FROM " + t(table));
        EXPECT_EQ(str(asOnRows(asOn()).join("\n") + "\n" + rangeRows(range()).join("\n")), str(before));
    }
}

// Checks the printed form of both statements. chargesExport() returns the document and also leaves
// it as paginated text in the report file, which is read back here; plainText() makes the version
// without form feeds or filled-up pages from the same document.
TEST_F(NetPositionCharges, TheDesignsPrintTheChargesAndThePlainTextHasNoPages) {
    const report::Document doc = positions::chargesExport(s(), asOn());
    const QByteArray paginated = readFile(reportTextPath());
    EXPECT_EQ(doc.cpi, 12);
    EXPECT_EQ(paginated.count("\r\n"), 60) << "one page of 60 lines";
    // A001: service tax 12 x 12.36 / 100 and 1 x 12.36 / 100; fee 3,100 x 0.5 / 100 and 50 x 0.5 / 100.
    for (const char* expected : {"As On Date : 11-03-2026", "Closing Rate Date : 11-03-2026", "Alpha", "1.48", "0.12",
                                 "15.50", "0.25"})
        EXPECT_TRUE(paginated.contains(expected)) << expected;
    const QByteArray plain = positions::plainText(doc);
    EXPECT_LT(plain.count("\r\n"), 60);
    EXPECT_TRUE(plain.contains("Grand Total"));
    EXPECT_FALSE(plain.contains('\f'));

    ChargesOptions o = range();
    o.openOnly = true;
    const report::Document ranged = positions::chargesExport(s(), o);
    // The two pages are those of A001 and C001: B001's contract is squared and D001 has no
    // account.
    EXPECT_EQ(ranged.pageCount(), 2) << "Open Position only: a page for each client";
    const QByteArray text = readFile(reportTextPath());
    for (const char* expected : {"From : 01-03-2026 To : 11-03-2026", "Brokerage :", "12.50", "Gamma"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    EXPECT_EQ(str(positions::chargesNetposfo(s(), o).title), "ClientWise Net Position ");
}

// A001's service tax prints 1.48 and 0.12 (1.4832 and 0.1236): the client's total adds what the rows print.
TEST_F(NetPositionCharges, TheTotalsAddTheFiguresPrinted) {
    ChargesOptions o = asOn();
    o.client = "A001";
    const QString text = QString::fromLatin1(report::renderText(report::paginate(positions::chargesNetposfo(s(), o))));
    QStringList totals;
    for (const QString& line : text.split("\r\n"))
        if (line.contains(" Total ")) totals << line.simplified();
    // The third figure is the one at stake: 1.48 + 0.12 = 1.60, where the unrounded 1.4832 +
    // 0.1236 = 1.6068 would print as 1.61. The others are 148 - 21 = 127, 12 + 1 = 13 and 15.50 +
    // 0.25 = 15.75.
    EXPECT_EQ(totals, QStringList({"Client Total 127.00 13.00 1.60 15.75 210.00",
                                   "Grand Total 127.00 13.00 1.60 15.75 210.00"}))
        << str(text);
}

// Takes the window through one session: opening state, view, export, print and the ways of closing
// it. The steps build on one another, as the date boxes are filled once and the report file is
// overwritten by each action.
TEST_F(NetPositionCharges, TheWindowViewsExportsPrintsAndRemovesTheBranchFileOnClosing) {
    const QString script = QDir(programFolder()).filePath("print.sh");
    const QString printed = QDir(programFolder()).filePath("printed-charges.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script stands in for the printer by copying the report file. It copies to a .part
        // name and renames that, so the wait below cannot find a half-written file.
        f.write(("#!/bin/sh\ncp \"" + reportTextPath() + "\" \"" + printed + ".part\" && mv \"" + printed + ".part\" \"" +
                 printed + "\"\n").toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    s().exchange = "MCX";
    auto* w = new conetposNew(s());
    EXPECT_EQ(str(w->Combo1->currentText()), "MCX");
    EXPECT_TRUE(w->Option1->isChecked() && w->Option4->isChecked());
    EXPECT_FALSE(w->Text3->isEnabled() || w->Text5->isEnabled());
    w->Option5->click();
    EXPECT_TRUE(w->Text3->isEnabled());
    w->Text3->setText("11-03-2026");
    // Going back to Option4 has to empty the box as well as disable it, so that no date stays
    // behind in a box the user cannot reach.
    w->Option4->click();
    EXPECT_TRUE(w->Text3->text().isEmpty());
    EXPECT_FALSE(w->Text3->isEnabled());

    w->Text2->setText("11-03-2026");
    w->Text4->setText("11-03-2026");
    w->Command1->click();
    EXPECT_EQ(ui().modalsShown, QStringList{"FrmMG13"});

    // Removes what earlier steps may have left, so the text read next can only come from the
    // export.
    QFile::remove(reportTextPath());
    w->Command3->click();
    EXPECT_EQ(str(ui().texts().join("|")), "File Exported");
    EXPECT_EQ(readFile(reportTextPath()).count("\r\n"), 60) << "paginated";

    w->Command2->click();
    // The script may still be running when the click returns, so the test waits up to 50 x 20 ms,
    // one second, for the copy. A missing file then fails the comparison below instead of hanging
    // the test.
    for (int i = 0; i < 50 && !QFile::exists(printed); ++i) QThread::msleep(20);
    const QByteArray plain = readFile(reportTextPath());
    EXPECT_LT(plain.count("\r\n"), 60) << "plain";
    EXPECT_TRUE(plain.contains("Grand Total"));
    EXPECT_EQ(readFile(printed), plain);
    QFile::remove(script);

    // The file removed on closing is named after the branch followed by conetposNew.TXT. With an
    // empty branch name that would be this unprefixed file, which has to survive.
    const QString untouched = QDir(programFolder()).filePath("conetposNew.TXT");
    const QString branchFile = QDir(programFolder()).filePath("BR1conetposNew.TXT");
    for (const QString& path : {untouched, branchFile}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    w->Command4->click();
    EXPECT_TRUE(QFile::exists(untouched)) << "no branch name: nothing removed";
    s().BRANCHNAME = "../BR1";
    w->reject();
    EXPECT_TRUE(QFile::exists(branchFile)) << "a branch name that is no file name removes nothing";
    s().BRANCHNAME = "BR1";
    // reject() has hidden the dialog, so it is shown again for close() to go through the closing
    // of a visible window. With the button and reject() before it, three ways of closing are
    // covered.
    w->show();
    w->close();
    EXPECT_FALSE(QFile::exists(branchFile));
    EXPECT_TRUE(QFile::exists(untouched));
    delete w;
}

// A date still in its box when a button's letter runs View, Dos Print or Export is tested as leaving the box
// would: "11-03-26" is refused, instead of the action running on no date and exporting an empty report.
TEST_F(NetPositionCharges, TheButtonsTestTheDatesTheBoxesStillHold) {
    // Neither setText() nor a click() made from code moves the focus, so the boxes are not left
    // and their own test of the date does not run. The button has to do it.
    conetposNew w(s());
    for (QPushButton* button : {w.Command1, w.Command2, w.Command3}) {
        SCOPED_TRACE(str(button->text()));
        ui().clear();
        // With the old report gone, a file found after the click would prove that the action ran
        // in spite of the refused date.
        QFile::remove(reportTextPath());
        w.Text2->setText("11-03-26");
        w.Text4->setText("11-03-2026");
        button->click();
        EXPECT_EQ(ui().texts(), QStringList{"Invalid Date"});
        EXPECT_TRUE(ui().modalsShown.isEmpty());
        EXPECT_FALSE(QFile::exists(reportTextPath()));
    }
    // Six digits are normalised as leaving the box does, and the action runs on that day.
    ui().clear();
    w.Text2->setText("110326");
    w.Command3->click();
    EXPECT_EQ(str(w.Text2->text()), "11-03-2026");
    EXPECT_EQ(ui().texts(), QStringList{"File Exported"});
}

// Goes the whole way from start-up to the open window. The windows are registered before the main
// window exists, and the menu rights table is prepared before the sign-in. The last check goes by
// the object name of the window handed to the scripted UI.
TEST_F(NetPositionCharges, TheMenuItemOpensIt) {
    registerAllWindows();
    Main main{s()};
    ASSERT_EQ(runStartupChecks(s(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(s());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);
    QAction* item = main.menuItem("M_CONETPOSNEW");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), "Clientwise Net Position-II");
    item->trigger();
    ASSERT_EQ(ui().modelessShown.size(), 1u);
    EXPECT_EQ(ui().modelessShown[0]->objectName(), "conetposNew");
}

// F2 opens the scrip picker without waiting, wherever the focus is; the window reads nothing from it. The picker
// is a stand-in here: the window finds it by its name when the picker is registered.
TEST_F(NetPositionCharges, F2OpensTheScripPickerWithoutWaiting) {
    // If the real picker is registered, the test uses it and leaves the registry alone; otherwise
    // it adds a plain widget that carries the same object name.
    const bool standIn = !windowRegistry().has("frmscriphelp");
    if (standIn)
        windowRegistry().add("frmscriphelp", [](Session&, QWidget* parent) {
            auto* picker = new QWidget(parent);
            picker->setObjectName("frmscriphelp");
            return picker;
        });
    conetposNew w(s());
    // The shortcut's signal is emitted directly, so the test needs neither a visible window nor
    // the keyboard focus.
    for (QShortcut* key : w.findChildren<QShortcut*>())
        if (key->key() == QKeySequence(Qt::Key_F2)) emit key->activated();
    if (standIn) windowRegistry().add("frmscriphelp", nullptr);
    ASSERT_EQ(ui().modelessShown.size(), 1u);
    EXPECT_EQ(ui().modelessShown[0]->objectName(), "frmscriphelp");
    EXPECT_TRUE(ui().modalsShown.isEmpty());
}

}  // namespace
}  // namespace tarvex
