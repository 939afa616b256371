// A generated MCX day taken through Bill Posting, then every document that shows its figures: the bill data sets
// of the three bill windows and their exported totals, the bill opened from the ledger, the bill summary grid,
// the design contract note and the paper-note charge. Each figure is worked out here from the stored trades,
// bills and masters alone, and compared. The generator is seeded: a mismatch names the seed, the row and both
// figures.

#include "bill_day.h"
#include "generated_day.h"

#include "billing/bill_summary_window.h"
#include "billing/bills.h"
#include "billing/client_obligation.h"
#include "billing/mtm_summary.h"
#include "billing/client_bill.h"
#include "billing/post_bills.h"
#include "common/master_form_window.h"
#include "contract_notes/cont_note.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/report/report_table.h"
#include "support/decimals.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTime>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>

namespace tarvex::test {
namespace {

constexpr unsigned kBillDocumentsSeed = kGeneratedDaySeed;

// ---- The stored day, read plainly -----------------------------------------------------------------------

Decimal orZero(const std::optional<Decimal>& d) { return d.value_or(Decimal{}); }
QString shown(const std::optional<Decimal>& d) { return d ? d->toExactText() : QStringLiteral("NULL"); }
struct BillLeg {
    QString client, type, symbol, name, status, time, optionType;
    QDate day, expiry;
    Decimal qty, price, multiplier;
    std::optional<Decimal> factor, brok;  // MULTI1, TRN_BROK
    Decimal netPrice;
    // Quantity x price x multiplier, at the currency factor when asked.
    Decimal value(bool atFactor) const {
        Decimal v = qty * price * multiplier;
        return atFactor ? v * factor.value_or(Decimal::fromInteger(1)) : v;
    }
    bool carried() const { return status == "BF" || status == "CF"; }
    bool future() const { return type.startsWith("FUT"); }
    QString contract() const { return type + symbol + expiry.toString("ddMMMyyyy").toUpper(); }
};

struct DocumentBill {
    QString no, client;
    QDate day;
    std::optional<Decimal> brok, gross, net;
    std::map<QString, std::optional<Decimal>> charge;  // by column
};
const QStringList kCharges = {"STAX",       "NSETAX",          "STAMP",   "STAX_TURN", "STAX_STAMP", "TAX1",
                              "STAX_TAX1", "TOTMINBROK", "STAX_TOTMINBROK", "POSTCHRG"};

struct BillClient {
    bool master = false;
    QString name, contractType;
    bool settings = false;
    QString method, staxMethod;  // as stored
};

QString dayKey(const QString& client, const QDate& d) { return client + "|" + d.toString(Qt::ISODate); }

struct BillDay {
    std::vector<BillLeg> legs;
    std::vector<DocumentBill> bills;
    std::map<QString, BillClient> clients;
    std::map<QString, int> lot;  // MKTLOT by contract name
    std::map<QString, Decimal> margin;  // the "MG13" total by client and day, dayKey()
    std::map<QString, QString> noteNo;  // the register's note number by client and day
};

BillDay readDay(TestCompany& c) {
    BillDay d;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COTRNMAST") + " WHERE EXCHANGE = 'MCX'")) {
        BillLeg l;
        l.client = r.text("CLIENTCODE");
        l.type = r.text("INSTRUMENT_TYPE");
        l.symbol = r.text("SYMBOL");
        l.name = r.text("SECURITYNAME");
        l.status = r.text("TRADESTATUS");
        l.time = r.isNull("TRADE_TIME") ? QStringLiteral("NULL") : r.text("TRADE_TIME");
        l.optionType = r.text("OPTIONTYPE");
        l.day = r.date("TRADE_DATE");
        l.expiry = r.date("EXPIRYDATE");
        l.qty = r.decimal("TRN_QTY");
        l.price = r.decimal("TRADEPRICE");
        l.multiplier = r.decimal("MULTIPLIER");
        l.factor = decimalOrNull(r, "MULTI1");
        l.brok = decimalOrNull(r, "TRN_BROK");
        l.netPrice = r.decimal("NETPRICE");
        d.legs.push_back(l);
    }
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COBILL") + " WHERE EXCHANGE = 'MCX'")) {
        DocumentBill b;
        b.no = r.text("BILLNO");
        b.client = r.text("CLIENTID");
        b.day = r.date("BDATE");
        b.brok = decimalOrNull(r, "BROK");
        b.gross = decimalOrNull(r, "GROSSAMT");
        b.net = decimalOrNull(r, "NETAMT");
        for (const QString& k : kCharges) b.charge[k] = decimalOrNull(r, k.toUtf8().constData());
        d.bills.push_back(b);
    }
    for (const Row& r : c.db().rows("SELECT PAR_CODE, PAR_NAME, CONTRACT_TYPE FROM " + c.table("PARTYMST"))) {
        BillClient& k = d.clients[r.text(0)];
        k.master = true;
        k.name = r.text(1);
        k.contractType = r.text(2);
    }
    for (const Row& r : c.db().rows("SELECT PARTY_CD, BROKERAGEMETHOD, STAXMETHOD FROM " + c.table("PARTYMST_FIXES") +
                                    " WHERE EXCHANGE = 'MCX'")) {
        BillClient& k = d.clients[r.text(0)];
        k.settings = true;
        k.method = r.text(1);
        k.staxMethod = r.text(2);
    }
    for (const Row& r : c.db().rows("SELECT CONTNAME, MKTLOT FROM " + c.table("COCONTRACTS") + " WHERE EXCHANGE = 'MCX'"))
        d.lot[r.text(0)] = r.isNull(1) ? 1 : int(r.integer(1));
    for (const Row& r : c.db().rows("SELECT CLIENTCD, WDATE, TOTALMGN FROM " + c.table("FOMARGIN") +
                                    " WHERE EXCHANGE = 'MCX' AND COALESCE(FILETYPE, 'MG13') = 'MG13'"))
        d.margin[dayKey(r.text(0), r.date(1))] += r.decimal(2);
    for (const Row& r : c.db().rows("SELECT PARTY_CD, PDATE, CONTNO FROM " + c.table("COPARTYCONT") +
                                    " WHERE EXCHANGE = 'MCX'"))
        d.noteNo[dayKey(r.text(0), r.date(1))] = r.text(2);
    return d;
}

// A bill's brokerage method as bill posting charged it: a client without one pays the brokerage its net holds.
bool chargesBrokerage(const BillClient& k) {
    const QString m = k.method.isEmpty() ? QStringLiteral("Charge") : k.method;
    return m == "Pay" || m == "Charge";
}

