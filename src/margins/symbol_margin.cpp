/*
 * Works out what one lot of each symbol costs in margin, mostly in one SQL statement that joins
 * risk parameters, lot sizes, contract multipliers and prices and sums the sixteen scenarios.
 * SymbolMarginPerLot takes the greatest sum per result row, derives percentages and totals and
 * formats them as text cells. The MCX or NCDEX choice runs through the table read, the parameters
 * bound, the cells and the headings, so these must change together. The cells then serve the grid,
 * the printout and the workbook.
 */
#include "margins/symbol_margin.h"

#include "common/date_format.h"
#include "margins/risk_params.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

namespace tarvex::margins {

namespace {

// Both tables go through the same statement, so each must have every column that it names.
QString riskTable(Session& s, const QString& exchange) {
    return IsMcxLayout(exchange) ? s.table("REPCAT$_PARAM_FILE_MCX") : NcdexRiskTable();
}

Refusal stopAt(const QString& symbol, const QString& why) {
    return {.text = QStringLiteral("The margin of %1 cannot be worked out: %2.").arg(symbol, why),
            .caption = "Error",
            .icon = MsgIcon::Critical};
}

// The divisor must not be 0. SymbolMarginPerLot stops on a zero lot size or multiplier before it
// divides, and the statement leaves out zero prices.
Decimal quotient(const Decimal& a, const Decimal& b) {
    return Decimal::divide(a, b, Decimal::kPlaces, RoundingMode::HalfAwayFromZero);
}

// A figure the original leaves unrounded: shown to 15 significant digits, without trailing zeros.
QString unrounded(const Decimal& d) { return d.roundedSignificant(15, RoundingMode::HalfAwayFromZero).toExactText(); }

// Ties go to the even digit: 2.345 gives 2.34 and 2.355 gives 2.36.
QString rounded2(const Decimal& d) { return d.rounded(2, RoundingMode::HalfEven).toText(2); }

// One row per symbol, lot size, price, percentage and multiplier: contract months with different
// multipliers give a symbol several rows. For NCDEX the futures rows of all expiries are summed,
// so a lot of 10 with PARA01 of 5 and 7 in two months of equal multiplier gives S01 = 120; MCX
// keeps the one expiry in $2. The joins are inner, so a symbol without a lot size, a contract of
// the month or a price row is absent from the result and raises no stop.
QString sql(Session& s, const QString& exchange) {
    const QString table = riskTable(s, exchange);
    const bool mcx = IsMcxLayout(exchange);
    const QString latest = LatestParamsCondition(table, "r.SYMBOL", {}, "r.WDATE");
    // Of a symbol's contracts of a month the first stored gives the multiplier, as the SPAN run and the portfolio
    // take a contract's first row: a second contract of the month (an option, a copy) would count the futures row
    // again. Two price rows still add it twice. Of several COMTMPER rows of a symbol with a lot size the one of the
    // lowest row id is used.
    return "WITH f AS (SELECT r.* FROM " + table + " r WHERE r.INDEXTYPE = 'FUT' AND COALESCE(r.INSTRUMENT_TYPE, '') <> ''"
           " AND " + latest + (mcx ? " AND r.EXPDATE = $2::date" : "") + "),"
           " pr AS (SELECT r.SYMBOL, r.PRICE FROM " + table + " r WHERE r.INDEXTYPE = 'OPT' AND r.EXPDATE IS NULL"
           " AND COALESCE(r.PRICE, 0) <> 0 AND " + latest + "),"
           " x AS (SELECT DISTINCT ON (INSTRUMENT) INSTRUMENT, LOTSIZE, MTMVALPER FROM " + s.table("COMTMPER") +
           " WHERE LOTSIZE IS NOT NULL ORDER BY INSTRUMENT, ROW_ID),"
           " k AS (SELECT DISTINCT ON (SYMBOL, date_trunc('month', EXPIRYDATE)) SYMBOL, EXPIRYDATE, COMULTIPLIER FROM " +
           s.table("COCONTRACTS") + " WHERE EXCHANGE = $1::text ORDER BY SYMBOL, date_trunc('month', EXPIRYDATE), ROW_ID)"
           " SELECT f.SYMBOL, x.LOTSIZE AS L, pr.PRICE AS P, " + (mcx ? QString("0") : QString("x.MTMVALPER")) +
           " AS X, k.COMULTIPLIER AS M, " + ScenarioList("sum(x.LOTSIZE * f.PARA%N) AS S%N") +
           " FROM f JOIN x ON x.INSTRUMENT = f.SYMBOL JOIN k ON k.SYMBOL = f.SYMBOL"
           " AND date_trunc('month', k.EXPIRYDATE) = date_trunc('month', f.EXPDATE)"
           " JOIN pr ON pr.SYMBOL = f.SYMBOL GROUP BY f.SYMBOL, 2, 3, 4, 5 ORDER BY f.SYMBOL, 2, 3, 4, 5";
}

// The C locale keeps the month names English on every workstation, matching what NearExpiryChoices
// writes. An empty entry gives an invalid date.
QDate nearExpiryDate(const QString& text) { return QLocale::c().toDate(text.trimmed(), "dd-MMM-yyyy"); }

}  // namespace

bool IsMcxLayout(const QString& exchange) { return exchange == "MCX"; }

QStringList SymbolMarginHeadings(const QString& exchange) {
    if (IsMcxLayout(exchange)) return {"Symbol", "Expiry Date", "LotSize", "Price", "Margin", "Mgn %", "Span per Share"};
    return {"Symbol",      "Expiry Date", "LotSize", "Price",        "Span",          "Span %",
            "Expo. Margin", "Expo. Mgn %", "Total %", "Total Margin", "Span per Share"};
}

QStringList NearExpiryChoices(Session& s, const QString& exchange) {
    const QString table = riskTable(s, exchange);
    QStringList out;
    // The empty expiry counts towards the limit: with two dated expiries and price rows the list
    // is the two dates and an empty entry.
    for (const Row& r : s.con3.rows("SELECT DISTINCT r.EXPDATE FROM " + table + " r WHERE " +
                                    LatestParamsCondition(table, "r.SYMBOL", {}, "r.WDATE") +
                                    " ORDER BY r.EXPDATE NULLS LAST LIMIT 3"))
        out << (r.isNull("EXPDATE") ? QString() : QLocale::c().toString(r.date("EXPDATE"), "dd-MMM-yyyy"));
    return out;
}

SymbolMarginRun SymbolMarginPerLot(Session& s, const QString& exchange, const QString& nearExpiry) {
    const bool mcx = IsMcxLayout(exchange);
    const QDate near = nearExpiryDate(nearExpiry);
    const QString expiryShown = near.toString(kDateFormat);
    // $1 picks the contracts' exchange. $2 is bound for MCX alone, because the NCDEX statement has
    // no such parameter; there the expiry only fills its column.
    QVariantList params{mcx ? "MCX" : "NCDEX"};
    if (mcx) params << near;

    SymbolMarginRun run;
    for (const Row& r : s.con3.rows(sql(s, exchange), params)) {
        const QString symbol = r.text("SYMBOL");
        const Decimal lot = r.decimal("L"), price = r.decimal("P"), multiplier = r.decimal("M");
        // These checks come before the divisions below. The statement orders by symbol, so leaving
        // the loop keeps the finished rows of the symbols before this one.
        if (lot.isZero()) {
            run.stop = stopAt(symbol, "its lot size is 0");
            break;
        }
        if (multiplier.isZero()) {
            run.stop = stopAt(symbol, r.isNull("M") ? "its contract has no multiplier" : "its multiplier is 0");
            break;
        }
        // An empty percentage stops the run rather than passing as an exposure margin of 0. For
        // MCX the statement supplies a constant 0.
        if (!mcx && r.isNull("X")) {
            run.stop = stopAt(symbol, "its exposure margin percentage is empty");
            break;
        }
        // A scenario that sums nothing but empty values leaves the margin empty, counted 0.
        bool anyEmpty = false;
        Decimal span;
        for (int i = 1; i <= 16; ++i) {
            const QString column = QString("S%1").arg(i, 2, 10, QChar('0'));
            anyEmpty = anyEmpty || r.isNull(column);
            // The maximum starts from the first scenario, not from 0, so sums that are all
            // negative keep a negative margin: -5 and -3 give -3.
            span = i == 1 ? r.decimal(column) : std::max(span, r.decimal(column));
        }
        if (anyEmpty) span = {};
        const Decimal percent = r.decimal("X");
        // With lot 10, price 500, multiplier 1, span 400 and 5 percent, the lot is worth 5000:
        // span 8.00 %, exposure 250.00, total 650, total 13 %, and 65 per share.
        const Decimal lotValue = price * lot * multiplier;
        const Decimal spanPercent = quotient(span, lotValue) * Decimal::fromInteger(100);
        // Rounded before it is added, so that the total equals the span and exposure shown beside
        // it.
        const Decimal exposure = quotient(percent * lotValue, Decimal::fromInteger(100)).rounded(2, RoundingMode::HalfEven);
        QStringList cells{symbol, expiryShown, lot.toExactText(), price.toExactText(), span.toExactText(),
                          rounded2(spanPercent)};
        // The cells must match SymbolMarginHeadings in number and order: 7 for MCX, 11 for NCDEX.
        // "Span per Share" divides the span alone for MCX, but span plus exposure for NCDEX.
        if (mcx) {
            cells << unrounded(quotient(span, lot));
        } else {
            const Decimal total = span + exposure;
            cells << exposure.toText(2) << percent.toExactText()
                  << (percent + spanPercent.rounded(2, RoundingMode::HalfEven)).toExactText() << total.toExactText()
                  << unrounded(quotient(total, lot));
        }
        run.rows.push_back(cells);
    }
    return run;
}

// 17 results give 18 rows, 18 give 19.
int SymbolMarginGridRows(int results) { return results >= 18 ? results + 1 : 18; }

QString SymbolMarginFile() { return QDir(programFolder()).filePath("SymbolMargin.xlsx"); }

void ExportSymbolMargin(const QString& path, const QStringList& headings, const std::vector<QStringList>& gridRows) {
    std::vector<QStringList> sheet{headings};
    sheet.insert(sheet.end(), gridRows.begin(), gridRows.end());
    // After the symbol and expiry every column is a figure.
    std::vector<int> figures;
    for (int c = 2; c < headings.size(); ++c) figures.push_back(c);
    writeSheet(path, "Margin", sheet, figures);
}

}  // namespace tarvex::margins
