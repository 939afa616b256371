// The generated MCX days taken through Bill Posting, with an options day that expires and is exercised, and a copy
// of them on NCDEX, then the contract notes of each firm layout as View writes them, one client-day at a time and
// the whole range at once. Every trade line's figures, every total line, every charge,
// the brokerage, the total value and the net of every note are worked out here from the stored trades and bills
// alone, and compared. The generator is seeded: a mismatch names the seed, the note and both figures.

#include "generated_day.h"

#include "billing/post_bills.h"
#include "contract_notes/cont_note.h"
#include "contract_notes/note_command.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "support/decimals.h"
#include "support/seeded_random.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace tarvex::test {
namespace {

using contract_notes::NoteCommand;
using contract_notes::NoteRunResult;
using contract_notes::NoteSelection;

constexpr unsigned kFirmNotesSeed = kGeneratedDaySeed;
using Opt = std::optional<Decimal>;

// ---- The stored day, read plainly -----------------------------------------------------------------------

struct NoteLeg {
    QString client, name, status, orderNo, tradeNo, time;
    bool timeNull = false;
    long long serial = 0;
    QDate day;
    Decimal qty, price, multiplier, factor;
    Opt brok, netPrice;
    bool sell() const { return qty.isNegative(); }
    // The contract's value with the sign of money: a purchase pays. A rupee-converted contract is valued at its
    // currency factor, as its bill values it.
    Decimal value() const { return -(qty * price * multiplier * factor); }
};

QString textOr(const Row& r, const char* column) { return r.isNull(column) ? QString() : r.text(column); }
QString dayKey(const QString& client, const QDate& d) { return client + "|" + d.toString(Qt::ISODate); }

// The rows a note lists: the day's own trades, and an option's exercise and assignment at expiry (their bill's
// charges are on the note). In the order the notes list them: contract, time (none last), then as entered.
std::map<QString, std::vector<NoteLeg>> readLegs(TestCompany& c, const QString& exchange) {
    std::vector<NoteLeg> legs;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COTRNMAST") + " WHERE EXCHANGE = $1"
                                    " AND TRADESTATUS IN ('11', '12', 'EX', 'AS')", {exchange})) {
        NoteLeg l;
        l.client = r.text("CLIENTCODE");
        l.name = r.text("SECURITYNAME");
        l.status = r.text("TRADESTATUS");
        l.orderNo = textOr(r, "ORDERNO");
        l.tradeNo = textOr(r, "TRADENO");
        l.time = textOr(r, "TRADE_TIME");
        l.timeNull = r.isNull("TRADE_TIME");
        l.serial = r.isNull("TRN_SLNO") ? 0 : r.integer("TRN_SLNO");
        l.day = r.date("TRADE_DATE");
        l.qty = r.decimal("TRN_QTY");
        l.price = r.decimal("TRADEPRICE");
        l.multiplier = r.decimal("MULTIPLIER");
        l.factor = decimalOrNull(r, "MULTI1").value_or(Decimal::fromInteger(1));
        l.brok = decimalOrNull(r, "TRN_BROK");
        l.netPrice = decimalOrNull(r, "NETPRICE");
        legs.push_back(l);
    }
    std::sort(legs.begin(), legs.end(), [](const NoteLeg& a, const NoteLeg& b) {
        return std::tuple(a.name, a.timeNull, a.time, a.serial) < std::tuple(b.name, b.timeNull, b.time, b.serial);
    });
    std::map<QString, std::vector<NoteLeg>> byDay;
    for (const NoteLeg& l : legs) byDay[dayKey(l.client, l.day)].push_back(l);
    return byDay;
}

inline constexpr const char* kTaken = "#taken";
inline constexpr const char* kBilledValue = "#billed value";
const QStringList kBillColumns = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "STAX_STAMP",
                                  "TAX1", "STAX_TAX1", "TOTMINBROK", "STAX_TOTMINBROK"};

// A client-day's charges: those of its bills of every type (the daily futures bill, the expiry bill, the option
// bills), since each row the note lists is charged on one of them; of two bills of one type, a fault of the data,
// the first by number.
std::map<QString, std::map<QString, Decimal>> readCharges(TestCompany& c, const QString& exchange) {
    std::map<QString, std::map<QString, Decimal>> charges;
    std::map<QString, QString> firstOfType;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COBILL") + " WHERE EXCHANGE = $1 ORDER BY BILLNO",
                                    {exchange})) {
        const QString key = dayKey(r.text("CLIENTID"), r.date("BDATE"));
        if (firstOfType.count(key + "|" + r.text("BILLTYPE"))) continue;
        firstOfType[key + "|" + r.text("BILLTYPE")] = r.text("BILLNO");
        std::map<QString, Decimal>& sums = charges[key];
        for (const QString& column : kBillColumns) sums[column] += decimalOrNull(r, column.toUtf8().constData()).value_or(Decimal{});
        // What the bill took off the client beyond the brokerage.
        sums[kTaken] += decimalOrNull(r, "GROSSAMT").value_or(Decimal{}) - decimalOrNull(r, "BROK").value_or(Decimal{}) -
                        decimalOrNull(r, "NETAMT").value_or(Decimal{});
        sums[kBilledValue] += decimalOrNull(r, "GROSSAMT").value_or(Decimal{}) - decimalOrNull(r, "BROK").value_or(Decimal{});
    }
    return charges;
}

// ---- What each layout prints ----------------------------------------------------------------------------

enum class Form { Vune, Yuxpel, KtvarnMcx, KtvarnNcdex, Halves, Mdzefort, FelsinNcdex, ZqNcdex, Jov, ZqMcx, Wez, Garno };

