/*
 * Tests the client bills: the rows read for each window and design, and what is printed, exported
 * and mailed from them. Most tests use the Bills fixture, which builds one fixed billing day, and
 * compare rows cut down to short text lines. The delivery tests then follow those bills into text
 * files, PDF files and a spool folder that stands in for the mail client, and check the report of
 * clients left out. The last test posts its own bills first, because it needs prices chosen for
 * their rounding.
 */
#include "bill_day.h"

#include "platform/report/paginator.h"
#include "platform/report/report_table.h"
#include "platform/report/text_renderer.h"

#include "platform/db.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/decimal.h"
#include "support/golden_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace tarvex::test {
namespace {

using billing::BillDesign;
using billing::BillInputs;
using billing::BillKind;
using billing::BillWindow;

// A value as the bill prints it: decimals cut to two places, an empty one as "-".
QString shown(const Row& r, const QString& field) {
    // The dash keeps an empty value apart from a zero, which prints as "0.00"; the expiry lines
    // below depend on that difference.
    if (r.isNull(field)) return "-";
    return Decimal::fromText(r.text(field)).toText(2);
}

// The rows of one client, each as its contract, status, quantity and the named values.
QStringList linesOf(const std::vector<Row>& rows, const QString& client, const QStringList& values) {
    QStringList out;
    for (const Row& r : rows) {
        // Rows of other clients are passed over and the rest keep the order they were read in, so
        // a comparison also checks the sequence of a client's lines. With no named values a line
        // is just contract, status and quantity.
        if (r.text("par_code") != client) continue;
        QStringList cells{r.text("Contract"), r.text("tradestatus"), shown(r, "trn_qty")};
        for (const QString& v : values) cells << shown(r, v);
        out << cells.join("|");
    }
    return out;
}

std::set<QString> clientsOf(const std::vector<Row>& rows) {
    std::set<QString> out;
    for (const Row& r : rows) out.insert(r.text("par_code"));
    return out;
}

// Each test gets a new object and so a newly built day, which is why the tests may update tables
// without putting anything back.
class Bills : public ::testing::Test {
protected:
    void SetUp() override { buildBillDay(c); }
    std::vector<Row> rows(const BillInputs& in) { return billing::ReadBillRows(c.session(), in); }
    TestCompany c;
};

TEST_F(Bills, DefaultDataSetValuesEveryLegOfTheDay) {
    const std::vector<Row> r = rows(dayInputs(BillWindow::DailyMtm));
    // The first row is read next without a check of its own, so an empty result has to stop the
    // test here.
    ASSERT_FALSE(r.empty());
    // Compares names and order of the columns: those of the window and design, with the net field
    // added at the end.
    EXPECT_EQ(r.front().columns().names(),
              billing::BillFields(BillWindow::DailyMtm, BillDesign::Default) << billing::kBillNetField);
    const QStringList values{"diff", "PVALUE", "SVALUE", "Turnover", "Slno"};
    struct Case {
        const char* client;
        QStringList lines;
    };
    // Each line reads contract, status and quantity, then the five values named above. C003 pays
    // 5.00 on a value of 2000.00, so a sale shows 1995.00 and a purchase 2005.00, while the
    // turnover stays 2000.00; C004 shows 2000.00 on both sides. The euro purchase of 90 becomes 90
    // x 91 = 8190.00. C001 carries forward 5 + 10 = 15, written as -15.00 because the closing line
    // stands on the opposite side.
    const Case cases[] = {
        // "Pay": the brokerage on the value's side; "Ignore": the bare value. The euro contract at its factor 91.
        {"C003", {"FUTCOMGOLD05AUG2024|11|-2.00|5.00|0.00|1995.00|2000.00|2.00",
                  "FUTCOMGOLD05AUG2024|11|2.00|5.00|2005.00|0.00|2000.00|2.00",
                  "FUTCURDINREUR26JUL2024|11|1.00|0.00|8190.00|0.00|8190.00|2.00",
                  "FUTCURDINREUR26JUL2024|CF|-1.00|0.00|0.00|8372.00|0.00|3.00"}},
        {"C004", {"FUTCOMGOLD05AUG2024|11|-2.00|5.00|0.00|2000.00|2000.00|2.00",
                  "FUTCOMGOLD05AUG2024|11|2.00|5.00|2000.00|0.00|2000.00|2.00"}},
        // Brought forward first, carried forward last, neither in the turnover.
        {"C001", {"FUTCOMGOLD05AUG2024|BF|5.00|0.00|500.00|0.00|0.00|1.00",
                  "FUTCOMGOLD05AUG2024|11|10.00|320.00|1420.00|0.00|1100.00|2.00",
                  "FUTCOMGOLD05AUG2024|CF|-15.00|0.00|0.00|2396.36|0.00|3.00"}},
        {"C006", {"FUTCOMGOLD05AUG2024|11|1.00|0.00|100.00|0.00|100.00|2.00"}},
    };
    for (const Case& k : cases) EXPECT_EQ(linesOf(r, k.client, values), k.lines) << k.client;
    // The expiry legs and the client without settings are not on the daily bills.
    EXPECT_EQ(clientsOf(r).count("C002"), 0u);
    for (const Row& row : r) EXPECT_FALSE(row.text("Contract").contains("SILVER"));
    // Slno must not fall across the whole result, not merely within a client: 1 marks lines
    // brought forward, 2 the trades and 3 those carried forward.
    for (size_t i = 1; i < r.size(); ++i) EXPECT_LE(r[i - 1].integer("Slno"), r[i].integer("Slno"));
    // The client without a master row prints under its code.
    for (const Row& row : r)
        if (row.text("par_code") == "C006") {
            EXPECT_EQ(row.text("gr"), "20240627C006");
        }
}

TEST_F(Bills, FormatOneCarriesTheMarginOfMg13Alone) {
    const std::vector<Row> r = rows(dayInputs(BillWindow::DailyMtm, BillDesign::Format1));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front().columns().names(),
              billing::BillFields(BillWindow::DailyMtm, BillDesign::Format1) << billing::kBillNetField);
    for (const Row& row : r) {
        const QString code = row.text("par_code");
        // The other clients must carry a zero and not an empty margin, which would show as "-".
        EXPECT_EQ(shown(row, "MG13_Margin"), code == "C001" ? "1234.50" : "0.00") << code.toStdString();
    }
}

