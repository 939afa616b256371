#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

namespace positions {

// What "Lot Report" reads from its boxes.
struct LotRequest {
    QString exchange{};  // Combo1; "All" for every exchange
    QDate from{};        // DTP1
    QDate to{};          // DTP2, included
};

// One client's lots of the range: the grid's columns CLIENTCODE, PAR_NAME, QTY, CF and BROK. A figure is
// nothing where every leg it sums held no value.
struct LotRow {
    QString clientCode{};
    QString name{};
    std::optional<Decimal> qty{};   // lots traded: the ordinary legs' sizes, plus the carried-forward legs' net
                                    // less their sizes
    std::optional<Decimal> cf{};    // the carried-forward legs' sizes
    std::optional<Decimal> brok{};  // the ordinary legs' brokerage
};

// The lot reconciliation: per client of the exchange and dates, the ordinary legs (bill posting's BF, CF and CL
// legs and legs without a status left out) and the carried-forward legs, added into one row. Both halves come
// from one snapshot; writes nothing.
std::vector<LotRow> LotReconciliation(Session& s, const LotRequest& request);

}  // namespace positions
}  // namespace tarvex