// A figure of the charges block: a bill column, or one of the note's own.
inline constexpr const char* kBrokerage = "#brokerage";
inline constexpr const char* kTotalValue = "#total value";
inline constexpr const char* kNet = "#net";

struct LayoutCase {
    const char* producer;
    const char* firm;
    const char* exchange;
    const char* billExchange;
    Form form;
    bool needsSettings;  // only clients with settings on the exchange get a note
    // The bill columns the net takes off, as the layout's own charges block has them.
    QStringList deducted;
    // Label and figure, in the order the block prints them.
    std::vector<std::pair<QString, QString>> charges;
};

const std::vector<std::pair<QString, QString>> kCommonCharges = {
    {"Service Tax", "STAX"},      {"Transaction Tax", "NSETAX"},     {"Brokerage", kBrokerage},
    {"Stax on Trxn. Tax.", "STAX_TURN"}, {"Stamp Duty", "STAMP"},    {"Stax on Stamp Duty", "STAX_STAMP"},
    {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}};
const QStringList kCommonDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};
// The taxes line of JOV and of the forms made from it.
const std::vector<std::pair<QString, QString>> kJovTaxes = {{"Service Tax", "STAX"},
                                                            {"Transaction Tax", "NSETAX"},
                                                            {"Brokerage", kBrokerage},
                                                            {"Stax on Trxn. Tax.", "STAX_TURN"}};
std::vector<std::pair<QString, QString>> withTotals(std::vector<std::pair<QString, QString>> charges) {
    charges.emplace_back("Total Value", kTotalValue);
    charges.emplace_back("Net Payin(-)/Payout (+)", kNet);
    return charges;
}
std::vector<std::pair<QString, QString>> withOtherCharges(const QString& stampTax) {
    std::vector<std::pair<QString, QString>> charges = kJovTaxes;
    charges.emplace_back("Other Charges", "STAMP");
    charges.emplace_back(stampTax, "STAX_STAMP");
    return withTotals(charges);
}
const std::vector<std::pair<QString, QString>> kKtvarnCharges = {
    {"Service Tax", "STAX"},         {"Transaction Tax", "NSETAX"},        {"Brokerage", kBrokerage},
    {"Stax on Trxn. Tax.", "STAX_TURN"}, {"Other Charges", "TAX1"},      {"Stax on Other Charges", "STAX_TAX1"},
    {"Total Value", kTotalValue},    {"Net Payin(-)/Payout (+)", kNet}};

