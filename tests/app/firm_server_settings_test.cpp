#include "common/voucher_numbers.h"
#include "masters/states.h"
#include "schema/upgrade.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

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

TEST(FirmServerSettings, WorkstationsDrawingNumbersAtOnceGetThemWhereTransactionsDefaultToAStricterIsolation) {
    // The program's writers take turns on the rows they change and then read what the other committed, as a
    // transaction does by default; a firm's server whose transactions default to repeatable read or serializable
    // stopped every later workstation with "could not serialize access".
    test::TestCompany company;
    const struct {
        const char* isolation;
        const char* voucherType;
    } cases[] = {{"repeatable read", "BPV"}, {"serializable", "BRV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isolation);
        firmSets(company, "default_transaction_isolation", c.isolation);
        constexpr int kWorkstations = 4;
        constexpr int kDraws = 10;
        std::mutex lock;
        std::vector<int> drawn;
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(company, kWorkstations, "firm", [&](Session& s, int) {
                for (int i = 0; i < kDraws; ++i) {
                    Transaction tx(s.con3);
                    const int n = NextBillNo(s, c.voucherType, "05-04-2024");
                    tx.commit();
                    const std::lock_guard<std::mutex> g(lock);
                    drawn.push_back(n);
                }
            });
        EXPECT_TRUE(failures.empty()) << failures.front();
        std::sort(drawn.begin(), drawn.end());
        std::vector<int> expected(kWorkstations * kDraws);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(drawn, expected);
    }
}

TEST(FirmServerSettings, WaitsAndTimeLimitsTheFirmSetAreKeptThroughSignInAndTheUpgrade) {
    // The program relies on none of these: what the firm chose for its sessions stays the session's, also after the
    // schema upgrade has waited on tables for a few seconds at most.
    test::TestCompany company;
    const struct {
        const char* setting;
        const char* value;
    } cases[] = {{"lock_timeout", "7s"}, {"statement_timeout", "5min"}};
    for (const auto& c : cases) firmSets(company, c.setting, c.value);
    const auto settings = [&] {
        QStringList shown;
        for (const auto& c : cases) shown << company.db().scalarText(QString("SHOW %1").arg(c.setting));
        return shown;
    };
    EXPECT_EQ(settings(), QStringList({"7s", "5min"}));
    schema::UpdateSchema(company.session());
    EXPECT_EQ(settings(), QStringList({"7s", "5min"}));
}

}  // namespace
}  // namespace tarvex
