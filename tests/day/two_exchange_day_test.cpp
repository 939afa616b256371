// One trading day on two exchanges, each worked by its own workstation at the same time: the rupee currency pairs
// on MCX (valued at the day's euro and pound rates) and castor on NCDEX, one client trading on both (and on DGCX,
// the foreign exchange, in one test). Every figure
// is worked out by hand beside its check; the books after both postings are what each exchange posted alone.

#include "day_book.h"

#include "accounts/day_book.h"
#include "accounts/debtors_creditors.h"
#include "accounts/trial_balance.h"
#include "billing/bill_posting.h"
#include "billing/bill_summary.h"
#include "billing/bills.h"
#include "billing/margin_posting.h"
#include "billing/mtm_summary.h"
#include "common/voucher_numbers.h"
#include "contract_notes/cont_note.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "positions/net_position_charges.h"
#include "positions/net_position_lots.h"
#include "positions/net_position_options.h"
#include "positions/net_position_query.h"
#include "prices/conversion_rates.h"
#include "registers/tax_registers.h"
#include "reports/trade_checks.h"
#include "support/scripted_ui.h"
#include "support/workstations.h"

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <tuple>

namespace tarvex::test {
namespace {

const QDate kTwoExchangeDay{2024, 6, 27};  // a Thursday
const QDate kTwoExchangeDay2{2024, 6, 28};
const NcdexContract kTwoExchangeCastor{"CASTOR", "19-JUL-2024"};

QString twoExchangeMcxLine(const QString& no, const QString& symbol, const QString& side, const QString& qty,
                const QString& price, const QString& client) {
    return no + ",A,B,FUTCOM," + symbol + ",26JUL2024,,,,,,,12345,T01," + side + "," + qty + "," + price + ",," +
           client + ",,,,," + kTwoExchangeDay.toString("dd MMM yyyy").toUpper() + " 10:00:00,9" + no + ",0";
}

// K1 trades on both exchanges, K2 on MCX only, K3 on NCDEX only; the firm's own account PRO on NCDEX.
// MCX, 1000 units to the price, a lot a unit, K1 5 and K2 8 a lot, euro 89.6 and pound 106.25:
//   K1 buys 10 DINREUR at 1.0725, sells 4 at 1.0750, close 1.0740:
//      -960960 + 385280 + CF 577382.40 = 1702.40; brokerage 70, stax 8.652 -> 8.65: 1623.75
//   K2 sells 3 DINRGBP at 1.2660, close 1.2650: 403537.50 - 403218.75 = 318.75; brokerage 24, stax 2.97: 291.78
//   MCXCM the mirrors: -2021.15
// NCDEX, castor 10 to the price unit, a lot 10 units, 2 a lot:
//   K1 buys 20 from K3 at 5412.50 and 10 at 5420, close 5425: 3000; brokerage 6, stax 0.7416 -> 0.74: 2993.26
//   K3 -2500; brokerage 4, stax 0.49: -2504.49.  PRO sells 10 at 5431: 600.  NCDEXCM the mirrors: -1100
const QStringList kTwoExchangeMcxBills = {"K1|1702.40|70.00|8.65|1623.75", "K2|318.75|24.00|2.97|291.78",
                               "MCXCM|-2021.15|0.00|0.00|-2021.15"};
const QStringList kTwoExchangeNcdexBills = {"K1|3000.00|6.00|0.74|2993.26", "K3|-2500.00|4.00|0.49|-2504.49",
                                 "NCDEXCM|-1100.00|0.00|0.00|-1100.00", "PRO|600.00|0.00|0.00|600.00"};
// The books of both: K1 1623.75 + 2993.26; CLGBANK -2021.15 - 1100; STAXAC 8.65 + 2.97 + 0.74 + 0.49; SHDIFF
// the brokerage 70 + 24 + 6 + 4.
const QStringList kTwoExchangeBooks = {"CLGBANK -3121.15", "K1 4617.01", "K2 291.78", "K3 -2504.49",
                            "PRO 600.00",       "SHDIFF 104.00", "STAXAC 12.85"};
const QStringList kTwoExchangeMcxBooks = {"CLGBANK -2021.15", "K1 1623.75", "K2 291.78", "SHDIFF 94.00", "STAXAC 11.62"};
const QStringList kTwoExchangeNcdexBooks = {"CLGBANK -1100.00", "K1 2993.26", "K3 -2504.49", "PRO 600.00", "SHDIFF 10.00",
                                 "STAXAC 1.23"};

class TwoExchangeDay : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();
        addFirmAccounts({"PRO", "CLGBANK", "STAXAC", "SHDIFF", "MARGINCTL"});
        brokerageOnlyExchange("MCX", "MCXCM", {"K1", "K2"});
        slab("MCX", "K1", "Unit", {}, "5");
        slab("MCX", "K2", "Unit", {}, "8");
        for (const char* symbol : {"DINREUR", "DINRGBP"})
            futureContract("MCX", QString("FUTCOM") + symbol + "26JUL2024", symbol, QDate(2024, 7, 26), "1000");
        brokerageOnlyExchange("NCDEX", "NCDEXCM", {"K1", "K3", "PRO"});
        slab("NCDEX", "K1", "Unit", {}, "2");
        slab("NCDEX", "K3", "Unit", {}, "2");
        futureContract("NCDEX", "FUTCOMCASTOR19JUL2024", "CASTOR", QDate(2024, 7, 19), "10", "10");
        exec("UPDATE " + T("PARTYMST") + " SET GROUPLEVEL1 = GROUPCODE");  // the lists by sub-group find them

