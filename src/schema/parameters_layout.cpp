#include "schema/parameters_layout.h"

#include "schema/upgrade.h"

#include <QString>

namespace tarvex::schema {

void completeParametersLayout(UpgradeRun& run) {
    // The logo column's own step runs before the table is made, so a new schema would otherwise wait for the
    // next run to get it; the others have steps after the table's, and are checked here all the same.
    static const struct {
        const char* column;
        const char* type;
    } columns[] = {
        {"BRACFIXES", "VARCHAR2(1) DEFAULT 'N'"},   {"CLIENTVERIFY", "VARCHAR2(1) DEFAULT 'N'"},
        {"MULTI_IN_TRDEDIT", "VARCHAR2(1) DEFAULT 'N'"}, {"VALDATEFIN", "VARCHAR2(1) DEFAULT 'Y'"},
        {"NETAMOUNTROUND", "VARCHAR2(1) DEFAULT 'N'"}, {"COMP_LOGO_URL", "VARCHAR2(100)"},
        {"TURNTAXONEXP", "VARCHAR2(1) DEFAULT 'Y'"},   {"NEWBILL_STAMP", "VARCHAR2(1) DEFAULT 'N'"},
        {"COMP_OFF_NAME", "VARCHAR2(30)"},            {"COMP_OFF_CONT_NO", "VARCHAR2(30)"},
        {"COMP_OFF_EMAIL", "VARCHAR2(30)"},
    };
    // Without the table (its creation failed and was reported) there is nothing to complete.
    if (run.tableMissing("PARAMETERS")) return;
    for (const auto& c : columns)
        run.addColumnIfMissing("PARAMETERS", c.column, c.type);
}

}  // namespace tarvex::schema
