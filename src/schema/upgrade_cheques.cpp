#include "schema/upgrade.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"

namespace tarvex::schema {

namespace {

// A register made before the key may hold a leaf twice; the key cannot come until one row of each is left. The
// used row is the one that tells where the cheque went, so it stays; of equals, the row stored first.
void foldDoubledLeaves(UpgradeRun& run) {
    QStringList doubled;
    try {
        for (const Row& r : run.session().con3.rows(
                 "SELECT BANKCODE, CHQNO, count(*) AS LEAVES FROM " + run.table("CHEQUEFILE") +
                 " WHERE BANKCODE IS NOT NULL AND CHQNO IS NOT NULL GROUP BY BANKCODE, CHQNO HAVING count(*) > 1"
                 " ORDER BY BANKCODE, CHQNO"))
            doubled << r.text("BANKCODE") + " " + r.text("CHQNO") + " (" + r.text("LEAVES") + " rows)";
    } catch (const DbError& e) {
        run.report(e.text());
        return;
    }
    if (doubled.isEmpty()) return;
    run.session().ui().message("Cheque leaves registered more than once are kept once (the used leaf, else the "
                               "first registered): " + doubled.join(", "),
                               "Message", MsgIcon::Information);
    run.exec("DELETE FROM {OWNER}.CHEQUEFILE c USING (SELECT ROW_ID, row_number() OVER (PARTITION BY BANKCODE, CHQNO"
             " ORDER BY (ISSDATE IS NULL AND NAME IS NULL AND CHQDETAIL IS NULL), ROW_ID) AS n"
             " FROM {OWNER}.CHEQUEFILE WHERE BANKCODE IS NOT NULL AND CHQNO IS NOT NULL) d"
             " WHERE c.ROW_ID = d.ROW_ID AND d.n > 1");
}

}  // namespace

// The cheque register's key, and the scratch tables of the latest cheque and advice print, made here so that a
// print never changes the schema.
void upgradeChequeTables(UpgradeRun& run) {
    run.setStep(902);
    if (!run.tableMissing("CHEQUEFILE") && run.constraintMissing("CHEQUEFILE_LEAF")) {
        foldDoubledLeaves(run);
        run.exec("ALTER TABLE {OWNER}.CHEQUEFILE ADD CONSTRAINT CHEQUEFILE_LEAF UNIQUE (BANKCODE, CHQNO)");
    }

    run.setStep(903);
    if (run.tableMissing("CHEQUE")) {
        run.createTable("CHEQUE", "CODE VARCHAR2(10), DT DATE, NAME VARCHAR2(150), WORD VARCHAR2(200), "
                                  "AMT VARCHAR2(20), CHQNO NUMBER(14), BRANCH VARCHAR2(20)");
    } else {
        run.modifyColumn("CHEQUE", "NAME", "VARCHAR2(150)");
        run.addColumnIfMissing("CHEQUE", "BRANCH", "VARCHAR2(20)");
    }
    run.setStep(904);
    if (run.tableMissing("NEFT")) {
        run.createTable("NEFT", "CODE VARCHAR2(10), DT DATE, NAME VARCHAR2(150), WORD VARCHAR2(200), "
                                "AMT VARCHAR2(20), IFSC VARCHAR2(50), ACNUMBER VARCHAR2(50), ACNAME VARCHAR2(150), "
                                "BRANCH VARCHAR2(20)");
    }

    // Which cheque types print with the cheque layout (none at first: the layout file's text prints), and the
    // name the bank's upload file begins with.
    run.setStep(905);
    if (!run.tableMissing("PARAMETERS")) {
        run.addColumnsIfMissing({
            {"PARAMETERS", "CHQLAYOUTTYPES", "VARCHAR2(100)"},
            {"PARAMETERS", "NEFTFILEPREFIX", "VARCHAR2(10) DEFAULT 'QX71'"},
        });
    }
}

}  // namespace tarvex::schema
