#include "billing/post_bills.h"

#include "billing/bill_posting.h"
#include "common/date_format.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/session.h"

namespace tarvex::billing {

QString PostBillsMenuCaption(const QString& billType) {
    return TwinOf(billType.toUpper()) == &OptionTwin() ? QStringLiteral("Option Bill Posting")
                                                        : QStringLiteral("Bill Posting(MTM+Expiry)");
}

int PostBillsCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say) {
    if (args.size() < 3) {
        say(QString("usage: ") + kPostBillsUsage);
        return 2;
    }
    BillPostingRequest request;
    request.exchange = args[0].toUpper();
    request.tradeDate = QDate::fromString(args[1], kDateFormat);
    request.billType = args[2].toUpper();
    bool proceedWithoutBf = false, acceptDifference = false;
    for (int i = 3; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--delete-only") request.deleteOnly = true;
        else if (a == "--proceed-without-bf") proceedWithoutBf = true;
        else if (a == "--ignore-brokerage-check") request.ignoreBrokerageCheck = true;
        else if (a == "--accept-difference") acceptDifference = true;
        else if (a == "--client" && i + 1 < args.size()) request.client = args[++i].toUpper();
        else {
            say("post-bills: unknown argument " + a);
            return 2;
        }
    }
    if (!request.tradeDate.isValid() || !TwinOf(request.billType)) {
        if (!request.tradeDate.isValid()) say("The date " + args[1] + " is not DD-MM-YYYY.");
        say(QString("usage: ") + kPostBillsUsage);
        return 2;
    }
    request.dateTo = request.tradeDate;
    request.postingDate = PostingDateOf(s, request.exchange, request.tradeDate);

    RunDialogs dialogs;
    dialogs.repost = [&](const QString& q) {
        say(q + ": Yes");
        return true;
    };
    dialogs.proceedWithoutBf = [&](const QString& q) {
        say(q + (proceedWithoutBf ? ": Yes" : ": No"));
        return proceedWithoutBf;
    };
    dialogs.brokerageCheck = [&](const CheckQuery& q) {
        QStringList clients;
        for (const Row& r : s.con3.rows(q.sql, q.params)) clients << r.text(0);
        say("Brokerage Not Defined/Calculated: " + clients.join(", "));
        return false;
    };
    dialogs.expiryReminder = [&] { say("Expiry Trades also Exists for this Date. Don't Forget Expiry Billing "); };
    dialogs.confirm = [&](const QString&, const QString&, const QString&, const QString& trial) {
        const bool balanced = Decimal::fromText(trial).isZero();
        say("Trial difference: " + trial);
        if (!balanced && !acceptDifference) say("Not confirmed: the trial difference is not 0");
        return balanced || acceptDifference;
    };
    BillPostingRun run(s, dialogs);
    const RunOutcome outcome = run.run(request);
    if (outcome.nothingToDelete) {
        say("Nothing to delete: no bill" + (request.client.isEmpty() ? QString() : " of " + request.client) +
            ", so no deletion notice");
        return 0;
    }
    if (outcome.nothingToPost) {
        say("Nothing to post: " + request.client + " has no " + request.billType + " trades of the day");
        return 0;
    }
    say(outcome.committed ? QString("Committed") : QString("Nothing committed"));
    return outcome.committed ? 0 : 1;
}

}  // namespace tarvex::billing