        ASSERT_EQ(SaveConversionRates(c.session(), kTwoExchangeDay, {.euro = "89.6", .yen = "1", .gbp = "106.25", .dollor = "1"}),
                  QString());
        const trades::ImportResult mcx = importTrades(
            "MCX", "mcximportCSV", "MCXCM",
            {twoExchangeMcxLine("8001", "DINREUR", "1", "10", "1.0725", "K1"), twoExchangeMcxLine("8002", "DINREUR", "2", "4", "1.0750", "K1"),
             twoExchangeMcxLine("8003", "DINRGBP", "2", "3", "1.2660", "K2")},
            kTwoExchangeDay);
        ASSERT_TRUE(mcx.completed) << mcx.message.toStdString() << mcx.lineErrors.join('|').toStdString();
        ASSERT_EQ(UpdateTradeFactors(c.session(), kTwoExchangeDay), TradeFactorOutcome::Updated);
        importPrices("MCX", kTwoExchangeDay, {"DINREUR 26JUL2024 1.0740", "DINRGBP 26JUL2024 1.2650"});
        priceBrokerage("MCX", kTwoExchangeDay);

        const trades::ImportResult ncdex =
            importTrades("NCDEX", "ncdexdirectimportCSV", "NCDEXCM",
                         {ncdexLine(kTwoExchangeDay, "7001", kTwoExchangeCastor, "K1", "C", "K3", "C", "20", "5412.50"),
                          ncdexLine(kTwoExchangeDay, "7002", kTwoExchangeCastor, "K1", "C", {}, {}, "10", "5420"),
                          ncdexLine(kTwoExchangeDay, "7003", kTwoExchangeCastor, {}, {}, "OWN", "P", "10", "5431")},
                         kTwoExchangeDay);
        ASSERT_TRUE(ncdex.completed) << ncdex.message.toStdString() << ncdex.lineErrors.join('|').toStdString();
        importPrices("NCDEX", kTwoExchangeDay, {"CASTOR 19JUL2024 5425"});
        priceBrokerage("NCDEX", kTwoExchangeDay);
        c.session().exchange = "MCX";
    }

    void postBothDays() {
        postDailyBills("MCX", kTwoExchangeDay, kTwoExchangeDay2);
        postDailyBills("NCDEX", kTwoExchangeDay, kTwoExchangeDay2);
    }
    // The day's "MG13" margins: exchange, client and amount.
    void addMargins(const std::vector<std::tuple<QString, QString, QString>>& margins) {
        for (const auto& [exchange, client, margin] : margins)
            insert("FOMARGIN", {{"WDATE", kTwoExchangeDay}, {"CLIENTCD", client}, {"EXCHANGE", exchange}, {"FILETYPE", "MG13"},
                                {"MARGIN", margin}, {"INITMARGIN", margin}, {"MTMVALUE", "0"}, {"TOTALMGN", margin}});
    }
    // The accounts, per exchange, whose day totals (every balance is read from them) do not add up to their ledger.
    QStringList dayTotalsApartFromTheLedger() {
        return rows("SELECT PARTY_CD, EXCHANGE, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + T("PARTYTRN") +
                    " GROUP BY 1, 2 EXCEPT SELECT PARTY_CODE, EXCHANGE, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))"
                    " FROM " + T("BALANCEFILE") + " GROUP BY 1, 2");
    }