// Two lists of rows compared as multisets; each row missing on one side is named with the seed.
void expectSameRows(const char* what, QStringList expected, QStringList got) {
    expected.sort();
    got.sort();
    if (expected == got) return;
    std::multiset<QString> e(expected.begin(), expected.end()), g(got.begin(), got.end());
    QStringList onlyExpected, onlyGot;
    for (const QString& x : expected)
        if (!g.count(x)) onlyExpected << x;
    for (const QString& x : got)
        if (!e.count(x)) onlyGot << x;
    ADD_FAILURE() << what << " (seed " << kBillDocumentsSeed << "): " << expected.size() << " rows expected, " << got.size()
                  << " shown\n  expected only:\n    " << onlyExpected.mid(0, 12).join("\n    ").toStdString()
                  << "\n  shown only:\n    " << onlyGot.mid(0, 12).join("\n    ").toStdString();
}

QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    const std::optional<Decimal> d = Decimal::parse(v.toString());
    return d ? d->toExactText() : v.toString();
}

class GeneratedBillDay : public ::testing::Test {
protected:
    void SetUp() override {
        generateDay(c);
        if (HasFatalFailure()) return;
        day = readDay(c);
        ASSERT_GT(day.legs.size(), 60u);
        ASSERT_GT(day.bills.size(), 12u);
    }
    TestCompany c;
    BillDay day;
};

// ---- The bill windows' data sets ------------------------------------------------------------------------

struct DataSetCase {
    billing::BillWindow window;
    billing::BillDesign design;
    std::optional<billing::BillKind> kind;
    const char* name;
};

// Which legs a kind of bill takes, and under which number.
bool takes(billing::BillKind kind, const BillLeg& l, const DocumentBill& b) {
    if (!l.future() || l.client != b.client || l.day != b.day) return false;
    if (kind == billing::BillKind::DailyMtm) return l.day != l.expiry && b.no.startsWith("DLYMTM");
    return l.day == l.expiry && (b.no.startsWith("DLYEXP") || b.no.startsWith("MTMEDY"));
}

// One data set row as the figures of the design: the leg, its values and the bill's charges.
QString expectedBillRow(const DataSetCase& k, const BillLeg& l, const DocumentBill& b, const BillClient& cl, int flag,
                        const std::map<QString, Decimal>& margin) {
    const bool expiryWindow = k.window == billing::BillWindow::Expiry;
    const bool format1 = k.design == billing::BillDesign::Format1 && !expiryWindow;
    // The "Default" design of every window values a leg at its currency factor, as
    // the bill's gross took it; "Format-I" prints it unconverted.
    const Decimal v = l.value(!format1);
    // The expiry window adds the brokerage as it stands: a leg without one has no value for Pay and Charge.
    const auto side = [&](bool bought) -> std::optional<Decimal> {
        if (bought ? !(l.qty > Decimal{}) : !l.qty.isNegative()) return Decimal{};
        if (!chargesBrokerage(cl)) return cents(v.abs());
        if (expiryWindow && !l.brok) return std::nullopt;
        // Each line at the paisa it prints (the bill's total is the sum of its lines).
        return cents((v + orZero(l.brok)).abs());
    };
    const std::optional<Decimal> diff = expiryWindow ? l.brok : std::optional<Decimal>(orZero(l.brok).abs());
    const Decimal turnover = l.carried() ? Decimal{} : v.abs();
    const int slno = l.status == "BF" ? 1 : l.status == "CF" ? 3 : 2;
    QStringList cells = {QString::number(flag), b.day.toString("yyyyMMdd") + l.client, b.no, l.contract(),
                         l.status, l.qty.toExactText(), l.price.toExactText(), shown(diff),
                         shown(side(true)), shown(side(false)), turnover.toExactText(), QString::number(slno)};
    for (const QString& charge : kCharges) cells << orZero(b.charge.at(charge)).toExactText();
    const QString key = dayKey(l.client, l.day);
    if (format1) cells << (margin.count(key) ? margin.at(key) : Decimal{}).toExactText();
    cells << shown(b.net);
    return cells.join('|');
}

QString shownBillRow(const DataSetCase& k, const Row& r) {
    const bool expiryWindow = k.window == billing::BillWindow::Expiry;
    const bool format1 = k.design == billing::BillDesign::Format1 && !expiryWindow;
    QStringList cells;
    for (const char* f : {"flag", "gr", "billno", "Contract", "tradestatus", "trn_qty", "tradeprice", "diff",
                          "PVALUE", "SVALUE", "Turnover", "Slno"})
        cells << cell(r.isNull(f) ? QVariant() : QVariant(r.text(f)));
    for (const QString& charge : kCharges) {
        // The windows name two of the charges their own way.
        QString f = charge.toLower();
        if (f == "stax_turn" && format1) f = "stax_nsetax";
        if (f == "stax_tax1" || f == "totminbrok" || f == "stax_totminbrok") f = charge;
        const int at = r.columns().indexOf(f);
        cells << (at < 0 ? QStringLiteral("MISSING ") + f : cell(r.text(at)));
    }
    if (format1) cells << cell(r.text("MG13_Margin"));
    cells << cell(r.isNull(billing::kBillNetField) ? QVariant() : QVariant(r.text(billing::kBillNetField)));
    return cells.join('|');
}

// Each bill's printed totals: "client|billno|purchases|sales|turnover|net" from the figures of its lines.
QStringList expectedBillTotals(const std::vector<QString>& rows) {
    struct Totals {
        Decimal bought, sold, turnover;
        QString net;
    };
    std::map<QString, Totals> bills;
    for (const QString& row : rows) {
        const QStringList f = row.split('|');
        Totals& t = bills[f[1].mid(8) + "|" + f[2]];
        t.bought += Decimal::fromText(f[8] == "NULL" ? "0" : f[8]);
        t.sold += Decimal::fromText(f[9] == "NULL" ? "0" : f[9]);
        t.turnover += Decimal::fromText(f[10]);
        const Decimal net = Decimal::fromText(f.back());
        t.net = net.abs().toText(2) + (net.isZero() ? "" : net.isNegative() ? " Dr" : " Cr");
    }
    QStringList out;
    for (const auto& [bill, t] : bills)
        out << bill.section('|', 0, 0) + "|" + t.bought.toText(2) + "|" + t.sold.toText(2) + "|" +
                   cents(t.turnover).toText(2) + "|" + t.net;
    return out;
}

