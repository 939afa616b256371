/*
 * Works out a client's position contract by contract, matching purchases and sales first in, first
 * out, and prints it as a fixed-width text report. writeActualReport refuses an empty client, then
 * has actualReportText build the whole text before the file is written. That function lists the
 * contracts with actualContracts and calls NETPOSACT for each, which reads the quantities and the
 * legs and passes them to walkFirstInFirstOut. The walk touches no database, so its arithmetic can
 * be followed on its own. Both statements of NETPOSACT must select the same legs, because the walk
 * compares its running quantity with the separately summed totals.
 */
#include "positions/net_position_actual.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/text_report.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <stdexcept>

namespace tarvex::positions {
namespace {

using Mode = RoundingMode;

// Half to even: at two places 2.345 becomes 2.34 and 2.355 becomes 2.36.
Decimal roundEven(const Decimal& d, int places) { return d.rounded(places, Mode::HalfEven); }
// Each product is rounded to Decimal::kPlaces, so the order in which factors are multiplied can
// change the last digit.
Decimal times(const Decimal& a, const Decimal& b) { return Decimal::multiply(a, b, Decimal::kPlaces, Mode::HalfEven); }

// The quantity-weighted price of the open legs.
struct OpenPart {
    // A size, positive for open sales too; the direction of the position comes from the signed
    // quantity passed to valueOf(). The value beside it is quantity times trade price, without the
    // multiplier.
    Decimal quantity{};
    Decimal value{};
    void add(const Decimal& qty, const Decimal& price) {
        quantity += qty;
        value += times(qty, price);
    }
    Decimal average() const {
        // With nothing open the average is 0, which also avoids a division by zero.
        return quantity.isZero() ? Decimal{} : Decimal::divide(value, quantity, Decimal::kPlaces, Mode::HalfEven);
    }
    // `qty` at the average, divided last: the open legs' own value, not a multiple of a rounded average.
    Decimal valueOf(const Decimal& qty) const {
        // With value 100 over quantity 3, valueOf(3) is 300 / 3 = 100, where 3 times a rounded
        // average of 33.33 would give 99.99. A negative quantity gives a negative value.
        return quantity.isZero() ? Decimal{}
                                 : Decimal::divide(times(qty, value), quantity, Decimal::kPlaces, Mode::HalfEven);
    }
};

// Squares the larger side (bought: `larger` = purchases) against `smaller` in entry order.
void squareLargerSide(const std::vector<ActualLeg>& legs, const Decimal& smaller, bool boughtMore, ActualFigures& f,
                      OpenPart& open) {
    // Example: purchases of 10 and then 5 against sales of 8. The first leg brings the running
    // quantity to 10 and crosses 8, so its value is counted less the excess of 2, and 2 go to the
    // open part. The second leg is open in full, which makes 7 open, the same as 15 - 8.
    Decimal running;
    bool squared = false;
    for (const ActualLeg& l : legs) {
        const Decimal& qty = boughtMore ? l.purQty : l.saleQty;
        Decimal& squaredValue = boughtMore ? f.purchaseValue : f.saleValue;
        running += qty;
        // Legs of the larger side count in full until the smaller side is covered. The crossing
        // leg is also added whole here and has its excess taken off further down.
        if (!squared) squaredValue += boughtMore ? l.purValue : l.saleValue;
        (boughtMore ? f.saleValue : f.purchaseValue) += boughtMore ? l.saleValue : l.purValue;
        // Tested before the flag changes below, so the leg that completes the squared quantity is
        // not added here as open as well.
        if (!qty.isZero() && squared) open.add(qty, l.tradePrice);
        if (running == smaller) {
            squared = true;
        } else if (running > smaller && !squared) {
            // The crossing leg: its excess stays open, taken off at the value's own basis.
            squared = true;
            // The excess leaves the squared value at net price times multiplier, the basis on
            // which the leg's value was built, but enters the open part at its trade price.
            const Decimal excess = running - smaller;
            squaredValue -= times(excess, times(l.netPrice, l.multiplier));
            open.add(excess, l.tradePrice);
        }
        f.serviceTax += l.stax;
    }
}

// Builds the condition that picks the period's legs. Both dates are used in either mode, so
// neither is bound without a use in the statement.
QString periodFilter(SqlParams& p, const ActualOptions& o) {
    const QString from = p.shared("from", o.dateFrom, "date"), to = p.shared("to", o.dateTo, "date");
    // An empty status fails the status tests.
    const QString statuses = " AND t.TRADESTATUS NOT IN ('BF', 'CF')";
    // A date range looks at trade dates only and keeps the "CL" legs. As on a date, the contract
    // must not have expired before the from date, trades count up to the to date, and "CL" legs
    // are left out.
    if (o.dateRange) return "t.TRADE_DATE BETWEEN " + from + " AND " + to + statuses;
    return "t.EXPIRYDATE >= " + from + " AND t.TRADE_DATE <= " + to + " AND t.TRADESTATUS <> 'CL'" + statuses;
}

QString clientLegs(SqlParams& p, const ActualOptions& o) {
    return "t.EXCHANGE = " + p.shared("exchange", o.exchange, "text") + " AND t.CLIENTCODE = " +
           p.shared("client", o.client, "text");
}

// Reads column i by position, with a database null taken as 0.
Decimal decimalOr0(const Row& r, int i) { return r.isNull(i) ? Decimal{} : Decimal::fromText(r.text(i)); }

}  // namespace

// The totals come from the caller and are not checked against the legs. There are three cases:
// equal sides square completely, a side of 0 leaves every leg open, and otherwise the larger side
// is split by squareLargerSide.
ActualFigures walkFirstInFirstOut(const std::vector<ActualLeg>& legs, const Decimal& bought, const Decimal& sold) {
    ActualFigures f;
    if (!legs.empty()) {
        // Closing rate and multiplier are taken from the first leg for the whole contract. Without
        // legs they stay at 0 and 1.
        f.closingRate = legs.front().closeRate;
        f.multiplier = legs.front().multiplier;
    }
    f.soldQty = sold;
    OpenPart open;
    // This also covers a contract with nothing bought or sold. Balance and average rate keep their
    // zeros.
    if (bought == sold) {
        for (const ActualLeg& l : legs) {
            f.purchaseValue += l.purValue;
            f.saleValue += l.saleValue;
            f.serviceTax += l.stax;
        }
        f.squaredQty = bought;
        return f;
    }
    const bool boughtMore = bought > sold;
    const Decimal& smaller = boughtMore ? sold : bought;
    if (smaller.isZero()) {
        // One side only: nothing squares, every leg is open.
        f.balanceQty = boughtMore ? bought : -sold;
        for (const ActualLeg& l : legs) {
            // One of the two quantities is 0 on each leg, so the sum is the leg's size whichever
            // side it is on.
            open.add(l.purQty + l.saleQty, l.tradePrice);
            f.serviceTax += l.stax;
        }
    } else {
        squareLargerSide(legs, smaller, boughtMore, f, open);
        f.balanceQty = bought - sold;
    }
    f.squaredQty = smaller;
    f.averageRate = open.average();
    // Carries the sign of the balance. A sale of 5 at 100 with multiplier 1 gives -500; at a
    // closing rate of 90 the report then works out -450 + 500 = 50 profit.
    f.balanceValue = times(open.valueOf(f.balanceQty), f.multiplier);
    return f;
}

ActualFigures NETPOSACT(Session& s, const ActualOptions& o, const QString& contract) {
    // Each statement binds its own values: a value bound and not used is refused by the server.
    SqlParams qp, p;
    const auto legsOf = [&](SqlParams& params) {
        return clientLegs(params, o) + " AND t.SECURITYNAME = " + params.shared("contract", contract, "text");
    };
    const auto firstBfOf = [&](SqlParams& params) {
        return "t.TRADESTATUS = 'BF' AND t.TRADE_DATE = " + params.shared("from", o.dateFrom, "date");
    };
    // The legs' own quantities, without the joins of the walk's rows.
    QString quantities = "SELECT COALESCE(sum(t.TRN_QTY) FILTER (WHERE t.TRN_QTY > 0), 0),"
                         " COALESCE(-sum(t.TRN_QTY) FILTER (WHERE t.TRN_QTY < 0), 0) FROM " +
                         s.table("COTRNMAST") + " t WHERE " + legsOf(qp) + " AND ((" + periodFilter(qp, o) + ")";
    // The "BF" value is bound only when the option is on. The enclosing brackets keep this OR from
    // escaping the client and contract conditions.
    if (o.firstBf) quantities += " OR (" + firstBfOf(qp) + ")";
    quantities += ")";
    const QString legsOfClient = legsOf(p);
    const QString period = periodFilter(p, o);
    // Built even when the option is off; it uses just the from date, which the period condition
    // above already needs.
    const QString firstBf = firstBfOf(p);

    const auto rowsOf = [&](bool brought) {
        // The column order is a contract with the reading loop, which takes values by index 0 to
        // 7, and with the sort on the ninth column. Brought-forward rows give 0 and an empty
        // method in place of brokerage and STAXMETHOD, so they carry no service tax. The lateral
        // join picks the exchange's parameter row with the highest ROW_ID, and its limit of one
        // row keeps a leg from being repeated.
        return "SELECT t.TRN_QTY, t.TRADEPRICE, t.NETPRICE, t.MULTIPLIER, COALESCE(cp.CLOSPRICE, 0), " +
               QString(brought ? "0, ''" : "COALESCE(t.TRN_BROK, 0), fx.STAXMETHOD") +
               ", CASE WHEN t.TRADE_DATE > a.NEWSTAXDATE THEN a.STAXPER ELSE a.STAXPER_OLD END, t.TRN_SLNO FROM " +
               s.table("COTRNMAST") + " t JOIN LATERAL (SELECT * FROM " + s.table("PARA") +
               " x WHERE x.EXCHANGE = t.EXCHANGE ORDER BY x.ROW_ID DESC LIMIT 1) a ON true" +
               (brought ? QString() : " JOIN " + OneClientSettingsRows(s, "STAXMETHOD") +
                                          " fx ON fx.PARTY_CD = t.CLIENTCODE AND fx.EXCHANGE = t.EXCHANGE") +
               // The contract's price of the day; strike and option type keep the strikes of a name apart.
               " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON cp.EXCHANGE = t.EXCHANGE AND cp.CONTNAME ="
               " t.SECURITYNAME AND " + SameSeriesSql("cp", "t") + " AND cp.WDATE = " +
               p.shared("closing", o.closingDate, "date") + " WHERE " + legsOfClient + " AND " +
               (brought ? firstBf : period);
    };
    QString rowsSql = rowsOf(false);
    // No leg can come from both halves: the period leaves "BF" out and this half takes nothing
    // else, so UNION ALL repeats none.
    if (o.firstBf) rowsSql += " UNION ALL " + rowsOf(true);
    // Sorts the combined rows by TRN_SLNO. The walk depends on this order, since it decides which
    // legs are squared and which stay open.
    rowsSql += " ORDER BY 9";

    const std::optional<Row> q = s.con3.firstRow(quantities, qp.values());
    const Decimal bought = q ? decimalOr0(*q, 0) : Decimal{}, sold = q ? decimalOr0(*q, 1) : Decimal{};
    std::vector<ActualLeg> legs;
    for (const Row& r : s.con3.rows(rowsSql, p.values())) {
        ActualLeg l;
        const Decimal qty = decimalOr0(r, 0), multiplier = decimalOr0(r, 3);
        l.tradePrice = decimalOr0(r, 1);
        l.netPrice = decimalOr0(r, 2);
        l.multiplier = multiplier;
        l.closeRate = decimalOr0(r, 4);
        const Decimal value = times(qty, times(l.netPrice, multiplier));
        // Sales are turned positive here, as the walk expects. A quantity of 0 falls into the
        // other branch and adds no quantity or value.
        if (qty > Decimal{}) {
            l.purQty = qty;
            l.purValue = value;
        } else {
            l.saleQty = -qty;
            l.saleValue = -value;
        }
        const QString method = r.text(6);
        const Decimal brok = decimalOr0(r, 5);
        // What the firm pays a "Pay" client the brokerage run stores negative: its size, so it is not turned round.
        const Decimal signedBrok = method == "Charge" ? brok : method == "Pay" ? -brok.abs() : Decimal{};
        // The rate is a percentage: brokerage of 200 at 10 gives 20 for "Charge" and -20 for
        // "Pay". Any other method gives 0.
        l.stax = Decimal::divide(times(signedBrok, decimalOr0(r, 7)), Decimal::fromInteger(100), Decimal::kPlaces,
                                 Mode::HalfEven);
        legs.push_back(l);
    }
    return walkFirstInFirstOut(legs, bought, sold);
}

QStringList actualContracts(Session& s, const ActualOptions& o) {
    SqlParams p;
    const QString from = p.shared("from", o.dateFrom, "date"), to = p.shared("to", o.dateTo, "date");
    const QString base = "SELECT t.SECURITYNAME FROM " + s.table("COTRNMAST") + " t WHERE " + clientLegs(p, o);
    // "CL" legs name their contracts here, though the walk leaves them out as on a date.
    QString sql = base + " AND " +
                  (o.dateRange ? "t.TRADE_DATE BETWEEN " + from + " AND " + to
                               : "t.EXPIRYDATE >= " + from + " AND t.TRADE_DATE <= " + to) +
                  " AND t.TRADESTATUS NOT IN ('BF', 'CF')";
    // This half takes legs of every status on the from date, so a contract may be listed whose
    // figures all come out as 0. The DISTINCT below and the UNION keep each name to one line.
    if (o.firstBf) sql += " UNION SELECT t.SECURITYNAME FROM " + s.table("COTRNMAST") + " t WHERE " +
                          clientLegs(p, o) + " AND t.TRADE_DATE = " + from;
    QStringList names;
    for (const Row& r : s.con3.rows("SELECT DISTINCT SECURITYNAME FROM (" + sql + ") c ORDER BY 1", p.values()))
        names << r.text(0);
    return names;
}

QByteArray actualReportText(Session& s, const ActualOptions& o, const QDate& today) {
    const auto blanks = [](int n) { return QString(n, ' '); };
    const QString rule(117, '-');
    const QString name = GetPartyName(s, o.client);
    const QString prefix = CompanyPrefix(s, s.con3);
    const QString period = o.dateRange ? "From " + dateText(o.dateFrom) + " To " + dateText(o.dateTo) + blanks(10) +
                                             "Print Date:" + dateText(today)
                                       : "As on Date :" + dateText(o.dateFrom);
    TextReport report(0);
    report.addLine();
    report.addLine();
    report.addLine(blanks(41) + "Client Net Position On Actual Basis" + blanks(45));
    report.addLine(prefix + blanks(13) + "For Client: " + o.client + "(" + name + blanks(44));
    report.addLine(blanks(41) + period + blanks(45));
    report.addLine(rule);
    report.addLine("Contract                   Squared   Purchase    Sale       Actual Balance    Balance   Avgerage "
                   "  Closing    Profit/");
    report.addLine("                             Qty      Value      Value       P/L      Qty      Value      Rate    "
                   "  Rate       Loss");
    report.addLine(rule);

    Decimal purchaseTotal, saleTotal, actualTotal, exposureTotal, profitTotal, staxTotal;
    for (QString contract : actualContracts(s, o)) {
        const ActualFigures f = NETPOSACT(s, o, contract);
        const Decimal purchase = roundEven(f.purchaseValue, 2), sale = roundEven(f.saleValue, 2);
        // The multiplier is in the balance value, so the line's profit and the total agree.
        const Decimal profit = roundEven(times(times(f.balanceQty, f.closingRate), f.multiplier) - f.balanceValue, 2);
        // Rounded from the unrounded difference, so it can differ from the two printed values in
        // the last digit: 10.006 - 5.004 prints 5.00 beside 10.01 and 5.00.
        const Decimal actual = roundEven(f.saleValue - f.purchaseValue, 2);
        const auto whole = [](const Decimal& d) { return roundEven(d, 0).toInteger(); };
        report.addLine(LeftAlignText(contract, 25) + RightAlignNum(whole(f.squaredQty), 6) +
                       RightAlignAmount(purchase, 10) + RightAlignAmount(sale, 10) + RightAlignAmount(actual, 10) +
                       RightAlignNum(whole(f.balanceQty), 6) + RightAlignAmount(roundEven(f.balanceValue, 2), 10) +
                       RightAlignAmount(roundEven(f.averageRate, 2), 9) +
                       RightAlignAmount(roundEven(f.closingRate, 2), 9) + RightAlignAmount(profit, 10));
        // The totals add the lines as printed: rounding each running total half to even would move a half paisa
        // by the total's own last digit.
        purchaseTotal += purchase;
        saleTotal += sale;
        actualTotal += actual;
        // Exposure counts the size of the balance, so a net sale adds to it: 10 at 50 in one
        // contract and -4 at 50 in another give 700.
        exposureTotal += roundEven(times(f.closingRate, f.balanceQty.isNegative() ? -f.balanceQty : f.balanceQty), 2);
        profitTotal += profit;
        // Summed unrounded and rounded once after the loop, as no contract line prints it.
        staxTotal += f.serviceTax;
    }
    const auto amount = [](const Decimal& d) { return standardNumberText(d); };
    const Decimal stax = roundEven(staxTotal, 2);
    report.addLine(rule);
    report.addLine();
    report.addLine("Purchase Value" + blanks(2) + amount(purchaseTotal) + blanks(3) + "Sale Value" + blanks(2) +
                   amount(saleTotal) + blanks(2) + "Actual P/L" + blanks(1) + amount(actualTotal) + blanks(3) +
                   "Exposure" + blanks(3) + amount(exposureTotal) + blanks(5) + "Profit/Loss" + blanks(2) +
                   amount(profitTotal));
    // A negative tax total, which "Pay" clients can have, raises the net amount.
    report.addLine(blanks(67) + "S.Tax" + blanks(3) + amount(stax) + blanks(15) + "Net Amount" + blanks(2) +
                   amount(actualTotal + profitTotal - stax));
    report.addLine();
    report.addLine(rule);
    return report.bytes();
}

Outcome<QString> writeActualReport(Session& s, const ActualOptions& o, const QDate& today) {
    if (o.client.isEmpty()) return Refusal{"Client Code is Missing!", "Validate", MsgIcon::Information, "Text1"};
    // The text is complete before the file is touched, so a database error on the way leaves an
    // earlier report in place.
    const QByteArray text = actualReportText(s, o, today);
    const QString path = reportTextPath();
    QString error;
    if (!writeFileAtomically(path, text, &error)) throw std::runtime_error(error.toStdString());
    return path;
}

}  // namespace tarvex::positions