    QStringList bills(const QString& exchange) {
        return rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") +
                        " WHERE EXCHANGE = $1 AND BDATE = $2 ORDER BY CLIENTID",
                    {exchange, kTwoExchangeDay});
    }

    // Each account's closing balance in the trial balance of the exchange ("All" every one) as on the year's end.
    QStringList trialBalanceOf(const QString& exchange) {
        TrialBalanceOptions o;
        o.exchange = exchange;
        o.to = QDate(2025, 3, 31);
        QStringList lines;
        for (const TrialLine& l : TrialBalanceLines(c.session(), o)) lines << l.code + " " + l.closing().toText(2);
        return lines;
    }

    // The day's Daily MTM bills of `exchange` on a second workstation of its own (its own session, connection
    // and thread), every question answered yes; its messages are kept in `told`, its server process in `backend`.
    std::future<billing::RunOutcome> postOnAnotherWorkstation(const QString& exchange, QStringList& told,
                                                              std::promise<QString>& backend) {
        return std::async(std::launch::async, [this, exchange, &told, &backend] {
            ScriptedUi ui;
            Session ws(ui, c.session().settings());
            ws.USER = c.session().USER;
            ws.CompanyName = c.session().CompanyName;
            ws.LoginUserId = "ADMIN";
            ws.MachineIp = "10.0.0.7";
            ws.exchange = exchange;
            ws.con3 = c.openSecondConnection(uniqueName("workstation"));
            backend.set_value(ws.con3.scalarText("SELECT pg_backend_pid()"));
            Answers wsAnswers;
            billing::BillPostingRun run(ws, dialogsOf(wsAnswers));
            billing::BillPostingRequest r;
            r.exchange = exchange;
            r.tradeDate = r.dateTo = kTwoExchangeDay;
            r.postingDate = kTwoExchangeDay2;
            r.billType = "DLYMTM";
            const billing::RunOutcome outcome = run.run(r);
            told = ui.texts();
            ws.con3.close();
            return outcome;
        });
    }

    // That posting, run while this workstation's posting of `holding` stands open, given a while to end. One that
    // waits longer fails the test naming the two, and its connection is cut so that its thread ends: left waiting
    // on this thread, which waits for it, the test would never end.
    std::optional<billing::RunOutcome> postedMeanwhile(const QString& exchange, const QString& holding,
                                                       QStringList& told) {
        std::promise<QString> backend;
        std::future<QString> pid = backend.get_future();
        std::future<billing::RunOutcome> posting = postOnAnotherWorkstation(exchange, told, backend);
        if (posting.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return posting.get();
        ADD_FAILURE() << "the " << exchange.toStdString() << " posting waited for the " << holding.toStdString()
                      << " posting: not done after 20 s";
        c.openSecondConnection(uniqueName("ending")).exec("SELECT pg_terminate_backend($1::int)", {pid.get()});
        try {
            posting.get();
        } catch (const std::exception&) {
            // The cut connection's error: the failure is already told.
        }
        return std::nullopt;
    }
};

using KeySums = std::map<QString, std::vector<Decimal>>;

QStringList linesOf(const KeySums& sums) {
    QStringList out;
    for (const auto& [key, row] : sums) {
        QStringList cells{key};
        for (const Decimal& d : row) cells << d.toText(2);
        out << cells.join('|');
    }
    return out;
}

// A report's rows added up by their key columns: "key|...|amount|..." a key, amounts at two places.
QStringList summed(const report::ReportTable& t, const QStringList& keys, const QStringList& amounts) {
    KeySums sums;
    for (int i = 0; i < t.rowCount(); ++i) {
        QStringList key;
        for (const QString& column : keys) key << t.row(i).at(t.columnIndex(column)).toString();
        std::vector<Decimal>& row = sums[key.join('|')];
        row.resize(size_t(amounts.size()));
        for (int a = 0; a < amounts.size(); ++a)
            row[size_t(a)] += Decimal::fromText(t.row(i).at(t.columnIndex(amounts[a])).toString());
    }
    return linesOf(sums);
}

// Several reports' "key|amounts" rows merged, the amounts of one key added up.
QStringList together(const std::vector<QStringList>& parts) {
    KeySums sums;
    for (const QStringList& part : parts)
        for (const QString& line : part) {
            const QStringList cells = line.split('|');
            int keyCells = 0;
            while (keyCells < cells.size() && !Decimal::parse(cells[keyCells]).has_value()) ++keyCells;
            const QString key = QStringList(cells.mid(0, keyCells)).join('|');
            std::vector<Decimal>& row = sums[key];
            row.resize(size_t(cells.size() - keyCells));
            for (int a = keyCells; a < cells.size(); ++a) row[size_t(a - keyCells)] += *Decimal::parse(cells[a]);
        }
    return linesOf(sums);
}

// One workstation posts its exchange's day while the other's posting of the other exchange stands inside its
// transaction: at its first question (nothing written yet), or at its last (every bill and ledger row written,
// the confirmation open). Neither exchange's posting waits for the other or is refused by it, and the books
// after both are those of each posted alone; a second round posts both again over their earlier bills.
TEST_F(TwoExchangeDay, EachExchangesPostingGoesThroughWhileTheOthersStandsOpen) {
    struct Case {
        const char* name;
        QString first, second;
        bool atConfirmation;  // else at the question on brought-forward rows
    };
    for (const Case& k : {Case{"NCDEX while MCX confirms", "MCX", "NCDEX", true},
                          Case{"MCX while NCDEX confirms", "NCDEX", "MCX", true},
                          Case{"NCDEX while MCX begins", "MCX", "NCDEX", false},
                          Case{"MCX while NCDEX begins", "NCDEX", "MCX", false}}) {
        SCOPED_TRACE(k.name);
        c.ui().clear();
        QStringList told;
        std::optional<billing::RunOutcome> other;
        const auto meanwhile = [&] { other = postedMeanwhile(k.second, k.first, told); };
        Answers mine;
        billing::RunDialogs dialogs = dialogsOf(mine);
        if (k.atConfirmation) {
            const auto confirm = dialogs.confirm;
            dialogs.confirm = [&, confirm](const QString& d, const QString& e, const QString& b, const QString& t) {
                meanwhile();
                return confirm(d, e, b, t);
            };
        } else {
            const auto proceed = dialogs.proceedWithoutBf;
            dialogs.proceedWithoutBf = [&, proceed](const QString& q) {
                meanwhile();
                return proceed(q);
            };
        }
        billing::BillPostingRun run(c.session(), dialogs);
        billing::BillPostingRequest r;
        r.exchange = k.first;
        r.tradeDate = r.dateTo = kTwoExchangeDay;
        r.postingDate = kTwoExchangeDay2;
        r.billType = "DLYMTM";
        const billing::RunOutcome first = run.run(r);
        EXPECT_TRUE(first.committed) << c.ui().texts().join('|').toStdString();
        EXPECT_EQ(first.trialDifference, "0.00");
        ASSERT_TRUE(other.has_value());
        EXPECT_TRUE(other->committed) << told.join('|').toStdString();
        EXPECT_EQ(other->trialDifference, "0.00");

        EXPECT_EQ(bills("MCX"), kTwoExchangeMcxBills);
        EXPECT_EQ(bills("NCDEX"), kTwoExchangeNcdexBills);
        EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), kTwoExchangeBooks);
        EXPECT_EQ(trialBalanceOf("All"), kTwoExchangeBooks);
        EXPECT_EQ(trialBalanceOf("MCX"), kTwoExchangeMcxBooks);
        EXPECT_EQ(trialBalanceOf("NCDEX"), kTwoExchangeNcdexBooks);
        // The client of both exchanges: its balance of each, and of "All" their sum.
        for (const auto& [exchange, balance] : {std::pair{"MCX", "1623.75"}, std::pair{"NCDEX", "2993.26"},
                                                 std::pair{"All", "4617.01"}})
            EXPECT_EQ(LedgerBalanceBefore(c.session(), "K1", exchange, "01-04-2024", "31-03-2025").toText(2), balance)
                << exchange;
        EXPECT_EQ(dayTotalsApartFromTheLedger(),
                  QStringList());
    }
}

