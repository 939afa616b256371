/*
 * Lists the statements that add the later USERFILE columns, with {OWNER} left in the text to be
 * replaced before they run.
 */
#include "schema/shell_columns.h"

namespace tarvex::schema {

const QStringList& shellColumnStatements() {
    // An existing column is left as it is, so a new size here won't widen it.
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

}  // namespace tarvex::schema
