#pragma once

#include "platform/session.h"
#include "support/scripted_ui.h"

#include <QString>

namespace tarvex::test {

// A fresh company for one test, connected as the program's role, removed after.
//  - Upgraded: a copy of a company made once per test run by company creation (base tables, then the schema
//    upgrade until it changes nothing), in a database of its own. Owner TESTCO, firm "Test Commodities Ltd",
//    financial year 01-04-2024 to 31-03-2025.
//  - UpgradedLatin1: the same in a LATIN1 database, as an old company's may be.
//  - BaseTablesOnly: a company with only the base tables, in a schema of its own (unique owner) of the shared
//    test database: for tests of the upgrade itself, and for tests that need two companies side by side.
class TestCompany {
public:
    enum class Layout { Upgraded, UpgradedLatin1, BaseTablesOnly };

    explicit TestCompany(const QString& firmName = kDefaultFirm, Layout layout = Layout::Upgraded);
    explicit TestCompany(Layout layout) : TestCompany(kDefaultFirm, layout) {}
    ~TestCompany();
    TestCompany(const TestCompany&) = delete;
    TestCompany& operator=(const TestCompany&) = delete;

    Session& session() { return session_; }
    ScriptedUi& ui() { return ui_; }
    Db& db() { return session_.con3; }
    const QString& owner() const { return owner_; }
    const QString& dataSource() const { return dataSource_; }
    QString table(const QString& name) const { return session_.table(name); }

    // A second connection to the same company, as another workstation would have.
    Db openSecondConnection(const QString& name) const;

    static constexpr const char* kDefaultFirm = "Test Commodities Ltd";

private:
    ScriptedUi ui_;
    Session session_;
    Layout layout_;
    QString owner_;
    QString dataSource_;  // empty: the shared test database
    QString database_;    // the copy's own database (Upgraded)
};

// The private cluster's superuser, for what the program's role may not do (databases, checkpoints).
Db superuserConnection(const ProtectedSettings& settings);
// The program role's password the settings hold (its first account).
QString programPassword(const ProtectedSettings& settings);

// Settings of a test's own in the folder, a copy of the run's with the account that creates companies on a named
// data source (the cluster's superuser), for tarvex-admin runs and creations on databases of their own.
ProtectedSettings settingsWithCreatorAccount(const QString& folder);

// A unique name for a schema, a connection or a file of this test process.
QString uniqueName(const QString& prefix);

}  // namespace tarvex::test