// The day's other work, each exchange's on its own workstation at the same moment, every ledger write lingering so
// that the two overlap: the daily margins posted, the contract notes registered. Each exchange's rows are its own,
// numbered in its own register, and the books hold both.
TEST_F(TwoExchangeDay, TheMarginsAndNotesOfBothExchangesAreWorkedAtOnce) {
    postBothDays();
    addMargins({{"MCX", "K1", "1000.50"}, {"MCX", "K2", "200.00"}, {"NCDEX", "K1", "3000.00"}, {"NCDEX", "K3", "40.25"}});
    lingerAfter(c, "PARTYTRN", "INSERT");
    const QStringList exchanges = {"MCX", "NCDEX"};
    std::vector<billing::MarginPostingEnd> margins(2);
    std::vector<int> notes(2);
    const std::vector<int> kNotes = {2, 3};
    const std::vector<std::string> failures = runOnWorkstationsAtOnce(c, 2, "exchange", [&](Session& ws, int w) {
        ws.CompanyName = c.session().CompanyName;
        ws.LoginUserId = "ADMIN";
        ws.MachineIp = "10.0.0.1" + QString::number(w);
        ws.exchange = exchanges[w];
        billing::MarginPostingDialogs dialogs;
        dialogs.proceedQuestion = [](const QString&) { return true; };
        margins[size_t(w)] = billing::ProceedMarginPosting(
            ws, {"MG13", exchanges[w], "27-06-2024", "28-06-2024", "26-06-2024", "MARGINCTL", false}, dialogs);
        notes[size_t(w)] = contract_notes::FillContractRegister(ws, exchanges[w], kTwoExchangeDay, kTwoExchangeDay);
    });
    EXPECT_EQ(failures, std::vector<std::string>());
    for (size_t w = 0; w < 2; ++w) {
        EXPECT_TRUE(margins[w].committed) << exchanges[int(w)].toStdString() << " "
                                          << margins[w].message.text.toStdString();
        EXPECT_EQ(notes[w], kNotes[w]) << exchanges[int(w)].toStdString();
    }
    EXPECT_EQ(rows("SELECT EXCHANGE, PARTY_CD, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + T("PARTYTRN") +
                   " WHERE BILLNO = 'COMarg' GROUP BY 1, 2 ORDER BY 1, 2"),
              QStringList({"MCX|K1|-1000.50", "MCX|K2|-200.00", "MCX|MARGINCTL|1200.50", "NCDEX|K1|-3000.00",
                           "NCDEX|K3|-40.25", "NCDEX|MARGINCTL|3040.25"}));
    // No note to the clearing codes; the firm's own account gets one.
    EXPECT_EQ(rows("SELECT EXCHANGE, PARTY_CD, CONTNO FROM " + T("COPARTYCONT") + " ORDER BY 1, 3"),
              QStringList({"MCX|K1|2024/0000000001", "MCX|K2|2024/0000000002", "NCDEX|K1|2024/0000000001",
                           "NCDEX|K3|2024/0000000002", "NCDEX|PRO|2024/0000000003"}));
    EXPECT_EQ(dayTotalsApartFromTheLedger(),
              QStringList());
}