// A client's option legs of the day are its option bills': the futures bills of either design list none, the
// option expiring with the futures on their expiry day included.
TEST_F(Bills, TheFuturesBillsOfEitherDesignListNoOptionLeg) {
    // Adds a call option whose security name is put together from the symbol and its expiry, for
    // example "OPTFUTGOLD05AUG2024". The "OPT" in front is what the filter below looks for.
    const auto option = [&](const QString& client, const QString& symbol) {
        addTrade(c, client, symbol, "2", "150",
                 {{"INSTRUMENT_TYPE", "OPTFUT"}, {"SECURITYNAME", "OPTFUT" + symbol + expiryOf(symbol).toString("ddMMMyyyy").toUpper()},
                  {"OPTIONTYPE", "CE"}, {"STRIKEPRICE", "72000"}},
                 false);
    };
    // GOLD expires later, on 5 August, and SILVER on the billing day itself, so the two options
    // cover an ordinary day and an expiry day.
    option("C001", "GOLD");
    option("C003", "SILVER");
    const struct {
        BillWindow window;
        const char* client;
    } cases[] = {{BillWindow::DailyMtm, "C001"}, {BillWindow::All, "C001"}, {BillWindow::Expiry, "C003"},
                 {BillWindow::All, "C003"}};
    for (const BillDesign design : {BillDesign::Default, BillDesign::Format1})
        for (const auto& k : cases) {
            SCOPED_TRACE(QString("design %1 window %2 %3").arg(int(design)).arg(int(k.window)).arg(k.client).toStdString());
            const std::vector<Row> r = rows(dayInputs(k.window, design));
            // The client must have futures lines in this window; otherwise the missing option
            // lines would prove nothing.
            ASSERT_FALSE(linesOf(r, k.client, {}).isEmpty());
            EXPECT_EQ(linesOf(r, k.client, {}).filter("OPT"), QStringList());
        }
}

