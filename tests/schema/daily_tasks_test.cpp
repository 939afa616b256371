/*
 * Checks the daily task check list at three levels: the rule that moves the "To" date, the
 * DayTasks query against a seeded DAYTASK table, and the dlytask window that uses both. The
 * DailyTasks fixture seeds five rows on two exchanges, and the expected dates and row counts
 * depend on that seed. The window test works through named child widgets: leaving the from box
 * settles the range, then Show runs the query and fills the grid. The last test takes a company
 * with only the base tables, where the query throws, and expects a message and an untouched grid.
 */
#include "common/master_form_window.h"
#include "schema/daily_tasks.h"
#include "schema/maintenance_window.h"
#include "support/test_company.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(DailyTaskDates, LeavingDateFromMovesToOnlyWhenItIsEarlier) {
    const QDate day(2024, 9, 10);
    struct Case {
        QDate to, expected;
    };
    const std::vector<Case> cases = {
        {QDate(2024, 9, 1), day},         // an earlier "To" would give an empty range: it follows
        {day, day},
        {QDate(2024, 9, 30), QDate(2024, 9, 30)},  // a range already set is kept
    };
    for (const Case& c : cases) EXPECT_EQ(toDateAfterFromLeft(day, c.to), c.expected) << c.to.toString().toStdString();
}

class DailyTasks : public ::testing::Test {
protected:
    // MCX has four days in a row, so a range of 10 to 11 September has a neighbour just outside
    // each end. NCDEX shares 10 September with MCX, so a query that ignored the exchange would
    // list that date twice.
    void SetUp() override {
        add("MCX", QDate(2024, 9, 9), "OK", "OK");
        add("MCX", QDate(2024, 9, 10), "", "OK");
        add("MCX", QDate(2024, 9, 11), "OK", "");  // bills posted, then deleted
        add("MCX", QDate(2024, 9, 12), "OK", "OK");
        add("NCDEX", QDate(2024, 9, 10), "OK", "OK");
    }
    void add(const QString& exchange, const QDate& day, const QString& trdimp, const QString& dlymtm) {
        company.db().exec("INSERT INTO " + company.table("DAYTASK") +
                              " (EXCHANGE, DDATE, TRDIMP, DLYMTM) VALUES ($1::text, $2::date, $3::text, $4::text)",
                          {exchange, day, bindable(trdimp), bindable(dlymtm)});
    }
    static QStringList dates(const std::vector<DayTaskRow>& rows) {
        QStringList out;
        for (const DayTaskRow& r : rows) out << r.date;
        return out;
    }
    Session& s() { return company.session(); }
    test::TestCompany company;
};

TEST_F(DailyTasks, ListsTheExchangesDaysWithBothEndsIncluded) {
    struct Case {
        QString exchange;
        QDate from, to;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"MCX", QDate(2024, 9, 10), QDate(2024, 9, 11), {"10-09-2024", "11-09-2024"}},
        {"MCX", QDate(2024, 9, 10), QDate(2024, 9, 10), {"10-09-2024"}},
        {"MCX", QDate(2024, 9, 1), QDate(2024, 9, 30), {"09-09-2024", "10-09-2024", "11-09-2024", "12-09-2024"}},
        {"NCDEX", QDate(2024, 9, 9), QDate(2024, 9, 12), {"10-09-2024"}},
        {"MCX", QDate(2024, 9, 12), QDate(2024, 9, 10), {}},  // "Date From" after "To"
        {"", QDate(2024, 9, 1), QDate(2024, 9, 30), {}},      // no exchange chosen
        {"BSE", QDate(2024, 9, 1), QDate(2024, 9, 30), {}},
    };
    // The lists compare element by element, so this also fixes the order of the rows: oldest day
    // first.
    for (const Case& c : cases)
        EXPECT_EQ(dates(DayTasks(s(), c.exchange, c.from, c.to)), c.expected)
            << c.exchange.toStdString() << " " << c.from.toString().toStdString();

    const std::vector<DayTaskRow> rows = DayTasks(s(), "MCX", QDate(2024, 9, 11), QDate(2024, 9, 11));
    ASSERT_EQ(rows.size(), 1u);
    // Cell 0 is the date and cell 1 is TRDIMP. Columns that the seed never fills still give an
    // empty cell, so a row has seven cells whatever was posted.
    EXPECT_EQ(rows[0].cells(), QStringList({"11-09-2024", "OK", "", "", "", "", ""}));
}

