/*
 * Tests saving, loading and deleting account heads against a test company's database, through the
 * functions and through the window. A save touches three tables, PARTYMST for the account,
 * PARTYMST_FIXES for a balance per exchange and PARTYTRN for the opening line, and most checks
 * compare these with each other. The fixture logs in a user who may change balances and offers
 * readers for the last two tables. The later tests run two workstations at once, using a table
 * lock, latches and a count of waiting sessions to force the overlap they are about.
 */
#include "accounts/account_heads.h"
#include "accounts/account_heads_window.h"
#include "accounts/client_fin_ledger.h"
#include "accounts/vouchers.h"
#include "masters/account_groups.h"
#include "platform/session.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <map>
#include <thread>

namespace tarvex {
namespace {

using Balances = std::map<QString, QString>;  // exchange -> amount text

// A head complete enough to pass every entry check. The side decides the sign stored later: 5000
// with debit true becomes OPBAL -5000.00 and a ledger line of 5000.00/0.00, while a credit stays
// positive. The shown digest is left unset, and a save without it may change an existing head.
AccountHead fixedDeposit(const QString& code, const QString& exchange, const QString& amount, bool debit) {
    AccountHead h;
    h.code = code;
    h.name = "FIXED DEPOSIT " + code;
    h.mainGroup = "Current Assets";
    h.subGroup = "Bank Accounts";
    h.branch = "HO";
    h.exchange = exchange;
    h.amount = Decimal::fromText(amount);
    h.debit = debit;
    h.commonBank = true;
    h.pan = "AAAPL1234C";
    return h;
}

// The login set here is one whose saves store balances; the tests of a user's right replace it.
// The session's exchange is also the one the window starts on.
class AccountHeads : public ::testing::Test {
protected:
    AccountHeads() {
        s().LoginUserId = "ADMIN";
        s().LoginUserGrade = "00";
        s().exchange = "MCX";
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    Db& db() { return company.db(); }

    // OPBAL per exchange of the account's settings rows.
    Balances fixes(const QString& code) {
        // The map keeps one entry per exchange, so a second settings row for the same exchange
        // would not show here. Tests that must rule that out count the rows as well.
        Balances out;
        for (const Row& r : db().rows("SELECT EXCHANGE, OPBAL FROM " + company.table("PARTYMST_FIXES") +
                                          " WHERE PARTY_CD = $1::text",
                                      {code}))
            out[r.text("EXCHANGE")] = r.decimal("OPBAL").toText(2);
        return out;
    }
    // "debit/credit" of each exchange's opening-balance line.
    Balances openingLines(const QString& code) {
        Balances out;
        for (const Row& r : db().rows("SELECT EXCHANGE, DEBIT, CREDIT FROM " + company.table("PARTYTRN") +
                                          " WHERE PARTY_CD = $1::text AND NARR = 'Op.Balance'",
                                      {code}))
            out[r.text("EXCHANGE")] = r.decimal("DEBIT").toText(2) + "/" + r.decimal("CREDIT").toText(2);
        return out;
    }
    // Counts the rows of every account in the table, not those of one head.
    int count(const QString& table) { return db().scalar("SELECT count(*) FROM " + company.table(table)).toInt(); }
    // Writes an MCX debit that belongs to no voucher. A null narration is stored as null, which
    // SQL comparisons with a text neither match nor exclude.
    void addLedgerLine(const QString& code, const QVariant& narration, const QString& debit) {
        db().exec("INSERT INTO " + company.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, EXCHANGE)"
                  " VALUES ($1::text, DATE '2024-05-02', $2::text, $3::numeric, 0, 'MCX')",
                  {code, narration, debit});
    }

