#pragma once

#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

#include <array>

namespace tarvex {

class Session;

// The eight date ranges of the age-wise list, both ends included; the last has no lower end (an invalid date).
struct AgeRange {
    QDate from{};
    QDate to{};
};
using AgeRanges = std::array<AgeRange, 8>;

// The ranges of an as-on date: three days three times, sixteen days twice, thirty-one, ninety-one, then all older.
AgeRanges FillAgeRanges(const QDate& asOn);

enum class AgeReportType { TypeI, TypeII };

// The fields of "Agewise Debtor/Creditor List".
struct AgeListFields {
    QString exchange = QStringLiteral("All");  // Type I only
    QString asOn{};                            // dd-mm-yyyy
    QString filterValue{};                     // the number it begins with
    AgeReportType type = AgeReportType::TypeI;
    bool debtors = true;                       // Type I only: else the creditors
    // Type I only, as the boxes hold them: dd-mm-yyyy, an empty or unreadable box gives its range no rows.
    std::array<QString, 8> rangeFrom{}, rangeTo{};
};

// Type I, one row per client of "Sundry Debtors/Creditors" from the day totals: EXCHANGE, ASONDATE, PARTY_CD,
// NAME (35 characters), CLOS_BAL (the nets of the eight ranges added), RANGE1..RANGE8 (a range's net on the
// other side than the selection shows 0). Debtors: CLOS_BAL below 0; creditors: above 0.
report::ReportTable AgeTypeIRows(Session& s, const AgeListFields& f);
// Type II, one row per debtor over every exchange from its ledger rows up to the date: ASONDATE, PARTY_CD,
// RNG30, RNG60, RNG90, RNG180, ABOVE (the balance in the bucket of the days since the last entry, the others
// empty), DY (those days), BAL.
report::ReportTable AgeTypeIIRows(Session& s, const AgeListFields& f);

// ShowSTTRep: the selected type's report, AgeDCListRP2 or AgeingRP2.
report::Report ShowSTTRep(Session& s, const AgeListFields& f);
report::Layout AgeDCListRP2();
report::Layout AgeingRP2();

// STTExport: the report as paginated text in report.txt (60 lines a page, 15 characters an inch); with
// `print` then handed to print.sh. Errors are thrown.
void STTExport(Session& s, const AgeListFields& f, bool print);

inline constexpr const char* kAgeListExported = "Report Exported Successfully";

}  // namespace tarvex
