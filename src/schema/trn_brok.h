#pragma once

#include <QString>
#include <QStringList>

namespace tarvex {
class Session;
}

namespace tarvex::schema {

// The trigger TRN_BROK on COTRNMAST. Its rule: a trade without a price net of brokerage (NETPRICE empty or 0)
// carries its TRADEPRICE there, which is what that column means while no brokerage applies and what the schema
// upkeep restores on old rows. The statements name the company's schema with {OWNER} and replace what is
// there, so they serve both a new company and a company that has the trigger already.
QString trnBrokFunctionStatement();
QString trnBrokTriggerStatement();
const QStringList& trnBrokStatements();  // the two above, function first

// The set-based brokerage updates of the postings switch the rule off around their own statements. The switch
// lives in the open transaction on s.con3 and ends with it (commit or rollback); it takes no lock, so other
// connections keep writing trades meanwhile. Throws std::logic_error when no transaction is open.
void disableTrnBrokForTransaction(Session& s);

}  // namespace tarvex::schema
