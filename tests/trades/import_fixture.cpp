/*
 * Seeds the master tables of a test company, runs the trade import over a fixture file and reads
 * back what it left in the database. A test first adds exchanges, accounts, terminals and
 * contracts, then passes a request to runImport, which supplies the services and a progress
 * object, and last queries the book, staging tables or catalog. The helpers share no state but the
 * TestCompany, whose tables they reach through its connection and c.table().
 */
#include "import_fixture.h"

#include "app/trade_brokerage.h"
#include "platform/identifiers.h"

namespace tarvex::test {

QString tradeFixture(const QString& name) { return QString(TARVEX_TESTS_DIR) + "/trades/fixtures/" + name; }

// The code is bound once and used twice, so the account's name equals its code.
void addAccount(TestCompany& c, const QString& code) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $1::text)", {code});
}

void addExchange(TestCompany& c, const QString& exchange, const QString& clearing, const QString& pro) {
    // An exchange that already has a PARA row gets only its two codes replaced; COMPANY stays as
    // it was.
    if (c.db().firstRow("SELECT 1 FROM " + c.table("PARA") + " WHERE EXCHANGE = $1::text", {exchange}))
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = $2::text, PROCODE = $3::text WHERE EXCHANGE = $1::text",
                    {exchange, clearing, pro});
    else
        c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, COMCMID, PROCODE) VALUES ($1::text, $2::text, $3::text, $4::text)",
                {exchange, c.session().CompanyName, clearing, pro});
    // Accounts are inserted only when missing, so two exchanges can share CLR and PRO, and a
    // clearing code equal to the pro code is inserted once.
    for (const QString& code : {clearing, pro})
        if (!c.db().firstRow("SELECT 1 FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = $1::text", {code}))
            addAccount(c, code);
}

void addClientSettings(TestCompany& c, const QString& code, const QString& exchange, const QString& shortCode,
                       const QString& enabled) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                    " (PARTY_CD, EXCHANGE, SHORTCODE, CL_ENABLED, BROKERAGEMETHOD) VALUES ($1::text, $2::text, $3::text, $4::text, 'Charge')",
                {code, exchange, shortCode, enabled});
}

void addTerminal(TestCompany& c, const QString& exchange, const QString& code, const QString& client,
                 const QString& proClient, const QString& ctclId, const QString& recordType) {
    c.db().exec("INSERT INTO " + c.table("COBRANCHFILE") +
                    " (EXCHANGE, BRANCHCODE, CLIENTID, PROCLIENT, CTCLID, RECORDTYPE) VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text)",
                {exchange, code, client, proClient, ctclId, recordType});
}

void addContractRow(TestCompany& c, const QString& exchange, const QString& name, const QString& multiplier) {
    // The multiplier travels as text and is cast by the database, so a value that isn't a number
    // fails the insert.
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, COMULTIPLIER) VALUES ($1::text, $2::text, $3::numeric)",
                {exchange, name, multiplier});
}

void addDgcxCsvMasters(TestCompany& c) {
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"CL1", "C200", "C300"}) addAccount(c, code);
    addClientSettings(c, "C300", "DGCX", {}, "N");
    addTerminal(c, "DGCX", "U1", "CL1");
    addContractRow(c, "DGCX", "FUTCOMGOLD05FEB2010", "100");
}

trades::ImportRequest request(const QString& exchange, const QString& date, const QString& fileType,
                              const QString& file) {
    trades::ImportRequest r;
    r.exchange = exchange;
    r.tradeDate = date;
    r.fileType = fileType;
    // Without a file name the path stays empty; otherwise it would point at the fixtures directory
    // itself.
    r.file = file.isEmpty() ? QString() : tradeFixture(file);
    // These two codes match the defaults of addExchange; a test that seeds other codes must change
    // them on the returned request.
    r.proCode = "PRO";
    r.exchangeCode = "CLR";
    r.userId = "ADMIN";
    return r;
}

trades::ImportServices services(TestCompany& c) {
    // The lambda holds the company by reference, so the services must not outlive it. Each call
    // makes a new unique connection name.
    return {[&c] { return c.openSecondConnection(uniqueName("staging")); }, TradeBrokeragePricer()};
}

trades::ImportResult runImport(TestCompany& c, const trades::ImportRequest& r) {
    trades::ImportProgress quiet;
    return trades::RunTradeImport(c.session(), r, quiet, services(c));
}

BilledWhileRead::BilledWhileRead(TestCompany& c, const QString& exchange, const QDate& day)
    : c_(c), exchange_(exchange), day_(day) {}

void BilledWhileRead::bill() {
    // step and share both land here repeatedly; the flag is set before the insert, so one object
    // tries to post just one bill.
    if (billed_) return;
    billed_ = true;
    const Db posting = c_.openSecondConnection(uniqueName("posting"));
    // For day 2010-01-15 the row has BDATE 2010-01-15 and BILLDATE 2010-01-16.
    posting.exec("INSERT INTO " + c_.table("COBILL") + " (BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE)"
                 " VALUES ($1::date, 'C1', 'DLYMTM/1', $2::text, $3::date)",
                 {day_, exchange_, day_.addDays(1)});
}

QStringList booked(TestCompany& c, const QString& extra) {
    // concat_ws skips nulls, so the dash keeps the client's place: quantity 5.00 without a client
    // reads "- 5" and then the trade number. The extra text is appended to the SQL as is, so it
    // must start with a comma.
    return bookRows(c, "COALESCE(CLIENTCODE, '-'), trim_scale(TRN_QTY), TRADENO" + extra);
}

QStringList bookRows(TestCompany& c, const QString& columns) {
    QStringList rows;
    // The columns are spliced in as SQL expressions. A null one vanishes along with its space,
    // shifting the later values left.
    for (const Row& r : c.db().rows("SELECT concat_ws(' ', " + columns + ") FROM " + c.table("COTRNMAST") +
                                    " ORDER BY TRN_SLNO"))
        rows << r.text(0);
    return rows;
}

long long countedStagingRows(TestCompany& c, const QString& table) {
    // A staging table that doesn't exist counts as zero instead of failing the query.
    if (!tableExists(c, table)) return 0;
    // With 3 rows of no run, 2 of a run marked 'Y' and 4 of an unfinished run, the result is 5.
    return c.db()
        .scalar("SELECT count(*) FROM " + c.table(table) + " WHERE IMPORT_RUN IS NULL OR IMPORT_RUN IN (SELECT RUN_ID FROM " +
                c.table("TRADEIMPORTRUN") + " WHERE DONE = 'Y')")
        .toLongLong();
}

long long rowCount(TestCompany& c, const QString& table) {
    // Counts rows whatever run they belong to, and needs the table to exist.
    return c.db().scalar("SELECT count(*) FROM " + c.table(table)).toLongLong();
}

bool tableExists(TestCompany& c, const QString& table) {
    // PostgreSQL folds unquoted names to lower case in its catalog, so the table name is lowered
    // before comparing.
    return c.db()
        .firstRow("SELECT 1 FROM pg_tables WHERE schemaname = $1::text AND tablename = lower($2::text)",
                  {schemaNameOf(c.owner()), table})
        .has_value();
}

QStringList indexesOf(TestCompany& c, const QString& table) {
    QStringList names;
    // Sorting by name gives tests a stable list to compare; an unknown table yields an empty one.
    for (const Row& r : c.db().rows("SELECT indexname FROM pg_indexes WHERE schemaname = $1::text AND "
                                    "tablename = lower($2::text) ORDER BY 1",
                                    {schemaNameOf(c.owner()), table}))
        names << r.text(0);
    return names;
}

}  // namespace tarvex::test
