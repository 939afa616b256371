/*
 * Tests what happens before anyone signs in: reading and extending the company list, finding a
 * database account that is accepted, and the startup checks that bring a company's tables up to
 * date and fill the shell. LoginCode is given an account list through AccountFixture, while the
 * checks run on the session of a TestCompany. RecordingView takes the place of the windows and
 * keeps what it was told, so results are read from it, from the session and from the tables.
 * Several tests run the checks twice on one session, because a second start must neither repeat
 * changes nor keep values of the company before.
 */
#include "app/company_list.h"
#include "platform/session.h"
#include "app/shell_view.h"
#include "app/startup.h"
#include "support/test_company.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace tarvex {
namespace {

// Keeps the latest value of each setting, but the exchanges add up until clearExchanges is called.
// Panel numbers index the array directly and must lie between 0 and 4.
struct RecordingView : ShellView {
    QString panels[5];
    QString firmName, firmAddress, notice, exchangeText;
    QStringList exchanges;
    bool supplierVisible = false;
    bool timerStarted = false;
    void setStatusPanel(int panel, const QString& text) override { panels[panel] = text; }
    void setFirmName(const QString& name) override { firmName = name; }
    void setFirmAddress(const QString& address) override { firmAddress = address; }
    void setSupplierVisible(bool visible) override { supplierVisible = visible; }
    void setNotice(const QString& text) override { notice = text; }
    void clearExchanges() override { exchanges.clear(); }
    void addExchanges(const QStringList& list) override { exchanges << list; }
    void setExchangeText(const QString& exchange) override { exchangeText = exchange; }
    void startNoticeTimer() override { timerStarted = true; }
};

// Replaces a file of the same name. Text mode is not used, so line ends reach the disk exactly as
// given, and the file is closed when the function returns, before the caller reads it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

TEST(CompanyList, ReadsFieldsAndDefaultsTheOwner) {
    QTemporaryDir dir;
    // Fields are parted by "|" in the order company, data source, owner. The first line has no
    // owner and gets SYSADM, the second has a field too many, and the third is blank; the last
    // line end does not start a fourth row.
    const auto rows = readCompanyList(writeFile(dir, "DBLIST.DBL", "Alpha Ltd|svc1\r\nBeta|svc2|beta_2425|extra\r\n\r\n"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].company, "Alpha Ltd");
    EXPECT_EQ((*rows)[0].dataSource, "svc1");
    EXPECT_EQ(ownerOf((*rows)[0]), "SYSADM");
    EXPECT_EQ((*rows)[1].dataSource, "svc2");  // data source keeps its case
    EXPECT_EQ(ownerOf((*rows)[1]), "BETA_2425");
    EXPECT_EQ((*rows)[2].company, "");  // a blank line is a row of empty cells
    // An empty file is a list without rows, while a missing file, on the next line, gives no list
    // at all.
    EXPECT_TRUE(readCompanyList(writeFile(dir, "EMPTY.DBL", ""))->empty());
    EXPECT_FALSE(readCompanyList(dir.filePath("MISSING.DBL")));
}

// A list written by hand often ends without a line end: a company added after it gets a line of its own.
TEST(CompanyList, AnAddedCompanyNeverJoinsTheLastLine) {
    QTemporaryDir dir;
    // The last line ends in nothing, in CR LF or in LF alone; writeFile starts the file afresh in
    // every round.
    for (const QByteArray& before : {QByteArray("Alpha Ltd||ALPHA"), QByteArray("Alpha Ltd||ALPHA\r\n"),
                                     QByteArray("Alpha Ltd||ALPHA\n")}) {
        SCOPED_TRACE(before.toStdString());
        const QString path = writeFile(dir, "DBLIST.DBL", before);
        appendCompanyListLine(path, {"Beta Ltd", "", "BETA"});
        const auto rows = readCompanyList(path);
        ASSERT_TRUE(rows);
        // Two rows rule out both mistakes: a joined line would leave one, and a line end too many
        // would leave a blank third.
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ(ownerOf((*rows)[0]), "ALPHA");
        EXPECT_EQ((*rows)[1].company, "Beta Ltd");
        EXPECT_EQ(ownerOf((*rows)[1]), "BETA");
    }
}

// Creations running at once each add their company: none writes the list over another's line.
TEST(CompanyList, CompaniesAddedAtOnceAreAllListed) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "DBLIST.DBL", "Alpha Ltd||ALPHA\r\n");
    constexpr int kCreations = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> creations;
    // The creation's number is captured by value because the loop changes it while threads run;
    // the path may be a reference, since the threads are joined before it goes away.
    for (int c = 0; c < kCreations; ++c)
        creations.emplace_back([&path, c] {
            for (int i = 0; i < kEach; ++i)
                appendCompanyListLine(path, {QString("Firm %1-%2").arg(c).arg(i), "", QString("F%1_%2").arg(c).arg(i)});
        });
    for (std::thread& t : creations) t.join();
    const auto rows = readCompanyList(path);
    ASSERT_TRUE(rows);
    // The owners are gathered in a set because the row count alone would not notice one line lost
    // and another written twice.
    QSet<QString> owners;
    for (const CompanyListRow& row : *rows) owners.insert(row.owner);
    // 4 creations of 25 companies and the one already listed make 101.
    EXPECT_EQ(rows->size(), 1u + kCreations * kEach);
    EXPECT_EQ(owners.size(), 1 + kCreations * kEach);
    EXPECT_TRUE(owners.contains("ALPHA"));
    // The lock file sits beside the list, and the last writer must have removed it.
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

