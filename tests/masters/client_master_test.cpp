#include "masters/account_groups.h"
#include "masters/branches.h"
#include "masters/client_checks.h"
#include "masters/client_load.h"
#include "masters/client_save.h"
#include "masters/user_ids.h"
#include "support/scripted_ui.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;

// The books' side of a save, recorded; a call that begins with failAt fails as the database would.
struct RecordingLedger : ClientLedger {
    QStringList calls;
    QString failAt;

    void openingBalance(Session&, const QString& exchange, const QString& account, const Decimal& amount) override {
        record("openingBalance " + exchange + " " + account + " " + amount.toText(2));
    }
    void accountOpeningCharge(Session&, const QString& code, const QString& branch, const QString& openDate,
                              const QString& exchange, PendingMessages&) override {
        record("charge " + code + " " + branch + " " + openDate + " " + exchange);
    }
    void removeOpeningBalances(Session&, const QStringList& accounts) override {
        record("removeOpeningBalances " + accounts.join(","));
    }
    void record(const QString& call) {
        calls << call;
        if (!failAt.isEmpty() && call.startsWith(failAt)) throw DbError("XX000", "injected failure");
    }
};

class ClientMaster : public ::testing::Test {
protected:
    void SetUp() override {
        s().LoginUserId = "admin";
        s().LoginUserGrade = "00";
        s().MachineIp = "10.0.0.7";
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    QString t(const QString& table) { return company.table(table); }

    // The rows a query returns, each as its fields joined by "|", NULL as "<null>".
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const Row& r : company.db().rows(sql, params)) {
            QStringList fields;
            for (int i = 0; i < r.columnCount(); ++i) fields << (r.isNull(i) ? "<null>" : r.text(i));
            out << fields.join("|");
        }
        return out;
    }
    int count(const QString& table, const QString& where = "true") {
        return company.db().scalar("SELECT count(*) FROM " + t(table) + " WHERE " + where).toInt();
    }
    // Every row of the client's and its companions' codes, in every table a save writes.
    int writtenRows() {
        const QString codes = "('ABC', 'CABC', 'DABC')";
        return count("PARTYMST", "PAR_CODE IN " + codes) + count("PARTYMST_FIXES", "PARTY_CD IN " + codes) +
               count("PARTYMST_PENDING", "PAR_CODE IN " + codes) +
               count("PARTYMST_FIXES_PENDING", "PARTY_CD IN " + codes) + count("CLIENT_LIST", "CODE IN " + codes) +
               count("BANKDETAILS", "CLIENTCODE IN " + codes) + count("PARTYMST_LOG", "PAR_CODE IN " + codes) +
               count("PARTYMST_FIXES_LOG", "PARTY_CD IN " + codes);
    }
    void verificationOn() { company.db().exec("UPDATE " + t("PARAMETERS") + " SET CLIENTVERIFY = 'Y'"); }

    // A new client of MCX as the window prepares it, with its name and a few fields typed.
    ClientForm newClient() {
        ClientForm f = LoadClient(s(), "MCX", "abc").form;
        f.name = "ABC Traders";
        f.add1 = "1 Main Road";
        f.grid.opBal = "-1,500.50";
        f.grid.pan = "ABCPT1234K";
        f.bankDetails = {{"123456", "State Bank", "Fort", "", "", "400002001", "SBIN0000001", "SB"}};
        return f;
    }

    RecordingLedger ledger;
    TestCompany company;
};

TEST_F(ClientMaster, NewCodeGetsTheAccountFixesAndTheCompanionProposals) {
    const LoadedClient loaded = LoadClient(s(), "MCX", " abc ");
    EXPECT_TRUE(loaded.isNew);
    EXPECT_FALSE(loaded.tables.pending());
    const ClientForm& f = loaded.form;
    EXPECT_EQ(f.code, "ABC");
    EXPECT_EQ(f.grid.shortCode, "ABC");
    EXPECT_EQ(f.grid.cashMarginCode, "CABC");
    EXPECT_EQ(f.grid.dailyMarginCode, "DABC");
    EXPECT_EQ(f.grid.brokMethod, "CHARGE");
    EXPECT_EQ(f.grid.staxMethod, "CHARGE");
    EXPECT_EQ(f.grid.brokDecimal, "2");
    EXPECT_EQ(f.grid.intRate, "0");
    EXPECT_EQ(f.grid.intMin, "0");
    EXPECT_EQ(f.grid.introPer, "");
    EXPECT_EQ(f.branch, "HO");
    EXPECT_EQ(f.mainGroup, kClientGroup);
    EXPECT_EQ(f.clientEnabled, "Y");
    EXPECT_EQ(f.country, "INDIA");
    EXPECT_TRUE(f.openDate.isValid());
    EXPECT_EQ(CheckClientValues(s(), f), std::nullopt);

    // Account fixes that say "N" propose no companion; decimals of 1 become 2.
    company.db().exec("UPDATE " + t("ACFIXES") + " SET CMACCOUNT = 'N', DMACCOUNT = 'N', BROKDEC = 1");
    const ClientForm without = LoadClient(s(), "MCX", "XYZ").form;
    EXPECT_EQ(without.grid.cashMarginCode, "");
    EXPECT_EQ(without.grid.dailyMarginCode, "");
    EXPECT_EQ(without.grid.brokDecimal, "2");
}

