#pragma once

#include "app/session.h"
#include "support/scripted_ui.h"

#include <QString>

namespace tarvex::test {

// A fresh company for one test: created in the test cluster, connected as the program's role, dropped after.
class TestCompany {
public:
    explicit TestCompany(const QString& firmName = "Test Commodities Ltd");
    ~TestCompany();
    TestCompany(const TestCompany&) = delete;
    TestCompany& operator=(const TestCompany&) = delete;

    Session& session() { return session_; }
    ScriptedUi& ui() { return ui_; }
    Db& db() { return session_.con3; }
    const QString& owner() const { return owner_; }
    QString table(const QString& name) const { return session_.table(name); }

    // A second connection to the same company, as another workstation would have.
    Db openSecondConnection(const QString& name) const;

private:
    ScriptedUi ui_;
    Session session_;
    QString owner_;
};

// A unique name for a schema, a connection or a file of this test process.
QString uniqueName(const QString& prefix);

}  // namespace tarvex::test
