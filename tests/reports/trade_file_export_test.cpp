/*
 * Runs the trade file export against a test company's tables and checks the files it writes, the
 * counts it returns and the texts it refuses with. The fixture inserts one day's book before each
 * test; a test then changes rows or request fields, calls ExportTradeFile and looks at both the
 * outcome and the disk. An outcome carries either the number of trades written or a refusal, so
 * refused() is asked before value() is read. The last test drives the TradeExp window instead,
 * through its named boxes and the events a user would cause.
 */
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "reports/trade_export_window.h"
#include "reports/trade_files.h"
#include "support/golden_file.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tarvex {
namespace {

using reports::ExportTradeFile;
using reports::TradeExportRequest;
using test::TestCompany;

// The day is a single digit on purpose of no test but one: the window's suggested file name must
// pad it, giving 02122024.
const QDate kDay(2024, 12, 2);

// The defaults describe a row the export selects on MCX by status and day, but whose quantity of
// 250 is no whole number of lots of 100. A trade that should be written there therefore has to set
// its own qty.
struct Trade {
    QString exchange{"MCX"}, tradeNo{"1001"}, contract{"FUTCOMGOLD31DEC2024"}, symbol{"GOLD"};
    QString client{"C1"}, orgClient{"ORG1"}, userId{"U1"}, qty{"250"}, price{"72500.5000"};
    QString status{"11"}, tmid{"TM9"}, ctcl{"CT1"}, strike{}, optionType{}, instrument{"FUTCOM"};
    QDate day{kDay};
};

// An empty client, status, strike or option type is stored as NULL through NULLIF, so this helper
// cannot store an empty text in those columns. The price fills both TRADEPRICE and NETPRICE, and
// the order number follows from the trade number: trade 1001 gets order 6001.
void addTrade(TestCompany& c, const Trade& t) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (EXCHANGE, TRADENO, SECURITYNAME, SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE, CLIENTCODE, ORGCLIENTID,"
                    " USERID, TRN_QTY, TRADEPRICE, NETPRICE, TRADESTATUS, TMID, CTCLID, STRIKEPRICE, OPTIONTYPE,"
                    " TRADE_DATE, TRADE_TIME, ORDERNO, MULTIPLIER)"
                    " VALUES ($1, $2::numeric, $3, $4, $5, DATE '2024-12-31', NULLIF($6, ''), $7, $8, $9::numeric,"
                    " $10::numeric, $10::numeric, NULLIF($11, ''), $12, $13, NULLIF($14, '')::numeric, NULLIF($15, ''),"
                    " $16::date, '10:15:02', 5000 + $2::numeric, 1)",
                {t.exchange, t.tradeNo, t.contract, t.symbol, t.instrument, t.client, t.orgClient, t.userId, t.qty,
                 t.price, t.status, t.tmid, t.ctcl, t.strike, t.optionType, t.day});
}

// Deletes before inserting, so the exchange ends with exactly one PARA row whatever the table held
// before.
void setPara(TestCompany& c, const QString& exchange, const QString& member, const QString& clearing) {
    c.db().exec("DELETE FROM " + c.table("PARA") + " WHERE EXCHANGE = $1", {exchange});
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, NSETRDID, COMCMID) VALUES ($1, $2, $3)",
                {exchange, member, clearing});
}

// The lot is passed as text and cast by the database. Nothing is deleted first, so a second call
// with the same name adds a second row.
void addContract(TestCompany& c, const QString& exchange, const QString& name, const QString& lot) {
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, MKTLOT) VALUES ($1, $2, $3::numeric)",
                {exchange, name, lot});
}

using test::readFile;