TEST_F(DailyTasks, WindowFillsTheGridAndFollowsTheFromDate) {
    // Must be set before the window is built, because Combo1 is expected to open on the session's
    // exchange.
    s().exchange = "MCX";
    dlytask window(s());
    EXPECT_EQ(window.windowTitle(), "Daily Task Check List");
    auto* exchange = window.findChild<QComboBox*>("Combo1");
    auto* from = window.findChild<DateBox*>("DTP1");
    auto* to = window.findChild<DateBox*>("DTP2");
    auto* show = window.findChild<QPushButton*>("Command1");
    auto* grid = window.findChild<QTableWidget*>("Grid1");
    ASSERT_TRUE(exchange && from && to && show && grid && window.findChild<QPushButton*>("Command2"));
    EXPECT_EQ(exchange->currentText(), "MCX");
    EXPECT_EQ(from->date(), QDate::currentDate());
    EXPECT_EQ(to->date(), QDate::currentDate());
    EXPECT_EQ(from->text(), QDate::currentDate().toString("dd-MM-yyyy"));
    EXPECT_EQ(grid->rowCount(), 0);

    // Sends the event straight to the box, so the window need not be shown or hold real focus.
    // sendEvent returns after delivery, so the dates can be checked at once.
    auto leaveFrom = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(from, &out);
    };
    to->setDate(QDate(2024, 9, 1));
    from->setDate(QDate(2024, 9, 10));
    leaveFrom();
    EXPECT_EQ(to->date(), QDate(2024, 9, 10));
    to->setDate(QDate(2024, 9, 12));
    leaveFrom();
    EXPECT_EQ(to->date(), QDate(2024, 9, 12));

    // The range is now 10 to 12 September, which holds three of the four MCX rows.
    show->click();
    ASSERT_EQ(grid->rowCount(), 3);
    QStringList headings;
    for (int c = 0; c < grid->columnCount(); ++c) headings << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, dayTaskHeadings());
    EXPECT_EQ(grid->item(0, 0)->text(), "10-09-2024");
    EXPECT_EQ(grid->item(0, 3)->text(), "OK");
    // Column 3 is DLYMTM, which is blank on 11 September.
    EXPECT_EQ(grid->item(1, 3)->text(), "");
    EXPECT_TRUE(company.ui().texts().isEmpty());

    // Each Show replaces the rows.
    exchange->setCurrentIndex(exchange->findText("NCDEX"));
    // The dates are unchanged, so NCDEX gives its single row; appending would have left four.
    show->click();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), "10-09-2024");
}

TEST(DailyTasksBeforeUpgrade, MissingTableIsReportedAndTheGridKeepsItsRows) {
    test::TestCompany company{test::TestCompany::Layout::BaseTablesOnly};
    EXPECT_THROW(DayTasks(company.session(), "MCX", QDate(2024, 9, 1), QDate(2024, 9, 30)), DbError);
    dlytask window(company.session());
    auto* grid = window.findChild<QTableWidget*>("Grid1");
    // A planted row shows whether Show clears the grid before its query has succeeded. The grid
    // owns the item.
    grid->setRowCount(1);
    grid->setItem(0, 0, new QTableWidgetItem("kept"));
    window.Show();
    ASSERT_EQ(company.ui().messages.size(), 1u);
    EXPECT_EQ(company.ui().messages[0].caption, "Error");
    EXPECT_EQ(grid->item(0, 0)->text(), "kept");
}

}  // namespace
}  // namespace tarvex