    test::TestCompany company;
};

// The master has no key on the code: an account stored twice is read from its one master row, the first by name,
// whichever copy is stored first: the head and its groups as the windows load them, the client ledger's phone.
TEST_F(AccountHeads, AnAccountStoredTwiceIsReadFromItsOneMasterRow) {
    // "A COPY" sorts before "RENT DEPOSIT" and "Z COPY" after it. The copy is stored second both
    // times, so in the first case a reader that took the earliest stored row would return the
    // wrong one.
    const struct {
        const char* copyName;  // the account's own row is "RENT DEPOSIT"
        bool copyRead;
    } cases[] = {{"A COPY", true}, {"Z COPY", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.copyName);
        Transaction tx(db());  // left uncommitted: each case on the one account
        db().exec("INSERT INTO " + company.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND,"
                  " PHNOS) VALUES ('RD01', 'RENT DEPOSIT', 'Current Assets', 'Deposits', 'HO', '2200')");
        test::storeAccountCopy(company, "RD01", k.copyName,
                               {{"GROUPCODE", "Expenditure"}, {"GROUPLEVEL1", "Rent"}, {"BRANCHIND", "BR2"},
                                {"PHNOS", "9900"}});
        // Picks the value expected from whichever row should be read, so that name, group, branch
        // and phone must all come from the same row and not from a mixture.
        const auto read = [&k](const char* copy, const char* own) { return std::string(k.copyRead ? copy : own); };
        const std::optional<StoredHead> head = LoadAccountHead(s(), "RD01");
        ASSERT_TRUE(head);
        // A missing value turns into "-", which no case expects, so it can't pass for an empty
        // text.
        EXPECT_EQ(head->name.value_or("-").toStdString(), read(k.copyName, "RENT DEPOSIT"));
        EXPECT_EQ(head->mainGroup.value_or("-").toStdString(), read("Expenditure", "Current Assets"));
        EXPECT_EQ(head->branch.toStdString(), read("BR2", "HO"));
        const std::optional<AccountGroups> groups = LoadAccountGroups(s(), "RD01");
        ASSERT_TRUE(groups);
        EXPECT_EQ(groups->name.toStdString(), read(k.copyName, "RENT DEPOSIT"));
        EXPECT_EQ(groups->sub.value_or("-").toStdString(), read("Rent", "Deposits"));
        EXPECT_EQ(ClientContact(s(), "RD01").toStdString(), read("9900", "2200"));
    }
}

TEST_F(AccountHeads, ANewHeadGetsItsAccountSettingsRowsAndOpeningLine) {
    struct Case {
        QString code, exchange, amount;
        bool debit;
        Balances fixes, lines;
    };
    const std::vector<Case> cases{
        {"FD1", "MCX", "5000.00", true, {{"MCX", "-5000.00"}, {"NCDEX", "0.00"}}, {{"MCX", "5000.00/0.00"}}},
        {"FD2", "NCDEX", "1200.50", false, {{"MCX", "0.00"}, {"NCDEX", "1200.50"}}, {{"NCDEX", "0.00/1200.50"}}},
        // Another exchange gets a settings row of its own, so its balance is stored with its ledger line.
        {"FD3", "NMCE", "75", true, {{"MCX", "0.00"}, {"NCDEX", "0.00"}, {"NMCE", "-75.00"}}, {{"NMCE", "75.00/0.00"}}},
        {"FD4", "MCX", "0", true, {{"MCX", "0.00"}, {"NCDEX", "0.00"}}, {{"MCX", "0.00/0.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        ui().clear();
        EXPECT_EQ(SaveAccountHead(s(), fixedDeposit(c.code, c.exchange, c.amount, c.debit)), SaveHeadResult::Created);
        EXPECT_EQ(ui().texts(), QStringList{"Client A/c Successfully Saved"});
        EXPECT_EQ(fixes(c.code), c.fixes);
        EXPECT_EQ(openingLines(c.code), c.lines);
    }
    const Row r = *db().firstRow("SELECT * FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'FD1'");
    EXPECT_EQ(r.text("contract"), "N");
    EXPECT_EQ(r.text("groupcode"), "Current Assets");
    EXPECT_EQ(r.text("grouplevel1"), "Bank Accounts");
    EXPECT_EQ(r.text("commonbank"), "Y");
    EXPECT_EQ(r.text("itaxno"), "AAAPL1234C");
    EXPECT_TRUE(r.isNull("keyperson"));  // an empty box stores null
    // Loading undoes the sign: the stored -75.00 comes back as the amount 75 on the debit side.
    const std::optional<OpeningSide> shown = LoadOpeningSide(s(), "FD3", "NMCE");
    EXPECT_EQ(shown, (OpeningSide{Decimal::fromText("75"), true}));
}

TEST_F(AccountHeads, AChangeRewritesTheFieldsAndTheBalanceOfTheChosenExchange) {
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "MCX", "5000", true)), SaveHeadResult::Created);
    // A creation writes "N" in this column. The odd value shows whether a change leaves alone a
    // column that the head's entries don't cover.
    db().exec("UPDATE " + company.table("PARTYMST") + " SET CONTRACT = 'X'");
    AccountHead changed = fixedDeposit("FD1", "MCX", "250.25", false);
    changed.name = "FD WITH SBI";
    ui().clear();
    EXPECT_EQ(SaveAccountHead(s(), changed), SaveHeadResult::Updated);
    EXPECT_EQ(ui().texts(), QStringList{"Account Successfully Updated"});
    EXPECT_EQ(fixes("FD1"), (Balances{{"MCX", "250.25"}, {"NCDEX", "0.00"}}));
    EXPECT_EQ(openingLines("FD1"), (Balances{{"MCX", "0.00/250.25"}}));
    const Row r = *db().firstRow("SELECT PAR_NAME, CONTRACT FROM " + company.table("PARTYMST"));
    EXPECT_EQ(r.text("PAR_NAME"), "FD WITH SBI");
    EXPECT_EQ(r.text("CONTRACT"), "X");
    EXPECT_EQ(count("PARTYMST"), 1);
}

TEST_F(AccountHeads, SaveChecksItsEntriesInOrderAndRefusesClients) {
    struct Case {
        QString name;
        std::function<void(AccountHead&)> change;
        QString message;
    };
    // The checks run in the order code, description, group, exchange. Three of the cases spoil two
    // entries at once, so the message shows which check came first. A missing code is refused
    // without any message, even with the description missing too.
    const std::vector<Case> cases{
        // Several entries missing: only the first in order is reported.
        {"no description", [](AccountHead& h) { h.name.clear(); h.mainGroup.clear(); },
         "Please  Specify A/c Description"},
        {"no group", [](AccountHead& h) { h.mainGroup.clear(); h.exchange.clear(); }, "Please  Specify Group Code"},
        {"no exchange", [](AccountHead& h) { h.exchange.clear(); }, "Please  Specify A/c Type"},
        {"no code", [](AccountHead& h) { h.code.clear(); h.name.clear(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui().clear();
        AccountHead h = fixedDeposit("FD1", "MCX", "10", true);
        c.change(h);
        EXPECT_EQ(SaveAccountHead(s(), h), SaveHeadResult::Refused);
        // Joining the texts checks their number as well: no message gives an empty text, and a
        // second message would appear after a bar.
        EXPECT_EQ(ui().texts().join('|'), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui().messages[0].caption, "Message");
            EXPECT_EQ(ui().messages[0].icon, MsgIcon::Exclamation);
        }
    }
    // The group "Sundry Debtors/Creditors" is what makes this account a client. Only the master
    // row is stored, so the counts at the end would reveal any settings row or ledger line written
    // by a refused save.
    db().exec("INSERT INTO " + company.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE) VALUES"
              " ('C001', 'CLIENT', 'Sundry Debtors/Creditors')");
    for (const bool saving : {true, false}) {
        ui().clear();
        if (saving) EXPECT_EQ(SaveAccountHead(s(), fixedDeposit("C001", "MCX", "10", true)), SaveHeadResult::Refused);
        else EXPECT_EQ(DeleteAccountHead(s(), "C001"), DeleteHeadResult::Refused);
        EXPECT_EQ(ui().texts(), QStringList{"Client A/c Can't Be Edited or Deleted"});
    }
    EXPECT_EQ(count("PARTYMST"), 1);
    EXPECT_EQ(count("PARTYMST_FIXES"), 0);
    EXPECT_EQ(count("PARTYTRN"), 0);
}

TEST_F(AccountHeads, AStatementFailingMidSaveLeavesNothingWritten) {
    // The exchange code does not fit PARTYMST_FIXES: its row fails after the account and two settings rows.
    EXPECT_THROW(SaveAccountHead(s(), fixedDeposit("FD1", "TOOLONGX", "10", true)), DbError);
    EXPECT_EQ(count("PARTYMST"), 0);
    EXPECT_EQ(count("PARTYMST_FIXES"), 0);
    EXPECT_EQ(count("PARTYTRN"), 0);
    // The success message must not come before the failure: the user would be told of a head that
    // was rolled back.
    EXPECT_TRUE(ui().messages.empty());
}

// Without the right, a save still succeeds and stores the other fields; the balance entered is
// dropped without a word. So the name changes to "RENAMED" while the -5000.00 stays, and a new
// head starts at zero whatever amount it was given.
TEST_F(AccountHeads, OnlyAUserWithTheRightChangesABalance) {
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "MCX", "5000", true)), SaveHeadResult::Created);
    s().LoginUserId = "clerk";
    s().LoginUserGrade = "01";
    AccountHead h = fixedDeposit("FD1", "MCX", "9999", false);
    h.name = "RENAMED";
    EXPECT_EQ(SaveAccountHead(s(), h), SaveHeadResult::Updated);
    EXPECT_EQ(fixes("FD1"), (Balances{{"MCX", "-5000.00"}, {"NCDEX", "0.00"}}));
    EXPECT_EQ(openingLines("FD1"), (Balances{{"MCX", "5000.00/0.00"}}));
    EXPECT_EQ(db().scalarText("SELECT PAR_NAME FROM " + company.table("PARTYMST")), "RENAMED");
    // A new head of a group without the right keeps no balance either.
    EXPECT_EQ(SaveAccountHead(s(), fixedDeposit("FD2", "NCDEX", "10", true)), SaveHeadResult::Created);
    EXPECT_EQ(fixes("FD2"), (Balances{{"MCX", "0.00"}, {"NCDEX", "0.00"}}));

