/*
 * Turns the rows of a bill query into a paged report, either as a report object or directly as
 * text. The constructor fixes the layout from the window and design, and from that layout it
 * derives the columns worth converting. Each call then sorts its rows bill by bill, appends a net
 * amount to every row and joins the resulting table with that layout, or with a heading-only one
 * when there are no rows. The layout members stay unchanged after construction; the column lookup
 * kept from the last result is the one thing calls alter, and a mutex guards it.
 */
#include "billing/bills.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/report/text_renderer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tarvex::billing {

using report::Band;
using report::Field;
using report::Group;
using report::Layout;
using report::Line;
using report::SumScope;

namespace {

constexpr int kWidth = 132;
// This name ties the page counter in the page header to the group defined in billLayout, so both
// must keep using the constant.
const QString kBill = QStringLiteral("bill");
// The column exists only in the tables built here: Reading declares it, withNetAmount fills it and
// the layout's last band prints it.
const QString kNet = QStringLiteral("netamount");

// The data set's fields of a design, as the layout asks after them (compared without regard to case).
struct TableColumns {
    QStringList fields;
    bool has(const QString& name) const { return fields.contains(name, Qt::CaseInsensitive); }
};

// Names and types are compared position by position because a Reading stores column indexes and
// converted column types. The same columns in another order therefore need a new Reading.
bool sameColumns(const Columns& a, const Columns& b) {
    if (a.count() != b.count()) return false;
    for (int i = 0; i < a.count(); ++i)
        if (a.at(i).typeOid != b.at(i).typeOid || a.at(i).name != b.at(i).name) return false;
    return true;
}

}  // namespace

// How a result's rows become a bill's table: the columns the net amount is made of, and of the data set's columns
// only those the layout reads (the rest are never converted). Made once for the rows of a run.
struct BillReporter::Reading {
    Reading(const Columns& result, const QStringList& shown) : columns(result) {
        gr = result.indexOf("gr");
        billNo = result.indexOf("billno");
        // The posted net amount is looked up on its own and need not be among the shown columns,
        // since withNetAmount reads it straight from the row.
        billNet = result.indexOf(kBillNetField);
        // A column the rows lack is left to the layout's check, which names it.
        for (const QString& name : shown)
            if (const int c = result.indexOf(name); c >= 0) chosen.push_back(c);
        // The table's columns follow the order of `chosen`, the same list the RowReader is given,
        // so each value lands under its own column.
        std::vector<report::ReportColumn> withNet = report::ReportTable::columnsOf(result, chosen);
        // The net amount has to be the last column, because withNetAmount appends its value after
        // those the reader returns.
        withNet.push_back({kNet, report::ColumnType::Number});
        empty = report::ReportTable(std::move(withNet));
    }

    Columns columns;
    int gr = -1, billNo = -1, billNet = -1;
    std::vector<int> chosen;
    report::ReportTable empty;  // the table's columns, no row yet
};

struct BillReporter::Readings {
    std::mutex mutex;
    std::shared_ptr<const Reading> last;
};

// Returns the cached reading when the columns match, otherwise makes one and caches it. The
// returned shared pointer keeps a reading alive for its caller even if another thread replaces the
// cached one meanwhile.
std::shared_ptr<const BillReporter::Reading> BillReporter::readingOf(const Columns& columns) const {
    {
        const std::lock_guard lock(readings_->mutex);
        if (readings_->last && sameColumns(readings_->last->columns, columns)) return readings_->last;
    }
    // Built outside the lock, so other threads are not held up. Two threads may both build one for
    // the same columns; the later store wins and either result is usable.
    auto made = std::make_shared<const Reading>(columns, shown_);
    const std::lock_guard lock(readings_->mutex);
    readings_->last = made;
    return made;
}

// Each bill's net amount, on every row of it: the net amount the bill posted (the lines' values leave out a
// currency future's factor). The rows go bill by bill, in their order inside each bill.
report::ReportTable BillReporter::withNetAmount(const std::vector<Row>& rows) const {
    if (rows.empty()) return {};
    // The first row's columns stand for all the rows, so a call must be given rows of a single
    // result.
    const std::shared_ptr<const Reading> reading = readingOf(rows.front().columns());
    const Reading& how = *reading;
    std::vector<std::pair<QString, size_t>> order;
    order.reserve(rows.size());
    // The separator keeps different bills apart: gr "1" with bill "23" and gr "12" with bill "3"
    // would both read "123" without it. The index leads back to the row, so the rows themselves
    // are not moved.
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].text(how.gr) + QChar(0x1f) + rows[i].text(how.billNo), i);
    // Only the key is compared, and the stable sort leaves the rows of one bill in the order they
    // came. Bringing a bill's rows together matters because the layout starts a new page for each
    // gr and billno.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<QString, Decimal> net;
    for (const auto& [bill, i] : order) {
        const Row& r = rows[i];
        // The first row of a bill decides its amount. If that row holds null, a default Decimal is
        // stored and later rows of the bill do not replace it; if it holds a number, try_emplace
        // leaves that number alone.
        if (net.count(bill) || r.isNull(how.billNet)) {
            net.try_emplace(bill);
            continue;
        }
        const std::optional<Decimal> d = Decimal::parse(r.bytes(how.billNet));
        // One unreadable amount stops the whole table, so no bill of the call is laid out with a
        // made-up net amount.
        if (!d) throw std::invalid_argument("bill value is no number: " + r.text(how.billNet).toStdString());
        net[bill] = *d;
    }
    // The shared reading is const, so each call fills its own copy of the empty table.
    report::ReportTable out = how.empty;
    report::RowReader reader(how.chosen);
    // Here `gr` holds the combined key of gr and billno, the same key the amounts were stored
    // under.
    for (const auto& [gr, i] : order) {
        QVariantList values = reader.read(rows[i]);
        values << net[gr].toExactText();
        out.addRow(std::move(values));
    }
    return out;
}

