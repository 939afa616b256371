#include "schema/upgrade.h"

#include "platform/identifiers.h"
#include "platform/session.h"

namespace tarvex::schema {

namespace {

// Whether the company's schema holds a relation (an index) of that name.
bool relationPresent(UpgradeRun& run, const QString& name) {
    return run.session()
        .con3.firstRow("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text)",
                       {schemaNameOf(run.session().USER), name})
        .has_value();
}

// Serials an earlier system gave more than one trade, each with its trades as "dd-mm-yyyy EXCHANGE CLIENT trade
// NO", the first ten serials; empty when there are none.
QString sharedSerials(UpgradeRun& run) {
    return run.session().con3.scalarText(
        "SELECT string_agg(d.serial, '; ' ORDER BY d.n) FROM (SELECT TRN_SLNO AS n, concat(TRN_SLNO, ': ',"
        " string_agg(concat(to_char(TRADE_DATE, 'DD-MM-YYYY'), ' ', EXCHANGE, ' ', CLIENTCODE, ' trade ', TRADENO),"
        " ', ' ORDER BY TRADE_DATE, TRADENO)) AS serial FROM " +
        run.table("COTRNMAST") + " WHERE TRN_SLNO IS NOT NULL GROUP BY TRN_SLNO HAVING count(*) > 1"
        " ORDER BY TRN_SLNO LIMIT 10) d");
}

}  // namespace

// The trade book's serial identifies a row: unique, and never empty in the book. A CHECK rather than NOT NULL, and
// a unique index rather than a key, because the day's staging tables are made as LIKE copies of the book, which
// take neither, so staged rows stay without a serial until they are booked.
void upgradeTradeBook(UpgradeRun& run) {
    // Tables moved from an earlier system without the sequence's place leave it behind the numbers they hold: the
    // next trade would take a serial of the book, a voucher the control number of another. It moves past the
    // highest of them, never back; before the fill below draws from it.
    run.setStep(408);
    QStringList highest;
    for (const auto& [table, column] : {std::pair{"COTRNMAST", "TRN_SLNO"}, {"PARTYTRN", "CONTROLNO"},
                                        {"VOUFILE", "CONTROLNO"}})
        if (run.columnPresent(table, column))
            highest << QString("(SELECT ceil(max(%1))::bigint FROM %2)").arg(column, run.table(table));
    if (!highest.isEmpty()) {
        const QString held = "greatest(" + highest.join(", ") + ")";
        const QString sequence = run.table("SYSDBSEQUENCE");
        bool behind = false;
        try {
            behind = run.session()
                         .con3.firstRow("SELECT 1 FROM " + sequence + " q WHERE " + held +
                                        " >= q.last_value + CASE WHEN q.is_called THEN 1 ELSE 0 END")
                         .has_value();
        } catch (const DbError& e) {
            run.report(e.text());
        }
        if (behind) run.exec("SELECT setval($1::regclass, " + held + ")", {sequence});
    }
    run.setStep(401);
    if (run.constraintMissing("COTRNMAST_TRN_SLNO_SET")) {
        run.exec("UPDATE {OWNER}.COTRNMAST SET TRN_SLNO = nextval('{OWNER}.SYSDBSEQUENCE') WHERE TRN_SLNO IS NULL");
        run.exec("ALTER TABLE {OWNER}.COTRNMAST ADD CONSTRAINT COTRNMAST_TRN_SLNO_SET CHECK (TRN_SLNO IS NOT NULL)");
    }
    // A serial an earlier system gave two trades may be one trade stored twice: the trades are named for the firm
    // to look at, and the index comes with the first run that finds each serial once.
    run.setStep(402);
    if (!relationPresent(run, "COTRNMAST_TRN_SLNO")) {
        QString shared;
        try {
            shared = sharedSerials(run);
        } catch (const DbError& e) {
            run.report(e.text());
        }
        if (shared.isEmpty())
            run.exec("CREATE UNIQUE INDEX COTRNMAST_TRN_SLNO ON {OWNER}.COTRNMAST (TRN_SLNO)");
        else
            run.report("The trade book (COTRNMAST) gives more than one trade the serial TRN_SLNO " + shared +
                       ". Remove the trades stored twice and run the updation again; until then a trade of such a "
                       "serial cannot be told from the other, and the unique index COTRNMAST_TRN_SLNO is not made");
    }
    // A writer that names no serial gets the next one; an explicit empty serial is refused by the CHECK. The
    // staging tables are made without the book's defaults, so staged rows stay without one.
    run.setStep(405);
    if (run.session()
            .con3.firstRow("SELECT 1 FROM information_schema.columns WHERE table_schema = $1::text"
                           " AND lower(table_name) = 'cotrnmast' AND lower(column_name) = 'trn_slno'"
                           " AND column_default IS NULL",
                           {schemaNameOf(run.session().USER)})
            .has_value())
        run.exec("ALTER TABLE {OWNER}.COTRNMAST ALTER COLUMN TRN_SLNO SET DEFAULT nextval('{OWNER}.SYSDBSEQUENCE')");
    // One record per import run. Staged rows carry their run; only rows of runs whose book rows were committed
    // (DONE "Y") count as the day's import history, so a run that failed after its staging rows were written
    // counts for nothing.
    run.setStep(404);
    if (run.tableMissing("TRADEIMPORTRUN"))
        run.createTable("TRADEIMPORTRUN", "RUN_ID NUMBER(18), STAGING VARCHAR2(30), EXCHANGE VARCHAR2(6), "
                                          "TRADE_DATE DATE, USERID VARCHAR2(10), STARTED DATE, DONE VARCHAR2(1)");
    // A file read by a reader without a duplicate test of its own is told again by its content.
    run.setStep(406);
    run.addColumnIfMissing("TRADEIMPORTRUN", "FILEDIGEST", "VARCHAR2(64)");
    // The serial is drawn twice a trade by every import, failed runs included: an integer sequence runs out in
    // a busy firm's life. The sequence and the columns it fills are bigint.
    run.setStep(407);
    if (run.session()
            .con3.firstRow("SELECT 1 FROM pg_catalog.pg_sequences WHERE schemaname = $1::text"
                           " AND lower(sequencename) = 'sysdbsequence' AND (data_type <> 'bigint'::regtype"
                           " OR max_value < 9223372036854775807)",
                           {schemaNameOf(run.session().USER)})
            .has_value())
        run.exec("ALTER SEQUENCE {OWNER}.SYSDBSEQUENCE AS bigint MAXVALUE 9223372036854775807");
    for (const char* table : {"COTRNMAST", "PARTYTRN", "VOUFILE"}) {
        const char* column = QString(table) == "COTRNMAST" ? "TRN_SLNO" : "CONTROLNO";
        if (run.columnPresent(table, column)) run.modifyColumn(table, column, "bigint");
    }
    // Euro and pound rates need their decimals: the value factors are never whole numbers only.
    run.setStep(403);
    for (const char* table : {"COTRNMAST", "COCONTRACTS"})
        for (const char* column : {"MULTI1", "MULTI2"})
            if (run.columnPresent(table, column)) run.modifyColumn(table, column, "NUMBER(15,7)");
}

}  // namespace tarvex::schema
