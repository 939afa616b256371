#include "charge_book.h"

#include "charges/taxes.h"
#include "support/charge_bill_writer.h"
#include "support/charge_day.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace tarvex::test {
namespace {

// The bill rows of the clients saved one by one, then saved together, each on an empty bill table.
std::pair<QStringList, QStringList> billsBothWays(TestCompany& c, const charges::BillRun& run, const QStringList& clients) {
    const auto saved = [&](const std::function<void()>& save) {
        c.db().exec("DELETE FROM " + c.table("COBILL"));
        Transaction tx(c.db());
        save();
        tx.commit();
        return cobillRows(c);
    };
    QStringList oneByOne = saved([&] {
        for (const QString& client : clients)
            savebill(c.session(), cobillWriter(), run.tradeDate, client, run.exchange, run.billType, run.postingDate,
                     run.staxTurn, run.expiryFlag, run.newStamp);
    });
    QStringList together = saved([&] { charges::SaveBills(c.session(), run, clients, cobillWriter()); });
    return {oneByOne, together};
}

TEST(SaveBills, GivesTheRowsOfSavebillClientByClientOnAGeneratedDay) {
    TestCompany c;
    const QStringList clients = generateChargeDay(c, 60, kDay);
    int charged = 0;
    for (const QString billType : {"DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"}) {
        for (const QString newStamp : {"N", "Y"}) {
            const charges::BillRun run = runOf(billType, billType == "DLYMTM" ? "Y" : "N", newStamp, true);
            const auto [oneByOne, together] = billsBothWays(c, run, clients);
            ASSERT_EQ(together.size(), clients.size());
            EXPECT_EQ(together, oneByOne) << billType.toStdString() << " new stamp " << newStamp.toStdString();
            for (const QString& row : together)
                if (!row.contains("|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|")) ++charged;
        }
    }
    EXPECT_GT(charged, 100);  // the day is not one of empty bills
}

// A list of more clients than a read names one by one, out of a larger day: the same rows, for the listed clients only.
TEST(SaveBills, ManyClientsOfALargerDayGiveTheRowsOfSavebill) {
    TestCompany c;
    const QStringList day = generateChargeDay(c, 180, kDay);
    QStringList clients;
    for (int i = 0; i < day.size(); ++i)
        if (i % 6 != 5) clients << day[i];
    ASSERT_GT(clients.size(), 100);
    for (const QString billType : {"DLYMTM", "OPTEXP"}) {
        const charges::BillRun run = runOf(billType, "N", "N", true);
        const auto [oneByOne, together] = billsBothWays(c, run, clients);
        EXPECT_EQ(together, oneByOne) << billType.toStdString();
        EXPECT_EQ(oneByOne.size(), clients.size());
    }
}

}  // namespace
}  // namespace tarvex::test