// One day's book of three exchanges, with the rows the export must leave out beside the ones it writes.
class TradeFileExport : public ::testing::Test {
protected:
    // NCDEX gets no contract row, because its quantities are written in units and need no lot. MCX
    // and DGCX need theirs: 200 with a lot of 100 is 2 lots, and 20 with a lot of 10 is also 2.
    void SetUp() override {
        setPara(c, "MCX", "TM01", "CM01");
        setPara(c, "NCDEX", "TMN", "CMN");
        setPara(c, "DGCX", "TMD", "");
        addContract(c, "MCX", "FUTCOMGOLD31DEC2024", "100");
        addContract(c, "DGCX", "OPTFUTGOLD31DEC2024", "10");
        // MCX: 2 lots, -4 lots, a quantity of 0 (side 2).
        addTrade(c, {.qty = "200"});
        addTrade(c, {.tradeNo = "1002", .qty = "-400", .price = "72499"});
        addTrade(c, {.tradeNo = "1003", .client = "C2", .orgClient = "ORG2", .userId = "U2", .qty = "0",
                     .price = "72000.2500"});
        // Left out: the mirror row, brought forward, carried forward and closing legs, legs without a status (NULL
        // and an empty text), the next day.
        addTrade(c, {.tradeNo = "1001", .client = "CM01", .qty = "-250"});
        // The last status in the list becomes NULL in addTrade. These rows keep the default
        // quantity of 250, so selecting one of them shows up as a refusal and not just as a wrong
        // count.
        for (const char* status : {"BF", "CF", "CL", ""}) addTrade(c, {.tradeNo = "1999", .status = status});
        addTrade(c, {.tradeNo = "1998", .status = ""});
        // Puts in the empty text that addTrade turns into NULL, so both forms of a missing status
        // are in the book.
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE TRADENO = 1998");
        addTrade(c, {.tradeNo = "1004", .day = kDay.addDays(1)});
        // NCDEX in units with the member's TMID; DGCX with strike, option and four-decimal prices.
        addTrade(c, {.exchange = "NCDEX", .tradeNo = "2001", .contract = "FUTCOMCHANA31DEC2024", .symbol = "CHANA",
                     .qty = "-75", .price = "5400.50"});
        addTrade(c, {.exchange = "DGCX", .tradeNo = "3001", .contract = "OPTFUTGOLD31DEC2024", .qty = "20",
                     .price = "2650.5", .strike = "2600.0000", .optionType = "CE", .instrument = "OPTFUT"});
    }

    // Covers kDay alone and names the file after the exchange inside the temporary folder, so
    // calling it twice for one exchange gives the same path.
    TradeExportRequest request(const QString& exchange) {
        return {.exchange = exchange, .from = kDay, .to = kDay, .path = QDir(folder.path()).filePath(exchange + ".csv")};
    }

    TestCompany c;
    // Removed together with its files when the fixture is destroyed, so a file written by one test
    // is not there for the next.
    QTemporaryDir folder;
};

TEST_F(TradeFileExport, EachLayoutMatchesItsReferenceByteForByte) {
    // Month names and decimal points are the files' own, whatever the machine's locale.
    const QLocale before;
    // German writes a decimal comma and its own month names, so a layout that formatted through
    // the default locale would differ from its reference.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const char* exchange : {"MCX", "NCDEX", "DGCX"}) {
        SCOPED_TRACE(exchange);
        const auto outcome = ExportTradeFile(c.session(), request(exchange));
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        // The fixture name takes the exchange in lower case: MCX is compared with
        // trade_export_mcx.csv.
        test::expectMatchesReference(readFile(request(exchange).path),
                                     QString("reports/fixtures/trade_export_%1.csv").arg(QString(exchange).toLower()));
    }
    QLocale::setDefault(before);
    // Exports over the file the loop has just written. The three trades are 1001, 1002 and 1003;
    // the trade with quantity 0 counts too.
    EXPECT_EQ(ExportTradeFile(c.session(), request("MCX")).value(), 3);
}

