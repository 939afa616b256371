/*
 * Checks that deleting picked deliveries removes the rows each one booked, across the delivery,
 * trade, ledger, stock, demat and bill tables, and nothing that belongs to another posting. The
 * fixture books three deliveries under well separated control numbers. The tests list them by
 * side, pass the listed rows to the deletion with a callback that answers its question, and
 * compare text snapshots of the tables with what should remain. Rows must be listed before they
 * are deleted, because the deletion refuses when the date or a row has changed since. The last two
 * tests take the same path through the window.
 */
#include "billing/delivery_deletion.h"
#include "billing/delivery_deletion_window.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "support/books_check.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

const QDate kDeliveryDay(2024, 6, 3);
// GOLD and 05JUL2024 repeat the SYMBOL and EXPDATE that addDelivery writes to CODELIVERY, so the
// trade legs name the same contract as the delivery row.
const QString kContract = "FUTCOMGOLD05JUL2024";

// One delivery: its CODELIVERY row and what it booked under its control number c, with rows under c + 1 that
// are its own (mine) or another posting's.
struct Delivery {
    int c;
    // The quantities are text so that an empty string can be stored as NULL, which is a different
    // case from "0".
    QString number, client, recvQty, delvQty;
    bool ownNextRows;
};

// The caller's text holds both the column list and the VALUES clause, so the order of params must
// follow its $1, $2 and so on.
void exec(TestCompany& co, const QString& table, const QString& columnsAndValues, const QVariantList& params) {
    co.db().exec("INSERT INTO " + co.table(table) + " " + columnsAndValues, params);
}