const std::vector<LayoutCase>& layoutCases() {
    static const std::vector<LayoutCase> cases = {
        {"VUNE", "ZOK Commodities", "MCX", "MCX", Form::Vune, false, {"STAX", "NSETAX", "STAMP", "STAX_TURN"},
         {{"Service Tax", "STAX"}, {"Transaction Tax", "NSETAX"}, {"Stamp Duty", "STAMP"},
          {"Stax on Trxn. Tax.", "STAX_TURN"}, {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}}},
        {"YUXPEL", "YUX Commodities", "MCX", "MCX", Form::Yuxpel, false, {"STAX", "NSETAX", "STAMP", "STAX_TURN"},
         {{"Service Tax", "STAX"}, {"Transaction Tax", "NSETAX"}, {"Brokerage", kBrokerage},
          {"Stax on Trxn. Tax.", "STAX_TURN"}, {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}}},
        {"KTVARN_MCX", "K T COMMODITIES", "MCX", "MCX", Form::KtvarnMcx, false, kCommonDeducted, kKtvarnCharges},
        {"KTVARN_NCDEX", "K T COMMODITIES", "NCDEX", "NCDEX", Form::KtvarnNcdex, false, kCommonDeducted,
         kKtvarnCharges},
        {"ZEQ", "ZEQ Commodities", "MCX", "MCX", Form::Halves, false, kCommonDeducted, kCommonCharges},
        {"FELSIN", "FELSIN Commodities", "MCX", "MCX", Form::Halves, true, kCommonDeducted, kCommonCharges},
        {"MDZEFORT", "M D ZEFORT", "MCX", "MCX", Form::Mdzefort, false,
         {"STAX", "NSETAX", "STAMP", "STAX_STAMP", "STAX_TURN", "TAX1"},
         {{"Total Brokerage (Rs) :", kBrokerage}, {"Service Tax (Rs) :", "STAX"},
          {"Transaction Charges (Rs) :", "NSETAX"}, {"Service Tax on Transaction Charges (Rs) :", "STAX_TURN"},
          {"Other Charges (Rs) :", "STAMP"}, {"Service Tax on Other Charges (Rs):", "STAX_STAMP"},
          {"STAMP DUTY(Rs) :", "TAX1"}, {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}}},
        {"FELSIN_NCDEX", "FELSIN Commodities", "NCDEX", "NCDEX", Form::FelsinNcdex, true, kCommonDeducted,
         {{"Service Tax", "STAX"}, {"Transaction Tax", "NSETAX"}, {"Brokerage", kBrokerage},
          {"Stax on Trxn. Tax.", "STAX_TURN"}, {"STAMP DUTY", "STAMP"}, {"Stax on STAMP DUTY", "STAX_STAMP"},
          {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}}},
        // The layouts that View runs whatever the exchange, on the other one.
        {"VUNE", "ZOK Commodities", "NCDEX", "NCDEX", Form::Vune, false, {"STAX", "NSETAX", "STAMP", "STAX_TURN"},
         {{"Service Tax", "STAX"}, {"Transaction Tax", "NSETAX"}, {"Stamp Duty", "STAMP"},
          {"Stax on Trxn. Tax.", "STAX_TURN"}, {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}}},
        {"ZEQ", "ZEQ Commodities", "NCDEX", "NCDEX", Form::Halves, false, kCommonDeducted, kCommonCharges},
        {"ZQ_NCDEX", "ZQ REV Commodities", "NCDEX", "NCDEX", Form::ZqNcdex, false,
         {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1", "TOTMINBROK", "STAX_TOTMINBROK"},
         {{"Service Tax", "STAX"}, {"Transaction Tax", "NSETAX"}, {"Brokerage", kBrokerage},
          {"Stax on Trxn. Tax.", "STAX_TURN"}, {"Processing Chag", "TOTMINBROK"},
          {"S. Tax on Processing Chag", "STAX_TOTMINBROK"}, {"Stamp Duty", "STAMP"},
          {"Stax on Stamp Duty", "STAX_STAMP"}, {"Total Value", kTotalValue}, {"Net Payin(-)/Payout (+)", kNet}}},
        {"JOV", "JOV Commodities", "MCX", "MCX", Form::Jov, false, {"STAX", "NSETAX", "STAMP", "STAX_TURN"},
         withTotals(kJovTaxes)},
        {"ZQ_MCX", "ZQ REV Commodities", "MCX", "MCX", Form::ZqMcx, false,
         {"STAX", "NSETAX", "STAMP", "STAX_STAMP", "STAX_TURN", "TOTMINBROK", "STAX_TOTMINBROK"},
         withTotals({{"Service Tax", "STAX"}, {"Transaction Tax", "NSETAX"}, {"Brokerage", kBrokerage},
                     {"Processing Chrg", "TOTMINBROK"}, {"S Tax on Processing Chrg.", "STAX_TOTMINBROK"},
                     {"Stamp Duty", "STAMP"}, {"Service Tax On Stamp Duty", "STAX_STAMP"},
                     {"Stax on Trxn. Tax.", "STAX_TURN"}})},
        {"WEZ", "TALVOR Traders", "MCX", "MCX", Form::Wez, false,
         {"STAX", "NSETAX", "STAMP", "STAX_STAMP", "STAX_TURN"}, withOtherCharges("Service Tax On Other Charges")},
        {"GARNO", "GARNO Brokers", "MCX", "MCX", Form::Garno, false,
         {"STAX", "NSETAX", "STAMP", "STAX_TURN", "STAX_STAMP"}, withOtherCharges("Stax on Other Charges")},
        {"VOQEL", "VOQ Securities", "MCX", "MCX", Form::Halves, false, kCommonDeducted, kCommonCharges},
    };
    return cases;
}

// Number text: every significant place and no more, "-" in front of a negative; the mask "0.00": two places,
// halves away from zero.
QString plain(const Decimal& d) { return d.toExactText(); }
QString paisa(const Decimal& d) { return d.toText(2); }
// The order number: up to 8 characters whole, a longer one its last 8 (the 8 before the last would hide the
// character that tells two orders of a day apart).
QString orderRule(const QString& o) { return o.size() <= 8 ? o : o.right(8); }

struct Contract {
    Opt qty, priceUnit;
};

// The fields of a trade line in their order, empty ones left out.
QStringList expectedWords(Form form, const NoteLeg& l, const std::map<QString, Contract>& contracts) {
    const Decimal v = l.value();
    const Decimal brok = l.brok.value_or(Decimal{});
    const Decimal amount = v - brok;
    const bool buy = !l.sell();
    QStringList w;
    const auto add = [&w](const QString& s) {
        if (!s.isEmpty()) w << s;
    };
    const QString qty = plain(l.qty.abs());
    const QString price = paisa(l.price.abs()), value = paisa(v.abs()), amt = paisa(amount.abs());
    const QString sideBrok = buy ? paisa(brok) : paisa(brok.abs());
    const auto contractField = [&](const Opt& d) { return d ? plain(*d) : QString(); };
    switch (form) {
        case Form::Vune:
            add(l.orderNo.left(15)), add(l.tradeNo.left(11)), add(l.time);
            w << l.name << qty << plain(l.price) << plain(v) << plain(brok) << plain(amount);
            break;
        case Form::Yuxpel:
            add(l.orderNo.right(16)), add(l.tradeNo.right(6)), add(l.time);
            w << (buy ? l.name : l.name.right(22)) << qty << price << value << sideBrok << amt;
            break;
        case Form::KtvarnMcx:
        case Form::Halves:
            add(orderRule(l.orderNo)), add(l.tradeNo.right(9)), add(l.time);
            if (buy) w << qty << price << value << sideBrok << amt << l.name;
            else w << l.name << qty << price << value << sideBrok << amt;
            break;
        case Form::KtvarnNcdex:
            add(orderRule(l.orderNo)), add(l.tradeNo.right(10)), add(l.time);
            w << qty << (buy ? l.name.left(24) : l.name.right(24)) << price << sideBrok
              << paisa(l.netPrice.value_or(Decimal{}).abs()) << amt;
            break;
        case Form::Mdzefort:
        case Form::Jov:
        case Form::ZqMcx:
        case Form::Wez:
        case Form::Garno: {
            // GARNO keeps a long order number's first 16 characters.
            add(form == Form::Garno && l.orderNo.size() > 8 ? l.orderNo.left(16) : orderRule(l.orderNo));
            add(l.tradeNo.right(9)), add(l.time);
            const QString name = form == Form::ZqMcx || form == Form::Garno ? l.name.left(24)
                                 : form == Form::Wez                       ? l.name.mid(6, 15)
                                                                           : l.name;
            w << name << qty << price << value << sideBrok << amt;
            break;
        }
        case Form::FelsinNcdex:
        case Form::ZqNcdex: {
            add(orderRule(l.orderNo)), add(l.tradeNo.right(9));
            // The trade date as the notes write every date.
            w << l.day.toString("dd-MM-yyyy");
            add(l.time);
            w << l.name << (buy ? "BUY" : "SELL") << qty;
            const auto k = contracts.find(l.name);
            add(k == contracts.end() ? QString() : contractField(k->second.qty));
            w << price << paisa(brok);
            w << (form == Form::FelsinNcdex ? paisa(l.netPrice.value_or(Decimal{}).abs()) : value);
            add(k == contracts.end() ? QString() : contractField(k->second.priceUnit));
            w << amt;
            break;
        }
    }
    return w;
}

// The columns of a trade line's purchase half, where a sale line is blank (the fields before it fit).
std::optional<std::pair<int, int>> buyHalf(Form form) {
    switch (form) {
        case Form::Vune: return std::pair{41, 121};
        case Form::Yuxpel: return std::pair{38, 110};
        case Form::KtvarnMcx:
        case Form::Halves: return std::pair{37, 92};
        case Form::KtvarnNcdex: return std::pair{31, 108};
        case Form::Mdzefort: return std::pair{32, 104};
        // Where the purchase half stands whatever the order field's width (10, 15 or 16).
        case Form::Jov: return std::pair{45, 117};
        case Form::Garno: return std::pair{46, 121};
        case Form::ZqMcx: return std::pair{34, 108};
        case Form::Wez: return std::pair{39, 109};
        default: return std::nullopt;
    }
}

struct ExpectedNote {
    std::vector<std::pair<QStringList, bool>> trades;  // the fields, and whether a purchase
    std::vector<QStringList> totals;                    // the figures after each "Scrip Total"
    std::optional<std::vector<QString>> charges;        // none without a bill
    QString refusal;                                    // a part of the refusal when the note cannot be written
    Decimal noteTakes, billsTook;                       // the charges the net takes off, and the bills took
    Decimal totalValue;
    int legs = 0;
    // The bills' gross less their brokerage, of a client-day whose rows are all on its note.
    std::optional<Decimal> billedValue;
};

struct Running {
    Decimal bq, ba, sq, sa;
    QStringList figures(bool quantityOnly) const {
        if (quantityOnly) return {plain(bq + sq)};
        return {plain(bq), plain(ba), plain(sq), plain(sa)};
    }
};

ExpectedNote expectedNote(const LayoutCase& k, const std::vector<NoteLeg>& legs,
                          const std::optional<std::map<QString, Decimal>>& bill,
                          const std::map<QString, Contract>& contracts) {
    ExpectedNote e;
    for (const NoteLeg& l : legs)
        if (!l.brok) {
            e.refusal = "has no TRN_BROK";
            return e;
        }
    // Each trade's amount and brokerage count as its line prints them: at the paisa where it rounds them.
    const bool atPaisa = k.form != Form::Vune;
    const bool perContract = k.form == Form::Vune || k.form == Form::Yuxpel;
    const bool quantityOnly = k.form == Form::FelsinNcdex || k.form == Form::ZqNcdex;
    Running note, contract;
    Decimal buySigned, sellSigned, brokerage;
    const NoteLeg* previous = nullptr;
    for (const NoteLeg& l : legs) {
        if (perContract && previous && previous->name != l.name) {
            e.totals.push_back(contract.figures(false));
            contract = {};
        }
        previous = &l;
        e.trades.emplace_back(expectedWords(k.form, l, contracts), !l.sell());
        const Decimal amount = atPaisa ? cents(l.value() - *l.brok) : l.value() - *l.brok;
        brokerage += (atPaisa ? cents(*l.brok) : *l.brok).abs();
        for (Running* r : {&note, &contract}) {
            if (l.sell()) {
                r->sq += l.qty.abs();
                r->sa += amount.abs();
            } else {
                r->bq += l.qty.abs();
                r->ba += amount.abs();
            }
        }
        (l.sell() ? sellSigned : buySigned) += amount;
    }
    e.totals.push_back((perContract ? contract : note).figures(quantityOnly));
    if (!bill) return e;
    // The sales' amounts and the purchases' with their signs: a sale whose brokerage passes its value is a pay-in.
    const Decimal totalValue = sellSigned + buySigned;
    e.totalValue = totalValue;
    e.legs = int(legs.size());
    Decimal net = totalValue;
    // The minimum brokerage's top-up and its tax are charged on the bills and so come off every note's net.
    QStringList deducted = k.deducted;
    for (const char* topUp : {"TOTMINBROK", "STAX_TOTMINBROK"})
        if (!deducted.contains(topUp)) deducted << topUp;
    for (const QString& column : deducted) {
        net -= bill->at(column);
        e.noteTakes += bill->at(column);
    }
    // The bills took these and the charges the layout's form leaves out (VUNE's and YUXPEL's TAX1 and its tax, the
    // service tax on stamp duty of most forms): on those the note's net stands apart from its bills.
    e.billsTook = bill->at(kTaken);
    for (const QString& column : kBillColumns)
        if (!deducted.contains(column)) e.billsTook -= bill->at(column);
    std::vector<QString> charges;
    for (const auto& [label, figure] : k.charges) {
        if (figure == kBrokerage) charges.push_back(plain(brokerage));
        else if (figure == kTotalValue) charges.push_back(plain(totalValue));
        else if (figure == kNet) charges.push_back(plain(net));
        else charges.push_back(plain(bill->at(figure)));
    }
    e.charges = charges;
    return e;
}

// ---- What the note prints, read back ---------------------------------------------------------------------

// A field that fills its width stands right against the one before it, so the figures are compared as the line's
// characters without its blanks.
QString unspaced(const QString& line) { return QString(line).remove(QLatin1Char(' ')); }

// Compares one note's text with what it should print; each difference is named with the seed.
void checkNote(const LayoutCase& k, const QString& what, const ExpectedNote& e, const QString& text) {
    // A contract's expiry in its name, which WEZ prints from its seventh character only.
    static const QRegularExpression contractName(QStringLiteral("[0-9]{2}[A-Z]{3}20[0-9]"));
    const QStringList lines = text.split("\r\n");
    std::vector<QString> trades;
    std::vector<QStringList> totals;
    qsizetype lastTotal = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (contractName.match(line).hasMatch()) trades.push_back(line);
        const qsizetype at = line.indexOf("Scrip Total");
        if (at >= 0) {
            totals.push_back({unspaced(line.mid(at + 11))});
            lastTotal = i;
        }
    }
    const std::string name = std::string(k.producer) + " " + what.toStdString() + " (seed " + std::to_string(kFirmNotesSeed) + ")";
    ASSERT_EQ(trades.size(), e.trades.size()) << name << "\n" << text.toStdString();
    for (size_t i = 0; i < trades.size(); ++i) {
        EXPECT_EQ(unspaced(trades[i]), e.trades[i].first.join(QString()))
            << name << ", trade " << i + 1 << ":\n  expected " << e.trades[i].first.join(' ').toStdString()
            << "\n  printed  " << trades[i].simplified().toStdString();
        if (const auto half = buyHalf(k.form)) {
            const bool bought = !trades[i].mid(half->first - 1, half->second - half->first + 1).trimmed().isEmpty();
            EXPECT_EQ(bought, e.trades[i].second) << name << ", trade " << i + 1 << " on the wrong side:\n"
                                                  << trades[i].toStdString();
        }
    }
    ASSERT_EQ(totals.size(), e.totals.size()) << name << "\n" << text.toStdString();
    for (size_t i = 0; i < totals.size(); ++i)
        EXPECT_EQ(totals[i].join(QString()).toStdString(), e.totals[i].join(QString()).toStdString())
            << name << ", total " << i + 1 << ": " << e.totals[i].join(' ').toStdString();
    const QString block = lines.mid(lastTotal + 1).join("\n");
    if (!e.charges) {
        EXPECT_FALSE(block.contains("Net Payin")) << name << ": a note without a bill\n" << block.toStdString();
        return;
    }
    // The net agrees with the day's bills: it takes off the charges they took (those its form has).
    EXPECT_EQ(e.noteTakes.toExactText().toStdString(), e.billsTook.toExactText().toStdString())
        << name << ": the charges the net takes off, and those the bills took";
    // With nothing carried, the total value is what the bills valued the trades at less their brokerage, each
    // line cut to the paisa on the note, each bill's once.
    if (e.billedValue) {
        const Decimal apart = (e.totalValue - *e.billedValue).abs();
        EXPECT_TRUE(apart <= Decimal::fromText("0.005") * Decimal::fromInteger(e.legs))
            << name << ": total value " << e.totalValue.toExactText().toStdString()
            << ", the bills' gross less brokerage " << e.billedValue->toExactText().toStdString();
    }
    static const QRegularExpression figure(QStringLiteral("^\\s*(-?[0-9]+(\\.[0-9]+)?)"));
    qsizetype from = 0;
    for (size_t i = 0; i < k.charges.size(); ++i) {
        const QString& label = k.charges[i].first;
        const qsizetype at = block.indexOf(label, from);
        ASSERT_GE(at, 0) << name << ": no \"" << label.toStdString() << "\"\n" << block.toStdString();
        from = at + label.size();
        const QRegularExpressionMatch m = figure.match(block.mid(from, 40));
        ASSERT_TRUE(m.hasMatch()) << name << ": no figure after \"" << label.toStdString() << "\"";
        EXPECT_EQ(m.captured(1).toStdString(), (*e.charges)[i].toStdString())
            << name << ": \"" << label.toStdString() << "\"";
    }
}