// After both postings every report that takes the exchange "All" gives what the two exchanges' own reports give
// together, key by key: the client of both once a report is per client, with both exchanges' figures.
TEST_F(TwoExchangeDay, AllIsBothExchangesTogether) {
    postBothDays();
    addMargins({{"MCX", "K1", "1000.50"}, {"NCDEX", "K1", "3000.00"}, {"NCDEX", "K3", "40.25"}});
    struct Report {
        const char* name;
        std::function<QStringList(const QString& exchange)> rows;
    };
    const std::vector<Report> reports = {
        {"debtors and creditors",
         [&](const QString& e) {
             DrCrFields f;
             f.onDate = "31-03-2025";
             f.marginDate = "27-06-2024";
             f.exchange = e;
             return summed(DrCrRows(c.session(), f), {"PARTY_CD"}, {"DEBIT", "CREDIT", "LASTMGN", "FINBAL"});
         }},
        {"bill summary",
         [&](const QString& e) {
             billing::BillSummaryInputs in;
             in.fromDate = in.toDate = "27-06-2024";
             in.exchange = e;
             const billing::SummaryStatement st = billing::showfosumm_show(c.session(), in);
             return summed(report::ReportTable::fromQuery(c.db(), st.sql, st.params), {"PARTY_CD", "exchange"},
                           {"Brok", "stax", "grossamt", "DEBIT", "credit"});
         }},
        {"service tax register",
         [&](const QString& e) {
             registers::ServiceTaxRequest r;
             r.byClient = true;
             r.fromText = r.toText = "28-06-2024";
             r.period = {kTwoExchangeDay2, kTwoExchangeDay2};
             r.exchange = e;
             return summed(registers::serviceTaxRows(c.session(), r), {"CLIENT"}, {"SUM(BROK)", "SUM(STAX_BROK)"});
         }},
        {"net position",
         [&](const QString& e) {
             positions::NetPositionOptions o;
             o.exchange = e;
             o.dateFrom = o.closPriceDate = "27-06-2024";
             const positions::Statement st = positions::GetQuery(c.session(), o);
             return summed(report::ReportTable::fromQuery(c.db(), st.sql, st.params), {"CODE", "symbol"},
                           {"net_qty", "pur_value", "sale_value", "mtm", "brok", "turnover"});
         }},
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.name);
        const QStringList mcx = r.rows("MCX"), ncdex = r.rows("NCDEX");
        EXPECT_FALSE(mcx.isEmpty());
        EXPECT_FALSE(ncdex.isEmpty());
        EXPECT_EQ(r.rows("All"), together({mcx, ncdex}));
    }
}

// The MTM Summary, a row a client with both exchanges side by side: the day's mark-to-market of each exchange, net
// of brokerage and its tax, is what the day's bill posted (every position opened that day, so valued at the
// day's close), the currency pairs at their euro and pound rates as the bills value them; the ledger balances are
// the bills'. K1 is one row with both.
TEST_F(TwoExchangeDay, TheMtmSummaryShowsEachClientOnceWithBothExchangesAsTheBillsHaveThem) {
    postBothDays();
    QStringList shown;
    for (const billing::MtmSummaryLine& l : billing::mtmSummary(c.session(), kTwoExchangeDay, QDate(2024, 6, 26)))
        shown << QStringList{l.code, l.mcxMtm.toText(2), l.mcxFin.toText(2), l.ncdexMtm.toText(2),
                             l.ncdexFin.toText(2), l.totalFinal().toText(2)}
                     .join('|');
    // code|MCX today|MCX balance|NCDEX today|NCDEX balance|total final; the clearing codes' balances stand on the
    // clearing bank.
    EXPECT_EQ(shown, QStringList({"K1|1623.75|1623.75|2993.26|2993.26|9234.02", "K2|291.78|291.78|0.00|0.00|583.56",
                                  "K3|0.00|0.00|-2504.49|-2504.49|-5008.98", "MCXCM|-2021.15|0.00|0.00|0.00|-2021.15",
                                  "NCDEXCM|0.00|0.00|-1100.00|0.00|-1100.00", "PRO|0.00|0.00|600.00|600.00|1200.00"}));
}

// The next day on MCX, no trade, the rates and the closes moved (euro 90.0, pound 106.5; DINREUR 1.0760, DINRGBP
// 1.2630): the bill brings each carried position forward at yesterday's close and today's rate,
//   K1 long 6: 6 x (1076 - 1074) x 90 = 1080.00; K2 short 3: -3 x (1263 - 1265) x 106.5 = 639.00; MCXCM -1719.00,
// and the MTM Summary's day is that bill, not the move at each leg's first rate (K1 6 x 2 x 89.6 = 1075.20); its
// previous day is the first day's bill, its total the two (the ledger's).
TEST_F(TwoExchangeDay, TheMtmSummarysDayOfACarriedPairIsItsBillAtTheDaysRate) {
    const QDate monday{2024, 7, 1};
    postDailyBills("MCX", kTwoExchangeDay, kTwoExchangeDay2);
    ASSERT_EQ(SaveConversionRates(c.session(), kTwoExchangeDay2, {.euro = "90.0", .yen = "1", .gbp = "106.5", .dollor = "1"}),
              QString());
    importPrices("MCX", kTwoExchangeDay2, {"DINREUR 26JUL2024 1.0760", "DINRGBP 26JUL2024 1.2630"});
    c.session().exchange = "MCX";
    postDailyBills("MCX", kTwoExchangeDay2, monday);
    EXPECT_EQ(rows("SELECT CLIENTID, NETAMT FROM " + T("COBILL") + " WHERE BDATE = $1 ORDER BY 1", {kTwoExchangeDay2}),
              QStringList({"K1|1080.00", "K2|639.00", "MCXCM|-1719.00"}));
    QStringList shown;
    for (const billing::MtmSummaryLine& l : billing::mtmSummary(c.session(), kTwoExchangeDay2, kTwoExchangeDay))
        if (QStringList{"K1", "K2", "MCXCM"}.contains(l.code))
            shown << QStringList{l.code, l.mcxMtm.toText(2), l.mcxMtm1.toText(2), l.mcxTotalMtm().toText(2)}.join('|');
    // code|today|previous|total
    EXPECT_EQ(shown, QStringList({"K1|1080.00|1623.75|2703.75", "K2|639.00|291.78|930.78",
                                  "MCXCM|-1719.00|-2021.15|-3740.15"}));
}

