// Trade confirmations, the contract-date and date-wise views, the open-position file and the trade files on
// generated days of four exchanges: every figure and every field checked against the rules worked out here again,
// in exact decimals, from the day's legs, bills and prices.
#include "reports/confirmation_mail.h"
#include "reports/contract_date_confirmation.h"
#include "reports/open_position_file.h"
#include "reports/trade_confirmation.h"
#include "reports/trade_confirmation_window.h"
#include "reports/trade_files.h"

#include "common/lookups.h"
#include "common/master_form_window.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/edit_grid.h"
#include "platform/mail_port.h"
#include "platform/report/report_table.h"
#include "support/grid_text.h"
#include "support/row_lists.h"
#include "support/seeded_random.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace tarvex {
namespace {

using reports::ConfFilters;
using test::expectSameRows;
using test::insertRow;
using test::TestCompany;
using Random = test::SeededRandom;
using Amount = std::optional<Decimal>;

// The tested periods mostly run from kDay1 to kDay3, with one day on each side to catch a slipped
// boundary. kDay2 is also the day MCX's new tax rate starts and its silver expires, and kDay3 is
// the day of the closing prices.
const QDate kBefore{2024, 5, 31}, kDay1{2024, 6, 3}, kDay2{2024, 6, 4}, kDay3{2024, 6, 5}, kAfter{2024, 6, 6};
// Fixed seeds make a failing book repeatable; the seed is named in the trace of each test.
const unsigned kSeeds[] = {32101u, 32102u, 32103u};

Decimal dec(const QString& text) { return Decimal::fromText(text); }
Decimal dec(long long value) { return Decimal::fromInteger(value); }
// Rounds alike on both sides of zero: at two places 2.345 becomes 2.35 and -2.345 becomes -2.35.
Decimal half(const Decimal& d, int places) { return d.rounded(places, RoundingMode::HalfAwayFromZero); }
QString dmy(const QDate& d) { return d.toString("dd-MM-yyyy"); }

// Plain decimal text: no grouping, no trailing zeros ("72500.5", "10", "0").
QString plain(const Decimal& d) {
    QString t = d.toText(Decimal::kPlaces);
    // Zeros are cut only behind a decimal point; without this test "100" would shrink to "1".
    if (t.contains('.')) {
        while (t.endsWith('0')) t.chop(1);
        if (t.endsWith('.')) t.chop(1);
    }
    // A negative zero such as "-0.00" has become "-0" by now and has to compare equal to "0".
    return t == "-0" ? QString("0") : t;
}
QString shown(const Amount& d) { return d ? plain(*d) : QString("null"); }
// A column the database gave, read exactly; "null" for NULL.
QString shown(const Row& r, const char* column) {
    // Reading the column as decimal text and printing it through plain() makes "72500.5000" and
    // "72500.5" the same, so the scale of a database column does not matter in a comparison.
    return r.isNull(column) ? QString("null") : plain(Decimal::fromText(r.text(column)));
}

// ---- The generated book ----

struct Settings {
    QString brokerageMethod{}, staxMethod{};
};

// An entry in settings lets the client onto that exchange's confirmation even when both of its
// methods are empty; the missing entry is what keeps a client off.
struct Client {
    QString code{}, name{}, shortName{}, group{}, branch{};
    std::map<QString, Settings> settings{};  // by exchange; none: no confirmation on that exchange
    QString emailEnabled{}, email{};
};

struct Contract {
    QString exchange{}, name{}, instrument{}, symbol{};
    QDate expiry{};
    int lot = 1;
    // False keeps the contract out of COCONTRACTS while its legs are still stored, which separates
    // the views that need the master from those that do not.
    bool inMaster = true;
    // An empty currencyFactor stands for no conversion: it is stored as NULL and counted as 1 by
    // Leg::factor().
    QString multiplier{"1"}, currencyFactor{};
    bool option() const { return instrument.startsWith("OPT"); }
};

// One trade as the oracle sees it. The contract pointer leads into Book::contracts, so it holds as
// long as that vector neither grows nor goes away. Returning the book from generate() keeps the
// vector's storage, whereas a copied book would still point into the first one.
struct Leg {
    int slno = 0;
    QDate day{};
    QString client{};
    const Contract* contract = nullptr;
    QString strike{}, type{};
    // netStored is drawn independently of price. A view that prints the stored NETPRICE can so be
    // told from one that works out its own net price.
    Decimal qty{}, price{}, netStored{};
    // No value means NULL in the table, which the views treat differently from a brokerage of
    // zero.
    Amount brok{};
    QString status{}, remark{}, userId{}, orgClient{}, tmid{}, ctcl{}, time{};
    long long tradeNo = 0, orderNo = 0;

    const QString& exchange() const { return contract->exchange; }
    Decimal multiplier() const { return dec(contract->multiplier); }
    Decimal factor() const { return contract->currencyFactor.isEmpty() ? dec(1) : dec(contract->currencyFactor); }
};

struct Bill {
    QDate day{};
    QString client{}, exchange{}, billNo{};
    // The six charges stand in the order of kChargeColumns, and a missing one is stored as NULL.
    Amount charges[6]{};
};
// The position in this list ties a column to Bill::charges and ConfLeg::charges, and the labels in
// printedCharges() follow the same order. Moving an entry here means moving it there.
const char* const kChargeColumns[] = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};

struct Exchange {
    QString code{}, clearing{}, member{};
    Decimal staxRate{}, staxRateOld{};
    QDate newStaxDate{};  // invalid: none
};

struct Book {
    std::vector<Exchange> exchanges{};
    std::vector<Client> clients{};
    std::vector<Contract> contracts{};
    std::vector<Leg> legs{};
    std::vector<Bill> bills{};
    // Closing prices of kDay3 by exchange, contract, strike and type.
    std::map<QStringList, Decimal> closing{};

    // Null for an unknown code and for the empty code of a trade without a client, so callers test
    // the result before they use it. The pointer is good for as long as the book is.
    const Client* client(const QString& code) const {
        for (const Client& c : clients)
            if (c.code == code) return &c;
        return nullptr;
    }
    // The code has to be one of the book's exchanges, since the search result is dereferenced
    // without a test.
    const Exchange& exchange(const QString& code) const {
        return *std::find_if(exchanges.begin(), exchanges.end(), [&](const Exchange& e) { return e.code == code; });
    }
};

// Four decimals at most, often at a half paisa or a half of the fourth place.
Decimal priceOf(Random& r) {
    const int whole = r.pick(0, 90000);
    // The fraction counts ten-thousandths: 125 behind 72500 gives 72500.0125 and 5 gives
    // 72500.0005. The last entry is a fresh draw, so other fractions turn up as well.
    const int fraction = r.among(std::vector<int>{0, 5, 50, 125, 2500, 5000, 9995, r.pick(0, 9999)});
    return dec(whole) + Decimal::divide(dec(fraction), dec(10000), 4, RoundingMode::Truncate);
}

