#include "schema/company.h"

#include "platform/company_list_file.h"
#include "platform/connection.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"
#include "platform/password_hash.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "schema/base_tables.h"
#include "schema/catalog_snapshot.h"
#include "schema/query_role.h"
#include "schema/upgrade.h"
#include "schema/shell_columns.h"

#include <QUuid>

#include <stdexcept>

namespace tarvex::schema {

namespace {

struct AdminAccount {
    QString user;
    QString password;
};

// Creating roles and schemas needs a privileged account: the private cluster's superuser, or the one the
// protected settings name for a shared server.
AdminAccount adminAccount(const QString& dataSource, ProtectedSettings& settings) {
    if (dataSource.trimmed().isEmpty()) {
        LocalCluster cluster(settings);
        cluster.ensureRunning();
        return {LocalCluster::kSuperuser, cluster.superuserPassword()};
    }
    return {settings.value("admin/dbUser"), settings.value("admin/dbPassword")};
}

QString withOwner(QString sql, const QString& quotedSchema) { return sql.replace("{OWNER}", quotedSchema); }

// DDL cannot take bound values: the server quotes the names and the password itself.
void execFormatted(const Db& db, const QString& format, const QVariantList& args) {
    db.exec(db.scalarText("SELECT format(" + format + ")", args));
}

bool roleExists(const Db& db, const QString& role) {
    return db.firstRow("SELECT 1 FROM pg_roles WHERE rolname = $1::text", {role}).has_value();
}

bool schemaExists(const Db& db, const QString& schemaName) {
    return db.firstRow("SELECT 1 FROM pg_namespace WHERE nspname = $1::text", {schemaName}).has_value();
}

// Held on the administrator's connection while the database's shared pieces are looked for and made: creations
// side by side would each find a piece missing and make it, and one would fail on the other's (a duplicate, or a
// catalog row both changed). The lock is the session's, as some of the pieces commit on their own.
class ServerSetupLock {
public:
    explicit ServerSetupLock(Db& db) : db_(db) {
        db_.exec("SELECT pg_advisory_lock(hashtextextended($1::text, 0))", {QString(kKey)});
    }
    ~ServerSetupLock() {
        try {
            db_.exec("SELECT pg_advisory_unlock(hashtextextended($1::text, 0))", {QString(kKey)});
        } catch (const DbError&) {
            // A lost connection has released the lock with it.
        }
    }
    ServerSetupLock(const ServerSetupLock&) = delete;
    ServerSetupLock& operator=(const ServerSetupLock&) = delete;

private:
    static constexpr const char* kKey = "tarvex server setup";
    Db& db_;
};

}  // namespace

// Each piece is made only when missing, one creation at a time.
void ensureServerReady(Db& db, ProtectedSettings& settings) {
    const ServerSetupLock lock(db);
    const QString role = programRole();
    if (!roleExists(db, role)) {
        const QString key = ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias);
        QString password = settings.value(key);
        if (password.isEmpty()) {
            password = randomPassword(24);
            settings.setValue(key, password);
        }
        // The server gets the password's SCRAM verifier only, so that no log of the statement holds it.
        execFormatted(db,
                      "'CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT PASSWORD %L', $1::text, $2::text",
                      {role, db.encryptedPassword(role, password)});
        execFormatted(db, "'GRANT CONNECT ON DATABASE %I TO %I', current_database(), $1::text", {role});
    }
    // The program's role may switch to a company's query role but holds only its own rights, not the query role's.
    if (db.scalar("SELECT rolinherit FROM pg_roles WHERE rolname = $1::text", {role}).toBool())
        execFormatted(db, "'ALTER ROLE %I NOINHERIT', $1::text", {role});
    if (!schemaExists(db, "system")) {
        // The schema, the program's rights in it and its tables come together: a schema made alone is passed by on
        // every later run, empty.
        Transaction tx(db);
        db.exec("CREATE SCHEMA system");
        execFormatted(db, "'GRANT USAGE, CREATE ON SCHEMA system TO %I', $1::text", {role});
        execFormatted(db, "'SET LOCAL ROLE %I', $1::text", {role});
        for (const QString& sql : systemSchemaStatements()) db.exec(sql);
        tx.commit();
    }
    ensureQueryRoleFunction(db, role);
}

