#pragma once

#include "charges/taxes.h"

namespace tarvex::billing {

// The charge calculator's bill rows into COBILL through the books' writer, inside the caller's transaction.
charges::BillWriter chargeBillWriter();

// The same, each bill with its net amount as the bill posting works it out before any minimum-brokerage top-up:
// the gross less every charge.
charges::BillWriter postedBillWriter();

}  // namespace tarvex::billing