// A creation killed as it took the list's lock, the lock file made but not yet written: the next creation lists its
// company, where it waited on a file naming nobody and refused every creation from then on.
TEST(CompanyList, AWriterKilledAsItTookTheListsLockKeepsNoLaterWriterOut) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "DBLIST.DBL", "Alpha Ltd||ALPHA\r\n");
    // An empty file under the lock's name is what the killed creation leaves behind.
    writeFile(dir, "DBLIST.DBL.lock", "");
    appendCompanyListLine(path, {"Beta Ltd", "", "BETA"});
    const auto rows = readCompanyList(path);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 2u);
}

TEST(CompanyList, AccountAliasesAreExact) {
    EXPECT_EQ(DbUserAlias("USER1"), "SYSADM");
    EXPECT_EQ(DbUserAlias("USER2"), "SYSTEM");
    EXPECT_EQ(DbUserAlias("USER3"), "INTERNAL");
    // The account name is compared with its letter case, and a name that is not known gives empty
    // text and not an error.
    EXPECT_EQ(DbUserAlias("user2"), "");
    EXPECT_EQ(DbUserAlias("USER9"), "");
}

// A session whose account list is given, over the test company's cluster.
struct AccountFixture {
    // Members are built in this order and destroyed in reverse: the directory holds the settings
    // file and the session uses the scripted screen, so both must outlast the session.
    QTemporaryDir dir;
    test::ScriptedUi ui;
    Session session{ui, ProtectedSettings(dir.filePath("settings.conf"))};
    // Stores the passwords of the account list under their keys. The test below shows the second
    // one, PUSER2, in use at attempt 2 with the account SYSTEM.
    AccountFixture(const QString& attempt1, const QString& puser2, const QString& puser21, const QString& tuser2) {
        ProtectedSettings& s = session.settings();
        s.setValue(ProtectedSettings::passwordKey("ATTEMPT1"), attempt1);
        s.setValue(ProtectedSettings::passwordKey("PUSER2"), puser2);
        s.setValue(ProtectedSettings::passwordKey("PUSER21"), puser21);
        s.setValue(ProtectedSettings::passwordKey("TUSER2"), tuser2);
    }
};

