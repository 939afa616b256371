#pragma once

#include "platform/report/report_layout.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// The two windows that list brokerage slabs: the slab query (FOBrokQuery) and the brokerage list (BrokHelp).
// Both list only slabs of codes with an account, never "COMMON".
namespace brokerage {

// FOBrokQuery's filters, each applied only when given; exchange "All" lists every exchange.
struct SlabQueryFilter {
    QString client, branch, subBranch, exchange;
};
extern const QStringList kSlabQueryHeaders;  // the eleven column headers
// One row of eleven cells per slab, in the database's order.
std::vector<QStringList> SlabQueryRows(Session& s, const SlabQueryFilter& f);
// The grid's rows for that many slabs: 22, or one more than the slabs once they reach 22.
int SlabQueryGridRows(int slabs);
// The export: the headers and the grid's rows, to a workbook with the sheet "Brokerage".
void ExportSlabQuery(const QString& path, const std::vector<QStringList>& gridRows);

// BrokHelp's conditions: the exchange, the branch ("HO" for an account without one; empty: every branch) and,
// for the list only, the beginning of the account code.
struct SlabListFilter {
    QString exchange, branch, clientPrefix;
};
extern const QStringList kSlabListFields;  // " ", "Client", "Branch", "DateFrom", "DateTo", "BrokType", "symbol", ...
std::vector<QStringList> SlabListRows(Session& s, const SlabListFilter& f);
// Cl_Brok: the list's fields for every account of the exchange and branch (the code beginning is not applied).
report::Report ClBrokReport(Session& s, const SlabListFilter& f);
// "&Dos Print": the report as paginated text at 60 lines and 15 cpi to report.txt; its path.
QString DosPrintClBrok(const report::Report& r);

}  // namespace brokerage
}  // namespace tarvex
