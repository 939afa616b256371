#include "support/test_company.h"

#include "platform/connection.h"
#include "schema/company.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace tarvex::test {

QString uniqueName(const QString& prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

TestCompany::TestCompany(const QString& firmName) : session_(ui_, ProtectedSettings()), owner_(uniqueName("T")) {
    schema::CompanySpec spec;
    spec.name = firmName;
    spec.owner = owner_;
    spec.finYearFrom = QDate(2024, 4, 1);
    spec.finYearTo = QDate(2025, 3, 31);
    schema::createCompany(spec, session_.settings());
    const QString password = session_.settings().value(
        ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias));
    session_.con3 = openConnection({}, schema::programRole(), password, session_.settings(), uniqueName("conn"));
    session_.USER = owner_;
    session_.dbuser = schema::programRole();
    session_.setDbPassword(password);
}

TestCompany::~TestCompany() {
    try {
        if (session_.con3.inTransaction()) session_.con3.rollback();
        session_.con3.exec("DROP SCHEMA " + session_.table("x").section('.', 0, 0) + " CASCADE");
    } catch (const DbError& e) {
        ADD_FAILURE() << "dropping the test schema: " << e.text().toStdString();
    }
    session_.con3.close();
}

Db TestCompany::openSecondConnection(const QString& name) const {
    return openConnection({}, schema::programRole(), session_.dbPassword(), session_.settings(), name);
}

}  // namespace tarvex::test
