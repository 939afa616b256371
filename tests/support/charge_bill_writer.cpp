/*
 * Hands the tests the billing module's own bill writer, unchanged.
 */
#include "support/charge_bill_writer.h"

#include "billing/charge_bill_writer.h"

namespace tarvex::test {

charges::BillWriter cobillWriter() { return billing::chargeBillWriter(); }

}  // namespace tarvex::test
