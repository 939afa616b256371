#pragma once

#include "billing/bills.h"
#include "posting_day.h"

namespace tarvex::test {

// The posting day with bills to show: C001 ("Charge", mailed, an "MG13" margin), C003 ("Pay", a currency future
// at the factor 91, an expiry leg), C004 ("Ignore", no mail address), C/5 (a code that cannot name a file), C002
// without settings on MCX (removed after the posting) and C006 without a client master row; both kinds of bill posted, C001's expiry bill
// renumbered "MTMEDY".
void buildBillDay(TestCompany& c);

// The inputs of a window over the whole day.
billing::BillInputs dayInputs(billing::BillWindow window, billing::BillDesign design = billing::BillDesign::Default);

}  // namespace tarvex::test