// ---- The day on both exchanges ---------------------------------------------------------------------------

const QString kOption = "OPTCOMGOLD28JUN2024";

// A number of `n` digits, as the exchange's order and trade numbers run up to 20.
QString digits(SeededRandom& g, int n) {
    QString d = QString::number(g.pick(1, 9));
    while (d.size() < n) d += QString::number(g.pick(0, 9));
    return d;
}

// Options on GOLD expiring on the second day, calls and puts of two strikes, traded that day by the generated
// clients at premiums on the half paisa (a few below their brokerage), order and trade numbers of every length, then the day's option bills posted as the
// command does: the positions still open are exercised or assigned at the settlement price of 1050.
void addOptionDay(TestCompany& c) {
    SeededRandom g(kFirmNotesSeed);
    insertRow(c, "COCONTRACTS", {{"CONTNAME", kOption}, {"EXCHANGE", kExchange}, {"MKTLOT", "1"}});
    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kSecondDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"},
                                       {"CLOSPRICE", "1050"}});
    const std::vector<QString> premiums = {"0.005", "12.345", "40", "7.125", "0.5", "99.995", "3.0049", "25.5"};
    const std::vector<QString> brokerages = {"0", "1.005", "2.5", "0.015", "-0.5", "15", "4.2449"};
    for (int i = 1; i <= 11; ++i) {
        const QString code = QString("G%1").arg(i, 2, 10, QChar('0'));
        const int trades = g.pick(0, 4);
        for (int t = 0; t < trades; ++t) {
            const QString qty = QString::number(g.pick(1, 3)) + (g.chance(20) ? ".5" : "");
            addTrade(c, code, "GOLD", g.chance(50) ? qty : "-" + qty, g.among(premiums),
                     {{"INSTRUMENT_TYPE", "OPTCOM"}, {"EXPIRYDATE", kSecondDay}, {"SECURITYNAME", kOption},
                      {"STRIKEPRICE", g.chance(50) ? "1000" : "1100"}, {"OPTIONTYPE", g.chance(50) ? "CE" : "PE"},
                      {"TRADE_DATE", kSecondDay}, {"TRN_BROK", g.among(brokerages)},
                      {"MULTIPLIER", g.chance(50) ? "10" : "1"},
                      {"TRADE_TIME", QString("14:%1:%2").arg(g.pick(0, 59), 2, 10, QChar('0')).arg(t, 2, 10, QChar('0'))},
                      {"TRADENO", digits(g, g.pick(1, 20))}, {"ORDERNO", digits(g, g.pick(1, 20))}},
                     false);
        }
    }
    for (const char* type : {"OPTDLY", "OPTEXP"}) {
        QStringList said;
        ASSERT_EQ(billing::PostBillsCommand(c.session(), {kExchange, "28-06-2024", type, "--proceed-without-bf",
                                                          "--ignore-brokerage-check", "--accept-difference"},
                                            [&](const QString& line) { said << line; }),
                  0)
            << type << said.join("\n").toStdString() << c.ui().texts().join("\n").toStdString();
    }
}