TEST_F(ClientMaster, CheckClientValuesRefusesInTheWindowsOrderWithItsExactMessages) {
    company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('INTRO', 'Introducer')");
    company.db().exec("INSERT INTO " + t("PARTYMST_PENDING") + " (PAR_CODE, PAR_NAME) VALUES ('PINTRO', 'Pending')");
    const ClientForm valid = LoadClient(s(), "MCX", "ABC").form;
    const struct {
        std::function<void(ClientForm&)> change;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {[](ClientForm& f) { f.clientEnabled = "N"; }, "Reason for Client Disable is Mandatory!"},
        // The reason comes before every grid check.
        {[](ClientForm& f) { f.clientEnabled = "N"; f.grid.opBal = "x"; }, "Reason for Client Disable is Mandatory!"},
        {[](ClientForm& f) { f.clientEnabled = "N"; f.reason = "Dormant"; }, nullptr},
        {[](ClientForm& f) { f.clientEnabled = "Y"; f.reason.clear(); }, nullptr},
        {[](ClientForm& f) { f.grid.opBal = "12a"; }, "Opening Balance must be numeric!"},
        {[](ClientForm& f) { f.grid.opBal = "-1,250.75"; }, nullptr},
        {[](ClientForm& f) { f.grid.opBal = ""; }, nullptr},
        {[](ClientForm& f) { f.grid.brokMethod = ""; }, "Invalid Value for \"Brokerage Method\""},
        {[](ClientForm& f) { f.grid.brokMethod = "Charge"; }, "Invalid Value for \"Brokerage Method\""},
        {[](ClientForm& f) { f.grid.brokMethod = "IGNORE"; }, nullptr},
        {[](ClientForm& f) { f.grid.contractGenerate = ""; }, "Invalid Value for \"Conract Generate\""},
        {[](ClientForm& f) { f.grid.contractGenerate = "y"; }, "Invalid Value for \"Conract Generate\""},
        {[](ClientForm& f) { f.grid.stampDuty = "Y"; }, "Invalid Value for \"Stamp Duty Applied\""},
        {[](ClientForm& f) { f.grid.stampDuty = ""; }, "Invalid Value for \"Stamp Duty Applied\""},
        {[](ClientForm& f) { f.grid.mtmPosting = ""; }, nullptr},
        {[](ClientForm& f) { f.grid.mtmPosting = "C"; }, "Invalid Value for \"Dly. Margin Posting\""},
        // Both values of row 4 wrong: the left one is named.
        {[](ClientForm& f) { f.grid.stampDuty = "X"; f.grid.mtmPosting = "X"; }, "Invalid Value for \"Stamp Duty Applied\""},
        // Rows 1 and 4 wrong: row 1 is named.
        {[](ClientForm& f) { f.grid.opBal = "x"; f.grid.stampDuty = "X"; }, "Opening Balance must be numeric!"},
        {[](ClientForm& f) { f.grid.transactionFee = ""; }, "Invalid Value for \"Transaction Fee Applied\""},
        {[](ClientForm& f) { f.grid.regularMargin = ""; }, "Invalid Value for \"Regular Margin Applied\""},
        {[](ClientForm& f) { f.grid.specialMargin = ""; }, nullptr},
        {[](ClientForm& f) { f.grid.specialMargin = "P"; }, "Invalid Value for \"Stamp Margin Applied\""},
        {[](ClientForm& f) { f.grid.deliveryMargin = ""; }, "Invalid Value for \"Delivery Margin Applied\""},
        {[](ClientForm& f) { f.grid.staxMethod = "CHARGES"; }, "Invalid Value for \"Service Tax Method\""},
        {[](ClientForm& f) { f.grid.introCode = "NOBODY"; }, "Sprcified Introducer Code does not exist!"},
        {[](ClientForm& f) { f.grid.introCode = "INTRO"; }, nullptr},
        {[](ClientForm& f) { f.grid.introCode = "PINTRO"; }, nullptr},
        {[](ClientForm& f) { f.grid.intRate = ""; }, "Interest on Debit Balance Rate % must be numeric!"},
        {[](ClientForm& f) { f.grid.intRate = "18.5"; }, nullptr},
        {[](ClientForm& f) { f.grid.intMin = ""; }, "Interest on Debit Balance Must be numeric"},
        {[](ClientForm& f) { f.grid.introPer = "2a"; }, "Introducer Commission % must be numeric!"},
        {[](ClientForm& f) { f.grid.introPer = "2.5"; }, nullptr},
        {[](ClientForm& f) { f.grid.introBy2 = "NOBODY"; }, "Sprcified 2ND Introducer Code does not exist!"},
        // Cells no check reads pass as typed.
        {[](ClientForm& f) { f.grid.brokDecimal = "x"; f.grid.cstt = "Q"; f.grid.intAmt = "x"; }, nullptr},
    };
    for (const auto& c : cases) {
        ClientForm f = valid;
        c.change(f);
        const ClientRefusal refusal = CheckClientValues(s(), f);
        if (c.message) {
            EXPECT_EQ(refusal, QString(c.message));
        } else {
            EXPECT_EQ(refusal, std::nullopt) << refusal.value_or("").toStdString();
        }
    }
    ClientForm f = valid;
    f.grid.regularMargin = "";
    EXPECT_FALSE(valid_value(s(), f));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, "Invalid Value for \"Regular Margin Applied\"");
    EXPECT_EQ(ui().messages[0].caption, "Validate");
    EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
}

