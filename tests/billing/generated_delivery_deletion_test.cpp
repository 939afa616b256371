// Generated deliveries of two exchanges and report dates, each with the rows it booked and rows of other postings
// beside them under the same control numbers; picked at random from every listing and deleted, the rows left in
// every table are compared with those the picks leave, worked out here row by row.

#include "billing/delivery_deletion.h"
#include "platform/db.h"
#include "support/books_check.h"
#include "support/seeded_random.h"
#include "support/test_company.h"

#include <QMap>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// SetUp draws the data from this seed and the test draws its picks from the next one, so the picks
// do not repeat the sequence that shaped the data.
constexpr unsigned kSeed = 20261223;
const QDate kDay(2024, 6, 3);

// A row put in a table: the text the check reads back, and the control number whose deletion takes it (0: none).
struct Put {
    QString text;
    int goesWith = 0;
};

// A delivery as SetUp drew it. The list of these is not shortened when a delivery is deleted, so
// the test looks in rows to learn whether one is still there.
struct GeneratedDelivery {
    int c = 0;
    QString number, client, exchange;
    QDate day;
    // An absent quantity is stored as NULL and is kept apart from zero, because the listing has to
    // leave out both.
    std::optional<int> recvQty, delvQty;
};

// Keeps a model of the tables beside the database. put writes each row to both, the test deletes
// from the database through the program and from rows by control number, and tablesNow and
// expectedNow turn the two sides into sorted texts that can be compared. A row inserted without
// put would show up as unexpected.
struct GeneratedDeliveryDeletion : ::testing::Test {
    TestCompany c;
    std::vector<GeneratedDelivery> deliveries;
    std::vector<Put> rows;

    // The values must come in the column order that tablesNow uses for the table, since the row's
    // text is simply the values joined by blanks. A null becomes "~" there, as it does in the
    // query.
    void put(const QString& table, const QString& columns, const QVariantList& values, int goesWith) {
        QStringList marks;
        for (int i = 1; i <= values.size(); ++i) marks << "$" + QString::number(i);
        c.db().exec("INSERT INTO " + c.table(table) + " (" + columns + ") VALUES (" + marks.join(", ") + ")", values);
        QStringList texts;
        for (const QVariant& v : values) texts << (v.isNull() ? QString("~") : v.toString());
        rows.push_back({table + ": " + texts.join(' '), goesWith});
    }

