/*
 * Holds one fixed list of index definitions and turns each one a company lacks into a CREATE INDEX
 * statement. The upgrade run supplies the session for the existence test, the table's full name
 * and the execution. Because the test goes by index name, a second run over the same company
 * creates nothing new.
 */
#include "schema/read_paths.h"

#include "common/db_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "schema/upgrade.h"

namespace tarvex::schema {

// Column order decides which reads an index serves: PARTY_CD before WDATE suits one account over a
// span of dates, WDATE first suits a whole day.
const std::vector<ReadPathIndex>& readPathIndexes() {
    static const std::vector<ReadPathIndex> indexes{
        {"PARTYTRN_ACCOUNT_DAY", "PARTYTRN", {"PARTY_CD", "WDATE"}},
        {"PARTYTRN_DAY_EXCHANGE", "PARTYTRN", {"WDATE", "EXCHANGE"}},
        // The opening-balance rows, a few a year per account among millions of lines: the final accounts sum
        // the day totals and read these rows apart.
        {"PARTYTRN_OPENING_ROWS", "PARTYTRN", {"PARTY_CD", "WDATE"}, "NARR LIKE 'Op.B%'"},
        {"COTRNMAST_DAY_EXCHANGE_CLIENT", "COTRNMAST", {"TRADE_DATE", "EXCHANGE", "CLIENTCODE"}},
        {"COBILL_DAY_EXCHANGE_CLIENT", "COBILL", {"BDATE", "EXCHANGE", "CLIENTID"}},
        {"COSTOCKTRN_CLIENT_DAY", "COSTOCKTRN", {"CLIENTCODE", "WDATE"}},
        {"PARTYMST_CODE", "PARTYMST", {"PAR_CODE"}},
        {"PARTYMST_FIXES_ACCOUNT_EXCHANGE", "PARTYMST_FIXES", {"PARTY_CD", "EXCHANGE"}},
        {"CODAILYPRICE_DAY_EXCHANGE_CONTRACT", "CODAILYPRICE", {"WDATE", "EXCHANGE", "CONTNAME"}},
        {"COTRNMAST_EXCHANGE_EXPIRY", "COTRNMAST", {"EXCHANGE", "EXPIRYDATE"}},
        {"FOMARGIN_DAY_EXCHANGE_CLIENT", "FOMARGIN", {"WDATE", "EXCHANGE", "CLIENTCD"}},
        {"ADDMARGIN_DAY_EXCHANGE", "ADDMARGIN", {"WDATE", "EXCHANGE"}},
    };
    return indexes;
}

void addReadPathIndexes(UpgradeRun& run) {
    for (const ReadPathIndex& index : readPathIndexes()) {
        // Only the name is compared. Changing the columns or condition of a listed index does
        // nothing where that name already exists; a changed definition needs a new name.
        bool missing = true;
        try {
            missing = !IndexExists(run.session(), index.name, run.session().USER);
        } catch (const DbError& e) {
            // A failed lookup is reported and this index skipped, so the remaining ones still get
            // their turn.
            run.report(e.text());
            continue;
        }
        // The condition goes in verbatim after WHERE, and an empty one gives a full index.
        // PARTYTRN_OPENING_ROWS ends in (PARTY_CD, WDATE) WHERE NARR LIKE 'Op.B%'.
        if (missing)
            run.exec("CREATE INDEX " + index.name + " ON " + run.table(index.table) + " (" + index.columns.join(", ") +
                     ")" + (index.condition.isEmpty() ? QString() : " WHERE " + index.condition));
    }
}

}  // namespace tarvex::schema
