#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>

#include <functional>

namespace tarvex {

class Session;

namespace billing {

// The ledger rows of a day's transaction tax, within one exchange and trade date.
inline constexpr const char* kSttBillNo = "FSTT";
inline constexpr const char* kSttScripCd = "F&O";

// How a run ended: the message to show (empty when the user said No), and whether the books changed. The
// success message is made only after the commit.
struct SttEnd {
    Refusal message;
    bool committed = false;
};

// What "Proceed(F9)" of the tax calculation runs: its boxes as they stand (the date dd-mm-yyyy).
struct SttCalculationRequest {
    QString exchange;     // Combo1
    QString tradeDate;    // Text4
    QString brokerCode1;  // Text1
    QString brokerCode2;  // Text2
    QString rate;         // Text3: empty is 0; any other text must be a plain unsigned number
};

// The tax file of the exchange and date rebuilt, unless the date is locked or its tax posted: the tests and the
// file in one transaction under the exchange day's lock. A database failure throws and leaves the old file.
SttEnd CalculateStt(Session& s, const SttCalculationRequest& request);

// What "Proceed(F9)" of the tax posting runs.
struct SttPostingRequest {
    QString exchange;     // Combo1
    QString tradeDate;    // Text4
    QString postingDate;  // Text5
    QString narration;    // Text1
    QString bankCode;     // Text2
    bool deleteOnly = false;  // Check1
};

// Yes: remove the date's posting and post it again.
using SttRepostQuestion = std::function<bool(const QString& question)>;

// The posting, or with deleteOnly its removal, as one transaction under the exchange day's lock. Every check
// comes before an earlier posting is removed, so a refused or failed repost leaves the old posting.
SttEnd PostStt(Session& s, const SttPostingRequest& request, const SttRepostQuestion& repost);

// The default texts of the posting window for a trade date.
QString SttNarration(const QString& tradeDateText);

}  // namespace billing
}  // namespace tarvex