    void SetUp() override {
        c.session().LoginUserId = "ADMIN";
        // The settings row is updated if the exchange has one and inserted if no row was affected,
        // so the test does not depend on what the company starts with.
        for (const char* exchange : {"MCX", "NCDEX"})
            if (c.db().execAffected("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLR', DATABLOCKDATE = NULL WHERE"
                                    " EXCHANGE = $1", {exchange}) == 0)
                c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMCMID) VALUES ($1, 'CLR')", {exchange});
        for (const char* code : {"A1", "B2", "C3", "CLR"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $1)", {code});
        SeededRandom r(kSeed);
        const std::vector<QString> contracts{"FUTCOMGOLD05JUL2024", "FUTCOMSILVER05JUL2024"};
        for (int k = 1; k <= 16; ++k) {
            GeneratedDelivery d;
            // Control numbers go up in tens, from 110 to 260, which leaves c + 1 free for the
            // neighbouring rows. The test gets k back as (c - 100) / 10.
            d.c = 100 + 10 * k;
            d.number = "DV" + QString::number(k);
            d.client = r.among(std::vector<QString>{"A1", "B2", "C3"});
            d.exchange = r.chance(60) ? "MCX" : "NCDEX";
            d.day = kDay.addDays(r.pick(0, 1));
            // Gives no quantity, a zero or 1 to 50. The two sides are drawn separately, so a
            // delivery may be listed on both, on one or on neither; in the last case it can't be
            // picked and its rows must outlive every pass.
            const auto side = [&]() -> std::optional<int> {
                const int p = r.pick(0, 3);
                return p == 0 ? std::nullopt : std::optional<int>(p == 1 ? 0 : r.pick(1, 50));
            };
            d.recvQty = side();
            d.delvQty = side();
            deliveries.push_back(d);
            const int c0 = d.c, c1 = d.c + 1;
            const QString mark = "DELV:" + d.number;
            const QVariant recv = d.recvQty ? QVariant(*d.recvQty) : QVariant(), delv = d.delvQty ? QVariant(*d.delvQty) : QVariant();
            // Most figures are derived from k so that the test can work out the listing again: for
            // k = 3 the balance is 3, the price 103, DELV_VALUE 30 and RECV_VALUE 60.
            put("CODELIVERY", "REPORTDATE, EXCHANGE, RECORDTYPE, CLIENTCODE, DELVRECVNO, SYMBOL, DELVQTY, RECVQTY,"
                " BALQTY, DELVPRICE, DELV_VALUE, RECV_VALUE, EXPDATE, CONTROLNO",
                {d.day, d.exchange, "M", d.client, d.number, "GOLD", delv, recv, k, 100 + k, 10 * k, 20 * k,
                 QDate(2024, 7, 5), c0},
                c0);
            // A row of the control number on another day and exchange goes with it.
            if (r.chance(40))
                put("CODELIVERY", "REPORTDATE, EXCHANGE, RECORDTYPE, CLIENTCODE, DELVRECVNO, SYMBOL, DELVQTY, RECVQTY,"
                    " BALQTY, DELVPRICE, DELV_VALUE, RECV_VALUE, EXPDATE, CONTROLNO",
                    {kDay.addDays(-3), "DGCX", "S", d.client, d.number, "GOLD", 1, 1, 1, 1, 1, 1, QDate(2024, 7, 5), c0},
                    c0);
            const QString contract = r.among(contracts);
            const int qty = r.pick(1, 9) * (r.chance(50) ? 1 : -1);
            const QString leg = "TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADESTATUS";
            put("COTRNMAST", leg, {c0, d.day, d.exchange, d.client, contract, qty, "CL"}, c0);
            // The leg after it (a serial is one row's): the close-out's mirror, another posting's close-out that only
            // follows it, or a trade.
            const int next = r.pick(0, 3);
            // Only the first of these goes with the delivery: same contract, opposite quantity and
            // status "CL". Each of the others misses one condition. For a quantity of 4 the mirror
            // is -4, while the second case books 5; qty + 1 can't equal -qty for any whole number.
            // The third has a contract name that neither list entry matches, and the last has a
            // trade's status. Half of the last cases book no leg at all.
            if (next == 0) put("COTRNMAST", leg, {c1, d.day, d.exchange, "CLR", contract, -qty, "CL"}, c0);
            else if (next == 1) put("COTRNMAST", leg, {c1, d.day, d.exchange, "CLR", contract, qty + 1, "CL"}, 0);
            else if (next == 2) put("COTRNMAST", leg, {c1, d.day, d.exchange, "CLR", r.among(contracts) + "X", -qty, "CL"}, 0);
            else if (r.chance(50)) put("COTRNMAST", leg, {c1, d.day, d.exchange, "CLR", contract, -qty, "11"}, 0);
            const QString ledger = "PARTY_CD, WDATE, DEBIT, CREDIT, BILLNO, CONTROLNO, EXCHANGE";
            // The ledger is matched on the exact control number: the pair under c0 goes, while the
            // pair under c1 stays although it bears the same bill number. Each debit has an equal
            // credit under its control number, so removing a pair keeps the totals level.
            for (const int cn : {c0, c1}) {
                put("PARTYTRN", ledger, {d.client, d.day, 100 + k, 0, d.number, cn, d.exchange}, cn == c0 ? c0 : 0);
                put("PARTYTRN", ledger, {"CLR", d.day, 0, 100 + k, d.number, cn, d.exchange}, cn == c0 ? c0 : 0);
            }
            if (r.chance(30)) {  // another bill under the control number stays
                put("PARTYTRN", ledger, {d.client, d.day, 7, 0, "B" + d.number, c0, d.exchange}, 0);
                put("PARTYTRN", ledger, {"CLR", d.day, 0, 7, "B" + d.number, c0, d.exchange}, 0);
            }
            const QString stock = "WDATE, CLIENTCODE, BILLNO, TRXTYPE, CONTROLNO, EXCHANGE";
            // The bill number and control number are not enough here: the "FUTBRK" row shares both
            // with the "Delv" row and still has to stay.
            put("COSTOCKTRN", stock, {d.day, d.client, mark, "Delv", c0, d.exchange}, c0);
            put("COSTOCKTRN", stock, {d.day, d.client, mark, "FUTBRK", c0, d.exchange}, 0);
            // Unlike the ledger, the stock and demat tables also lose the row under the next
            // control number, but only if it carries this delivery's mark. One draw serves both
            // tables, so they agree.
            const bool ownNext = r.chance(50);
            put("COSTOCKTRN", stock, {d.day, d.client, ownNext ? mark : "DELV:X", "Delv", c1, d.exchange}, ownNext ? c0 : 0);
            const QString demat = "CLIENTCODE, WDATE, BILLNO, CONTROLNO";
            put("CONSDLTRX", demat, {d.client, d.day, mark, c0}, c0);
            put("CONSDLTRX", demat, {d.client, d.day, "SALE1", c0}, 0);
            put("CONSDLTRX", demat, {d.client, d.day, ownNext ? mark : "DELV:X", c1}, ownNext ? c0 : 0);
            const QString bill = "BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE";
            // This table gets no control number, so the bill date tells the rows apart: for a
            // delivery of 3 June the bill dated 6 June goes, and one dated 5 or 7 June stays.
            put("COBILL", bill, {d.day, d.client, mark, d.exchange, d.day.addDays(3)}, c0);
            put("COBILL", bill, {d.day, d.client, mark, d.exchange, d.day.addDays(r.chance(50) ? 4 : 2)}, 0);
        }
    }

