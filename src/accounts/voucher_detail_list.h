#pragma once

#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// -- "Voucher Detail List": the posted, live voucher lines of a range of dates --

// showstaxL's report: the lines of `exchange` ("All" for every exchange) dated from..to, both days included,
// whose voucher is posted and not cancelled and whose account the master holds; landscape, by date and number.
report::Report VouDetailRP(Session& s, const QDate& from, const QDate& to, const QString& exchange);

inline constexpr const char* kDetailExportedMessage = "Export Successfully.";

// Export(F7) and Dos Print(F12): the report as paginated text in report.txt (60 lines a page, 15 characters an
// inch); with `print` it is then handed to print.sh. Errors are thrown to the caller.
void ExportVoucherDetailList(Session& s, const QDate& from, const QDate& to, const QString& exchange, bool print);

}  // namespace tarvex