// TAX1 on GOLD with its service tax, and the service tax on stamp duty, for some of the generated clients.
void chargeTax1AndStampTax(TestCompany& c) {
    for (const char* code : {"TAX1AC", "T1MSTAX"}) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TAX1"}, {"NARRATION", "Clearing"},
                                {"CONTROLAC", "TAX1AC"}, {"STAX_CONTROLAC", "T1MSTAX"}, {"ROUNDOFF", "N"},
                                {"ONEXP", "Y"}});
    insertRow(c, "STAXMST", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TAX1AC"}, {"DATEFROM", QDate(2000, 1, 1)},
                             {"DATETO", QDate(2050, 12, 31)}, {"TAXPER", "10"}});
    insertRow(c, "TAXMASTER", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TAX1"}, {"CLIENTCD", "ZZZZZZ"},
                               {"CODETYPE", "CLIENT"}, {"SYMBOL", "GOLD"}, {"TAXPER", "0.013"},
                               {"DATEFROM", QDate(2000, 1, 1)}, {"DATETO", QDate(2050, 12, 31)}});
    // A firm without flags of its own taxes the stamp duty and TAX1 on the transaction charges' tax flag.
    c.db().exec("UPDATE " + c.table("PARTYMST_FIXES") + " SET TAX1APPLIED = 'C', STAXTAX1FLAG = 'Y',"
                " STAXSTAMPFLAG = 'Y', STAXTURNFLAG = 'Y' WHERE EXCHANGE = 'MCX' AND PARTY_CD IN ('G01', 'G02', 'G03', 'G05', 'G07', 'G09')");
}

