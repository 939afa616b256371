#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvex {

class Session;

// tarvex-admin release-voucher: `args` are EXCHANGE DD-MM-YYYY CONTROLNO. Releases that voucher as "Voucher
// Release" does; 0 when released, 1 when refused (the reason said), 2 for arguments it cannot read.
int ReleaseVoucherCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say);

// tarvex-admin import-vouchers: `args` are EXCHANGE DD-MM-YYYY FILE (the date is the entry date). Reads the file
// as "Voucher Import" does and posts it only when every line is accepted and the lines balance; otherwise says
// each refusal and writes nothing. 0 when posted, 1 when not, 2 for arguments it cannot read.
int ImportVouchersCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say);

inline constexpr const char* kVoucherCommandsUsage =
    "tarvex-admin import-vouchers OWNER EXCHANGE DD-MM-YYYY FILE [--user ID]\n"
    "       tarvex-admin release-voucher OWNER EXCHANGE DD-MM-YYYY CONTROLNO [--user ID]";

}  // namespace tarvex
