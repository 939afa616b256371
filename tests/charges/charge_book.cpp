/*
 * Builds the database rows that charge tests start from and reads back the bills they produce.
 * Clients, trades and parameters go in through one insert helper, with test overrides laid over
 * default columns. A bill run built here supplies the arguments for savebill, whose rows in COBILL
 * are then returned as text, either for a single bill or for the whole table.
 */
#include "charge_book.h"

#include "support/charge_bill_writer.h"

namespace tarvex::test {

namespace {

// Overrides win by exact, case-sensitive column name; a name absent from the base is appended, so
// base order is kept.
Columns merged(Columns base, const Columns& overrides) {
    for (const auto& [column, value] : overrides) {
        bool replaced = false;
        for (auto& [name, v] : base)
            if (name == column) {
                v = value;
                replaced = true;
            }
        if (!replaced) base.emplace_back(column, value);
    }
    return base;
}

// The order fixes the cell positions in cobillRows. The bill run test spots an empty bill by ten
// adjacent 0.00 cells, STAX to POSTCHRG, so moving a column into that stretch breaks its count.
const QStringList kBillColumns = {"BDATE",  "CLIENTID",  "BILLNO",     "EXCHANGE", "BILLTYPE",  "BILLDATE",
                                  "STAX",   "NSETAX",    "GROSSAMT",   "BROK",     "STAMP",     "STAX_TURN",
                                  "STAX_STAMP", "TAX1", "STAX_TAX1", "POSTCHRG", "NETAMT"};

}  // namespace

void insertMergedRow(TestCompany& c, const QString& table, const Columns& columns) {
    // Merging into an empty base collapses repeated names to the last value, since an INSERT can't
    // name a column twice.
    const Columns all = merged({}, columns);
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : all) {
        names << name;
        values << value;
        // The size is read after the append, so the first value gets $1 and each mark matches its
        // value's position.
        marks << QString("$%1").arg(values.size());
    }
    c.db().exec("INSERT INTO " + c.table(table) + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                values);
}

// The client needs a row in both tables; fixes changes the charge settings, party the master row.
void addClient(TestCompany& c, const QString& code, const Columns& fixes, const Columns& party) {
    insertMergedRow(c, "PARTYMST", merged({{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}}, party));
    insertMergedRow(c, "PARTYMST_FIXES",
              merged({{"PARTY_CD", code},
                      {"EXCHANGE", kExchange},
                      {"BROKERAGEMETHOD", "Charge"},
                      {"STAMPDUTYAPPLIED", "N"},
                      {"TRANSACTIONFEEAPPLIED", "N"},
                      {"TAX1APPLIED", "N"},
                      {"STAXTURNFLAG", "N"},
                      {"STAXSTAMPFLAG", "N"},
                      {"STAXTAX1FLAG", "N"}},
                     fixes));
}

void addTrade(TestCompany& c, const QString& client, const Columns& overrides) {
    insertMergedRow(c, "COTRNMAST",
              merged({{"CLIENTCODE", client},
                      {"TRADE_DATE", kDay},
                      {"EXCHANGE", kExchange},
                      {"INSTRUMENT_TYPE", "FUTCOM"},
                      {"SYMBOL", "GOLD"},
                      {"EXPIRYDATE", QDate(2024, 6, 28)},
                      {"TRN_QTY", "10"},
                      {"TRADEPRICE", "100"},
                      {"MULTIPLIER", "1"},
                      {"TRN_BROK", "0"},
                      {"TRADESTATUS", "11"}},
                     overrides));
}

void setParameters(TestCompany& c, const QString& turnTaxOnExp) {
    // Zero affected rows means the table is empty, so only then is a row inserted.
    if (c.db().execAffected("UPDATE " + c.table("PARAMETERS") + " SET TURNTAXONEXP = $1::text", {turnTaxOnExp}) == 0)
        insertMergedRow(c, "PARAMETERS", {{"TURNTAXONEXP", turnTaxOnExp}});
}

charges::BillRun runOf(const QString& billType, const QString& expiryFlag, const QString& newStamp, bool staxTurn) {
    charges::BillRun run;
    run.tradeDate = kDay;
    run.exchange = kExchange;
    run.billType = billType;
    run.postingDate = kDay.addDays(1);
    run.staxTurn = staxTurn;
    run.expiryFlag = expiryFlag;
    run.newStamp = newStamp;
    return run;
}

// Returns an empty result unless the run leaves exactly one row.
BillText billOf(TestCompany& c, const QString& client, const charges::BillRun& run) {
    // Clearing the table first keeps bills of earlier runs out of the row count below.
    c.db().exec("DELETE FROM " + c.table("COBILL"));
    {
        Transaction tx(c.db());
        savebill(c.session(), cobillWriter(), run.tradeDate, client, run.exchange, run.billType, run.postingDate,
                 run.staxTurn, run.expiryFlag, run.newStamp);
        tx.commit();
    }
    const std::vector<Row> rows = c.db().rows("SELECT " + kBillColumns.join(", ") + " FROM " + c.table("COBILL"));
    BillText out;
    if (rows.size() != 1) return out;
    for (const QString& column : kBillColumns) out.insert(column, rows.front().text(column));
    return out;
}

QStringList cobillRows(TestCompany& c) {
    QStringList out;
    // Sorting makes lists comparable whatever order the bills were saved in.
    for (const Row& r : c.db().rows("SELECT " + kBillColumns.join(", ") + " FROM " + c.table("COBILL") +
                                    " ORDER BY CLIENTID, BILLTYPE")) {
        QStringList cells;
        for (const QString& column : kBillColumns) cells << r.text(column);
        out << cells.join('|');
    }
    return out;
}

}  // namespace tarvex::test
