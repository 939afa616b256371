#include "schema/data_tuning.h"

#include "platform/session.h"
#include "common/db_helpers.h"
#include "platform/identifiers.h"
#include "schema/read_paths.h"

namespace tarvex {

namespace {

// Column names here are fixed plain names, so they go into an array literal as they stand.
QString textArray(const QStringList& items) { return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'); }

QString schemaOf(const Session& s) {
    if (!isPlainIdentifier(s.USER)) throw std::logic_error("schema owner not checked before use");
    return schemaNameOf(s.USER);
}

// A step waits a few seconds at most for a table another user holds (an index rebuild waits for every writer,
// the drop for every reader), and then says so rather than leaving everyone behind it waiting. Each step commits
// whole: an index is never left dropped and not made again.
template <typename Work>
void onTable(Session& s, const QString& table, Work work) {
    try {
        Transaction tx(s.con3);
        s.con3.exec("SET LOCAL lock_timeout = '3s'");
        work();
        tx.commit();
    } catch (const DbError& e) {
        if (!e.isLockNotAvailable()) throw;
        throw DbError(e.sqlState(),
                      QString("Another user holds the table %1. Try again when that work is done.").arg(table));
    }
}

}  // namespace

const std::vector<IndexStep>& indexSteps() {
    static const std::vector<IndexStep> steps = {
        {"Creating Index in COBILL(BDATE)", "COBILL", {"BDATE"}, {{0, "BDATE"}}, "COBILL_IDX", 1},
        {"Creating Index in COSTOCKTRN(VALUE_DATE)", "COSTOCKTRN", {"VALUE_DATE"}, {{0, "VALUE_DATE"}},
         "COSTOCKTRN_IDX", 1},
        {"Creating Index in PARTYTRN(TR_DATE,PARTY_CD)", "PARTYTRN", {"TR_DATE", "PARTY_CD"},
         {{1, "TR_DATE"}, {2, "PARTY_CD"}}, "PARTYTRN_IDX", 1},
        {"Creating Index in COTRNMAST(CLIENTCODE,TRADE_DATE,SECURITYNAME,EXPIRYDATE)", "COTRNMAST",
         {"CLIENTCODE", "TRADE_DATE", "SECURITYNAME", "EXPIRYDATE"},
         {{1, "CLIENTCODE"}, {2, "TRADE_DATE"}, {3, "SECURITYNAME"}, {4, "EXPIRYDATE"}}, "COTRNMAST_IDX", 1},
        {"Creating Index in COTRNMAST(TRADE_DATE,CLIENTCODE)", "COTRNMAST", {"TRADE_DATE", "CLIENTCODE"},
         {{1, "TRADE_DATE"}, {2, "CLIENTCODE"}}, "COTRNMAST_IDX", 2},
        {"Creating Index in COTRNMAST(TRADE_DATE,EXPIRYDATE,CLIENTCODE)", "COTRNMAST",
         {"TRADE_DATE", "EXPIRYDATE", "CLIENTCODE"}, {{2, "EXPIRYDATE"}, {3, "CLIENTCODE"}}, "COTRNMAST_IDX", 3},
    };
    return steps;
}

const std::vector<AnalyzeStep>& analyzeSteps() {
    static const std::vector<AnalyzeStep> steps = {
        {"Analyze Table COTRNMAST", {"COTRNMAST"}},
        {"Analyze Table CODAILYPRICE", {"CODAILYPRICE"}},
        {"Analyze Table COBILL", {"COBILL"}},
        {"Analyze Table PARTYMST", {"PARTYMST", "PARTYMST_FIXES"}},
        {"Analyze Table PARTYTRN", {"PARTYTRN"}},
    };
    return steps;
}

QStringList matchingIndexes(const Session& s, const IndexStep& step) {
    QStringList columns, positions, wanted;
    for (const IndexStep::Test& t : step.tests) {
        columns << t.column.toLower();
        positions << QString::number(t.position);
    }
    for (const QString& c : step.columns) wanted << c.toLower();
    // The read paths the upgrade makes are not the tuning's to rebuild: its tests would meet some of them.
    QStringList readPaths;
    for (const schema::ReadPathIndex& index : schema::readPathIndexes()) readPaths << index.name.toLower();
    // The catalog sets no order, so one is chosen: an index on exactly the step's columns goes first (a repeated
    // run then rebuilds its own index and not a neighbour's), then by name.
    const std::vector<Row> rows = s.con3.rows(
        "SELECT ic.relname::text AS name,"
        " ARRAY(SELECT lower(a.attname::text) FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos)"
        "       JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum"
        "       WHERE k.pos <= i.indnkeyatts ORDER BY k.pos) = $5::text[] AS exact"
        " FROM pg_catalog.pg_index i"
        " JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid"
        " JOIN pg_catalog.pg_class t ON t.oid = i.indrelid"
        " JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace"
        " WHERE n.nspname = $1::text AND lower(t.relname) = lower($2::text)"
        "   AND EXISTS (SELECT 1 FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos)"
        "               JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum"
        "               JOIN unnest($3::text[], $4::int[]) AS w(col, wpos)"
        "                 ON lower(a.attname::text) = w.col AND (w.wpos = 0 OR w.wpos = k.pos)"
        "               WHERE k.pos <= i.indnkeyatts)"
        "   AND lower(ic.relname::text) <> ALL ($6::text[])"
        " ORDER BY exact DESC, ic.relname",
        {schemaOf(s), step.table, textArray(columns), textArray(positions), textArray(wanted), textArray(readPaths)});
    QStringList names;
    for (const Row& r : rows) names << r.text("name");
    return names;
}

QString freeIndexName(const Session& s, const QString& prefix, int firstNumber) {
    int number = firstNumber;
    QString name = prefix + QString::number(number);
    while (IndexExists(s, name, s.USER)) name = prefix + QString::number(++number);
    return name;
}

QString runIndexStep(Session& s, const IndexStep& step) {
    QString name;
    onTable(s, step.table, [&] {
        const QStringList found = matchingIndexes(s, step);
        if (!found.isEmpty())
            s.con3.exec("DROP INDEX " + quoteIdentifier(schemaOf(s)) + "." + quoteIdentifier(found.first()));
        // After the drop, so the name just freed can be taken again.
        name = freeIndexName(s, step.prefix, step.firstNumber);
        s.con3.exec("CREATE INDEX " + name + " ON " + s.table(step.table) + " (" + step.columns.join(", ") + ")");
    });
    return name;
}

void runAnalyzeStep(Session& s, const AnalyzeStep& step) {
    for (const QString& table : step.tables) onTable(s, table, [&] { s.con3.exec("ANALYZE " + s.table(table)); });
}

void runDataTuning(Session& s, const TuningChoice& choice, const std::function<void(const QString&)>& status) {
    const std::vector<IndexStep>& steps = indexSteps();
    auto run = [&](const IndexStep& step) {
        if (status) status(step.statusText);
        runIndexStep(s, step);
    };
    if (choice.cobill) run(steps[0]);
    if (choice.costocktrn) run(steps[1]);
    if (choice.partytrn) run(steps[2]);
    if (choice.cotrnmast) {
        run(steps[3]);
        run(steps[4]);
        run(steps[5]);
    }
    if (choice.analyze) {
        for (const AnalyzeStep& step : analyzeSteps()) {
            if (status) status(step.statusText);
            runAnalyzeStep(s, step);
        }
    }
}

}  // namespace tarvex