namespace {

void insertParaRows(const Db& db, const QString& schema, const CompanyRequest& request) {
    for (const QString& exchange : {QString("MCX"), QString("NCDEX")}) {
        db.exec("INSERT INTO " + schema +
                    ".PARA (EXCHANGE, COMPANY, FINYRFROM, FINYRTO, DEFAULTEXCHANGE) VALUES ($1, $2, $3, $4, $5)",
                {exchange, request.name, request.finYearFrom, request.finYearTo, QString("MCX")});
    }
}

void insertAdministrator(const Db& db, const QString& schema, const QString& initialPassword) {
    db.exec("INSERT INTO " + schema + ".USERFILE (USERID, RECORDID, PASSWRD, USERNAME) VALUES ($1, $2, $3, $4)",
            {QString("ADMIN"), QString("00"), hashPassword(initialPassword), QString("Administrator")});
}

}  // namespace

QString programRole() { return "system"; }

std::pair<QDate, QDate> financialYearOf(const QDate& day) {
    const int startYear = day.month() >= 4 ? day.year() : day.year() - 1;
    return {QDate(startYear, 4, 1), QDate(startYear + 1, 3, 31)};
}

void appendCompanyList(const CompanyRequest& request) {
    appendCompanyListLine(programFile("DBLIST.DBL"), {request.name, request.dataSource, request.owner.toUpper()});
}

bool companyListed(const CompanyRequest& request) {
    const auto rows = readCompanyList(programFile("DBLIST.DBL"));
    if (!rows) return false;
    for (const CompanyListRow& row : *rows)
        if (row.owner.compare(request.owner, Qt::CaseInsensitive) == 0 &&
            row.dataSource.trimmed() == request.dataSource.trimmed())
            return true;
    return false;
}

namespace {

// Runs `work` on a session of the program's role in the new company.
void onNewCompany(const CompanyRequest& request, ProtectedSettings& settings, CollectingUi& ui,
                  const std::function<void(Session&)>& work) {
    Session session(ui, settings);
    const QString password = settings.value(ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias));
    session.con3 = openConnection(request.dataSource, programRole(), password, settings,
                                  "tarvex-upgrade-" + QUuid::createUuid().toString(QUuid::Id128));
    session.USER = request.owner;
    session.comdb = request.dataSource;
    try {
        work(session);
    } catch (...) {
        session.con3.close();
        throw;
    }
    session.con3.close();
}

// A new schema takes two runs to reach its full layout; the third shows that nothing is left. A run of another
// connection (a second creation finishing the same company) is waited for.
CreatedCompany upgradeNewCompany(const CompanyRequest& request, ProtectedSettings& settings) {
    CollectingUi ui;
    CreatedCompany created;
    onNewCompany(request, settings, ui, [&](Session& session) {
        QStringList before = catalogSnapshot(session.con3, request.owner);
        constexpr int kMaxRuns = 5;
        while (created.upgradeRuns < kMaxRuns) {
            ui.clear();
            UpdateSchema(session, WhenUpgrading::Wait);
            ++created.upgradeRuns;
            QStringList after = catalogSnapshot(session.con3, request.owner);
            if (after == before) break;
            before = std::move(after);
        }
    });
    created.upgradeMessages = ui.messages();
    return created;
}

// The mark a creation leaves on its schema until the company is listed; a rerun finishes a schema that has it.
const QString kCreationMark = QStringLiteral("Tarvex: company creation not finished");

bool carriesCreationMark(const Db& db, const QString& schemaName) {
    return db.scalarText("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = $1::text",
                         {schemaName}) == kCreationMark;
}

void setCreationMark(const Db& db, const QString& schemaName, bool on) {
    execFormatted(db, "'COMMENT ON SCHEMA %I IS %L', $1::text, $2::text", {schemaName, on ? kCreationMark : QString()});
}