// Books one delivery in six tables, placing beside the rows that must go near matches that differ
// in one respect: the control number, the mark, the row type or the bill date. A deletion that
// tests too little removes one of these and shows up in the snapshot.
void addDelivery(TestCompany& co, const Delivery& d) {
    // Stock, demat and bill rows carry this mark, for example DELV:DV1, while the ledger rows
    // below carry the bare number DV1.
    const QString mark = "DELV:" + d.number;
    exec(co, "CODELIVERY",
         "(REPORTDATE, EXCHANGE, RECORDTYPE, CLIENTCODE, DELVRECVNO, SYMBOL, DELVQTY, RECVQTY, BALQTY, DELVPRICE,"
         " DELV_VALUE, RECV_VALUE, EXPDATE, CONTROLNO) VALUES ($1::date, 'MCX', 'M', $2::text, $3::text, 'GOLD',"
         " NULLIF($4::text, '')::numeric, NULLIF($5::text, '')::numeric, 1, 100, 500, 300, DATE '2024-07-05', $6::int)",
         {kDeliveryDay, d.client, d.number, d.delvQty, d.recvQty, d.c});
    // A row of the control number on another day goes with it.
    exec(co, "CODELIVERY", "(REPORTDATE, EXCHANGE, RECORDTYPE, CONTROLNO) VALUES ($1::date, 'NCDEX', 'S', $2::int)",
         {kDeliveryDay.addDays(-1), d.c});
    const QString leg = "(TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADESTATUS)"
                        " VALUES ($1::int, $2::date, 'MCX', $3::text, $4::text, $5::numeric, 'CL')";
    exec(co, "COTRNMAST", leg, {d.c, kDeliveryDay, d.client, kContract, 5});
    // An own second leg reverses the first, 5 against -5. The 7 of another posting does not, and
    // that leg must survive although it has the same day, contract and next control number.
    exec(co, "COTRNMAST", leg, {d.c + 1, kDeliveryDay, "CLR", kContract, d.ownNextRows ? -5 : 7});
    const QString ledger = "(PARTY_CD, WDATE, DEBIT, CREDIT, BILLNO, CONTROLNO, EXCHANGE) VALUES ($1::text, $2::date,"
                           " $3::numeric, $4::numeric, $5::text, $6::int, 'MCX')";
    // Each control number gets a debit and a credit of the same amount, 100 under c and 40 under c
    // + 1. The ledger therefore still balances when the pair under c goes and the other stays.
    exec(co, "PARTYTRN", ledger, {d.client, kDeliveryDay, 100, 0, d.number, d.c});
    exec(co, "PARTYTRN", ledger, {"CLR", kDeliveryDay, 0, 100, d.number, d.c});
    exec(co, "PARTYTRN", ledger, {d.client, kDeliveryDay, 40, 0, d.number, d.c + 1});  // the ledger keeps c + 1
    exec(co, "PARTYTRN", ledger, {"CLR", kDeliveryDay, 0, 40, d.number, d.c + 1});
    const QString stock = "(WDATE, CLIENTCODE, BILLNO, TRXTYPE, CONTROLNO, EXCHANGE) VALUES ($1::date, $2::text,"
                          " $3::text, $4::text, $5::int, 'MCX')";
    exec(co, "COSTOCKTRN", stock, {kDeliveryDay, d.client, mark, "Delv", d.c});
    exec(co, "COSTOCKTRN", stock, {kDeliveryDay, d.client, mark, "FUTBRK", d.c});  // no delivery row
    // Under c + 1 only the mark tells an own row from another posting's; the type, day and client
    // are the same.
    exec(co, "COSTOCKTRN", stock, {kDeliveryDay, d.client, d.ownNextRows ? mark : "DELV:X", "Delv", d.c + 1});
    const QString demat = "(CLIENTCODE, WDATE, BILLNO, CONTROLNO) VALUES ($1::text, $2::date, $3::text, $4::int)";
    exec(co, "CONSDLTRX", demat, {d.client, kDeliveryDay, mark, d.c});
    // Shares the control number and day but has another bill number, so it has to stay.
    exec(co, "CONSDLTRX", demat, {d.client, kDeliveryDay, "SALE1", d.c});
    exec(co, "CONSDLTRX", demat, {d.client, kDeliveryDay, d.ownNextRows ? mark : "DELV:X", d.c + 1});
    const QString bill = "(BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE) VALUES ($1::date, $2::text, $3::text, 'MCX', $4::date)";
    // For 3 June this bill is dated 6 June, the date that goes with the delivery; the next one is
    // dated 7 June.
    exec(co, "COBILL", bill, {kDeliveryDay, d.client, mark, kDeliveryDay.addDays(3)});
    exec(co, "COBILL", bill, {kDeliveryDay, d.client, mark, kDeliveryDay.addDays(4)});  // not three days after: stays
}

// Sorting by the joined text makes two snapshots comparable whatever order the server returns rows
// in. concat_ws skips NULL columns, so a row without a balance simply gives a shorter line.
QStringList rowsOf(TestCompany& co, const QString& table, const QString& columns) {
    QStringList out;
    for (const Row& r : co.db().rows("SELECT concat_ws(' ', " + columns + ") FROM " + co.table(table) + " ORDER BY 1"))
        out << table + ": " + r.text(0);
    return out;
}

// Covers the six tables addDelivery writes, but only the columns named here: a change to another
// column would not show. BALQTY is among them, so a test that alters it must put it back before
// comparing.
QStringList everything(TestCompany& co) {
    return rowsOf(co, "CODELIVERY", "CONTROLNO, REPORTDATE, BALQTY") + rowsOf(co, "COTRNMAST", "TRN_SLNO, TRN_QTY::int") +
           rowsOf(co, "PARTYTRN", "CONTROLNO, PARTY_CD, BILLNO") + rowsOf(co, "COSTOCKTRN", "CONTROLNO, TRXTYPE, BILLNO") +
           rowsOf(co, "CONSDLTRX", "CONTROLNO, BILLNO") + rowsOf(co, "COBILL", "BILLNO, BILLDATE");
}