// The totals report.txt prints for each bill: its client line, its "Total", "Turnover" and "Net Amount" lines.
QStringList printedBillTotals(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {"no file " + path};
    QString client, bought, sold, turnover;
    QStringList out;
    for (const QString& line : QString::fromLatin1(f.readAll()).split("\r\n")) {
        const QString text = QString(line).remove('\f');
        if (text.startsWith("Client    :")) client = text.mid(12, 12).trimmed();
        if (text.startsWith("Total")) {
            bought = text.mid(95, 16).trimmed().remove(',');
            sold = text.mid(112, 16).trimmed().remove(',');
        }
        if (text.startsWith("Turnover")) turnover = text.mid(12, 18).trimmed().remove(',');
        if (text.mid(70).startsWith("Net Amount"))
            out << client + "|" + bought + "|" + sold + "|" + turnover + "|" + text.mid(110).trimmed().remove(',');
    }
    return out;
}

TEST_F(GeneratedBillDay, EveryBillWindowsLinesAndTotalsAreTheLegsAndTheBill) {
    using billing::BillDesign;
    using billing::BillKind;
    using billing::BillWindow;
    const DataSetCase cases[] = {
        {BillWindow::DailyMtm, BillDesign::Default, {}, "Daily MTM Bills, Default"},
        {BillWindow::DailyMtm, BillDesign::Format1, {}, "Daily MTM Bills, Format-I"},
        {BillWindow::Expiry, BillDesign::Default, {}, "Future Expiry Bills"},
        {BillWindow::All, BillDesign::Default, {}, "All Bills, ALL Bills, Default"},
        {BillWindow::All, BillDesign::Format1, {}, "All Bills, ALL Bills, Format-I"},
        {BillWindow::All, BillDesign::Default, BillKind::Expiry, "All Bills, Future Expiry (flag 1)"},
    };
    for (const DataSetCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::pair<BillKind, int>> kinds;
        if (k.window == BillWindow::DailyMtm) kinds = {{BillKind::DailyMtm, 1}};
        if (k.window == BillWindow::Expiry) kinds = {{BillKind::Expiry, 1}};
        if (k.window == BillWindow::All)
            kinds = k.kind ? std::vector<std::pair<BillKind, int>>{{*k.kind, 1}}
                           : std::vector<std::pair<BillKind, int>>{{BillKind::DailyMtm, 1}, {BillKind::Expiry, 2}};
        // The daily windows over both days, the expiry window on its date.
        billing::BillInputs in = dayInputs(k.window, k.design);
        in.kind = k.kind;
        if (k.window != BillWindow::Expiry) in.to = kSecondDay;
        std::vector<QString> expectedRows;
        for (const auto& [kind, flag] : kinds)
            for (const DocumentBill& b : day.bills)
                for (const BillLeg& l : day.legs) {
                    const BillClient& cl = day.clients[l.client];
                    // A leg whose client has no settings row is on no bill; one without a master row still is.
                    if (!takes(kind, l, b) || !cl.settings || b.day < in.from || b.day > in.to) continue;
                    expectedRows.push_back(expectedBillRow(k, l, b, cl, flag, day.margin));
                }
        QStringList got;
        for (const Row& r : billing::ReadBillRows(c.session(), in)) got << shownBillRow(k, r);
        EXPECT_GT(expectedRows.size(), 20u);
        expectSameRows(k.name, QStringList(expectedRows.begin(), expectedRows.end()), got);
        // The text export: each bill's totals are the sums of the lines it prints, and its net the bill's own.
        if (k.window != BillWindow::All || !k.kind) {
            const QString path = billing::comtm_Export(c.session(), in, {}, false);
            const QStringList totals = expectedBillTotals(expectedRows);
            EXPECT_GT(totals.size(), 5);
            expectSameRows(k.name, totals, printedBillTotals(path));
        }
    }
}

// ---- The bill opened from the ledger --------------------------------------------------------------------

TEST_F(GeneratedBillDay, EachBillFromTheLedgerShowsItsLegsSumsAndTheNetItPosted) {
    for (const DocumentBill& b : day.bills) {
        SCOPED_TRACE(b.no.toStdString());
        // The clearing account's bill is opened from the clearing bank's ledger.
        const QString ledgerAccount = b.client == kClearing ? QString(kClearingBank) : b.client;
        const billing::ClientBill shownBill =
            billing::ShowClientBill(c.session(), "MCX", b.day.toString("dd-MM-yyyy"), b.no, ledgerAccount);
        const billing::BillKind kind =
            b.no.startsWith("DLYMTM") ? billing::BillKind::DailyMtm : billing::BillKind::Expiry;
        const BillClient& cl = day.clients[b.client];
        QStringList expectedLines;
        Decimal buyTurn, saleTurn, totalBuy, totalSale;
        for (const BillLeg& l : day.legs) {
            if (!takes(kind, l, b)) continue;
            // The quantity without its sign times the price with its own: a price below zero turns over less.
            const Decimal v = l.value(true);
            const Decimal turned = l.qty.abs() * l.price * l.multiplier * l.factor.value_or(Decimal::fromInteger(1));
            if (l.qty > Decimal{}) {
                if (!l.carried()) buyTurn += turned;
                totalBuy += turned + orZero(l.brok);
            } else if (l.qty.isNegative()) {
                if (!l.carried()) saleTurn += turned;
                totalSale += turned - orZero(l.brok);
            }
            // The grid joins the settings, the contract and the master; the sums read the trade book alone.
            if (!cl.settings || !cl.master || !day.lot.count(l.name)) continue;
            const Decimal withBrok = chargesBrokerage(cl) ? (v + orZero(l.brok)).abs() : v.abs();
            const bool bought = l.qty > Decimal{}, sold = l.qty.isNegative();
            expectedLines << QStringList{l.contract(),
                                         Decimal::divide(l.qty, Decimal::fromInteger(day.lot.at(l.name)), 12,
                                                         RoundingMode::HalfAwayFromZero)
                                             .toExactText(),
                                         l.multiplier.rounded(4, RoundingMode::HalfAwayFromZero).toExactText(),
                                         l.qty.toExactText(),
                                         l.price.toExactText(),
                                         orZero(l.brok).abs().toExactText(),
                                         (bought ? withBrok : Decimal{}).toExactText(),
                                         (sold ? withBrok : Decimal{}).toExactText(),
                                         l.status,
                                         (bought && !l.carried() ? turned : Decimal{}).toExactText(),
                                         (sold && !l.carried() ? turned : Decimal{}).toExactText(),
                                         orZero(b.charge.at("STAX")).toExactText(),
                                         orZero(b.charge.at("POSTCHRG")).toExactText()}
                                 .join('|');
        }
        QStringList gotLines;
        for (const QStringList& line : shownBill.lines)
            gotLines << QStringList{line[0], line[2], line[3], line[4], line[5], line[6], line[7], line[8], line[12],
                                    line[19], line[20], line[10], line[24]}
                            .join('|');
        expectSameRows("the bill's grid", expectedLines, gotLines);
        const auto figure = [&](const char* what, const Decimal& expected, const Decimal& got) {
            EXPECT_EQ(got, expected) << what << " of " << b.no.toStdString() << " (seed " << kBillDocumentsSeed << "): expected "
                                     << expected.toExactText().toStdString() << ", shown "
                                     << got.toExactText().toStdString();
        };
        figure("BUY TUNOVER", buyTurn, shownBill.buyTurn);
        figure("SALE TURNOVER", saleTurn, shownBill.saleTurn);
        figure("Total Buy Value With(BF/CF)", totalBuy, shownBill.totalBuy);
        figure("Total Sale Value With(BF/CF)", totalSale, shownBill.totalSale);
        figure("Net Value(With Brok.)", totalSale - totalBuy, shownBill.netValue());
        figure("Brokerage", orZero(b.brok), shownBill.brok);
        figure("Net Value(WithOut Brok.)", orZero(b.gross), shownBill.grossAmt);
        figure("VAT on Brokerage", orZero(b.charge.at("STAX")), shownBill.stax);
        figure("Trxn Charges", orZero(b.charge.at("NSETAX")), shownBill.nsetax);
        figure("VAT On Trxn. Charges", orZero(b.charge.at("STAX_TURN")), shownBill.staxTurn);
        figure("SCA Fees", orZero(b.charge.at("TAX1")), shownBill.tax1);
        figure("Totminbrok", orZero(b.charge.at("TOTMINBROK")), shownBill.totMinBrok);
        figure("Stax on totminbrok", orZero(b.charge.at("STAX_TOTMINBROK")), shownBill.staxTotMinBrok);
        figure("Postage", orZero(b.charge.at("POSTCHRG")), shownBill.postChrg);
        // The net amount is the bill's gross less its brokerage and charges, the
        // figure its ledger line posted, not the net value's box less the charges.
        Decimal net = orZero(b.gross) - orZero(b.brok);
        for (const QString& k : kCharges) net -= orZero(b.charge.at(k));
        figure("Net Amount", net, shownBill.netAmount());
        // The bill agrees with its ledger line: the client's (the clearing bank's for the clearing account). The
        // bill left by an earlier master has none.
        if (b.client == "G12") continue;
        const QString posted = c.db().scalarText(
            "SELECT string_agg((COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::text, ',') FROM " + c.table("PARTYTRN") +
                " WHERE BILLNO = $1::text AND PARTY_CD = $2::text AND ETAX_CLIENT IS NULL",
            {b.no, ledgerAccount});
        EXPECT_EQ(shownBill.netAmount().toText(2), posted) << b.no.toStdString() << " (seed " << kBillDocumentsSeed << ")";
        EXPECT_EQ(shown(b.net), posted.isEmpty() ? "NULL" : Decimal::fromText(posted).toExactText())
            << b.no.toStdString() << ": NETAMT against its ledger line (seed " << kBillDocumentsSeed << ")";
    }
}