// Writes one random book twice, into the company's tables for the code being tested and into the
// returned structure for the oracle. Both take their values from the same structs, so any
// difference found later lies in the calculation. All draws come from one generator in a fixed
// order; a draw added or moved changes everything after it for the same seed.
Book generate(TestCompany& c, unsigned seed) {
    Random r(seed);
    Book b;
    // MCX alone changes its tax rate, from 10.3 to 12.36 on kDay2. NCDEX and KOTAK have no
    // clearing code, which lets the tests show that leaving out the firm's own legs then leaves
    // out nothing.
    b.exchanges = {{"MCX", "CM01", "MCXTM1", dec("12.36"), dec("10.3"), kDay2},
                   {"NCDEX", "", "NCDTM9", dec("10"), dec("0"), {}},
                   {"DGCX", "DGCM", "DG77", dec("5"), dec("0"), {}},
                   {"KOTAK", "", "KT01", dec("0"), dec("0"), {}}};
    Db& db = c.db();
    for (const Exchange& e : b.exchanges) {
        // The update below reaches existing rows only. These two exchanges get theirs here, while
        // MCX and NCDEX are expected to come with the test company.
        if (e.code == "DGCX" || e.code == "KOTAK")
            insertRow(c, "PARA", {{"EXCHANGE", e.code}, {"COMPANY", "Test Commodities " + e.code}});
        // NULLIF stores an empty clearing code as NULL, and an exchange without a rate change gets
        // a NULL NEWSTAXDATE.
        db.exec("UPDATE " + c.table("PARA") +
                    " SET ADD1 = 'Bullion Lane', ADD2 = 'Fort', PHNOS = '022-1234', COMCMID = NULLIF($2, ''),"
                    " NSETRDID = $3, STAXPER = $4::numeric, STAXPER_OLD = $5::numeric, NEWSTAXDATE = $6::date"
                    " WHERE EXCHANGE = $1",
                {e.code, e.clearing, e.member, e.staxRate.toSqlText(), e.staxRateOld.toSqlText(),
                 e.newStaxDate.isValid() ? QVariant(e.newStaxDate) : QVariant()});
    }

    const std::vector<QString> methods{"Pay", "Charge", "Ignore", ""};
    const std::vector<QString> staxMethods{"Charge", "Pay", ""};
    for (int i = 1; i <= 8; ++i) {
        Client k{.code = QString("C%1").arg(i, 2, 10, QChar('0')),
                 .name = QString("Client %1").arg(i),
                 .shortName = r.chance(30) ? QString() : QString("SN%1").arg(i),
                 .group = r.among(std::vector<QString>{"G1", "G2", ""}),
                 .branch = r.among(std::vector<QString>{"B1", "B2"})};
        // KOTAK is not in this list, so no client has settings there and its trades appear in the
        // trade files but in no confirmation. On the others a client lacks settings about one time
        // in seven.
        for (const char* exchange : {"MCX", "NCDEX", "DGCX"})
            if (r.chance(85))
                k.settings[exchange] = {.brokerageMethod = r.among(methods),
                                        .staxMethod = r.among(staxMethods)};
        k.emailEnabled = r.among(std::vector<QString>{"Y", "Y", "Y", "N", ""});
        // Mail needs both EMAILENABLED "Y" and an address. They are drawn apart, so some clients
        // have one without the other.
        if (r.chance(85)) k.email = k.code.toLower() + "@example.in";
        b.clients.push_back(k);
    }
    // The two clearing accounts come after the eight ordinary clients, and later draws rely on
    // that: legs pick from indexes 0 to 7, bills from 0 to 8, which adds CM01. Neither account has
    // mail enabled.
    b.clients.push_back({.code = "CM01", .name = "Clearing MCX", .settings = {{"MCX", {"Charge", "Charge"}}}});
    b.clients.push_back({.code = "DGCM", .name = "Clearing DGCX", .settings = {{"DGCX", {"", ""}}}});
    for (const Client& k : b.clients) {
        insertRow(c, "PARTYMST",
                  {{"PAR_CODE", k.code}, {"PAR_NAME", k.name}, {"SHORTNM", k.shortName}, {"GROUPCLIENT", k.group},
                   {"BRANCHIND", k.branch}, {"PHNOS", "98" + k.code}, {"EMAILENABLED", k.emailEnabled},
                   {"EMAILNO", k.email}});
        for (const auto& [exchange, s] : k.settings)
            insertRow(c, "PARTYMST_FIXES",
                      {{"PARTY_CD", k.code}, {"EXCHANGE", exchange}, {"BROKERAGEMETHOD", s.brokerageMethod},
                       {"STAXMETHOD", s.staxMethod}});
    }

    // The legs take pointers into this vector, so the list has to be complete before the first leg
    // is made.
    b.contracts = {
        {"MCX", "FUTCOM GOLD 05JUL2024", "FUTCOM", "GOLD", {2024, 7, 5}, 100, true, "1"},
        {"MCX", "FUTCOM COPPER 28JUN2024", "FUTCOM", "COPPER", {2024, 6, 28}, 1, true, "1"},
        // Expires inside the period: open on its first two days only.
        {"MCX", "FUTCOM SILVER 04JUN2024", "FUTCOM", "SILVER", kDay2, 3, true, "30"},
        {"MCX", "FUTCOM ZINC 28JUN2024", "FUTCOM", "ZINC", {2024, 6, 28}, 5, true, "0.5"},
        // An option's name holds neither its strike nor its type.
        {"MCX", "OPTFUT GOLD 25JUN2024", "OPTFUT", "GOLD", {2024, 6, 25}, 10, true, "10"},
        // A rupee-converted contract.
        {"MCX", "FUTCUR EURINR 26JUN2024", "FUTCUR", "EURINR", {2024, 6, 26}, 1, true, "1", "89.4125"},
        {"NCDEX", "FUTCOM SOYBEAN 20JUN2024", "FUTCOM", "SOYBEAN", {2024, 6, 20}, 10, true, "1"},
        // Not in the contract master: no confirmation row, still a trade of the file.
        {"NCDEX", "FUTCOM GUAR 20JUN2024", "FUTCOM", "GUAR", {2024, 6, 20}, 5, false, "1"},
        {"DGCX", "FUTCOM GOLD 27JUN2024", "FUTCOM", "GOLD", {2024, 6, 27}, 1, true, "32.15"},
        {"DGCX", "OPTFUT GOLD 27JUN2024", "OPTFUT", "GOLD", {2024, 6, 27}, 2, true, "3", "0.0112"},
        // The same name as MCX's gold with another lot: KOTAK counts lots by its own.
        {"KOTAK", "FUTCOM GOLD 05JUL2024", "FUTCOM", "GOLD", {2024, 7, 5}, 10, true, "1"},
    };
    for (const Contract& k : b.contracts)
        if (k.inMaster)
            insertRow(c, "COCONTRACTS",
                      {{"EXCHANGE", k.exchange}, {"CONTNAME", k.name}, {"INSTRUMENT_TYPE", k.instrument},
                       {"SYMBOL", k.symbol}, {"EXPIRYDATE", k.expiry}, {"MKTLOT", k.lot}});

    // The three days of the period are listed twice, so about six legs in eight fall inside it and
    // the rest just before or after.
    const std::vector<QDate> days{kBefore, kDay1, kDay1, kDay2, kDay2, kDay3, kDay3, kAfter};
    const int legs = r.pick(220, 280);
    for (int i = 1; i <= legs; ++i) {
        Leg l;
        l.slno = 1000 + i;
        l.contract = &b.contracts[size_t(r.pick(0, int(b.contracts.size()) - 1))];
        const QString& exchange = l.exchange();
        l.day = r.among(days);
        // The tests run in order: a clearing account first, then an empty client, then one of the
        // eight. DGCX gets no leg without a client, because its branch is shut out of the empty
        // case.
        if (exchange == "MCX" && r.chance(10)) l.client = "CM01";
        else if (exchange == "DGCX" && r.chance(10)) l.client = "DGCM";
        else if (exchange != "DGCX" && r.chance(4)) l.client = {};  // not yet given to a client
        else l.client = b.clients[size_t(r.pick(0, 7))].code;
        if (l.contract->option()) {
            l.strike = r.among(std::vector<QString>{"60000", "61000.5"});
            l.type = r.among(std::vector<QString>{"CE", "PE"});
        }
        // About one leg in 25 keeps zero lots. Such a leg is neither bought nor sold and takes the
        // path of the net price that cannot divide by its size.
        int lots = 0;
        if (!r.chance(4)) {
            lots = r.pick(1, 7);
            if (r.chance(50)) lots = -lots;
        }
        // The quantity is a whole number of lots, so minus three lots of 100 is -300 and dividing
        // by the lot gives exactly -3 again.
        l.qty = dec(lots * l.contract->lot);
        l.price = priceOf(r);
        if (!r.chance(10)) {
            // The size lies between 0 and 90 with four decimals. One leg in ten has no brokerage
            // at all, and of the others about three in ten carry it as a negative amount.
            const Decimal size = Decimal::divide(dec(r.pick(0, 900000)), dec(10000), 4, RoundingMode::Truncate);
            l.brok = r.chance(30) ? -size : size;
        }
        l.netStored = priceOf(r);
        // Six of the ten entries are "11", so enough legs pass the status filters while each
        // special status, the empty one included, still turns up.
        l.status = r.among(std::vector<QString>{"11", "11", "11", "11", "11", "11", "BF", "CF", "CL", ""});
        // Deal numbers are padded to two digits because ranges are compared as text: "D05" to
        // "D20" then takes in D06 and D19, and an unpadded "D6" would fall outside.
        l.remark = r.chance(6) ? QString("PS03") : r.chance(15) ? QString() : QString("D%1").arg(r.pick(1, 30), 2, 10, QChar('0'));
        l.userId = r.among(std::vector<QString>{"U1", "U2", "U3", ""});
        l.orgClient = l.client.isEmpty() ? QString("ORG") : "O" + l.client;
        l.tmid = "TM" + QString::number(r.pick(1, 3));
        l.ctcl = r.chance(20) ? QString() : "CT" + QString::number(r.pick(100, 999));
        l.time = r.chance(10) ? QString() : QString("%1:%2:%3").arg(r.pick(9, 23), 2, 10, QChar('0'))
                                                .arg(r.pick(0, 59), 2, 10, QChar('0')).arg(r.pick(0, 59), 2, 10, QChar('0'));
        // Steps of 7 from 500000 give each leg a trade number of its own, 500007 for the first, by
        // which the contract-date test recognises a leg.
        l.tradeNo = 500000 + i * 7;
        l.orderNo = 900000 + i * 3;
        b.legs.push_back(l);
        // Decimals go in as the text of toSqlText(), so the database holds exactly what the oracle
        // holds. A missing strike, factor or brokerage goes in as a null value and not as zero.
        insertRow(c, "COTRNMAST",
                  {{"TRN_SLNO", l.slno},
                   {"TRADE_DATE", l.day},
                   {"EXCHANGE", exchange},
                   {"CLIENTCODE", l.client},
                   {"ORGCLIENTID", l.orgClient},
                   {"TRADENO", l.tradeNo},
                   {"ORDERNO", l.orderNo},
                   {"TRADE_TIME", l.time},
                   {"INSTRUMENT_TYPE", l.contract->instrument},
                   {"SYMBOL", l.contract->symbol},
                   {"EXPIRYDATE", l.contract->expiry},
                   {"STRIKEPRICE", l.strike.isEmpty() ? QVariant() : QVariant(l.strike)},
                   {"OPTIONTYPE", l.type},
                   {"SECURITYNAME", l.contract->name},
                   {"TRN_QTY", l.qty.toSqlText()},
                   {"TRADEPRICE", l.price.toSqlText()},
                   {"NETPRICE", l.netStored.toSqlText()},
                   {"MULTIPLIER", l.contract->multiplier},
                   {"MULTI1", l.contract->currencyFactor.isEmpty() ? QVariant() : QVariant(l.contract->currencyFactor)},
                   {"TRN_BROK", l.brok ? QVariant(l.brok->toSqlText()) : QVariant()},
                   {"TRADESTATUS", l.status},
                   {"REMARK", l.remark},
                   {"USERID", l.userId},
                   {"TMID", l.tmid},
                   {"CTCLID", l.ctcl}});
    }
    // A leg without a status is stored NULL, or now and then as an empty text, as an older company may hold it.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE TRADESTATUS IS NULL AND TRN_SLNO % 2 = 0");

    // The first four prefixes are those whose charges the confirmation adds up. "BILL/" and "MTM/"
    // are there to be left out, the last one close enough to "DLYMTM/" to catch a loose match.
    const std::vector<QString> prefixes{"DLYMTM/", "DLYEXP/", "OPTDLY/", "OPTEXP/", "BILL/", "MTM/"};
    for (int i = 0; i < 60; ++i) {
        Bill bill{.day = r.among(days),
                  .client = b.clients[size_t(r.pick(0, 8))].code,
                  .exchange = r.among(std::vector<QString>{"MCX", "MCX", "NCDEX", "DGCX"}),
                  .billNo = r.among(prefixes) + QString::number(i)};
        test::Columns columns{{"BDATE", bill.day}, {"CLIENTID", bill.client}, {"EXCHANGE", bill.exchange},
                        {"BILLNO", bill.billNo}};
        for (int k = 0; k < 6; ++k) {
            // Charges run from -20.00 to 900.00, and about one in seven stays NULL, which a sum
            // has to take as zero.
            if (!r.chance(15)) bill.charges[k] = Decimal::divide(dec(r.pick(-2000, 90000)), dec(100), 2, RoundingMode::Truncate);
            columns.push_back({kChargeColumns[k], bill.charges[k] ? QVariant(bill.charges[k]->toSqlText()) : QVariant()});
        }
        insertRow(c, "COBILL", columns);
        b.bills.push_back(bill);
    }

    // kDay3's closing prices of MCX: every series but the put at the upper strike; a price of another day and one
    // of another exchange under an MCX name beside them.
    for (const Contract& k : b.contracts) {
        if (k.exchange != "MCX") continue;
        // A future has one series with empty strike and type, an option three. The missing put at
        // 61000.5 leaves its legs without a price, so the open-position file has to skip them.
        const std::vector<std::pair<QString, QString>> series =
            k.option() ? std::vector<std::pair<QString, QString>>{{"60000", "CE"}, {"60000", "PE"}, {"61000.5", "CE"}}
                       : std::vector<std::pair<QString, QString>>{{"", ""}};
        for (const auto& [strike, type] : series) {
            const int units = r.pick(1, 9000000);
            const int parts = r.among(std::vector<int>{1, 8, 40, 1000});
            // The divisors are chosen to land on halves: 9 units over 8 give 1.125, which for one
            // unit at multiplier 1 lies midway between 1.12 and 1.13 and tells one way of rounding
            // from another.
            const Decimal close = Decimal::divide(dec(units), dec(parts), 5, RoundingMode::Truncate);
            b.closing[{k.name, strike, type}] = close;
            insertRow(c, "CODAILYPRICE",
                      {{"WDATE", kDay3}, {"EXCHANGE", "MCX"}, {"CONTNAME", k.name}, {"EXPIRYDATE", k.expiry},
                       {"STRIKEPRICE", strike.isEmpty() ? QVariant() : QVariant(strike)}, {"OPTIONTYPE", type},
                       {"CLOSPRICE", close.toSqlText()}});
            insertRow(c, "CODAILYPRICE",
                      {{"WDATE", kDay2}, {"EXCHANGE", "MCX"}, {"CONTNAME", k.name}, {"EXPIRYDATE", k.expiry},
                       {"STRIKEPRICE", strike.isEmpty() ? QVariant() : QVariant(strike)}, {"OPTIONTYPE", type},
                       {"CLOSPRICE", "1"}});
        }
    }
    insertRow(c, "CODAILYPRICE",
              {{"WDATE", kDay3}, {"EXCHANGE", "KOTAK"}, {"CONTNAME", "FUTCOM GOLD 05JUL2024"},
               {"EXPIRYDATE", QDate(2024, 7, 5)}, {"CLOSPRICE", "7"}});

    // Terminal user ids: one whose client is no account.
    const char* users[][4] = {{"U1", "CTA", "C01", "MCX"}, {"U2", "", "C02", "MCX"}, {"U3", "CTC", "NOPE", "MCX"},
                              {"U4", "CTD", "C03", "NCDEX"}, {"U5", "CTE", "CM01", "MCX"}};
    // An empty CTCLID, as for U2, still has to give a line with an empty field in the user id
    // file.
    for (const auto& u : users)
        insertRow(c, "COBRANCHFILE",
                  {{"BRANCHCODE", u[0]}, {"CTCLID", QString(u[1])}, {"PROCLIENT", u[2]}, {"EXCHANGE", u[3]}});
    return b;
}