TEST_F(ClientMaster, NewClientWritesItsAccountsSettingsListBankDetailsLedgerAndLog) {
    const ClientSaveOutcome outcome = SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui()));
    ASSERT_EQ(outcome.result, ClientSaveResult::Added) << ui().texts().join("; ").toStdString();
    EXPECT_FALSE(outcome.pending);

    EXPECT_EQ(rows("SELECT PAR_CODE, PAR_NAME, PAR_ADD1, ITAXNO, BRANCHIND, GROUPCODE, LOGIN_USERID, CONTRACT,"
                   " TOTMINBROK, MCX_ACTIVE, BANKACNO1, IFSC FROM " + t("PARTYMST") + " ORDER BY PAR_CODE"),
              (QStringList{"ABC|ABC Traders|1 Main Road|ABCPT1234K|HO|Sundry Debtors/Creditors|ADMIN|N|N|Y|123456|SBIN0000001",
                           "CABC|SM-ABC Traders|1 Main Road|ABCPT1234K|HO|Sundry Debtors/Creditors|ADMIN|N|N|Y|<null>|<null>",
                           "DABC|DM-ABC Traders|1 Main Road|ABCPT1234K|HO|Sundry Debtors/Creditors|ADMIN|N|N|Y|<null>|<null>"}));
    // One settings row per exchange; the opening balance only on the client's MCX row, the short code only on
    // the client's rows.
    EXPECT_EQ(rows("SELECT PARTY_CD, EXCHANGE, OPBAL, SHORTCODE, BROKERAGEMETHOD, STAXMETHOD, CASHMARGINACCOUNTCODE,"
                   " DAILYMARGINACCOUNTCODE, CSTT, INTRATEPER FROM " + t("PARTYMST_FIXES") + " ORDER BY 1, 2"),
              (QStringList{"ABC|MCX|-1500.50|ABC|Charge|Charge|CABC|DABC|Y|0.000000",
                           "ABC|NCDEX|<null>|ABC|Charge|Charge|CABC|DABC|Y|0.000000",
                           "CABC|MCX|<null>|<null>|Charge|Charge|CABC|DABC|Y|0.000000",
                           "CABC|NCDEX|<null>|<null>|Charge|Charge|CABC|DABC|Y|0.000000",
                           "DABC|MCX|<null>|<null>|Charge|Charge|CABC|DABC|Y|0.000000",
                           "DABC|NCDEX|<null>|<null>|Charge|Charge|CABC|DABC|Y|0.000000"}));
    EXPECT_EQ(rows("SELECT CODE, NAME, PANNO, BRANCH FROM " + t("CLIENT_LIST")),
              QStringList{"ABC|ABC Traders|ABCPT1234K|HO"});
    EXPECT_EQ(rows("SELECT CLIENTCODE, BANKACNO, SLNO, MICRNO FROM " + t("BANKDETAILS")),
              QStringList{"ABC|123456|1|400002001"});
    EXPECT_EQ(ledger.calls,
              (QStringList{"openingBalance MCX ABC -1500.50",
                           "charge ABC HO " + newClient().openDate.toString("dd-MM-yyyy") + " MCX"}));
    // The log copies the client alone, every exchange of it, as added.
    EXPECT_EQ(rows("SELECT PAR_CODE, LOGIN_USERID, STATUS, MACHINEIP FROM " + t("PARTYMST_LOG")),
              QStringList{"ABC|ADMIN|ADD|10.0.0.7"});
    EXPECT_EQ(rows("SELECT PARTY_CD, EXCHANGE, STATUS, SHORTCODE, TAX1APPLIED FROM " + t("PARTYMST_FIXES_LOG") +
                   " ORDER BY 2"),
              (QStringList{"ABC|MCX|ADD|ABC|N", "ABC|NCDEX|ADD|ABC|N"}));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(ClientMaster, AnEditWritesTheShownExchangeTheListAndAChangeLog) {
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    ledger.calls.clear();
    LoadedClient loaded = LoadClient(s(), "NCDEX", "ABC");
    ASSERT_FALSE(loaded.isNew);
    ClientForm f = loaded.form;
    EXPECT_EQ(f.grid.brokMethod, "CHARGE");
    EXPECT_EQ(f.grid.pan, "ABCPT1234K");
    ASSERT_EQ(f.bankDetails.size(), 1u);

    f.grid.brokMethod = "PAY";
    f.grid.staxMethod = "IGNORE";
    f.grid.cstt = "";             // "Y" when empty
    f.totMinBrok = "";            // "N" when empty
    f.grid.opBal = "2500";
    f.pinCode = "";
    f.pan = "BOXPT1234K";         // the box wins for the account, the grid for the list
    f.grid.pan = "GRDPT1234K";
    f.branch = "DL";              // the list keeps the branch it was first written with
    f.stampDutyPercent = "0.5";
    f.grid.cashMarginCode = "CNEW";  // only the settings row changes; no account is made
    ASSERT_EQ(SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui())).result, ClientSaveResult::Changed)
        << ui().texts().join("; ").toStdString();

    EXPECT_EQ(rows("SELECT ITAXNO, BRANCHIND, PINCODE, TOTMINBROK, STAMPDUTYPER FROM " + t("PARTYMST") +
                   " WHERE PAR_CODE = 'ABC'"),
              QStringList{"BOXPT1234K|DL|<null>|N|0.500000000"});
    EXPECT_EQ(rows("SELECT EXCHANGE, OPBAL, BROKERAGEMETHOD, STAXMETHOD, CSTT, CASHMARGINACCOUNTCODE FROM " +
                   t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'ABC' ORDER BY 1"),
              (QStringList{"MCX|-1500.50|Charge|Charge|Y|CABC", "NCDEX|2500.00|Pay|Ignore|Y|CNEW"}));
    EXPECT_EQ(rows("SELECT NAME, PANNO, BRANCH FROM " + t("CLIENT_LIST")), QStringList{"ABC Traders|GRDPT1234K|HO"});
    EXPECT_EQ(count("PARTYMST", "PAR_CODE = 'CNEW'"), 0);
    EXPECT_EQ(ledger.calls, QStringList{"openingBalance NCDEX ABC 2500.00"});
    EXPECT_EQ(rows("SELECT STATUS, count(*) FROM " + t("PARTYMST_LOG") + " GROUP BY 1 ORDER BY 1"),
              (QStringList{"ADD|1", "CHANGE|1"}));
    // Every exchange of the account is copied, though only one was shown.
    EXPECT_EQ(rows("SELECT EXCHANGE, BROKERAGEMETHOD FROM " + t("PARTYMST_FIXES_LOG") +
                   " WHERE STATUS = 'CHANGE' ORDER BY 1"),
              (QStringList{"MCX|Charge", "NCDEX|Pay"}));

    // Empty methods (an account outside the clients, which valid_value does not read) keep the stored ones.
    ClientForm raw = LoadClient(s(), "MCX", "ABC").form;
    raw.grid.brokMethod.clear();
    raw.grid.staxMethod.clear();
    {
        Transaction tx(company.db());
        UPD_CLIENT(s(), MainClientTables(), raw, "ABC");
        tx.commit();
    }
    EXPECT_EQ(rows("SELECT BROKERAGEMETHOD, STAXMETHOD FROM " + t("PARTYMST_FIXES") +
                   " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'"),
              QStringList{"Charge|Charge"});

    // An exchange without a settings row gets one on the next save; the others stay as they are.
    company.db().exec("DELETE FROM " + t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'NCDEX'");
    ClientForm again = LoadClient(s(), "NCDEX", "ABC").form;
    EXPECT_EQ(again.grid.brokMethod, "CHARGE");  // the reset's values, not the previous exchange's
    ASSERT_EQ(SaveClientRecord(s(), ledger, again, ClientQuestionsThrough(ui())).result, ClientSaveResult::Changed);
    EXPECT_EQ(count("PARTYMST_FIXES", "PARTY_CD = 'ABC'"), 2);
}

// Opening balances are set only by the administrator and by users given the account's main group: anyone else's
// save keeps the stored one, in the settings row and in the ledger.
TEST_F(ClientMaster, OnlyAUserGivenTheGroupChangesAnOpeningBalance) {
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    const struct {
        const char* grade;
        const char* allowedGroup;  // the user's OPBALUSERFILE row, if any
        bool changes;
    } cases[] = {
        {"01", nullptr, false},
        {"01", "Sundry Expenses", false},
        {"01", "Sundry Debtors/Creditors", true},
        {"00", nullptr, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.grade) + " " + (k.allowedGroup ? k.allowedGroup : "-"));
        company.db().exec("DELETE FROM " + t("OPBALUSERFILE"));
        company.db().exec("UPDATE " + t("PARTYMST_FIXES") + " SET OPBAL = -1500.50 WHERE PARTY_CD = 'ABC'"
                          " AND EXCHANGE = 'MCX'");
        if (k.allowedGroup)
            company.db().exec("INSERT INTO " + t("OPBALUSERFILE") + " (USERID, GROUPCODE, GROUPDES) VALUES ('CLERK', 'G1', $1)",
                              {QString(k.allowedGroup)});
        s().LoginUserId = "clerk";
        s().LoginUserGrade = k.grade;
        ledger.calls.clear();
        ClientForm f = LoadClient(s(), "MCX", "ABC").form;
        f.grid.opBal = "2500";
        ASSERT_EQ(SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui())).result, ClientSaveResult::Changed)
            << ui().texts().join("; ").toStdString();
        EXPECT_EQ(rows("SELECT OPBAL FROM " + t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'"),
                  QStringList{k.changes ? "2500.00" : "-1500.50"});
        EXPECT_EQ(ledger.calls, k.changes ? QStringList{"openingBalance MCX ABC 2500.00"} : QStringList{});
    }

    // Nor by moving the account into a group the user is given: the group it stood in counts as well.
    company.db().exec("DELETE FROM " + t("OPBALUSERFILE"));
    company.db().exec("INSERT INTO " + t("OPBALUSERFILE") + " (USERID, GROUPCODE, GROUPDES) VALUES ('CLERK', 'G1', 'Sundry Expenses')");
    company.db().exec("INSERT INTO " + t("GROUPMAST") + " (GROUPCD, SUBGROUP, GROUPDES) VALUES (15, NULL, 'Sundry Expenses')");
    company.db().exec("UPDATE " + t("PARTYMST_FIXES") + " SET OPBAL = -1500.50 WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'");
    s().LoginUserGrade = "01";
    ledger.calls.clear();
    ClientForm moved = LoadClient(s(), "MCX", "ABC").form;
    moved.mainGroup = "Sundry Expenses";
    moved.grid.opBal = "2500";
    ASSERT_EQ(SaveClientRecord(s(), ledger, moved, ClientQuestionsThrough(ui())).result, ClientSaveResult::Changed)
        << ui().texts().join("; ").toStdString();
    EXPECT_EQ(rows("SELECT OPBAL FROM " + t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'"),
              QStringList{"-1500.50"});
    EXPECT_TRUE(ledger.calls.isEmpty()) << ledger.calls.join(",").toStdString();

    // A new account made by a user without the right starts with none.
    company.db().exec("DELETE FROM " + t("OPBALUSERFILE"));
    s().LoginUserGrade = "01";
    ledger.calls.clear();
    ClientForm f = LoadClient(s(), "MCX", "xyz").form;
    f.name = "XYZ Traders";
    f.grid.opBal = "-1,500.50";
    ASSERT_EQ(SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui())).result, ClientSaveResult::Added)
        << ui().texts().join("; ").toStdString();
    EXPECT_EQ(rows("SELECT EXCHANGE, OPBAL FROM " + t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'XYZ' ORDER BY 1"),
              (QStringList{"MCX|<null>", "NCDEX|<null>"}));
    EXPECT_FALSE(ledger.calls.join(",").contains("openingBalance")) << ledger.calls.join(",").toStdString();
}

