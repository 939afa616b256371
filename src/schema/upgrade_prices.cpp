#include "schema/upgrade.h"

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
}

}  // namespace tarvex::schema