bool inPeriod(const QDate& d, const ConfFilters& f) {
    // Both ends belong to the period. The texts are parsed first because dd-MM-yyyy does not sort
    // by date: as text "30-05-2024" would come after "03-06-2024".
    return d >= QDate::fromString(f.fromDate, "dd-MM-yyyy") && d <= QDate::fromString(f.toDate, "dd-MM-yyyy");
}

// ---- The confirmation statement, its grid and its report ----

struct ConfLeg {
    const Leg* leg = nullptr;
    const Client* client = nullptr;
    // qty is the quantity to show, in lots when the filters ask for that, while buyQty and saleQty
    // stay in units. netPrice and brok may be missing.
    Amount qty{}, buyQty{}, saleQty{}, netPrice{}, brok{};
    Decimal pvalue{}, svalue{};
    // These are the client's charges for the whole period, repeated on each of its legs, so they
    // must not be summed over legs.
    Decimal charges[6]{};
};

// The legs the confirmation lists, each with its figures. Departures the system made on purpose, followed here:
// the brokerage of a leg is its whole brokerage, so the net price moves by its share of one unit of price (the
// whole brokerage for a leg without quantity), to four places; a rupee-converted contract is valued at its
// currency factor; the option day bills count beside the futures ones. A leg without a status is left out by the
// BF/CF and CL tests.
std::vector<ConfLeg> expectedConfirmation(const Book& b, const ConfFilters& f) {
    std::vector<ConfLeg> out;
    for (const Leg& l : b.legs) {
        const Client* k = b.client(l.client);
        // A leg drops out when its client has no account, which covers the empty client code, or
        // has no settings on the leg's exchange.
        if (!k || !k->settings.contains(l.exchange()) || l.exchange() != f.exchange) continue;
        if (!l.contract->inMaster || !inPeriod(l.day, f) || l.remark == "PS03") continue;
        if (!f.branch.isEmpty() && k->branch != f.branch) continue;
        // Without a clearing code there is nothing to leave out, so the option then has no effect.
        if (!f.exchangeTrades && !f.clearingCode.isEmpty() && l.client == f.clearingCode) continue;
        if (!f.userId.isEmpty() && l.userId != f.userId) continue;
        // Once a deal range is set, a leg without a remark is out. Both ends of the range count.
        if (!f.dealFrom.isEmpty() && (l.remark.isEmpty() || l.remark < f.dealFrom || l.remark > f.dealTo)) continue;
        if (!f.clientFrom.isEmpty() && (k->code < f.clientFrom || k->code > f.clientTo)) continue;
        if (f.ignoreBfCf && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
        if (!f.includeCl && (l.status.isEmpty() || l.status == "CL")) continue;
        if (!f.contract.isEmpty() && l.contract->name != f.contract) continue;
        if (!f.group.isEmpty() && k->group != f.group) continue;
        if (!f.symbol.isEmpty() && l.contract->symbol != f.symbol) continue;
        if (!f.expiry.isEmpty() && dmy(l.contract->expiry) != f.expiry) continue;
        ConfLeg e{.leg = &l, .client = k};
        // Twelve places keep the quotient far finer than anything shown, so a later rounding is
        // not disturbed by this one.
        e.qty = f.actualQty ? Decimal::divide(l.qty, dec(l.contract->lot), 12, RoundingMode::HalfAwayFromZero) : l.qty;
        e.buyQty = l.qty > Decimal() ? l.qty : Decimal();
        e.saleQty = l.qty < Decimal() ? l.qty.abs() : Decimal();
        if (l.brok) {
            const Decimal units = (l.qty * l.multiplier()).abs();
            // A buy of 200 at 100 with brokerage 50 has 200 units and a share of 0.25, so its net
            // price is 100.25, and the same sale nets 99.75. A negative brokerage turns both
            // round. A leg without quantity goes down the sale path, with the whole brokerage
            // taken off the price.
            const Decimal unit = units.isZero() ? *l.brok : Decimal::divide(*l.brok, units, 12, RoundingMode::HalfAwayFromZero);
            e.netPrice = half(l.qty > Decimal() ? l.price + unit : l.price - unit, 4);
        }
        // At market rates the brokerage is a plain 0, even for a leg whose stored brokerage is
        // NULL.
        e.brok = f.mktRateBasis ? Amount(Decimal()) : l.brok;
        // The brokerage is added to the signed amount before the sign is dropped. A buy of 2 at
        // 100 with brokerage 5 is worth 205, but the sale is |-200 + 5| = 195.
        const Decimal value = (l.price * l.qty * l.multiplier() * l.factor() +
                               (f.mktRateBasis ? Decimal() : l.brok.value_or(Decimal())))
                                  .abs();
        // The value goes to one side by the sign of the quantity; a leg without quantity has 0 on
        // both, whatever its brokerage.
        e.pvalue = l.qty > Decimal() ? value : Decimal();
        e.svalue = l.qty < Decimal() ? value : Decimal();
        if (!f.mktRateBasis)
            for (const Bill& bill : b.bills) {
                if (bill.client != l.client || bill.exchange != l.exchange() || !inPeriod(bill.day, f)) continue;
                // The anchor matters: "DLYMTM/3" counts while "MTM/3" and "BILL/3" do not.
                if (!QRegularExpression("^(DLYMTM|DLYEXP|OPTDLY|OPTEXP)").match(bill.billNo).hasMatch()) continue;
                // All matching bills of the period are added, not just those of the leg's own day,
                // and a NULL charge adds nothing.
                for (int i = 0; i < 6; ++i) e.charges[i] = e.charges[i] + bill.charges[i].value_or(Decimal());
            }
        out.push_back(e);
    }
    return out;
}

// The oracle's side of the comparison. The fields have to stay in the same order as in the
// overload for a database row below, since the two texts are compared whole.
QString confLine(const ConfLeg& e) {
    QStringList t{QString::number(e.leg->slno), shown(e.qty), shown(e.buyQty), shown(e.saleQty),
                  plain(e.leg->price), shown(e.netPrice), shown(e.brok), plain(e.pvalue), plain(e.svalue)};
    for (const Decimal& charge : e.charges) t << plain(charge);
    return t.join('|');
}

QString confLine(const Row& r) {
    QStringList t{r.text("TRN_SLNO"), shown(r, "TRN_QTY"), shown(r, "BUYQTY"), shown(r, "SALEQTY"),
                  shown(r, "TRADEPRICE"), shown(r, "NETPRICE"), shown(r, "BROK"), shown(r, "PVALUE"),
                  shown(r, "SVALUE")};
    for (const char* charge : kChargeColumns) t << shown(r, charge);
    return t.join('|');
}

std::vector<std::pair<QString, ConfFilters>> confirmationCases(const Session& s) {
    // Starts each case from the default filters on one exchange for kDay1 to kDay3, so a case
    // states just what differs. The setter runs last and may change the dates as well.
    const auto with = [](const QString& exchange, const std::function<void(ConfFilters&)>& set) {
        ConfFilters f;
        f.exchange = exchange;
        f.fromDate = dmy(kDay1);
        f.toDate = dmy(kDay3);
        set(f);
        return f;
    };
    return {
        {"MCX, the window's defaults", with("MCX", [](ConfFilters&) {})},
        {"MCX at market rates with every status, without the firm's own legs",
         with("MCX",
              [&](ConfFilters& f) {
                  f.mktRateBasis = true;
                  f.includeCl = true;
                  f.ignoreBfCf = false;
                  f.exchangeTrades = false;
                  // The clearing code comes from the company's own data, as a wrong one would
                  // leave the firm's legs in without a word.
                  f.clearingCode = reports::clearingCodeOf(s, "MCX");
              })},
        {"MCX in lots, a client range, one symbol", with("MCX",
                                                         [](ConfFilters& f) {
                                                             f.actualQty = true;
                                                             f.clientFrom = "C02";
                                                             f.clientTo = "C06";
                                                             f.symbol = "GOLD";
                                                         })},
        {"DGCX over two days", with("DGCX", [](ConfFilters& f) { f.fromDate = dmy(kDay2); })},
        {"NCDEX, a deal range and a branch", with("NCDEX",
                                                   [](ConfFilters& f) {
                                                       f.dealFrom = "D05";
                                                       f.dealTo = "D20";
                                                       f.branch = "B1";
                                                       f.includeCl = true;
                                                       f.exchangeTrades = false;  // NCDEX has no clearing code
                                                   })},
        {"MCX, a group and an expiry", with("MCX",
                                            [](ConfFilters& f) {
                                                f.group = "G2";
                                                f.expiry = "25-06-2024";
                                            })},
        {"MCX, a contract and a user id", with("MCX",
                                               [](ConfFilters& f) {
                                                   f.contract = "FUTCOM COPPER 28JUN2024";
                                                   f.userId = "U1";
                                               })},
    };
}

TEST(TradeConfirmationGenerated, EveryLegsQuantitiesPricesValuesAndChargesFollowTheRules) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // A company of its own for each seed keeps the rows of one book out of the next.
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : confirmationCases(c.session())) {
            const reports::ConfStatement q = reports::GetConfQry(c.session(), f);
            QStringList ours, expected;
            // The statement is run here directly, with its own parameters, so this test covers the
            // SQL by itself, before a grid or a report rounds or groups anything.
            for (const Row& r : c.db().rows(q.sql, q.params)) ours << confLine(r);
            for (const ConfLeg& e : expectedConfirmation(b, f)) expected << confLine(e);
            expectSameRows(what + " (slno|qty|buy|sale|price|net|brok|pvalue|svalue|charges)", seed, expected, ours);
        }
    }
}

