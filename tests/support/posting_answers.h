#pragma once

#include "billing/bill_posting.h"

#include <QString>
#include <QStringList>

namespace tarvex::test {

// The answers a test gives a bill posting run's questions (every one yes unless set); each question records that
// it was shown.
struct Answers {
    bool repost = true, proceedWithoutBf = true, continueCheck = true, ok = true;
    QStringList shown;
    QString trialDifference;
};
billing::RunDialogs dialogsOf(Answers& answers);

}  // namespace tarvex::test