// Clients whose day squares off, so that each note's total value stands beside its bills': every brokerage and
// service tax method, halves of a paisa in prices and brokerage, the euro pair at its factor, the contract expiring
// that day, sales below their brokerage and a purchase whose negative brokerage passes its cost. The bills' nets
// are rounded to the rupee, the remainder on the processing charge.
void addSquaredClients(TestCompany& c) {
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET NETAMOUNTROUND = 'Y'");
    struct NoteLeg {
        const char* symbol;
        const char* qty;
        const char* price;
        const char* brok;
        const char* multiplier;
    };
    const std::vector<NoteLeg> legs = {
        {"GOLD", "2", "100.005", "0.005", "10"},         {"GOLD", "1", "99.995", "1.2345", "10"},
        {"GOLD", "-3", "101.0049", "0.0049", "10"},      {"DINREUR", "1.5", "90.125", "0.015", "2.5"},
        {"DINREUR", "-1.5", "90.0051", "14.245", "2.5"}, {"GOLD", "-1", "0.5", "20", "10"},
        {"GOLD", "1", "0.5", "-1.005", "10"},            {"SILVER", "2", "200.0025", "7.8751", "1"},
        {"SILVER", "-2", "199.9975", "0.0050", "1"},
    };
    const std::vector<NoteLeg> upsideDown = {{"GOLD", "1", "0.5", "-8", "10"}, {"GOLD", "-1", "0.5", "20", "10"}};
    struct Client {
        const char* code;
        const char* method;
        const char* stax;
        const char* stamp;
        const char* fee;
        const std::vector<NoteLeg>& legs;
    };
    const Client clients[] = {{"F01", "Charge", "Charge", "C", "C", legs},
                              {"F02", "Pay", "Pay", "P", "C", legs},
                              {"F03", "Charge", "Exempt", "N", "P", legs},
                              {"F04", "", "Charge", "C", "N", legs},
                              {"F05", "Charge", "Charge", "C", "C", upsideDown},
                              {"F06", "Ignore", "Charge", "C", "C", legs}};
    int tradeNo = 9000;
    for (const Client& k : clients) {
        insertRow(c, "PARTYMST", {{"PAR_CODE", k.code}, {"PAR_NAME", QString("Client ") + k.code},
                                  {"PAR_ADD1", "1 Main Road"}, {"CONTRACT_TYPE", "Normal"}, {"TOTMINBROK", "N"}});
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", k.code}, {"EXCHANGE", kExchange}, {"BROKERAGEMETHOD", k.method},
                                        {"STAXMETHOD", k.stax}, {"STAMPDUTYAPPLIED", k.stamp},
                                        {"TRANSACTIONFEEAPPLIED", k.fee}, {"TAX1APPLIED", "C"},
                                        {"STAXTURNFLAG", "Y"}});
        for (const NoteLeg& l : k.legs) {
            ++tradeNo;
            Columns more = {{"TRN_BROK", l.brok},
                            {"MULTIPLIER", l.multiplier},
                            {"TRADE_TIME", QString("11:%1:00").arg(tradeNo % 60, 2, 10, QChar('0'))},
                            {"TRADENO", QString::number(tradeNo)},
                            {"ORDERNO", QString::number(tradeNo + 100000)},
                            {"NETPRICE", l.price}};
            if (QString(l.symbol) == "DINREUR") more.emplace_back("MULTI1", "91");
            addTrade(c, k.code, l.symbol, l.qty, l.price, more, false);
        }
    }
}

