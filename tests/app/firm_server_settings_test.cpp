#include "masters/states.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The company's database as a firm's server may keep it: a setting the firm made for its own work on the database,
// which every later connection takes. The session's connection is opened again to take it.
void firmSets(test::TestCompany& company, const QString& setting, const QString& value) {
    const QString database = company.db().scalarText("SELECT current_database()");
    Db super = test::superuserConnection(company.session().settings());
    super.exec(QString("ALTER DATABASE %1 SET %2 = '%3'").arg(database, setting, value));
    super.close();
    company.db().close();
    company.session().con3 = company.openSecondConnection(test::uniqueName("firm"));
}

TEST(FirmServerSettings, SearchesByATypedBeginningWorkWhereBackslashesAreNotStandard) {
    // A server kept for older programs reads '\' in a quoted text as an escape: every search by a typed beginning
    // (LIKE ... ESCAPE '\') was a syntax error there.
    test::TestCompany company;
    company.db().exec("INSERT INTO " + company.table("STATEMST") +
                      " (CODE, NAME) VALUES ('27', 'MAHARASHTRA'), ('24', 'GUJARAT'), ('99', 'A\\B%C')");
    firmSets(company, "standard_conforming_strings", "off");
    const struct {
        const char* typed;
        QStringList codes;
    } cases[] = {
        {"MAH", {"27"}},
        {"a\\b%", {"99"}},  // a backslash and a percent sign typed match themselves
        {"A\\B_", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList codes;
        for (const StateListRow& r : StateList(company.session(), QString::fromUtf8(c.typed))) codes << r.code;
        EXPECT_EQ(codes, c.codes);
    }
}

}  // namespace
}  // namespace tarvex
