/*
 * Checks the two padding helpers against a table of cases, and the two day-trade queries against a
 * small set of stored trades. Query rows are flattened to text lines joined by "|", so one
 * comparison covers the values, the column order and the row order.
 */
#include "common/text_report.h"
#include "contract_notes/cont_note.h"
#include "note_day.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using contract_notes::NoteQuery;

TEST(ContractNoteTexts, PadsFillTheirSideAndNeverCut) {
    struct Case {
        QString text;
        int width;
        // Lpad keeps the text at the left and fills after it; rpad fills before it.
        QString lpad, rpad;
    };
    const std::vector<Case> cases = {
        {"ABC", 6, "ABC   ", "   ABC"},
        {"ABCDEFGH", 5, "ABCDEFGH", "ABCDEFGH"},
        {"", 4, "    ", "    "},
        {"AB", 0, "AB", "AB"},
        {"AB", -3, "AB", "AB"},
    };
    for (const Case& c : cases) {
        // Both helpers change the string they are given, so each needs its own copy.
        QString left = c.text, right = c.text;
        EXPECT_EQ(Lpad(left, c.width), c.lpad) << c.text.toStdString() << " " << c.width;
        EXPECT_EQ(left, c.lpad) << "the caller's own text is filled";
        EXPECT_EQ(rpad(right, c.width), c.rpad);
        EXPECT_EQ(right, c.rpad);
    }
}

// A number's text without trailing zeros: the scale of a product is the server's, not the query's.
QString plainNumber(QString text) {
    // Only text with a decimal point is trimmed: "100.00" becomes "100", while a plain "100", a
    // date or a time keeps its zeros.
    static const QRegularExpression number("^-?[0-9]+\\.[0-9]+$");
    if (!number.match(text).hasMatch()) return text;
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
}

QStringList run(TestCompany& c, const NoteQuery& q) {
    QStringList lines;
    for (const Row& r : c.db().rows(q.sql, q.params)) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << plainNumber(r.text(i));
        lines << cells.join("|");
    }
    return lines;
}

TEST(ContractNoteTexts, DayTradeQueriesListOwnTradesByContractAndTime) {
    TestCompany c;
    addContract(c, "GOLD");
    // SILVER is the earliest trade yet expected last, as contract sorts before time; it stays out
    // of the master for the Query_NEW check.
    addTrade(c, {.contract = "SILVER", .time = "09:00:00"});
    addTrade(c, {.contract = "GOLD", .qty = "-2", .time = "11:00:00"});
    addTrade(c, {.contract = "GOLD", .time = "10:00:00", .status = "12"});
    for (const char* status : {"BF", "CL", "CF"}) addTrade(c, {.time = "08:00:00", .status = status});
    addTrade(c, {.day = kNextDay});
    addTrade(c, {.client = "C002"});
    addTrade(c, {.exchange = "NCDEX"});

    const QString date = kNoteDay.toString("dd-MM-yyyy");
    // A purchase is negative and the 3 adds to its cost, -100 - 3 = -103; a sale nets 100 - 3 =
    // 97.
    EXPECT_EQ(run(c, contract_notes::Query(c.session(), "MCX", "C001", date)),
              (QStringList{
                  "1001|5001|2024-06-27|10:00:00|GOLD|BUY|2|10|3|10|-100|-103",
                  "1001|5001|2024-06-27|11:00:00|GOLD|SELL|2|10|3|10|100|97",
                  "1001|5001|2024-06-27|09:00:00|SILVER|BUY|2|10|3|10|-100|-103",
              }));
    const QStringList withContract = run(c, contract_notes::Query_NEW(c.session(), "MCX", "C001", date));
    ASSERT_EQ(withContract.size(), 3);
    EXPECT_TRUE(withContract[0].endsWith("|-103|10|100")) << withContract[0].toStdString();
    EXPECT_TRUE(withContract[2].endsWith("|-103||")) << "a contract missing from the master";
}

}  // namespace
}  // namespace tarvex::test