TEST_F(Bills, ExpirySetKeepsTheBrokerageAsItStandsAndShowsOlderBills) {
    const std::vector<Row> r = rows(dayInputs(BillWindow::Expiry));
    // The brokerage keeps its minus sign here, -2.00, where the daily bills print C003's brokerage
    // as 5.00. The closing purchase has neither a brokerage nor a purchase value, which shows as
    // two dashes.
    EXPECT_EQ(linesOf(r, "C003", {"diff", "PVALUE", "SVALUE"}),
              QStringList({"FUTCOMSILVER27JUN2024|11|-1.00|-2.00|0.00|202.00", "FUTCOMSILVER27JUN2024|11|1.00|-|-|0.00"}));
    for (const Row& row : r) EXPECT_EQ(row.text("optiontype"), row.text("tradestatus"));
    EXPECT_EQ(linesOf(r, "C001", {}).size(), 2);  // the "MTMEDY" bill
    for (const Row& row : r) EXPECT_TRUE(row.text("Contract").contains("SILVER"));
    // C001's older bill is shown in this window but must not be mailed with it, so rows read and
    // clients listed differ on purpose.
    const auto listed = billing::BillMailingList(c.session(), dayInputs(BillWindow::Expiry), false);
    for (const auto& a : listed) EXPECT_NE(a.client, "C001");
}

TEST_F(Bills, AllBillsFlagsEachKindAndConvertsTheCurrency) {
    const std::vector<Row> all = rows(dayInputs(BillWindow::All));
    // Collects the flags seen for each kind of bill, the kind being the first six letters of its
    // number. Comparing whole sets also catches a kind that carries two different flags.
    std::map<QString, std::set<long long>> flags;
    for (const Row& row : all) flags[row.text("billno").left(6)].insert(row.integer("flag"));
    EXPECT_EQ(flags["DLYMTM"], std::set<long long>{1});
    EXPECT_EQ(flags["DLYEXP"], std::set<long long>{2});
    EXPECT_EQ(flags["MTMEDY"], std::set<long long>{2});
    EXPECT_EQ(linesOf(all, "C003", {"PVALUE", "Turnover"}).filter("DINREUR26JUL2024|11"),
              QStringList{"FUTCURDINREUR26JUL2024|11|1.00|8190.00|8190.00"});
    BillInputs expiry = dayInputs(BillWindow::All);
    // Narrowed to expiry bills, the rows carry flag 1 and not the 2 they have among all bills, so
    // the flag depends on the selection and not just on the bill.
    expiry.kind = BillKind::Expiry;
    for (const Row& row : rows(expiry)) EXPECT_EQ(row.integer("flag"), 1);
    BillInputs format1 = dayInputs(BillWindow::All, BillDesign::Format1);
    const std::vector<Row> f1 = rows(format1);
    ASSERT_FALSE(f1.empty());
    EXPECT_EQ(f1.front().columns().names().front(), "flag");
    // The same euro purchase that "Default" shows as 8190.00 stands here at 90.00, before the
    // factor of 91.
    EXPECT_EQ(linesOf(f1, "C003", {"PVALUE"}).filter("DINREUR26JUL2024|11"), QStringList{"FUTCURDINREUR26JUL2024|11|1.00|90.00"});
}

// The firm's and the client's addresses as each data set carries them: "Default" joins two lines in a field
// (ADD1 the firm's first two, Address its last two), "Format-I" and the expiry bill keep each line apart.
TEST_F(Bills, EachDataSetCarriesTheWholeAddress) {
    c.db().exec("UPDATE " + c.table("PARA") + " SET ADD1 = 'F1', ADD2 = 'F2', ADD3 = 'F3', ADD4 = 'F4'");
    c.db().exec("UPDATE " + c.table("PARTYMST") +
                " SET PAR_ADD1 = 'C1', PAR_ADD2 = 'C2', PAR_ADD3 = 'C3', PAR_ADD4 = 'C4' WHERE PAR_CODE = 'C003'");
    struct Case {
        BillWindow window;
        BillDesign design;
        QStringList fields;
        QString values;
    };
    const QStringList joined{"ADD1", "Address", "CL_ADD1", "cl_address"};
    const QStringList apart{"add1", "add2", "add3", "add4", "par_add1", "par_add2", "par_add3", "par_add4"};
    const Case cases[] = {
        {BillWindow::DailyMtm, BillDesign::Default, joined, "F1 F2|F3 F4|C1 C2|C3 C4"},
        {BillWindow::All, BillDesign::Default, joined, "F1 F2|F3 F4|C1 C2|C3 C4"},
        {BillWindow::DailyMtm, BillDesign::Format1, apart, "F1|F2|F3|F4|C1|C2|C3|C4"},
        {BillWindow::Expiry, BillDesign::Default, apart, "F1|F2|F3|F4|C1|C2|C3|C4"},
    };
    for (const Case& k : cases) {
        // A set that ends with exactly the expected entry proves both that C003 has rows and that
        // each of them carries the same address.
        std::set<QString> seen;
        for (const Row& r : rows(dayInputs(k.window, k.design))) {
            if (r.text("par_code") != "C003") continue;
            QStringList values;
            for (const QString& f : k.fields) values << r.text(f);
            seen.insert(values.join("|"));
        }
        EXPECT_EQ(seen, std::set<QString>{k.values}) << static_cast<int>(k.window) << static_cast<int>(k.design);
    }
}

