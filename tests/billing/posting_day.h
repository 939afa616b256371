#pragma once

#include "billing/bill_posting.h"
#include "support/posting_answers.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tarvex::test {

// A small futures day on MCX for the bill posting: two clients and the exchange's clearing code with mirror
// rows, a contract expiring later (GOLD), one expiring that day (SILVER) and a euro contract (DINREUR); the
// previous working day's CF rows, the day's closing and settlement prices, the euro rate, a minimum brokerage for
// C001 and a lot scheme for C002.
inline const QDate kPrevDay{2024, 6, 26};
inline const QDate kDay{2024, 6, 27};
inline const QDate kPostDay{2024, 6, 28};
inline constexpr const char* kExchange = "MCX";
inline constexpr const char* kClearing = "MCXCM";
inline constexpr const char* kClearingBank = "CLGBANK";

// A futures trade of the day (and its mirror row under the clearing code, unless `mirror` is false).
void addTrade(TestCompany& c, const QString& client, const QString& symbol, const QString& qty, const QString& price,
              const Columns& overrides = {}, bool mirror = true);
QString contractName(const QString& symbol);
QDate expiryOf(const QString& symbol);

void buildPostingDay(TestCompany& c);

// A request for the day as the window makes it.
billing::BillPostingRequest requestOf(const QString& billType, const QDate& day = kDay);

// Every table the run writes, as one text per table, read on the given connection.
QStringList snapshot(TestCompany& c, const Db& db);

// The bill-specific checks of the books: each bill's NETAMT on its net ledger row (the clearing bank for the
// clearing code), each non-zero charge on a control row, and a bill's net, control and stock rows netting to zero
// within half a paisa per stock row. Empty when the books hold.
QStringList checkBillBooks(TestCompany& c, const QString& billType, const QDate& day = kDay);

}  // namespace tarvex::test