    // The right is given per main group, matched here on its description. The login is "clerk" and
    // the row says "CLERK", so the user ID is compared without regard to case. The same head saved
    // again now stores its 9999 credit.
    db().exec("INSERT INTO " + company.table("OPBALUSERFILE") + " (USERID, GROUPCODE, GROUPDES)"
              " VALUES ('CLERK', '7', 'Current Assets')");
    EXPECT_EQ(SaveAccountHead(s(), h), SaveHeadResult::Updated);
    EXPECT_EQ(fixes("FD1"), (Balances{{"MCX", "9999.00"}, {"NCDEX", "0.00"}}));
    EXPECT_EQ(openingLines("FD1"), (Balances{{"MCX", "0.00/9999.00"}}));
}

TEST_F(AccountHeads, DeleteRefusesLedgerLinesAndAsksAboutAnOpeningBalance) {
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "MCX", "5000", true)), SaveHeadResult::Created);
    // The second save gives FD1 an opening line on NCDEX too, though a zero one, so that the
    // deletion further down has the lines of two exchanges to remove.
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "NCDEX", "0", true)), SaveHeadResult::Updated);
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD2", "MCX", "0", true)), SaveHeadResult::Created);
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD3", "MCX", "0", true)), SaveHeadResult::Created);
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD4", "MCX", "0", true)), SaveHeadResult::Created);
    addLedgerLine("FD2", "BANK CHARGES", "10");
    addLedgerLine("FD3", QString(), "10");  // a line without narration is no opening balance
    // Nor is a line whose narration only begins like one: the deletion removes "Op.Balance" lines alone, and this
    // one would stay behind on an account that is gone.
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD5", "MCX", "0", true)), SaveHeadResult::Created);
    addLedgerLine("FD5", "Op.Bal transferred from FD2", "10");
    // Nor a voucher's line narrated exactly so: removing it would leave the voucher's other side alone.
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD6", "MCX", "0", true)), SaveHeadResult::Created);
    // Both sides of one voucher, tied by control number 77. The line on FD6 differs from a real
    // opening balance only in its voucher type and number, so a check on the narration alone would
    // let it go.
    db().exec("INSERT INTO " + company.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, TRN_TYPE,"
              " CONTROLNO, EXCHANGE) VALUES ('FD6', DATE '2024-05-02', 'Op.Balance', 10, 0, 'V', 77, 'MCX'),"
              " ('BANK9', DATE '2024-05-02', 'FD6', 0, 10, 'V', 77, 'MCX')");
    ui().clear();

    struct Case {
        QString code;
        DeleteHeadResult result;
        QString message, caption;
    };
    const std::vector<Case> refusals{
        {"", DeleteHeadResult::Refused, "A/c Code is Missing", "Validate"},
        {"FD2", DeleteHeadResult::Refused, "Financial Exist for this A/c ", "Error"},
        {"FD3", DeleteHeadResult::Refused, "Financial Exist for this A/c ", "Error"},
        {"FD5", DeleteHeadResult::Refused, "Financial Exist for this A/c ", "Error"},
        {"FD6", DeleteHeadResult::Refused, "Financial Exist for this A/c ", "Error"},
        {"NOSUCH", DeleteHeadResult::Refused, "A/c Code does not exist", "Validate"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.code.toStdString());
        ui().clear();
        EXPECT_EQ(DeleteAccountHead(s(), c.code), c.result);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, c.caption);
    }
    // FD1 to FD6 are all still there: none of the refusals removed an account.
    EXPECT_EQ(count("PARTYMST"), 6);

    ui().clear();
    // Answering No gives Kept, which is distinct from Refused, and both opening lines must survive
    // it.
    ui().answer(false);
    EXPECT_EQ(DeleteAccountHead(s(), "FD1"), DeleteHeadResult::Kept);
    EXPECT_EQ(ui().questions, QStringList{"Opening Bal exist for this Code. Still want to Remove this Code"});
    EXPECT_EQ(openingLines("FD1").size(), 2u);
    ui().answer(true);
    EXPECT_EQ(DeleteAccountHead(s(), "FD1"), DeleteHeadResult::Deleted);
    EXPECT_TRUE(fixes("FD1").empty());
    EXPECT_TRUE(openingLines("FD1").empty());  // every exchange's line

    // A zero opening balance asks nothing.
    ui().clear();
    EXPECT_EQ(DeleteAccountHead(s(), "FD4"), DeleteHeadResult::Deleted);
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(ui().texts(), QStringList{"Client Successfully Deleted"});
    // Of the six heads, FD1 and FD4 are gone.
    EXPECT_EQ(count("PARTYMST"), 4);
}