TEST_F(Bills, ClientRangeWithoutItsLastCodeSelectsNothing) {
    BillInputs in = dayInputs(BillWindow::DailyMtm);
    in.firstClient = "C001";
    // A first code without a last one is no open-ended range: nothing is selected.
    EXPECT_TRUE(rows(in).empty());
    in.lastClient = "C003";
    // Both ends belong to the range. C002 lies between them but has no lines on the daily bills.
    EXPECT_EQ(clientsOf(rows(in)), (std::set<QString>{"C001", "C003"}));
}

// The clients mailed, or exported to the folder, one a bill of the first date: of the window's bills, narrowed by the
// branch and the client range. C008's only bill of the day is an option bill, which All Bills mails.
TEST_F(Bills, TheMailingListTakesTheWindowsBillsOfTheBranchAndClientRange) {
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET BRANCHIND = 'BR1' WHERE PAR_CODE IN ('C001', 'C003')");
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C008"}, {"PAR_NAME", "Client C008"}, {"EMAILNO", "eight@client.in"}});
    insertRow(c, "COBILL", {{"BDATE", kDay}, {"BILLDATE", kPostDay}, {"CLIENTID", "C008"}, {"EXCHANGE", kExchange},
                            {"BILLNO", "OPTDLY/C008-2706"}, {"NETAMT", "-10"}});
    // An empty branch or range does not narrow the list. The first case lists "C/5" ahead of C001
    // because "/" sorts before the digits, and the third joins branch and range, which leaves C003
    // alone.
    const struct {
        BillWindow window;
        const char *branch, *first, *last, *clients;
    } cases[] = {
        {BillWindow::DailyMtm, "", "", "", "C/5,C001,C003"},
        {BillWindow::DailyMtm, "BR1", "", "", "C001,C003"},
        {BillWindow::DailyMtm, "BR1", "C002", "C009", "C003"},
        {BillWindow::Expiry, "", "", "", "C003"},
        {BillWindow::Expiry, "", "C004", "C009", ""},
        {BillWindow::All, "", "C004", "C009", "C008"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(QString("window %1 branch %2 from %3").arg(int(k.window)).arg(k.branch, k.first).toStdString());
        BillInputs in = dayInputs(k.window);
        in.branch = k.branch;
        in.firstClient = k.first;
        in.lastClient = k.last;
        QStringList listed;
        // With true, the list holds clients that have a mail address. C002, C004, C006 and MCXCM,
        // which the mailing run below reports as having none, are therefore not expected in the
        // daily cases.
        for (const auto& a : billing::BillMailingList(c.session(), in, true)) listed << a.client;
        EXPECT_EQ(listed.join(','), k.clients);
    }
}

// A file that cannot be opened reads as empty, so a search for text in it fails the check instead
// of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Bills, TextExportGoesWhereItsTargetSays) {
    BillInputs in = dayInputs(BillWindow::DailyMtm);
    in.firstClient = in.lastClient = "C003";
    QTemporaryDir batch;
    const QString whole = batch.filePath("any name.txt");
    struct Case {
        QString target;
        bool batch;
        QString path;
    };
    // An empty target means the common report text. Otherwise the flag decides how the target is
    // read: false takes it as a client code and builds a file name in the program folder, true
    // takes it as the complete path, blanks included.
    const Case cases[] = {{"", true, reportTextPath()},
                          {"C003", false, QDir(programFolder()).filePath("Bill_C003.txt")},
                          {whole, true, whole}};
    for (const Case& k : cases) {
        EXPECT_EQ(billing::comtm_Export(c.session(), in, k.target, k.batch), k.path);
        EXPECT_TRUE(fileBytes(k.path).contains("Client C003")) << k.path.toStdString();
    }
    // The slash in this code would split the path, so it cannot become part of a file name and the
    // export throws.
    EXPECT_THROW(billing::comtm_Export(c.session(), in, "C/5", false), std::runtime_error);
    BillInputs expiry = dayInputs(BillWindow::Expiry);
    // The expiry window has a file name of its own, so a client's daily and expiry exports do not
    // overwrite each other.
    EXPECT_EQ(billing::comtm_Export(c.session(), expiry, "C003", false),
              QDir(programFolder()).filePath("ExpBill_C003.txt"));
}

