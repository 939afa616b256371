#include "common/data_lock.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

QDate d(const char* ddmmyyyy) { return QDate::fromString(ddmmyyyy, "dd-MM-yyyy"); }

// Every exchange locked up to 10-04-2010, except OPEN, which has no lock date. Trader1 has 3 days of grace in
// the MCX family, 1 in the NCDEX family and 2 for vouchers; NoDays has none set; ZeroDays has 0 everywhere.
void seedLocks(TestCompany& c) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2010-04-10'");
    for (const char* exchange : {"DGCX", "VTQ", "BFX", "DG", "SGX", "CME", "ICEX", "KOTAK", "NMCE", "NDF", "PHY"})
        db.exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, DATABLOCKDATE) VALUES ($1::text, DATE '2010-04-10')",
                {QString(exchange)});
    db.exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, DATABLOCKDATE) VALUES ('OPEN', NULL)");
    db.exec("INSERT INTO " + c.table("USERFILE") +
            " (USERID, RECORDID, MCXUNLOCKDAYS, NCDEXUNLOCKDAYS, UNLOCKVOU) VALUES"
            " ('Trader1', '01', 3, 1, 2), ('NoDays', '01', NULL, NULL, NULL), ('ZeroDays', '01', 0, 0, 0)");
}

TEST(DataLocked, LockDateLessTheUnlockDaysOfTheExchangesFamily) {
    TestCompany c;
    seedLocks(c);
    const struct {
        const char* exchange;
        const char* user;
        const char* date;
        bool locked;
    } cases[] = {
        // MCX family: 3 days of grace.
        {"MCX", "Trader1", "07-04-2010", true},
        {"MCX", "Trader1", "08-04-2010", false},
        {"DGCX", "Trader1", "07-04-2010", true},
        {"DGCX", "Trader1", "08-04-2010", false},
        {"VTQ", "Trader1", "08-04-2010", false},
        {"BFX", "Trader1", "08-04-2010", false},
        {"DG", "Trader1", "08-04-2010", false},
        {"SGX", "Trader1", "07-04-2010", true},
        {"CME", "Trader1", "08-04-2010", false},
        // NCDEX family: 1 day.
        {"NCDEX", "Trader1", "09-04-2010", true},
        {"NCDEX", "Trader1", "10-04-2010", false},
        {"ICEX", "Trader1", "09-04-2010", true},
        {"KOTAK", "Trader1", "10-04-2010", false},
        // No days set: locked on the lock date itself and before it.
        {"MCX", "NoDays", "10-04-2010", true},
        {"MCX", "NoDays", "01-01-2009", true},
        {"MCX", "NoDays", "11-04-2010", false},
        {"NCDEX", "NoDays", "10-04-2010", true},
        {"NCDEX", "ZeroDays", "10-04-2010", true},
        // The user id is found whatever its case.
        {"MCX", "TRADER1", "08-04-2010", false},
        {"MCX", "trader1", "07-04-2010", true},
        // NMCE is never locked.
        {"NMCE", "Trader1", "01-01-2009", false},
        {"NMCE", "NoDays", "10-04-2010", false},
        // No rule for these: locked up to the lock date itself, whatever the user's days.
        {"NDF", "Trader1", "10-04-2010", true},
        {"NDF", "Trader1", "11-04-2010", false},
        {"PHY", "NoDays", "10-04-2010", true},
        // No lock date: open.
        {"OPEN", "Trader1", "01-01-2000", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DataLocked(c.session(), d(k.date), k.user, k.exchange), k.locked)
            << k.exchange << " " << k.user << " " << k.date;
}

TEST(DataLocked, AMissingRowIsAnErrorForTheCaller) {
    TestCompany c;
    seedLocks(c);
    Session& s = c.session();
    EXPECT_THROW(DataLocked(s, d("01-04-2010"), "Nobody", "MCX"), DbError);
    EXPECT_THROW(DataLocked(s, d("01-04-2010"), "Trader1", "XYZ"), DbError);
    EXPECT_THROW(DataLocked(s, d("01-04-2010"), "Trader1", "mcx"), DbError) << "codes compare exactly";
    // A lock date changed elsewhere counts at the next call.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_FALSE(DataLocked(s, d("01-04-2010"), "Trader1", "MCX"));
}

TEST(VoucherLocked, LockDateLessTheVoucherUnlockDays) {
    TestCompany c;
    seedLocks(c);
    Session& s = c.session();
    const struct {
        const char* exchange;
        const char* user;
        const char* date;
        bool locked;
    } cases[] = {
        // Two unlock days: the lock date and the two days before it are open.
        {"MCX", "Trader1", "07-04-2010", true},
        {"MCX", "Trader1", "08-04-2010", false},
        {"MCX", "Trader1", "09-04-2010", false},
        {"MCX", "Trader1", "10-04-2010", false},
        {"NDF", "Trader1", "07-04-2010", true},  // voucher days hold in every exchange
        {"NDF", "Trader1", "08-04-2010", false},
        {"NMCE", "Trader1", "07-04-2010", true},
        // No unlock days, or 0: the lock date itself is the last locked day.
        {"MCX", "NoDays", "09-04-2010", true},
        {"MCX", "NoDays", "10-04-2010", true},
        {"MCX", "NoDays", "11-04-2010", false},
        {"MCX", "ZeroDays", "09-04-2010", true},
        {"MCX", "ZeroDays", "10-04-2010", true},
        {"MCX", "ZeroDays", "11-04-2010", false},
    };
    for (const auto& k : cases) {
        s.VoucherLockDate = QDate();
        EXPECT_EQ(VoucherLocked(s, k.exchange, d(k.date), k.user), k.locked)
            << k.exchange << " " << k.user << " " << k.date;
        EXPECT_EQ(s.VoucherLockDate, d("10-04-2010"));
    }
}

TEST(VoucherLocked, KeepsNoLockDateOfAnotherExchange) {
    TestCompany c;
    seedLocks(c);
    Session& s = c.session();
    EXPECT_TRUE(VoucherLocked(s, "MCX", d("01-04-2010"), "Trader1"));
    EXPECT_EQ(s.VoucherLockDate, d("10-04-2010"));
    EXPECT_FALSE(VoucherLocked(s, "OPEN", d("01-04-2010"), "Trader1"));
    EXPECT_FALSE(s.VoucherLockDate.isValid()) << "an unlocked exchange leaves no lock date to compare with";
}

TEST(VoucherLocked, FindsTheUserOnlyAsStored) {
    TestCompany c;
    seedLocks(c);
    Session& s = c.session();
    EXPECT_THROW(VoucherLocked(s, "MCX", d("01-04-2010"), "TRADER1"), DbError);
    EXPECT_EQ(s.VoucherLockDate, d("10-04-2010")) << "the lock date is stored before the user is read";
    EXPECT_THROW(VoucherLocked(s, "XYZ", d("01-04-2010"), "Trader1"), DbError);
}

}  // namespace
}  // namespace tarvex
