#include "contract_notes/cont_note.h"

#include "common/date_format.h"
#include "common/read_snapshot.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "masters/contract_rules.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_table.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

namespace tarvex::contract_notes {

namespace {

using report::Band;
using report::Field;
using report::Line;
using report::SumScope;

// The brokerage column holds a day's brokerage on one note to a hundred crore.
constexpr int kWidth = 153;
constexpr int kDefaultLines = 30;
constexpr const char* kNoteGroup = "note";

const std::vector<NoteDesign> kDesigns = {
    {"MCX", "CONTRACT NOTE (MCX)", true},
    {"NCDEX", "CONTRACT NOTE (NCDEX)", true},
    {"NMCE", "CONTRACT NOTE (NMCE)", false},
};

// The firm's texts of the exchange's PARA row and the single PARAMETERS row.
struct FirmTexts {
    QString company, address, correspondence, email, pan, place, officer;
    QStringList signatories;
    int linesPerPage = kDefaultLines;
};

QString joined(const Row& r, const QStringList& columns, const QString& separator) {
    QStringList parts;
    for (const QString& c : columns)
        if (!r.text(c).trimmed().isEmpty()) parts << r.text(c).trimmed();
    return parts.join(separator);
}

FirmTexts firmTexts(const Session& s, const QString& exchange) {
    FirmTexts f;
    f.company = s.CompanyName;
    const auto r = s.con3.firstRow(
        "SELECT p.COMPANY, p.CONTLINE, p.CONTADD1, p.CONTADD2, p.CONTADD3, p.CORPADD1, p.CORPADD2, p.CORPADD3,"
        " p.EMAIL, p.PANNO, p.PLACE, p.AUTHSIGN1, p.AUTHSIGN2, p.AUTHSIGN3, p.AUTHSIGN4,"
        " (SELECT concat_ws(', ', q.COMP_OFF_NAME, q.COMP_OFF_CONT_NO, q.COMP_OFF_EMAIL) FROM " +
            s.table("PARAMETERS") + " q LIMIT 1) AS OFFICER"
        " FROM " + s.table("PARA") + " p WHERE p.EXCHANGE = $1::text ORDER BY p.ROW_ID LIMIT 1",
        {exchange});
    if (!r) return f;
    if (!r->text("COMPANY").isEmpty()) f.company = r->text("COMPANY");
    if (!r->isNull("CONTLINE")) f.linesPerPage = int(r->integer("CONTLINE"));
    f.address = joined(*r, {"CONTADD1", "CONTADD2", "CONTADD3"}, ", ");
    f.correspondence = joined(*r, {"CORPADD1", "CORPADD2", "CORPADD3"}, ", ");
    f.email = r->text("EMAIL");
    f.pan = r->text("PANNO");
    f.place = r->text("PLACE");
    f.officer = r->text("OFFICER");
    for (const char* c : {"AUTHSIGN1", "AUTHSIGN2", "AUTHSIGN3", "AUTHSIGN4"})
        if (!r->text(c).trimmed().isEmpty()) f.signatories << r->text(c);
    return f;
}

Field centred(const QString& text) { return Field::text(text, 0, kWidth).centred(); }

// Every page of a note begins with the firm, the note and the client, so a note that runs over shows whose it is.
Band pageHeader(const NoteDesign& design, const FirmTexts& f) {
    Band b;
    b.lines.push_back(Line{centred(f.company).strong()});
    b.lines.push_back(Line{centred(f.address)});
    b.lines.push_back(Line{centred(f.correspondence.isEmpty() ? QString() : "Correspondence: " + f.correspondence)});
    b.lines.push_back(Line{centred("Email: " + f.email + "   PAN: " + f.pan)});
    b.lines.push_back(Line{centred(design.heading).strong()});
    b.lines.push_back(Line{Field::text("Contract Note No.: ", 0), Field::value("CONTNO", 19, 25),
                           Field::text("Trade Date: ", 110), Field::date("TRADE_DATE", 122)});
    b.lines.push_back(Line{Field::text("Client: ", 0), Field::value("PAR_CODE", 8, 10), Field::value("PAR_NAME", 19, 60),
                           Field::text("PAN: ", 110), Field::value("ITAXNO", 115, 15)});
    b.lines.push_back(Line{Field::value("PAR_ADD1", 8, 50), Field::value("PAR_ADD2", 60, 50)});
    b.lines.push_back(Line{Field::value("PAR_ADD3", 8, 50), Field::value("PAR_ADD4", 60, 40),
                           Field::text("Pin: ", 110), Field::value("PINCODE", 115, 10)});
    b.lines.push_back(Line{Field::fill('-', 0, kWidth)});
    Line headings{Field::text("Order No", 0),   Field::text("Trade No", 17),  Field::text("Time", 30),
                  Field::text("Contract", 39),  Field::text("Buy Qty", 62, 8).right(),
                  Field::text("Buy Rate", 71, 12).right(), Field::text("Brokerage", 84, 12).right(),
                  Field::text("Buy Net", 97, 14).right(),  Field::text("Sell Qty", 112, 8).right(),
                  Field::text("Sell Rate", 121, 12).right(), Field::text("Sell Net", 134, 14).right()};
    if (design.showUnit) headings.fields.push_back(Field::text("Unit", 149, 4).right());
    b.lines.push_back(headings);
    b.lines.push_back(Line{Field::fill('-', 0, kWidth)});
    return b;
}

// Purchases beside sales, one trade a line.
Band detail(const NoteDesign& design) {
    // A longer order or trade number, contract name or unit runs on below, never cut or starred.
    Line l{Field::value("ORDERNO", 0, 16).wrapped(),
           Field::value("TRADENO", 17, 12).wrapped(),
           Field::value("TRADE_TIME", 30, 8),
           Field::value("CONTRACT", 39, 22).wrapped(),
           Field::value("PurQty", 62, 8).right().blankZero(),
           Field::number("PurPrice", 71, 12, 4).blankZero(),
           Field::number("BROKERAGE", 84, 12, 2).blankZero(),  // a sale's as well as a purchase's
           Field::number("PurNet", 97, 14, 2).blankZero(),
           Field::value("SaleQty", 112, 8).right().blankZero(),
           Field::number("SalePrice", 121, 12, 4).blankZero(),
           Field::number("SaleNet", 134, 14, 2).blankZero()};
    if (design.showUnit) l.fields.push_back(Field::value("UNIT", 149, 4).right().wrapped());
    return Band{l};
}

// The note's totals over its trades; the bill's charges once, as the bill holds them.
Band noteFooter(const FirmTexts& f) {
    const auto charge = [](const QString& caption, const QString& column) {
        return Line{Field::text(caption, 97, 36).right(), Field::number(column, 134, 14, 2)};
    };
    Band b;
    b.lines.push_back(Line{Field::fill('-', 0, kWidth)});
    // A quantity total keeps the places of the quantities above it: 2.5 and 3 make 5.5.
    const auto quantity = [](const QString& column, int at) {
        Field f = Field::sum(column, SumScope::Group, at, 8, 0);
        f.format.kind = report::Format::Kind::Auto;
        return f;
    };
    b.lines.push_back(Line{Field::text("Total", 39), quantity("PurQty", 62),
                           Field::sum("BROKERAGE", SumScope::Group, 84, 12, 2),
                           Field::sum("PurNet", SumScope::Group, 97, 14, 2),
                           quantity("SaleQty", 112),
                           Field::sum("SaleNet", SumScope::Group, 134, 14, 2)});
    b.lines.push_back(Line{Field::text("Value of Purchases", 39), Field::sum("PurValue", SumScope::Group, 97, 14, 2),
                           Field::text("Value of Sales", 112), Field::sum("SaleValue", SumScope::Group, 134, 14, 2)});
    b.lines.push_back(charge("Service Tax", "STAX"));
    b.lines.push_back(charge("Transaction Tax", "NSETAX"));
    b.lines.push_back(charge("Service Tax on Transaction Tax", "STAX_TURN"));
    b.lines.push_back(charge("Stamp Duty", "STAMP"));
    b.lines.push_back(charge("Service Tax on Stamp Duty", "STAX_STAMP"));
    b.lines.push_back(Line{Field::fill('-', 0, kWidth)});
    b.lines.push_back(Line{Field::text("Place: " + f.place, 0), Field::text("For " + f.company, 100, 50)});
    b.lines.push_back(Line{Field::text(f.officer.isEmpty() ? QString() : "Compliance Officer: " + f.officer, 0, 95),
                           Field::text(f.signatories.join(" / "), 100, 50)});
    b.lines.push_back(Line{Field::text("Authorised Signatory", 100)});
    return b;
}

report::Layout noteLayout(const NoteDesign& design, const FirmTexts& f) {
    report::Layout l;
    l.cpi = 12;
    l.width = kWidth;
    l.linesPerPage = f.linesPerPage;
    l.pageHeader = pageHeader(design, f);
    report::Group note;
    note.keys = {"CONTNO"};
    note.newPage = true;
    note.name = kNoteGroup;
    note.footer = noteFooter(f);
    l.groups.push_back(note);
    l.detail = detail(design);
    l.pageFooter = Band{Line{Field::groupPageNumber(kNoteGroup, kWidth - 22, 22).right()}};
    return l;
}

// The head each page repeats, with room for one trade below it.
int fewestLines(const report::Layout& l) {
    return int(l.pageHeader.lines.size() + l.pageFooter.lines.size()) + 1;
}

}  // namespace

std::optional<NoteDesign> DesignOf(const QString& exchange) {
    for (const NoteDesign& d : kDesigns)
        if (d.exchange == exchange) return d;
    return std::nullopt;
}

NoteQuery TradeSetQuery(const Session& s, const NoteSelection& selection) {
    SqlParams p;
    const QString ex = p.bind("exchange", selection.exchange, "text");
    const QString from = p.bind("from", selection.from, "date");
    const QString to = p.bind("to", selection.to, "date");
    const QString bought = "t.TRN_QTY > 0";
    const QString sold = "t.TRN_QTY < 0";
    const QString charged = "f.STAXMETHOD IN ('Pay', 'Charge')";
    // A rupee-converted contract's value carries its currency factor, as the trade book and the bill value it.
    const QString value = "t.TRADEPRICE * t.TRN_QTY * t.MULTIPLIER * COALESCE(t.MULTI1, 1)";
    // A trade the brokerage run never priced is charged none, as its bill counts it: its net is its value.
    const QString brok = "COALESCE(t.TRN_BROK, 0)";
    QString sql =
        "SELECT t.TRADE_DATE, c.CONTNO, m.PAR_CODE, m.PAR_NAME, m.PAR_ADD1, m.PAR_ADD2, m.PAR_ADD3, m.PAR_ADD4,"
        " m.PINCODE, m.ITAXNO, t.ORDERNO, t.TRADENO, t.TRADE_TIME,"
        " CASE WHEN " + bought + " THEN t.TRN_QTY ELSE 0 END AS PurQty,"
        " CASE WHEN " + bought + " THEN t.TRADEPRICE ELSE 0 END AS PurPrice,"
        " CASE WHEN " + bought + " THEN " + value + " ELSE 0 END AS PurValue,"
        // The brokerage and the net of a trade in the paisa the note prints, so the note's totals are the sums
        // of its lines.
        " CASE WHEN " + bought + " THEN round(" + brok + ", 2) ELSE 0 END AS PurBrok,"
        " CASE WHEN " + bought + " THEN round(" + value +
        "  + CASE WHEN " + charged + " THEN " + brok + " ELSE 0 END, 2) ELSE 0 END AS PurNet,"
        " t.SECURITYNAME,"
        " CASE WHEN " + sold + " THEN -t.TRN_QTY ELSE 0 END AS SaleQty,"
        " CASE WHEN " + sold + " THEN t.TRADEPRICE ELSE 0 END AS SalePrice,"
        " CASE WHEN " + sold + " THEN -" + value + " ELSE 0 END AS SaleValue,"
        " CASE WHEN " + sold + " THEN round(" + brok + ", 2) ELSE 0 END AS SaleBrok,"
        " CASE WHEN " + sold + " THEN round(-" + value +
        "  - CASE WHEN " + charged + " THEN " + brok + " ELSE 0 END, 2) ELSE 0 END AS SaleNet,"
        " b.STAX, b.NSETAX, b.STAX_TURN, b.STAMP, b.STAX_STAMP, k.QTY AS UNIT, t.MULTIPLIER, t.NETPRICE,"
        // The contract as the note prints it: an option's name holds neither its strike nor its type.
        " CASE WHEN t.INSTRUMENT_TYPE LIKE 'OPT%' THEN concat_ws(' ', t.SECURITYNAME, trim_scale(t.STRIKEPRICE),"
        " t.OPTIONTYPE) ELSE t.SECURITYNAME END AS CONTRACT, round(" + brok + ", 2) AS BROKERAGE"
        " FROM " + s.table("COTRNMAST") + " t"
        // One master row and one settings row of a client, so that a code stored twice prints no trade twice.
        " JOIN " + OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, PINCODE, ITAXNO") +
        " m ON m.PAR_CODE = t.CLIENTCODE JOIN " + OneClientSettingsRows(s, "STAXMETHOD") +
        " f ON f.PARTY_CD = t.CLIENTCODE AND f.EXCHANGE = " + ex +
        // The day's bills of the client taken together: each trade once, and the charges of its expiry bill
        // too, so that a client who traded only a contract expiring that day still gets the note of its trades.
        " JOIN (SELECT CLIENTID, BDATE, sum(STAX) AS STAX, sum(NSETAX) AS NSETAX, sum(STAX_TURN) AS STAX_TURN,"
        " sum(STAMP) AS STAMP, sum(STAX_STAMP) AS STAX_STAMP FROM " + s.table("COBILL") + " WHERE EXCHANGE = " + ex +
        " AND BDATE BETWEEN " + from + " AND " + to + " GROUP BY CLIENTID, BDATE) b ON b.CLIENTID = m.PAR_CODE AND b.BDATE = t.TRADE_DATE"
        " JOIN " + s.table("COPARTYCONT") + " c ON c.PARTY_CD = m.PAR_CODE AND c.EXCHANGE = " + ex +
        " AND c.PDATE = t.TRADE_DATE"
        // The master may list a contract twice: one row of it, the last entered, so that no trade prints twice.
        " JOIN " + LatestContractRows(s, "QTY") + " k ON k.CONTNAME = t.SECURITYNAME AND k.EXCHANGE = " + ex +
        " WHERE t.EXCHANGE = " + ex + " AND t.TRADE_DATE BETWEEN " + from + " AND " + to +
        " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});
    if (!selection.client.isEmpty()) sql += " AND t.CLIENTCODE = " + p.bind("client", selection.client, "text");
    sql += " ORDER BY c.CONTNO, t.SECURITYNAME, t.TRADE_TIME, t.TRN_SLNO";
    return {sql, p.values()};
}

Outcome<report::Report> ShowCont(Session& s, const NoteSelection& selection) {
    const std::optional<NoteDesign> design = DesignOf(selection.exchange);
    if (!design) return Refusal{kDesignMissing, "Validate", MsgIcon::Information};
    report::Report r;
    {
        // The firm's texts and the trades as one snapshot.
        ReadSnapshot snapshot(s.con3);
        const FirmTexts texts = firmTexts(s, selection.exchange);
        r.layout = noteLayout(*design, texts);
        const int fewest = fewestLines(r.layout);
        if (texts.linesPerPage < fewest)
            return Refusal{"Lines on Cont. Note is " + QString::number(texts.linesPerPage) +
                               ": a contract note needs at least " + QString::number(fewest) + " lines a page.",
                           "Validate", MsgIcon::Information};
        const NoteQuery trades = TradeSetQuery(s, selection);
        r.table = report::ReportTable::fromQuery(s.con3, trades.sql, trades.params);
        snapshot.done();
    }
    r.title = "Contract Note";
    return r;
}

Outcome<report::Report> ContExport(Session& s, const NoteSelection& selection) {
    Outcome<report::Report> shown = ShowCont(s, selection);
    if (shown.refused()) return shown;
    // A file of no note would be exported or printed as if notes were made.
    if (shown.value().table.rowCount() == 0)
        return Refusal{"No contract note for " + selection.exchange + " from " +
                           dateText(selection.from) + " to " + dateText(selection.to) +
                           ": report.txt was not written.",
                       "Message", MsgIcon::Information};
    report::writeText(report::paginate(shown.value()), reportTextPath());
    return shown;
}

}  // namespace tarvex::contract_notes