TEST_F(Bills, ReportTextGivesEachBillItsOwnPages) {
    BillInputs in = dayInputs(BillWindow::DailyMtm);
    in.firstClient = "C003";
    in.lastClient = "C004";
    // Two clients are exported together, because the page break between one bill and the next is
    // what the reference file has to show.
    billing::comtm_Export(c.session(), in, "", false);
    expectMatchesReference(fileBytes(reportTextPath()), "billing/fixtures/daily_bills.txt");
}

// A line's brokerage of crores prints whole: 5,000 GOLD of multiplier 100 at 72,500 at 0.05 % is 1,81,25,000.00.
TEST_F(Bills, ABrokerageOfCroresOnALinePrintsWhole) {
    // The amount is stored negative, as in the tables, and the 75 paise show that the places after
    // the point survive along with the eight digits before it.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_BROK = -18125000.75 WHERE CLIENTCODE = 'C003'");
    for (const BillDesign design : {BillDesign::Default, BillDesign::Format1}) {
        BillInputs in = dayInputs(BillWindow::DailyMtm, design);
        // The range holds C003 alone, so the first page of the document is its bill.
        in.firstClient = in.lastClient = "C003";
        const report::Document d = report::paginate(billing::showmbills(c.session(), in));
        ASSERT_GT(d.pageCount(), 0);
        const QStringList page = report::pageLines(d, 0);
        EXPECT_FALSE(page.join('\n').contains('*')) << page.join('\n').toStdString();
        EXPECT_FALSE(page.filter("18125000.75").isEmpty()) << page.join('\n').toStdString();
    }
}

// Each bill window with each design it offers.
const struct {
    BillWindow window;
    BillDesign design;
} kEveryWindowAndDesign[] = {{BillWindow::DailyMtm, BillDesign::Default}, {BillWindow::DailyMtm, BillDesign::Format1},
                             {BillWindow::Expiry, BillDesign::Default},   {BillWindow::All, BillDesign::Default},
                             {BillWindow::All, BillDesign::Format1}};

// Every window prints in either design, its service tax on transaction charges the bill's own (C003's 1.23).
TEST_F(Bills, EveryDesignPrintsTheServiceTaxOnTransactionCharges) {
    c.db().exec("UPDATE " + c.table("COBILL") + " SET STAX_TURN = 1.23 WHERE CLIENTID = 'C003'");
    for (const auto& k : kEveryWindowAndDesign) {
        // Names the failing pair in one number: the window in the tens and the design in the
        // units.
        SCOPED_TRACE(int(k.window) * 10 + int(k.design));
        BillInputs in = dayInputs(k.window, k.design);
        in.firstClient = in.lastClient = "C003";
        const QByteArray text = fileBytes(billing::comtm_Export(c.session(), in, "", false));
        const QList<QByteArray> lines = text.split('\n');
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [](const QByteArray& l) { return l.contains("Service Tax on Trxn. Charges"); });
        // Must stop the test when the line is missing, since the next check reads through the
        // iterator.
        ASSERT_NE(line, lines.end());
        // The blank before the figure matters: without it an amount such as 11.23 would pass as
        // well.
        EXPECT_TRUE(line->trimmed().endsWith(" 1.23")) << line->toStdString();
    }
}

