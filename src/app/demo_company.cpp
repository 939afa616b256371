#include "app/demo_company.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

namespace {

struct Head {
    const char* code;
    const char* name;
    const char* group;
    const char* subGroup;
};

// The clearing bank and the firm's own bank under the bank sub-group (voucher entry lists banks by it): a pay-in or
// pay-out moves money between the two. The charges' and the daily margin's control accounts, and the share-difference
// account, which brings the bills' contract side (the stock book) into the trial balance.
constexpr Head kHeads[] = {
    {"CLGBANK", "Clearing Bank", "Current Assets", "Bank Accounts"},
    {"FIRMBANK", "Firm's Bank Account", "Current Assets", "Bank Accounts"},
    {"STAXAC", "Service Tax on Brokerage", "Current Liabilities", ""},
    {"TRNFEEAC", "Transaction Charges", "Current Liabilities", ""},
    {"STAXTURNAC", "Service Tax on Transaction Charges", "Current Liabilities", ""},
    {"STAMPAC", "Stamp Duty", "Current Liabilities", ""},
    {"STAMPSTAX", "Service Tax on Stamp Duty", "Current Liabilities", ""},
    {"MARGINAC", "Daily Margin Control", "Current Liabilities", ""},
    {"SHDIFF", "Difference other than Brokerage A/c", "Current Liabilities", ""},
};

}  // namespace

void AddDemoMasters(Session& s) {
    Transaction tx(s.con3);
    for (const Head& h : kHeads)
        s.con3.exec("INSERT INTO " + s.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND) SELECT $1::text, $2::text, $3::text,"
                        " NULLIF($4::text, ''), 'HO' WHERE NOT EXISTS (SELECT 1 FROM " + s.table("PARTYMST") +
                        " WHERE PAR_CODE = $1::text)",
                    {QString(h.code), QString(h.name), QString(h.group), QString(h.subGroup)});
    // Every exchange row takes the accounts where it names none.
    s.con3.exec("UPDATE " + s.table("PARA") +
                " SET COMCLGBANK = COALESCE(NULLIF(COMCLGBANK, ''), 'CLGBANK'),"
                " STAXCD = COALESCE(NULLIF(STAXCD, ''), 'STAXAC'), NSETAXCD = COALESCE(NULLIF(NSETAXCD, ''), 'TRNFEEAC'),"
                " STAXTURN_CONTROL = COALESCE(NULLIF(STAXTURN_CONTROL, ''), 'STAXTURNAC'),"
                " STAMPDUTYCONTROL = COALESCE(NULLIF(STAMPDUTYCONTROL, ''), 'STAMPAC'),"
                " STAXSTAMP_CONTROL = COALESCE(NULLIF(STAXSTAMP_CONTROL, ''), 'STAMPSTAX'),"
                " CODLYMARGINCONTROL = COALESCE(NULLIF(CODLYMARGINCONTROL, ''), 'MARGINAC'),"
                " SHDIFFACCOUNT = COALESCE(NULLIF(SHDIFFACCOUNT, ''), 'SHDIFF')");
    tx.commit();
}

}  // namespace tarvex