struct TradeUtilitiesDelivery : ::testing::Test {
    TestCompany c;
    void SetUp() override {
        c.session().LoginUserId = "ADMIN";
        // CLR is the clearing member of the exchange and also the party on the other side of each
        // trade leg and ledger pair that addDelivery books.
        c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMCMID) VALUES ('MCX', 'CLR')");
        for (const char* code : {"A1", "B2", "D3", "CLR"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $1::text)", {code});
        // DV1 was only received and DV2 only delivered, while DV3 has both quantities. DV2 alone
        // has another posting's rows under its next number. The gaps of 100 keep c + 1 of one
        // delivery clear of the others.
        addDelivery(c, {500, "DV1", "A1", "5", "0", true});
        addDelivery(c, {600, "DV2", "B2", "", "3", false});
        addDelivery(c, {700, "DV3", "D3", "2", "4", true});
    }
    QStringList asked;
    // Lists the side afresh, keeps the rows whose numbers are asked for and deletes them, noting
    // each question in asked. inBox stands for the date in the box at Save; the viewed day is
    // always kDeliveryDay. A number that is not listed on that side is dropped without an error.
    Outcome<trades::UtilityDone> remove(DeliverySide side, const QStringList& numbers, QDate inBox = kDeliveryDay, bool yes = true) {
        std::vector<DeliveryRow> picked;
        for (const DeliveryRow& d : ListDeliveries(c.session(), "MCX", kDeliveryDay, side))
            if (numbers.contains(d.delvRecvNo)) picked.push_back(d);
        return DeleteDeliveries(c.session(), {kDeliveryDay, inBox, side, picked}, [&](const QString& text, const QString& caption) {
            asked << caption + ": " + text;
            return yes;
        });
    }
};

// The lock date moved over the day while "Are You Sure" stood: tested again under the day's lock, it refuses the
// deletion, which removes nothing.
TEST_F(TradeUtilitiesDelivery, ALockDateSetWhileTheQuestionStoodRefusesTheDeletion) {
    // The snapshot leaves out PARA and USERFILE, so the lock settings changed below do not disturb
    // the comparison at the end.
    const QStringList before = everything(c);
    c.db().exec("UPDATE " + c.table("USERFILE") + " SET MCXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    const std::vector<DeliveryRow> picked = ListDeliveries(c.session(), "MCX", kDeliveryDay, DeliverySide::ReceivedFromClient);
    ASSERT_FALSE(picked.empty());
    const Outcome<trades::UtilityDone> outcome = DeleteDeliveries(
        c.session(), {kDeliveryDay, kDeliveryDay, DeliverySide::ReceivedFromClient, picked}, [&](const QString&, const QString&) {
            // The callback runs between the question and the deletion, which is how the lock gets
            // set in that gap. It is set to the delivery day itself, so the lock date counts as
            // closed.
            c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kDeliveryDay});
            return true;
        });
    ASSERT_TRUE(outcome.refused());
    EXPECT_EQ(outcome.refusal().text, kDataLockedMessage);
    EXPECT_EQ(everything(c), before);
}

TEST_F(TradeUtilitiesDelivery, EachOptionListsItsSidesQuantityAndValue) {
    const auto listed = [&](DeliverySide side) {
        QStringList out;
        for (const DeliveryRow& d : ListDeliveries(c.session(), "MCX", kDeliveryDay, side))
            out << QStringList{d.clientCode, d.delvRecvNo, d.qty, d.value, d.expiry.toString("dd-MM-yyyy"), d.controlNo}.join(" ");
        return out;
    };
    // DV2 is missing here because its received quantity is NULL, and DV1 is missing from the other
    // side because its delivered quantity is 0. Every fixture row stores DELV_VALUE 500 and
    // RECV_VALUE 300, so the value shows which column a side reads.
    EXPECT_EQ(listed(DeliverySide::ReceivedFromClient),
              (QStringList{"A1 DV1 5.0000 500.00 05-07-2024 500", "D3 DV3 2.0000 500.00 05-07-2024 700"}));
    EXPECT_EQ(listed(DeliverySide::DeliveredToClient),
              (QStringList{"B2 DV2 3.0000 300.00 05-07-2024 600", "D3 DV3 4.0000 300.00 05-07-2024 700"}));
}