TEST_F(ClientMaster, ASaveOfAnAccountAnotherWorkstationChangedSinceItWasShownIsRefused) {
    const struct {
        const char* what;
        bool loadedAsNew;         // the form was loaded before the account was saved at all
        const char* otherChange;  // what the other workstation wrote meanwhile
    } cases[] = {
        {"the other saved the phone", false, "UPDATE {PARTYMST} SET PHNOS = '22 1111' WHERE PAR_CODE = 'ABC'"},
        {"the other changed a setting", false,
         "UPDATE {PARTYMST_FIXES} SET INTRATEPER = 18 WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'"},
        {"the other added the code first", true, ""},
    };
    for (const auto& c : cases) {
        company.db().exec("DELETE FROM " + t("PARTYMST"));
        company.db().exec("DELETE FROM " + t("PARTYMST_FIXES"));
        const ClientForm before = newClient();
        ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result,
                  ClientSaveResult::Added);
        ClientForm f = c.loadedAsNew ? before : LoadClient(s(), "MCX", "ABC").form;
        if (*c.otherChange)
            company.db().exec(QString(c.otherChange)
                                  .replace("{PARTYMST}", t("PARTYMST"))
                                  .replace("{PARTYMST_FIXES}", t("PARTYMST_FIXES")));
        const QStringList stored = rows("SELECT PHNOS, PAR_ADD1, EMAILNO FROM " + t("PARTYMST") +
                                        " WHERE PAR_CODE = 'ABC'") +
                                   rows("SELECT INTRATEPER FROM " + t("PARTYMST_FIXES") +
                                        " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'");
        f.email = "abc@example.com";
        f.add1 = "9 Other Road";
        const ClientSaveOutcome refused = SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui()));
        EXPECT_EQ(refused.result, ClientSaveResult::Refused) << c.what;
        EXPECT_EQ((refused.refusal ? refused.refusal->text : QString()).toStdString(),
                  "Client ABC was changed on another workstation after it was shown here. Show it again and make the"
                  " change once more.")
            << c.what;
        EXPECT_EQ(rows("SELECT PHNOS, PAR_ADD1, EMAILNO FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'") +
                      rows("SELECT INTRATEPER FROM " + t("PARTYMST_FIXES") +
                           " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'"),
                  stored)
            << c.what;

        // Shown again, the change goes through and keeps the other's.
        ClientForm again = LoadClient(s(), "MCX", "ABC").form;
        again.email = "abc@example.com";
        ASSERT_EQ(SaveClientRecord(s(), ledger, again, ClientQuestionsThrough(ui())).result, ClientSaveResult::Changed)
            << c.what;
        EXPECT_EQ(rows("SELECT EMAILNO FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'"),
                  QStringList{"abc@example.com"})
            << c.what;
    }

    // A form that never showed the account (saved before the code's box was left) writes nothing over it.
    ClientForm unshown = newClient();
    unshown.shown = {};
    unshown.email = "other@example.com";
    const ClientSaveOutcome notShown = SaveClientRecord(s(), ledger, unshown, ClientQuestionsThrough(ui()));
    EXPECT_EQ(notShown.result, ClientSaveResult::Refused);
    EXPECT_EQ((notShown.refusal ? notShown.refusal->text : QString()).toStdString(),
              "Client ABC is an account whose details are not shown: show it before saving.");
    EXPECT_EQ(rows("SELECT EMAILNO FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'"), QStringList{"abc@example.com"});

    // One workstation turning to another exchange of the account before saving is no other's change.
    ClientForm f = LoadClient(s(), "MCX", "ABC").form;
    f.exchange = "NCDEX";
    LoadClientSettings(s(), MainClientTables(), f);
    f.grid.intRate = "12";
    EXPECT_EQ(SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui())).result, ClientSaveResult::Changed);
    EXPECT_EQ(rows("SELECT INTRATEPER FROM " + t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'NCDEX'"),
              QStringList{"12.000000"});
}

// Waits until the other workstation's save lingers over its insert into `table`, or has committed (`committed`
// finds its row): up to a minute, since a loaded machine may be slow to start that workstation.
void untilSaveLingersOrCommits(Session& ws, const QString& table, const QString& committed) {
    // This database's sessions alone: other tests' companies have tables of the same names.
    const QString sql = "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database()"
                        " AND wait_event = 'PgSleep' AND strpos(query, $1::text) > 0) OR EXISTS (" + committed + ")";
    for (int i = 0; i < 1200 && !ws.con3.scalar(sql, {table}).toBool(); ++i) QThread::msleep(50);
}