// The window's boxes set as a user sets them; a list the masters here do not fill takes the text as an item.
void setBoxes(COCONF& w, const ConfFilters& f) {
    const auto choose = [](QComboBox* box, const QString& text) {
        if (box->findText(text) < 0) box->addItem(text);
        box->setCurrentIndex(box->findText(text));
    };
    choose(w.Combo1, f.exchange);
    w.Text4->setText(f.fromDate);
    w.Text6->setText(f.toDate);
    choose(w.Combo2, f.branch);
    choose(w.Combo3, f.expiry);
    choose(w.Combo4, f.group);
    w.Text1->setText(f.clientFrom);
    w.Text2->setText(f.clientTo);
    w.Text3->setText(f.contract);
    w.Text8->setText(f.userId);
    w.Text9->setText(f.symbol);
    w.Text10->setText(f.dealFrom);
    w.Text11->setText(f.dealTo);
    w.Check1->setChecked(f.ignoreBfCf);
    w.Check3->setChecked(f.includeCl);
    // The clearing code of the filters has no box. When this one is unchecked the window has to
    // find the code for the chosen exchange by itself.
    w.Check4->setChecked(f.exchangeTrades);
    w.Check5->setChecked(f.actualQty);
    w.Check6->setChecked(f.mktRateBasis);
    w.Check7->setChecked(f.showTimeUser);
    w.Check9->setChecked(f.showBrok);
}

QString money(const Decimal& d, int places) { return half(d, places).toText(places); }
// A missing amount shows as zero, "0.00" at two places; the grid has no blank for it.
QString money(const Amount& d, int places) { return money(d.value_or(Decimal()), places); }

// The grid's lines below its titles: the detail rows of each client as a set, its total after them, and the grand
// total once. The totals add the amounts as the rows show them, so that a total is the sum of the figures above
// it (a departure on purpose from summing the unrounded values).
TEST(TradeConfirmationGenerated, TheGridsRowsAndTotalsAddUpTheShownFigures) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : confirmationCases(c.session())) {
            COCONF w(c.session());
            setBoxes(w, f);
            w.Show();
            // A refused Show leaves its reason in the messages. Stopping here reports that reason
            // instead of a long list of missing rows.
            ASSERT_TRUE(c.ui().messages.empty()) << c.ui().texts().join("; ").toStdString();
            QStringList ours;
            static const QRegularExpression dated("^\\d\\d-\\d\\d-\\d{4}$");
            const QStringList rows = test::gridRows(w.Grid1);
            // The first six lines are titles. Of each later line the leading cell is dropped and
            // the next fifteen are compared.
            for (qsizetype i = 6; i < rows.size(); ++i) {
                const QStringList cells = rows[i].split('|').mid(1, 15);
                // A detail row is known by a date in its first cell, a total by a symbol cell
                // ending in "Totals". Other lines, such as headings between clients, are passed
                // over.
                if (dated.match(cells[0]).hasMatch() || cells[2].endsWith("Totals")) ours << cells.join('|');
            }
            std::map<QString, std::vector<const ConfLeg*>> byClient;
            // byClient keeps pointers into this vector, so it has to live, unchanged, until the
            // expected lines are built.
            const std::vector<ConfLeg> legs = expectedConfirmation(b, f);
            for (const ConfLeg& e : legs) byClient[e.client->code].push_back(&e);
            QStringList expected;
            Decimal grand[4];
            for (const auto& [code, own] : byClient) {
                Decimal sums[4];
                for (const ConfLeg* e : own) {
                    const Leg& l = *e->leg;
                    // Here "11" reads "OPEN" and other statuses stand as stored. A future's
                    // missing strike shows as 0.0000, since the grid formats it as an amount.
                    expected << QStringList{dmy(l.day),
                                            l.time,
                                            l.contract->symbol,
                                            money(l.strike.isEmpty() ? Amount() : Amount(dec(l.strike)), 4),
                                            l.type,
                                            dmy(l.contract->expiry),
                                            l.status == "11" ? QString("OPEN") : l.status,
                                            shown(e->qty),
                                            money(l.price, 4),
                                            money(e->brok, 2),
                                            money(e->netPrice, 4),
                                            money(e->pvalue, 2),
                                            money(e->svalue, 2),
                                            l.userId,
                                            l.exchange()}
                                    .join('|');
                    sums[0] = sums[0] + e->qty.value_or(Decimal());
                    // Rounded before it is added: two legs of 0.005 each show 0.01 and total 0.02,
                    // where the unrounded sum would show 0.01.
                    sums[1] = sums[1] + half(e->brok.value_or(Decimal()), 2);
                    sums[2] = sums[2] + half(e->pvalue, 2);
                    sums[3] = sums[3] + half(e->svalue, 2);
                }
                // A total uses the columns of the detail rows, with its label in the symbol cell.
                // Price and net price stay empty, as their sum would mean nothing.
                const auto total = [](const QString& label, const Decimal* s) {
                    QStringList cells(15);
                    cells[2] = label;
                    cells[7] = money(s[0], 0);
                    cells[9] = money(s[1], 2);
                    cells[11] = money(s[2], 2);
                    cells[12] = money(s[3], 2);
                    return cells.join('|');
                };
                expected << total("** G Client Totals", sums);
                // Adding the clients' sums, already made of rounded amounts, keeps the grand total
                // equal to the sum of the client totals above it.
                for (int i = 0; i < 4; ++i) grand[i] = grand[i] + sums[i];
            }
            // With no leg at all the grid has no total line either.
            if (!byClient.empty()) {
                QStringList cells(15);
                cells[2] = "* Totals";
                cells[7] = money(grand[0], 0);
                cells[9] = money(grand[1], 2);
                cells[11] = money(grand[2], 2);
                cells[12] = money(grand[3], 2);
                expected << cells.join('|');
            }
            expectSameRows(what + " (grid cells)", seed, expected, ours);
        }
    }
}

// The printed text read back. Under each numeric heading of a client block stands the figure whose last character
// is under the heading's last ("-" for a blank); each leg becomes exchange|client|series|date|figures, each total
// of a client or of a series exchange|client[|series]|figures of the summed headings, each charge
// client|label|amount.
struct Printed {
    QStringList legs{}, clientTotals{}, seriesTotals{}, charges{};
};

struct Design {
    QStringList headings{};
    QList<int> summed{};  // indexes into the headings
    QString clientTotal{};
};