// A currency pair's printed bill, "Default" design, from the Daily MTM Bills window and from All Bills: its buy and
// sale values (brokerage within them, the clients paying "Charge") less the service tax come to the net it posted,
// the values at the day's euro or pound rate as the bill's gross took them (K1: sold 385,280 - 20 and carried
// 577,382.40 against 960,960 + 50 bought, less 8.65: 1623.75).
TEST_F(TwoExchangeDay, ACurrencyPairsPrintedBillAddsUpToTheNetItPosted) {
    postDailyBills("MCX", kTwoExchangeDay, kTwoExchangeDay2);
    for (const billing::BillWindow window : {billing::BillWindow::DailyMtm, billing::BillWindow::All}) {
        for (const QString client : {"K1", "K2"}) {
            SCOPED_TRACE(QString("%1 %2").arg(int(window)).arg(client).toStdString());
            billing::BillInputs in;
            in.window = window;
            in.exchange = "MCX";
            in.from = in.to = kTwoExchangeDay;
            in.firstClient = in.lastClient = client;
            Decimal bought, sold, tax, net;
            const std::vector<Row> lines = billing::ReadBillRows(c.session(), in);
            ASSERT_FALSE(lines.empty());
            for (const Row& r : lines) {
                bought += r.decimal("PVALUE");
                sold += r.decimal("SVALUE");
                tax = r.decimal("STAX");
                net = r.decimal(billing::kBillNetField);
            }
            EXPECT_EQ((sold - bought - tax).toText(2), net.toText(2));
        }
    }
}

// The stamp duty register (and the service tax register's "Show Turnover") shows a currency pair's turnover as the
// bill charged its duty on it, at the pair's factor:
// K1 charged 0.002 % on 10 bought at 1.0725 and 4 sold at 1.0750, euro 89.6 (960,960 + 385,280 = 1,346,240):
// 26.92, beside the turnover it was worked from.
TEST_F(TwoExchangeDay, TheStampRegisterShowsACurrencyPairsTurnoverAtItsFactor) {
    addFirmAccounts({"STAMPAC", "STAMPSTAX"});
    exec("UPDATE " + T("PARA") + " SET STAMPDUTYPER = 0.002 WHERE EXCHANGE = 'MCX'");
    exec("UPDATE " + T("PARTYMST_FIXES") + " SET STAMPDUTYAPPLIED = 'C' WHERE PARTY_CD = 'K1' AND EXCHANGE = 'MCX'");
    postDailyBills("MCX", kTwoExchangeDay, kTwoExchangeDay2);
    EXPECT_EQ(rows("SELECT STAMP FROM " + T("COBILL") + " WHERE CLIENTID = 'K1'"), QStringList({"26.92"}));
    registers::StampRequest r;
    r.exchange = "MCX";
    r.period = {kTwoExchangeDay2, kTwoExchangeDay2};
    QStringList shown;
    const report::ReportTable t = registers::stampRows(c.session(), r);
    for (int i = 0; i < t.rowCount(); ++i)
        if (t.row(i).at(t.columnIndex("PARTY_CD")).toString() == "K1")
            shown << Decimal::fromText(t.row(i).at(t.columnIndex("STAMP")).toString()).toText(2) + "|" +
                         Decimal::fromText(t.row(i).at(t.columnIndex("TURNOVER")).toString()).toText(2);
    EXPECT_EQ(shown, QStringList({"26.92|1346240.00"}));
    // The service tax register's turnover the same.
    registers::ServiceTaxRequest st;
    st.byClient = st.showTurnover = true;
    st.fromText = "27-06-2024";
    st.toText = "28-06-2024";
    st.period = {kTwoExchangeDay, kTwoExchangeDay2};
    st.exchange = "MCX";
    EXPECT_EQ(summed(registers::serviceTaxRows(c.session(), st), {"CLIENT"}, {"TURNOVER"}).filter("K1|"),
              QStringList({"K1|1346240.00"}));
}

