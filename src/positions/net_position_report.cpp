/*
 * Builds the net position report: it chooses one of four page layouts, reads the position rows
 * from the database and returns both in one report. netposfo drives the work, from the database
 * snapshot and the previous price date through the statement to the filled table. The layout
 * functions place their columns by character offset on a page 132 wide, and their groups rely on
 * rows arriving in the sort order netposfo asks for. Row queries pass through printedRows, so
 * figures are rounded before they are totalled. ViewRefusal is a separate check that netposfo does
 * not call itself.
 */
#include "positions/net_position_report.h"

#include "common/date_format.h"
#include "common/lookups.h"
#include "common/refusal.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/session.h"
#include "positions/net_position_fields.h"

#include <QHash>
#include <QPrinterInfo>

#include <stdexcept>

namespace tarvex::positions {
namespace {

using report::Band;
using report::Field;
using report::Group;
using report::Layout;
using report::Line;

// Offsets and widths in the layouts are characters within this width, and the last column must end
// on it: brokerage at 122, 10 wide, ends at 132 exactly.
constexpr int kWidth = 132;

// Every place a quantity has: a trade file may hold parts of a lot.
Field quantity(const QString& column, int at, int width) { return Field::value(column, at, width).right(); }
// Every place a rate has: a currency pair or a premium is quoted to four.
Field rate(const QString& column, int at, int width) {
    return Field::value(column, at, width).right().atLeastPlaces(2);
}
Line rule() { return Line{Field::fill('-', 0, kWidth)}; }

// The firm, the report's name and the window's two texts, over the column headings.
Band pageHeader(const QString& title, const NetPositionOptions& o, const Line& headings) {
    // symbolWise replaces the third of these lines (index 2) with its own title, so a line added
    // above the title would make it overwrite the wrong one.
    return Band{
        Line{Field::value("COMPANY", 0, 80).strong(), Field::pageNumber(kWidth - 22, 22).right()},
        Line{Field::value("ADD1", 0, 80)},
        Line{Field::text(title, 0, 60).strong()},
        Line{Field::text(periodText(o), 0, 60), Field::text(closingRateText(o), 70, 40)},
        rule(),
        headings,
        rule(),
    };
}

Band footerText() { return Band{Line{}, Line{Field::value("ReportMsg", 0, kWidth).wrapped()}}; }

// The client's groups by the report order: branch and client group as headed groups under
// "Branch/Group/Client Code", then the client itself, on a page of its own with "Clientwise Page Break".
std::vector<Group> clientGroups(const NetPositionOptions& o, const Band& clientFooter) {
    std::vector<Group> groups;
    // Branch and client group are headed separately here, so a new client group within the same
    // branch prints only the "Group : " heading.
    if (o.order == ReportOrder::BranchGroupClient) {
        groups.push_back(Group{{"RepOrder1"}, Band{Line{Field::text("Branch : ", 0), Field::value("RepOrder1", 9, 20)}},
                               Band{}, false});
        groups.push_back(Group{{"RepOrder2"}, Band{Line{Field::text("Group : ", 0), Field::value("RepOrder2", 8, 20)}},
                               Band{}, false});
    } else {
        // In the other orders the two keys form one group with empty bands: it prints no line of
        // its own, yet the grouping still follows the first two sort keys of layoutOrder.
        groups.push_back(Group{{"RepOrder1", "RepOrder2"}, Band{}, Band{}, false});
    }
    // The client's footer comes from the caller, because each layout has its totals at different
    // offsets; only this group can ask for a new page.
    groups.push_back(Group{{"CODE"},
                           Band{Line{Field::text("Client : ", 0), Field::value("CODE", 9, 10).strong(),
                                     Field::value("NAME", 20, 50).strong()}},
                           clientFooter, o.clientwisePageBreak});
    // "Userid Wise" keeps each terminal user's rows apart: they are headed with whose they are.
    if (o.useridWise)
        groups.push_back(Group{{"USERID"}, Band{Line{Field::text("User Id : ", 2), Field::value("USERID", 12, 20)}},
                               Band{}, false});
    // The groups run from outermost to innermost, in the sequence in which layoutOrder sorts: the
    // two report orders, CODE, then USERID if chosen. A group added here without the matching sort
    // key would break wherever its value changes and print the same heading several times.
    return groups;
}

// symbolWise starts from this layout, so a change here reaches that one too. A column's offset and
// width are repeated in the headings, the detail, the client total and the grand total, and have
// to be changed together: M.T.M. is 108 and 13 in all four, which leaves one blank before
// brokerage at 122.
Layout clientWise(const NetPositionOptions& o) {
    Layout l;
    l.width = kWidth;
    // The values and the mark-to-market take the page's last columns: 13 wide, a value below 1,000 crore and a
    // loss below 100 crore print whole.
    const Line headings{Field::text("Symbol", 0, 10), Field::text("Expiry", 11, 10), Field::text("OT", 22, 2),
                        heading("Strike", 25, 8), heading("Buy Qty", 34, 7), heading("Buy Value", 42, 13),
                        heading("SellQty", 56, 7), heading("Sell Value", 64, 13), heading("Net Qty", 78, 7),
                        heading("Avg. Rate", 86, 10), heading("Cl. Rate", 97, 10), heading("M.T.M.", 108, 13),
                        heading("Brokerage", 122, 10)};
    l.pageHeader = pageHeader("Client Wise Net Position", o, headings);
    // Column names keep the case of this statement's output, "symbol" here against "SYMBOL" in
    // withTaxes, since printedRows quotes them and PostgreSQL matches quoted names by case. A
    // strike of zero prints as blank.
    l.detail = Band{Line{Field::value("symbol", 0, 10), Field::date("EXPIRYDATE", 11), Field::value("optiontype", 22, 2),
                         money("strikeprice", 25, 8).blankZero(), quantity("purqty", 34, 7), money("pur_value", 42, 13),
                         quantity("saleqty", 56, 7), money("sale_value", 64, 13), quantity("net_qty", 78, 7),
                         rate("avgrate", 86, 10), rate("close_rate", 97, 10), money("mtm", 108, 13),
                         money("brok", 122, 10)}};
    // The dashes start at 108 and run 24, to 132, so they cover just the two columns that are
    // totalled. The empty last line separates one client from the next.
    l.groups = clientGroups(o, Band{Line{Field::fill('-', 108, 24)},
                                    Line{Field::text("Client Total", 64, 20), groupSum("mtm", 108, 13),
                                         groupSum("brok", 122, 10)},
                                    Line{}});
    l.reportFooter = Band{rule(), Line{Field::text("Grand Total", 64, 20).strong(), reportSum("mtm", 108, 13),
                                       reportSum("brok", 122, 10)}};
    // Looping over the lines member of the returned Band keeps that temporary alive until the loop
    // ends.
    for (const Line& line : footerText().lines) l.reportFooter.lines.push_back(line);
    return l;
}

// "Format-I": the charges, turnover, exposure beside each position; the client's margin and ledger balance once.
Layout formatI(const NetPositionOptions& o) {
    Layout l;
    l.width = kWidth;
    const Line headings{Field::text("Symbol", 0, 10), Field::text("Expiry", 11, 10), Field::text("OT", 22, 2),
                        heading("Strike", 25, 8), heading("Net Qty", 34, 7), heading("Avg. Rate", 42, 10),
                        heading("Cl. Rate", 53, 10), heading("M.T.M.", 64, 12), heading("Brokerage", 77, 10),
                        heading("S.Tax", 88, 9), heading("Stamp", 98, 8), heading("Turnover", 107, 12),
                        heading("Exposure", 120, 12)};
    l.pageHeader = pageHeader("Client Wise Net Position", o, headings);
    // The same rows as the client-wise layout, but the buy and sell columns give way to charges,
    // turnover and exposure, so the offsets are this layout's own and none can be shared with
    // clientWise.
    l.detail = Band{Line{Field::value("symbol", 0, 10), Field::date("EXPIRYDATE", 11), Field::value("optiontype", 22, 2),
                         money("strikeprice", 25, 8).blankZero(), quantity("net_qty", 34, 7), rate("avgrate", 42, 10),
                         rate("close_rate", 53, 10), money("mtm", 64, 12), money("brok", 77, 10), money("stax", 88, 9),
                         money("stamp", 98, 8), money("turnover", 107, 12), money("expo", 120, 12)}};
    // Margin and balance are printed with money and not with groupSum, because netposfo's query
    // has already put the client's whole figure on each of its rows. For a client with three rows
    // and a margin of 500, this prints 500, where a group sum would print 1500.
    l.groups = clientGroups(
        o, Band{Line{Field::fill('-', 64, 68)},
                Line{Field::text("Client Total", 34, 20), groupSum("mtm", 64, 12), groupSum("brok", 77, 10),
                     groupSum("stax", 88, 9), groupSum("stamp", 98, 8), groupSum("turnover", 107, 12),
                     groupSum("expo", 120, 12)},
                // The client's margin and balance of every exchange it holds positions on: shown once.
                Line{Field::text("Margin : ", 34), money("client_totalmgn", 44, 14),
                     Field::text("Financial Bal : ", 64), money("client_finbal", 80, 14)},
                Line{}});
    l.reportFooter = Band{rule(), Line{Field::text("Grand Total", 34, 20).strong(), reportSum("mtm", 64, 12),
                                       reportSum("brok", 77, 10), reportSum("stax", 88, 9), reportSum("stamp", 98, 8),
                                       reportSum("turnover", 107, 12), reportSum("expo", 120, 12)}};
    for (const Line& line : footerText().lines) l.reportFooter.lines.push_back(line);
    return l;
}

// "Symbolwise": each client's positions under their symbols, with a total per symbol.
Layout symbolWise(const NetPositionOptions& o) {
    // The copy already holds the client groups, the detail line and the footers; only the title
    // and one more group differ.
    Layout l = clientWise(o);
    // Index 2 is the title's place in pageHeader. The page number, the period and the closing rate
    // date stand on other lines and are kept.
    l.pageHeader.lines[2] = Line{Field::text("Symbol Wise Net Position", 0, 60).strong()};
    Group symbol{{"symbol"}, Band{Line{Field::text("Symbol : ", 2), Field::value("symbol", 11, 15).strong()}},
                 Band{Line{Field::text("Symbol Total", 64, 20), groupSum("mtm", 108, 13),
                           groupSum("brok", 122, 10)}},
                 false};
    // Added last, the symbol group is the innermost, inside the client and, with "Userid Wise",
    // inside the user. layoutOrder puts "symbol" before the expiry date for this design, so that a
    // symbol's contracts stay together under one heading.
    l.groups.push_back(symbol);
    return l;
}

// "Date Range(With Taxes)": the client's contracts, then the charges of its bills once: they repeat on every
// row of the client, so a total over the rows would count them once a row.
Layout withTaxes(const QString& firm) {
    Layout l;
    l.width = kWidth;
    const Line headings{Field::text("Symbol", 0, 10), Field::text("Expiry", 11, 10), Field::text("Contract", 22, 16),
                        heading("Strike", 39, 8), heading("Buy Qty", 48, 7), heading("Buy Value", 56, 12),
                        heading("SellQty", 69, 7), heading("Sell Value", 77, 12), heading("Net Qty", 90, 7),
                        heading("Cl. Rate", 98, 10), heading("M.T.M.", 109, 12), heading("Avg. Rate", 122, 10)};
    l.pageHeader = Band{
        Line{Field::text(firm, 0, 80).strong(), Field::pageNumber(kWidth - 22, 22).right()},
        Line{Field::text("Net Position With Taxes", 0, 40).strong(), Field::text("Exchange : ", 50),
             Field::value("Exchange1", 61, 10)},
        Line{Field::text("From : ", 0), Field::date("FDate", 7), Field::text(" To : ", 17), Field::date("TDate", 23),
             Field::text("Closing Rate Date: ", 50), Field::date("ClosDate", 69)},
        rule(),
        headings,
        rule(),
    };
    // The names here are those of the range statement, mostly in capitals, and differ from the
    // ones the other three layouts read.
    l.detail = Band{Line{Field::value("SYMBOL", 0, 10), Field::date("EXPIRYDATE", 11), Field::value("SECURITYNAME", 22, 16),
                         money("STRK", 39, 8).blankZero(), quantity("PURQTY", 48, 7), money("PUR_VALUE", 56, 12),
                         quantity("SALEQTY", 69, 7), money("SALE_VALUE", 77, 12), quantity("NET_QTY", 90, 7),
                         rate("CLOSE_RATE", 98, 10), money("MTM", 109, 12), rate("AvgRate", 122, 10)}};
    // One charge takes 28 characters: a caption of 16 and an amount of 12. Starting at 0, 33, 66
    // and 99, four of them fit on a line with gaps of 5, and the last ends at 127, within the 132.
    const auto charge = [](const QString& caption, const QString& column, int at) {
        return std::vector<Field>{Field::text(caption, at, 16), money(column, at + 16, 12)};
    };
    Line charges1, charges2;
    for (const auto& [caption, column, at] :
         std::vector<std::tuple<QString, QString, int>>{{"Brokerage", "brok", 0}, {"Service Tax", "stax", 33},
                                                        {"Trn. Fee", "nsetax", 66}, {"S.Tax Trn. Fee", "stax_turn", 99}})
        for (const Field& f : charge(caption, column, at)) charges1.fields.push_back(f);
    for (const auto& [caption, column, at] :
         std::vector<std::tuple<QString, QString, int>>{{"Stamp Duty", "stamp", 0}, {"S.Tax Stamp", "stax_stamp", 33},
                                                        {"Addl. Tax", "tax1", 66}, {"S.Tax Addl. Tax", "stax_tax1", 99}})
        for (const Field& f : charge(caption, column, at)) charges2.fields.push_back(f);
    // M.T.M. differs from row to row and is summed over the group, while the two charge lines
    // print the row's value as it stands. A brokerage of 40 repeated on five rows therefore shows
    // as 40 and not as 200.
    l.groups.push_back(Group{{"CODE"},
                             Band{Line{Field::text("Client : ", 0), Field::value("CODE", 9, 10).strong(),
                                       Field::value("NAME", 20, 50).strong()}},
                             Band{Line{Field::fill('-', 109, 12)},
                                  Line{Field::text("Client M.T.M.", 77, 20), groupSum("MTM", 109, 12)}, charges1,
                                  charges2, Line{}},
                             false});
    // Only the M.T.M. has a grand total: the charges repeat on a client's rows, so a sum over the
    // report's rows would overstate them.
    l.reportFooter = Band{rule(), Line{Field::text("Total M.T.M.", 77, 20).strong(), reportSum("MTM", 109, 12)}};
    return l;
}

// The layout's order: the groups first, then the statement's own order within them.
QString layoutOrder(NetPositionDesign design, const NetPositionOptions& o) {
    // These first keys must match the groups of clientGroups in the same sequence. "USERID" or
    // "symbol" may appear again further on, and a repeated key does not change the order.
    QString order = "\"RepOrder1\", \"RepOrder2\", \"CODE\"";
    if (o.useridWise) order += ", \"USERID\"";
    if (design == NetPositionDesign::COMNETPO_SYMBOL) order += ", \"symbol\"";
    return order + ", \"EXPIRYDATE\", \"EXCHANGE\", \"symbol\", \"optiontype\", \"strikeprice\", \"USERID\","
                   " \"MULTIPLIER\", \"close_rate\", \"net_qty\"";
}

// View's rows. The statement's columns that hold one value on every row (netPositionConstants), one value on every
// row of an exchange (netPositionHeadings) or the row's own client column again (the report orders) are read once
// and set into each row: the server sends and the program reads only what differs from row to row. The three reads
// must see the same rows: netposfo runs them in one snapshot of its own.
report::ReportTable readPositions(Session& s, const NetPositionOptions& o, const Statement& st,
                                  const QStringList& columns, const QStringList& totalled, const QString& order) {
    enum class From { Rows, Constants, Headings, Copy };
    // Says where one column of the finished table gets its value. What index counts depends on
    // from, so the two are set and read together.
    struct Source {
        From from = From::Rows;
        int index = -1;  // in the rows read, the constants, the heading, or the table's column copied
    };
    // Each column starts out as one read from the rows; the blocks below then claim those that
    // come from elsewhere. Whatever is left unclaimed is what the row query selects.
    std::vector<Source> sources(static_cast<size_t>(columns.size()));
    std::vector<report::ReportColumn> types(sources.size());
    // Gives the place of a name in the finished table. A name missing from the column list means
    // the statements and the list disagree, so it stops the report instead of filling a wrong
    // column.
    const auto at = [&](const QString& name) {
        const qsizetype k = columns.indexOf(name);
        if (k < 0) throw std::logic_error("the net position has no column " + name.toStdString());
        return static_cast<size_t>(k);
    };

    // One row is needed here, as its values go into all the positions. Its columns may stand in
    // any order, since each is placed by its name.
    const Statement c = netPositionConstants(s, o);
    const std::vector<Row> once = s.con3.rows(c.sql, c.params);
    QVariantList constants;
    for (int i = 0; i < once.front().columnCount(); ++i) {
        const size_t k = at(once.front().columns().at(i).name);
        sources[k] = {From::Constants, i};
        types[k] = report::ReportTable::columnsOf(once.front().columns(), {i}).front();
        constants << once.front().value(i);
    }
    // The first column is the exchange, which becomes the key, and the rest are kept as its
    // values. If an exchange came twice, the later row would replace the earlier.
    const Statement h = netPositionHeadings(s);
    QHash<QString, QVariantList> headings;
    const Columns headingColumns = s.con3.forEach(h.sql, h.params, [&](const Row& r) {
        QVariantList values;
        for (int i = 1; i < r.columnCount(); ++i) values << r.value(i);
        headings.insert(r.text(0), values);
    });
    for (int i = 1; i < headingColumns.count(); ++i) {
        const size_t k = at(headingColumns.at(i).name);
        // The stored list leaves out the exchange, so result column 1 is at 0 in the list, column
        // 2 at 1, and so on.
        sources[k] = {From::Headings, i - 1};
        types[k] = report::ReportTable::columnsOf(headingColumns, {i}).front();
    }
    // For a copied column the index is the place of its source in the finished table, not in the
    // rows read. That source must itself be read from the rows, because the copy below looks it up
    // among the values read.
    for (const bool first : {true, false})
        sources[at(first ? "RepOrder1" : "RepOrder2")] = {From::Copy, int(at(reportOrderColumn(o.order, first)))};

    // Numbers the columns still to be read by their place in the shortened select list. With A, B
    // and C in the table and B a constant, read holds A and C, and C, third in the table, gets
    // index 1.
    QStringList read;
    for (size_t k = 0; k < sources.size(); ++k) {
        if (sources[k].from != From::Rows) continue;
        sources[k].index = int(read.size());
        read << columns[qsizetype(k)];
    }
    // Taken only now, because the loop above has just turned it into a place in the shortened
    // list. The exchange has to be read on each row: it finds the row's heading values.
    const int exchange = sources[at("EXCHANGE")].index;
    // Finished rows wait here, because the table needs its column types first and those of the
    // columns read are known only once forEach has returned.
    std::vector<QVariantList> rows;
    report::RowReader reader;
    // The order may name columns that are not selected, such as "RepOrder1": PostgreSQL looks up a
    // plain ORDER BY name among the selected columns first, then in the subquery, which still has
    // it.
    const QString rowsSql = printedRows(st.sql, read, totalled, order, {"avgrate"});
    const Columns readColumns = s.con3.forEach(rowsSql, st.params, [&](const Row& r) {
        const QVariantList values = reader.read(r);
        const auto heading = headings.constFind(values.at(exchange).toString());
        // Both reads see one snapshot, so a missing exchange cannot come from a change in between;
        // it means that the two statements disagree, and the report stops.
        if (heading == headings.constEnd()) throw std::logic_error("a net position row of an exchange unheaded");
        QVariantList row;
        row.reserve(qsizetype(sources.size()));
        // Sources stand in table order, so the values line up with the column types given to the
        // table.
        for (const Source& from : sources) {
            switch (from.from) {
            case From::Rows: row << values.at(from.index); break;
            case From::Constants: row << constants.at(from.index); break;
            case From::Headings: row << heading->at(from.index); break;
            case From::Copy: row << values.at(sources[size_t(from.index)].index); break;
            }
        }
        rows.push_back(std::move(row));
    });
    for (size_t k = 0; k < sources.size(); ++k) {
        if (sources[k].from == From::Rows)
            types[k] = report::ReportTable::columnsOf(readColumns, {sources[k].index}).front();
    }
    // A second pass, since a copied column may stand before its source, whose type is only known
    // after the loop above. The copy keeps its own name and takes only the type.
    for (size_t k = 0; k < sources.size(); ++k) {
        if (sources[k].from == From::Copy) types[k] = {columns[qsizetype(k)], types[size_t(sources[k].index)].type};
    }
    report::ReportTable table(std::move(types));
    for (QVariantList& row : rows) table.addRow(std::move(row));
    return table;
}

}  // namespace

QString printedRows(const QString& sql, const QStringList& columns, const QStringList& totalled, const QString& order,
                    const QStringList& averages) {
    QStringList items;
    for (const QString& c : columns) {
        // Two places for a totalled column, four for an average, and -1 for one selected
        // unchanged; a name in both lists counts as totalled. Two figures of 10.004 become 10.00
        // each and total 20.00, where the unrounded sum of 20.008 would print as 20.01 under them.
        const int places = totalled.contains(c) ? 2 : averages.contains(c) ? 4 : -1;
        items << (places < 0 ? "n.\"" + c + "\""
                             : "round(n.\"" + c + "\", " + QString::number(places) + ") AS \"" + c + "\"");
    }
    return "SELECT " + items.join(", ") + " FROM (" + sql + ") n ORDER BY " + order;
}

NetPositionDesign designFor(const NetPositionOptions& o) {
    if (o.dates() == DateSelection::DateRangeWithTaxes) return NetPositionDesign::CoNetPosDT;
    if (o.symbolwise) return NetPositionDesign::COMNETPO_SYMBOL;
    if (o.formatI) return NetPositionDesign::ComNetPos_NEW;
    return NetPositionDesign::ComNetPos;
}

QString designName(NetPositionDesign design) {
    // There is no default case, so a compiler that checks switches over an enum can point out a
    // design added there but not here.
    switch (design) {
    case NetPositionDesign::CoNetPosDT: return "CoNetPosDT";
    case NetPositionDesign::COMNETPO_SYMBOL: return "COMNETPO_SYMBOL";
    case NetPositionDesign::ComNetPos_NEW: return "ComNetPos_NEW";
    case NetPositionDesign::ComNetPos: return "ComNetPos";
    }
    return {};
}

QString periodText(const NetPositionOptions& o) {
    switch (o.dates()) {
    case DateSelection::AsOnDate: return "As On Date : " + o.dateFrom;
    case DateSelection::DateRange: return "From : " + o.dateFrom + " To :" + o.dateTo;
    // This layout prints its dates from the rows' FDate and TDate columns, so it needs no text.
    case DateSelection::DateRangeWithTaxes: return {};
    }
    return {};
}

QString closingRateText(const NetPositionOptions& o) {
    if (o.dates() == DateSelection::DateRangeWithTaxes) return {};
    return "Closing Rate Date: " + o.closPriceDate;
}

Statement netPositionStatement(Session& s, const NetPositionOptions& o) {
    // netposfo does not come through here: it calls GetQueryRange itself and takes the other
    // designs' rows from netPositionRows. A change to the choice of statement has to be made in
    // both places.
    if (o.dates() == DateSelection::DateRangeWithTaxes) return GetQueryRange(s, o);
    return o.useridWise ? getquery_userid(s, o) : GetQuery(s, o);
}

QString PreviousPriceDate(Session& s, const QString& exchange, const QString& dateFrom) {
    // The comparison is strict, so a price on Date From itself does not count: from a Monday with
    // prices that day and on the Friday before, the result is the Friday. max over no rows gives
    // one NULL row, which becomes the empty text.
    const QVariant latest = s.con3.scalar(
        "SELECT max(WDATE) FROM " + s.table("CODAILYPRICE") +
            " WHERE EXCHANGE = $1::text AND WDATE < to_date($2::text, 'DD-MM-YYYY')",
        {exchange == "All" ? QString("MCX") : exchange, dateFrom});
    return latest.isNull() ? QString() : dateText(latest.toDate());
}

report::Layout netPositionLayout(NetPositionDesign design, const NetPositionOptions& o, const QString& firm) {
    switch (design) {
    // Only this layout takes the firm's name as an argument; the other three print the COMPANY
    // column.
    case NetPositionDesign::CoNetPosDT: return withTaxes(firm);
    case NetPositionDesign::COMNETPO_SYMBOL: return symbolWise(o);
    case NetPositionDesign::ComNetPos_NEW: return formatI(o);
    case NetPositionDesign::ComNetPos: return clientWise(o);
    }
    return {};
}

std::optional<QSizeF> netPositionPaper(NetPositionDesign design) {
    if (design == NetPositionDesign::ComNetPos) return std::nullopt;
    return QSizeF(240, 350);
}

report::PrintSetup netPositionPrintSetup(NetPositionDesign design) {
    report::PrintSetup print;
    // With no printer found, the printer's name is left at its default and only the paper is set.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) print.printer = printer->printerName();
    print.paperMillimetres = netPositionPaper(design);
    return print;
}

report::Report netposfo(Session& s, NetPositionOptions& o) {
    // One snapshot for the report's reads, unless the caller holds a transaction of its own.
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        // PostgreSQL takes an isolation level only before the transaction's first query, so this
        // has to come ahead of the price date lookup and the reads. The SET LOCAL settings below
        // end with the transaction and do not stay on the connection.
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // The statement is wide: compiling its expressions took the server longer than running them.
        s.con3.exec("SET LOCAL jit = off");
        // Room to group a day's legs in memory rather than by sorting them on disk.
        s.con3.exec("SET LOCAL work_mem = '128MB'");
    }
    const NetPositionDesign design = designFor(o);
    // Each client range on one process, rather than every process on each range in turn: the planner would count
    // starting the workers once a range.
    if (snapshot && design != NetPositionDesign::CoNetPosDT && positionsInClientRanges(o))
        s.con3.exec("SET LOCAL parallel_setup_cost = 20000");
    // Runs before the statement is built, as the builders are given the same options. The caller's
    // own object is changed, and its date becomes empty when no earlier price exists.
    if (design != NetPositionDesign::CoNetPosDT && o.autoBf())
        o.prevPriceDate = PreviousPriceDate(s, o.exchange, o.dateFrom);
    // CoNetPosDT's rows come by client already; the others are read in their layout's order.
    const bool withTaxes = design == NetPositionDesign::CoNetPosDT;
    // The range statement has its own column names, so it cannot use layoutOrder. CODE still
    // leads, because that layout groups by client.
    const QString order = withTaxes ? QString("\"CODE\", \"Exchange\", \"SYMBOL\", \"EXPIRYDATE\", \"SECURITYNAME\","
                                              " \"STRK\", \"MULTIPLIER\", \"CLOSE_RATE\"")
                                    : layoutOrder(design, o);
    const Statement st = withTaxes ? GetQueryRange(s, o) : netPositionRows(s, o);
    QString sql = st.sql;
    QStringList columns = withTaxes ? netPositionRangeColumns() : netPositionColumns();
    // Numbering the rows within client and exchange and summing only number 1 takes each exchange
    // once, and the window over the client puts that sum on all its rows. With 500 on three rows
    // of one exchange and 200 on two rows of another, all five rows get 700, not 1900. Which row
    // is number 1 does not matter while the value is the same throughout an exchange. The wrapper
    // adds no parameters, so st.params still fits.
    if (design == NetPositionDesign::ComNetPos_NEW) {
        // Each row carries the margin and the ledger balance of its own exchange: the client's line adds each
        // exchange's once.
        sql = "SELECT f.*, sum(f.\"totalmgn\") FILTER (WHERE f.k = 1) OVER c AS \"client_totalmgn\","
              " sum(f.\"finbal\") FILTER (WHERE f.k = 1) OVER c AS \"client_finbal\" FROM (SELECT n.*, row_number()"
              " OVER (PARTITION BY n.\"CODE\", n.\"EXCHANGE\") AS k FROM (" + st.sql + ") n) f"
              " WINDOW c AS (PARTITION BY f.\"CODE\")";
        // printedRows selects only the columns listed, so without these names the layout's margin
        // line would have nothing to read; the helper column k stays out for the same reason.
        columns << "client_totalmgn" << "client_finbal";
    }
    report::Report r;
    r.title = "ClientWise Net Position";
    r.layout = netPositionLayout(design, o, s.CompanyName);
    r.layout.print = netPositionPrintSetup(design);
    const QStringList totalled{"mtm", "brok", "stax", "stamp", "turnover", "expo"};
    // All three branches go through printedRows, so a figure is rounded alike whichever way it is
    // read. The range layout rounds only MTM among its amounts, as that is the one it totals.
    if (withTaxes) {
        r.table = report::ReportTable::fromQuery(s.con3, printedRows(sql, columns, {"MTM"}, order, {"AvgRate"}),
                                                  st.params);
    } else if (snapshot) {
        r.table = readPositions(s, o, {sql, st.params}, columns, totalled, order);
    } else {
        // The caller's transaction may not hold one snapshot for several reads: the rows are read whole.
        r.table = report::ReportTable::fromQuery(s.con3, printedRows(sql, columns, totalled, order, {"avgrate"}),
                                                  st.params);
    }
    // Ends only the transaction opened above; one that belongs to the caller is left open for the
    // caller to finish.
    if (snapshot) snapshot->commit();
    return r;
}

std::optional<Refusal> ViewRefusal(Session& s, const NetPositionOptions& o) {
    // An empty client means no client filter, so there is nothing to look up.
    if (!o.clientFrom.isEmpty() && !PartyExists(s, o.clientFrom))
        return Refusal{"Invalid Client Code", "Validate", MsgIcon::Information, "Text6"};
    // The day needs a price only on the chosen exchange. With "All", a price on any exchange is
    // enough, unlike PreviousPriceDate, which reads "All" as MCX.
    if (o.firstBf() && o.dates() == DateSelection::DateRange) {
        QString sql = "SELECT 1 FROM " + s.table("CODAILYPRICE") + " WHERE WDATE = to_date($1::text, 'DD-MM-YYYY')";
        QVariantList params{o.dateFrom};
        if (o.exchange != "All") {
            // The second placeholder and its value are added together, so the count of parameters
            // matches the text of the statement in both cases.
            sql += " AND EXCHANGE = $2::text";
            params << o.exchange;
        }
        if (!s.con3.firstRow(sql + " LIMIT 1", params))
            return Refusal{"Closing Rate Not Found for : " + o.dateFrom, "Error", MsgIcon::Critical, {}};
    }
    return std::nullopt;
}

}  // namespace tarvex::positions