// Reads the text line by line and remembers where it is: the latest exchange, client and contract
// lines name the figures that follow, and the latest heading row says at which columns they end.
// This works because the figures are aligned to the right under their headings.
Printed readPrinted(const QByteArray& text, const Design& d) {
    Printed out;
    QString exchange, client, series;
    std::vector<qsizetype> ends;
    // end is the position just behind the heading. For a heading of five characters starting at 30
    // it is 35, so the figure's last character has to stand at 34, and the walk goes left from
    // there to the next blank.
    const auto figureAt = [](const QString& line, qsizetype end) {
        // A line that stops short of the column has nothing printed there, which means the same as
        // a blank under the heading.
        if (end > line.size() || line[end - 1] == ' ') return QString("-");
        qsizetype start = end;
        while (start > 0 && line[start - 1] != ' ') --start;
        return plain(dec(line.mid(start, end - start)));
    };
    static const QRegularExpression dated("^\\d\\d-\\d\\d-\\d{4} ");
    static const QRegularExpression exchangeAt("Exchange : (\\S+)");
    // The search goes on behind each hit, so "S.Tax TAX1" is taken as a whole and its ending is
    // not counted again as a "TAX1" charge.
    static const QRegularExpression charge(
        "(S\\.Tax TAX1|S\\.Tax Turn\\.|Service Tax|Trans\\. Tax|Stamp Duty|TAX1)\\s+(-?[0-9.]+)");
    for (const QString& line : QString::fromLatin1(text).split("\r\n")) {
        if (const auto m = exchangeAt.match(line); m.hasMatch()) exchange = m.captured(1);
        if (line.startsWith("Client : ")) {
            client = line.mid(9).section(' ', 0, 0);
            // A new client starts without a series, so a leg printed before the next contract line
            // cannot be credited to the previous client's contract.
            series.clear();
        }
        if (line.startsWith("Contract : ")) series = line.mid(11).trimmed();
        // The columns are measured afresh at each heading row, so blocks of different widths are
        // read correctly.
        if (line.startsWith("Date ") && line.contains(d.headings[0])) {
            ends.clear();
            qsizetype from = 0;
            for (const QString& h : d.headings) {
                // Each heading is looked for behind the one before it. Short headings occur inside
                // longer ones, as "Price" does in "Net Price", and a search from the start of the
                // line could settle on the wrong one.
                const qsizetype at = line.indexOf(h, from);
                // A heading that is not found gives -1 and later the figure "?", which no expected
                // line contains, so a lost column fails the test instead of passing as blank.
                ends.push_back(at < 0 ? -1 : at + h.size());
                from = at < 0 ? from : at + h.size();
            }
        }
        // Before the first heading row no column is known, so nothing can be read as a figure.
        if (ends.empty()) continue;
        const auto figures = [&](const QList<int>& which) {
            QStringList t;
            for (int i : which) t << (ends[size_t(i)] < 0 ? QString("?") : figureAt(line, ends[size_t(i)]));
            return t;
        };
        QList<int> every;
        for (int i = 0; i < d.headings.size(); ++i) every << i;
        if (dated.match(line).hasMatch())
            out.legs << (QStringList{exchange, client, series, line.left(10)} + figures(every)).join('|');
        // The label has to open the line, so the design's "Total" does not catch the "Sub Total"
        // lines of the series.
        if (line.startsWith(d.clientTotal + " "))
            out.clientTotals << (QStringList{exchange, client} + figures(d.summed)).join('|');
        if (line.startsWith("Sub Total "))
            out.seriesTotals << (QStringList{exchange, client, series} + figures(d.summed)).join('|');
        // One line may carry several charges, so all matches are taken.
        for (auto m = charge.globalMatch(line); m.hasNext();) {
            const auto hit = m.next();
            out.charges << client + "|" + hit.captured(1) + "|" + plain(dec(hit.captured(2)));
        }
    }
    return out;
}

// One leg as the oracle expects it printed: its keys and its figures under the design's headings.
struct PrintedLeg {
    QString exchange{}, client{}, series{}, date{};
    // The figures are kept as printed text, in the order of the design's headings, with "-" for a
    // blank.
    QStringList figures{};
};

// The legs and, from their figures as printed, the totals of each client and of each series of a client.
Printed expectedPrinted(const std::vector<PrintedLeg>& legs, const Design& d, bool bySeries) {
    // Totals are added up from the printed figures and not from exact values, so the report has to
    // agree with itself to the last digit. The summed headings must hold numbers: a "-" there
    // could not be read back.
    Printed out;
    std::map<QStringList, std::vector<Decimal>> clients, series;
    for (const PrintedLeg& l : legs) {
        out.legs << (QStringList{l.exchange, l.client, l.series, l.date} + l.figures).join('|');
        // The same adding serves both maps. The address of the map tells which one is meant, and
        // the series joins the key for the second alone.
        for (auto* sums : {&clients, &series}) {
            if (sums == &series && !bySeries) continue;
            QStringList key{l.exchange, l.client};
            if (sums == &series) key << l.series;
            auto& s = (*sums)[key];
            // On a key's first leg this fills the sums with zeros; on later legs the size is
            // already right and nothing changes.
            s.resize(size_t(d.summed.size()));
            for (qsizetype i = 0; i < d.summed.size(); ++i) s[size_t(i)] = s[size_t(i)] + dec(l.figures[d.summed[i]]);
        }
    }
    for (auto* sums : {&clients, &series})
        for (const auto& [key, s] : *sums) {
            QStringList t = key;
            for (const Decimal& v : s) t << plain(v);
            (sums == &clients ? out.clientTotals : out.seriesTotals) << t.join('|');
        }
    return out;
}

// The charges are not compared here, because the contract-date layout has none. A test that
// expects them checks them itself.
void expectPrinted(const Printed& ours, const Printed& expected, const QString& what, unsigned seed) {
    expectSameRows(what + " (printed legs)", seed, expected.legs, ours.legs);
    expectSameRows(what + " (client totals)", seed, expected.clientTotals, ours.clientTotals);
    expectSameRows(what + " (series totals)", seed, expected.seriesTotals, ours.seriesTotals);
}

// The series the layouts print and total: the contract, for an option with its strike and type.
QString seriesOf(const Leg& l) {
    return l.contract->option() ? QStringList{l.contract->name, plain(dec(l.strike)), l.type}.join(' ') : l.contract->name;
}

// Printed reports leave a missing amount blank, which readPrinted() gives back as "-"; shown()
// writes "null" for the same value in the SQL comparisons.
QString orDash(const Amount& a) { return a ? plain(*a) : QString("-"); }

// The summed indexes pick both quantities and both values. Price, brokerage and net price are
// printed for each leg but carry no total.
const Design kConfirmationDesign{{"Buy Qty", "Sell Qty", "Price", "Brok.", "Net Price", "Buy Value", "Sell Value"},
                                 {0, 1, 5, 6},
                                 "Client Total"};

// A confirmation's legs as a layout prints them, the values to the paisa (each leg's rounded so before the totals
// add them), and the period's charges of each client once.
std::vector<PrintedLeg> printedLegs(const std::vector<ConfLeg>& legs, const QString& exchange, bool bySeries) {
    std::vector<PrintedLeg> out;
    // The quantities are the bought and sold units, also when the filters ask for lots. Rounding
    // the values here makes the totals add the printed amounts.
    for (const ConfLeg& e : legs)
        out.push_back({exchange, e.client->code, bySeries ? seriesOf(*e.leg) : QString(), dmy(e.leg->day),
                       {plain(*e.buyQty), plain(*e.saleQty), plain(e.leg->price), orDash(e.brok), orDash(e.netPrice),
                        plain(half(e.pvalue, 2)), plain(half(e.svalue, 2))}});
    return out;
}
QStringList printedCharges(const std::vector<ConfLeg>& legs) {
    // Each leg of a client carries the same six sums, so any one of them will do; the map keeps
    // the last and so lists each client once.
    std::map<QString, const ConfLeg*> lastOfClient;
    for (const ConfLeg& e : legs) lastOfClient[e.client->code] = &e;
    QStringList out;
    // In the order of kChargeColumns: the charge at index 2 is STAMP and prints as "Stamp Duty".
    const char* labels[] = {"Service Tax", "Trans. Tax", "Stamp Duty", "S.Tax Turn.", "TAX1", "S.Tax TAX1"};
    for (const auto& [code, e] : lastOfClient)
        for (int i = 0; i < 6; ++i) out << code + "|" + labels[i] + "|" + plain(half(e->charges[i], 2));
    return out;
}

TEST(TradeConfirmationGenerated, BothLayoutsPrintEachLegsFiguresTheTotalsOfWhatTheyPrintAndTheChargesOnce) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : confirmationCases(c.session()))
            for (const auto layout : {reports::ConfLayout::DateContract, reports::ConfLayout::ContractDate}) {
                const bool bySeries = layout == reports::ConfLayout::ContractDate;
                Design d = kConfirmationDesign;
                // The layout by contract closes a client with "Total" instead of "Client Total";
                // with the wrong label no client total would be found at all.
                if (bySeries) d.clientTotal = "Total";
                // The whole path is used, from statement to rows to report to text, so an error in
                // grouping or column width shows here even when the SQL is right.
                const QByteArray text = reports::confirmationText(reports::confirmationReport(
                    reports::confirmationRows(c.session(), reports::GetConfQry(c.session(), f), layout), layout, false));
                const Printed ours = readPrinted(text, d);
                const std::vector<ConfLeg> legs = expectedConfirmation(b, f);
                const QString name = what + (bySeries ? ", by contract and date" : ", by date and contract");
                expectPrinted(ours, expectedPrinted(printedLegs(legs, f.exchange, bySeries), d, bySeries), name, seed);
                expectSameRows(name + " (charges)", seed, printedCharges(legs), ours.charges);
            }
    }
}