// A bank payment to C001 out of the head, held for release on NCDEX.
VoucherForm paymentFrom(const QString& bankName) {
    VoucherForm f;
    f.exchange = "NCDEX";
    f.voucherDate = "02-05-2024";
    f.voucherType = "Bank Payment Voucher";
    // The voucher names its bank by account name, not by code, so callers pass the name that
    // fixedDeposit builds, such as "FIXED DEPOSIT FD2".
    f.bankCashName = bankName;
    f.chequeMandatory = false;
    f.bankAcMandatory = false;
    f.lines = {{"C001", "Cheque Paid", "", "", "700", ""}, {}};
    return f;
}

// A head that vouchers waiting for release name, or that is posted to while the delete runs, is kept: its lines
// would otherwise name an account that no longer exists.
TEST_F(AccountHeads, DeleteKeepsAHeadThatUnreleasedVouchersNameOrThatIsPostedToMeanwhile) {
    db().exec("INSERT INTO " + company.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
              " ('C001', 'ASHA TRADERS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors')");
    db().exec("UPDATE " + company.table("PARA") + " SET VOUCHERFLAG = 'Y', DATABLOCKDATE = NULL");
    // A head can be named in either of two columns, as the account of the line or as the bank it
    // is paid from; the first two cases cover one each. A null status is a line still waiting, and
    // "Cancel" one that no longer counts.
    const auto unreleasedLine = [&](const QString& account, const QVariant& bank, const QVariant& status) {
        db().exec("INSERT INTO " + company.table("VOUFILE") +
                      " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, BANKCASHCD, DEBIT, CONTROLNO, STATUS)"
                      " VALUES ('NCDEX', 'BPV', DATE '2024-05-02', 'UnPosted', $1::text, $2::text, 700, 9, $3::text)",
                  {account, bank, status});
    };
    const struct {
        const char* name;
        std::function<void()> before;     // what is stored when the delete starts
        std::function<void()> meanwhile;  // what another workstation commits while the question is shown
        bool kept;
    } cases[] = {
        {"an unreleased line on the head", [&] { unreleasedLine("FD1", "BANK9", {}); }, {}, true},
        {"an unreleased line paid out of the head", [&] { unreleasedLine("C001", "FD1", {}); }, {}, true},
        {"a cancelled unreleased line", [&] { unreleasedLine("FD1", "BANK9", "Cancel"); }, {}, false},
        {"a ledger line posted while asked", {}, [&] { addLedgerLine("FD1", "BANK CHARGES", "10"); }, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        db().exec("DELETE FROM " + company.table("VOUFILE"));
        ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "MCX", "5000", true)), SaveHeadResult::Created);
        if (k.before) k.before();
        ui().clear();
        ui().whileAsking(k.meanwhile);
        // An answer is prepared only where the question is expected. A waiting voucher stored
        // beforehand refuses the deletion before anything is asked, while the cancelled line and
        // the line posted during the question both get as far as asking.
        if (!k.before || !k.kept) ui().answer(true);
        const DeleteHeadResult result = DeleteAccountHead(s(), "FD1");
        // Takes the hook off again, so that the clean-up deletion below, which also asks, does not
        // post the line a second time.
        ui().whileAsking({});
        EXPECT_EQ(result, k.kept ? DeleteHeadResult::Refused : DeleteHeadResult::Deleted);
        EXPECT_EQ(ui().texts(), QStringList{k.kept ? "Financial Exist for this A/c " : "Client Successfully Deleted"});
        EXPECT_EQ(db().scalar("SELECT count(*) FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'FD1'").toInt(),
                  k.kept ? 1 : 0);
        // Only lines other than the opening one are removed. The opening balance stays on a kept
        // head, which is why the clean-up deletion needs a Yes.
        db().exec("DELETE FROM " + company.table("PARTYTRN") + " WHERE PARTY_CD = 'FD1' AND NARR <> 'Op.Balance'");
        // A kept head is now deleted for good, because the next case expects its save to return
        // Created and not Updated.
        if (k.kept) {
            ui().answer(true);
            db().exec("DELETE FROM " + company.table("VOUFILE"));
            ASSERT_EQ(DeleteAccountHead(s(), "FD1"), DeleteHeadResult::Deleted);
        }
    }

    // A voucher another workstation is saving out of the head when the delete starts: the delete waits for it
    // and then keeps the head.
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD2", "MCX", "0", true)), SaveHeadResult::Created);
    std::latch checked(1);
    std::atomic<bool> deleteDone = false;
    SaveVoucherResult saved;
    // Starts at a result the test does not expect, so a deletion that never ran can't pass.
    DeleteHeadResult deleted = DeleteHeadResult::Kept;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, 2, "head", [&](Session& ws, int w) {
            if (w == 1) {
                checked.wait();
                deleted = DeleteAccountHead(ws, "FD2");
                deleteDone = true;
                return;
            }
            // Called when the voucher save asks for confirmation, its account checks being done.
            // It lets the deletion start and answers Yes only after waiting for a session to be
            // held up by a lock, so the deletion really does overlap the save.
            const auto askedToSave = [&] {
                checked.count_down();
                test::untilASessionWaitsForALock(ws, deleteDone);
                return true;
            };
            saved = SaveNewVoucher(ws, paymentFrom("FIXED DEPOSIT FD2"), {askedToSave, [] { return false; }});
        });
    // The stream after the macro is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(saved.outcome, SaveVoucherResult::Saved);
    EXPECT_EQ(deleted, DeleteHeadResult::Refused);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'FD2'").toInt(), 1);
}

