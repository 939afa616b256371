#include "masters/holidays.h"
#include "masters/working_days.h"
#include "support/day_text.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::d;

using test::TestCompany;

void addHoliday(TestCompany& c, const QVariant& exchange, const char* date) {
    c.db().exec("INSERT INTO " + c.table("HOLIDAY") + " (EXCHANGE, HDATE) VALUES ($1::text, $2::date)",
                {exchange, d(date)});
}

TEST(WorkingDays, NextCountsEveryExchangesHolidaysAndPreviousOnlyItsOwn) {
    TestCompany c;
    addHoliday(c, "MCX", "10-02-2025");        // Monday
    addHoliday(c, "NCDEX", "14-02-2025");      // Friday
    addHoliday(c, QVariant(), "19-02-2025");   // Wednesday, stored before holidays had an exchange
    addHoliday(c, "MCX", "15-03-2025");        // a Saturday holiday changes nothing
    const struct {
        const char* from;
        int days;
        const char* next;
    } next[] = {
        {"12-02-2025", 0, "12-02-2025"},  // a Wednesday is its own next working day
        {"08-02-2025", 0, "11-02-2025"},  // Saturday, then the MCX holiday Monday
        {"07-02-2025", 1, "11-02-2025"},  // Friday plus one
        {"13-02-2025", 1, "17-02-2025"},  // the NCDEX Friday counts for every exchange
        {"18-02-2025", 1, "20-02-2025"},  // so does a row without an exchange
        {"03-02-2025", 7, "11-02-2025"},
        // The Diwali session: a search from Sunday 27-10-2019 counts Sundays as working days.
        {"27-10-2019", 0, "27-10-2019"},
        {"27-10-2019", 6, "03-11-2019"},
        {"20-10-2019", 0, "21-10-2019"},
    };
    for (const auto& t : next)
        EXPECT_EQ(nextworkday(c.session(), d(t.from), "MCX", t.days), d(t.next)) << t.from << " + " << t.days;

    const struct {
        const char* from;
        const char* exchange;
        const char* prev;
    } prev[] = {
        {"17-02-2025", "MCX", "14-02-2025"},    // the NCDEX holiday is no MCX holiday
        {"17-02-2025", "NCDEX", "13-02-2025"},
        {"11-02-2025", "MCX", "07-02-2025"},    // Monday the 10th is the MCX holiday
        {"11-02-2025", "NCDEX", "10-02-2025"},
        {"20-02-2025", "MCX", "19-02-2025"},    // a row without an exchange never counts here
        {"12-02-2025", "MCX", "11-02-2025"},
        // The budget-day session: Saturday 01-02-2020 is the working day before Monday 03-02-2020.
        {"03-02-2020", "MCX", "01-02-2020"},
        {"10-02-2020", "MCX", "07-02-2020"},
    };
    for (const auto& t : prev)
        EXPECT_EQ(prevworkday(c.session(), d(t.from), t.exchange), d(t.prev)) << t.from << " " << t.exchange;

    addHoliday(c, "MCX", "01-02-2020");
    EXPECT_EQ(prevworkday(c.session(), d("03-02-2020"), "MCX"), d("31-01-2020"));

    // A day the exchange traded on is its working day, whatever the calendar: a Saturday session, the MCX holiday
    // Monday entered after that day's trades. Another exchange's trades change nothing.
    for (const char* traded : {"22-02-2025", "10-02-2025"})
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (TRADE_DATE, EXCHANGE, CLIENTCODE, TRN_QTY)"
                    " VALUES ($1::date, 'MCX', 'C1', 1)", {d(traded)});
    const struct {
        const char* from;
        const char* exchange;
        const char* prev;
    } traded[] = {
        {"24-02-2025", "MCX", "22-02-2025"},
        {"24-02-2025", "NCDEX", "21-02-2025"},
        {"22-02-2025", "MCX", "21-02-2025"},
        {"11-02-2025", "MCX", "10-02-2025"},
        {"25-02-2025", "MCX", "24-02-2025"},
    };
    for (const auto& t : traded)
        EXPECT_EQ(prevworkday(c.session(), d(t.from), t.exchange), d(t.prev)) << t.from << " " << t.exchange;
}

class Holidays : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    QStringList rows() {
        QStringList out;
        for (const Row& r : company.db().rows("SELECT EXCHANGE, HDATE, REASON FROM " + company.table("HOLIDAY") +
                                              " ORDER BY HDATE, EXCHANGE NULLS FIRST"))
            out << r.text("EXCHANGE") + " " + r.date("HDATE").toString("dd-MM-yyyy") + " " + r.text("REASON");
        return out;
    }
    TestCompany company;
};

TEST_F(Holidays, AllExchangesIsOneRowPerExchangeAndASecondSaveRewritesIt) {
    EXPECT_EQ(SaveHoliday(s(), kAllHolidayExchanges, d("26-01-2025"), "Republic Day"), 2);
    EXPECT_EQ(rows(), (QStringList{"MCX 26-01-2025 Republic Day", "NCDEX 26-01-2025 Republic Day"}));
    EXPECT_EQ(SaveHoliday(s(), "MCX", d("26-01-2025"), "Republic"), 1);
    EXPECT_EQ(SaveHoliday(s(), "NCDEX", d("14-03-2025"), "Holi"), 1);
    EXPECT_EQ(rows(), (QStringList{"MCX 26-01-2025 Republic", "NCDEX 26-01-2025 Republic Day",
                                   "NCDEX 14-03-2025 Holi"}));
    EXPECT_EQ(LookUpHoliday(s(), "MCX", d("26-01-2025")), QString("Republic"));
    EXPECT_EQ(LookUpHoliday(s(), "MCX", d("14-03-2025")), std::nullopt);

    std::vector<QString> listed;
    for (const HolidayRow& h : HolidayList(s(), "NCDEX", 2025)) listed.push_back(h.reason);
    EXPECT_EQ(listed, (std::vector<QString>{"Republic Day", "Holi"}));
    EXPECT_TRUE(HolidayList(s(), kAllHolidayExchanges, 2024).empty());
    EXPECT_TRUE(ui().messages.empty());

    EXPECT_EQ(DeleteHoliday(s(), kAllHolidayExchanges, d("26-01-2025")), 2);
    EXPECT_EQ(rows(), QStringList{"NCDEX 14-03-2025 Holi"});
}

TEST_F(Holidays, AnOldRowWithoutExchangeIsGivenOneAndRefusalsWriteNothing) {
    addHoliday(company, QVariant(), "15-08-2025");
    ASSERT_EQ(HolidayList(s(), kAllHolidayExchanges, 2025).size(), 1u);
    EXPECT_EQ(SaveHoliday(s(), "MCX", d("15-08-2025"), "Independence Day"), 1);
    EXPECT_EQ(rows(), QStringList{"MCX 15-08-2025 Independence Day"});

    const struct {
        const char* exchange;
        QDate date;
        QString reason;
        const char* message;
    } cases[] = {
        {"", d("01-05-2025"), "", "Please select the Exchange"},
        {"MCX", QDate(), "", "Invalid Date"},
        {"MCX", d("01-05-2025"), QString(51, 'x'), "Reason cannot be longer than 50 characters"},
    };
    for (const auto& c : cases) {
        ui().clear();
        EXPECT_EQ(SaveHoliday(s(), c.exchange, c.date, c.reason), 0) << c.message;
        EXPECT_EQ(ui().texts(), QStringList{c.message});
    }
    EXPECT_EQ(rows(), QStringList{"MCX 15-08-2025 Independence Day"});
}

}  // namespace
}  // namespace tarvex