// "Make Folder": a file of each client's own confirmation, on a page of its own, its group shown as it goes.
TEST(TradeConfirmationGenerated, TheClientFolderHoldsEachClientsOwnConfirmation) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : confirmationCases(c.session())) {
            // Each case gets an empty folder; files of an earlier case would otherwise count as
            // this one's.
            QTemporaryDir folder;
            QStringList groups;
            const auto layout = reports::ConfLayout::ContractDate;
            const reports::ClientFiles files = reports::writeClientConfirmations(
                reports::confirmationRows(c.session(), reports::GetConfQry(c.session(), f), layout), layout, true,
                folder.path(), [&](const QString& group) { groups << group; });
            Design d = kConfirmationDesign;
            d.clientTotal = "Total";
            Printed ours;
            QStringList names, expectedNames, expectedGroups;
            for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
                names << name;
                QFile file(folder.filePath(name));
                const Printed p = readPrinted(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), d);
                // Codes have no overlap within the file names, so a leg whose client code is
                // missing from the name belongs to someone else. The marked line is added as an
                // extra leg and fails the comparison.
                for (const QString& l : p.legs)
                    if (!name.contains(l.section('|', 1, 1))) ours.legs << "in another's file: " + l;
                ours.legs << p.legs;
                ours.clientTotals << p.clientTotals;
                ours.seriesTotals << p.seriesTotals;
                ours.charges << p.charges;
            }
            const std::vector<ConfLeg> legs = expectedConfirmation(b, f);
            // A set, because a client with many legs gets one file. It is ordered by address,
            // which does no harm as names and groups are compared without regard to order.
            std::set<const Client*> clients;
            for (const ConfLeg& e : legs) clients.insert(e.client);
            for (const Client* k : clients) {
                expectedNames << "TrdConf_" + k->code + ".txt";
                // The progress callback reports a client without a group as "*".
                expectedGroups << (k->group.isEmpty() ? QString("*") : k->group);
            }
            EXPECT_EQ(files.written, expectedNames.size()) << what.toStdString();
            EXPECT_TRUE(files.failed.isEmpty()) << what.toStdString();
            expectSameRows(what + " (files)", seed, expectedNames, names);
            expectSameRows(what + " (groups shown)", seed, expectedGroups, groups);
            expectPrinted(ours, expectedPrinted(printedLegs(legs, f.exchange, true), d, true), what + " (folder)", seed);
            expectSameRows(what + " (folder charges)", seed, printedCharges(legs), ours.charges);
        }
    }
}

// ---- The contract-date confirmation ----

struct ContractDateLeg {
    const Leg* leg = nullptr;
    const Client* client = nullptr;
    // stax is signed: it is negative when tax is paid back to the client or when charged on a
    // negative brokerage.
    Decimal pvalue{}, svalue{}, stax{};
};

// Departures followed: a leg without brokerage is valued at brokerage 0 and taxed 0; the method moves the value
// by the brokerage's size (the firm's paid brokerage is stored negative); "Pay" pays the tax back on that size;
// the rate is the one in force on the trade day; a rupee-converted contract carries its factor; values and tax
// are rounded to the paisa half away from zero.
std::vector<ContractDateLeg> expectedContractDate(const Book& b, const ConfFilters& f) {
    // Takes in more than the confirmation above: a leg with the remark "PS03" stays, and so does
    // one whose contract is not in the master.
    std::vector<ContractDateLeg> out;
    for (const Leg& l : b.legs) {
        const Client* k = b.client(l.client);
        if (!k || !k->settings.contains(l.exchange()) || !inPeriod(l.day, f)) continue;
        // kAllExchanges lifts the exchange test, and each leg then follows the settings its client
        // has on that leg's own exchange.
        if (f.exchange != kAllExchanges && l.exchange() != f.exchange) continue;
        if (!f.clientFrom.isEmpty() && (k->code < f.clientFrom || k->code > f.clientTo)) continue;
        if (f.ignoreBfCf && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
        if (!f.includeCl && (l.status.isEmpty() || l.status == "CL")) continue;
        if (!f.group.isEmpty() && k->group != f.group) continue;
        // This compares against one code, so a run over all exchanges with no clearing code keeps
        // the clearing accounts' legs.
        if (!f.exchangeTrades && !f.clearingCode.isEmpty() && k->code == f.clearingCode) continue;
        const Settings& s = k->settings.at(l.exchange());
        const Decimal v = l.price * l.qty * l.multiplier() * l.factor();
        const Decimal size = l.brok.value_or(Decimal()).abs();
        // The size is taken off or added to the signed amount. A buy worth 200 with brokerage 5
        // gives 195 under "Pay" and 205 under "Charge"; for a sale, at -200, it is the other way
        // round, 205 and 195. Any other method leaves 200.
        const Decimal value =
            half((s.brokerageMethod == "Pay" ? v - size : s.brokerageMethod == "Charge" ? v + size : v).abs(), 2);
        const Exchange& e = b.exchange(l.exchange());
        // On MCX a trade of 3 June is taxed at 10.3 and one of 4 June, the day of the change
        // itself, at 12.36. Exchanges without such a day have one rate throughout.
        const Decimal rate = e.newStaxDate.isValid() && l.day < e.newStaxDate ? e.staxRateOld : e.staxRate;
        // A brokerage of 50 at 12.36 gives 6.18 under "Charge" and -6.18 under "Pay". With -50
        // both give -6.18, since "Charge" follows the sign and "Pay" looks at the size. Other
        // methods are not taxed.
        const Decimal tax = s.staxMethod == "Charge" ? l.brok.value_or(Decimal()) * rate
                            : s.staxMethod == "Pay"  ? -(size * rate)
                                                     : Decimal();
        out.push_back({&l, k, l.qty > Decimal() ? value : Decimal(), l.qty < Decimal() ? value : Decimal(),
                       half(Decimal::divide(tax, dec(100), 12, RoundingMode::HalfAwayFromZero), 2)});
    }
    return out;
}

std::vector<std::pair<QString, ConfFilters>> contractDateCases(const Session& s) {
    const auto with = [](const QString& exchange, const std::function<void(ConfFilters&)>& set) {
        ConfFilters f;
        f.exchange = exchange;
        f.fromDate = dmy(kDay1);
        f.toDate = dmy(kDay3);
        // Carried-forward legs are kept unless a case says otherwise, so their values and tax are
        // checked as well.
        f.ignoreBfCf = false;
        set(f);
        return f;
    };
    return {
        {"MCX, the window's defaults", with("MCX", [](ConfFilters&) {})},
        {"every exchange, every status", with(kAllExchanges,
                                              [](ConfFilters& f) {
                                                  f.includeCl = true;
                                                  // No clearing code is given in this case, so
                                                  // switching the firm's own trades off must change
                                                  // nothing.
                                                  f.exchangeTrades = false;
                                              })},
        {"MCX without the firm's own legs, a group", with("MCX",
                                                          [&](ConfFilters& f) {
                                                              f.exchangeTrades = false;
                                                              f.clearingCode = reports::clearingCodeOf(s, "MCX");
                                                              f.ignoreBfCf = true;
                                                              f.group = "G1";
                                                          })},
        {"DGCX, a client range", with("DGCX",
                                      [](ConfFilters& f) {
                                          f.clientFrom = "C03";
                                          // As text the range runs from C03 over C08 and CM01 to
                                          // DGCM, so it takes in the clearing account of DGCX but
                                          // not C01 and C02.
                                          f.clientTo = "DGCM";
                                      })},
    };
}

TEST(ContractDateConfirmationGenerated, EveryLegsValuesAndServiceTaxFollowTheClientsMethods) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : contractDateCases(c.session())) {
            QStringList expected;
            for (const ContractDateLeg& e : expectedContractDate(b, f)) {
                const Leg& l = *e.leg;
                // The net price is the stored one, not worked out from brokerage as in the
                // confirmation. A leg without a time is expected to read "00:00:00".
                expected << QStringList{QString::number(l.tradeNo), e.client->code, plain(l.qty), plain(l.price),
                                        plain(l.netStored), shown(l.brok), plain(e.pvalue), plain(e.svalue),
                                        plain(e.stax), l.time.isEmpty() ? QString("00:00:00") : l.time}
                                .join('|');
            }
            const reports::ConfStatement q = reports::contractDateStatement(c.session(), f);
            QStringList ours;
            // The joined trade number tells which leg a row came from. The match uses the fields
            // both sides share, and IS NOT DISTINCT FROM lets a NULL brokerage match a NULL one,
            // which "=" would not. Two legs alike in all these fields would match crosswise and
            // give extra rows.
            for (const Row& r : c.db().rows("SELECT Q.*, f.TRADENO FROM (" + q.sql + ") Q JOIN " + c.table("COTRNMAST") +
                                                " f ON f.EXCHANGE = Q.EXCHANGE AND f.CLIENTCODE = Q.CLNT AND"
                                                " f.TRADE_DATE = Q.TRADE_DATE AND f.TRN_QTY = Q.TRN_QTY AND"
                                                " f.TRADEPRICE = Q.TRADEPRICE AND f.NETPRICE = Q.NETPRICE AND"
                                                " f.TRN_BROK IS NOT DISTINCT FROM Q.BROK AND f.SECURITYNAME = Q.CONTRACT",
                                            q.params))
                ours << QStringList{r.text("TRADENO"), r.text("CLNT"), shown(r, "TRN_QTY"), shown(r, "TRADEPRICE"),
                                    shown(r, "NETPRICE"), shown(r, "BROK"), shown(r, "PVALUE"), shown(r, "SVALUE"),
                                    shown(r, "STAX"), r.text("TRADE_TIME")}
                            .join('|');
            expectSameRows(what + " (tradeno|client|qty|price|net|brok|pvalue|svalue|stax|time)", seed, expected, ours);
        }
    }
}

// Quantity is one signed column here, so its total is the net of bought and sold. The values and
// the tax are totalled too.
const Design kContractDateDesign{{"Qty", "Price", "Brok.", "Net Price", "Buy Value", "Sell Value", "S.Tax"},
                                 {0, 4, 5, 6},
                                 "Total"};

std::vector<PrintedLeg> printedLegs(const std::vector<ContractDateLeg>& legs) {
    std::vector<PrintedLeg> out;
    for (const ContractDateLeg& e : legs) {
        const Leg& l = *e.leg;
        // The series is always given, as this layout has a single form grouped by contract.
        out.push_back({l.exchange(), e.client->code, seriesOf(l), dmy(l.day),
                       {plain(l.qty), plain(l.price), orDash(l.brok), plain(l.netStored), plain(e.pvalue),
                        plain(e.svalue), plain(e.stax)}});
    }
    return out;
}

TEST(ContractDateConfirmationGenerated, TheReportPrintsEachLegAndTotalsItsQuantitiesValuesAndTaxPerContractAndClient) {
    const Design& d = kContractDateDesign;
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : contractDateCases(c.session())) {
            const QByteArray text = reports::confirmationText(reports::contractDateConfirmationReport(
                reports::contractDateRows(c.session(), reports::contractDateStatement(c.session(), f)), false));
            const Printed ours = readPrinted(text, d);
            // True asks for totals per series besides those per client.
            expectPrinted(ours, expectedPrinted(printedLegs(expectedContractDate(b, f)), d, true),
                          "contract-date report, " + what, seed);
            EXPECT_TRUE(ours.charges.isEmpty()) << "the contract-date layout prints no bill charges";
        }
    }
}