TEST_F(TradeUtilitiesDelivery, ADeliveryGoesWithItsOwnRowsAndLeavesAnotherPostingsNextRows) {
    const auto outcome = remove(DeliverySide::ReceivedFromClient, {"DV1"});
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value().text, "Delivery  Successfully Deleted");
    // Compared before the second removal, which adds its own question to asked.
    EXPECT_EQ(asked, QStringList{"Message: Are You Sure To Save Transactions"});
    ASSERT_FALSE(remove(DeliverySide::DeliveredToClient, {"DV2"}).refused());
    const QStringList left = everything(c);
    // The pattern picks lines whose control number is 500, 501, 600 or 601. COTRNMAST 601 stays
    // while 501 is gone, as only the first delivery owned its next rows. Bill lines have no
    // control number and are checked separately below.
    EXPECT_EQ(left.filter(QRegularExpression(": (50|60)[01] ")),
              (QStringList{"COTRNMAST: 601 7", "PARTYTRN: 501 A1 DV1", "PARTYTRN: 501 CLR DV1", "PARTYTRN: 601 B2 DV2",
                           "PARTYTRN: 601 CLR DV2", "COSTOCKTRN: 500 FUTBRK DELV:DV1", "COSTOCKTRN: 600 FUTBRK DELV:DV2",
                           "COSTOCKTRN: 601 Delv DELV:X", "CONSDLTRX: 500 SALE1", "CONSDLTRX: 600 SALE1",
                           "CONSDLTRX: 601 DELV:X"}))
        << left.join("\n").toStdString();
    // The first two deliveries lose the bill of 6 June and keep that of 7 June; DV3 was not
    // deleted and keeps both.
    EXPECT_EQ(left.filter("COBILL: DELV:DV"),
              (QStringList{"COBILL: DELV:DV1 2024-06-07", "COBILL: DELV:DV2 2024-06-07", "COBILL: DELV:DV3 2024-06-06",
                           "COBILL: DELV:DV3 2024-06-07"}));
    EXPECT_EQ(left.filter("CODELIVERY").size(), 2) << "the third delivery's two rows";
    ExpectBooksBalanced(c);
}

