#pragma once

#include "platform/db.h"
#include "platform/settings.h"

#include <QDate>
#include <QString>

#include <functional>

namespace tarvex {
class Session;
}

namespace tarvex::schema {

struct CompanyRequest {
    QString name;        // the firm's name as the company list shows it
    QString owner;       // schema owner, a plain identifier
    QString dataSource;  // empty: the private local cluster
    QDate finYearFrom;   // defaults to the financial year (April to March) holding today
    QDate finYearTo;
    bool upgrade = true;  // run the schema upgrade until it changes nothing
};

struct CreatedCompany {
    int upgradeRuns = 0;
    QStringList upgradeMessages;  // what the last run reported (steps that fail on every run)
};

// The financial year, April to March, that holds the given day.
std::pair<QDate, QDate> financialYearOf(const QDate& day);

// Creates a company: the program's database role (not a superuser) when missing, the owner's schema with every
// base table, the sequence and seed rows, the shared system schema, the PARA rows for MCX and NCDEX with the
// firm's name and year, and the administrator ADMIN, all in one transaction, the schema marked as a creation
// in progress. Then the schema upgrade runs, as the program's role, until a run changes nothing; then `finish`
// on a session of the program's role in the company; then, last, the company's line goes into DBLIST.DBL and the
// mark comes off. A creation stopped after its transaction (killed, a failed upgrade or finish, an unwritable
// list) is finished by running it again: a schema that carries the mark is upgraded, finished and listed once.
// Any other existing schema is refused. Throws DbError or std::runtime_error with a message.
using CompanyFinish = std::function<void(Session&)>;
CreatedCompany createCompany(const CompanyRequest& request, ProtectedSettings& settings,
                             const CompanyFinish& finish = {});

// Lists again a finished company of the owner that the company list lacks (the list went with a program folder
// made afresh): its schema made by a creation, owned by the program's role. False, listing nothing, otherwise.
bool listFinishedCompany(const CompanyRequest& request, ProtectedSettings& settings);

// Makes the program's role and the shared system schema on a server that lacks them.
void ensureServerReady(Db& db, ProtectedSettings& settings);

// The account the program connects with first (the role that owns company schemas).
QString programRole();

// Appends "name|data source|OWNER" to DBLIST.DBL in the program's folder, in Windows-1252.
void appendCompanyList(const CompanyRequest& request);
// True when DBLIST.DBL lists the owner on that data source.
bool companyListed(const CompanyRequest& request);

}  // namespace tarvex::schema