// ---- The mail runs ----

// The clients a run mails: each who traded in the period and takes mail, chosen by the exchange (none for the
// contract-date run), branch, client range, BF/CF and CL options, contract and group alone. One whose
// confirmation holds no leg under the other filters is not mailed, a departure on purpose from mailing a report
// without trades.
std::vector<const Client*> recipients(const Book& b, const ConfFilters& f, bool everyExchange) {
    // A set, so a client with many matching legs is mailed once.
    std::set<const Client*> out;
    for (const Leg& l : b.legs) {
        const Client* k = b.client(l.client);
        if (!k || k->emailEnabled != "Y" || k->email.isEmpty() || !inPeriod(l.day, f)) continue;
        // The contract-date run looks at trades on all exchanges even when its filters name one. A
        // client who traded elsewhere is then chosen here, and the caller drops it if its own
        // confirmation turns out empty.
        if (!everyExchange && !f.exchange.isEmpty() && l.exchange() != f.exchange) continue;
        if (!f.branch.isEmpty() && k->branch != f.branch) continue;
        if (!f.clientFrom.isEmpty() && (k->code < f.clientFrom || k->code > f.clientTo)) continue;
        if (f.ignoreBfCf && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
        if (!f.includeCl && (l.status.isEmpty() || l.status == "CL")) continue;
        if (!f.contract.isEmpty() && l.contract->name != f.contract) continue;
        if (!f.group.isEmpty() && k->group != f.group) continue;
        out.insert(k);
    }
    return {out.begin(), out.end()};
}

// Works on a copy, so the run's filters stay as they are. It replaces any client range, which
// widens nothing because the clients passed in have already met that range.
ConfFilters ofClient(ConfFilters f, const QString& code) {
    f.clientFrom = f.clientTo = code;
    return f;
}

// Each mail as address|subject|file name, and the figures its attachment prints.
struct Mailed {
    QStringList envelopes{};
    Printed printed{};
};

Mailed readSpool(const QString& folder, const Design& d) {
    Mailed out;
    for (const SpoolMailPort::Spooled& mail : SpoolMailPort::read(folder)) {
        // Only the file name is kept, since the folder is a temporary one that differs on each
        // run.
        out.envelopes << QStringList{mail.address, mail.subject, QFileInfo(mail.attachment).fileName()}.join('|');
        QFile file(mail.attachment);
        // An attachment that cannot be opened reads as empty text, so its legs go missing from the
        // comparison and the test fails.
        const Printed p = readPrinted(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), d);
        out.printed.legs << p.legs;
        out.printed.clientTotals << p.clientTotals;
        out.printed.seriesTotals << p.seriesTotals;
        out.printed.charges << p.charges;
    }
    return out;
}

TEST(ConfirmationMailGenerated, EachClientWhoTradedAndTakesMailGetsItsOwnConfirmation) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : confirmationCases(c.session())) {
            QTemporaryDir spool;
            SpoolMailPort port(spool.path());
            const reports::ConfMailRun run =
                reports::mailConfirmations(c.session(), f, reports::ConfLayout::DateContract, false, port, true);
            QStringList envelopes, charges;
            std::vector<PrintedLeg> legs;
            for (const Client* k : recipients(b, f, false)) {
                // The full filters apply now, symbol, deal range and user id included. A client
                // can have traded in the period and still have no leg left, and then no mail is
                // expected.
                const std::vector<ConfLeg> own = expectedConfirmation(b, ofClient(f, k->code));
                if (own.empty()) continue;
                envelopes << k->email + "|Trade Confirmation|TrdConf_" + k->code + ".txt";
                for (const PrintedLeg& l : printedLegs(own, f.exchange, false)) legs.push_back(l);
                charges << printedCharges(own);
            }
            const Mailed mailed = readSpool(spool.path(), kConfirmationDesign);
            expectSameRows(what + " (mails)", seed, envelopes, mailed.envelopes);
            // The run's own count has to agree with the mails in the spool, so a mail reported but
            // not written is noticed.
            EXPECT_EQ(run.sent, envelopes.size()) << what.toStdString();
            expectPrinted(mailed.printed, expectedPrinted(legs, kConfirmationDesign, false), what + " (mailed)", seed);
            expectSameRows(what + " (mailed charges)", seed, charges, mailed.printed.charges);
        }
    }
}

TEST(ContractDateConfirmationGenerated, TheMailRunSendsEachClientWhoTradedOnAnyExchangeItsOwnConfirmation) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        for (const auto& [what, f] : contractDateCases(c.session())) {
            QTemporaryDir spool;
            SpoolMailPort port(spool.path());
            const reports::ConfMailRun run =
                reports::mailContractDateConfirmations(c.session(), f, false, port, [] { return false; });
            QStringList envelopes;
            std::vector<PrintedLeg> legs;
            // True drops the exchange from the choice of clients; the next lines bring it back
            // through the legs of each client's own confirmation.
            for (const Client* k : recipients(b, f, true)) {
                const std::vector<ContractDateLeg> own = expectedContractDate(b, ofClient(f, k->code));
                if (own.empty()) continue;
                envelopes << k->email + "|Trade Confirmation|TrdConf_" + k->code + ".txt";
                for (const PrintedLeg& l : printedLegs(own)) legs.push_back(l);
            }
            const Mailed mailed = readSpool(spool.path(), kContractDateDesign);
            expectSameRows(what + " (mails)", seed, envelopes, mailed.envelopes);
            EXPECT_EQ(run.sent, envelopes.size()) << what.toStdString();
            expectPrinted(mailed.printed, expectedPrinted(legs, kContractDateDesign, true), what + " (mailed)", seed);
        }
    }
}

// ---- The date-wise view ----

TEST(TradeConfirmationDateWiseGenerated, BoughtSoldAndNetPerClientSymbolExpiryAndDayOverEveryExchange) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        // Three periods: the usual one, the whole book with all statuses, and one client over the
        // last two days. The last starts on the day silver expires, so it tests that boundary.
        const reports::DateWiseFilters cases[] = {
            {.fromDate = dmy(kDay1), .toDate = dmy(kDay3)},
            {.fromDate = dmy(kBefore), .toDate = dmy(kAfter), .ignoreCl = false, .ignoreBfCf = false},
            {.fromDate = dmy(kDay2), .toDate = dmy(kDay3), .client = "C03", .ignoreBfCf = false},
        };
        for (const reports::DateWiseFilters& f : cases) {
            const QDate from = QDate::fromString(f.fromDate, "dd-MM-yyyy"), to = QDate::fromString(f.toDate, "dd-MM-yyyy");
            std::map<QStringList, std::array<Decimal, 3>> groups;
            for (const Leg& l : b.legs) {
                const Client* k = b.client(l.client);
                // A contract that expired before the period starts is left out, but one expiring
                // on the first day stays. Neither client settings nor the contract master play a
                // part in this view.
                if (!k || l.contract->expiry < from || l.day < from || l.day > to) continue;
                if (!f.client.isEmpty() && l.client != f.client) continue;
                if (f.ignoreCl && (l.status.isEmpty() || l.status == "CL")) continue;
                if (f.ignoreBfCf && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
                auto& g = groups[{l.client, l.contract->symbol, k->name, dmy(l.contract->expiry), dmy(l.day)}];
                if (l.qty > Decimal()) g[0] = g[0] + l.qty;
                // Sold quantity stays negative: a buy of 300 and a sale of 100 on one day give
                // 300, -100 and 200.
                if (l.qty < Decimal()) g[1] = g[1] + l.qty;
                g[2] = g[2] + l.qty;
            }
            QStringList expected, ours;
            for (const auto& [key, sums] : groups)
                expected << (key + QStringList{plain(sums[0]), plain(sums[1]), plain(sums[2])}).join('|');
            for (const Row& r : reports::dateWiseRows(c.session(), f))
                ours << QStringList{r.text("CLIENTCODE"), r.text("SYMBOL"), r.text("PAR_NAME"), dmy(r.date("EXPIRYDATE")),
                                    dmy(r.date("TRADE_DATE")), shown(r, "PURQTY"), shown(r, "SALEQTY"), shown(r, "NETQTY")}
                            .join('|');
            expectSameRows("date-wise " + f.fromDate + " to " + f.toDate + " " + f.client, seed, expected, ours);
        }
    }
}

// ---- The open-position file ----