// Two workstations saving one new head at once: the second waits for the first and changes the head it wrote,
// never writing the code a second time (every join on the code would count the account twice).
TEST_F(AccountHeads, TwoWorkstationsSavingOneNewHeadAtOnceWriteItOnce) {
    // Both saves run until their settings rows, held up here until both are under way.
    Transaction blocker(db());
    // In PostgreSQL this mode blocks other sessions' writes to the table but not their plain
    // reads. A save can therefore go on until it writes its first settings row and stops there
    // with its transaction open.
    db().exec("LOCK TABLE " + company.table("PARTYMST_FIXES") + " IN EXCLUSIVE MODE");
    std::atomic<int> done = 0;
    // Refused is expected of neither save, so a slot left unwritten fails the comparison.
    std::vector<SaveHeadResult> results(2, SaveHeadResult::Refused);
    std::thread release([&] {
        test::ScriptedUi watchUi;
        Session watch(watchUi, s().settings());
        watch.con3 = company.openSecondConnection(test::uniqueName("watch"));
        const auto waiting = [&] {
            // Drops the statistics read earlier, so that each poll sees the sessions as they are
            // now.
            watch.con3.exec("SELECT pg_stat_clear_snapshot()");
            return watch.con3
                .scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                        " AND wait_event_type = 'Lock'")
                .toInt();
        };
        // Waits until two sessions are held up by locks, wherever each of them stopped. The loop
        // is limited to 400 rounds, about two seconds of pauses, so the test goes on even if that
        // state never comes.
        for (int i = 0; i < 400 && done < 2 && waiting() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        watch.con3.close();
    });
    // The saves need a thread of their own because this one holds the lock they wait for and has
    // to stay free to release it.
    std::thread saves([&] {
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(company, 2, "head", [&](Session& ws, int w) {
                ws.LoginUserId = "ADMIN";
                ws.LoginUserGrade = "00";
                results[w] = SaveAccountHead(ws, fixedDeposit("FD3", "MCX", w == 0 ? "100" : "200", true));
                ++done;
            });
        EXPECT_TRUE(failures.empty()) << failures.front();
    });
    // The order matters. The lock is released only once the watcher has finished, and the saves
    // are joined only after the release: joined before it, they would wait for the lock and this
    // thread for them, without end.
    release.join();
    blocker.commit();
    saves.join();
    // Either workstation may come first, so the results are sorted before comparing. This relies
    // on Created standing before Updated in the enum.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<SaveHeadResult>{SaveHeadResult::Created, SaveHeadResult::Updated}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'FD3'").toInt(), 1);
    // One row each for MCX and NCDEX. The count is needed because the map from fixes would hide a
    // doubled row.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM " + company.table("PARTYMST_FIXES") + " WHERE PARTY_CD = 'FD3'")
                  .toInt(),
              2);
    // Which amount remains depends on who came second, but both tables must show the same save. If
    // the line is "200.00/0.00", the part before the slash gives "200.00" and the settings row
    // must be "-200.00".
    const Balances opening = openingLines("FD3");
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(fixes("FD3").at("MCX"), "-" + opening.at("MCX").section('/', 0, 0));
}