// ---- The two exchanges ---------------------------------------------------------------------------

// The posted MCX day copied to NCDEX as it stands (the clearing code's rows apart): trades, bills, the clients'
// settings, and the contracts with a quantity and price unit for GOLD alone.
void copyToNcdex(TestCompany& c) {
    Db& db = c.db();
    for (const char* table : {"COTRNMAST", "COBILL", "COCONTRACTS"}) {
        const QString client = QString(table) == "COTRNMAST" ? " AND CLIENTCODE <> 'MCXCM'"
                               : QString(table) == "COBILL" ? " AND CLIENTID <> 'MCXCM'" : QString();
        db.exec("CREATE TEMP TABLE copied AS SELECT * FROM " + c.table(table) + " WHERE EXCHANGE = 'MCX'" + client);
        db.exec("UPDATE copied SET EXCHANGE = 'NCDEX'");
        // The trade book numbers its rows once for every exchange: the copies follow the originals' order.
        if (QString(table) == "COTRNMAST") db.exec("UPDATE copied SET TRN_SLNO = TRN_SLNO + 1000000");
        db.exec("ALTER TABLE copied DROP COLUMN IF EXISTS ROW_ID");
        const QString columns = db.scalarText("SELECT string_agg(attname, ', ' ORDER BY attnum) FROM pg_attribute"
                                              " WHERE attrelid = 'copied'::regclass AND attnum > 0 AND NOT attisdropped");
        db.exec("INSERT INTO " + c.table(table) + " (" + columns + ") SELECT " + columns + " FROM copied");
        db.exec("DROP TABLE copied");
    }
    db.exec("UPDATE " + c.table("COCONTRACTS") + " SET QTY = 100, PRICEUNIT = 10 WHERE EXCHANGE = 'NCDEX'"
            " AND CONTNAME = $1", {contractName("GOLD")});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE) SELECT PARTY_CD, 'NCDEX',"
            " 'S' || PARTY_CD FROM " + c.table("PARTYMST_FIXES") + " f WHERE EXCHANGE = 'MCX' AND NOT EXISTS (SELECT 1"
            " FROM " + c.table("PARTYMST_FIXES") + " n WHERE n.PARTY_CD = f.PARTY_CD AND n.EXCHANGE = 'NCDEX')");
}

std::map<QString, Contract> readContracts(TestCompany& c, const QString& exchange) {
    std::map<QString, Contract> contracts;
    for (const Row& r : c.db().rows("SELECT CONTNAME, QTY, PRICEUNIT FROM " + c.table("COCONTRACTS") +
                                    " WHERE EXCHANGE = $1", {exchange}))
        contracts[r.text("CONTNAME")] = {decimalOrNull(r, "QTY"), decimalOrNull(r, "PRICEUNIT")};
    return contracts;
}

QString reportText() {
    QFile f(reportTextPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll());
}

struct Checked {
    int notes = 0;      // written and compared
    int withBill = 0;   // of them with a charges block
    int noBrokerage = 0;  // refused for a trade without brokerage
    int noSettings = 0;   // refused for a client without settings on the exchange
    int valued = 0;       // of the notes with a bill, those whose total value is set beside the bills'
};