// Net position with charges, both statements, values a currency pair at its euro or pound rate as the bill does:
// the mark-to-market is the bill's gross less its brokerage (K1 1702.40 - 70, K2 318.75 - 24), the clearing code's
// the mirrors' (-1702.40, -318.75); as on the day the turnover of the trades is the bill's too (K1 1,346,240).
//   K1 bought 960,960 + 50, sold 385,280 - 20, carried 6 x 1074 x 89.6 = 577,382.40
//   K2 sold 403,537.50 - 24, carried -3 x 1265 x 106.25 = -403,218.75
TEST_F(TwoExchangeDay, NetPositionWithChargesValuesACurrencyPairAtItsRate) {
    struct Case {
        const char* name;
        bool dateRange;
        QString contract;  // the statement's contract column
        QStringList shown;  // code|contract|bought|sold|net|mtm|turnover (the date range has no turnover)
    };
    const QString eur = "FUTCOMDINREUR26JUL2024", gbp = "FUTCOMDINRGBP26JUL2024";
    for (const Case& k :
         {Case{"as on", false, "SYMBOL",
               {"K1|DINREUR|961010.00|385260.00|-575750.00|1632.40|1346240.00",
                "K2|DINRGBP|0.00|403513.50|403513.50|294.75|403537.50",
                "MCXCM|DINREUR|385280.00|960960.00|575680.00|-1702.40|1346240.00",
                "MCXCM|DINRGBP|403537.50|0.00|-403537.50|-318.75|403537.50"}},
          Case{"over a range", true, "SECURITYNAME",
               {"K1|" + eur + "|961010.00|385260.00|-575750.00|1632.40", "K2|" + gbp + "|0.00|403513.50|403513.50|294.75",
                "MCXCM|" + eur + "|385280.00|960960.00|575680.00|-1702.40",
                "MCXCM|" + gbp + "|403537.50|0.00|-403537.50|-318.75"}}}) {
        SCOPED_TRACE(k.name);
        positions::ChargesOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.dateTo = o.closPriceDate = "27-06-2024";
        o.dateRange = k.dateRange;
        const report::ReportTable t = positions::chargesNetposfo(c.session(), o).table;
        QStringList columns{"PUR_VALUE", "SALE_VALUE", "NET_VALUE", "MTM"};
        if (!k.dateRange) columns << "TURNOVER";
        QStringList shown;
        for (int i = 0; i < t.rowCount(); ++i) {
            QStringList cells{t.row(i).at(t.columnIndex("CODE")).toString(),
                              t.row(i).at(t.columnIndex(k.contract)).toString()};
            for (const QString& column : columns)
                cells << Decimal::fromText(t.row(i).at(t.columnIndex(column)).toString()).toText(2);
            shown << cells.join('|');
        }
        shown.sort();
        EXPECT_EQ(shown, k.shown);
    }
}