// A branch deleted while a client of it is being saved on another workstation: one of the two waits for the
// other, so no client is left in a branch that is gone.
TEST_F(ClientMaster, ABranchIsNotDeletedUnderAClientBeingSavedInIt) {
    company.db().exec("INSERT INTO " + t("BRANCHMST") + " (CODE, NAME) VALUES ('DL', 'DELHI')");
    // The client's account row stays uncommitted a while.
    company.db().exec("CREATE FUNCTION " + t("linger") +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END $$");
    company.db().exec("CREATE TRIGGER linger AFTER INSERT ON " + t("PARTYMST") + " FOR EACH ROW WHEN (NEW.PAR_CODE = 'ABC')"
                      " EXECUTE FUNCTION " + t("linger") + "()");
    ClientForm f = newClient();
    f.branch = "DL";
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, 2, "branch and client", [&](Session& ws, int w) {
            if (w == 0) {
                SaveClientRecord(ws, ledger, f, ClientQuestionsThrough(ws.ui()));
            } else {
                // Once the save is inside its transaction, lingering over the client's row.
                untilSaveLingersOrCommits(ws, t("PARTYMST"), "SELECT 1 FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'");
                DeleteBranch(ws, "DL");
            }
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(rows("SELECT p.PAR_CODE, b.CODE FROM " + t("PARTYMST") + " p LEFT JOIN " + t("BRANCHMST") +
                   " b ON b.CODE = p.BRANCHIND WHERE p.PAR_CODE = 'ABC'"),
              QStringList{"ABC|DL"});
}

// The same for a sub-group of the client's main group: its deletion waits for the save and then finds the client.
TEST_F(ClientMaster, ASubGroupIsNotDeletedUnderAClientBeingSavedInIt) {
    ASSERT_EQ(AddSubGroup(s(), kClientGroup, "Traders"), AddSubGroupResult::Added);
    company.db().exec("CREATE FUNCTION " + t("linger") +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END $$");
    company.db().exec("CREATE TRIGGER linger AFTER INSERT ON " + t("PARTYMST") + " FOR EACH ROW WHEN (NEW.PAR_CODE = 'ABC')"
                      " EXECUTE FUNCTION " + t("linger") + "()");
    ClientForm f = newClient();
    f.subGroup = "Traders";
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, 2, "sub-group and client", [&](Session& ws, int w) {
            if (w == 0) {
                SaveClientRecord(ws, ledger, f, ClientQuestionsThrough(ws.ui()));
            } else {
                untilSaveLingersOrCommits(ws, t("PARTYMST"), "SELECT 1 FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'");
                DeleteSubGroup(ws, false, kClientGroup, "Traders");
            }
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(rows("SELECT p.PAR_CODE, g.GROUPDES FROM " + t("PARTYMST") + " p LEFT JOIN " + t("GROUPMAST") +
                   " g ON g.GROUPDES = p.GROUPLEVEL1 AND g.SUBGROUP IS NOT NULL WHERE p.PAR_CODE = 'ABC'"),
              QStringList{"ABC|Traders"});
}

// Two workstations giving two new clients of different branches one trading short code: the later save waits for
// the first and is refused, so the trade import never finds two accounts behind one short code.
TEST_F(ClientMaster, TwoWorkstationsGivingOneShortCodeToTwoClientsStoreItOnce) {
    // The first client's settings rows stay uncommitted a while.
    company.db().exec("CREATE FUNCTION " + t("linger") +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END $$");
    company.db().exec("CREATE TRIGGER linger AFTER INSERT ON " + t("PARTYMST_FIXES") +
                      " FOR EACH ROW WHEN (NEW.PARTY_CD = 'ABC') EXECUTE FUNCTION " + t("linger") + "()");
    ClientForm first = newClient();
    first.branch = "B1";
    first.grid.shortCode = "SC1";
    ClientForm second = LoadClient(s(), "MCX", "XYZ").form;
    second.name = "XYZ Traders";
    second.branch = "B2";
    second.grid.shortCode = "SC1";
    ClientSaveOutcome later;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, 2, "short code", [&](Session& ws, int w) {
            RecordingLedger own;
            if (w == 0) {
                SaveClientRecord(ws, own, first, ClientQuestionsThrough(ws.ui()));
                return;
            }
            untilSaveLingersOrCommits(ws, t("PARTYMST_FIXES"),
                                      "SELECT 1 FROM " + t("PARTYMST_FIXES") + " WHERE PARTY_CD = 'ABC'");
            later = SaveClientRecord(ws, own, second, ClientQuestionsThrough(ws.ui()));
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(rows("SELECT DISTINCT PARTY_CD FROM " + t("PARTYMST_FIXES") + " WHERE SHORTCODE = 'SC1'"),
              QStringList{"ABC"});
    EXPECT_EQ(later.result, ClientSaveResult::Refused);
    EXPECT_EQ(later.refusal ? later.refusal->text : QString(), "Trading Short Code SC1 already belongs to ABC on MCX!");
    EXPECT_EQ(count("PARTYMST", "PAR_CODE = 'XYZ'"), 0);
}

TEST_F(ClientMaster, TheClientsOwnCompanionsHoldingItsShortCodeDoNotBlockItsSave) {
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    // Another client whose daily-margin account is DOTHER.
    company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('OTHER', 'Other'),"
                      " ('DOTHER', 'DM-Other')");
    company.db().exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, DAILYMARGINACCOUNTCODE) VALUES"
                      " ('OTHER', 'MCX', 'DOTHER'), ('DOTHER', 'MCX', 'DOTHER')");
    const struct {
        const char* holders;  // the accounts that carry the client's short code ABC beside the client
        ClientSaveResult result;
        const char* message;
    } cases[] = {
        {"CABC", ClientSaveResult::Changed, ""},
        {"CABC,DABC", ClientSaveResult::Changed, ""},
        {"DOTHER", ClientSaveResult::Refused, "Trading Short Code ABC already belongs to DOTHER on MCX!"},
    };
    for (const auto& c : cases) {
        company.db().exec("UPDATE " + t("PARTYMST_FIXES") + " SET SHORTCODE = CASE WHEN PARTY_CD = 'ABC' THEN 'ABC'"
                          " WHEN PARTY_CD = ANY(string_to_array($1::text, ',')) THEN 'ABC' END",
                          {c.holders});
        ui().clear();
        ClientForm f = LoadClient(s(), "MCX", "ABC").form;
        f.add1 = "2 New Road";
        const ClientSaveOutcome saved = SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui()));
        EXPECT_EQ(saved.result, c.result) << c.holders;
        EXPECT_EQ((saved.refusal ? saved.refusal->text : QString()).toStdString(), c.message) << c.holders;
    }
}

TEST_F(ClientMaster, WithVerificationOnTheClientWaitsInThePendingPair) {
    verificationOn();
    const ClientSaveOutcome outcome = SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui()));
    ASSERT_EQ(outcome.result, ClientSaveResult::Added);
    EXPECT_TRUE(outcome.pending);
    EXPECT_EQ(count("PARTYMST"), 0);
    EXPECT_EQ(count("PARTYMST_FIXES"), 0);
    EXPECT_EQ(count("PARTYMST_LOG") + count("PARTYMST_FIXES_LOG"), 0);
    EXPECT_TRUE(ledger.calls.isEmpty());
    EXPECT_EQ(rows("SELECT PAR_CODE, PAR_NAME, LOGIN_USERID, TRF_FLAG FROM " + t("PARTYMST_PENDING") + " ORDER BY 1"),
              (QStringList{"ABC|ABC Traders|ADMIN|<null>", "CABC|SM-ABC Traders|ADMIN|<null>",
                           "DABC|DM-ABC Traders|ADMIN|<null>"}));
    // The opening balance waits in the pending settings row for the release.
    EXPECT_EQ(rows("SELECT EXCHANGE, OPBAL FROM " + t("PARTYMST_FIXES_PENDING") + " WHERE PARTY_CD = 'ABC' ORDER BY 1"),
              (QStringList{"MCX|-1500.50", "NCDEX|<null>"}));

    // With the switch off again, a code that awaits release stays on the pending pair.
    company.db().exec("UPDATE " + t("PARAMETERS") + " SET CLIENTVERIFY = 'N'");
    LoadedClient loaded = LoadClient(s(), "MCX", "ABC");
    EXPECT_TRUE(loaded.tables.pending());
    EXPECT_FALSE(loaded.isNew);
    loaded.form.add1 = "2 New Road";
    const ClientSaveOutcome edit = SaveClientRecord(s(), ledger, loaded.form, ClientQuestionsThrough(ui()));
    EXPECT_EQ(edit.result, ClientSaveResult::Changed);
    EXPECT_TRUE(edit.pending);
    EXPECT_EQ(count("PARTYMST"), 0);
    EXPECT_EQ(rows("SELECT PAR_ADD1 FROM " + t("PARTYMST_PENDING") + " WHERE PAR_CODE = 'ABC'"), QStringList{"2 New Road"});
    EXPECT_TRUE(ledger.calls.isEmpty());
}

// A PAN is the client's income-tax number, its letters capitals: one typed in small letters or with a blank about it
// is the same PAN, and the save asks as for the PAN as stored, where it went through without a question.
TEST_F(ClientMaster, APanTypedInSmallLettersIsTheSamePan) {
    company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, ITAXNO) VALUES ('OLD', 'Old Client', 'ABCPT1234K')");
    for (const char* typed : {"ABCPT1234K", "abcpt1234k", "AbcPt1234K", " ABCPT1234K "}) {
        SCOPED_TRACE(typed);
        ui().clear();
        ui().answer(false);
        ClientForm form = newClient();
        form.grid.pan = typed;
        EXPECT_EQ(SaveClientRecord(s(), ledger, form, ClientQuestionsThrough(ui())).result, ClientSaveResult::Cancelled);
        EXPECT_EQ(ui().questions, QStringList{"Specified PAN No Already Entered for Client: OLD"});
    }
}