// Each note of the layout's exchange in the register, written alone as View writes one client's day, against
// its trades and bills; then the whole range in one run, which is those notes one after another.
void checkLayout(TestCompany& c, const LayoutCase& k, Checked& checked) {
    Session& s = c.session();
    s.CompanyName = k.firm;
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMPANY = $1", {QString(k.firm)});
    contract_notes::FillContractRegister(s, k.exchange, kDay, kSecondDay);
    const std::map<QString, std::vector<NoteLeg>> legs = readLegs(c, k.exchange);
    const std::map<QString, std::map<QString, Decimal>> charges = readCharges(c, k.billExchange);
    const std::map<QString, Contract> contracts = readContracts(c, k.exchange);
    std::set<QString> settings;
    for (const Row& r : c.db().rows("SELECT PARTY_CD FROM " + c.table("PARTYMST_FIXES") + " WHERE EXCHANGE = $1",
                                    {QString(k.exchange)}))
        settings.insert(r.text(0));
    // The client-days with a position brought forward, carried on or closed out, which the bills value and the notes
    // do not list.
    std::set<QString> carried;
    for (const Row& r : c.db().rows("SELECT DISTINCT CLIENTCODE, TRADE_DATE FROM " + c.table("COTRNMAST") +
                                    " WHERE EXCHANGE = $1 AND TRADESTATUS NOT IN ('11', '12', 'EX', 'AS')",
                                    {QString(k.exchange)}))
        carried.insert(dayKey(r.text(0), r.date(1)));
    const auto run = [&](const NoteSelection& selection) {
        QFile::remove(reportTextPath());
        return contract_notes::RunNotes(s, NoteCommand::View, selection, contract_notes::ChargeMode::None);
    };
    // The condensed codes stand once around a run's whole text.
    const auto body = [](QString text) {
        if (text.startsWith(QChar(15))) text.remove(0, 1);
        if (text.endsWith(QChar(18))) text.chop(1);
        return text;
    };
    std::vector<std::pair<long long, QString>> written;  // by the layout's order of notes
    const bool bySerial = QString(k.producer).startsWith("FELSIN");
    for (const Row& r : c.db().rows("SELECT PARTY_CD, PDATE, CONTNO, CONTSLNO FROM " + c.table("COPARTYCONT") +
                                    " WHERE EXCHANGE = $1 ORDER BY CONTNO", {QString(k.exchange)})) {
        const QString client = r.text(0);
        const QDate day = r.date(1);
        const QString key = dayKey(client, day);
        const QString what = client + " " + day.toString("dd-MM-yyyy") + " note " + r.text(2);
        const auto dayLegs = legs.find(key);
        const auto bill = charges.find(key);
        ExpectedNote e = expectedNote(k, dayLegs == legs.end() ? std::vector<NoteLeg>{} : dayLegs->second,
                                      bill == charges.end() ? std::nullopt : std::optional(bill->second), contracts);
        if (k.needsSettings && !settings.count(client)) e.refusal = "No contract note";
        if (e.charges && !carried.count(key)) e.billedValue = bill->second.at(kBilledValue);
        const NoteRunResult ran = run({.exchange = k.exchange, .from = day, .to = day, .client = client});
        if (!e.refusal.isEmpty()) {
            ASSERT_TRUE(ran.refusal) << k.producer << " " << what.toStdString() << ": written, though expected "
                                     << e.refusal.toStdString() << " (seed " << kFirmNotesSeed << ")";
            EXPECT_TRUE(ran.refusal->text.contains(e.refusal)) << ran.refusal->text.toStdString();
            ++(e.refusal == "No contract note" ? checked.noSettings : checked.noBrokerage);
            continue;
        }
        ASSERT_FALSE(ran.refusal) << k.producer << " " << what.toStdString() << ": " << ran.refusal->text.toStdString();
        ASSERT_EQ(ran.producer.toStdString(), k.producer);
        const QString text = reportText();
        checkNote(k, what, e, text);
        if (::testing::Test::HasFatalFailure()) return;
        written.emplace_back(bySerial ? r.integer(3) : 0, body(text));
        ++checked.notes;
        if (e.charges) ++checked.withBill;
        if (e.billedValue) ++checked.valued;
    }
    if (checked.noBrokerage > 0) return;  // the whole range is refused with them
    std::stable_sort(written.begin(), written.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString all;
    for (const auto& [order, text] : written) all += text;
    const NoteRunResult whole = run({.exchange = k.exchange, .from = kDay, .to = kSecondDay});
    ASSERT_FALSE(whole.refusal) << k.producer << ": " << whole.refusal->text.toStdString();
    EXPECT_TRUE(body(reportText()) == all) << k.producer << ": the whole range is not its notes one after another"
                                           << " (seed " << kFirmNotesSeed << ")";
    // The day-end command writes the notes View wrote.
    const QString viewed = reportText();
    QFile::remove(reportTextPath());
    QStringList said;
    const int code = contract_notes::ContractNotesCommand(
        s, {k.exchange, kDay.toString("dd-MM-yyyy"), kSecondDay.toString("dd-MM-yyyy")}, [](const QString&) {},
        [&said](const QString& line) { said << line; });
    EXPECT_EQ(code, 0) << k.producer << ": " << said.join("\n").toStdString();
    EXPECT_TRUE(reportText() == viewed) << k.producer << ": the command's notes are not View's (seed " << kFirmNotesSeed << ")";
}

TEST(GeneratedFirmNotes, EveryFigureOfEveryNoteIsItsTradesAndItsBills) {
    TestCompany c;
    generateDay(c, [](TestCompany& day) {
        chargeTax1AndStampTax(day);
        addSquaredClients(day);
    });
    if (HasFatalFailure()) return;
    addOptionDay(c);
    if (HasFatalFailure()) return;
    copyToNcdex(c);
    // As posted, a client-day with a trade the posting left without brokerage gets no note: the run says which.
    // Every layout reads the trades alike, so one of them shows it.
    Checked asPosted;
    checkLayout(c, layoutCases().front(), asPosted);
    if (HasFatalFailure()) return;
    EXPECT_GE(asPosted.noBrokerage, 5);
    EXPECT_GE(asPosted.notes, 8);
    // Those trades at no brokerage, as their bills charged them: every note is written.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_BROK = 0 WHERE TRN_BROK IS NULL");
    for (const LayoutCase& k : layoutCases()) {
        Checked checked;
        checkLayout(c, k, checked);
        if (HasFatalFailure()) return;
        EXPECT_EQ(checked.noBrokerage, 0) << k.producer << " " << k.exchange;
        EXPECT_GE(checked.notes, 20) << k.producer << " " << k.exchange;
        EXPECT_GE(checked.withBill, 18) << k.producer;
        EXPECT_GE(checked.valued, 6) << k.producer;
    }
}

}  // namespace
}  // namespace tarvex::test

