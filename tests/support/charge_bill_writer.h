#pragma once

#include "charges/taxes.h"

namespace tarvex::test {

// The calculator's rows into COBILL through the books' writer, as bill posting hands them over.
charges::BillWriter cobillWriter();

}  // namespace tarvex::test