TEST_F(ClientMaster, RefusalsBeforeTheFirstWriteLeaveNothing) {
    company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, ITAXNO) VALUES"
                      " ('OLD', 'Old Client', 'ABCPT1234K'), ('DABC', 'Someone', NULL)");
    company.db().exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE) VALUES"
                      " ('OLD', 'NCDEX', 'TAKEN')");
    const int before = writtenRows();

    // The PAN question: No ends the save.
    ui().answer(false);
    EXPECT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Cancelled);
    EXPECT_EQ(ui().questions, QStringList{"Specified PAN No Already Entered for Client: OLD"});

    const struct {
        std::function<void(ClientForm&)> change;
        const char* message;
    } cases[] = {
        {[](ClientForm&) {}, "Client DABC already Exist!"},
        {[](ClientForm& f) { f.grid.dailyMarginCode = ""; f.grid.shortCode = "TAKEN"; },
         "Trading Short Code TAKEN already belongs to OLD on NCDEX!"},
        {[](ClientForm& f) { f.grid.dailyMarginCode = "CABCDEFGHIJ"; },
         "Companion account code CABCDEFGHIJ is longer than 10 characters: give the client a code of at most 9 "
         "characters, or type a shorter companion code"},
        {[](ClientForm& f) { f.grid.dailyMarginCode = ""; f.name = QString(48, 'N'); },
         "Companion account name SM-NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN is longer than 50 characters: "
         "give the client a name of at most 47 characters"},
        {[](ClientForm& f) { f.grid.dailyMarginCode = "CABC"; },
         "Companion account code CABC must differ from the client code and from the other companion"},
        {[](ClientForm& f) { f.grid.stampDuty = "X"; }, "Invalid Value for \"Stamp Duty Applied\""},
        {[](ClientForm& f) { f.dob = "31-02-1990"; }, "Invalid Value for \"DOB\""},
        {[](ClientForm& f) { f.recordFileNo = "12x"; }, "Invalid Value for \"Record File No\""},
        {[](ClientForm& f) { f.adjustment = "1234567890123"; }, "Invalid Value for \"Adjustment\""},
        {[](ClientForm& f) { f.grid.intAmt = "abc"; }, "Invalid Value for \"Interest Amount (Slab)\""},
        {[](ClientForm& f) { f.grid.brokDecimal = "1"; }, "Invalid Value for \"Brokerage Calculation Upto Decimal(2-9)\""},
        {[](ClientForm& f) { f.stampDutyPercent = "123456"; }, "Invalid Value for \"StampDuty %\""},
        // A typed number is read whole, never as its leading digits or through an exponent.
        {[](ClientForm& f) { f.stampDutyPercent = "0.5abc"; }, "Invalid Value for \"StampDuty %\""},
        {[](ClientForm& f) { f.stampDutyPercent = "NaN"; }, "Invalid Value for \"StampDuty %\""},
        {[](ClientForm& f) { f.grid.opBal = "1e5"; }, "Opening Balance must be numeric!"},
        {[](ClientForm& f) { f.grid.opBal = "1,50"; }, "Opening Balance must be numeric!"},
        {[](ClientForm& f) { f.adjustment = "2E2"; }, "Invalid Value for \"Adjustment\""},
        // Finer than its column keeps, a number would be stored rounded, not as typed.
        {[](ClientForm& f) { f.grid.opBal = "-1,500.505"; }, "Invalid Value for \"Opening Balance(+/-)\""},
        {[](ClientForm& f) { f.adjustment = "10.001"; }, "Invalid Value for \"Adjustment\""},
        {[](ClientForm& f) { f.recordFileNo = "12.5"; }, "Invalid Value for \"Record File No\""},
        {[](ClientForm& f) { f.stampDutyPercent = "0.0000000005"; }, "Invalid Value for \"StampDuty %\""},
        {[](ClientForm& f) { f.grid.shortCode = "ABCDEFGHIJKLMNOP"; },
         "Trading Short Code cannot be longer than 15 characters"},
        {[](ClientForm& f) { f.grid.cstt = "YES"; }, "Commodity Transaction Tax(CTT) cannot be longer than 1 character"},
        {[](ClientForm& f) { f.code = "ABCDEFGHIJK"; }, "Client Code cannot be longer than 10 characters"},
        // A group typed into "A/c Group*" that the group master does not hold would make the account no client.
        {[](ClientForm& f) { f.mainGroup = "Sundry Debtor/Creditors"; },
         "A/c Group \"Sundry Debtor/Creditors\" is not in the group master: choose the account's sub-group from "
         "the list"},
    };
    for (const auto& c : cases) {
        ui().clear();
        ui().answer(true);  // the PAN question, when it is asked
        ClientForm f = newClient();
        c.change(f);
        const ClientSaveOutcome refused = SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui()));
        EXPECT_EQ(refused.result, ClientSaveResult::Refused) << c.message;
        EXPECT_EQ(refused.refusal ? refused.refusal->text : QString(), c.message);
        EXPECT_EQ(ui().texts(), QStringList{}) << "a refusal is returned, not shown";
        EXPECT_EQ(writtenRows(), before) << c.message;
    }
    // Without a code or a name the save names the empty field and writes nothing.
    const struct {
        QString ClientForm::*field;
        const char* message;
    } empty[] = {{&ClientForm::code, "Client Code can not be blank"}, {&ClientForm::name, "Client Name can not be blank"}};
    for (const auto& e : empty) {
        ui().clear();
        ClientForm f = newClient();
        (f.*e.field).clear();
        const ClientSaveOutcome refused = SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui()));
        EXPECT_EQ(refused.result, ClientSaveResult::Refused) << e.message;
        EXPECT_EQ(refused.refusal ? refused.refusal->text : QString(), e.message);
    }
    EXPECT_TRUE(ledger.calls.isEmpty());
    EXPECT_EQ(writtenRows(), before);
}

// An account saves with no main group (a sub-group without one empties the box) or with one the group master holds.
TEST_F(ClientMaster, AnAccountSavesWithNoGroupOrAGroupOfTheGroupMaster) {
    for (const QString& group : {QString(), QString("Current Assets"), kClientGroup}) {
        SCOPED_TRACE(group.toStdString());
        company.db().exec("DELETE FROM " + t("PARTYMST"));
        company.db().exec("DELETE FROM " + t("PARTYMST_FIXES"));
        ui().clear();
        ClientForm f = newClient();
        f.mainGroup = group;
        ASSERT_EQ(SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui())).result, ClientSaveResult::Added)
            << ui().texts().join("; ").toStdString();
        EXPECT_EQ(rows("SELECT GROUPCODE FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'"),
                  QStringList{group.isEmpty() ? "<null>" : group});
    }
}

TEST_F(ClientMaster, AFailureAtAnyWriteOfASaveLeavesNothing) {
    company.db().exec("CREATE FUNCTION " + t("fail_write") +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
    const struct {
        const char* table;   // a trigger on this table refuses the row...
        const char* when;    // ...that meets this condition
        const char* ledger;  // or the books fail at this call
    } cases[] = {
        {"PARTYMST", "NEW.PAR_CODE = 'ABC'", nullptr},
        {"PARTYMST_FIXES", "NEW.PARTY_CD = 'ABC' AND NEW.EXCHANGE = 'NCDEX'", nullptr},
        {"CLIENT_LIST", "true", nullptr},
        {nullptr, nullptr, "openingBalance"},
        {"PARTYMST", "NEW.PAR_CODE = 'DABC'", nullptr},
        {"PARTYMST_FIXES", "NEW.PARTY_CD = 'DABC' AND NEW.EXCHANGE = 'NCDEX'", nullptr},
        {"BANKDETAILS", "true", nullptr},
        {"PARTYMST", "NEW.BANKACNO1 IS NOT NULL", nullptr},  // the mirror of the first bank account
        {nullptr, nullptr, "charge"},
        {"PARTYMST_LOG", "true", nullptr},
        {"PARTYMST_FIXES_LOG", "true", nullptr},
    };
    for (const auto& c : cases) {
        const QString what = c.table ? QString(c.table) + " " + c.when : QString(c.ledger);
        if (c.table)
            company.db().exec(QString("CREATE TRIGGER fail_write BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW WHEN (%2)"
                                      " EXECUTE FUNCTION %3()")
                                  .arg(t(c.table), c.when, t("fail_write")));
        ledger.failAt = c.ledger ? c.ledger : "";
        ledger.calls.clear();
        EXPECT_THROW(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())), DbError) << what.toStdString();
        EXPECT_EQ(writtenRows(), 0) << what.toStdString();
        if (c.table) company.db().exec("DROP TRIGGER fail_write ON " + t(c.table));
    }
    // And the same save, unhindered, writes.
    ledger.failAt.clear();
    EXPECT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    EXPECT_GT(writtenRows(), 0);
}