TEST(LoginCode, RefusedAccountMovesOnWithoutAMessage) {
    test::TestCompany company;
    const QString good = company.session().dbPassword();
    // Only the second password is right, so the first account must be refused before the
    // connection succeeds.
    AccountFixture f("wrong-1", good, "wrong-3", "wrong-4");
    RecordingView view;
    int attempt = 1;
    // The attempt number is passed by reference and moves on with each refused account: it goes in
    // as 1 and comes back as 2. The owner is given in lower case to show that the session keeps it
    // in upper case.
    EXPECT_EQ(LoginCode(f.session, view, {"Test", company.dataSource(), company.owner().toLower()}, attempt), StartupOutcome::Ready);
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.texts().join("|").toStdString();
    EXPECT_EQ(attempt, 2);
    EXPECT_EQ(f.session.dbuser, "SYSTEM");
    EXPECT_EQ(f.session.dbPassword(), good);
    EXPECT_EQ(f.session.USER, company.owner().toUpper());
    f.session.con3.close();
}

TEST(LoginCode, AllAccountsRefusedEndsTheProgram) {
    test::TestCompany company;
    AccountFixture f("w1", "w2", "w3", "");
    RecordingView view;
    int attempt = 1;
    EXPECT_EQ(LoginCode(f.session, view, {"Test", company.dataSource(), company.owner()}, attempt), StartupOutcome::EndProgram);
    // One message for the whole list: the single refusals stay silent, and only running out of
    // accounts is reported.
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, "Unable to Connect!");
    EXPECT_EQ(f.ui.messages[0].caption, "Validate");
}

TEST(LoginCode, OwnerMustBeAPlainNameOfAnExistingSchema) {
    test::TestCompany company;
    const QString good = company.session().dbPassword();
    // The first owner is not a plain name, the second is one but has no schema. The password is
    // right in both cases, so it is the owner that makes the start fail.
    for (const QString& owner : {QString("x; drop schema public"), QString("NOSUCHCOMPANY")}) {
        AccountFixture f(good, "", "", "");
        RecordingView view;
        int attempt = 1;
        EXPECT_EQ(LoginCode(f.session, view, {"Test", company.dataSource(), owner}, attempt), StartupOutcome::Failed);
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_TRUE(f.ui.messages[0].text.endsWith(" AT LINE NO:6")) << f.ui.messages[0].text.toStdString();
        EXPECT_EQ(f.ui.messages[0].caption, "Error");
        // Unlike a refused account, a bad owner does not move on to the next one, and the outcome
        // is Failed and not EndProgram.
        EXPECT_EQ(attempt, 1);
        f.session.con3.close();
    }
}

TEST(StartupChecks, PreparesTheSchemaAndFillsTheShell) {
    test::TestCompany company("Acme Commodities");
    Session& s = company.session();
    s.con3.exec("UPDATE " + company.table("PARA") + " SET ADD1 = 'Line 1', ADD2 = 'Line 2', ADD4 = 'Mumbai'");
    RecordingView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    EXPECT_EQ(view.panels[1], "F Year : 01-04-2024 To 31-03-2025");
    EXPECT_EQ(view.panels[2], "DB Name : " + s.comdb);
    EXPECT_EQ(view.firmName, "Acme Commodities");
    // Two spaces part the first two lines but three stand before "Mumbai": the place of ADD3,
    // which is not set here, keeps its separator.
    EXPECT_EQ(view.firmAddress, "Line 1  Line 2   Mumbai");
    EXPECT_TRUE(view.supplierVisible);
    EXPECT_TRUE(view.timerStarted);
    EXPECT_EQ(view.exchanges, QStringList({"DGCX", "DG", "VTQ", "CME", "BFX", "NDF", "SGX"}));
    EXPECT_EQ(view.exchangeText, "MCX");
    EXPECT_EQ(s.FinYearFrom, QDate(2024, 4, 1));
    EXPECT_TRUE(s.log1);
    // Comparing two counts checks that every row carries the version, however many exchanges the
    // company has.
    EXPECT_EQ(s.con3.scalar("SELECT count(*) FROM " + company.table("PARA") + " WHERE VERSION = 65").toInt(),
              s.con3.scalar("SELECT count(*) FROM " + company.table("PARA")).toInt());
    for (const char* t : {"SESSION_INFO", "CURRENT_STATUS"})
        EXPECT_TRUE(s.con3.firstRow("SELECT 1 FROM information_schema.tables WHERE table_schema = $1::text AND "
                                    "table_name = lower($2::text)",
                                    {company.owner().toLower(), QString(t)}));

    // MCX and NCDEX came with the company; ICEX and KOTAK are copies of MCX, made once.
    const QString para = company.table("PARA");
    EXPECT_EQ(s.con3.scalarText("SELECT string_agg(EXCHANGE, ',' ORDER BY EXCHANGE) FROM " + para),
              "ICEX,KOTAK,MCX,NCDEX");
    EXPECT_EQ(s.con3.scalarText("SELECT COMPANY FROM " + para + " WHERE EXCHANGE = 'KOTAK'"), "Acme Commodities");
    // A second start finds all four exchanges and adds none, so the count below stays at 4.
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    EXPECT_EQ(s.con3.scalar("SELECT count(*) FROM " + para).toInt(), 4);
}