namespace {

// Adds the company line and two address lines in either branch, so the header keeps its height
// whichever address fields the design has. In the four-part form the halves adjoin: 16 + 50 = 66,
// where the second begins.
void firmLines(const TableColumns& c, const BillLook& look, std::vector<Line>& lines) {
    Line first{Field::value("company", 0, kWidth).centred().strong()};
    if (!look.logo.isEmpty()) first.fields.insert(first.fields.begin(), Field::image(look.logo, 0, 14, 4));
    lines.push_back(first);
    if (c.has("Address")) {
        lines.push_back(Line{Field::value("ADD1", 16, 100).centred()});
        lines.push_back(Line{Field::value("Address", 16, 100).centred()});
    } else {
        lines.push_back(Line{Field::value("add1", 16, 50), Field::value("add2", 66, 50)});
        lines.push_back(Line{Field::value("add3", 16, 50), Field::value("add4", 66, 50)});
    }
}

Layout billLayout(const TableColumns& c, const BillLook& look, const QString& title) {
    Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = kWidth;
    l.print = look.print;
    std::vector<Line> head;
    firmLines(c, look, head);
    head.push_back(Line{});
    head.push_back(Line{Field::text(title, 0, kWidth).centred().strong()});
    // The page number is counted within the bill group, and its field ends at the sheet's right
    // edge: 106 + 26 = 132.
    head.push_back(Line{Field::text("Bill No   :", 0), Field::value("billno", 12, 25), Field::text("Bill Date :", 40),
                        Field::date("billdate", 52), Field::text("Trade Date :", 66), Field::date("bdate", 79),
                        Field::groupPageNumber(kBill, 106, 26).right()});
    Line client{Field::text("Client    :", 0), Field::value("par_code", 12, 12), Field::value("par_name", 25, 50).strong()};
    if (c.has("itaxno")) {
        client.fields.push_back(Field::text("PAN :", 90));
        client.fields.push_back(Field::value("itaxno", 96, 20));
    }
    head.push_back(client);
    if (c.has("cl_address")) {
        head.push_back(Line{Field::value("CL_ADD1", 12, 100)});
        head.push_back(Line{Field::value("cl_address", 12, 100)});
    } else {
        head.push_back(Line{Field::value("par_add1", 12, 50), Field::value("par_add2", 63, 50)});
        head.push_back(Line{Field::value("par_add3", 12, 50), Field::value("par_add4", 63, 50)});
    }
    head.push_back(Line{Field::fill('-', 0, kWidth)});
    // These captions use the same offsets and widths as the detail fields below, for example 95
    // and 16 for the purchase value. Moving a column means changing both, and the group totals as
    // well.
    head.push_back(Line{Field::text("Contract", 0), Field::text("Date", 27), Field::text("Type", 38),
                        Field::text("Qty", 43, 10).right(), Field::text("Rate", 54, 12).right(),
                        Field::text("Net Rate", 67, 12).right(), Field::text("Brok", 81, 13).right(),
                        Field::text("Purchase Value", 95, 16).right(), Field::text("Sale Value", 112, 16).right()});
    head.push_back(Line{Field::fill('-', 0, kWidth)});
    l.pageHeader.lines = head;

    l.detail = {Line{Field::value("Contract", 0, 26), Field::date("trade_date", 27), Field::value("tradestatus", 38, 4),
                     Field::value("trn_qty", 43, 10).right(), Field::number("tradeprice", 54, 12, 4),
                     // A line's brokerage to 999 crore, its values to 99,999 crore.
                     Field::number("netprice", 67, 12, 4), Field::number("diff", 81, 13, 2),
                     Field::number("PVALUE", 95, 16, 2), Field::number("SVALUE", 112, 16, 2)}};

    Group bill;
    bill.name = kBill;
    // One bill a page: a client's day under All Bills holds a daily and an expiry bill, each with its own charges.
    bill.keys = {"gr", "billno"};
    bill.newPage = true;
    bill.footer = {Line{Field::fill('-', 0, kWidth)},
                   Line{Field::text("Total", 0), Field::sum("PVALUE", SumScope::Group, 95, 16, 2),
                        Field::sum("SVALUE", SumScope::Group, 112, 16, 2)},
                   Line{Field::fill('-', 0, kWidth)}};
    // A charge prints one value from its column and is not summed over the bill's lines, unlike
    // Turnover. The amount ends at 110 + 18 = 128, the right edge of the Sale Value column (112 +
    // 16), and a label from 70 to 108 leaves two blanks before it.
    const auto charge = [](const Field& label, const QString& column) {
        return Line{label, Field::number(column, 110, 18, 2)};
    };
    const auto named = [](const QString& column) { return Field::value(column, 70, 38); };
    const auto text = [](const QString& caption) { return Field::text(caption, 70, 38); };
    Band last;
    last.lines.push_back(Line{Field::text("Turnover", 0), Field::sum("Turnover", SumScope::Group, 12, 18, 2)});
    last.lines.push_back(charge(text("Service Tax on Brokerage"), "stax"));
    last.lines.push_back(charge(text("Transaction Charges"), "nsetax"));
    // "Format- I" names the bill's service tax on transaction charges stax_nsetax.
    last.lines.push_back(
        charge(text("Service Tax on Trxn. Charges"), c.has("stax_turn") ? "stax_turn" : "stax_nsetax"));
    last.lines.push_back(charge(named("Stampdutynarr"), "Stamp"));
    last.lines.push_back(charge(text("Service Tax on Stamp Duty"), "stax_stamp"));
    last.lines.push_back(charge(c.has("TAX1NARR") ? named("TAX1NARR") : text("Clg. Chrg"), "tax1"));
    last.lines.push_back(charge(text("Service Tax on Clg. Chrg"), "STAX_TAX1"));
    last.lines.push_back(charge(named("TOTNARR"), "TOTMINBROK"));
    last.lines.push_back(charge(text("Service Tax on Min. Brokerage"), "STAX_TOTMINBROK"));
    last.lines.push_back(charge(named("Postnarr"), "postchrg"));
    // The margin line appears only for a design whose fields include it, so the band is one line
    // shorter otherwise.
    if (c.has("MG13_Margin")) last.lines.push_back(charge(text("Margin"), "MG13_Margin"));
    last.lines.push_back(Line{Field::fill('=', 70, 58)});
    last.lines.push_back(Line{Field::text("Net Amount", 70).strong(), Field::number(kNet, 110, 18, 2).drCrMarked().strong()});
    last.lines.push_back(Line{Field::value("ReportMsg", 0, kWidth).wrapped()});
    bill.lastPageBand = last;
    l.groups = {bill};
    return l;
}

// All Bills shares the daily title, and headingOf makes the same choice for the printed heading.
QString titleOf(const BillInputs& in) {
    if (in.window == BillWindow::Expiry) return QStringLiteral("Expiry Bills");
    return QStringLiteral("Daily MTM Bills");
}

QString headingOf(const BillInputs& in) {
    if (in.window == BillWindow::Expiry) return QStringLiteral("FUTURE EXPIRY BILL");
    return QStringLiteral("MTM BILL");
}

}  // namespace

