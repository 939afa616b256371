#include "schema/upgrade.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex::schema {

namespace {

// Client-days the register holds more than once, as "EXCHANGE CLIENT dd-mm-yyyy (n rows)". Such a day prints
// twice on every note run, and only the firm can say which number was handed to the client.
QStringList doubledNotes(UpgradeRun& run) {
    QStringList doubled;
    try {
        for (const Row& r : run.session().con3.rows(
                 "SELECT EXCHANGE, PARTY_CD, to_char(PDATE, 'DD-MM-YYYY') AS DAY, count(*) AS N FROM " +
                 run.table("COPARTYCONT") +
                 " GROUP BY EXCHANGE, PARTY_CD, PDATE HAVING count(*) > 1 ORDER BY EXCHANGE, PDATE, PARTY_CD"))
            doubled << r.text("EXCHANGE") + " " + r.text("PARTY_CD") + " " + r.text("DAY") + " (" + r.text("N") +
                           " rows)";
    } catch (const DbError& e) {
        run.report(e.text());
    }
    return doubled;
}

}  // namespace

void upgradeContractNoteTables(UpgradeRun& run) {
    // The last contract note serial drawn for an exchange in a financial year (its first day).
    run.setStep(940);
    if (run.tableMissing("COCONTNOFILE"))
        run.exec("CREATE TABLE {OWNER}.COCONTNOFILE (EXCHANGE varchar(6) NOT NULL, FINYEAR date NOT NULL,"
                 " LASTNO numeric(10) NOT NULL, PRIMARY KEY (EXCHANGE, FINYEAR))");

    // One note a client, exchange and day. Doubled rows are named and left for the firm to remove; the key
    // comes with the first upgrade that finds them gone.
    run.setStep(941);
    if (!run.tableMissing("COPARTYCONT") && run.constraintMissing("COPARTYCONT_NOTE")) {
        const QStringList doubled = doubledNotes(run);
        if (!doubled.isEmpty())
            run.session().ui().message("Contract notes registered more than once for one exchange, client and date"
                                       " (remove all but one of each, the key is added afterwards): " +
                                           doubled.join(", "),
                                       "Message", MsgIcon::Information);
        else
            run.exec("ALTER TABLE {OWNER}.COPARTYCONT ADD CONSTRAINT COPARTYCONT_NOTE UNIQUE"
                     " (EXCHANGE, PARTY_CD, PDATE)");
    }
}

}  // namespace tarvex::schema
