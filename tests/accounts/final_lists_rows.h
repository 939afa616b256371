#pragma once

#include "platform/report/report_table.h"
#include "support/test_company.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace tarvex::test {

// Accounts and ledger rows written as the lists of debtors and the letters read them; empty texts are NULL.
struct ListAccount {
    const char* code;
    const char* name;
    const char* group;     // GROUPCODE
    const char* subGroup;  // GROUPLEVEL1
    const char* branch;
    const char* clientGroup;
};
void addAccounts(TestCompany& c, std::initializer_list<ListAccount> accounts);

struct ListRow {
    const char* account;
    const char* date;  // yyyy-mm-dd
    const char* debit;
    const char* credit;
    const char* exchange;
    const char* narr;
    const char* bill;
    const char* type;
};
void addLedgerRows(TestCompany& c, std::initializer_list<ListRow> rows);

// The named columns of each row joined by "|", numbers as the database wrote them, NULL as "-".
QStringList tableRows(const report::ReportTable& t, const QStringList& columns);

}  // namespace tarvex::test
