/*
 * Runs the release and the import of vouchers from the command line. Both commands check their
 * arguments before they touch any data, call the posting functions and report through `say`, and
 * their return value is the exit code.
 */
#include "accounts/voucher_commands.h"

#include "accounts/voucher_import.h"
#include "accounts/voucher_release.h"
#include "common/date_format.h"
#include "platform/session.h"

#include <QDate>

namespace tarvex {

// A wrong number of arguments returns 2 without a word, while an unreadable value is explained
// first.
int ReleaseVoucherCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say) {
    if (args.size() != 3) return 2;
    const QDate date = dateOf(args[1]);
    bool number = false;
    // toLongLong sets `number` to false for text such as "12a", which would otherwise read as 0.
    const long long controlNo = args[2].toLongLong(&number);
    if (!date.isValid() || !number || controlNo <= 0) {
        say("The date must be DD-MM-YYYY and the control number a whole number above 0.");
        return 2;
    }
    const ReleaseResult r = ReleaseVoucherByControlNo(s, args[0], date, controlNo);
    if (r.outcome != ReleaseResult::Released) {
        // An outcome other than Released may come without a refusal, so there is a fallback text.
        say(r.refusal ? r.refusal->text : QString("Nothing was released."));
        return 1;
    }
    say(QString(kReleasedMessage) + ": " + r.voucherNo);
    return 0;
}

int ImportVouchersCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say) {
    if (args.size() != 3) return 2;
    const QDate entryDate = dateOf(args[1]);
    if (!entryDate.isValid()) {
        say("The date must be DD-MM-YYYY.");
        return 2;
    }
    Outcome<VoucherImportGrid> read = closimport(s, args[2]);
    if (read.refused()) {
        say(read.refusal().text);
        return 1;
    }
    VoucherImportGrid grid = read.value();
    say(QString("Records read: %1; accepted: %2").arg(grid.linesRead).arg(grid.rows.size()));
    // One refused line stops the whole import: with 10 lines read and 9 accepted, the refusal is
    // said and postimport is not reached.
    if (!grid.refusals.isEmpty()) {
        for (const QString& refusal : grid.refusals) say(refusal);
        say("Nothing was posted: every line must be accepted.");
        return 1;
    }
    const Outcome<long long> posted = postimport(s, grid, args[0], entryDate);
    if (posted.refused()) {
        say(posted.refusal().text);
        return 1;
    }
    say(QString("%1 Control No: %2").arg(kImportPostedMessage).arg(posted.value()));
    return 0;
}

}  // namespace tarvex
