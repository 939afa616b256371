/*
 * Runs the net position exports against a small company database and checks the files, mails and
 * messages that come out. The fixture builds the book of trades, then a test either calls an
 * export function with a set of options or presses buttons on a window whose messages a scripted
 * user interface records. Reports land in a fixed report file, a named file, a mail spool or a
 * tree of dated folders, and the tests read them back from there. The fixed report files and the
 * program folder are shared between tests, so leftovers there can change a later result.
 */
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "positions/net_position_book.h"
#include "positions/net_position_export.h"
#include "positions/net_position_window.h"
#include "support/std_text.h"
#include "support/temp_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using positions::DateSelection;
using positions::NetPositionOptions;
using test::TestCompany;

using test::readFile;

// The files under a folder, by their paths relative to it, sorted.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the tests compare this list with whole expected lists,
    // which therefore have to be in sorted order too.
    files.sort();
    return files;
}

// Lets the mail test show that a run left no such file behind. A test that writes one here itself
// has to remove it.
QStringList netPosFilesInProgramFolder() {
    return QDir(programFolder()).entryList({"NetPos_*"}, QDir::Files);
}

class NetPositionExport : public ::testing::Test {
protected:
    void SetUp() override {
        company.session().exchange = "MCX";
        test::makeNetPositionBook(company);
        // Both reports have fixed paths that outlive the fixture. A file left by an earlier test
        // could pass for this test's output, and would break the check that a PDF export writes no
        // text file.
        QFile::remove(reportTextPath());
        QFile::remove(reportPdfPath());
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    // Changes a client already in the party master; for an unknown code the UPDATE touches no row
    // and nothing here reports it. The table name is joined in as text because an SQL placeholder
    // can't stand for a name.
    void setMail(const QString& code, const QString& enabled, const QString& address) {
        company.db().exec("UPDATE " + company.table("PARTYMST") + " SET EMAILENABLED = $1, EMAILNO = $2 WHERE PAR_CODE = $3",
                          {enabled, address, code});
    }

    TestCompany company;
};

// The text export: 60 lines a page, a form feed between pages, the design that the settings choose.
TEST_F(NetPositionExport, EachExportWritesTheDesignTheSettingsChooseIn60LinePages) {
    struct Case {
        const char* name;
        std::function<void(NetPositionOptions&)> set;
        const char* holds;
        const char* lacks;
    };
    // The cases run from the highest precedence to the lowest, and the first two also tick options
    // that rank below them. The first sets symbolwise and Format-I beside With Taxes and must
    // still print With Taxes.
    const std::vector<Case> cases{
        {"With Taxes first, whatever else is ticked",
         [](NetPositionOptions& o) {
             o.chooseDates(DateSelection::DateRangeWithTaxes);
             o.dateFrom = "10-03-2026";
             o.dateTo = "11-03-2026";
             o.symbolwise = o.formatI = true;
         },
         "Net Position With Taxes", "Symbol Wise"},
        {"then Symbolwise", [](NetPositionOptions& o) { o.symbolwise = o.formatI = true; }, "Symbol Wise Net Position",
         "Exposure"},
        {"then Format-I", [](NetPositionOptions& o) { o.formatI = true; }, "Exposure", "Symbol Wise"},
        {"else the plain one", [](NetPositionOptions&) {}, "Client Wise Net Position", "Exposure"},
    };
    for (const Case& c : cases) {
        NetPositionOptions o = test::openingOptions();
        c.set(o);
        const QString path = positions::CONETPOS_EXPORT(s(), o, {}, false);
        EXPECT_EQ(str(path), str(reportTextPath())) << c.name;
        const QByteArray text = readFile(path);
        EXPECT_TRUE(text.contains(c.holds)) << c.name;
        EXPECT_FALSE(text.contains(c.lacks)) << c.name;
        // Form feeds stand between pages and not after the last, since a trailing one would give
        // an empty piece with 0 line ends and fail the check. A piece that begins with a line end
        // loses that one before the count, so it holds 61 in the raw text and 60 as a page.
        for (const QByteArray& page : text.split('\f')) {
            QByteArray body = page;
            if (body.startsWith("\r\n")) body.remove(0, 2);
            EXPECT_EQ(body.count("\r\n"), 60) << c.name;
        }
    }
}

TEST_F(NetPositionExport, TheFileNameAndTheBatchFlagChooseTheFile) {
    QTemporaryDir folder;
    const QString full = folder.filePath("MCX_A001_NetPosition.txt");
    struct Case {
        QString name;
        bool batch;
        QString file;
    };
    // Without a name the batch flag makes no difference. With the flag on, the name is a full path
    // used as it stands; with it off, NetPos_A001 becomes NetPos_A001.txt in the program folder.
    const std::vector<Case> cases{
        {{}, false, reportTextPath()},
        {{}, true, reportTextPath()},
        {full, true, full},
        {"NetPos_A001", false, QDir(programFolder()).filePath("NetPos_A001.txt")},
    };
    for (const Case& c : cases) {
        NetPositionOptions o = test::openingOptions();
        QFile::remove(c.file);
        EXPECT_EQ(str(positions::CONETPOS_EXPORT(s(), o, c.name, c.batch)), str(c.file)) << str(c.name);
        EXPECT_TRUE(readFile(c.file).contains("Alpha Traders")) << str(c.name);
        // Above all NetPos_A001.txt has to go, as the mail test would count it as left behind. The
        // report file can stay because SetUp deletes it.
        if (c.file != reportTextPath()) QFile::remove(c.file);
    }
    NetPositionOptions o = test::openingOptions();
    EXPECT_THROW(positions::CONETPOS_EXPORT(s(), o, "../NetPos_A001", false), std::runtime_error);
    EXPECT_THROW(positions::CONETPOS_EXPORT(s(), o, "sub/NetPos_A001", false), std::runtime_error);
}

TEST_F(NetPositionExport, ExportWritesPdfWhenTickedAndDosPrintAlwaysPrintsReportTxt) {
    conetpos w(s());
    w.Text1->setText("11-03-2026");
    w.Text3->setText("11-03-2026");
    // Check13 turns Command3's export from text to PDF. It stays ticked for the DOS print below,
    // which writes and prints the text report all the same.
    w.Check13->setChecked(true);
    w.Command3->click();
    EXPECT_EQ(str(ui().texts().join("|")), "File Exported");
    EXPECT_TRUE(readFile(reportPdfPath()).startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(reportTextPath()));

    // A print script that leaves what it was given to print beside it.
    const QString script = QDir(programFolder()).filePath("print.sh");
    const QString printed = QDir(programFolder()).filePath("printed.txt");
    QFile::remove(printed);
    {
        // The inner block closes the script before the print starts, so its text is fully written
        // and a Unix system doesn't refuse to run it as a file still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The copy is made under a .tmp name and then renamed within the folder. The wait below
        // looks for printed.txt alone, so it can't catch a half-written copy.
        f.write(("#!/bin/sh\ncp \"$1\" \"" + printed + ".tmp\" && mv \"" + printed + ".tmp\" \"" + printed + "\"\n")
                    .toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ui().clear();
    w.Command2->click();
    // The script may still be running when the click returns. The test looks for its copy every 20
    // ms and gives up after 10 seconds, so a print that never starts can't hang the run.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(printed) && waited.elapsed() < 10000) QThread::msleep(20);
    QFile::remove(script);
    EXPECT_TRUE(ui().texts().isEmpty()) << "no message follows";
    EXPECT_TRUE(readFile(reportTextPath()).contains("Client Wise Net Position"));
    EXPECT_EQ(readFile(printed), readFile(reportTextPath()));
    QFile::remove(printed);

    ui().clear();
    w.Check13->setChecked(false);
    w.Text6->setText("NOSUCH");
    w.Command3->click();
    w.Command2->click();
    EXPECT_EQ(str(ui().texts().join("|")), "Invalid Client Code|Invalid Client Code");
}

TEST_F(NetPositionExport, EMailSendsEachMailedClientItsOwnFileAndNamesTheRefused) {
    // A001 can be mailed, B001 has mail on but a bad address, C001 has an address but mail off,
    // and MCXCLR has mail on but no address. A client without an address is no failure: the second
    // run reports success although MCXCLR still has none.
    setMail("A001", "Y", "a@example.com");
    setMail("B001", "Y", "-b@example.com");  // refused by the address check
    setMail("C001", "N", "c@example.com");
    setMail("MCXCLR", "Y", "");
    QTemporaryDir spool;
    // Mails go to the spool folder instead of being sent. The call hands back the port it
    // replaces, which is kept so that the last line can restore it for later tests.
    std::unique_ptr<MailPort> before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
    conetpos w(s());
    w.Text1->setText("11-03-2026");
    w.Text3->setText("11-03-2026");
    w.Command7->click();
    const auto mails = SpoolMailPort::read(spool.path());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(str(mails[0].address + " " + mails[0].subject), "a@example.com Net Position");
    const QByteArray a001 = readFile(mails[0].attachment);
    EXPECT_TRUE(a001.contains("Alpha Traders"));
    EXPECT_FALSE(a001.contains("Beta Metals")) << "each client its own position";
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains("B001")) << str(ui().messages[0].text);
    EXPECT_FALSE(ui().messages[0].text.contains("Successfully"));
    EXPECT_TRUE(netPosFilesInProgramFolder().isEmpty());
    EXPECT_EQ(str(w.Text6->text() + " " + w.Text4->text()), "B001 B001") << "the last client stays";

    ui().clear();
    setMail("B001", "Y", "b@example.com");
    // The first run left B001 in both boxes. Kept there, it would confine the next run to that one
    // client and A001 would get no second mail.
    w.Text6->clear();
    w.Text4->clear();
    w.Command7->click();
    EXPECT_EQ(str(ui().texts().join("|")), "Net Position Report Emailed to Clients Successfully");
    // The spool keeps earlier mails: one from the first run, plus A001 and B001 from the second,
    // make 3.
    EXPECT_EQ(SpoolMailPort::read(spool.path()).size(), 3);
    EXPECT_TRUE(netPosFilesInProgramFolder().isEmpty());

    ui().clear();
    w.Combo1->setCurrentText("All");
    w.Command7->click();
    EXPECT_EQ(str(ui().texts().join("|")), "No Client Found!");
    setDefaultMailPort(std::move(before));
}

TEST_F(NetPositionExport, FolderExportRefusesAMissingPathAndFindsNoClientUnderAll) {
    QTemporaryDir folder;
    struct Case {
        QString path;
        QString exchange;
        const char* message;
    };
    const std::vector<Case> cases{
        {"", "MCX", "Export Path is Missing"},
        {folder.filePath("nosuch"), "MCX", "Specified Path Does not Exist!"},
        {folder.path(), "All", "No Client Found!"},
    };
    for (const Case& c : cases) {
        NetPositionOptions o = test::openingOptions();
        o.exchange = c.exchange;
        const auto run = positions::ExportNetPositionsToFolder(s(), o, c.path, false);
        ASSERT_TRUE(run.refused()) << c.message;
        EXPECT_EQ(str(run.refusal().text), c.message);
    }
    EXPECT_TRUE(filesUnder(folder.path()).isEmpty());
}

TEST_F(NetPositionExport, FolderExportWritesOneFilePerClientAndTradeDate) {
    struct Case {
        const char* name;
        DateSelection dates;
        bool clientwiseFolder;
        QStringList files;
    };
    // As on Date reaches back over earlier trade dates: 1 file for 09-03, 3 for 10-03 and 4 for
    // 11-03 make 8, and the range from 10-03 leaves 7. A client has a file just for the dates on
    // which it has a position, so B001 appears on 11-03 alone. The clientwise flag adds a folder
    // named by the code below the date folder.
    const std::vector<Case> cases{
        {"As on Date: every trade date up to it", DateSelection::AsOnDate, false,
         {"09032026/09032026_A001.txt", "10032026/10032026_A001.txt", "10032026/10032026_C001.txt",
          "10032026/10032026_MCXCLR.txt", "11032026/11032026_A001.txt", "11032026/11032026_B001.txt",
          "11032026/11032026_C001.txt", "11032026/11032026_MCXCLR.txt"}},
        {"Date Range with Clientwise Folder", DateSelection::DateRange, true,
         {"10032026/A001/10032026_A001.txt", "10032026/C001/10032026_C001.txt",
          "10032026/MCXCLR/10032026_MCXCLR.txt", "11032026/A001/11032026_A001.txt",
          "11032026/B001/11032026_B001.txt", "11032026/C001/11032026_C001.txt",
          "11032026/MCXCLR/11032026_MCXCLR.txt"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        NetPositionOptions o = test::openingOptions();
        o.chooseDates(c.dates);
        o.dateFrom = c.dates == DateSelection::AsOnDate ? "11-03-2026" : "10-03-2026";
        o.dateTo = c.dates == DateSelection::AsOnDate ? "" : "11-03-2026";
        // The export receives o itself and works through single clients and dates, so this copy
        // from before the run shows whether one of them was left behind in o.
        const NetPositionOptions asSet = o;
        const auto run = positions::ExportNetPositionsToFolder(s(), o, folder.path(), c.clientwiseFolder);
        ASSERT_FALSE(run.refused()) << c.name;
        EXPECT_TRUE(run.value().failed.isEmpty()) << c.name;
        EXPECT_EQ(filesUnder(folder.path()), c.files) << c.name;
        // The settings stay as set, so a second click on them exports every client again.
        EXPECT_EQ(str(o.clientFrom + "|" + o.clientTo + "|" + o.dateFrom + "|" + o.dateTo),
                  str("||" + asSet.dateFrom + "|" + asSet.dateTo))
            << c.name;
        QTemporaryDir again;
        ASSERT_FALSE(positions::ExportNetPositionsToFolder(s(), o, again.path(), c.clientwiseFolder).refused());
        EXPECT_EQ(str(filesUnder(again.path()).join(' ')), str(c.files.join(' '))) << c.name;
        // Each file holds its client as on its own date, with the closing prices of the box.
        const QByteArray early = readFile(QDir(folder.path()).filePath(c.files[c.clientwiseFolder ? 0 : 1]));
        // Index 1 of the first list and index 0 of the second are both A001's file for 10-03. Its
        // position is that of 10-03 but the closing rates are those of 11-03, because the closing
        // rate date comes from the settings and doesn't follow the file's trade date.
        EXPECT_TRUE(early.contains("10-03-2026")) << c.name;
        EXPECT_TRUE(early.contains("Closing Rate Date: 11-03-2026")) << c.name;
        EXPECT_FALSE(early.contains("Gamma Exports")) << c.name;
    }
}

// A client whose only legs of a date have no status, NULL or an empty text, has no position that date and gets
// no file, as its report leaves those legs out.
TEST_F(NetPositionExport, AClientWithOnlyLegsWithoutAStatusGetsNoFile) {
    // Copies B001's legs of 11-03 to 10-03, where it has none. Adding 9000 keeps the serial
    // numbers apart from the originals, and the CASE gives purchases a NULL status and the other
    // legs an empty one.
    company.db().exec("INSERT INTO " + company.table("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE,"
                      " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE,"
                      " NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS) SELECT 9000 + TRN_SLNO, DATE '2026-03-10', EXCHANGE,"
                      " CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY,"
                      " TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, CASE WHEN TRN_QTY > 0 THEN NULL ELSE '' END FROM " +
                      company.table("COTRNMAST") + " WHERE CLIENTCODE = 'B001' AND TRADE_DATE = DATE '2026-03-11'");
    // With no leg copied, B001 would have no file for 10-03 anyway and the test would prove
    // nothing.
    ASSERT_GT(company.db().scalar("SELECT count(*) FROM " + company.table("COTRNMAST") +
                                  " WHERE CLIENTCODE = 'B001' AND TRADE_DATE = DATE '2026-03-10'").toInt(), 0);
    QTemporaryDir folder;
    NetPositionOptions o = test::openingOptions();
    o.chooseDates(DateSelection::DateRange);
    o.dateFrom = "10-03-2026";
    o.dateTo = "11-03-2026";
    ASSERT_FALSE(positions::ExportNetPositionsToFolder(s(), o, folder.path(), false).refused());
    EXPECT_EQ(str(filesUnder(folder.path()).join(' ')),
              str("10032026/10032026_A001.txt 10032026/10032026_C001.txt 10032026/10032026_MCXCLR.txt"
                  " 11032026/11032026_A001.txt 11032026/11032026_B001.txt 11032026/11032026_C001.txt"
                  " 11032026/11032026_MCXCLR.txt"));
}

// A code that names a path is refused and named; nothing is written outside the export path.
TEST_F(NetPositionExport, FolderExportRefusesACodeThatNamesAPath) {
    company.db().exec("INSERT INTO " + company.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('../X1', 'Escape')");
    company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET CLIENTCODE = '../X1' WHERE CLIENTCODE = 'B001'");
    QTemporaryDir parent;
    // The export folder lies one level below the temporary folder, so a file that climbed out
    // through ../ would still land where the test looks.
    const QString folder = QDir(parent.path()).filePath("export");
    ASSERT_TRUE(QDir().mkpath(folder));
    conetpos w(s());
    w.Text1->setText("11-03-2026");
    w.Text3->setText("11-03-2026");
    w.Text12->setText(folder);
    w.Command9->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains("../X1")) << str(ui().messages[0].text);
    EXPECT_EQ(filesUnder(parent.path()).filter("X1").size(), 0);
    // The refusal stops one client and not the run: As on Date gives 8 files for this book, less
    // the one of the renamed client.
    EXPECT_EQ(filesUnder(folder).size(), 7);
}

// One statement per trade date split per client gives the files that one run per client gives.
TEST_F(NetPositionExport, TheSplitRunEqualsOneRunPerClient) {
    const std::vector<std::pair<const char*, std::function<void(NetPositionOptions&)>>> settings{
        {"opening", [](NetPositionOptions&) {}},
        {"Format-I with the financial balance and the exchange",
         [](NetPositionOptions& o) { o.formatI = o.showFinancialBal = o.showExchange = true; }},
        {"Userid Wise, symbolwise, page break",
         [](NetPositionOptions& o) { o.useridWise = o.symbolwise = o.clientwisePageBreak = true; }},
        {"Date Range with 1st BF", [](NetPositionOptions& o) {
             o.chooseDates(DateSelection::DateRange);
             o.dateFrom = "10-03-2026";
             o.dateTo = "11-03-2026";
             o.setFirstBf(true);
         }},
    };
    for (const auto& [name, set] : settings) {
        QTemporaryDir split, single;
        NetPositionOptions o = test::openingOptions();
        set(o);
        const NetPositionOptions asSet = o;
        const auto run = positions::ExportNetPositionsToFolder(s(), o, split.path(), false);
        ASSERT_FALSE(run.refused()) << name;
        // The second way takes its dates and clients from netPositionFolderClients under the same
        // settings, so the comparison of file names also fails if that list and the split run
        // disagree about who has a position.
        for (const positions::TradeDateClient& row : positions::netPositionFolderClients(s(), asSet)) {
            NetPositionOptions one = asSet;
            const QString day = row.tradeDate.toString("dd-MM-yyyy");
            one.clientFrom = one.clientTo = row.code;
            // Each pair becomes a run of one client on one day. For A001 on 10-03, dateFrom is
            // 10-03-2026, and dateTo is empty under As on Date but 10-03-2026 in a range, which
            // makes the range a single day.
            one.dateFrom = day;
            one.dateTo = one.dates() == DateSelection::AsOnDate ? QString() : day;
            positions::conet_Export_txt(s(), one, single.path(), false, row.code, day);
        }
        const QStringList files = filesUnder(split.path());
        ASSERT_EQ(files, filesUnder(single.path())) << name;
        for (const QString& f : files)
            EXPECT_EQ(readFile(QDir(split.path()).filePath(f)), readFile(QDir(single.path()).filePath(f)))
                << name << " " << str(f);
    }
}

// The four callers of the batch export of reports, with an open window keeping its own settings.
TEST_F(NetPositionExport, TheBatchCallersSettingsWriteTheirFilesWhileAnOpenWindowKeepsItsOwn) {
    // Client C001 and Format-I are settings that no batch case below asks for. Were the options
    // shared, they would show in the batch files, or the batch settings in this window.
    conetpos open(s());
    open.Text6->setText("C001");
    open.Check16->setChecked(true);
    const NetPositionOptions openBefore = open.options();

    QTemporaryDir folder;
    struct Case {
        const char* name;
        positions::NetPositionSettings set;
        QString file;
        const char* holds;
        const char* lacks;
    };
    // Each function sets a few fields on options that the batch export supplies. The text that
    // must be absent proves the selection: in the third case the range ends at C001, so the
    // clearing account, which sorts after it, stays out.
    const std::vector<Case> cases{
        {"branch-wise, per branch",
         [](NetPositionOptions& o) {
             o.branch = "Branch One";
             o.dateFrom = "11-03-2026";
             o.clientTo = "11-03-2026";
             o.branch = "BR1";
         },
         "NetPosition.txt", "Beta Metals", "Alpha Traders"},
        {"client-wise, per client",
         [](NetPositionOptions& o) {
             o.exchange = "MCX";
             o.dateFrom = o.closPriceDate = "11-03-2026";
             o.clientTo = o.clientFrom = "A001";
         },
         "MCX_A001_NetPosition.txt", "Alpha Traders", "Gamma Exports"},
        {"client-wise, branch-wise part",
         [](NetPositionOptions& o) {
             o.exchange = "MCX";
             o.chooseDates(DateSelection::DateRange);
             o.includeCl = true;
             o.setFirstBf(true);
             o.dateFrom = "10-03-2026";
             o.dateTo = o.closPriceDate = "11-03-2026";
             o.clientTo = "C001";
             o.clientFrom = "A001";
             o.branch = "";
         },
         "MCX__NetPosition.txt", "Gamma Exports", "MCX Clearing"},
        {"group-wise, not MCX groups",
         [](NetPositionOptions& o) {
             o.exchange = "MCX";
             o.dateFrom = o.closPriceDate = "11-03-2026";
             o.group = "G2";
         },
         "MCX_NetPosition.txt", "Beta Metals", "Gamma Exports"},
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(c.file);
        EXPECT_EQ(str(positions::BatchNetPositionExport(s(), c.set, path)), str(path)) << c.name;
        const QByteArray text = readFile(path);
        EXPECT_TRUE(text.contains(c.holds)) << c.name;
        EXPECT_FALSE(text.contains(c.lacks)) << c.name;
    }
    EXPECT_EQ(str(open.Text6->text()), "C001");
    EXPECT_TRUE(open.Check16->isChecked());
    EXPECT_EQ(str(open.options().clientFrom), str(openBefore.clientFrom));
    EXPECT_EQ(open.options().formatI, openBefore.formatI);
}

// The branch-wise part ticks "1st BF", which clears "Include BF/CF" through the interlock.
TEST_F(NetPositionExport, BatchSettingsGoThroughTheInterlocks) {
    NetPositionOptions o = positions::netPositionOpeningOptions(s());
    EXPECT_EQ(str(o.exchange), "MCX");
    EXPECT_EQ(o.dates(), DateSelection::AsOnDate);
    EXPECT_EQ(str(o.dateFrom), str(o.closPriceDate));
    o.chooseDates(DateSelection::DateRange);
    // Include BF/CF has to be set before 1st BF, so that the last line sees a flag being cleared.
    // A flag that was never set would pass too.
    o.setIncludeBfCf(true);
    o.setFirstBf(true);
    EXPECT_FALSE(o.includeBfCf());
}

}  // namespace
}  // namespace tarvex
