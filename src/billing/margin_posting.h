#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace tarvex {

class Session;

namespace billing {

// What "Proceed(F9)" of the margin posting window runs: its boxes as they stand (dates dd-mm-yyyy).
struct MarginPostingRequest {
    QString marginType;  // Combo1: "MG13" or "Additional"
    QString exchange;    // Combo2
    QString tradeDate;   // Text1
    QString postingDate; // Text4
    QString reverseDate; // Text2
    QString controlCode; // Text3
    bool deleteOnly = false;  // Check1
};

// What a run asks and shows while it runs.
struct MarginPostingDialogs {
    // Yes: remove a daily margin day that the next day has already reversed.
    std::function<bool(const QString& question)> proceedQuestion;
    // The step the run is at, for the client code box.
    std::function<void(const QString& step)> step;
};

// How a run ended: the message to show (empty when the user said No), and whether the books changed. The
// success message is made only after the commit.
struct MarginPostingEnd {
    Refusal message;
    bool committed = false;
    int rowsWritten = 0;
    int rowsRemoved = 0;
};

// "Proceed(F9)": the box checks, the Sunday rule, then the posting or removal of the margin type, each as one
// transaction under the exchange day's lock. A database failure throws (DbError, UnbalancedPosting) and leaves
// the books as they were.
MarginPostingEnd ProceedMarginPosting(Session& s, const MarginPostingRequest& request,
                                      const MarginPostingDialogs& dialogs);

// The exchange's margin control account (PARA.CODLYMARGINCONTROL); nothing when the exchange has no PARA row.
std::optional<QString> MarginControlCode(Session& s, const QString& exchange);
// The latest FOMARGIN date of the exchange, any file type; invalid when it has none.
QDate LatestMarginDate(Session& s, const QString& exchange);

// MG13PostRP: per account the daily margin posted for the trade date and the reverse date's margin that it
// reversed, for the exchange; one read-only snapshot.
report::Report MarginPostingReport(Session& s, const QString& exchange, const QDate& tradeDate,
                                   const QDate& reverseDate);

}  // namespace billing
}  // namespace tarvex