// The net position in lots values a currency pair at its euro or pound rate as the net position and the bill do:
// K1 bought 960,960 + 50, sold 385,280 - 20, the 6 left at 6 x 1074 x 89.6: 1632.40, the bill's gross less its
// brokerage; K2 sold 403,537.50 - 24, short 3 at 1265 x 106.25: 294.75. The lots' turnover, on which their fee is
// worked, is the bill's (1,346,240 and 403,537.50).
TEST_F(TwoExchangeDay, TheNetPositionInLotsValuesACurrencyPairAsTheNetPositionDoes) {
    insert("STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TRNFEEAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                       {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "0"}});
    positions::NetPositionOptions o;
    o.exchange = "MCX";
    o.dateFrom = o.closPriceDate = "27-06-2024";
    const QString figures = "SELECT n.\"CODE\", n.\"symbol\", round(n.\"pur_value\"::numeric, 2),"
                            " round(n.\"sale_value\"::numeric, 2), round(n.\"mtm\"::numeric, 2) FROM (%1) n ORDER BY 1, 2";
    const QStringList expected = {"K1|DINREUR|961010.00|385260.00|1632.40", "K2|DINRGBP|0.00|403513.50|294.75"};
    for (const auto& [name, st] : {std::pair{"net position", positions::GetQuery(c.session(), o)},
                                   std::pair{"in lots", positions::netPositionLotsQuery(c.session(), o)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rows(figures.arg(st.sql), st.params), expected);
    }
    // Its average rate stays the pair's price, as the net position's: 575,750 over 6 x 1000 x 89.6, 403,513.50 over
    // 3 x 1000 x 106.25.
    const positions::Statement lots = positions::netPositionLotsQuery(c.session(), o);
    EXPECT_EQ(rows("SELECT n.\"CODE\", round(n.\"turnover\"::numeric, 2), round(n.\"AVGRATE\"::numeric, 4) FROM (" +
                       lots.sql + ") n ORDER BY 1",
                   lots.params),
              QStringList({"K1|1346240.00|1.0710", "K2|403537.50|1.2659"}));
}

// The day book lists each leg of a currency pair at its value as the bill and the contract note take it, at the
// day's euro or pound rate: K1's 10 at 1.0725 and 4 at 1.0750 (euro 89.6) are 960,960.00 and 385,280.00, K2's 3 at
// 1.2660 (pound 106.25) 403,537.50; the rate and multiplier printed beside them stay the pair's.
TEST_F(TwoExchangeDay, TheDayBookListsACurrencyPairsLegsAtTheirRate) {
    const BankBookStatement st = DayBookQuery(c.session(), {"MCX", kTwoExchangeDay, {}, false});
    EXPECT_EQ(rows("SELECT b.clientcode, trim_scale(b.Mktrate), trim_scale(b.multiplier), b.BuyValue, b.SaleValue"
                   " FROM (" + st.sql + ") b WHERE b.clientcode IN ('K1', 'K2')",
                   st.params),
              QStringList({"K1|1.0725|1000|960960.00|0.00", "K1|1.075|1000|0.00|385280.00",
                           "K2|1.266|1000|0.00|403537.50"}));
}

// Useridwise Summary: the grid's buy and sale values and the turnover of a currency pair are at its rate (K1 bought
// 10 at 1.0725 and sold 4 at 1.0750 at euro 89.6: 960,960 and 385,280, turned over 1,346,240), as the bill and its
// stamp duty take them; the report's values are without the multiplier, so bare (10.725, 4.3), its turnover at
// the rate too.
TEST_F(TwoExchangeDay, TheUseridSummaryTurnsACurrencyPairOverAtItsRate) {
    const UseridSummaryFilter f{"MCX", kTwoExchangeDay, kTwoExchangeDay, {}, true};
    QStringList grid;
    for (const QStringList& r : UseridSummaryRows(c.session(), f))
        if (r[1] == "K1" || r[1] == "K2") grid << QStringList{r[1], r[3], r[5], r[7]}.join('|');
    EXPECT_EQ(grid, QStringList({"K1|960960|385280|1346240", "K2||403537.5|403537.5"}));
    const report::ReportTable t = confcumpostion(c.session(), f).table;
    QStringList printed;
    for (int i = 0; i < t.rowCount(); ++i) {
        const QString code = t.row(i).at(t.columnIndex("CLIENTCODE")).toString();
        if (code == "K1" || code == "K2")
            printed << QStringList{code, t.row(i).at(t.columnIndex("BUYVALUE")).toString(),
                                   t.row(i).at(t.columnIndex("SALEVALUE")).toString(),
                                   t.row(i).at(t.columnIndex("TURNOVER")).toString()}
                           .join('|');
    }
    EXPECT_EQ(printed, QStringList({"K1|10.725|4.3|1346240", "K2||3.798|403537.5"}));
}

// The foreign exchange's day beside MCX's: DGCX, in US dollars, posted on a second workstation while the MCX posting
// stands at its confirmation. K1 buys 2 GOLD (32 ounces a unit) at 2331.40 and sells 1 at 2334.90, close 2336.20,
// 0.03 % of the price a unit (0.70): -149209.60 + 74716.80 + CF 74758.40 = 265.60; brokerage 67.20, tax 8.31:
// 190.09. No rate enters a DGCX figure; neither posting waits for the other.
TEST_F(TwoExchangeDay, TheForeignExchangesPostingGoesThroughBesideMcxs) {
    insert("PARA", {{"EXCHANGE", "DGCX"}, {"COMPANY", c.session().CompanyName}});
    brokerageOnlyExchange("DGCX", "DGCXCM", {"K1", "PRO"});
    slab("DGCX", "K1", "Value", "0.03", {});
    futureContract("DGCX", "FUTCOMGOLD28AUG2024", "GOLD", QDate(2024, 8, 28), "32");
    const auto line = [](const QString& no, const QString& side, const QString& qty, const QString& price) {
        return no + ",A,B,FUTCOM,GOLD,28AUG2024,,,,,,,12345,T01," + side + "," + qty + "," + price + ",,K1,,,,," +
               kTwoExchangeDay.toString("dd MMM yyyy").toUpper() + " 11:15:00,9" + no + ",0";
    };
    const trades::ImportResult imported =
        importDgcxTrades("DGCXCM", {line("6001", "1", "2", "2331.40"), line("6002", "2", "1", "2334.90")}, kTwoExchangeDay);
    ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
    importPrices("DGCX", kTwoExchangeDay, {"GOLD 28AUG2024 2336.20"});
    c.session().exchange = "MCX";

    QStringList told;
    std::optional<billing::RunOutcome> other;
    Answers mine;
    billing::RunDialogs dialogs = dialogsOf(mine);
    const auto confirm = dialogs.confirm;
    dialogs.confirm = [&, confirm](const QString& d, const QString& e, const QString& b, const QString& t) {
        other = postedMeanwhile("DGCX", "MCX", told);
        return confirm(d, e, b, t);
    };
    billing::BillPostingRun run(c.session(), dialogs);
    billing::BillPostingRequest request;
    request.exchange = "MCX";
    request.tradeDate = request.dateTo = kTwoExchangeDay;
    request.postingDate = kTwoExchangeDay2;
    request.billType = "DLYMTM";
    EXPECT_TRUE(run.run(request).committed) << c.ui().texts().join('|').toStdString();
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->committed) << told.join('|').toStdString();
    EXPECT_EQ(bills("MCX"), kTwoExchangeMcxBills);
    EXPECT_EQ(bills("DGCX"), QStringList({"DGCXCM|-265.60|0.00|0.00|-265.60", "K1|265.60|67.20|8.31|190.09"}));
    EXPECT_EQ(LedgerBalanceBefore(c.session(), "K1", "DGCX", "01-04-2024", "31-03-2025").toText(2), "190.09");
    EXPECT_EQ(dayTotalsApartFromTheLedger(), QStringList());
}

}  // namespace
}  // namespace tarvex::test