void createBaseSchema(Db& db, const CompanyRequest& request, const QString& initialPassword) {
    const QString schemaName = schemaNameOf(request.owner);
    const QString schema = quoteIdentifier(schemaName);
    Transaction tx(db);
    execFormatted(db, "'CREATE SCHEMA %I AUTHORIZATION %I', $1::text, $2::text", {schemaName, programRole()});
    setCreationMark(db, schemaName, true);
    // Everything below is owned by the program's role, as if it had made it.
    execFormatted(db, "'SET LOCAL ROLE %I', $1::text", {programRole()});
    for (const QString& sql : baseTableStatements()) db.exec(withOwner(sql, schema));
    for (const QString& sql : shellColumnStatements()) db.exec(withOwner(sql, schema));
    for (const QString& sql : shellLogTableStatements()) db.exec(withOwner(sql, schema));
    for (const QString& sql : baseSeedStatements()) db.exec(withOwner(sql, schema));
    insertParaRows(db, schema, request);
    insertAdministrator(db, schema, initialPassword);
    tx.commit();
}

}  // namespace

CreatedCompany createCompany(const CompanyRequest& given, ProtectedSettings& settings, const CompanyFinish& finish) {
    CompanyRequest request = given;
    request.owner = request.owner.toUpper();
    if (!isPlainIdentifier(request.owner))
        throw std::runtime_error("The schema owner must be a letter followed by letters, digits or _ (at most 30).");
    if (request.name.trimmed().isEmpty())
        throw std::runtime_error("The company needs a name: the company list names it to those who sign in.");
    const std::pair<QString, QString> listedFields[] = {{"company name", request.name},
                                                         {"data source", request.dataSource}};
    for (const auto& [field, text] : listedFields) {
        const QString why = companyListRefusal(text);
        if (!why.isEmpty())
            throw std::runtime_error(QString("The %1 cannot go into the company list: %2.").arg(field, why).toStdString());
    }
    // Refused here, before the line is written to the company list: a password, an account or an unlisted server.
    checkDataSource(request.dataSource, settings);
    if (!request.finYearFrom.isValid() || !request.finYearTo.isValid()) {
        const auto [from, to] = financialYearOf(QDate::currentDate());
        request.finYearFrom = from;
        request.finYearTo = to;
    }
    const QString initialPassword = settings.value(ProtectedSettings::kInitialAdminPassword);
    if (initialPassword.isEmpty())
        throw std::runtime_error("No initial administrator password is set in " + settings.path().toStdString() +
                                 ": nobody could sign in to the new company.");

    const AdminAccount admin = adminAccount(request.dataSource, settings);
    const QString connection = "tarvex-create-" + QUuid::createUuid().toString(QUuid::Id128);
    Db db = openConnection(request.dataSource, admin.user, admin.password, settings, connection);
    const QString schemaName = schemaNameOf(request.owner);
    CreatedCompany created;
    try {
        ensureServerReady(db, settings);
        const bool listed = companyListed(request);
        if (!schemaExists(db, schemaName))
            createBaseSchema(db, request, initialPassword);
        else if (!carriesCreationMark(db, schemaName))
            throw std::runtime_error("A company schema " + request.owner.toStdString() + " already exists.");
        prepareQueryRole(db, request.owner);
        if (request.upgrade) created = upgradeNewCompany(request, settings);
        if (finish) {
            CollectingUi quiet;
            onNewCompany(request, settings, quiet, finish);
        }
        // Listed last, so a listed company is whole; one stopped before its mark came off is finished by a rerun.
        if (!listed) appendCompanyList(request);
        setCreationMark(db, schemaName, false);
    } catch (...) {
        db.close();
        throw;
    }
    db.close();
    return created;
}

bool listFinishedCompany(const CompanyRequest& given, ProtectedSettings& settings) {
    CompanyRequest request = given;
    request.owner = request.owner.toUpper();
    if (!isPlainIdentifier(request.owner) || companyListed(request)) return false;
    const AdminAccount admin = adminAccount(request.dataSource, settings);
    Db db = openConnection(request.dataSource, admin.user, admin.password, settings,
                           "tarvex-list-" + QUuid::createUuid().toString(QUuid::Id128));
    const QString schemaName = schemaNameOf(request.owner);
    // A creation's schema: the program's role owns it and its firm settings, and the creation has finished.
    const bool finished =
        db.firstRow("SELECT 1 FROM pg_namespace n JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = 'para'"
                    " WHERE n.nspname = $1::text AND pg_get_userbyid(n.nspowner) = $2::text"
                    " AND pg_get_userbyid(c.relowner) = $2::text",
                    {schemaName, programRole()})
            .has_value() &&
        !carriesCreationMark(db, schemaName);
    db.close();
    if (finished) appendCompanyList(request);
    return finished;
}

}  // namespace tarvex::schema