    // Reads the tables back in the text form that put recorded. The casts to int drop any decimal
    // places a numeric column would print, so that 5 compares equal to 5.
    QStringList tablesNow() {
        const QMap<QString, QString> columns{
            {"CODELIVERY", "REPORTDATE, EXCHANGE, RECORDTYPE, CLIENTCODE, DELVRECVNO, SYMBOL, DELVQTY::int, RECVQTY::int,"
                           " BALQTY::int, DELVPRICE::int, DELV_VALUE::int, RECV_VALUE::int, EXPDATE, CONTROLNO::int"},
            {"COTRNMAST", "TRN_SLNO::int, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY::int, TRADESTATUS"},
            {"PARTYTRN", "PARTY_CD, WDATE, DEBIT::int, CREDIT::int, BILLNO, CONTROLNO::int, EXCHANGE"},
            {"COSTOCKTRN", "WDATE, CLIENTCODE, BILLNO, TRXTYPE, CONTROLNO::int, EXCHANGE"},
            {"CONSDLTRX", "CLIENTCODE, WDATE, BILLNO, CONTROLNO::int"},
            {"COBILL", "BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE"}};
        QStringList out;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            QStringList cols = it.value().split(", ");
            // concat_ws skips nulls, which would shift the later values to the left unseen; the
            // "~" holds the place.
            for (QString& col : cols) col = "COALESCE((" + col + ")::text, '~')";
            for (const Row& row : c.db().rows("SELECT concat_ws(' ', " + cols.join(", ") + ") FROM " + c.table(it.key())))
                out << it.key() + ": " + row.text(0);
        }
        // The query asks for no order, so both sides are sorted before they are compared.
        // Duplicates are kept, so a row deleted once too often still shows.
        out.sort();
        return out;
    }
    QStringList expectedNow() const {
        QStringList out;
        for (const Put& p : rows) out << p.text;
        out.sort();
        return out;
    }
};

