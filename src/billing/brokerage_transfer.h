#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>

#include <functional>

namespace tarvex {

class PostingBatch;
class Session;

namespace billing {

// The marks of the transfer's own rows: the ledger's and the contract side's.
inline constexpr const char* kBrokerageTransferBillNo = "Brok.Trf";
inline constexpr const char* kBrokerageTransferKind = "FUTBRK";
inline constexpr const char* kBrokerageTransferLedgerNarr = "Brokerage for the day";
inline constexpr const char* kBrokerageTransferStockNarr = "Trf. To Brokerage A/c";

// The exchange's accounts of the transfer (PARA.BROKACCOUNT, PARA.FOBROKPAYCODE).
struct BrokerageAccounts {
    QString brokerage;
    QString payable;
};

// What "&Proceed" runs.
struct BrokerageTransferRequest {
    QString exchange;
    QDate from, to;  // DTP1, DTP2; `to` before `from` posts no day
    bool deleteOnly = false;
};

struct BrokerageTransferEnd {
    Refusal message;
    bool committed = false;
    int ledgerRows = 0, stockRows = 0;
};

// The phase the run is at ("Financial", "Stocks", empty at the end).
using BrokerageTransferStep = std::function<void(const QString& step)>;

// The range's earlier transfers removed and, unless deleteOnly, the days' brokerage moved to the brokerage
// account: one transaction under the range's day lock. Refused before anything is removed: a locked first
// day, an empty brokerage account, a negative sum that needs an empty payable account.
BrokerageTransferEnd RunBrokerageTransfer(Session& s, const BrokerageTransferRequest& request,
                                          const BrokerageTransferStep& step = {});

// The days from `from` to `to` transferred inside the caller's transaction: one statement per book for the
// whole range. Returns the ledger and contract-side rows written.
std::pair<int, int> TransferBrokerage(Session& s, PostingBatch& books, const QString& exchange, const QDate& from,
                                      const QDate& to, const BrokerageAccounts& accounts,
                                      const BrokerageTransferStep& step = {});

// One day of it, in the caller's transaction.
std::pair<int, int> BrokAcPost(Session& s, PostingBatch& books, const QDate& day, const QString& exchange,
                               const BrokerageAccounts& accounts);

}  // namespace billing
}  // namespace tarvex
