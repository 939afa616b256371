#include "accounts/voucher_printing.h"
#include "accounts/voucher_report.h"
#include "accounts/vouchers.h"

#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QPrinterInfo>

#include <stdexcept>

namespace tarvex {

QString VoucherPrinterName(Session& s, const QStringList& installedPrinters) {
    QStringList names = s.settings().list("printers/voucher");
    if (names.isEmpty()) names = reportPrinterNames();
    QString chosen;
    // Of several installed, the last in the list of installed printers wins.
    for (const QString& printer : installedPrinters)
        if (names.contains(printer, Qt::CaseSensitive)) chosen = printer;
    return chosen;
}

void Vou_Printing(Session& s, const QString& exchange, const QString& voucherNo, const QString& voucherDate) {
    report::writeText(report::paginate(VouReport(s, exchange, voucherNo, voucherDate)), reportTextPath());
    // The chosen printer becomes the program's current one, which the spooler and print.sh take from PRINTER.
    const QString printer = VoucherPrinterName(s, QPrinterInfo::availablePrinterNames());
    if (!printer.isEmpty()) qputenv("PRINTER", printer.toLocal8Bit());
    const StartResult started = StartPrintScript(voucherPrintScript(UsesVoucherPrintScript(s)));
    if (!started.started())
        throw std::runtime_error(("The voucher could not be printed: " + started.error).toStdString());
}

}  // namespace tarvex
