#include "schema/shell_columns.h"

namespace tarvex::schema {

const QStringList& shellColumnStatements() {
    static const QStringList statements{
        "ALTER TABLE {OWNER}.USERFILE ADD COLUMN IF NOT EXISTS MACHINEIP varchar(20)",
        "ALTER TABLE {OWNER}.USERFILE ADD COLUMN IF NOT EXISTS UNLOCKVOU numeric(2)",
        "ALTER TABLE {OWNER}.USERFILE ADD COLUMN IF NOT EXISTS GRPCODE varchar(35)",
        "ALTER TABLE {OWNER}.USERFILE ADD COLUMN IF NOT EXISTS MCXUNLOCKDAYS numeric(3)",
        "ALTER TABLE {OWNER}.USERFILE ADD COLUMN IF NOT EXISTS NCDEXUNLOCKDAYS numeric(3)",
        "ALTER TABLE {OWNER}.USERFILE ADD COLUMN IF NOT EXISTS VOUNORELEASE varchar(1) DEFAULT 'N'",
    };
    return statements;
}

const QStringList& shellLogTableStatements() {
    static const QStringList statements{
        "CREATE TABLE IF NOT EXISTS {OWNER}.SESSION_INFO (USERID varchar(10), ACTION varchar(10), "
        "ACTION_TIME timestamp(0), MACHINEIP varchar(35), SOFTWARE varchar(10), MACHINENAME varchar(35))",
        "CREATE TABLE IF NOT EXISTS {OWNER}.CURRENT_STATUS (CHNGDATE date, CHNGTIME varchar(15), USERID varchar(15), "
        "MACHINEIP varchar(20), REMARK varchar(25), SETTNO varchar(25), STATUS varchar(10), EXCHANGE varchar(10), "
        "TRADEDATE date)",
        "CREATE TABLE IF NOT EXISTS {OWNER}.SIGNIN_FAILURES (USERID varchar(10) PRIMARY KEY, "
        "FAILURES numeric(5) NOT NULL, LAST_FAILURE timestamptz NOT NULL)",
    };
    return statements;
}

}  // namespace tarvex::schema
