/*
 * Gives a test its company, either as a database copied from a template or as a schema in the
 * shared database. The constructor makes the storage first, then opens the session's connection to
 * it and fills in owner, data source and role; the destructor undoes this by layout. A template is
 * built when first needed and stays for later tests to copy. Databases are created and dropped
 * over short-lived superuser connections, apart from the connection the test works on.
 */
#include "support/test_company.h"

#include "platform/connection.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"
#include "platform/process_lock.h"
#include "schema/company.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex::test {

QString programPassword(const ProtectedSettings& settings) {
    return settings.value(ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias));
}

namespace {

constexpr const char* kTemplateDatabase = "tarvex_test_template";
constexpr const char* kLatin1TemplateDatabase = "tarvex_test_template_latin1";
constexpr const char* kTemplateOwner = "TESTCO";

// The upgraded company every test copies, made by the first test of the run that needs it; `created` is how its
// database is made.
void ensureTemplate(ProtectedSettings& settings, const char* database, const char* created) {
    LocalCluster cluster(settings);
    // The look for the database and its creation run under one lock, so two test processes cannot
    // both find it absent and both create it.
    ProcessLock lock(QDir(cluster.directory()).filePath(".test-template.lock"));
    if (!lock.tryLock(300000)) throw std::runtime_error("the test template is locked");
    Db super = superuserConnection(settings);
    const bool exists =
        super.firstRow("SELECT 1 FROM pg_database WHERE datname = $1::text", {QString(database)}).has_value();
    if (!exists) {
        // A database name cannot be a bound parameter, so it is spliced into the text; the callers
        // pass constants.
        super.exec(QString("CREATE DATABASE %1 %2").arg(database, created));
        // Company creation on a data source other than the private default asks the settings for its account.
        settings.setValue("admin/dbUser", LocalCluster::kSuperuser);
        settings.setValue("admin/dbPassword", cluster.superuserPassword());
        schema::CompanyRequest request;
        request.name = TestCompany::kDefaultFirm;
        request.owner = kTemplateOwner;
        request.dataSource = cluster.conninfo(database);
        request.finYearFrom = QDate(2024, 4, 1);
        request.finYearTo = QDate(2025, 3, 31);
        try {
            schema::createCompany(request, settings);
        } catch (...) {
            // A half-built template would pass the existence test next time and be copied as if
            // complete, so it goes before the error is passed on. FORCE ends connections still
            // open to it.
            super.exec(QString("DROP DATABASE %1 WITH (FORCE)").arg(database));
            throw;
        }
    }
    super.close();
}

}  // namespace

Db superuserConnection(const ProtectedSettings& settings) {
    LocalCluster cluster(settings);
    return openConnection(cluster.conninfo("postgres"), LocalCluster::kSuperuser, cluster.superuserPassword(),
                          settings, uniqueName("super"));
}

ProtectedSettings settingsWithCreatorAccount(const QString& folder) {
    const ProtectedSettings run;
    const QString path = QDir(folder).filePath("settings.conf");
    // QFile::copy does not overwrite, so a file left by an earlier call would make it fail.
    QFile::remove(path);
    if (!QFile::copy(run.path(), path)) throw std::runtime_error("cannot copy the test settings");
    ProtectedSettings own(path);
    // Written to the copy only; the run's own settings stay as they were.
    own.setValue("admin/dbUser", LocalCluster::kSuperuser);
    own.setValue("admin/dbPassword", LocalCluster(run).superuserPassword());
    return own;
}

QString uniqueName(const QString& prefix) {
    // Id128 gives 32 hex digits without braces or dashes. Twelve of them keep the name well below
    // PostgreSQL's limit of 63 bytes for an identifier.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

TestCompany::TestCompany(const QString& firmName, Layout layout)
    : session_(ui_, ProtectedSettings()), layout_(layout) {
    ProtectedSettings& settings = session_.settings();
    if (layout != Layout::BaseTablesOnly) {
        const bool latin1 = layout == Layout::UpgradedLatin1;
        const char* from = latin1 ? kLatin1TemplateDatabase : kTemplateDatabase;
        // PostgreSQL allows an encoding or locale other than the source's only when copying
        // template0.
        ensureTemplate(settings, from, latin1 ? "TEMPLATE template0 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C'" : "");
        owner_ = kTemplateOwner;
        // The name stands unquoted in CREATE DATABASE, where PostgreSQL folds it to lower case,
        // while a connection must give it exactly as stored.
        database_ = uniqueName("t_").toLower();
        Db super = superuserConnection(settings);
        // PostgreSQL refuses the copy while another session is connected to the template.
        super.exec(QString("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(database_, from));
        super.close();
        dataSource_ = LocalCluster(settings).conninfo(database_);
    } else {
        owner_ = uniqueName("T");
        schema::CompanyRequest request;
        request.name = firmName;
        request.owner = owner_;
        request.finYearFrom = QDate(2024, 4, 1);
        request.finYearTo = QDate(2025, 3, 31);
        request.upgrade = false;
        schema::createCompany(request, settings);
    }
    session_.con3 = openConnection(dataSource_, schema::programRole(), programPassword(settings), settings,
                                   uniqueName("conn"));
    session_.USER = owner_;
    session_.comdb = dataSource_;
    session_.dbuser = schema::programRole();
    session_.setDbPassword(programPassword(settings));
    // A copied company carries the template's firm name, so a different one is written over it
    // here. With base tables only, creation was already given the name.
    if (layout != Layout::BaseTablesOnly && firmName != kDefaultFirm)
        session_.con3.exec("UPDATE " + table("PARA") + " SET COMPANY = $1", {firmName});
}

TestCompany::~TestCompany() {
    try {
        // A test that stopped midway may leave a transaction open, and in a failed one the server
        // would refuse the DROP SCHEMA below.
        if (session_.con3.isOpen() && session_.con3.inTransaction()) session_.con3.rollback();
        if (layout_ == Layout::BaseTablesOnly && session_.con3.isOpen())
            session_.con3.exec("DROP SCHEMA " + quoteIdentifier(schemaNameOf(owner_)) + " CASCADE");
        session_.con3.close();
        // Only the copied layouts set this name. The session's connection is closed by now, and
        // FORCE ends second connections a test still holds.
        if (!database_.isEmpty()) {
            Db super = superuserConnection(session_.settings());
            super.exec(QString("DROP DATABASE %1 WITH (FORCE)").arg(database_));
            super.close();
        }
    } catch (const DbError& e) {
        // An exception must not leave a destructor, so a failed removal is reported as a failure
        // of the test.
        ADD_FAILURE() << "removing the test company: " << e.text().toStdString();
    }
}

Db TestCompany::openSecondConnection(const QString& name) const {
    return openConnection(dataSource_, schema::programRole(), session_.dbPassword(), session_.settings(), name);
}

}  // namespace tarvex::test
