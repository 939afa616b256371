#pragma once

#include "platform/decimal.h"
#include "trades/import_run.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::trades {

// The trade entry grid's columns; 0 is the fixed left column. The ones after kDealNo are hidden bookkeeping:
// the quantity in units as loaded (MCX shows lots), the Qty text and contract as loaded, the stored row's
// fingerprint (so a row another user changed is not overwritten) and whether the row was edited since the load.
enum EntryColumn {
    kClient = 1, kClientName, kContract, kMultiplier, kOptionType, kStrike, kQty, kPrice, kBrok, kControlNo,
    kRowId, kTradeTime, kTradeNo, kOrderNo, kNetPrice, kRefNo, kDealNo,
    kUnits, kLoadedQty, kLoadedContract, kVersion, kEdited,
    kEntryColumns
};
using EntryRow = QStringList;  // kEntryColumns cells
EntryRow BlankEntryRow();

struct DayTradeFilter {
    QString exchange;
    QDate tradeDate;
    QString instrumentType = "FUTCOM";
    QString contract, client;
    bool nullClients = false, clearingRows = false;
    QString search1 = "None", search1Value, search2 = "None", search2Value;
    QString side = "Both";  // "Both", "Sale Qty", "Buy Qty"
    QString orderBy = "Symbol-Time";
};

// A search value that must be a number and is not: the load lists nothing and says why.
inline constexpr const char* kSearchNotNumberMessage = "The search value must be a number";

// The unbilled trade legs of the day that the filter lists, one grid row each (the entry row not included).
// A numeric search with a value that is no number throws std::invalid_argument(kSearchNotNumberMessage).
std::vector<EntryRow> LoadDayTrades(Session& s, const DayTradeFilter& filter);

// Bought: the exact sum of the positive quantities; sold: the exact sum of the negative ones' sizes (no rounding
// step by step, which would lose fractions of a lot).
struct QtyTotals {
    Decimal bought, sold;
};
QtyTotals QuantityTotals(const std::vector<QString>& qtyTexts);

// What a row's brokerage needs of the day, read once per load: the clients' settings, the normal slabs in force
// and, on MCX, the market lots.
struct BrokSlab {
    QString client, symbol, type;  // type "Value" or "Unit"
    Decimal rate;                    // FIXEDBROK: a value slab's percentage; a unit slab does not use it
    std::optional<Decimal> minimum;  // FIXMIN: a value slab's least per unit; a unit slab's amount per lot
};
struct BrokClient {
    QString method;
    std::optional<int> decimals;
};
struct DayBrokerage {
    QString exchange;
    std::map<QString, BrokClient> clients;
    std::vector<BrokSlab> slabs;
    std::map<QString, Decimal> mcxLots;  // contract -> units per lot; 0 or empty lots are left out (count as 1)
    // The exchange's market lots as stored (a unit slab's amount is per lot); a contract missing counts 1.
    std::map<QString, std::optional<Decimal>> blocks;
};
DayBrokerage LoadDayBrokerage(Session& s, const QString& exchange, const QDate& tradeDate);

// The "Brok" and "Net Price" of a row; nothing when the cells keep their text (no settings row, or a method
// other than "Pay", "Charge" or "Ignore" without a unit slab).
struct RowPrice {
    QString brok, netPrice;
};
std::optional<RowPrice> BrokRecal(const DayBrokerage& day, const QString& client, const QString& contract,
                                  const QString& qty, const QString& price, const QString& multiplier);

// Each data row's first failing check, as its message; nothing for a row that passes.
std::vector<std::optional<QString>> TradeRowFaults(Session& s, const std::vector<EntryRow>& rows);
// The first failing check of the rows a save writes (new or edited), as its message; nothing when they all pass.
// A listed row left as it was loaded is not checked: its fault is its own and blocks no other row's save.
std::optional<QString> ValidTradeRows(Session& s, const std::vector<EntryRow>& rows);

// A stored trade removed from the grid: its serial and the fingerprint it was loaded with.
struct QueuedDeletion {
    QString serial, version;
};

struct SaveRequest {
    QString exchange;
    QDate tradeDate;
    QString userId;
    std::vector<EntryRow> rows;  // the data rows, the entry row left out
    std::vector<QueuedDeletion> deletions;
};
enum class SaveStatus { Saved, Cancelled, Refused };
struct SaveOutcome {
    SaveStatus status = SaveStatus::Refused;
    QString message;  // the refusal's message
};
inline constexpr const char* kSaveQuestion = "Save These Entries?";
// Lock test and row checks, then `confirm` (false: nothing is written), asked while nothing is held; then the
// edited rows' inserts and updates and the queued deletions in one transaction. A stored row changed or removed
// by someone else since the load (also while the question was shown), or an MCX contract without an MCX contract
// row, refuses the whole save.
SaveOutcome SaveTrades(Session& s, const SaveRequest& request, const std::function<bool()>& confirm);

// Re-codes the listed stored trades to `client` (never the clearing account's mirror rows, never billed ones)
// and reprices the client's unbilled trades of the day with `pricer`, in one transaction after the lock test.
// The count of rows re-coded; nothing when the date is locked.
std::optional<int> RecodeTrades(Session& s, const QString& exchange, const QDate& tradeDate, const QString& userId,
                                const QString& client, const QStringList& serials, const BrokeragePricer& pricer);

// The day's legs whose trade and order numbers occur more than once among the exchange's client legs (clearing
// account and BF/CF legs not counted); only the exchange's rows of those statuses are listed.
std::vector<QStringList> DuplicateTrades(Session& s, const QString& exchange, const QDate& tradeDate);

}  // namespace tarvex::trades