TEST_F(Bills, FolderExportWritesOnePdfAClientAndNamesTheCodeThatCannotBeAFile) {
    QTemporaryDir folder;
    const BillInputs in = dayInputs(BillWindow::DailyMtm);
    const billing::BillRun run = billing::ExportBillsToFolder(c.session(), in, folder.path());
    // The files are named by day and client, and entryList returns them sorted by name. C/5 has a
    // bill and an address but no file, and is reported instead.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList({"DailyBill_27062024_C001.PDF", "DailyBill_27062024_C003.PDF"}));
    EXPECT_EQ(run.failed, QStringList{"C/5 (code cannot name a file)"});
    EXPECT_EQ(run.message, "2 exported; not done: C/5 (code cannot name a file)");
    EXPECT_TRUE(fileBytes(folder.filePath("DailyBill_27062024_C001.PDF")).startsWith("%PDF"));

    // A refusal comes back in the run's result and is not thrown. A missing path has its own text;
    // for a folder that does not exist the test asks just that there is a refusal.
    EXPECT_EQ(billing::ExportBillsToFolder(c.session(), in, "").refusal->text, "Export Path is Missing");
    EXPECT_TRUE(billing::ExportBillsToFolder(c.session(), in, folder.filePath("missing")).refusal.has_value());

    // A client billed without a mail address, and a day without bills: nothing written, and no success said.
    QTemporaryDir empty;
    // C002 has a bill on the day but no mail address, while the other inputs name a day without
    // bills. Both ways of finding nobody end in the same message and a count of zero.
    BillInputs noMail = in;
    noMail.firstClient = noMail.lastClient = "C002";
    BillInputs noBill = in;
    noBill.from = noBill.to = kPrevDay;
    for (const BillInputs& none : {noMail, noBill}) {
        const billing::BillRun nothing = billing::ExportBillsToFolder(c.session(), none, empty.path());
        EXPECT_EQ(nothing.message, "No bill of a client with a mail address found: no file was written.");
        EXPECT_EQ(nothing.done, 0);
        EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty());
    }
}

// A mail client that refuses one address.
class RefusingPort : public MailPort {
public:
    RefusingPort(QString folder, QString refused) : spool_(std::move(folder)), refused_(std::move(refused)) {}
    // Refuses by exact address and hands the rest to the spool port. The reason given here comes
    // back in the run's list of failures, in brackets after the client's code.
    MailResult handOver(const MailItem& item) override {
        if (item.address == refused_) return {false, "mail client not running"};
        return spool_.handOver(item);
    }

private:
    SpoolMailPort spool_;
    QString refused_;
};

TEST_F(Bills, MailSaysWhichClientsGotNoMail) {
    QTemporaryDir spool;
    RefusingPort port(spool.path(), "three@client.in");
    BillInputs in = dayInputs(BillWindow::DailyMtm);
    const billing::BillRun run = billing::MailBills(c.session(), in, port);
    // The spool is read before the later runs in this test add mails to the same folder.
    const auto mails = SpoolMailPort::read(spool.path());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].address, "one@client.in");
    EXPECT_EQ(mails[0].subject, "Daily MTM Bill of MCX Segment-C001");
    EXPECT_TRUE(fileBytes(mails[0].attachment).contains("Client One"));
    EXPECT_EQ(run.done, 1);
    // Unlike the folder export, the mail run names the clients without an address. One refused
    // client does not end the run: C004, C006 and MCXCM come after C003 and are still dealt with.
    EXPECT_EQ(run.failed, QStringList({"C/5 (code cannot name a file)", "C002 (no mail address)", "C003 (mail client not running)",
                                       "C004 (no mail address)", "C006 (no mail address)", "MCXCM (no mail address)"}));
    // The last client is the last one the run came to, here one that got no mail.
    EXPECT_EQ(run.lastClient, "MCXCM");

    in.firstClient = in.lastClient = "C001";
    // The success text appears when nobody was left out; with no bill on the day the run says so
    // instead.
    EXPECT_EQ(billing::MailBills(c.session(), in, port).message, "MTM Bills Emailed to Clients Successfully");
    in.from = in.to = kPrevDay;
    EXPECT_EQ(billing::MailBills(c.session(), in, port).message, "No bill found to mail");
}