// A head saved on one workstation while another deletes it: the save comes after the deletion whole, never writing
// a settings row or an opening line for the account the deletion has just removed.
TEST_F(AccountHeads, ASaveBesideTheHeadsDeletionLeavesNoRowWithoutItsAccount) {
    // A zero opening balance keeps the deletion from asking, so no answer has to be scripted on
    // the workstation that deletes.
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD4", "MCX", "0", true)), SaveHeadResult::Created);
    // The deletion is held up at the settings rows until the save is under way as well.
    Transaction blocker(db());
    // The deletion stops when it comes to remove the settings rows, with its transaction still
    // open, and this is the moment the save must run into.
    db().exec("LOCK TABLE " + company.table("PARTYMST_FIXES") + " IN EXCLUSIVE MODE");
    // Each thread looks through a connection of its own.
    const auto waitFor = [](Session& on, int sessions) {
        for (int i = 0; i < 400; ++i) {
            on.con3.exec("SELECT pg_stat_clear_snapshot()");
            if (on.con3.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                               " AND wait_event_type = 'Lock'").toInt() >= sessions)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    test::ScriptedUi watchUi;
    Session watch(watchUi, s().settings());
    watch.con3 = company.openSecondConnection(test::uniqueName("watch"));
    std::latch deleting(1);
    std::thread work([&] {
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(company, 2, "head", [&](Session& ws, int w) {
                ws.LoginUserId = "ADMIN";
                ws.LoginUserGrade = "00";
                if (w == 0) {
                    deleting.count_down();
                    DeleteAccountHead(ws, "FD4");
                    return;
                }
                // The latch only says that the deletion is about to start; the wait after it makes
                // sure that it is held up at the lock before the save begins.
                deleting.wait();
                waitFor(ws, 1);
                SaveAccountHead(ws, fixedDeposit("FD4", "MCX", "900", true));
            });
        EXPECT_TRUE(failures.empty()) << failures.front();
    });
    // First the deletion alone must be waiting, then the save with it. Committing any earlier
    // could let the deletion finish before the save had started, and nothing would overlap.
    deleting.wait();
    waitFor(watch, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    waitFor(watch, 2);
    blocker.commit();
    work.join();
    watch.con3.close();
    const auto rows = [&](const QString& table, const QString& column) {
        return db().scalar("SELECT count(*) FROM " + company.table(table) + " WHERE " + column + " = 'FD4'").toInt();
    };
    // Two endings are sound: no account and no rows of it anywhere, or one account whose opening
    // line carries the saved 900. What may not happen is a settings row or ledger line beside a
    // missing account.
    if (rows("PARTYMST", "PAR_CODE") == 0) {
        EXPECT_EQ(rows("PARTYMST_FIXES", "PARTY_CD"), 0);
        EXPECT_EQ(rows("PARTYTRN", "PARTY_CD"), 0);
    } else {
        EXPECT_EQ(rows("PARTYMST", "PAR_CODE"), 1);
        EXPECT_EQ(openingLines("FD4"), (Balances{{"MCX", "900.00/0.00"}}));
    }
}

TEST_F(AccountHeads, TheWindowShowsTheBalanceOfTheExchangeChosenAndTheUsersRight) {
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "MCX", "5000", true)), SaveHeadResult::Created);
    // Gives the head a debit on one exchange and a credit on the other, so that switching the
    // exchange in the window must change both the amount and the side.
    ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "NCDEX", "300", false)), SaveHeadResult::Updated);
    ui().clear();
    acheadmst window(s());
    EXPECT_EQ(window.text("Combo1"), "MCX");
    window.setText("Text1", "FD1");
    window.ShowData();
    EXPECT_EQ(window.text("Text2"), "FIXED DEPOSIT FD1");
    EXPECT_EQ(window.text("Text3"), "Current Assets");
    // The box shows the amount without a sign. The stored -5000.00 appears as 5000.00 with Option1
    // checked for debit; Option2 stands for credit.
    EXPECT_EQ(window.text("text5"), "5000.00");
    EXPECT_TRUE(window.Option1->isChecked());
    // The button is off while a head is shown and comes back when a save empties the window.
    EXPECT_FALSE(window.findChild<QPushButton*>("Command1")->isEnabled());
    window.listBox("Combo1")->setCurrentText("NCDEX");
    EXPECT_EQ(window.text("text5"), "300.00");
    EXPECT_TRUE(window.Option2->isChecked());
    // The window saves for the exchange now chosen, NCDEX, and must leave the MCX balance
    // untouched.
    window.Save();
    EXPECT_EQ(fixes("FD1"), (Balances{{"MCX", "-5000.00"}, {"NCDEX", "300.00"}}));
    EXPECT_TRUE(window.text("Text1").isEmpty());  // emptied after the save
    EXPECT_TRUE(window.findChild<QPushButton*>("Command1")->isEnabled());

    // This user has no row in OPBALUSERFILE, so the window closes the amount and the choice of
    // side.
    s().LoginUserId = "CLERK";
    s().LoginUserGrade = "01";
    window.setText("Text1", "FD1");
    window.ShowData();
    EXPECT_FALSE(window.box("text5")->isEnabled());
    EXPECT_FALSE(window.Frame1->isEnabled());
}

