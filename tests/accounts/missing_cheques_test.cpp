/*
 * Stores voucher lines that each probe one rule of the cheque listing, then drives the window and
 * the query beneath it. The window takes its exchange from the voucher entry dialog's combo when
 * built, and reads the range from two edits when Show runs. The query is also called directly,
 * where a refusal names the field at fault.
 */
#include "accounts/missing_cheques.h"
#include "accounts/missing_cheques_window.h"

#include "platform/db.h"
#include "support/grid_text.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(MissingCheques, ListsTheLiveLinesOfTheRangeComparedAsNumbersForVoucherEntrysExchange) {
    test::TestCompany c;
    // As text, 10 sorts before 9 and the range 9 to 10 would be empty; as numbers it takes the 9
    // and both 10s and leaves out 100. The last two rows lie inside the range and drop out on
    // status and exchange alone.
    c.db().exec("INSERT INTO " + c.table("VOUFILE") +
                " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, BANKCASHCD, NARR, CHQNO, DEBIT, CREDIT, STATUS)"
                " VALUES ('MCX', 'BPV', '2024-04-05', 'UnPosted', 'C001', 'BANK01', 'paid', 9, 100.5, NULL, NULL),"
                " ('MCX', 'BRV', '2024-04-06', 'BRV1-0604', 'C002', 'BANK02', 'received', 10, NULL, 20, NULL),"
                " ('MCX', 'JV', '2024-04-06', 'JV1-0604', 'C003', NULL, 'journal', 10, 5, NULL, NULL),"
                " ('MCX', 'BPV', '2024-04-07', 'UnPosted', 'C001', 'BANK01', 'hundred', 100, 1, NULL, NULL),"
                " ('MCX', 'BPV', '2024-04-07', 'UnPosted', 'C001', 'BANK01', 'cancelled', 10, 1, NULL, 'Cancel'),"
                " ('NCDEX', 'BPV', '2024-04-07', 'UnPosted', 'C001', 'BANK01', 'other exchange', 9, 1, NULL, NULL)");

    QDialog voucherEntry;
    auto* combo6 = new QComboBox(&voucherEntry);
    combo6->setObjectName("Combo6");
    combo6->addItems({"NCDEX", "MCX"});
    combo6->setCurrentIndex(1);
    misscheque w(c.session(), &voucherEntry);
    EXPECT_EQ(w.exchange(), "MCX");
    combo6->setCurrentIndex(0);  // read when it loads, not later

    w.Text1->setText("9");
    w.Show();
    EXPECT_EQ(c.ui().texts(), QStringList{"Please Specify Valid Date Range"});
    w.Text2->setText("10");
    w.Show();
    EXPECT_EQ(test::gridRows(w.Grid1), (QStringList{"05-04-2024|C001|paid|9|100.50|0.00",
                                                    "06-04-2024|C002|received|10|0.00|20.00",
                                                    "06-04-2024|C003|journal|10|5.00|0.00"}));
    EXPECT_EQ(w.Grid1->horizontalHeaderItem(3)->text(), " Chq. No");

    // The upper bound ends in the letter O, so it is not a number.
    const Outcome<std::vector<ChequeVoucherLine>> bad = ChequeVoucherLines(c.session(), "MCX", "9", "1O");
    ASSERT_TRUE(bad.refused());
    EXPECT_EQ(bad.refusal().field, "Text2");
}

}  // namespace
}  // namespace tarvex
