#include "brokerage/slab_lists.h"

#include "common/db_helpers.h"
#include "common/lookups.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_table.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <algorithm>

namespace tarvex::brokerage {

const QStringList kSlabQueryHeaders{"Code",    "Name",      "Contract", "Brok Type", "Fix Brok", "Fix Min",
                                    "Exp Brok", "Unit/Brok", "From",     "To",        "Exchange"};

const QStringList kSlabListFields{" ", "Client", "Branch", "DateFrom", "DateTo", "BrokType", "symbol", "Fixed", "Minimum"};

namespace {

// One master row a client (an old company may hold a code twice), so that a slab is listed once.
QString slabClientRows(const Session& s) { return OneClientRows(s, "PAR_NAME, BRANCHIND, BRANCHIND_SUB"); }

// The list's query: $1 exchange, $2 branch (NULL: every branch), $3 code beginning (NULL: every code).
QString slabListSql(const Session& s) {
    return "SELECT '' AS \" \", b.SLB_CLIENTCD AS \"Client\", COALESCE(NULLIF(p.BRANCHIND, ''), 'HO') AS \"Branch\","
           " to_char(b.SLBFROM, 'DD-MM-YYYY') AS \"DateFrom\", to_char(b.SLBTO, 'DD-MM-YYYY') AS \"DateTo\","
           " b.SLB_BROKTYPE AS \"BrokType\", b.SLB_SYMBOL AS \"symbol\", b.FIXEDBROK AS \"Fixed\","
           " b.FIXMIN AS \"Minimum\" FROM " + s.table("COBROKSLAB") + " b JOIN " + slabClientRows(s) +
           " p ON p.PAR_CODE = b.SLB_CLIENTCD WHERE b.SLB_CLIENTCD <> 'COMMON' AND b.EXCHANGE = $1::text"
           " AND ($2::text IS NULL OR COALESCE(NULLIF(p.BRANCHIND, ''), 'HO') = $2::text)"
           " AND ($3::text IS NULL OR left(b.SLB_CLIENTCD, length($3::text)) = $3::text)";
}

}  // namespace

std::vector<QStringList> SlabQueryRows(Session& s, const SlabQueryFilter& f) {
    const QString exchange = f.exchange == kAllExchanges ? QString() : f.exchange;
    std::vector<QStringList> out;
    for (const Row& r : s.con3.rows(
             "SELECT b.SLB_CLIENTCD, left(p.PAR_NAME, 35), b.SLB_SYMBOL, b.SLB_BROKTYPE, b.FIXEDBROK, b.FIXMIN,"
             " b.OPTIONEXPIRY, b.BROKTYPE, to_char(b.SLBFROM, 'DD-MM-YYYY'), to_char(b.SLBTO, 'DD-MM-YYYY'),"
             " b.EXCHANGE FROM " + s.table("COBROKSLAB") + " b JOIN " + slabClientRows(s) +
                 " p ON p.PAR_CODE = b.SLB_CLIENTCD WHERE b.SLB_CLIENTCD <> 'COMMON'"
                 " AND ($1::text IS NULL OR b.SLB_CLIENTCD = $1::text)"
                 " AND ($2::text IS NULL OR COALESCE(NULLIF(p.BRANCHIND, ''), 'HO') = $2::text)"
                 // The client master writes the sub-branch into BRANCHIND_SUB.
                 " AND ($3::text IS NULL OR COALESCE(NULLIF(p.BRANCHIND_SUB, ''), 'HO') = $3::text)"
                 " AND ($4::text IS NULL OR b.EXCHANGE = $4::text)",
             {TrimmedOrNull(f.client), TrimmedOrNull(f.branch), TrimmedOrNull(f.subBranch), TrimmedOrNull(exchange)})) {
        QStringList cells;
        for (int c = 0; c < kSlabQueryHeaders.size(); ++c) cells << r.text(c);
        out.push_back(cells);
    }
    return out;
}

int SlabQueryGridRows(int slabs) { return std::max(22, slabs + 1); }

void ExportSlabQuery(const QString& path, const std::vector<QStringList>& gridRows) {
    std::vector<QStringList> sheet{kSlabQueryHeaders};
    sheet.insert(sheet.end(), gridRows.begin(), gridRows.end());
    writeSheet(path, "Brokerage", sheet, {4, 5, 6});  // fixed, minimum and expiry brokerage
}

std::vector<QStringList> SlabListRows(Session& s, const SlabListFilter& f) {
    std::vector<QStringList> out;
    for (const Row& r :
         s.con3.rows(slabListSql(s), {f.exchange, TrimmedOrNull(f.branch), TrimmedOrNull(f.clientPrefix)})) {
        QStringList cells;
        for (int c = 0; c < kSlabListFields.size(); ++c) cells << r.text(c);
        out.push_back(cells);
    }
    return out;
}

report::Report ClBrokReport(Session& s, const SlabListFilter& f) {
    using report::Field;
    report::Report r;
    r.title = "Brokerage List";
    r.table = report::ReportTable::fromQuery(s.con3, slabListSql(s), {f.exchange, TrimmedOrNull(f.branch), QVariant()});
    report::Layout& l = r.layout;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = 100;
    l.pageHeader = {
        {Field::text(s.CompanyName, 0, 100).centred().strong()},
        {Field::text("Brokerage List : " + f.exchange, 0, 100).centred()},
        {Field::pageNumber(80, 20).right()},
        {Field::fill('-', 0, 100)},
        {Field::text("Client", 0), Field::text("Branch", 11), Field::text("From", 18), Field::text("To", 29),
         Field::text("Type", 40), Field::text("Symbol", 45), Field::text("Fixed", 61, 18).right(),
         Field::text("Minimum", 80, 18).right()},
        {Field::fill('-', 0, 100)},
    };
    l.detail = {{Field::value("Client", 0, 10), Field::value("Branch", 11, 6), Field::value("DateFrom", 18, 10),
                 Field::value("DateTo", 29, 10), Field::value("BrokType", 40, 4), Field::value("symbol", 45, 15),
                 Field::value("Fixed", 61, 18).right(), Field::value("Minimum", 80, 18).right()}};
    l.reportFooter = {{Field::fill('-', 0, 100)}};
    return r;
}

QString DosPrintClBrok(const report::Report& r) {
    report::Report printed = r;
    printed.layout.cpi = 15;
    printed.layout.linesPerPage = 60;
    const QString path = reportTextPath();
    report::writeText(report::paginate(printed), path);
    return path;
}

}  // namespace tarvex::brokerage