TEST_F(TradeFileExport, FiltersNarrowTheTrades) {
    struct Case {
        const char* what;
        TradeExportRequest change;
        // Trades expected in the file, where 0 stands for a refusal.
        long long lines;
    };
    // Of the three MCX trades, 1001 and 1002 carry ORG1 and U1, while 1003 belongs to C2, ORG2 and
    // U2. The client code is trimmed before it is compared, the user id is not, so \" U2\" finds
    // nothing.
    const Case cases[] = {
        {"client, trimmed", {.clientCode = " C2 "}, 1},
        {"org client", {.orgClientId = "ORG1"}, 2},
        {"user id", {.userId = "U2"}, 1},
        {"user id untrimmed", {.userId = " U2"}, 0},
        {"group", {.group = "G1"}, 1},
    };
    // The group is held by the client's account, not by the trade. Only C2 gets one here, so G1
    // selects trade 1003 alone.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES ('C2', 'Two', 'G1')");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TradeExportRequest r = request("MCX");
        // Only the four filters are taken from the case; its exchange, dates and path are unset
        // and must not replace those of the request.
        r.clientCode = k.change.clientCode;
        r.orgClientId = k.change.orgClientId;
        r.userId = k.change.userId;
        r.group = k.change.group;
        const auto outcome = ExportTradeFile(c.session(), r);
        // A selection without trades is a refusal, never a success with the value 0.
        if (k.lines == 0) {
            ASSERT_TRUE(outcome.refused());
            EXPECT_EQ(outcome.refusal().text, "No Trades Found");
        } else {
            ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
            EXPECT_EQ(outcome.value(), k.lines);
        }
    }
}

TEST_F(TradeFileExport, ARefusalWritesNothingAndKeepsTheEarlierFile) {
    const QString path = request("MCX").path;
    ASSERT_TRUE(writeFileAtomically(path, "earlier\r\n"));

    struct Case {
        const char* what;
        std::function<void()> arrange;
        TradeExportRequest request;
        QString says;
    };
    // The cases share one database and run in this order, so a change made by one stays for the
    // next. The second puts the lot back to 100, or the first refusal would hide its own. The
    // comma it stores in trade 1002 remains, yet the last two cases expect a refusal about the
    // path, which shows that the path is judged before that trade is.
    const Case cases[] = {
        {"a lot of 0", [&] { c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 0 WHERE EXCHANGE = 'MCX'"); },
         request("MCX"), "Trade 1001 cannot be exported: its contract FUTCOMGOLD31DEC2024 has no market lot"},
        {"a comma in the client id",
         [&] {
             c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 100 WHERE EXCHANGE = 'MCX'");
             c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET ORGCLIENTID = 'OR,G' WHERE TRADENO = 1002");
         },
         request("MCX"), "Trade 1002 cannot be exported: its client id \"OR,G\" holds a comma"},
        {"no trades", [] {}, [&] { auto r = request("MCX"); r.from = kDay.addDays(5); r.to = r.from; return r; }(),
         "No Trades Found"},
        {"no layout", [] {}, request("NDF"), "There is no trade file layout for the exchange NDF"},
        {"empty path", [] {}, [&] { auto r = request("MCX"); r.path.clear(); return r; }(), "Export File is Missing!"},
        {"missing folder", [] {}, [&] { auto r = request("MCX"); r.path = folder.filePath("none/x.csv"); return r; }(),
         "Cannot write the export file: the folder"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange();
        TradeExportRequest r = k.request;
        if (!r.path.isEmpty() && r.path.endsWith("MCX.csv")) r.path = path;
        const auto outcome = ExportTradeFile(c.session(), r);
        ASSERT_TRUE(outcome.refused());
        // Compares the beginning only, because the message about a missing folder goes on after
        // the expected words.
        EXPECT_TRUE(outcome.refusal().text.startsWith(k.says)) << outcome.refusal().text.toStdString();
        EXPECT_EQ(readFile(path), "earlier\r\n");
    }
}

// The disk fills while the file is written: the earlier file stays as it was and the export says it could not
// write, never how many trades it wrote.
TEST_F(TradeFileExport, ADiskThatFillsKeepsTheEarlierFileAndSaysSo) {
    const QString path = request("MCX").path;
    ASSERT_TRUE(writeFileAtomically(path, "earlier\r\n"));
    // Declared outside the block and filled inside it, so the result can still be read once the
    // limit has ended.
    std::optional<Outcome<long long>> outcome;
    {
        // In force for the export alone; it ends with the block, before the file is read back.
        const test::FileSizeLimit full(16);
        outcome = ExportTradeFile(c.session(), request("MCX"));
    }
    ASSERT_TRUE(outcome->refused()) << outcome->value();
    EXPECT_TRUE(outcome->refusal().text.startsWith("Cannot write " + path)) << outcome->refusal().text.toStdString();
    EXPECT_EQ(readFile(path), "earlier\r\n");
}

// The file holds whole lots (units on NCDEX): a quantity that is none is refused, never written rounded.
TEST_F(TradeFileExport, AQuantityThatIsNoWholeNumberInTheFileIsRefused) {
    // The quantities miss a whole number by a half: 250 / 100 = 2.5 lots on MCX and 25 / 10 = 2.5
    // on DGCX. NCDEX counts units, so -7.5 is refused as it stands and the text names no lot.
    const struct {
        const char* exchange;
        const char* tradeNo;
        const char* qty;
        QString says;
    } cases[] = {
        {"MCX", "1001", "250", "Trade 1001 cannot be exported: its quantity 250 is not a whole number of lots of 100."},
        {"DGCX", "3001", "25", "Trade 3001 cannot be exported: its quantity 25 is not a whole number of lots of 10."},
        {"NCDEX", "2001", "-7.5", "Trade 2001 cannot be exported: its quantity -7.5 is not a whole number."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tradeNo);
        // Trade number 1001 is on two MCX rows. Excluding client CM01 leaves the mirror row alone,
        // so only the row meant for the file changes.
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_QTY = $3::numeric WHERE EXCHANGE = $1 AND"
                    " TRADENO = $2::numeric AND TRADESTATUS = '11' AND TRADE_DATE = $4::date AND CLIENTCODE <> 'CM01'",
                    {k.exchange, k.tradeNo, k.qty, kDay});
        const auto outcome = ExportTradeFile(c.session(), request(k.exchange));
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, k.says);
        // The path has not been written in this test, so a file here could only come from the
        // refused export.
        EXPECT_FALSE(QFile::exists(request(k.exchange).path));
    }
}

