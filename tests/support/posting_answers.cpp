/*
 * Builds the posting run's dialog callbacks from a test's preset answers, logging each question in
 * the order it is asked.
 */
#include "support/posting_answers.h"

namespace tarvex::test {

billing::RunDialogs dialogsOf(Answers& a) {
    billing::RunDialogs d;
    // The callbacks hold a reference, so the Answers must outlive the dialogs, and a later change
    // to it still takes effect.
    d.repost = [&a](const QString& q) {
        a.shown << q;
        return a.repost;
    };
    d.proceedWithoutBf = [&a](const QString& q) {
        a.shown << q;
        return a.proceedWithoutBf;
    };
    d.brokerageCheck = [&a](const CheckQuery&) {
        a.shown << "brokcheck";
        return a.continueCheck;
    };
    d.expiryReminder = [&a] { a.shown << "reminder"; };
    d.confirm = [&a](const QString&, const QString&, const QString&, const QString& trial) {
        a.shown << "MessageFrm";
        a.trialDifference = trial;
        return a.ok;
    };
    return d;
}

}  // namespace tarvex::test