// ---- The bill summary -----------------------------------------------------------------------------------

TEST_F(GeneratedBillDay, TheBillSummaryGridAddsUpTheBillsAndItsTotalLineTheCells) {
    struct Case {
        QDate from, to;
        QRadioButton* fosumm::*option;
        QString prefix;
    };
    // One day lists each bill; a period each client.
    const Case cases[] = {{kDay, kDay, &fosumm::Option2, {}},
                          {kDay, kDay, &fosumm::Option1, "DLYMTM"},
                          {kDay, kDay, &fosumm::Option3, "DLYEXP"},
                          {kSecondDay, kSecondDay, &fosumm::Option2, {}},
                          {kPrevDay, kSecondDay, &fosumm::Option2, {}},
                          {kDay, kSecondDay, &fosumm::Option1, "DLYMTM"}};
    for (const Case& k : cases) {
        SCOPED_TRACE((k.from.toString("dd-MM-yyyy") + " " + k.to.toString("dd-MM-yyyy") + " " + k.prefix).toStdString());
        const bool perBill = k.from == k.to;
        // Per client (and bill for one day): the sums of the bills a client master row names.
        struct Sums {
            std::map<QString, std::optional<Decimal>> column;
            Decimal net;
        };
        std::map<QString, Sums> groups;
        for (const DocumentBill& b : day.bills) {
            if (!day.clients[b.client].master || !b.no.startsWith(k.prefix) || b.day < k.from || b.day > k.to) continue;
            Sums& g = groups[b.client + (perBill ? "|" + b.no : QString())];
            const auto add = [&](const QString& column, const std::optional<Decimal>& d) {
                std::optional<Decimal>& sum = g.column[column];
                if (d) sum = orZero(sum) + *d;
            };
            add("GROSSAMT", b.gross);
            add("BROK", b.brok);
            for (const QString& charge : kCharges) add(charge, b.charge.at(charge));
            g.net += orZero(b.net);
        }
        QStringList expected;
        std::vector<Decimal> totals(9);
        // The exported summary's "Total": each amount column's sum, in the design's columns ("Format- I" takes
        // all the bill charges beside its brokerage as one column, the minimum brokerage and the postage too).
        std::map<QString, Decimal> sums;
        for (auto& [key, g] : groups) {
            for (const auto& [column, d] : g.column) sums[column] += orZero(d);
            (g.net.isNegative() ? sums["DEBIT"] : sums["CREDIT"]) += g.net.abs();
        }
        Decimal charges;
        for (const QString& column : kCharges) charges += sums[column];
        const QStringList defaultTotal = {sums["GROSSAMT"].toText(2), sums["BROK"].toText(2), sums["STAX"].toText(2),
                                          sums["NSETAX"].toText(2), sums["STAX_TURN"].toText(2), sums["STAMP"].toText(2),
                                          sums["STAX_STAMP"].toText(2), sums["TAX1"].toText(2),
                                          sums["STAX_TAX1"].toText(2), sums["DEBIT"].toText(2), sums["CREDIT"].toText(2)};
        const QStringList format1Total = {sums["GROSSAMT"].toText(2), sums["BROK"].toText(2), charges.toText(2),
                                          sums["DEBIT"].toText(2), sums["CREDIT"].toText(2)};
        for (auto& [key, g] : groups) {
            const QString code = key.section('|', 0, 0);
            const auto two = [](const std::optional<Decimal>& d, bool blank) {
                return d ? d->toText(2) : blank ? QString() : QStringLiteral("0.00");
            };
            const QStringList figures = {two(g.column["GROSSAMT"], true),  two(g.column["BROK"], true),
                                         two(g.column["STAX"], true),      two(g.column["NSETAX"], false),
                                         two(g.column["STAX_TURN"], false), two(g.column["TAX1"], false),
                                         two(g.column["STAX_TAX1"], false),
                                         (g.net.isNegative() ? -g.net : Decimal{}).toText(2),
                                         (g.net > Decimal{} ? g.net : Decimal{}).toText(2)};
            for (int i = 0; i < 9; ++i)
                if (!figures[i].isEmpty()) totals[size_t(i)] += Decimal::fromText(figures[i]);
            expected << code + "|" + day.clients[code].name + "|" + figures.join('|');
        }
        fosumm w(c.session());
        w.Text1->setText(k.from.toString("dd-MM-yyyy"));
        w.Text3->setText(k.to.toString("dd-MM-yyyy"));
        w.Combo2->setCurrentText("MCX");
        (w.*k.option)->setChecked(true);
        w.Show();
        QStringList got;
        int row = 3;
        for (; !w.Grid1->text(row, 1).isEmpty(); ++row) {
            QStringList cells = {w.Grid1->text(row, 1), w.Grid1->text(row, 2)};
            for (int col = 5; col <= 13; ++col) cells << w.Grid1->text(row, col);
            got << cells.join('|');
        }
        expectSameRows("the summary's rows", expected, got);
        const int total = w.Grid1->rowCount() - 1;
        ASSERT_EQ(w.Grid1->text(total, 1), "TOTAL : -");
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(w.Grid1->text(total, 5 + i), totals[size_t(i)].rounded(2, RoundingMode::HalfEven).toExactText())
                << "total of column " << 5 + i << " (seed " << kBillDocumentsSeed << ")";
        // The exports of every bill kind, one day and a period.
        if (!k.prefix.isEmpty()) continue;
        for (QRadioButton* fosumm::*design : {&fosumm::Option4, &fosumm::Option5}) {
            (w.*design)->setChecked(true);
            w.Export();
            QFile f(reportTextPath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QStringList printed;
            for (const QString& line : QString::fromLatin1(f.readAll()).split("\r\n"))
                if (line.mid(11).startsWith("Total "))
                    printed = line.mid(41).remove(',').split(' ', Qt::SkipEmptyParts);
            EXPECT_EQ(printed, design == &fosumm::Option4 ? defaultTotal : format1Total) << "seed " << kBillDocumentsSeed;
        }
    }
}

// ---- The design contract note and the paper-note charge --------------------------------------------------

// Each note's "Total" and "Value of" lines and its charges, as report.txt prints them:
// "note|bought|brokerage|buy net|sold|sale net|purchases|sales|the five charges".
QStringList printedNoteTotals(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {"no file " + path};
    const auto at = [](const QString& line, int column, int width) { return line.mid(column, width).trimmed().remove(','); };
    QString note;
    QStringList cells, out;
    for (const QString& line : QString::fromLatin1(f.readAll()).split("\r\n")) {
        const QString text = QString(line).remove('\f');
        if (text.startsWith("Contract Note No.: ")) note = at(text, 19, 25);
        if (text.mid(39).startsWith("Total ") && text.left(39).trimmed().isEmpty())
            cells = {note, at(text, 62, 8), at(text, 84, 12), at(text, 97, 14), at(text, 112, 8), at(text, 134, 14)};
        if (text.mid(39).startsWith("Value of Purchases")) cells << at(text, 97, 14) << at(text, 134, 14);
        const QString caption = at(text, 97, 36);
        if (caption == "Service Tax" || caption == "Transaction Tax" || caption == "Service Tax on Transaction Tax" ||
            caption == "Stamp Duty")
            cells << at(text, 134, 14);
        if (caption == "Service Tax on Stamp Duty") out << (cells << at(text, 134, 14)).join('|');
    }
    return out;
}

TEST_F(GeneratedBillDay, TheContractNoteShowsEachTradeAtItsBillsChargesAndTheChargeIsPostedOnceADay) {
    using namespace contract_notes;
    const NoteSelection selection{.exchange = "MCX", .from = kDay, .to = kSecondDay};
    QString told;
    const NoteRunResult run = RunNotes(c.session(), NoteCommand::View, selection, ChargeMode::Post,
                                       [&](const Outcome<QString>& o) { told = o.refused() ? o.refusal().text : o.value(); });
    ASSERT_FALSE(run.refusal) << run.refusal->text.toStdString();
    ASSERT_TRUE(run.report);
    EXPECT_EQ(told, "Successfully Posted");
    day = readDay(c);  // the register as the run filled it

    // The day's bills of a client taken together (each trade once, the expiry bill's
    // charges with the daily bill's).
    std::map<QString, std::map<QString, std::optional<Decimal>>> charges;
    std::map<QString, Decimal> billBrok;
    for (const DocumentBill& b : day.bills) {
        const QString key = dayKey(b.client, b.day);
        // A charge no bill of the day holds stays empty, as the database's sum leaves it.
        for (const QString k : {"STAX", "NSETAX", "STAX_TURN", "STAMP", "STAX_STAMP"}) {
            std::optional<Decimal>& sum = charges[key][k];
            if (b.charge.at(k)) sum = orZero(sum) + *b.charge.at(k);
        }
        billBrok[key] += orZero(b.brok);
    }
    QStringList expected;
    std::map<QString, Decimal> noteBrok;
    std::map<QString, int> noteTrades;
    // Each note's totals as it prints them: the sums of its lines' figures.
    struct NoteTotals {
        Decimal bought, brok, buyNet, sold, saleNet, buyValue, saleValue;
        QString client;
    };
    std::map<QString, NoteTotals> totals;
    for (const BillLeg& l : day.legs) {
        const BillClient& cl = day.clients[l.client];
        const QString key = dayKey(l.client, l.day);
        if (l.day < selection.from || l.day > selection.to || l.carried() || !cl.master || !cl.settings ||
            !charges.count(key) || !day.noteNo.count(key) || !day.lot.count(l.name))
            continue;
        const bool bought = l.qty > Decimal{}, sold = l.qty.isNegative();
        const bool charged = cl.staxMethod == "Pay" || cl.staxMethod == "Charge";
        // A trade's value carries its currency factor; a net without brokerage is the value itself, multiplier
        // and factor included; the brokerage and the nets in the paisa the note prints.
        // A trade without brokerage is charged none, as its bill counts it.
        const Decimal v = l.value(true);
        const Decimal stored = l.brok.value_or(Decimal{});
        const std::optional<Decimal> brok = cents(stored);
        std::optional<Decimal> net = cents(v), saleNet = cents(-v);
        if (charged) {
            net = cents(v + stored);
            saleNet = cents(-v - stored);
        }
        const auto when = [](bool side, const std::optional<Decimal>& d) {
            return side ? shown(d) : QStringLiteral("0");
        };
        QStringList cells = {l.client, day.noteNo.at(key), l.name, l.time,
                             when(bought, l.qty), when(bought, l.price), when(bought, v), when(bought, brok),
                             when(bought, net), when(sold, -l.qty), when(sold, l.price), when(sold, -v),
                             when(sold, brok), when(sold, saleNet)};
        for (const QString k : {"STAX", "NSETAX", "STAX_TURN", "STAMP", "STAX_STAMP"}) cells << shown(charges[key][k]);
        cells << l.multiplier.toExactText() << shown(brok);
        expected << cells.join('|');
        noteBrok[key] += orZero(brok);
        ++noteTrades[key];
        NoteTotals& n = totals[day.noteNo.at(key)];
        n.client = key;
        n.brok += orZero(brok);
        if (bought) {
            n.bought += l.qty;
            n.buyNet += orZero(net);
            n.buyValue += v;
        }
        if (sold) {
            n.sold -= l.qty;
            n.saleNet += orZero(saleNet);
            n.saleValue -= v;
        }
    }
    const report::ReportTable& t = run.report->table;
    QStringList got;
    for (int i = 0; i < t.rowCount(); ++i) {
        QStringList cells;
        for (const char* column : {"PAR_CODE", "CONTNO", "SECURITYNAME", "TRADE_TIME", "PurQty", "PurPrice", "PurValue",
                                   "PurBrok", "PurNet", "SaleQty", "SalePrice", "SaleValue", "SaleBrok", "SaleNet",
                                   "STAX", "NSETAX", "STAX_TURN", "STAMP", "STAX_STAMP", "MULTIPLIER", "BROKERAGE"})
            cells << cell(t.row(i).at(t.columnIndex(column)));
        got << cells.join('|');
    }
    expectSameRows("the contract note's trades", expected, got);
    // The exported notes: each note's totals, and the charges of its client's bills of the day once.
    const NoteRunResult exported = RunNotes(c.session(), NoteCommand::Export, selection, ChargeMode::None);
    ASSERT_TRUE(exported.reportTextWritten) << exported.message.toStdString();
    QStringList expectedTotals;
    for (const auto& [no, n] : totals) {
        QStringList cells = {no,
                             n.bought.toExactText(),
                             n.brok.toText(2),
                             n.buyNet.toText(2),
                             n.sold.toExactText(),
                             n.saleNet.toText(2),
                             cents(n.buyValue).toText(2),
                             cents(n.saleValue).toText(2)};
        for (const QString k : {"STAX", "NSETAX", "STAX_TURN", "STAMP", "STAX_STAMP"}) {
            const std::optional<Decimal>& d = charges[n.client][k];
            cells << (d ? cents(*d).toText(2) : QString());
        }
        expectedTotals << cells.join('|');
    }
    EXPECT_GT(expectedTotals.size(), 10);
    expectSameRows("the contract notes' totals", expectedTotals, printedNoteTotals(reportTextPath()));
    // The note agrees with its bills: the brokerage it prints is theirs, each trade's own cut within a half paisa.
    for (const auto& [key, brok] : noteBrok) {
        const QString client = key.section('|', 0, 0);
        if (!chargesBrokerage(day.clients[client])) continue;
        EXPECT_LE((brok - billBrok[key]).abs(), Decimal::fromText("0.005") * Decimal::fromInteger(noteTrades[key]))
            << client.toStdString() << ": note " << brok.toExactText().toStdString() << ", bills "
            << billBrok[key].toExactText().toStdString() << " (seed " << kBillDocumentsSeed << ")";
    }

    // The day-trade query of the firm layouts, for each note: the client's own trades of the day (neither carried
    // nor closed out), by contract and time, the value negated (a purchase pays) at the currency factor, the amount
    // less the brokerage, empty where the trade has none.
    for (const auto& [key, no] : day.noteNo) {
        const QString client = key.section('|', 0, 0);
        const QDate date = QDate::fromString(key.section('|', 1), Qt::ISODate);
        QStringList want;
        for (const BillLeg& l : day.legs) {
            if (l.client != client || l.day != date || !(l.status == "11" || l.status == "12")) continue;
            const Decimal v = -l.value(true);
            want << QStringList{l.name, l.time, l.qty.isNegative() ? "SELL" : "BUY", l.qty.abs().toExactText(),
                                l.price.toExactText(), shown(l.brok), v.toExactText(),
                                l.brok ? (v - *l.brok).toExactText() : QStringLiteral("NULL")}
                        .join('|');
        }
        const NoteQuery q = Query(c.session(), "MCX", client, date.toString("dd-MM-yyyy"));
        QStringList rows;
        QString last;
        for (const Row& r : c.db().rows(q.sql, q.params)) {
            QStringList cells;
            for (const char* column : {"SECURITYNAME", "TRADE_TIME", "BUYSALE", "TRNQTY", "TRADEPRICE", "TRN_BROK",
                                       "VALUE", "AMOUNT"})
                cells << cell(r.isNull(column) ? QVariant() : QVariant(r.text(column)));
            const QString order = cells[0] + "|" + cells[1];
            EXPECT_LE(last, order) << "the trades of " << key.toStdString() << " by contract and time";
            last = order;
            rows << cells.join('|');
        }
        expectSameRows("the day-trade query", want, rows);
    }

    // The paper-note charge: once a client-day of the register, for clients of the master with settings whose
    // contract type is "Normal" or empty (blanks trimmed, the case as written).
    QStringList charged;
    for (const auto& [key, no] : day.noteNo) {
        const QString client = key.section('|', 0, 0), date = key.section('|', 1);
        const BillClient& cl = day.clients[client];
        const QString type = cl.contractType.trimmed();
        if (!cl.master || !cl.settings || !(type.isEmpty() || type == "Normal")) continue;
        charged << date + "|" + client + "|" + client + "|Physical Contract Note|12.5|0|";
        charged << date + "|" + client + "|PHYCTL|Physical Contract Note-" + client + "|0|12.5|" + client;
    }
    QStringList posted;
    for (const Row& r : c.db().rows(
             "SELECT to_char(l.WDATE, 'YYYY-MM-DD'), COALESCE(l.ETAX_CLIENT, l.PARTY_CD), l.PARTY_CD, l.NARR, l.DEBIT,"
             " l.CREDIT, l.ETAX_CLIENT, (SELECT count(*) FROM " + c.table("PARTYTRN") + " o WHERE o.CONTROLNO = l.CONTROLNO),"
             " CASE WHEN l.VALUE_DATE = l.WDATE AND l.TR_DATE = l.WDATE AND l.SCRIPCD = 'PhyCnt' AND l.EXCHANGE = 'MCX'"
             " THEN 'true' END FROM " + c.table("PARTYTRN") + " l WHERE l.TRN_TYPE = 'C' AND l.BILLNO = 'Phy.Cont'")) {
        EXPECT_EQ(r.text(7), "2") << "a charge's two rows share one control number";
        EXPECT_EQ(r.text(8), "true");
        posted << QStringList{r.text(0), r.text(1), r.text(2), r.text(3), Decimal::fromText(r.text(4)).toExactText(),
                              Decimal::fromText(r.text(5)).toExactText(), r.text(6)}
                      .join('|');
    }
    expectSameRows("the paper-note charges", charged, posted);
}

// ---- The MTM summary ------------------------------------------------------------------------------------

// The second day's summary against the first: per client and contract, the legs standing at each date valued at
// its closing price (at each leg's currency factor), less their brokerage and its service tax rounded per
// contract; SILVER, expired on the first day, stands only then. A euro pair carried over both dates moves by the
// second day's rate, as its bill brings it forward. The balances are the clients' MCX ledgers as the two postings
// left them.
TEST_F(GeneratedBillDay, TheMtmSummaryIsEachClientsPositionsAtBothDatesAndItsLedger) {
    const QDate d1 = kSecondDay, d0 = kDay;
    std::map<std::pair<QString, QDate>, Decimal> close;
    for (const Row& r : c.db().rows("SELECT CONTNAME, WDATE, CLOSPRICE FROM " + c.table("CODAILYPRICE") +
                                    " WHERE EXCHANGE = 'MCX'"))
        close[{r.text(0), r.date(1)}] = r.decimal(2);
    const Decimal rate = Decimal::fromText(c.db().scalarText(
        "SELECT EURO FROM " + c.table("CONVPRICE") + " WHERE TRDATE = $1::date", {d1}));
    const Decimal staxPer = Decimal::fromText("12.36");
    // Per client and date, per contract and multiplier: the quantity and value at the factor, the brokerage.
    struct Group {
        Decimal qty, value, brok;
        Decimal bareQty, factoredQty;  // a pair standing at both dates
    };
    std::map<QString, std::map<QDate, std::map<QString, Group>>> groups;
    for (const BillLeg& l : day.legs) {
        if (l.carried() || !day.clients[l.client].settings) continue;
        const Decimal m1 = l.factor.value_or(Decimal::fromInteger(1));
        for (const QDate& d : {d1, d0}) {
            if (l.day > d || l.expiry < d) continue;
            Group& g = groups[l.client][d][l.name + "|" + l.multiplier.toExactText()];
            g.qty += l.qty * m1;
            g.value += l.qty * l.price * m1;
            g.brok += orZero(l.brok);
            if (d == d1 && l.symbol == "DINREUR" && l.day <= d0 && l.expiry >= d0) {
                g.bareQty += l.qty;
                g.factoredQty += l.qty * m1;
            }
        }
    }
    std::map<QString, QStringList> expected;
    for (const auto& [client, dates] : groups) {
        std::map<QDate, Decimal> mtm;
        Decimal move;
        for (const auto& [d, contracts] : dates)
            for (const auto& [key, g] : contracts) {
                const QString name = key.section('|', 0, 0);
                const Decimal multiplier = Decimal::fromText(key.section('|', 1));
                const Decimal price = close.count({name, d}) ? close.at({name, d}) : Decimal{};
                const Decimal tax = Decimal::multiply(g.brok, staxPer, 12, RoundingMode::HalfAwayFromZero);
                mtm[d] += (g.qty * price - g.value) * multiplier - g.brok -
                          Decimal::divide(tax, Decimal::fromInteger(100), 2, RoundingMode::HalfAwayFromZero);
                if (d == d1 && !(g.bareQty.isZero() && g.factoredQty.isZero())) {
                    const Decimal p1 = close.count({name, d1}) ? close.at({name, d1}) : Decimal{};
                    const Decimal p0 = close.count({name, d0}) ? close.at({name, d0}) : Decimal{};
                    move += (g.bareQty * rate - g.factoredQty) * (p1 - p0) * multiplier;
                }
            }
        Decimal fin;
        for (const Row& r : c.db().rows("SELECT COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0) FROM " + c.table("PARTYTRN") +
                                        " WHERE PARTY_CD = $1::text AND EXCHANGE = 'MCX'",
                                        {client}))
            fin += r.decimal(0);
        expected[client] = {day.clients[client].name, (mtm[d1] - mtm[d0] + move).toExactText(),
                            mtm[d0].toExactText(), fin.toExactText()};
    }
    QStringList want, got;
    for (const auto& [client, cells] : expected) want << client + "|" + cells.join('|');
    for (const billing::MtmSummaryLine& l : billing::mtmSummary(c.session(), d1, d0)) {
        got << QStringList{l.code, l.name, l.mcxMtm.toExactText(), l.mcxMtm1.toExactText(), l.mcxFin.toExactText()}
                   .join('|');
        // No client trades or keeps margin accounts on NCDEX here.
        EXPECT_TRUE(l.ncdexMtm.isZero() && l.ncdexMtm1.isZero() && l.cash.isZero() && l.cash1.isZero())
            << l.code.toStdString();
    }
    EXPECT_GT(want.size(), 10);
    expectSameRows("the MTM summary", want, got);
}

// ---- The clearing account's day obligation --------------------------------------------------------------

// A day's clearing position file of a few dozen lines, any of whose quantities and values may be empty, parts of a
// lot and values below zero among them; contracts with and without a closing price, one missing from the master;
// lines of the day before.
TEST(GeneratedObligation, EachContractsRowSumsItsLinesFromTheClearingAccountsSide) {
    TestCompany c;
    buildPostingDay(c);
    Generator g;
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET GROUPCLIENT = 'CLG' WHERE PAR_CODE = $1", {QString(kClearing)});
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET COMULTIPLIER = 10 WHERE CONTNAME = $1", {contractName("GOLD")});
    insertRow(c, "COCONTRACTS", {{"CONTNAME", "FUTCOMZINC28JUN2024"}, {"EXCHANGE", kExchange}, {"COMULTIPLIER", "2.5"}});
    struct Contract {
        QString name, symbol;
        QDate expiry;
        std::optional<QString> multiplier;
        std::optional<QString> close;  // on kDay
        bool inMaster = true;
    };
    const std::vector<Contract> contracts = {
        {contractName("GOLD"), "GOLD", expiryOf("GOLD"), "10", "159.7573"},
        {contractName("SILVER"), "SILVER", expiryOf("SILVER"), std::nullopt, "210"},
        {contractName("DINREUR"), "DINREUR", expiryOf("DINREUR"), std::nullopt, "92"},
        {"FUTCOMZINC28JUN2024", "ZINC", QDate(2024, 6, 28), "2.5", std::nullopt},
        {"FUTCOMCOPPER28JUN2024", "COPPER", QDate(2024, 6, 28), std::nullopt, std::nullopt, false},
    };
    struct Line {
        QDate day;
        QString client;
        size_t contract;
        std::map<QString, std::optional<Decimal>> v;
    };
    const QStringList columns = {"BFLONGQTY", "BFSHORTQTY", "BOPEN_QTY", "SOPEN_QTY", "BFLONGVAL",
                                 "BFSHORTVAL", "BOPEN_VAL",  "SOPEN_VAL", "MTMSETT_VAL"};
    std::vector<Line> lines;
    for (int i = 0; i < 60; ++i) {
        Line l;
        l.day = g.pick(6) ? kDay : kPrevDay;
        l.client = QString("P%1").arg(1 + g.pick(5));
        l.contract = size_t(g.pick(int(contracts.size())));
        Columns row = {{"PDATE", l.day}, {"EXCHANGE", kExchange}, {"CLIENTCD", l.client},
                       {"CONTNAME", contracts[l.contract].name}, {"INSTRUMENT_TYPE", "FUTCOM"},
                       {"SYMBOL", contracts[l.contract].symbol}, {"EXPIRY_DATE", contracts[l.contract].expiry}};
        for (const QString& column : columns) {
            std::optional<Decimal> d;
            if (g.pick(6)) {
                const bool quantity = column.endsWith("QTY");
                const QString text = quantity ? QString::number(g.pick(20)) + (g.pick(4) ? "" : ".5")
                                              : (g.pick(5) ? "" : "-") + g.price(1000).left(8);
                d = Decimal::fromText(text).rounded(quantity ? 4 : 2, RoundingMode::HalfAwayFromZero);
            }
            l.v[column] = d;
            row.emplace_back(column, d ? QVariant(d->toExactText()) : QVariant());
        }
        insertRow(c, "POSITION", row);
        lines.push_back(l);
    }
    struct Case {
        QDate closing;
        QString client, group;
    };
    const Case cases[] = {{kDay, {}, {}}, {kDay, "P3", {}}, {kDay, {}, "CLG"}, {kDay, {}, "OTHER"}, {kPrevDay, {}, {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE((k.closing.toString("dd-MM-yyyy") + " client " + k.client + " group " + k.group).toStdString());
        // Per contract: a term of a line counts only when every value it is made of is there.
        struct Sums {
            std::map<QString, std::optional<Decimal>> f;
            void add(const QString& field, const std::optional<Decimal>& d) {
                std::optional<Decimal>& sum = f[field];
                if (d) sum = orZero(sum) + *d;
            }
        };
        std::map<size_t, Sums> rows;
        const auto both = [](const std::optional<Decimal>& a, const std::optional<Decimal>& b) -> std::optional<Decimal> {
            if (!a || !b) return std::nullopt;
            return *a - *b;
        };
        for (const Line& l : lines) {
            if (l.day != kDay || !contracts[l.contract].inMaster) continue;
            if (!k.client.isEmpty() && l.client != k.client) continue;
            if (!k.group.isEmpty() && k.group != "CLG") continue;
            Sums& r = rows[l.contract];
            const auto& v = l.v;
            r.add("BFQTY", both(v.at("BFSHORTQTY"), v.at("BFLONGQTY")));
            r.add("BFVALUE", both(v.at("BFSHORTVAL"), v.at("BFLONGVAL")));
            r.add("BUY_QTY", orZero(v.at("SOPEN_QTY")));
            r.add("BUY_VALUE", v.at("SOPEN_VAL"));
            r.add("SALE_QTY", orZero(v.at("BOPEN_QTY")));
            r.add("SALE_VALUE", v.at("BOPEN_VAL"));
            const std::optional<Decimal> bf = both(v.at("BFSHORTQTY"), v.at("BFLONGQTY"));
            const std::optional<Decimal> day = both(v.at("SOPEN_QTY"), v.at("BOPEN_QTY"));
            r.add("NET_QTY", bf && day ? std::optional<Decimal>(*bf + *day) : std::nullopt);
            const auto sum2 = [&](const char* a, const char* b) -> std::optional<Decimal> {
                if (!v.at(a) || !v.at(b)) return std::nullopt;
                return *v.at(a) + *v.at(b);
            };
            r.add("NET_VALUE", both(sum2("BFSHORTVAL", "SOPEN_VAL"), sum2("BFLONGVAL", "BOPEN_VAL")));
            r.add("NET_PL", -orZero(v.at("MTMSETT_VAL")));
        }
        const QStringList fields = {"BFQTY",     "BFVALUE",  "BUY_QTY", "BUY_VALUE", "SALE_QTY",
                                    "SALE_VALUE", "NET_QTY", "NET_VALUE", "NET_PL"};
        QStringList expected;
        for (auto& [at, r] : rows) {
            const Contract& ct = contracts[at];
            const bool priced = k.closing == kDay && ct.close;
            QStringList cells = {ct.symbol, kClearing, "MCX Clearing", "CLG", priced ? "2024-06-27" : "NULL",
                                 priced ? Decimal::fromText(*ct.close).toExactText() : "0",
                                 ct.multiplier ? Decimal::fromText(*ct.multiplier).toExactText() : "0"};
            for (const QString& f : fields) cells << shown(r.f[f]);
            expected << cells.join('|');
        }
        billing::ObligationRequest request;
        request.exchange = kExchange;
        request.tradeDate = "27-06-2024";
        request.closingDate = k.closing.toString("dd-MM-yyyy");
        request.client = k.client;
        request.group = k.group;
        const report::ReportTable t = billing::ShowObligation(c.session(), request).table;
        QStringList got;
        for (int i = 0; i < t.rowCount(); ++i) {
            const auto at = [&](const char* column) { return t.row(i).at(t.columnIndex(column)); };
            const QVariant wdate = at("WDATE");
            QStringList cells = {at("SECNAME").toString().section('-', 1, 1), at("CLIENTCD").toString(),
                                 at("PAR_NAME").toString(), at("GROUPCLIENT").toString(),
                                 wdate.isNull() ? "NULL" : wdate.toDate().toString(Qt::ISODate), cell(at("CLOSRATE")),
                                 cell(at("MULTIPLIER"))};
            for (const QString& f : fields) cells << cell(at(f.toUtf8().constData()));
            got << cells.join('|');
        }
        if (k.group != "OTHER") {
            EXPECT_GE(expected.size(), 3);
        }
        expectSameRows("the obligation's rows", expected, got);
    }
}

}  // namespace
}  // namespace tarvex::test
