#include "reports/trade_confirmation.h"

#include "common/text_columns.h"
#include "platform/files.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"

#include <QPrinterInfo>

namespace tarvex::reports {

namespace {

using report::Field;
using report::SumScope;

// Quantities at every place they have (a trade file may hold parts of a lot) and summed, prices at four places,
// values at two and summed.
TextColumn quantity(const QString& heading, const QString& name) {
    return TextColumn::number(heading, name, 10, TextColumn::kEveryPlace, true);
}
TextColumn price(const QString& heading, const QString& name, int width) {
    return TextColumn::number(heading, name, width, 4, false);
}
TextColumn value(const QString& heading, const QString& name, int width) {
    return TextColumn::number(heading, name, width, 2, true);
}

// The quantities and values of the group summed under their columns, the label in the room before the first sum.
report::Line sumLine(const std::vector<TextColumn>& columns, const QString& label) {
    return labelledTotalLine(columns, label, SumScope::Group);
}

// Every leg repeats the client's charges of the period: printed once, from the client's last leg.
report::Band chargesBand() {
    const std::pair<const char*, const char*> charges[] = {{"Service Tax", "STAX"},  {"Trans. Tax", "NSETAX"},
                                                           {"Stamp Duty", "STAMP"},  {"S.Tax Turn.", "STAX_TURN"},
                                                           {"TAX1", "TAX1"},         {"S.Tax TAX1", "STAX_TAX1"}};
    report::Band band;
    for (int half = 0; half < 2; ++half) {
        report::Line line;
        for (int i = 0; i < 3; ++i) {
            const auto& [label, column] = charges[half * 3 + i];
            line.fields.push_back(Field::text(label, i * 34, 12));
            line.fields.push_back(Field::number(column, i * 34 + 13, 14, 2));
        }
        band.lines.push_back(line);
    }
    return band;
}

// The widest series of the rows, so that an option's strike and type are never cut off; at least `least`.
int seriesWidth(const report::ReportTable& rows, int least) {
    const int column = rows.columnIndex("SERIES");
    int width = least;
    for (int i = 0; column >= 0 && i < rows.rowCount(); ++i)
        width = std::max(width, static_cast<int>(rows.row(i)[column].toString().size()));
    return width;
}

QString switchOf(const report::ReportTable& rows, const QString& column) {
    if (rows.rowCount() == 0) return QStringLiteral("Y");
    return rows.row(0)[rows.columnIndex(column)].toString();
}

// What a design prints besides the legs. The confirmation statement's rows carry all of it; the contract-date
// window's lighter rows carry no period, user id, bought and sold quantities, client phone or bill charges, but
// a service tax of each leg.
struct Design {
    bool period = true;
    bool userId = true;          // under "Show TradeTime,UserID" with the trade time
    bool buySellQty = true;      // else one signed quantity
    bool clientPhone = true;
    bool billCharges = true;     // the client's period totals, once per client
    bool switches = true;        // USERID_TIME and SHOW_BROK; without them the time and brokerage print
    bool legTax = false;         // a service tax per leg, summed with the values
    bool pagePerExchange = false;  // each exchange under its own firm heading
    int cpi = 15;
};

report::Report buildConfirmation(report::ReportTable rows, ConfLayout layout, bool pageBreak, const Design& d) {
    const bool timeAndUser = !d.switches || switchOf(rows, "USERID_TIME") == "Y";
    const bool brokerage = !d.switches || switchOf(rows, "SHOW_BROK") == "Y";
    const bool byDate = layout == ConfLayout::DateContract;

    std::vector<TextColumn> columns{TextColumn::date("Date", "TRADE_DATE")};
    if (byDate) columns.push_back(TextColumn::text("Contract", "SERIES", seriesWidth(rows, 25)));
    if (timeAndUser) columns.push_back(TextColumn::text("Time", "TRADE_TIME", d.userId ? 10 : 8));
    if (timeAndUser && d.userId) columns.push_back(TextColumn::text("User Id", "USERID", 10));
    if (d.buySellQty) {
        columns.push_back(quantity("Buy Qty", "BUYQTY"));
        columns.push_back(quantity("Sell Qty", "SALEQTY"));
    } else {
        columns.push_back(quantity("Qty", "TRN_QTY"));
    }
    columns.push_back(price("Price", "TRADEPRICE", 12));
    if (brokerage) columns.push_back(price("Brok.", "BROK", 10));
    columns.push_back(price("Net Price", "NETPRICE", 12));
    columns.push_back(value("Buy Value", "PVALUE", 15));
    columns.push_back(value("Sell Value", "SVALUE", 15));
    if (d.legTax) columns.push_back(value("S.Tax", "STAX", 10));
    const int width = std::max(columnsWidth(columns), 100);

    report::Report r;
    r.title = QStringLiteral("Trade Confirmation");
    r.table = std::move(rows);
    report::Layout& l = r.layout;
    l.cpi = d.cpi;
    l.linesPerPage = 60;
    l.width = width;
    report::Line title{Field::text("TRADE CONFIRMATION", 0), Field::text("Exchange : ", 20),
                       Field::value("EXCHANGE", 31, 6)};
    if (d.period) {
        for (const Field& f : {Field::text("From ", 39), Field::date("FDATE", 44), Field::text(" To ", 54),
                               Field::date("TDATE", 58)})
            title.fields.push_back(f);
    }
    title.fields.push_back(Field::pageNumber(width - 20, 20).right());
    l.pageHeader = {{Field::value("COMPANY", 0, width).strong()},
                    {Field::value("ADD1", 0, 50), Field::value("ADD2", 51, 49)},
                    {Field::value("ADD3", 0, 50), Field::value("ADD4", 51, 49)},
                    {Field::text("Phone : ", 0), Field::value("PHNOS", 8, 40)},
                    title,
                    {Field::fill('=', 0, width)}};

    report::Group client;
    client.keys = {"CLNT"};
    client.newPage = pageBreak;
    client.header = {{Field::text("Client : ", 0), Field::value("CLNT", 9, 10).strong(), Field::value("PAR_NAME", 20, 50)}};
    if (d.clientPhone) client.header.lines.push_back({Field::text("Phone  : ", 0), Field::value("PHNOS1", 9, 20)});
    for (const report::Line& line : {report::Line{Field::fill('-', 0, width)}, headingLine(columns),
                                     report::Line{Field::fill('-', 0, width)}})
        client.header.lines.push_back(line);
    client.footer.lines.push_back({Field::fill('-', 0, width)});
    client.footer.lines.push_back(sumLine(columns, byDate ? "Client Total" : "Total"));
    if (d.billCharges)
        for (const report::Line& line : chargesBand().lines) client.footer.lines.push_back(line);
    client.footer.lines.push_back({Field::fill('-', 0, width)});
    client.footer.lines.push_back({});
    if (d.pagePerExchange) {
        report::Group exchange;
        exchange.keys = {"EXCHANGE"};
        exchange.newPage = true;
        l.groups.push_back(exchange);
    }
    l.groups.push_back(client);
    if (!byDate) {
        report::Group contract;
        contract.keys = {"SERIES"};
        contract.header = {{Field::text("Contract : ", 0), Field::value("SERIES", 11, seriesWidth(r.table, 35)).strong()}};
        contract.footer = {sumLine(columns, "Sub Total"), {}};
        l.groups.push_back(contract);
    }
    l.detail = {detailLine(columns)};

    // The confirmation's own sheet, 240 by 350 millimetres, on the report printer when one is installed.
    l.print.paperMillimetres = QSizeF(240, 350);
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    return r;
}

}  // namespace

report::Report confirmationReport(report::ReportTable rows, ConfLayout layout, bool pageBreak) {
    return buildConfirmation(std::move(rows), layout, pageBreak, {});
}

report::Report contractDateConfirmationReport(report::ReportTable rows, bool pageBreak) {
    Design d;
    d.period = d.userId = d.buySellQty = d.clientPhone = d.billCharges = d.switches = false;
    d.legTax = d.pagePerExchange = true;
    d.cpi = 12;
    return buildConfirmation(std::move(rows), ConfLayout::ContractDate, pageBreak, d);
}

QByteArray confirmationText(const report::Report& report) { return report::renderText(report); }

ClientFiles writeClientConfirmations(const report::ReportTable& rows, ConfLayout layout, bool pageBreak,
                                     const QString& folder, const std::function<void(const QString&)>& progress) {
    ClientFiles files;
    const int code = rows.columnIndex("CLNT");
    const int group = rows.columnIndex("GRP");
    for (int first = 0; first < rows.rowCount();) {
        const QString client = rows.row(first)[code].toString();
        report::ReportTable own(rows.columns());
        int next = first;
        for (; next < rows.rowCount() && rows.row(next)[code].toString() == client; ++next) own.addRow(rows.row(next));
        if (progress) progress(group >= 0 ? rows.row(first)[group].toString() : client);
        first = next;
        const std::optional<QString> path = safeFilePath(folder, "TrdConf_" + client + ".txt");
        if (!path || !writeFileAtomically(*path, confirmationText(confirmationReport(std::move(own), layout, pageBreak)))) {
            files.failed << client;
            continue;
        }
        ++files.written;
    }
    return files;
}

}  // namespace tarvex::reports
