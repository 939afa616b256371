// The last days of a financial year and the first steps of the next, taken the way a firm takes them and worked
// out by hand beside each check: NCDEX futures traded on 27, 28 and 31 March 2025, CASTOR expiring on the 31st and
// DHANIYA carried over it; bills, a day's margins, bank and journal vouchers of both kinds; then the next year's
// company with the closing balances as its openings, built by "Create/Update Balance".

#include "day_book.h"

#include "accounts/balance_confirmation.h"
#include "accounts/client_fin_ledger.h"
#include "accounts/final_accounts.h"
#include "accounts/opening_balances.h"
#include "accounts/trial_balance.h"
#include "accounts/vouchers.h"
#include "margins/margin_import.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "support/books_check.h"
#include "support/workstations.h"

#include <atomic>
#include <map>
#include <thread>

namespace tarvex::test {
namespace {

const QDate kTurnThu{2025, 3, 27};
const QDate kTurnFri{2025, 3, 28};
const QDate kTurnMon{2025, 3, 31};  // the year's last day; CASTOR expires
const NcdexContract kTurnCastor{"CASTOR", "31-MAR-2025"};
const NcdexContract kTurnDhaniya{"DHANIYA", "17-APR-2025"};

// Thu: N001 buys 20 DHANIYA from N002 at 7000; N002 buys 10 CASTOR from N003 at 5400.
// Fri: N001 sells 10 DHANIYA to N003 at 7020.
// Mon: N003 buys 5 CASTOR from N002 at 5390; the rest of CASTOR is closed at the settlement price.
const QStringList kTurnThuFile = {ncdexLine(kTurnThu, "9001", kTurnDhaniya, "N001", "C", "N002", "C", "20", "7000"),
                              ncdexLine(kTurnThu, "9002", kTurnCastor, "N002", "C", "N003", "C", "10", "5400")};
const QStringList kTurnFriFile = {ncdexLine(kTurnFri, "9101", kTurnDhaniya, "N003", "C", "N001", "C", "10", "7020")};
const QStringList kTurnMonFile = {ncdexLine(kTurnMon, "9201", kTurnCastor, "N003", "C", "N002", "C", "5", "5390")};

// Closing prices (x 10): Thu DHANIYA 7010, CASTOR 5410; Fri 7030, 5395; Mon 7025, CASTOR settles at 5385.
// Gross a day, positions brought forward at the day before's close:
//   Thu N001 +2000, N002 -2000 + 1000 = -1000, N003 -1000
//   Fri N001 BF 20 from 7010 to 7030 less 10 sold at 7020: +3000; N002 -4000 - 1500 = -5500; N003 +1500 + 1000
//   Mon N001 10 from 7030 to 7025: -500; N002 +1000 and CASTOR 10 from 5395 less 5 sold at 5390, to 5385: -750;
//       N003 -500 and CASTOR -10 from 5395 plus 5 bought at 5390: +750
// N001 alone pays brokerage, 1.5 a lot (0.15 a unit): 3.00 on Thu, 1.50 on Fri. Its bills: 4495.50; N002 -6250;
// N003 1750; their sum, -4.50, is the brokerage, held by the share-difference side until transferred.
// Openings (31-03-2024): N001 -2500, N002 1000, HDFC -3000, CAPITAL 4500. Vouchers: N002 pays 6000 into HDFC on
// the 28th; on the 31st HDFC pays N001 4000 (cheque 100001) and the rent of 300, and N003 is charged 100 interest.
// Closing on 31-03-2025: N001 -2500 + 4495.50 - 4000 = -2004.50, N002 750, N003 1650, HDFC -4700, RENT -300,
// INTINC 100, CAPITAL 4500, and the bills' other side 4.50. The year's loss, 200, goes into next year's capital.
const std::map<QString, QString> kClosing = {{"N001", "-2004.50"}, {"N002", "750.00"}, {"N003", "1650.00"},
                                             {"HDFC", "-4700.00"}, {"RENT", "-300.00"}, {"INTINC", "100.00"},
                                             {"CAPITAL", "4500.00"}};

class YearTurn : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();
        exec("UPDATE " + T("PARAMETERS") + " SET TURNTAXONEXP = 'N'");
        useNcdexSettings();  // no client here pays stamp duty or a fee
        exec("UPDATE " + T("PARA") + " SET VOUCHERFLAG = 'N' WHERE EXCHANGE = 'NCDEX'");  // vouchers posted at once
        addFirmAccounts({"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "TRNSTAX", "STAMPAC", "STAMPSTAX", "SHDIFF", "MARGINCTL"});
        insert("PARTYMST", {{"PAR_CODE", "HDFC"}, {"PAR_NAME", "HDFC BANK"}, {"GROUPCODE", "Current Assets"},
                            {"GROUPLEVEL1", "Bank Accounts"}});
        insert("PARTYMST", {{"PAR_CODE", "CAPITAL"}, {"PAR_NAME", "CAPITAL"}, {"GROUPCODE", "Capital"}});
        insert("PARTYMST", {{"PAR_CODE", "RENT"}, {"PAR_NAME", "OFFICE RENT"}, {"GROUPCODE", "Expenditure"}});
        insert("PARTYMST", {{"PAR_CODE", "INTINC"}, {"PAR_NAME", "INTEREST RECEIVED"}, {"GROUPCODE", "Revenue"}});
        for (const char* cheque : {"100001", "100002"}) insert("CHEQUEFILE", {{"BANKCODE", "HDFC"}, {"CHQNO", cheque}});
        for (const DayClient& k : {DayClient{.code = "N001", .stax = "Ignore"},
                                   DayClient{.code = "N002", .brokerage = "Ignore", .stax = "Ignore"},
                                   DayClient{.code = "N003", .brokerage = "Ignore", .stax = "Ignore"},
                                   DayClient{.code = "PRO", .brokerage = "Ignore", .stax = "Ignore"},
                                   DayClient{.code = "NCDEXCM", .brokerage = "Ignore", .stax = "Ignore"}})
            addClient("NCDEX", k);
        slab("NCDEX", "N001", "Unit", {}, "1.5");
        ncdexFuture(kTurnCastor, QDate(2025, 3, 31), "0");
        ncdexFuture(kTurnDhaniya, QDate(2025, 4, 17), "0");
        for (const QDate& day : {kTurnThu, kTurnFri, kTurnMon}) insert("CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
        c.session().exchange = "NCDEX";
        for (const auto& [code, amount] : {std::pair{"N001", "-2500"}, std::pair{"N002", "1000"},
                                           std::pair{"HDFC", "-3000"}, std::pair{"CAPITAL", "4500"}})
            SetOpeningBalance(c.session(), "NCDEX", code, Decimal::fromText(amount));
    }

    void trade(const QStringList& file, const QDate& day) {
        const trades::ImportResult imported = importTrades("NCDEX", "ncdexdirectimportCSV", "NCDEXCM", file, day);
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        priceBrokerage("NCDEX", day);
    }

    static VoucherForm voucher(const QString& date, const QString& type, std::vector<VoucherLine> lines) {
        VoucherForm f;
        f.exchange = "NCDEX";
        f.voucherDate = date;
        f.voucherType = type;
        if (type != "Journal Voucher") {
            f.bankCashName = "HDFC BANK";
            f.bankCashCode = "HDFC";
        }
        f.branch = "HO";
        f.billDetail = false;
        f.chequeMandatory = false;
        f.bankAcMandatory = false;
        f.lines = std::move(lines);
        f.lines.push_back({});
        return f;
    }
    static SaveVoucherResult save(Session& s, const VoucherForm& f) {
        return SaveNewVoucher(s, f, {[] { return true; }, [] { return false; }});
    }
    void saveVoucher(const VoucherForm& f) {
        const SaveVoucherResult r = save(c.session(), f);
        ASSERT_EQ(r.outcome, SaveVoucherResult::Saved) << (r.refusal ? r.refusal->text.toStdString() : std::string());
    }

    // The last three days of the year, every bill, the day's margins and the vouchers.
    void lastDays() {
        trade(kTurnThuFile, kTurnThu);
        importPrices("NCDEX", kTurnThu, {"DHANIYA 17APR2025 7010", "CASTOR 31MAR2025 5410"});
        postDailyBills("NCDEX", kTurnThu, kTurnFri);
        trade(kTurnFriFile, kTurnFri);
        importPrices("NCDEX", kTurnFri, {"DHANIYA 17APR2025 7030", "CASTOR 31MAR2025 5395"});
        postDailyBills("NCDEX", kTurnFri, kTurnMon);
        trade(kTurnMonFile, kTurnMon);
        importPrices("NCDEX", kTurnMon, {"DHANIYA 17APR2025 7025", "CASTOR 31MAR2025 5385"});
        postDailyBills("NCDEX", kTurnMon, kTurnMon);
        postBills("NCDEX", "DLYEXP", kTurnMon, kTurnMon);
        c.session().exchange = "NCDEX";
        saveVoucher(voucher("28-03-2025", "Bank Receipt Voucher", {{"N002", "Received", "", "", "", "6000"}}));
        saveVoucher(voucher("31-03-2025", "Bank Payment Voucher",
                            {{"N001", "Paid", "SB-1", "100001", "4000", ""}, {"RENT", "March rent", "", "100002", "300", ""}}));
        saveVoucher(voucher("31-03-2025", "Journal Voucher",
                            {{"N003", "Interest", "", "", "100", "0"}, {"INTINC", "Interest", "", "", "0", "100"}}));
        const Outcome<margins::MarginImportDone> imported = margins::ImportMarginFile(
            c.session(), {.exchange = "NCDEX", .tradeDate = "31-03-2025",
                          .path = writeFile("NCDEX_MG13_31032025.LIS", {"31-03-2025,N001,4000.00,0,4000.00,1000.00"})});
        ASSERT_FALSE(imported.refused()) << imported.refusal().text.toStdString();
        EXPECT_EQ(postMargins("NCDEX", "31-03-2025", "28-03-2025"), QStringList({"MARGINCTL|5000.00", "N001|-5000.00"}));
    }

    // Each account's closing balance of the trial balance, the margin rows left out or not; the sides must meet.
    static std::map<QString, QString> closings(Session& s, TrialBalanceOptions o) {
        std::map<QString, QString> out;
        Decimal total;
        for (const TrialLine& l : TrialBalanceLines(s, o)) {
            out[l.code] = l.closing().toText(2);
            total += l.closing();
        }
        EXPECT_EQ(total.toText(2), "0.00") << "the trial balance to " << o.to.toString("dd-MM-yyyy").toStdString();
        return out;
    }
    static std::map<QString, QString> pick(const std::map<QString, QString>& all, const std::map<QString, QString>& like) {
        std::map<QString, QString> out;
        for (const auto& [code, amount] : like) out[code] = all.count(code) ? all.at(code) : "none";
        return out;
    }
    // The balance a confirmation letter as on the day states for the account, or "none" without a letter.
    static QString letterBalance(Session& s, const QString& account, const QString& asOn) {
        BalConfFields f;
        f.asOn = asOn;
        f.account = account;
        const Outcome<report::Report> letters = ShowBalConf(s, f, "NCDEX");
        EXPECT_FALSE(letters.refused());
        const report::ReportTable& t = letters.value().table;
        if (t.rowCount() != 1) return "none";
        return Decimal::fromText(t.row(0).at(t.columnIndex("BAL")).toString()).toText(2);
    }
    static Decimal sumOthers(const std::map<QString, QString>& all) {
        Decimal sum;
        for (const auto& [code, amount] : all)
            if (!kClosing.count(code) && code != "MARGINCTL") sum += Decimal::fromText(amount);
        return sum;
    }
};

// The year's books, each figure against the hand-worked one: the trial balance as on the last day and over the
// year, without and with the margin rows; the profit and loss and the balance sheet's profit or loss; the client
// ledger's closing and the next period's opening; a day or voucher of the next year refused.
TEST_F(YearTurn, TheYearClosesOnItsLastDayAndRefusesTheNext) {
    lastDays();
    Session& s = c.session();
    TrialBalanceOptions asOn;
    asOn.to = kTurnMon;
    asOn.excludeMargin = true;
    const std::map<QString, QString> year = closings(s, asOn);
    EXPECT_EQ(pick(year, kClosing), kClosing);
    EXPECT_EQ(sumOthers(year).toText(2), "4.50") << "the bills' other side";
    TrialBalanceOptions range = asOn;
    range.asOn = false;
    range.from = QDate(2024, 4, 1);
    EXPECT_EQ(closings(s, range), year);
    TrialBalanceOptions withMargin = asOn;
    withMargin.excludeMargin = false;
    const std::map<QString, QString> margins = closings(s, withMargin);
    EXPECT_EQ(margins.at("N001"), "-7004.50");
    EXPECT_EQ(margins.at("MARGINCTL"), "5000.00");

    // The loss of 200 both in the profit and loss and on the balance sheet.
    ProfitLossOptions pl;
    pl.to = kTurnMon;
    QStringList plRows;
    const report::ReportTable table = ProfitLossRows(s, pl);
    for (int i = 0; i < table.rowCount(); ++i)
        plRows << table.row(i).at(0).toString() + "|" + table.row(i).at(1).toString() + "|" +
                      Decimal::fromText(table.row(i).at(2).toString()).toText(2);
    plRows.sort();
    EXPECT_EQ(plRows, QStringList({"Expenditure|Office Rent|300.00", "Revenue|Interest Received|100.00"}));
    const GroupedSheet sheet = GroupedBalanceSheet(s, {});
    EXPECT_EQ(sheet.heads.at(kProfitLossHead).toText(2), "-200.00");
    Decimal liabilities, assets;
    for (const SheetHead& head : BalanceSheetHeads())
        if (sheet.heads.count(head.caption))
            (head.side == SheetSide::Liabilities ? liabilities : assets) += sheet.heads.at(head.caption);
    EXPECT_EQ(liabilities.toText(2), assets.toText(2)) << "the sheet's two sides";

    // The client ledger of the year closes where the trial balance does, and a period from the next day opens there.
    ClientLedgerInputs in;
    in.account = "N001";
    in.from = "01-04-2024";
    in.to = "31-03-2025";
    EXPECT_EQ(ShowFin(s, in).closing.toText(2), "-7004.50");
    in.from = in.to = "01-04-2025";
    EXPECT_EQ(ShowFin(s, in).opening.toText(2), "-7004.50");
    EXPECT_EQ(letterBalance(s, "N001", "31-03-2025"), "-7004.50") << "every row, the margin's too";
    EXPECT_EQ(letterBalance(s, "N003", "31-03-2025"), "1650.00");

    // 01-04-2025 belongs to the next year's company.
    const SaveVoucherResult next = save(s, voucher("01-04-2025", "Journal Voucher",
                                                   {{"N003", "Interest", "", "", "5", "0"}, {"INTINC", "Interest", "", "", "0", "5"}}));
    ASSERT_TRUE(next.refusal);
    EXPECT_EQ(next.refusal->text, "Voucher Date should be in Financial Year!");
    EXPECT_FALSE(runBills("NCDEX", "DLYMTM", QDate(2025, 4, 1), QDate(2025, 4, 1)).committed);
    EXPECT_TRUE(c.ui().texts().contains("Trade Date should be in Financial Year!")) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(closings(s, asOn), year);
    ExpectBooksBalanced(c);
}

// The next year's company: its accounts with the year's closing balances as their openings, the margin rows
// reversed the next day and so not carried, the year's loss in the capital. "Create/Update Balance" writes every
// opening the day before the year, and a second run changes nothing; the trial balance opens where the last one
// closed; a voucher of the last year is refused there. A voucher saved on another workstation while the openings
// are being written goes in beside them, and two workstations starting it at once write each opening once.
TEST_F(YearTurn, TheNextYearOpensWhereTheLastClosed) {
    lastDays();
    TrialBalanceOptions asOn;
    asOn.to = kTurnMon;
    asOn.excludeMargin = true;
    const std::map<QString, QString> year = closings(c.session(), asOn);

    TestCompany next;
    Session& s = next.session();
    s.LoginUserId = "ADMIN";
    s.MachineIp = "10.0.0.9";
    s.exchange = "NCDEX";
    const auto run = [&](const QString& sql) { next.db().exec(sql); };
    run("INSERT INTO " + next.table("PARA") + " (EXCHANGE, COMPANY) VALUES ('NCDEX', 'Test Commodities Ltd')");
    run("UPDATE " + next.table("PARA") + " SET FINYRFROM = DATE '2025-04-01', FINYRTO = DATE '2026-03-31',"
        " VOUCHERFLAG = 'N', DATABLOCKDATE = NULL");
    std::map<QString, Decimal> openings;
    Decimal loss;
    for (const auto& [code, amount] : year) {
        const QString group = c.db().scalarText("SELECT GROUPCODE FROM " + T("PARTYMST") + " WHERE PAR_CODE = $1", {code});
        if (group == "Expenditure" || group == "Revenue") loss += Decimal::fromText(amount);
        else openings[code] = Decimal::fromText(amount);
    }
    openings["CAPITAL"] += loss;
    EXPECT_EQ(openings["CAPITAL"].toText(2), "4300.00");
    for (const Row& r : c.db().rows("SELECT PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1 FROM " + T("PARTYMST")))
        insertRow(next, "PARTYMST", {{"PAR_CODE", r.text(0)}, {"PAR_NAME", r.text(1)}, {"GROUPCODE", r.text(2)},
                                     {"GROUPLEVEL1", r.value(3)}});
    for (const Row& r : c.db().rows("SELECT PAR_CODE FROM " + T("PARTYMST") + " ORDER BY 1")) {
        const QString code = r.text(0);
        insertRow(next, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", "NCDEX"},
                                           {"OPBAL", openings.count(code) ? openings[code].toSqlText() : QString("0")}});
    }

    // A voucher of the new year saved while the openings are written: the rebuild lingers after writing them.
    lingerAfter(next, "PARTYTRN", "INSERT");
    std::atomic<bool> rebuilt{false};
    RebuildResult first;
    std::thread rebuild([&] {
        Session ws = anotherWorkstation(next, "ADMIN", uniqueName("rebuild"));
        first = RebuildOpeningBalances(ws);
        rebuilt = true;
        ws.con3.close();
    });
    untilAStatementLingers(s);
    const SaveVoucherResult during = save(s, voucher("01-04-2025", "Bank Receipt Voucher", {{"N001", "Received", "", "", "", "2004.50"}}));
    rebuild.join();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(during.outcome, SaveVoucherResult::Saved) << (during.refusal ? during.refusal->text.toStdString() : "");
    run("DROP TRIGGER linger_insert ON " + next.table("PARTYTRN"));
    const int fixes = next.db().scalar("SELECT count(*) FROM " + next.table("PARTYMST_FIXES")).toInt();
    EXPECT_EQ(first.inserted, fixes);
    EXPECT_EQ(next.db().scalar("SELECT count(DISTINCT WDATE) FROM " + next.table("PARTYTRN") +
                               " WHERE NARR = 'Op.Balance' AND WDATE = DATE '2025-03-31'").toInt(), 1);
    const RebuildResult again = RebuildOpeningBalances(s);
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(again.updated, 0);
    // Two workstations starting it at once on a ledger without openings write each opening once.
    run("DELETE FROM " + next.table("PARTYTRN") + " WHERE NARR = 'Op.Balance'");
    EXPECT_TRUE(runOnWorkstationsAtOnce(next, 2, "rebuild", [](Session& ws, int) { RebuildOpeningBalances(ws); }).empty());
    EXPECT_EQ(next.db().scalar("SELECT count(*) FROM " + next.table("PARTYTRN") + " WHERE NARR = 'Op.Balance'").toInt(),
              fixes);

    TrialBalanceOptions opening;
    opening.asOn = false;
    opening.from = QDate(2025, 4, 1);
    opening.to = QDate(2026, 3, 31);
    opening.ignoreNil = false;
    std::map<QString, QString> opened;
    Decimal total;
    for (const TrialLine& l : TrialBalanceLines(s, opening)) {
        if (!l.opening.isZero()) opened[l.code] = l.opening.toText(2);
        total += l.opening;
    }
    std::map<QString, QString> expected;
    for (const auto& [code, amount] : openings)
        if (!amount.isZero()) expected[code] = amount.toText(2);
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(total.toText(2), "0.00");
    TrialBalanceOptions yearEnd;
    yearEnd.to = QDate(2026, 3, 31);
    yearEnd.ignoreNil = false;
    const std::map<QString, QString> nextClose = closings(s, yearEnd);
    EXPECT_EQ(nextClose.at("N001"), "0.00") << "the opening of -2004.50 and the receipt of 2004.50";

    ClientLedgerInputs in;
    in.account = "N002";
    in.from = "01-04-2025";
    in.to = "31-03-2026";
    EXPECT_EQ(ShowFin(s, in).opening.toText(2), "750.00");
    EXPECT_EQ(letterBalance(s, "N002", "30-04-2025"), "750.00");
    EXPECT_EQ(letterBalance(s, "N001", "30-04-2025"), "none") << "its opening paid on 01-04-2025";

    const SaveVoucherResult last = save(s, voucher("31-03-2025", "Bank Receipt Voucher", {{"N002", "Late", "", "", "", "10"}}));
    ASSERT_TRUE(last.refusal);
    EXPECT_EQ(last.refusal->text, "Voucher Date should be in Financial Year!");
    ExpectBooksBalanced(next);
}

// The same company moved on to the next year, as a firm does that keeps one company: the year's bounds changed,
// the last year's rows kept. DHANIYA's positions of 31 March come back on 1 April at that day's close, 7025:
// N001 sells its 10 to N002 at 7040, DHANIYA closes at 7035: N001 (7040 - 7025) x 10 x 10 = 1500 less 1.50
// brokerage; N002 -20 from 7025 to 7035 and 10 bought at 7040: -2000 - 500 = -2500; N003 10 from 7025: +1000.
// The year opens where the last closed; the last year's days are refused, its balances rebuilt as they stand.
TEST_F(YearTurn, TheCompanyMovedOnBringsItsPositionsAndBalancesForward) {
    lastDays();
    Session& s = c.session();
    exec("UPDATE " + T("PARA") + " SET FINYRFROM = DATE '2025-04-01', FINYRTO = DATE '2026-03-31'");
    s.FinYearFrom = QDate(2025, 4, 1);
    s.FinYearTo = QDate(2026, 3, 31);
    const QDate april{2025, 4, 1};
    insert("COBROKSLAB", {{"EXCHANGE", "NCDEX"}, {"SLB_CLIENTCD", "N001"}, {"SLBFROM", april},
                          {"SLBTO", QDate(2026, 3, 31)}, {"SLB_BROKTYPE", "NN"}, {"BROKTYPE", "Unit"},
                          {"SLB_INSTRUMENT", "AllTyp"}, {"FIXMIN", "1.5"}});
    insert("CONVPRICE", {{"TRDATE", april}, {"EURO", "91"}, {"GBP", "105"}});
    trade({ncdexLine(april, "9301", kTurnDhaniya, "N002", "C", "N001", "C", "10", "7040")}, april);
    importPrices("NCDEX", april, {"DHANIYA 17APR2025 7035"});
    postDailyBills("NCDEX", april, april);
    EXPECT_EQ(rows("SELECT CLIENTCODE, trim_scale(TRN_QTY), trim_scale(TRADEPRICE) FROM " + T("COTRNMAST") +
                       " WHERE TRADE_DATE = $1 AND TRADESTATUS = 'BF' AND CLIENTCODE <> 'NCDEXCM' ORDER BY 1",
                   {april}),
              QStringList({"N001|10|7025", "N002|-20|7025", "N003|10|7025"}));
    EXPECT_EQ(rows("SELECT CLIENTID, GROSSAMT, BROK, NETAMT FROM " + T("COBILL") +
                       " WHERE BDATE = $1 AND CLIENTID <> 'NCDEXCM' ORDER BY 1",
                   {april}),
              QStringList({"N001|1500.00|1.50|1498.50", "N002|-2500.00|0.00|-2500.00", "N003|1000.00|0.00|1000.00"}));

    TrialBalanceOptions range;
    range.asOn = false;
    range.from = april;
    range.to = QDate(2026, 3, 31);
    range.excludeMargin = true;
    range.ignoreNil = false;
    std::map<QString, QString> opened;
    Decimal total;
    for (const TrialLine& l : TrialBalanceLines(s, range)) {
        opened[l.code] = l.opening.toText(2);
        total += l.closing();
    }
    EXPECT_EQ(pick(opened, kClosing), kClosing);
    EXPECT_EQ(total.toText(2), "0.00");
    ClientLedgerInputs in;
    in.account = "N001";
    in.from = "01-04-2025";
    in.to = "31-03-2026";
    in.showMargin = false;
    EXPECT_EQ(ShowFin(s, in).opening.toText(2), "-2004.50");
    EXPECT_EQ(ShowFin(s, in).closing.toText(2), "-506.00");

    // The year's profit and loss is this year's alone over its range.
    ProfitLossOptions pl;
    pl.asOn = false;
    pl.from = april;
    pl.to = QDate(2026, 3, 31);
    EXPECT_EQ(ProfitLossRows(s, pl).rowCount(), 0);

    const SaveVoucherResult late = save(s, voucher("31-03-2025", "Bank Receipt Voucher", {{"N002", "Late", "", "", "", "10"}}));
    ASSERT_TRUE(late.refusal);
    EXPECT_EQ(late.refusal->text, "Voucher Date should be in Financial Year!");
    EXPECT_FALSE(runBills("NCDEX", "DLYMTM", kTurnMon, kTurnMon).committed);

    // "Create/Update Balance" writes the openings the settings hold and leaves the rest: the last year's rows and
    // amounts stand, a client without an opening gets an empty one the day before the new year.
    const QStringList before = rows("SELECT PARTY_CD, WDATE, DEBIT, CREDIT FROM " + T("PARTYTRN") +
                                    " WHERE NARR = 'Op.Balance' ORDER BY 1");
    exec("UPDATE " + T("PARTYMST_FIXES") + " f SET OPBAL = t.CREDIT - t.DEBIT FROM " + T("PARTYTRN") +
         " t WHERE t.PARTY_CD = f.PARTY_CD AND t.EXCHANGE = f.EXCHANGE AND t.NARR = 'Op.Balance'");
    RebuildOpeningBalances(s);
    QStringList after = rows("SELECT PARTY_CD, WDATE, DEBIT, CREDIT FROM " + T("PARTYTRN") +
                             " WHERE NARR = 'Op.Balance' ORDER BY 1");
    EXPECT_TRUE(after.contains("N003|2025-03-31|0.00|0.00")) << after.join(' ').toStdString();
    after.removeAll("N003|2025-03-31|0.00|0.00");
    EXPECT_EQ(after.size(), before.size() + 2) << "PRO and NCDEXCM had none either";
    for (const QString& row : before) EXPECT_TRUE(after.contains(row)) << row.toStdString();
    const RebuildResult again = RebuildOpeningBalances(s);
    EXPECT_EQ(again.inserted + again.updated, 0);
    ExpectBooksBalanced(c);
}

}  // namespace
}  // namespace tarvex::test