TEST_F(TradeFileExport, TheWindowSuggestsTheFileAndListsTheFirstDaysUserIds) {
    // U3 trades on the second day only and must be missing from the list, which is built for the
    // day in DTP1.
    addTrade(c, {.tradeNo = "1005", .userId = "U3", .day = kDay.addDays(1)});
    TradeExp window(c.session());
    auto* exchange = window.findChild<QComboBox*>("Combo1");
    window.findChild<QDateEdit*>("DTP1")->setDate(kDay);
    exchange->setCurrentText("MCX");
    // Qt emits activated for a user's choice, not for setCurrentText, so the test emits it to have
    // the window suggest a path.
    emit exchange->activated(0);
    EXPECT_EQ(window.findChild<QLineEdit*>("Text4")->text(), QDir(programFolder()).filePath("MCX02122024.csv"));

    auto* userIds = window.findChild<QComboBox*>("Combo2");
    userIds->setFocus();
    // The window is never shown, so setFocus alone delivers no focus event; sending one makes the
    // box fill its list.
    QEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(userIds, &focusIn);
    QStringList listed;
    for (int i = 0; i < userIds->count(); ++i) listed << userIds->itemText(i);
    EXPECT_EQ(listed, (QStringList{"U1", "U2"}));

    // Ends the period on the first day. Trades 1004 and 1005 of the next day have 250 units, no
    // whole number of lots, and would turn the export into a refusal.
    window.findChild<QDateEdit*>("DTP2")->setDate(kDay);
    // Replaces the suggested path, which lies in the program folder, with one in the temporary
    // folder.
    window.findChild<QLineEdit*>("Text4")->setText(request("MCX").path);
    window.Export();
    EXPECT_EQ(c.ui().messages.back().text, "Trades Exported Successfully");
    EXPECT_EQ(window.findChild<QLineEdit*>("Text5")->text(), "3");
}

}  // namespace
}  // namespace tarvex
