#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace tarvex {

class Session;

// The brokerage recalculation of an exchange over a range of trade dates (brokcal), before the days are billed.
enum class BrokeragePass { Normal, SameDay };

struct RecalculationRequest {
    QString exchange{};
    QDate from{}, to{};
    QString client{};  // "Selective Client": empty for every client
    QString symbol{};  // "Selective Symbol": empty for every symbol; the normal pass only
    BrokeragePass pass = BrokeragePass::Normal;
    bool newSystem = false;  // the normal pass prices with CalcBrokerageByLot instead of CalcBrokerage
};

enum class RunOutcome {
    Done,        // committed
    DateLocked,  // the first date is locked for the user: nothing written
    Running,     // another brokerage run of the exchange holds it: nothing written
    DayInUse,    // another run holds one of the days (a bill posting): nothing written
    Changed,     // other users changed the trades under the run twice over: nothing written
};

struct RecalculationResult {
    RunOutcome outcome = RunOutcome::Done;
    QString message;  // DayInUse and Changed: what to tell the user
    int pricedTrades = 0;  // Done: the trades the run gave brokerage (of the rows it reset)
    bool operator==(RunOutcome other) const { return outcome == other; }
};

// The run's closing message: how many trades were priced and how many clients were left without a brokerage
// slab; a run that priced nothing never says it succeeded.
QString RecalculationSummary(int pricedTrades, int clientsWithoutSlab);

// What the window shows while a run goes on: its status line (Label8) and the client worked on (Text6).
struct RecalculationProgress {
    std::function<void(const QString&)> status;
    std::function<void(const QString&)> client;
};

// The message of a run refused because another brokerage run of the exchange is going on.
inline constexpr const char* kBrokerageRunningMessage =
    "Brokerage of this exchange is being calculated on another workstation. Please try again when it has finished.";

// brokcal's Proceed: one transaction that reads the range once, runs the pass in memory in its order and writes
// the changed rows once; committed before it returns Done, rolled back whole when anything fails (the error is
// thrown). A run that another user's change makes fail is run once more. Posted rows and "BF"/"CF" rows are
// neither reset nor priced.
RecalculationResult RecalculateBrokerage(Session& s, const RecalculationRequest& request,
                                const RecalculationProgress& progress = {});

namespace brokerage {
// One brokerage run of an exchange at a time, on every workstation: taken in the open transaction, held until
// it ends; false when another run holds it.
bool takeBrokerageRunLock(Session& s, const QString& exchange);
// The first statement of a run's transaction: a trade another user changes while the run goes on makes the run
// fail, rather than be priced from what was read before.
void useRunIsolation(Session& s);
}  // namespace brokerage

}  // namespace tarvex
