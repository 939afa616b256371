#include "accounts/day_book.h"

#include "common/date_format.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

using namespace report;

const QStringList kDayBookColumns = {"exchange", "clientcode", "par_name",   "securityname", "BuyQty",   "BuyValue",
                                     "Mktrate",  "multiplier", "trn_brok",   "SaleQty",      "SaleValue", "tradestatus"};

BankBookStatement DayBookQuery(const Session& s, const DayBookOptions& o) {
    SqlParams p;
    const QString qty = "COALESCE(t.TRN_QTY, 0)";
    // A currency pair's value at its factor (the euro or pound rate of its day), as its bill and contract note
    // value it; the rate and multiplier printed beside it stay the pair's own.
    const QString value = "COALESCE(t.TRN_QTY, 0) * COALESCE(t.TRADEPRICE, 0) * COALESCE(t.MULTIPLIER, 0)"
                          " * COALESCE(t.MULTI1, 1)";
    // The totalled amounts come at the two places they print, so that each total is the sum of the lines; the
    // quantities at every place the book keeps, as they print.
    QString sql =
        "SELECT t.EXCHANGE::text AS exchange, t.CLIENTCODE::text AS clientcode, m.PAR_NAME::text AS par_name,"
        " t.SECURITYNAME::text AS securityname,"
        " CASE WHEN " + qty + " > 0 THEN " + qty + " ELSE 0 END AS BuyQty,"
        " round(CASE WHEN " + qty + " > 0 THEN " + value + " ELSE 0 END, 2) AS BuyValue,"
        " t.TRADEPRICE AS Mktrate, t.MULTIPLIER AS multiplier, round(t.TRN_BROK, 2) AS trn_brok,"
        " CASE WHEN " + qty + " < 0 THEN -" + qty + " ELSE 0 END AS SaleQty,"
        " round(CASE WHEN " + qty + " < 0 THEN -(" + value + ") ELSE 0 END, 2) AS SaleValue,"
        " t.TRADESTATUS::text AS tradestatus\n"
        "  FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
        " m ON m.PAR_CODE = t.CLIENTCODE\n"
        " WHERE t.TRADE_DATE = " + p.shared("book.date", o.date, "date") + " AND t.EXCHANGE = " +
        p.shared("book.exchange", o.exchange, "text") + " AND " + StatusNotInSql("t.TRADESTATUS", {"CL"});
    if (!o.includeBfCf) sql += " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});
    if (!o.contract.isEmpty()) sql += " AND t.SECURITYNAME = " + p.shared("book.contract", o.contract, "text");
    sql += "\n ORDER BY t.TRN_SLNO, t.ROW_ID";
    return {sql, p.values()};
}

Layout DayBookRp(const DayBookOptions& o) {
    // Wide enough for a day's totals: quantities to a crore of units, values to a lakh of crores, brokerage to a
    // crore.
    constexpr int kWidth = 146;
    // Quantities, and their totals, print every place they have: a trade file may hold parts of a lot.
    const auto quantity = [](const QString& column, int at) { return Field::value(column, at, 12).right(); };
    const auto quantityTotal = [](const QString& column, int at) {
        Field f = Field::sum(column, SumScope::Report, at, 12, 0);
        f.format.kind = report::Format::Kind::Auto;
        return f;
    };
    Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = kWidth;
    const QString title = "Day Book of " + o.date.toString(kDateFormat) + " (" + o.exchange + ")";
    l.pageHeader = {
        Line{Field::text(title, 37, 72).centred().strong(), Field::pageNumber(kWidth - 20, 20).right()},
        Line{Field::fill('-', 0, kWidth)},
        Line{Field::text("Code", 0), Field::text("Name", 11), Field::text("Contract", 28), Field::text("St", 53),
             Field::text("Buy Qty", 55, 12).right(), Field::text("Buy Value", 68, 15).right(),
             Field::text("Sale Qty", 83, 12).right(), Field::text("Sale Value", 96, 15).right(),
             Field::text("Rate", 112, 11).right(), Field::text("Mult.", 124, 9).right(),
             Field::text("Brok.", 134, 12).right()},
        Line{Field::fill('-', 0, kWidth)},
    };
    l.detail = {Line{Field::value("clientcode", 0, 10), Field::value("par_name", 11, 16),
                     Field::value("securityname", 28, 24), Field::value("tradestatus", 53, 2),
                     quantity("BuyQty", 55).blankZero(), Field::number("BuyValue", 68, 15, 2).blankZero(),
                     quantity("SaleQty", 83).blankZero(), Field::number("SaleValue", 96, 15, 2).blankZero(),
                     Field::number("Mktrate", 112, 11, 4), Field::number("multiplier", 124, 9, 2),
                     Field::number("trn_brok", 134, 12, 2)}};
    l.reportFooter = {
        Line{Field::fill('-', 0, kWidth)},
        Line{Field::text("Total", 11), quantityTotal("BuyQty", 55),
             Field::sum("BuyValue", SumScope::Report, 68, 15, 2), quantityTotal("SaleQty", 83),
             Field::sum("SaleValue", SumScope::Report, 96, 15, 2),
             Field::sum("trn_brok", SumScope::Report, 134, 12, 2)},
    };
    return l;
}

report::Report ShowDayBook(Session& s, const DayBookOptions& o) {
    const BankBookStatement st = DayBookQuery(s, o);
    Report r;
    r.title = "Day Book";
    r.table = ReportTable::fromQuery(s.con3, st.sql, st.params);
    r.layout = DayBookRp(o);
    return r;
}

QString DayBookExp(const report::Report& book) { return ExportBookText(book, 12); }

}  // namespace tarvex