TEST_F(Bills, EachMailedFileIsTheClientsOwnExport) {
    QTemporaryDir spool;
    SpoolMailPort port(spool.path());
    BillInputs in = dayInputs(BillWindow::DailyMtm);
    in.firstClient = "C001";
    in.lastClient = "C003";
    billing::MailBills(c.session(), in, port);
    const auto mails = SpoolMailPort::read(spool.path());
    // C002 lies inside the range but has no address, so C001 and C003 are the two mails, in that
    // order, and the second one is compared below.
    ASSERT_EQ(mails.size(), 2);
    BillInputs one = in;
    one.firstClient = one.lastClient = "C003";
    // The attachment must match byte for byte what an export for this client alone writes, so
    // nothing of C001's bill may slip into it.
    EXPECT_EQ(fileBytes(mails[1].attachment), fileBytes(billing::comtm_Export(c.session(), one, "C003", false)));
}

// Every design's "Net Amount" is what its bill posted to the ledger: also for C003's euro contract, whose lines
// show the values before its currency factor, and under All Bills, where a client's day holds two bills.
TEST_F(Bills, EachBillPrintsTheNetAmountItPosted) {
    for (const auto& k : kEveryWindowAndDesign) {
        SCOPED_TRACE(int(k.window) * 10 + int(k.design));
        const report::Report r = billing::showmbills(c.session(), dayInputs(k.window, k.design));
        const report::ReportTable& t = r.table;
        ASSERT_GT(t.rowCount(), 0);
        // Both maps are keyed by bill number, so that a client with two bills on the day is
        // compared bill by bill. The net amount stands on each line of a bill, and a later line
        // replaces the entry of an earlier one.
        std::map<QString, QString> printed, posted;
        for (int i = 0; i < t.rowCount(); ++i) {
            const QString billNo = t.row(i).at(t.columnIndex("billno")).toString();
            printed[billNo] = Decimal::fromText(t.row(i).at(t.columnIndex("netamount")).toString()).toText(2);
            // The expected amount is read from the posted bill and not worked out again, so the
            // test holds whatever the charges are.
            posted[billNo] = c.db().scalarText("SELECT NETAMT FROM " + c.table("COBILL") + " WHERE BILLNO = $1", {billNo});
        }
        EXPECT_EQ(printed, posted);
    }
}

// A copied parameter row of the exchange, as start-up briefly holds one, repeats no line of any bill: the latest
// row of each exchange stands for it, here the copy with its own company name.
TEST_F(Bills, ACopiedParameterRowRepeatsNoLine) {
    const struct {
        BillWindow window;
        BillDesign design;
    } cases[] = {{BillWindow::DailyMtm, BillDesign::Default}, {BillWindow::DailyMtm, BillDesign::Format1},
                 {BillWindow::Expiry, BillDesign::Default},   {BillWindow::All, BillDesign::Default}};
    const auto lines = [&](const BillInputs& in) {
        QStringList out;
        // Bill, contract and serial number are enough to show a repeated line, and leave out the
        // company name, which the copied row changes.
        for (const Row& r : rows(in)) out << r.text("billno") + "|" + r.text("Contract") + "|" + r.text("Slno");
        return out;
    };
    std::vector<QStringList> before;
    for (const auto& k : cases) before.push_back(lines(dayInputs(k.window, k.design)));
    // Doubles the parameter rows, with a company name that tells the copy from the first row. A
    // plain join on the exchange would now return each line twice.
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, ADD1, ADD2, ADD3, ADD4, STAMPDUTYNARR)"
                " SELECT EXCHANGE, 'Copy Ltd', ADD1, ADD2, ADD3, ADD4, STAMPDUTYNARR FROM " + c.table("PARA"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(int(cases[i].window) * 10 + int(cases[i].design));
        ASSERT_FALSE(before[i].empty());
        EXPECT_EQ(lines(dayInputs(cases[i].window, cases[i].design)), before[i]);
        // Equal lines alone do not show which of the two rows was used; the name proves it was the
        // copy.
        for (const Row& r : rows(dayInputs(cases[i].window, cases[i].design))) EXPECT_EQ(r.text("company"), "Copy Ltd");
    }
}

