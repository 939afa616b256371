/*
 * Writes accounts and ledger lines into a test company's tables and turns a report table into text
 * lines a test can compare. The values travel as text and the casts in the SQL give them their
 * column types.
 */
#include "final_lists_rows.h"

#include "platform/db.h"

namespace tarvex::test {

// The address is made from the code, so A001 gets "A001 Street".
void addAccounts(TestCompany& c, std::initializer_list<ListAccount> accounts) {
    for (const ListAccount& a : accounts)
        c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND, GROUPCLIENT, PAR_ADD1) VALUES"
                        " ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text)",
                    {a.code, a.name, a.group, a.subGroup, a.branch, a.clientGroup, QString(a.code) + " Street"});
}

// The one date fills both WDATE and VALUE_DATE, and each line goes in as posted.
void addLedgerRows(TestCompany& c, std::initializer_list<ListRow> rows) {
    for (const ListRow& r : rows)
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                        " (PARTY_CD, WDATE, VALUE_DATE, DEBIT, CREDIT, EXCHANGE, NARR, BILLNO, TRN_TYPE, POSTED)"
                        " VALUES ($1::text, $2::date, $2::date, $3::numeric, $4::numeric, $5::text, $6::text,"
                        " $7::text, $8::text, 'Y')",
                    {r.account, r.date, r.debit, r.credit, r.exchange, r.narr, r.bill, r.type});
}

QStringList tableRows(const report::ReportTable& t, const QStringList& columns) {
    QStringList out;
    for (int i = 0; i < t.rowCount(); ++i) {
        QStringList cells;
        for (const QString& column : columns) {
            const QVariant v = t.row(i).at(t.columnIndex(column));
            // NULL is tested first, so a missing date gives "-" too; 30 June 2024 gives
            // 30-06-2024.
            cells << (v.isNull() ? QString("-") : v.typeId() == QMetaType::QDate ? v.toDate().toString("dd-MM-yyyy")
                                                                                  : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

}  // namespace tarvex::test
