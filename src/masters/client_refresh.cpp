/*
 * Sets the short code to null on the settings of accounts named DM-, CM- or MTM-, whatever the
 * exchange, in one statement.
 */
#include "masters/client_refresh.h"

#include "platform/session.h"

namespace tarvex {

void RefreshClientShortCodes(Session& s) {
    s.con3.exec("UPDATE " + s.table("PARTYMST_FIXES") + " SET SHORTCODE = NULL WHERE PARTY_CD IN (SELECT PAR_CODE FROM " +
                s.table("PARTYMST") + " WHERE PAR_NAME LIKE 'DM-%' OR PAR_NAME LIKE 'CM-%' OR PAR_NAME LIKE 'MTM-%')");
}

}  // namespace tarvex
