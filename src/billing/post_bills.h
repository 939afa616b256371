#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvex {

class Session;

namespace billing {

// tarvex-admin post-bills: the window's single-day run for one exchange, date and bill type, without a window.
// `args` are EXCHANGE DD-MM-YYYY TYPE and the switches --delete-only, --client CODE, --proceed-without-bf,
// --ignore-brokerage-check and --accept-difference. The repost question is answered Yes; the day is confirmed
// only for a trial difference of 0 unless --accept-difference. The run's messages go to the session's UI port,
// the command's own to `say`. Returns 0 when the day was committed or a client's delete found nothing to delete, 1
// when nothing was committed, 2 for arguments it cannot read.
int PostBillsCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say);

// The main menu item whose right the run of a bill type needs, the type read as PostBillsCommand reads it (in any
// case): "Option Bill Posting" for OPTDLY and OPTEXP, "Bill Posting(MTM+Expiry)" otherwise.
QString PostBillsMenuCaption(const QString& billType);

inline constexpr const char* kPostBillsUsage =
    "tarvex-admin post-bills OWNER EXCHANGE DD-MM-YYYY DLYMTM|DLYEXP|OPTDLY|OPTEXP [--delete-only] [--client CODE]"
    " [--proceed-without-bf] [--ignore-brokerage-check] [--accept-difference] [--user ID]";

}  // namespace billing
}  // namespace tarvex