BillReporter::BillReporter(const BillInputs& in, BillDesign design, const BillLook& look)
    : title_(titleOf(in)), readings_(std::make_shared<Readings>()) {
    BillLook shown = look;
    // Cleared on a copy, so the caller's look can serve other reporters; an empty logo makes
    // firmLines leave the image out.
    if (design == BillDesign::Format1) shown.logo.clear();  // the design has no logo
    layout_ = billLayout(TableColumns{BillFields(in.window, design)}, shown, headingOf(in));
    shown_ = report::columnsReadBy(layout_);
    // The layout reads the net amount, but it is computed here and not taken from the result. Left
    // in the list, a result column of that name would be chosen as well and the table would hold
    // two.
    shown_.removeAll(kNet);
    // No bill: one page that says which bills were asked for.
    empty_.pageHeader = {Line{Field::text(headingOf(in), 0, kWidth).centred().strong()}};
    empty_.print = look.print;
}

// The report receives its own copy of the layout, so it does not depend on this reporter staying
// alive.
report::Report BillReporter::operator()(std::vector<Row> rows) const {
    report::Report r;
    r.title = title_;
    if (rows.empty()) {
        r.layout = empty_;
        return r;
    }
    r.table = withNetAmount(rows);
    r.layout = layout_;
    return r;
}

// Uses the same table and layouts as the call operator, so a change to either reaches both
// outputs.
QByteArray BillReporter::text(const std::vector<Row>& rows) const {
    if (rows.empty()) return report::renderText(report::ReportTable(), empty_);
    return report::renderText(withNetAmount(rows), layout_);
}

// Builds a reporter for this one call, so neither the layout nor the column lookup is reused. A
// run over many clients should hold one BillReporter instead.
report::Report comtmbills(const BillInputs& in, std::vector<Row> rows, const BillLook& look) {
    return BillReporter(in, BillDesign::Default, look)(std::move(rows));
}

report::Report Bill_Format1(const BillInputs& in, std::vector<Row> rows, const BillLook& look) {
    return BillReporter(in, BillDesign::Format1, look)(std::move(rows));
}

}  // namespace tarvex::billing
