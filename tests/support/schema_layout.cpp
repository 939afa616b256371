/*
 * Reads a company's structure and contents from the database as lists of text, so that tests can
 * compare whole schemas or results and see the differing lines. Layouts and objects come from the
 * PostgreSQL catalog, not from the program's own table definitions. The row-based checks go
 * through rowsOf, which fixes how a row is written. The day-total check returns only mismatches,
 * so an empty list means the totals agree.
 */
#include "support/schema_layout.h"

#include "platform/identifiers.h"
#include "schema/upgrade.h"

namespace tarvex::test {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Lines.
void PrintTo(const Lines& l, std::ostream* os) { *os << "\n    " << l.join("\n    ").toStdString(); }

Lines v(std::initializer_list<const char*> items) {
    Lines out;
    for (const char* i : items) out << i;
    return out;
}

Lines layoutIn(TestCompany& c, const QString& schemaName, const QString& table) {
    QStringList out;
    // Positive attribute numbers leave out PostgreSQL's system columns. A dropped column keeps its
    // catalog entry, so attisdropped must be tested or it would still be listed.
    for (const Row& r :
         c.db().rows("SELECT upper(a.attname) AS col, format_type(a.atttypid, a.atttypmod) AS typ "
                     "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class t ON t.oid = a.attrelid "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                     "WHERE n.nspname = $1::text AND lower(t.relname) = lower($2::text) AND a.attnum > 0 "
                     "AND NOT a.attisdropped ORDER BY a.attnum",
                     {schemaName, table}))
        out << r.text("col") + " " + r.text("typ");
    return out;
}

Lines layoutOf(TestCompany& c, const QString& table) { return layoutIn(c, schemaNameOf(c.owner()), table); }

QString typeOf(TestCompany& c, const QString& table, const QString& column) {
    // The entry is split at its first space only, because a type may contain spaces: "SYMBOL
    // character varying(10)" gives "character varying(10)".
    for (const QString& entry : layoutOf(c, table))
        if (entry.section(' ', 0, 0) == column.toUpper()) return entry.section(' ', 1);
    return {};
}

Lines rowsOf(TestCompany& c, const QString& sql, const QVariantList& params) {
    QStringList out;
    for (const Row& r : c.db().rows(sql, params)) {
        QStringList fields;
        // NULL and an empty text come out the same; a query that must tell them apart has to do so
        // in its SQL.
        for (int i = 0; i < r.columnCount(); ++i) fields << r.text(i);
        out << fields.join('|');
    }
    return out;
}

Lines schemaObjects(TestCompany& c) {
    // The final ORDER BY sorts the whole union, not just the triggers, so two lists can be
    // compared directly whatever order the objects were created in.
    return rowsOf(c,
                  "SELECT upper(t.relname) || '.' || upper(a.attname) || ' ' || format_type(a.atttypid, a.atttypmod) "
                  "|| ' ' || COALESCE(pg_get_expr(d.adbin, d.adrelid), '') "
                  "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class t ON t.oid = a.attrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                  "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                  "WHERE n.nspname = $1::text AND t.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
                  "UNION ALL SELECT indexdef FROM pg_catalog.pg_indexes WHERE schemaname = $1::text "
                  "UNION ALL SELECT t.tgname FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c "
                  "ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND NOT t.tgisinternal ORDER BY 1",
                  {schemaNameOf(c.owner())});
}

// Day rows that differ from the day sums of the ledger, day sums without a row, and keys held by more than one
// row. Account, day and exchange are compared NULL-safe; an empty text is none. A day without lines sums to 0.
Lines dayTotalMismatches(TestCompany& c) {
    // Missing key parts become fixed values because NULL never equals NULL in a join. The same
    // expressions are applied to both tables, with '-infinity' standing for a missing date, so the
    // full join can use plain equality.
    const QString key = "COALESCE(%1, '') AS KP, COALESCE(%2, '-infinity'::date) AS KD, COALESCE(%3, '') AS KE";
    // Debits of 100 and 50 on one day need a row with DEBIT 150 and CREDIT 0. Once those lines are
    // gone the sums count as 0, so a row at 0 passes and one still at 150 is listed. A NULL amount
    // in the row is listed too, since it is distinct from 0. The full join keeps day sums without
    // a row, and N above 1 lists every copy of a repeated key.
    return rowsOf(
        c, "WITH sums AS (SELECT " + key.arg("PARTY_CD", "WDATE", "EXCHANGE") +
               ", sum(COALESCE(DEBIT, 0)) AS D, sum(COALESCE(CREDIT, 0)) AS C FROM " + c.table("PARTYTRN") +
               " GROUP BY 1, 2, 3), "
               "bal AS (SELECT " + key.arg("PARTY_CODE", "BDATE", "EXCHANGE") + ", DEBIT, CREDIT, "
               "        count(*) OVER (PARTITION BY COALESCE(PARTY_CODE, ''), BDATE, COALESCE(EXCHANGE, '')) AS N "
               "        FROM " + c.table("BALANCEFILE") + ") "
               "SELECT COALESCE(bal.KP, sums.KP), COALESCE(bal.KD, sums.KD), COALESCE(bal.KE, sums.KE), "
               "       bal.DEBIT, bal.CREDIT, sums.D, sums.C, bal.N "
               "FROM bal FULL JOIN sums ON bal.KP = sums.KP AND bal.KD = sums.KD AND bal.KE = sums.KE "
               "WHERE bal.KP IS NULL OR bal.N > 1 OR bal.DEBIT IS DISTINCT FROM COALESCE(sums.D, 0) "
               "   OR bal.CREDIT IS DISTINCT FROM COALESCE(sums.C, 0) ORDER BY 1, 2, 3");
}

std::vector<int> reportedSteps(const schema::UpgradeRun& run) {
    std::vector<int> out;
    // The number is what follows the last marker, so "... At Line-> 42" gives 42; text that is not
    // a plain number gives 0.
    for (const QString& e : run.errors()) out.push_back(e.section(" At Line-> ", -1).toInt());
    return out;
}

}  // namespace tarvex::test
