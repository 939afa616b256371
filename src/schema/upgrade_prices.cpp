#include "schema/upgrade.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"

#include <optional>

namespace tarvex::schema {

// The closing-price tables as their writers rely on them: the fair-price copies carry every column of the
// closing prices, a day's conversion rates are one row, and a trade keeps the rate's decimals as its factor.
void upgradeClosingPriceTables(UpgradeRun& run) {
    run.setStep(401);
    // The copies were made before CODAILYPRICE had INSTRUMENT; the rate entry stores it in all three.
    for (const char* fairPrices : {"CODAILYPRICE1", "CODAILYPRICE2"}) {
        if (run.tableMissing(fairPrices)) continue;
        run.addColumnIfMissing(fairPrices, "INSTRUMENT", "VARCHAR2(10)");
        run.modifyColumn(fairPrices, "CLOSPRICE", "NUMBER(12,5)");
    }

    run.setStep(402);
    // A euro rate of 89.6 must reach the trades as 89.6: the whole-number column rounded it to 90.
    if (run.columnPresent("COTRNMAST", "MULTI1")) run.modifyColumn("COTRNMAST", "MULTI1", "NUMBER(15,7)");

    run.setStep(403);
    if (!run.tableMissing("CONVPRICE") && run.indexMissing("CONVPRICE", "TRDATE")) {
        // Rows doubled by earlier writers: the one stored last stays, so that the key can be declared.
        run.exec("DELETE FROM {OWNER}.CONVPRICE a USING {OWNER}.CONVPRICE b"
                 " WHERE a.TRDATE = b.TRDATE AND a.ctid < b.ctid");
        run.exec("CREATE UNIQUE INDEX CONVPRICE_TRDATE ON {OWNER}.CONVPRICE (TRDATE)");
    }

    run.setStep(404);
    // One price a day for each contract and each symbol, so that two imports of a day at once cannot store it
    // twice. Rows doubled with the same price lose their copies; a day with two prices for one contract is named
    // and keeps its rows until it is imported again.
    const struct {
        const char* table;
        const char* index;
        const char* key;
    } keys[] = {{"CODAILYPRICE", "CODAILYPRICE_DAY_KEY", "WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, OPTIONTYPE"},
                {"COSYMBOLCLOSPRICE", "COSYMBOLCLOSPRICE_DAY_KEY", "WDATE, EXCHANGE, SYMBOL"}};
    const auto keyPresent = [&](const char* index) {
        return run.session()
            .con3.firstRow("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                           " WHERE n.nspname = $1::text AND c.relname = lower($2::text)",
                           {schemaNameOf(run.session().USER), QString(index)})
            .has_value();
    };
    for (const auto& k : keys) {
        if (run.tableMissing(k.table) || keyPresent(k.index)) continue;
        const QString t = QString("{OWNER}.") + k.table;
        QStringList equal;
        for (const QString& c : QString(k.key).split(", ")) equal << "a." + c + " IS NOT DISTINCT FROM b." + c;
        run.exec("DELETE FROM " + t + " a USING " + t + " b WHERE " + equal.join(" AND ") +
                 " AND a.CLOSPRICE IS NOT DISTINCT FROM b.CLOSPRICE AND a.ctid > b.ctid");
        std::optional<Row> doubled;
        try {
            doubled = run.session().con3.firstRow(
                QString("SELECT to_char(WDATE, 'DD-MM-YYYY') AS day, EXCHANGE FROM ") + run.session().table(k.table) +
                " GROUP BY " + k.key + " HAVING count(*) > 1 ORDER BY WDATE, EXCHANGE LIMIT 1");
        } catch (const DbError& e) {
            run.report(e.text());
            continue;
        }
        if (doubled) {
            run.report(QString("The closing prices of %1 on %2 give a contract two prices (%3): import that day's"
                               " prices again, then run the updation again.")
                           .arg(doubled->text("EXCHANGE"), doubled->text("day"), k.table));
            continue;
        }
        run.exec(QString("CREATE UNIQUE INDEX %1 ON %2 (%3) NULLS NOT DISTINCT").arg(k.index, t, k.key));
    }
}

}  // namespace tarvex::schema