TEST(StartupChecks, NeverRenamesAnExistingMcxRow) {
    test::TestCompany company;
    Session& s = company.session();
    const QString para = company.table("PARA");
    // A second MCX row and an ICEX row of the company's own, the two things that could mislead the
    // step that makes ICEX from MCX.
    s.con3.exec("INSERT INTO " + para + " (EXCHANGE, COMPANY) VALUES ('MCX', 'Second MCX'), ('ICEX', 'Own ICEX')");
    RecordingView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    // The company's own MCX row and the one inserted make 2; turning one of them into another
    // exchange would leave 1.
    EXPECT_EQ(s.con3.scalar("SELECT count(*) FROM " + para + " WHERE EXCHANGE = 'MCX'").toInt(), 2);
    EXPECT_EQ(s.con3.scalarText("SELECT COMPANY FROM " + para + " WHERE EXCHANGE = 'ICEX'"), "Own ICEX");
}

TEST(StartupChecks, VersionGuard) {
    struct Case {
        const char* version;
        StartupOutcome outcome;
        int versionAfter;
    };
    // The program's version is 65. A company at 66 belongs to a newer program, so the start ends
    // and leaves its version alone; 40 and NULL are both raised to 65.
    for (const Case& c : {Case{"66", StartupOutcome::EndProgram, 66}, Case{"40", StartupOutcome::Ready, 65},
                          Case{"NULL", StartupOutcome::Ready, 65}}) {
        test::TestCompany company;
        Session& s = company.session();
        s.con3.exec("ALTER TABLE " + company.table("PARA") + " ADD COLUMN IF NOT EXISTS VERSION numeric(5)");
        // The version is joined into the statement as text and not bound, so that "NULL" is read
        // as the SQL keyword.
        s.con3.exec("UPDATE " + company.table("PARA") + " SET VERSION = " + c.version);
        RecordingView view;
        EXPECT_EQ(runStartupChecks(s, view), c.outcome) << c.version;
        if (c.outcome == StartupOutcome::EndProgram) {
            ASSERT_EQ(company.ui().messages.size(), 1u);
            EXPECT_EQ(company.ui().messages[0].text, "You are Running Old File,plz Update new Version File!");
            EXPECT_EQ(company.ui().messages[0].caption, "Validate");
            // After the refused start, the stored version is read back over a new connection.
            s.con3 = company.openSecondConnection("reopen");
        }
        EXPECT_EQ(s.con3.scalar("SELECT max(VERSION) FROM " + company.table("PARA")).toInt(), c.versionAfter);
    }
}