TEST_F(TradeUtilitiesDelivery, ARefusalOrAFailureHalfWayLeavesEverything) {
    const QStringList before = everything(c);
    // The box holds 4 June while the rows were viewed for 3 June.
    const auto dateChanged = remove(DeliverySide::ReceivedFromClient, {"DV1"}, kDeliveryDay.addDays(1));
    ASSERT_TRUE(dateChanged.refused());
    EXPECT_TRUE(dateChanged.refusal().text.contains("changed after View"));

    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date", {kDeliveryDay});
    EXPECT_EQ(remove(DeliverySide::ReceivedFromClient, {"DV1"}).refusal().text, kDataLockedMessage);
    // The lock is lifted so that the next steps stop for their own reason and not for this one.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL");

    // Answering no is not a refusal: the outcome holds a value with cancelled set.
    EXPECT_TRUE(remove(DeliverySide::ReceivedFromClient, {"DV1"}, kDeliveryDay, false).value().cancelled);

    // Another user changes the second delivery between View and Save: the first is not deleted either.
    std::vector<DeliveryRow> picked = ListDeliveries(c.session(), "MCX", kDeliveryDay, DeliverySide::ReceivedFromClient);
    // A separate connection commits the change on its own, so the picked rows still hold the
    // balance of 1 while the table has 2.
    c.openSecondConnection(uniqueName("other"))
        .exec("UPDATE " + c.table("CODELIVERY") + " SET BALQTY = 2 WHERE CONTROLNO = 700 AND RECORDTYPE = 'M'");
    const auto changed = DeleteDeliveries(c.session(), {kDeliveryDay, kDeliveryDay, DeliverySide::ReceivedFromClient, picked},
                                          [](const QString&, const QString&) { return true; });
    ASSERT_TRUE(changed.refused());
    EXPECT_TRUE(changed.refusal().text.contains("delivery DV3 of D3")) << changed.refusal().text.toStdString();
    c.db().exec("UPDATE " + c.table("CODELIVERY") + " SET BALQTY = 1 WHERE CONTROLNO = 700 AND RECORDTYPE = 'M'");
    EXPECT_EQ(everything(c), before);

    c.db().exec("CREATE FUNCTION " + c.table("refuse_bill") + "() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
    // A statement trigger fires even when the DELETE matches no row, so the failure does not
    // depend on the bills present. It arrives as a DbError and not as a refusal, and whatever was
    // deleted before it must come back.
    c.db().exec("CREATE TRIGGER refuse_bill BEFORE DELETE ON " + c.table("COBILL") +
                " FOR EACH STATEMENT EXECUTE FUNCTION " + c.table("refuse_bill") + "()");
    EXPECT_THROW(remove(DeliverySide::ReceivedFromClient, {"DV1"}), DbError);
    EXPECT_EQ(everything(c), before);
}

TEST_F(TradeUtilitiesDelivery, TheWindowMovesPickedRowsToThePendingListAndSavesOnce) {
    delvedit window(c.session());
    window.dateBox("Text1")->setDate(kDeliveryDay);
    window.setText("Combo2", "MCX");
    // Option2 is the delivered side: its first row is DV2 with quantity 3.0000 and control number
    // 600.
    window.Option2->setChecked(true);
    window.findChild<QPushButton*>("Command1")->click();
    ASSERT_EQ(window.Grid1->rowCount(), 2);
    EXPECT_EQ(window.Grid1->columnCount(), 10);
    EXPECT_EQ(window.Grid1->item(0, 4)->text(), "3.0000");
    window.Grid1->setCurrentCell(0, 1);
    window.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(window.Grid1->rowCount(), 1);
    EXPECT_EQ(window.Combo1->itemText(0), "600");
    // The answer is queued before the click because Save asks its question at once. None is queued
    // for the second Save, which has nothing pending and must not ask.
    c.ui().answer(true);
    window.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Delivery  Successfully Deleted"});
    window.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(c.ui().texts().size(), 1) << "a second Save finds nothing";
    EXPECT_EQ(rowsOf(c, "CODELIVERY", "CONTROLNO").filter("600"), QStringList{});
}

// Run by its key (Alt+V, Alt+S) the cursor is still in "Delivery Date": the digits being typed are the date, as
// leaving the box would make them. Read as no date, View listed nothing, as if the day had no deliveries.
TEST_F(TradeUtilitiesDelivery, AnActionByItsKeyReadsTheDateBoxAsLeavingItWould) {
    delvedit window(c.session());
    window.setText("Combo2", "MCX");
    // Sets only the text, as half-finished typing would, and View is then called directly so that
    // no button click takes the focus from the box.
    window.dateBox("Text1")->setText("03062024");
    window.View();
    EXPECT_EQ(window.text("Text1"), "03-06-2024");
    ASSERT_EQ(window.Grid1->rowCount(), 2);
    window.Grid1->setCurrentCell(0, 1);
    window.Delete();
    // Typed again because Save also reads the box and compares it with the viewed day.
    window.dateBox("Text1")->setText("03062024");
    c.ui().answer(true);
    window.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Delivery  Successfully Deleted"});
    // No option was chosen in this test, so the list is the received side and its first row is
    // DV1, control number 500.
    EXPECT_EQ(rowsOf(c, "CODELIVERY", "CONTROLNO").filter("500"), QStringList{});
}

}  // namespace
