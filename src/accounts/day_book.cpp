#include "accounts/day_book.h"

#include "common/date_format.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

using namespace report;

const QStringList kDayBookColumns = {"exchange", "clientcode", "par_name",   "securityname", "BuyQty",   "BuyValue",
                                     "Mktrate",  "multiplier", "trn_brok",   "SaleQty",      "SaleValue", "tradestatus"};

BankBookStatement DayBookQuery(const Session& s, const DayBookOptions& o) {
    SqlParams p;
    const QString qty = "COALESCE(t.TRN_QTY, 0)";
    const QString value = "COALESCE(t.TRN_QTY, 0) * COALESCE(t.TRADEPRICE, 0) * COALESCE(t.MULTIPLIER, 0)";
    QString sql =
        "SELECT t.EXCHANGE::text AS exchange, t.CLIENTCODE::text AS clientcode, m.PAR_NAME::text AS par_name,"
        " t.SECURITYNAME::text AS securityname,"
        " CASE WHEN " + qty + " > 0 THEN " + qty + " ELSE 0 END AS BuyQty,"
        " CASE WHEN " + qty + " > 0 THEN " + value + " ELSE 0 END AS BuyValue,"
        " t.TRADEPRICE AS Mktrate, t.MULTIPLIER AS multiplier, t.TRN_BROK AS trn_brok,"
        " CASE WHEN " + qty + " < 0 THEN -" + qty + " ELSE 0 END AS SaleQty,"
        " CASE WHEN " + qty + " < 0 THEN -(" + value + ") ELSE 0 END AS SaleValue,"
        " t.TRADESTATUS::text AS tradestatus\n"
        "  FROM " + s.table("COTRNMAST") + " t JOIN " + s.table("PARTYMST") + " m ON m.PAR_CODE = t.CLIENTCODE\n"
        " WHERE t.TRADE_DATE = " + p.shared("book.date", o.date, "date") + " AND t.EXCHANGE = " +
        p.shared("book.exchange", o.exchange, "text") + " AND COALESCE(t.TRADESTATUS, '') <> 'CL'";
    if (!o.includeBfCf) sql += " AND COALESCE(t.TRADESTATUS, '') NOT IN ('BF', 'CF')";
    if (!o.contract.isEmpty()) sql += " AND t.SECURITYNAME = " + p.shared("book.contract", o.contract, "text");
    sql += "\n ORDER BY t.TRN_SLNO, t.ROW_ID";
    return {sql, p.values()};
}

Layout DayBookRp(const DayBookOptions& o) {
    Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = 132;
    const QString title = "Day Book of " + o.date.toString(kDateFormat) + " (" + o.exchange + ")";
    l.pageHeader = {
        Line{Field::text(title, 30, 72).centred().strong(), Field::pageNumber(112, 20).right()},
        Line{Field::fill('-', 0, 132)},
        Line{Field::text("Code", 0), Field::text("Name", 11), Field::text("Contract", 28), Field::text("St", 53),
             Field::text("Buy Qty", 56, 9).right(), Field::text("Buy Value", 66, 13).right(),
             Field::text("Sale Qty", 80, 9).right(), Field::text("Sale Value", 90, 13).right(),
             Field::text("Rate", 104, 11).right(), Field::text("Mult.", 116, 7).right(),
             Field::text("Brok.", 124, 8).right()},
        Line{Field::fill('-', 0, 132)},
    };
    l.detail = {Line{Field::value("clientcode", 0, 10), Field::value("par_name", 11, 16),
                     Field::value("securityname", 28, 24), Field::value("tradestatus", 53, 2),
                     Field::number("BuyQty", 56, 9, 2).blankZero(), Field::number("BuyValue", 66, 13, 2).blankZero(),
                     Field::number("SaleQty", 80, 9, 2).blankZero(), Field::number("SaleValue", 90, 13, 2).blankZero(),
                     Field::number("Mktrate", 104, 11, 4), Field::number("multiplier", 116, 7, 2),
                     Field::number("trn_brok", 124, 8, 2)}};
    l.reportFooter = {
        Line{Field::fill('-', 0, 132)},
        Line{Field::text("Total", 11), Field::sum("BuyQty", SumScope::Report, 56, 9, 2),
             Field::sum("BuyValue", SumScope::Report, 66, 13, 2), Field::sum("SaleQty", SumScope::Report, 80, 9, 2),
             Field::sum("SaleValue", SumScope::Report, 90, 13, 2),
             Field::sum("trn_brok", SumScope::Report, 124, 8, 2)},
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