// A head shown before another workstation changed it would put its fields and its opening balance back as shown
// (remarks typed there emptied, a balance set there to 7000 back to 5000, and its ledger line with it): the save
// is refused and writes nothing; shown again, it saves. Another exchange chosen after the show still compares the
// head's own row as it was shown.
TEST_F(AccountHeads, ASaveOverAHeadChangedElsewhereSinceItWasShownIsRefused) {
    for (const bool exchangeChosenAfter : {false, true}) {
        SCOPED_TRACE(exchangeChosenAfter ? "NCDEX chosen after the show" : "as shown");
        // The first pass leaves FD1 behind with the other workstation's balance. All three tables
        // are cleared of it so that the next save creates the head afresh.
        db().exec("DELETE FROM " + company.table("PARTYTRN"));
        db().exec("DELETE FROM " + company.table("PARTYMST_FIXES"));
        db().exec("DELETE FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'FD1'");
        ASSERT_EQ(SaveAccountHead(s(), fixedDeposit("FD1", "MCX", "5000", true)), SaveHeadResult::Created);
        ui().clear();
        acheadmst window(s());
        window.setText("Text1", "FD1");
        window.ShowData();
        if (exchangeChosenAfter) window.listBox("Combo1")->setCurrentText("NCDEX");

        // A second login on its own connection to the same company. It shares the scripted UI, so
        // its success message comes first in the texts checked below.
        Session other(ui(), s().settings());
        other.USER = s().USER;
        other.LoginUserId = "ADMIN";
        other.LoginUserGrade = "00";
        other.con3 = company.openSecondConnection(test::uniqueName("other"));
        AccountHead theirs = fixedDeposit("FD1", "MCX", "7000", true);
        theirs.remarks = "Renewed";
        // The other workstation saves against the head as it stands at this moment, so its change
        // is accepted; the window still holds the older state.
        theirs.shown = ShownHeadDigest(other, "FD1", "MCX");
        ASSERT_EQ(SaveAccountHead(other, theirs), SaveHeadResult::Updated);
        // Taken after the other save, with MCX at -7000.00, to prove that the refused save altered
        // neither balance nor line.
        const Balances stored = fixes("FD1"), lines = openingLines("FD1");

        // A phone number the other workstation did not touch. If it turned up in the master after
        // the refusal, part of the save would have been written.
        window.setText("Text11", "022-555");
        window.Save();
        EXPECT_EQ(ui().texts(), (QStringList{"Account Successfully Updated",
                                             "A/c FD1 was changed on another workstation after it was shown here. Show"
                                             " it again and make the change once more."}));
        EXPECT_EQ(fixes("FD1"), stored);
        EXPECT_EQ(openingLines("FD1"), lines);
        EXPECT_EQ(db().scalarText("SELECT COALESCE(PHNOS, '') FROM " + company.table("PARTYMST") +
                                  " WHERE PAR_CODE = 'FD1'"),
                  "");

        // The refusal left the code in its box, so the head can be shown again directly. The phone
        // number is typed again because showing reloads the fields.
        window.ShowData();
        window.setText("Text11", "022-555");
        window.Save();
        EXPECT_EQ(ui().texts().last(), "Account Successfully Updated");
        EXPECT_EQ(fixes("FD1").at("MCX"), "-7000.00");
        // Both changes must now stand together: the phone number from this window and the remark
        // from the other workstation.
        EXPECT_EQ(db().scalarText("SELECT PHNOS || ' ' || REMARKS FROM " + company.table("PARTYMST") +
                                  " WHERE PAR_CODE = 'FD1'"),
                  "022-555 Renewed");
    }
}

}  // namespace
}  // namespace tarvex