// A voucher being saved holds its exchange's settings row; a workstation starting meanwhile does not wait for it.
TEST(StartupChecks, AStartDoesNotWaitForAVoucherBeingSaved) {
    test::TestCompany company;
    Session& s = company.session();
    RecordingView first;
    // The first start brings the version to 65, so the one tested below has no row left to change.
    ASSERT_EQ(runStartupChecks(s, first), StartupOutcome::Ready);
    Db voucher = company.openSecondConnection("voucher");
    Transaction saving(voucher);
    // FOR SHARE lets others read the row but blocks an update of it until the transaction ends.
    voucher.exec("SELECT 1 FROM " + company.table("PARA") + " WHERE EXCHANGE = 'MCX' FOR SHARE");
    // Nothing releases the row while this test runs, so a start that did wait would hang for good;
    // the timeout turns that wait into an error after one second.
    s.con3.exec("SET lock_timeout = '1s'");
    RecordingView view;
    EXPECT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    EXPECT_EQ(s.con3.scalar("SELECT min(VERSION) FROM " + company.table("PARA")).toInt(), 65);
}

TEST(StartupChecks, EmptyCompanyNameIsEmptyTextAndHidesNothing) {
    struct Case {
        const char* company;
        bool supplierVisible;
    };
    // The first two cases differ only in letter case and give different answers, so the name is
    // compared exactly as stored. An empty name hides nothing.
    for (const Case& c : {Case{"WEMOL Traders", false}, Case{"wemol traders", true}, Case{"", true},
                          Case{"VOVA Ltd", false}}) {
        test::TestCompany company;
        Session& s = company.session();
        s.con3.exec("UPDATE " + company.table("PARA") + " SET COMPANY = $1", {QString(c.company)});
        RecordingView view;
        ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready) << c.company;
        EXPECT_EQ(view.supplierVisible, c.supplierVisible) << c.company;
        EXPECT_EQ(s.CompanyName, QString(c.company));
    }
}

TEST(StartupChecks, NoticeShowsTheNewestBillDeletion) {
    test::TestCompany company;
    Session& s = company.session();
    RecordingView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    EXPECT_EQ(view.notice, "");
    const QString cs = company.table("CURRENT_STATUS");
    // The first row has the newest change but does not concern a bill, so it must be passed over.
    // The other two were changed on the same day, and the time decides: 10:42:07 is later than
    // 09:12:00.
    s.con3.exec("INSERT INTO " + cs + " (REMARK, TRADEDATE, USERID, CHNGDATE, CHNGTIME) VALUES "
                "('MCX TRADES', '2024-03-20', 'X', '2024-03-21', '09:00:00'),"
                "('OPTBILL', '2024-03-14', 'ADMIN', '2024-03-15', '10:42:07'),"
                "('MCXBILL', '2024-03-13', 'ADMIN', '2024-03-15', '09:12:00')");
    // Called directly, so the notice is read again without another full start.
    status(s, view);
    EXPECT_EQ(view.notice, "OPTBILL Bill Deleted of: 14-03-2024 by ADMIN on 15-03-2024(10:42:07)");
}

TEST(StartupChecks, ChoosingAnotherCompanyForgetsThePreviousOne) {
    test::TestCompany first("First Firm", test::TestCompany::Layout::BaseTablesOnly);
    test::TestCompany second("Second Firm", test::TestCompany::Layout::BaseTablesOnly);
    Session& s = first.session();
    RecordingView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    // The second company has no financial year and no address, so anything the session shows for
    // them later could only have been left over from the first.
    s.con3.exec("UPDATE " + second.table("PARA") + " SET FINYRFROM = NULL, FINYRTO = NULL, ADD1 = NULL");
    s.con3.exec("UPDATE " + first.table("PARA") + " SET ADD1 = 'Old address'");
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    // Makes sure that the first company's address was really loaded; without it the empty address
    // below would prove nothing.
    EXPECT_EQ(s.CompanyAdd1, "Old address");
    // Changing the owner and running the checks again is the whole change of company; connection
    // and session stay the same.
    s.USER = second.owner();
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    EXPECT_EQ(s.CompanyName, "Second Firm");
    EXPECT_EQ(s.CompanyAdd1, "");
    EXPECT_FALSE(s.FinYearFrom.isValid());
    // The session is given its own company back before both companies are taken down.
    s.USER = first.owner();
}

}  // namespace
}  // namespace tarvex