TEST_F(ClientMaster, LoadingShowsWhatWasSavedAndWhatReadersAssumeForEmptySettings) {
    ClientForm saved = newClient();
    saved.dob = "07-08-1980";
    saved.adjustment = "12.5";
    saved.grid.intAmt = "1000";
    ASSERT_EQ(SaveClientRecord(s(), ledger, saved, ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    ClientForm loaded = LoadClient(s(), "MCX", "abc").form;
    EXPECT_EQ(loaded.dob, "07-08-1980");
    EXPECT_EQ(loaded.adjustment, "12.5");
    EXPECT_EQ(loaded.grid.opBal, "-1500.5");
    EXPECT_EQ(loaded.grid.intAmt, "1000");
    EXPECT_EQ(loaded.grid.shortCode, "ABC");
    EXPECT_EQ(loaded.name, "ABC Traders");
    EXPECT_EQ(loaded.bankDetails.size(), 1u);

    // An old account whose settings lack the values a save insists on shows the readers' reading of them.
    company.db().exec("UPDATE " + t("PARTYMST_FIXES") +
                      " SET BROKERAGEMETHOD = NULL, CSTT = NULL, CL_ENABLED = NULL, REGULARMARGINAPPLIED = NULL,"
                      " DELIVERYMARGINAPPLIED = NULL, INTRATEPER = NULL, INTMIN = NULL WHERE PARTY_CD = 'ABC'");
    company.db().exec("UPDATE " + t("PARTYMST") + " SET CATG = NULL WHERE PAR_CODE = 'ABC'");
    loaded = LoadClient(s(), "MCX", "ABC").form;
    EXPECT_EQ(loaded.grid.brokMethod, "CHARGE");
    EXPECT_EQ(loaded.grid.cstt, "Y");
    EXPECT_EQ(loaded.clientEnabled, "Y");
    EXPECT_EQ(loaded.grid.regularMargin, "Y");
    EXPECT_EQ(loaded.grid.deliveryMargin, "Y");
    EXPECT_EQ(loaded.grid.intRate, "0");
    EXPECT_EQ(loaded.grid.intMin, "0");
    EXPECT_EQ(loaded.category, "CLIENT");
    EXPECT_EQ(CheckClientValues(s(), loaded), std::nullopt);
}

// The master has no key on the code: a client stored twice loads its one master row, the first by name, whichever
// copy is stored first, so that the window shows (and a save keeps) the copy every report reads.
TEST_F(ClientMaster, AClientStoredTwiceLoadsItsOneMasterRow) {
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    const struct {
        const char* copyName;  // the client's own row is "ABC Traders"
        const char* name;
        const char* add1;
    } cases[] = {{"AAA Copy", "AAA Copy", "9 Old Lane"}, {"ZZZ Copy", "ABC Traders", "1 Main Road"}};
    for (const auto& k : cases) {
        Transaction tx(company.db());  // left uncommitted: each case on the one client
        test::storeAccountCopy(company, "ABC", k.copyName, {{"PAR_ADD1", "9 Old Lane"}});
        const ClientForm f = LoadClient(s(), "MCX", "ABC").form;
        EXPECT_EQ(f.name.toStdString(), k.name);
        EXPECT_EQ(f.add1.toStdString(), k.add1);
    }
}

TEST_F(ClientMaster, DeleteRemovesTheClientAndItsCompanionsUnlessTheyHaveEntries) {
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    ledger.calls.clear();
    company.db().exec("INSERT INTO " + t("COTRNMAST") + " (CLIENTCODE, EXCHANGE) VALUES ('CABC', 'MCX')");
    const auto traded = DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui()));
    ASSERT_TRUE(traded.refused());
    EXPECT_EQ(traded.refusal().text, "Transactions Exists for this client!");
    company.db().exec("DELETE FROM " + t("COTRNMAST"));

    // A bill line, and a voucher line narrated as an opening is (removing it would leave the voucher one-sided).
    for (const char* line : {"('ABC', 'Bill', 10, 'B')", "('ABC', 'Op.Balance', 10, 'V')"}) {
        SCOPED_TRACE(line);
        ui().clear();
        company.db().exec("INSERT INTO " + t("PARTYTRN") + " (PARTY_CD, NARR, DEBIT, TRN_TYPE) VALUES " + line);
        const auto booked = DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui()));
        ASSERT_TRUE(booked.refused());
        EXPECT_EQ(booked.refusal().text, "Financial Entries Exists for this client!");
        company.db().exec("DELETE FROM " + t("PARTYTRN"));
    }

    ui().answer(false);
    EXPECT_EQ(DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui())).value(),
              ClientDeleteResult::Cancelled);
    ui().answer(true);
    EXPECT_EQ(DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui())).value(),
              ClientDeleteResult::Deleted);
    EXPECT_EQ(ledger.calls, QStringList{"removeOpeningBalances ABC,CABC,DABC"});
    // The logs stay: they record what was.
    EXPECT_EQ(writtenRows(), count("PARTYMST_LOG") + count("PARTYMST_FIXES_LOG"));
}