TEST_F(GeneratedDeliveryDeletion, EachPickedDeliveryGoesWithItsOwnRowsAndEveryOtherRowStays) {
    // Proves that put and tablesNow write the same text before anything is deleted; otherwise a
    // difference in format would look like a wrong deletion later.
    ASSERT_EQ(tablesNow(), expectedNow()) << "the rows as put";
    SeededRandom r(kSeed + 1);
    const auto yes = [](const QString&, const QString&) { return true; };
    // Eight passes, by side, exchange and day, work on the same tables one after another, so each
    // starts from what the earlier ones left.
    for (const DeliverySide side : {DeliverySide::ReceivedFromClient, DeliverySide::DeliveredToClient})
        for (const QString exchange : {"MCX", "NCDEX"})
            for (int d = 0; d < 2; ++d) {
                const QDate day = kDay.addDays(d);
                const bool fromClient = side == DeliverySide::ReceivedFromClient;
                const std::string where = exchange.toStdString() + " " + day.toString(Qt::ISODate).toStdString() +
                                          (fromClient ? " received" : " delivered") + " (seed " +
                                          std::to_string(kSeed) + ")";
                // The listing: the day's rows of the side whose quantity is neither none nor zero.
                QStringList want, got;
                for (const GeneratedDelivery& x : deliveries) {
                    const std::optional<int> qty = fromClient ? x.recvQty : x.delvQty;
                    // A delivery with quantities on both sides may already have been deleted in
                    // the received pass and must then be missing from the delivered listing.
                    const bool left = std::any_of(rows.begin(), rows.end(), [&](const Put& p) {
                        return p.goesWith == x.c && p.text.startsWith("CODELIVERY");
                    });
                    if (left && x.exchange == exchange && x.day == day && qty && *qty != 0) {
                        const int k = (x.c - 100) / 10;
                        // The received side shows RECVQTY together with DELV_VALUE, the delivered
                        // side DELVQTY with RECV_VALUE; balance and price are the same for both.
                        // For k = 3 the value is 30 when received and 60 when delivered.
                        want << QStringList{x.client, x.number, QString::number(*qty), QString::number(k),
                                            QString::number(100 + k), QString::number(fromClient ? 10 * k : 20 * k),
                                            QString::number(x.c)}.join(' ');
                    }
                }
                const std::vector<DeliveryRow> listed = ListDeliveries(c.session(), exchange, day, side);
                // Going through double removes trailing zeros, so 5.00 reads as 5. The figures
                // stay below a thousand, well within the six digits QString::number prints by
                // default.
                for (const DeliveryRow& x : listed)
                    got << QStringList{x.clientCode, x.delvRecvNo, QString::number(x.qty.toDouble()),
                                       QString::number(x.balQty.toDouble()), QString::number(x.price.toDouble()),
                                       QString::number(x.value.toDouble()), x.controlNo}.join(' ');
                want.sort();
                got.sort();
                EXPECT_EQ(got, want) << "the listing of " << where;
                std::vector<DeliveryRow> picked;
                for (const DeliveryRow& x : listed)
                    if (r.chance(50)) picked.push_back(x);
                // With nothing picked there is nothing to delete, and the tables are as the last
                // comparison found them.
                if (picked.empty()) continue;
                const Outcome<trades::UtilityDone> run = DeleteDeliveries(c.session(), {day, day, side, picked}, yes);
                ASSERT_FALSE(run.refused()) << where << ": " << run.refusal().text.toStdString();
                EXPECT_EQ(run.value().text, "Delivery  Successfully Deleted");
                // Takes the delivery's rows out of the model in every table at once. Rows marked 0
                // belong to no delivery and match no control number, as those start at 110.
                for (const DeliveryRow& x : picked)
                    std::erase_if(rows, [&](const Put& p) { return p.goesWith == x.controlNo.toInt(); });
                const QStringList now = tablesNow(), expected = expectedNow();
                // Lists only the rows that differ, since the full tables would bury them. The
                // failure is not fatal, so the remaining passes still run, and a row wrongly left
                // may be reported again by them.
                if (now != expected) {
                    QStringList extra, missing;
                    for (const QString& t : now) if (!expected.contains(t)) extra << t;
                    for (const QString& t : expected) if (!now.contains(t)) missing << t;
                    ADD_FAILURE() << "after deleting on " << where << "\n  left, not expected: "
                                  << extra.join("\n    ").toStdString()
                                  << "\n  expected, gone: " << missing.join("\n    ").toStdString();
                }
            }
    ExpectBooksBalanced(c);
}

}  // namespace