// An old company may hold a client's code twice in the master, or its settings twice for an exchange: every bill
// still prints each line once.
TEST_F(Bills, AClientStoredTwiceRepeatsNoLine) {
    const BillInputs inputs[] = {dayInputs(BillWindow::DailyMtm, BillDesign::Default),
                                 dayInputs(BillWindow::DailyMtm, BillDesign::Format1),
                                 dayInputs(BillWindow::Expiry, BillDesign::Default),
                                 dayInputs(BillWindow::All, BillDesign::Default)};
    const auto lines = [&](const BillInputs& in) {
        QStringList out;
        for (const Row& r : rows(in)) out << r.text("billno") + "|" + r.text("Contract") + "|" + r.text("Slno");
        return out;
    };
    // Read before anything is doubled, as the measure for both rounds below.
    std::vector<QStringList> before;
    for (const BillInputs& in : inputs) before.push_back(lines(in));
    // The settings are copied on top of the master's copy.
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Inserting a table into itself gives each row an exact twin. The first round is not
        // undone, so the second one runs with master and settings both doubled.
        c.db().exec("INSERT INTO " + c.table(table) + " SELECT * FROM " + c.table(table));
        for (size_t i = 0; i < std::size(inputs); ++i) {
            ASSERT_FALSE(before[i].empty());
            EXPECT_EQ(lines(inputs[i]), before[i]) << i;
        }
    }
}

// Each bill's "Total" line is the sum of the values printed above it: C007's two purchases of 100.005 print
// 100.01 each.
TEST(BillPrint, EachBillsTotalIsTheSumOfItsPrintedLines) {
    TestCompany c;
    // Builds a day that is ready for posting, because the bill here must come from a real posting
    // run with the trades added below.
    buildPostingDay(c);
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C007"}, {"PAR_NAME", "Client Seven"}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C007"}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                    {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                    {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
    // The prices are chosen so that rounding pulls the two sides apart. Two purchases of 100.005
    // print 100.01 each and add up to 200.02, although the exact sum is 200.01. Two sales of
    // 150.0025 print 150.00 each and add up to 300.00, where the exact sum is 300.005.
    addTrade(c, "C007", "GOLD", "1", "100.005");
    addTrade(c, "C007", "GOLD", "1", "100.005");
    addTrade(c, "C007", "GOLD", "-1", "150.0025");
    addTrade(c, "C007", "GOLD", "-1", "150.0025");
    Answers answers;
    billing::BillPostingRun run(c.session(), dialogsOf(answers));
    // Nothing can be printed unless the posting was committed; the messages shown during the run
    // are given as the reason if it was not.
    ASSERT_TRUE(run.run(requestOf("DLYMTM")).committed) << c.ui().texts().join('|').toStdString();
    BillInputs in = dayInputs(BillWindow::DailyMtm);
    in.firstClient = in.lastClient = "C007";
    const QString text = QString::fromLatin1(billing::BillReporter(in, BillDesign::Default, {})
                                                 .text(billing::ReadBillRows(c.session(), in)));
    Decimal printed[2];
    QStringList totals;
    for (const QString& line : text.split('\n')) {
        // Cuts an amount out of a printed line by position: 16 characters from column 95 for one
        // side and from column 112 for the other, with one character between them. A change in the
        // width of the printed columns has to be followed here.
        const auto amount = [&](int column) { return Decimal::fromText(line.mid(column, 16).trimmed()); };
        if (line.startsWith("FUT")) {
            // The sums are built from the printed texts and not from the rows, since the total has
            // to agree with what a reader can add up. They are not reset after a "Total" line,
            // which is enough for the one bill of C007.
            printed[0] += amount(95);
            printed[1] += amount(112);
        } else if (line.startsWith("Total")) {
            totals << amount(95).toText(2) + "|" + amount(112).toText(2);
            EXPECT_EQ(totals.back(), printed[0].toText(2) + "|" + printed[1].toText(2)) << text.toStdString();
        }
    }
    // Also proves that there was exactly one "Total" line; without it, a text with no such line
    // would pass the loop unchecked.
    EXPECT_EQ(totals, QStringList{"200.02|300.00"});
}

}  // namespace
}  // namespace tarvex::test