// A code holding a comma is one code: deleting it leaves the accounts named by its pieces, and a piece's trades do
// not hold it back.
TEST_F(ClientMaster, DeleteTakesACodeWithACommaAsOneCode) {
    ClientForm f = LoadClient(s(), "MCX", "AB,C").form;
    f.name = "Comma Traders";
    ASSERT_EQ(SaveClientRecord(s(), ledger, f, ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    for (const char* piece : {"AB", "C", "CAB"})
        company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, 'Piece')", {piece});
    company.db().exec("INSERT INTO " + t("COTRNMAST") + " (CLIENTCODE, EXCHANGE) VALUES ('AB', 'MCX')");
    ledger.calls.clear();
    ui().answer(true);
    EXPECT_EQ(DeleteClientRecord(s(), ledger, "MCX", "AB,C", ClientQuestionsThrough(ui())).value(),
              ClientDeleteResult::Deleted);
    EXPECT_EQ(ledger.calls, QStringList{"removeOpeningBalances AB,C,CAB,C,DAB,C"});
    EXPECT_EQ(rows("SELECT PAR_CODE FROM " + t("PARTYMST") +
                   " WHERE PAR_CODE IN ('AB', 'C', 'CAB', 'AB,C', 'CAB,C', 'DAB,C') ORDER BY 1"),
              QStringList({"AB", "C", "CAB"}));
}

// The question holds nothing: no transaction is open while the user thinks, and a trade another workstation books
// for the client meanwhile stops the deletion.
TEST_F(ClientMaster, DeleteAsksBeforeItsTransactionAndCatchesWhatChangedMeanwhile) {
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    const int accounts = count("PARTYMST");
    Db other = company.openSecondConnection("other");
    ClientSaveQuestions ask;
    ask.confirmDelete = [&](const QString&) {
        EXPECT_FALSE(company.db().inTransaction());
        other.exec("INSERT INTO " + t("COTRNMAST") + " (CLIENTCODE, EXCHANGE) VALUES ('ABC', 'MCX')");
        return true;
    };
    const auto deleted = DeleteClientRecord(s(), ledger, "MCX", "ABC", ask);
    ASSERT_TRUE(deleted.refused());
    EXPECT_EQ(deleted.refusal().text, "Transactions Exists for this client!");
    EXPECT_EQ(count("PARTYMST"), accounts);
}

// The trade import books a terminal's trades to the accounts its Branch Id names: such an account is kept, also
// when the mapping is saved on another workstation while the deletion runs (one waits for the other). A prefix
// row books nothing and keeps nothing.
TEST_F(ClientMaster, DeleteKeepsAClientATerminalIsMappedTo) {
    const QString mapping = "SELECT count(*) FROM " + t("COBRANCHFILE") + " WHERE CLIENTID = 'ABC'";
    const struct {
        const char* why;
        const char* recordType;
        const char* client;
        const char* pro;
        bool kept;
    } cases[] = {
        {"the client of a Branch Id", "", "ABC", "", true},
        {"a companion as a Branch Id's pro client", "", "", "CABC", true},
        {"the client of a prefix", "P", "ABC", "", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        company.db().exec("DELETE FROM " + t("COBRANCHFILE"));
        ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
        company.db().exec("INSERT INTO " + t("COBRANCHFILE") + " (BRANCHCODE, CLIENTID, PROCLIENT, EXCHANGE, RECORDTYPE)"
                          " VALUES ('U1', NULLIF($1::text, ''), NULLIF($2::text, ''), 'MCX', NULLIF($3::text, ''))",
                          {QString(k.client), QString(k.pro), QString(k.recordType)});
        ui().answer(true);
        const auto deleted = DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui()));
        EXPECT_EQ(deleted.refused() ? deleted.refusal().text : QString(),
                  k.kept ? "Branch Id U1 of MCX Exists for this client!" : "");
        EXPECT_EQ(count("PARTYMST", "PAR_CODE IN ('ABC', 'CABC', 'DABC')"), k.kept ? 3 : 0);
        if (k.kept) {
            company.db().exec("DELETE FROM " + t("COBRANCHFILE"));
            ASSERT_EQ(DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui())).value(),
                      ClientDeleteResult::Deleted);
        }
    }

    const struct {
        const char* why;
        bool deletionFirst;  // the deletion lingers; otherwise the Branch Id save does
    } atOnce[] = {{"a Branch Id saved while the client is deleted", true},
                  {"the client deleted while a Branch Id is saved", false}};
    for (const auto& k : atOnce) {
        SCOPED_TRACE(k.why);
        company.db().exec("DELETE FROM " + t("COBRANCHFILE"));
        ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
        test::lingerAfter(company, k.deletionFirst ? "PARTYMST" : "COBRANCHFILE", k.deletionFirst ? "DELETE" : "INSERT");
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(company, 2, "client-mapping", [&](Session& ws, int w) {
                if (w == 1) test::untilAStatementLingers(ws);
                if ((w == 0) == k.deletionFirst) {
                    static_cast<test::ScriptedUi&>(ws.ui()).answer(true);
                    DeleteClientRecord(ws, ledger, "MCX", "ABC", ClientQuestionsThrough(ws.ui()));
                } else {
                    UserIdForm form;
                    form.exchange = "MCX";
                    form.code = "U1";
                    form.clientId = "ABC";
                    SaveUserId(ws, UserIdType::BranchId, form);
                }
            });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(count("PARTYMST", "PAR_CODE = 'ABC'"), k.deletionFirst ? 0 : 1);
        EXPECT_EQ(company.db().scalar(mapping).toInt(), k.deletionFirst ? 0 : 1);
        company.db().exec("DROP TRIGGER linger_" + QString(k.deletionFirst ? "delete" : "insert") + " ON " +
                          t(k.deletionFirst ? "PARTYMST" : "COBRANCHFILE"));
        if (!k.deletionFirst) company.db().exec("DELETE FROM " + t("COBRANCHFILE"));
    }
}


// Release would post a voucher line waiting for it to the client or its companion: the line would name an account
// that is gone. Such lines keep the client, also one a workstation saves while the deletion runs.
TEST_F(ClientMaster, DeleteKeepsAClientThatUnreleasedVoucherLinesName) {
    const auto unreleasedLine = [&](Db& db, const QString& account, const QVariant& status) {
        db.exec("INSERT INTO " + t("VOUFILE") +
                    " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, BANKCASHCD, DEBIT, CONTROLNO, STATUS)"
                    " VALUES ('MCX', 'BPV', DATE '2024-05-02', 'UnPosted', $1::text, 'BANK9', 700, 9, $2::text)",
                {account, status});
    };
    const struct {
        const char* name;
        const char* account;
        const char* status;
        bool kept;
    } cases[] = {
        {"a line of the client", "ABC", nullptr, true},
        {"a line of its daily-margin companion", "DABC", nullptr, true},
        {"a cancelled line", "ABC", "Cancel", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        company.db().exec("DELETE FROM " + t("VOUFILE"));
        ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result,
                  ClientSaveResult::Added);
        unreleasedLine(company.db(), k.account, k.status ? QVariant(QString(k.status)) : QVariant());
        ui().clear();
        if (!k.kept) ui().answer(true);
        const auto deleted = DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui()));
        if (k.kept) {
            ASSERT_TRUE(deleted.refused());
            EXPECT_EQ(deleted.refusal().text, "Financial Entries Exists for this client!");
            EXPECT_EQ(count("PARTYMST", "PAR_CODE IN ('ABC', 'CABC', 'DABC')"), 3);
            company.db().exec("DELETE FROM " + t("VOUFILE"));
            ui().answer(true);
        }
        if (k.kept) ASSERT_EQ(DeleteClientRecord(s(), ledger, "MCX", "ABC", ClientQuestionsThrough(ui())).value(),
                              ClientDeleteResult::Deleted);
        else
            EXPECT_EQ(deleted.value(), ClientDeleteResult::Deleted);
        EXPECT_EQ(count("PARTYMST", "PAR_CODE IN ('ABC', 'CABC', 'DABC')"), 0);
    }

    // A voucher save holds its accounts shared until it commits: the deletion, once asked, waits for it and then
    // sees its line.
    company.db().exec("DELETE FROM " + t("VOUFILE"));
    ASSERT_EQ(SaveClientRecord(s(), ledger, newClient(), ClientQuestionsThrough(ui())).result, ClientSaveResult::Added);
    std::latch lineWritten(1);
    std::atomic<bool> deleteDone = false;
    Outcome<ClientDeleteResult> deleted = ClientDeleteResult::Ignored;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, 2, "client-voucher", [&](Session& ws, int w) {
            if (w == 1) {
                ClientSaveQuestions ask;
                ask.confirmDelete = [&](const QString&) {
                    lineWritten.wait();
                    return true;
                };
                deleted = DeleteClientRecord(ws, ledger, "MCX", "ABC", ask);
                deleteDone = true;
                return;
            }
            Transaction tx(ws.con3);
            ws.con3.exec("SELECT 1 FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC' FOR KEY SHARE");
            unreleasedLine(ws.con3, "ABC", {});
            lineWritten.count_down();
            test::untilASessionWaitsForALock(ws, deleteDone);
            tx.commit();
        });
    EXPECT_TRUE(failures.empty()) << failures.front();
    ASSERT_TRUE(deleted.refused());
    EXPECT_EQ(deleted.refusal().text, "Financial Entries Exists for this client!");
    EXPECT_EQ(count("PARTYMST", "PAR_CODE = 'ABC'"), 1);
}

}  // namespace
}  // namespace tarvex
