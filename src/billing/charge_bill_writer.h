#pragma once

#include "charges/taxes.h"

namespace tarvex::billing {

// The charge calculator's bill rows into COBILL through the books' writer, inside the caller's transaction.
charges::BillWriter chargeBillWriter();

}  // namespace tarvex::billing