QString fileText(const QString& path) {
    QFile file(path);
    // Troubles come back as text, so the comparison that follows shows the reason.
    if (!file.open(QIODevice::ReadOnly)) return "(no file " + path + ")";
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xff\xfe")) return "(no UTF-16 byte-order mark)";
    // Behind the two bytes of the mark each character takes two bytes, hence the halved length.
    // Reading them in place assumes a little-endian machine, the order that FF FE announces.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Written out so that the expected files do not depend on the locale of the machine. Months count
// from 1, so users subtract one.
const QStringList kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Departures followed: each option series is a position of its own, priced at its own strike and type; the file's
// lines come in a stated order, so they are compared here as a set.
TEST(OpenPositionFileGenerated, EveryOpenPositionIsValuedAtItsClosingPriceHalvesToEven) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        QTemporaryDir dir;
        // The same positions are written twice, with the client's code and with its short name; a
        // client without a short name falls back to its code.
        for (const auto content : {reports::OpenPositionContent::ActualCode, reports::OpenPositionContent::ShortName}) {
            std::map<QStringList, Decimal> net;
            std::map<QStringList, std::pair<Decimal, Decimal>> valuation;  // close, multiplier
            for (const Leg& l : b.legs) {
                const Client* k = b.client(l.client);
                // All legs up to and including kDay3 count, whenever they were made. A contract
                // expiring on kDay3 itself would still be open, while silver, which expired on 4
                // June, is not.
                if (l.exchange() != "MCX" || !k || l.day > kDay3 || l.contract->expiry < kDay3) continue;
                // A leg with status "CL" does count here, as it takes part in what is left open.
                if (l.status.isEmpty() || l.status == "BF" || l.status == "CF") continue;
                const auto close = b.closing.find({l.contract->name, l.strike, l.type});
                // A series without a closing price on the day gets no line; only the put at
                // 61000.5 is in that position.
                if (close == b.closing.end()) continue;
                const QString code = content == reports::OpenPositionContent::ShortName && !k->shortName.isEmpty()
                                         ? k->shortName
                                         : k->code;
                const QStringList key{code, l.contract->symbol, l.contract->name, l.strike, l.type};
                net[key] = net[key] + l.qty;
                valuation[key] = {close->second, l.multiplier()};
            }
            QStringList expected;
            for (const auto& [key, quantity] : net) {
                // A position bought and sold back to zero is closed and has no line.
                if (quantity.isZero()) continue;
                const auto [close, multiplier] = valuation[key];
                // The exchange has to be tested along with the name, because KOTAK lists gold
                // under the same one. The search finds a contract each time, as the key was made
                // from an MCX leg.
                const QDate expiry = std::find_if(b.contracts.begin(), b.contracts.end(), [&](const Contract& k) {
                                         return k.exchange == "MCX" && k.name == key[2];
                                     })->expiry;
                // Rounded once, at the end, with halves going to the even digit: one unit at 1.125
                // and multiplier 1 is worth 1.12, not 1.13.
                const QString value = plain(Decimal::multiply(quantity.abs() * close, multiplier, 2, RoundingMode::HalfEven));
                const bool isLong = quantity > Decimal();
                // A long position fills the buy pair and puts 0 in the sell pair, a short one the
                // reverse. The net quantity keeps its sign.
                expected << QStringList{QString(), key[0], QString(), key[1],
                                        QString("%1-%2-%3").arg(expiry.day(), 2, 10, QChar('0')).arg(kMonthNames[expiry.month() - 1]).arg(expiry.year()),
                                        isLong ? plain(quantity) : "0", isLong ? value : "0",
                                        isLong ? "0" : plain(quantity.abs()), isLong ? "0" : value, plain(quantity),
                                        plain(close)}
                                .join(',');
            }
            // The path is given without an extension; the export adds ".CSV" itself.
            const QString path = dir.filePath(QString("MCX_%1").arg(int(content)));
            const Outcome<QString> done =
                reports::ExportOpenPositions(c.session(), {.exchange = "MCX", .day = kDay3, .path = path, .content = content});
            ASSERT_FALSE(done.refused()) << done.refusal().text.toStdString();
            QStringList lines = fileText(path + ".CSV").split("\r\n");
            // Heading, blank line and the empty piece behind the last line end make three even
            // without positions. Stopping here keeps the takes below from running on an empty
            // list.
            ASSERT_GE(lines.size(), 3);
            EXPECT_EQ(lines.takeFirst(), "TMID,BO CODE,TrdClient,SYMBOL,EXPIRY,BUY,BUY VAL.,SELL,SELL VAL.,NET QTY,CLOSE RATE");
            EXPECT_EQ(lines.takeFirst(), " ");
            EXPECT_EQ(lines.takeLast(), "") << "the last line ends in CR LF";
            expectSameRows(QString("open positions, content %1").arg(int(content)), seed, expected, lines);
        }
        const QString path = dir.filePath("MCX_users");
        ASSERT_FALSE(reports::ExportOpenPositions(c.session(), {.exchange = "MCX", .day = kDay3, .path = path,
                                                               .content = reports::OpenPositionContent::UserIds})
                         .refused());
        QStringList lines = fileText(path + ".CSV").split("\r\n");
        EXPECT_EQ(lines.takeFirst(), "userid,ctclid,clientid ,proclient");
        EXPECT_EQ(lines.takeLast(), "");
        // U3 is missing because its client is no account, and U4 because it belongs to NCDEX.
        expectSameRows("user ids", seed, {"U1,CTA,C01,Client 1", "U2,,C02,Client 2", "U5,CTE,CM01,Clearing MCX"},
                       lines);
    }
}

// ---- The trade files ----

QString upperExpiry(const QDate& d) { return QString("%1%2%3").arg(d.day(), 2, 10, QChar('0')).arg(kMonthNames[d.month() - 1].toUpper()).arg(d.year()); }
QString timeStamp(const Leg& l) {
    // Gives "03 Jun 2024 10:15:00". Without a time the text ends in the blank behind the year, and
    // the file is expected to do the same.
    return QString("%1 %2 %3 %4").arg(l.day.day(), 2, 10, QChar('0')).arg(kMonthNames[l.day.month() - 1]).arg(l.day.year()).arg(l.time);
}

QString expectedTradeLine(const Book& b, const Leg& l) {
    const QString& exchange = l.exchange();
    const QString member = b.exchange(exchange).member;
    // Lots are counted by the contract's own lot, so 100 units are one lot of MCX gold and ten of
    // KOTAK's contract with the same name.
    const Decimal lots = Decimal::divide(l.qty, dec(l.contract->lot), 0, RoundingMode::HalfEven);
    // NCDEX states quantity in units, the others in lots. Side 1 is a purchase; a sale and a leg
    // without quantity both get 2.
    const QString side = (exchange == "NCDEX" ? l.qty : lots) > Decimal() ? "1" : "2";
    const QString quantity = plain((exchange == "NCDEX" ? l.qty : lots).abs());
    const QString ts = timeStamp(l);
    const QString no = QString::number(l.tradeNo), order = QString::number(l.orderNo);
    const Contract& k = *l.contract;
    // An option's strike and type are left empty in this layout. The field behind them joins
    // symbol and month, "GOLDJul" for the July contract.
    if (exchange == "MCX" || exchange == "KOTAK")
        return QStringList{no, "11", "4", k.instrument, k.symbol, upperExpiry(k.expiry), "", "", "",
                           k.symbol + kMonthNames[k.expiry.month() - 1], "1", "RL", "1", l.userId, "0", side, quantity,
                           plain(l.price), "1", l.orgClient, member, "", member, "", ts, ts, order}
            .join(',');
    // This layout does carry strike, type and contract name. Its price always has four decimals,
    // "72500.5000" where the others print "72500.5", and the terminal id closes the line.
    if (exchange == "DGCX")
        return QStringList{no, "11", k.instrument, k.symbol, upperExpiry(k.expiry),
                           l.strike.isEmpty() ? QString() : plain(dec(l.strike)), l.type, k.name, "1", "RL", "1",
                           l.userId, "0", side, quantity, l.price.toText(4), "1", l.orgClient, member, "", member, "",
                           ts, ts, order, l.ctcl}
            .join(',');
    // The member field is the leg's own TMID here and not the exchange's member code as in the
    // other layouts.
    return QStringList{no, "11", k.instrument, k.symbol, upperExpiry(k.expiry), "5", "6", "7", "8", "9", "10",
                       l.userId, "12", side, quantity, plain(l.price), "16", l.orgClient, l.tmid, "19", "20", ts, ts,
                       order}
        .join(',');
}

TEST(TradeFileExportGenerated, EveryTradeIsWrittenInItsExchangesLayoutFieldByField) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestCompany c;
        const Book b = generate(c, seed);
        QTemporaryDir dir;
        const reports::TradeExportRequest cases[] = {
            {.exchange = "MCX", .from = kDay1, .to = kDay3},
            {.exchange = "KOTAK", .from = kBefore, .to = kAfter},
            {.exchange = "DGCX", .from = kDay1, .to = kDay3},
            {.exchange = "NCDEX", .from = kBefore, .to = kDay2},
            {.exchange = "MCX", .from = kBefore, .to = kAfter, .userId = "U2", .group = "G1"},
            {.exchange = "MCX", .from = kDay2, .to = kDay2, .clientCode = " C04 "},
        };
        int n = 0;
        // The request is copied so that each case can get a path of its own; the list itself is
        // constant.
        for (reports::TradeExportRequest request : cases) {
            request.path = dir.filePath(QString("trades%1.csv").arg(++n));
            QStringList expected;
            for (const Leg& l : b.legs) {
                if (l.exchange() != request.exchange || l.day < request.from || l.day > request.to) continue;
                if (l.status.isEmpty() || l.status == "BF" || l.status == "CF" || l.status == "CL") continue;
                // The filter is compared without surrounding blanks, so " C04 " picks C04. One
                // made of blanks alone counts as no filter.
                if (!request.clientCode.trimmed().isEmpty() && l.client != request.clientCode.trimmed()) continue;
                if (!request.userId.isEmpty() && l.userId != request.userId) continue;
                // A trade without a known client has no group, so any group filter leaves it out.
                if (!request.group.isEmpty() && (!b.client(l.client) || b.client(l.client)->group != request.group)) continue;
                // The mirror rows stand under the clearing code; a trade not yet given to a client is the
                // exchange's trade all the same.
                const QString& clearing = b.exchange(request.exchange).clearing;
                // NCDEX and KOTAK have no clearing code, so nothing is dropped there. The first
                // test keeps an empty code from removing the trades without a client.
                if (!clearing.isEmpty() && l.client == clearing) continue;
                expected << expectedTradeLine(b, l);
            }
            const QString what = "trade file of " + request.exchange + " case " + QString::number(n);
            const Outcome<long long> written = reports::ExportTradeFile(c.session(), request);
            // Nothing to write is answered by a refusal, so there is no file to read and the case
            // ends here.
            if (expected.isEmpty()) {
                EXPECT_TRUE(written.refused() && written.refusal().text == "No Trades Found") << what.toStdString();
                continue;
            }
            ASSERT_FALSE(written.refused()) << what.toStdString() << ": " << written.refusal().text.toStdString();
            // The returned number has to be the count of trades written, one line each.
            EXPECT_EQ(written.value(), expected.size()) << what.toStdString();
            QFile file(request.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
            EXPECT_EQ(lines.takeLast(), "") << what.toStdString() << ": the last line ends in CR LF";
            expectSameRows(what, seed, expected, lines);
        }
    }
}

}  // namespace
}  // namespace tarvex
