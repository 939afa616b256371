#include "accounts/client_ledger.h"
#include "accounts/voucher_edit.h"
#include "masters/client_load.h"
#include "masters/client_save.h"
#include "masters/partymst_window.h"
#include "support/company_rows.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

class ClientBooks : public ::testing::Test {
protected:
    // The accounts the charge is credited to.
    ClientBooks() {
        for (const QString code : {"ACOPEN", "STAMP"})
            company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $1)", {code});
    }
    void SetUp() override {
        s().LoginUserId = "ADMIN";  // as signed in: the id as stored
        s().LoginUserGrade = "00";
        exec("UPDATE " + t("BRANCHMST") + " SET BRACOPENCHARGEYN = 'Y', BRACOPENCHARGE = 250 WHERE CODE = 'HO'");
        // The charge is dated today: a company whose year holds today.
        exec("UPDATE " + t("PARA") + " SET ACOPENCHARGECODE = 'ACOPEN', ACOPEN_NARR = 'Account opening fee',"
             " FINYRFROM = CURRENT_DATE - 100, FINYRTO = CURRENT_DATE + 100, DATABLOCKDATE = NULL");
    }
    Session& s() { return company.session(); }
    QString t(const QString& table) { return company.table(table); }
    void exec(const QString& sql) { company.db().exec(sql); }

    QStringList rows(const QString& sql) {
        QStringList out;
        for (const Row& r : company.db().rows(sql)) {
            QStringList fields;
            for (int i = 0; i < r.columnCount(); ++i) fields << (r.isNull(i) ? "<null>" : r.text(i));
            out << fields.join("|");
        }
        return out;
    }
    // The voucher's rows, with "today" and "JVn-ddMM" in place of the day's values.
    QStringList voucherRows() {
        return rows("SELECT VOUTYPE, VOUDATE = CURRENT_DATE, VOUNO ~ ('^JV[0-9]+-' || to_char(CURRENT_DATE, 'DDMM')),"
                    " CLIENTCODE, NARR, DEBIT, CREDIT, USERID, EXCHANGE FROM " + t("VOUFILE") + " ORDER BY ROW_ID");
    }
    QStringList ledgerRows() {
        return rows("SELECT PARTY_CD, NARR, DEBIT, CREDIT, TRN_TYPE, TRN_FLAG, POSTED, USERID, EXCHANGE,"
                    " WDATE = CURRENT_DATE AND VALUE_DATE = CURRENT_DATE, BILLNO = SBILLNO FROM " + t("PARTYTRN") +
                    " WHERE TRN_TYPE = 'V' ORDER BY ROW_ID");
    }
    // What the charge tells is shown once its transaction has ended, as its callers show it.
    void charge(const QString& code = "C001", const QString& branch = "HO") {
        PendingMessages told;
        {
            Transaction tx(company.db());
            ACOPENCHARGE(s(), code, branch, "01-01-2020", "MCX", told);
            tx.commit();
        }
        told.show(company.ui());
    }

    TestCompany company;
};

TEST_F(ClientBooks, ANewClientGetsItsOpeningBalanceAndTheOpeningChargeJournal) {
    ClientForm f = LoadClient(s(), "MCX", "ABC").form;
    f.name = "ABC Traders";
    f.grid.opBal = "-1500.50";
    ASSERT_EQ(SaveClientRecord(s(), booksClientLedger(), f, ClientQuestionsThrough(company.ui())).result, ClientSaveResult::Added)
        << company.ui().texts().join("; ").toStdString();

    EXPECT_EQ(rows("SELECT PARTY_CD, NARR, DEBIT, CREDIT, TRN_TYPE, EXCHANGE FROM " + t("PARTYTRN") +
                   " WHERE TRN_TYPE = 'O'"),
              QStringList{"ABC|Op.Balance|1500.50|0.00|O|MCX"});
    EXPECT_EQ(voucherRows(), (QStringList{"JV|true|true|ABC|Account opening fee|250.00|0.00|ADMIN|MCX",
                                          "JV|true|true|ACOPEN|Account opening fee|0.00|250.00|ADMIN|MCX"}));
    EXPECT_EQ(ledgerRows(), (QStringList{"ABC|Account opening fee|250.00|0.00|V|V|Y|ADMIN|MCX|true|true",
                                         "ACOPEN|Account opening fee|0.00|250.00|V|V|Y|ADMIN|MCX|true|true"}));
    // One control number and one voucher number for the four rows.
    EXPECT_EQ(rows("SELECT count(DISTINCT CONTROLNO), count(DISTINCT VOUNO) FROM " + t("VOUFILE")), QStringList{"1|1"});
    EXPECT_EQ(rows("SELECT count(*) FROM " + t("PARTYTRN") + " p JOIN " + t("VOUFILE") +
                   " v ON v.CONTROLNO = p.CONTROLNO AND v.VOUNO = p.BILLNO AND v.CLIENTCODE = p.PARTY_CD"),
              QStringList{"2"});
    // The companions are charged nothing.
    EXPECT_EQ(rows("SELECT count(*) FROM " + t("PARTYTRN") + " WHERE PARTY_CD IN ('CABC', 'DABC')"), QStringList{"0"});

    // Deleting the client takes its opening line with it.
    company.ui().answer(true);
    exec("DELETE FROM " + t("PARTYTRN") + " WHERE TRN_TYPE = 'V'");
    ASSERT_EQ(DeleteClientRecord(s(), booksClientLedger(), "MCX", "ABC", ClientQuestionsThrough(company.ui())).value(),
              ClientDeleteResult::Deleted);
    EXPECT_EQ(rows("SELECT count(*) FROM " + t("PARTYTRN")), QStringList{"0"});
}

TEST_F(ClientBooks, AFailureInTheBooksLeavesNoAccountAndNoLedgerLine) {
    exec("CREATE FUNCTION " + t("fail_write") +
         "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
    const struct {
        const char* table;
        const char* when;
    } cases[] = {
        {"PARTYTRN", "NEW.TRN_TYPE = 'O'"},     // the opening balance
        {"VOUFILE", "NEW.CREDIT > 0"},          // the charge line of the voucher
        {"PARTYTRN", "NEW.TRN_TYPE = 'V'"},     // the journal's ledger rows
        {"PARTYMST_FIXES_LOG", "true"},          // the log, written after the books
    };
    ClientForm f = LoadClient(s(), "MCX", "ABC").form;
    f.name = "ABC Traders";
    f.grid.opBal = "100";
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.table, c.when).toStdString());
        exec(QString("CREATE TRIGGER fail_write BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW WHEN (%2)"
                     " EXECUTE FUNCTION %3()")
                 .arg(t(c.table), c.when, t("fail_write")));
        EXPECT_THROW(SaveClientRecord(s(), booksClientLedger(), f, ClientQuestionsThrough(company.ui())), DbError);
        exec("DROP TRIGGER fail_write ON " + t(c.table));
        EXPECT_EQ(rows("SELECT (SELECT count(*) FROM " + t("PARTYMST") + " WHERE PAR_CODE NOT IN ('ACOPEN', 'STAMP'))"
                       " + (SELECT count(*) FROM " + t("PARTYTRN") +
                       ") + (SELECT count(*) FROM " + t("VOUFILE") + ") + (SELECT count(*) FROM " + t("BILLNOFILE") + ")"),
                  QStringList{"0"});
    }
}

TEST_F(ClientBooks, TheBranchDecidesWhetherAndWhereTheChargeGoes) {
    const struct {
        const char* branchSet;  // applied to the HO row
        const char* paraSet;    // applied to PARA
        const char* creditedTo;  // nullptr: nothing written
        const char* narration;
        const char* message;     // what the user is told, if anything
    } cases[] = {
        {"BRACOPENCHARGEYN = 'N'", nullptr, nullptr, nullptr, nullptr},
        {"BRACOPENCHARGEYN = NULL", nullptr, nullptr, nullptr, nullptr},
        {"BRACOPENCHARGEYN = 'y'", nullptr, nullptr, nullptr, nullptr},
        {"STAMPPAPERCODE = 'STAMP'", nullptr, "STAMP", "Account opening fee", nullptr},
        {"STAMPPAPERCODE = NULL", "ACOPEN_NARR = NULL", "ACOPEN", "A/C OPENING CHARGES", nullptr},
        {"BRACOPENCHARGE = NULL", nullptr, nullptr, nullptr,
         "A/c Opening Charge of branch HO is not set: no opening charge booked."},
        {"STAMPPAPERCODE = NULL", "ACOPENCHARGECODE = NULL", nullptr, nullptr,
         "No account is set to receive the A/c Opening Charge (Stamp Paper Code of branch HO, or Account Open Charge "
         "Code of MCX): no opening charge booked."},
        // A journal dated outside the company's year would land in no book it keeps.
        {"BRACOPENCHARGEYN = 'Y'", "FINYRTO = CURRENT_DATE - 1", nullptr, nullptr,
         "Today is outside the Financial Year: no opening charge booked."},
        {"BRACOPENCHARGEYN = 'Y'", "FINYRFROM = CURRENT_DATE + 1", nullptr, nullptr,
         "Today is outside the Financial Year: no opening charge booked."},
        // Nor into a day the firm locked: after midnight in India a server on UTC still gives the locked day.
        {"BRACOPENCHARGEYN = 'Y'", "DATABLOCKDATE = CURRENT_DATE", nullptr, nullptr,
         "Data is Locked for today's date: no opening charge booked."},
        {"BRACOPENCHARGEYN = 'Y'", "DATABLOCKDATE = CURRENT_DATE - 1", "ACOPEN", "Account opening fee", nullptr},
        // Credited to a code no account has, the fee would stand on the client alone.
        {"STAMPPAPERCODE = 'NOSUCH'", nullptr, nullptr, nullptr,
         "A/c Opening Charge account NOSUCH (Stamp Paper Code of branch HO) is not in the Account Master! No opening"
         " charge booked."},
        {"STAMPPAPERCODE = NULL", "ACOPENCHARGECODE = 'NOSUCH'", nullptr, nullptr,
         "A/c Opening Charge account NOSUCH (Account Open Charge Code of MCX) is not in the Account Master! No"
         " opening charge booked."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.branchSet);
        SetUp();
        exec("DELETE FROM " + t("VOUFILE"));
        exec("DELETE FROM " + t("PARTYTRN"));
        exec("DELETE FROM " + t("BILLNOFILE"));
        company.ui().clear();
        exec(QString("UPDATE %1 SET %2 WHERE CODE = 'HO'").arg(t("BRANCHMST"), c.branchSet));
        if (c.paraSet) exec(QString("UPDATE %1 SET %2").arg(t("PARA"), c.paraSet));
        charge();
        if (!c.creditedTo) {
            EXPECT_TRUE(voucherRows().isEmpty());
            EXPECT_TRUE(ledgerRows().isEmpty());
            EXPECT_EQ(rows("SELECT count(*) FROM " + t("BILLNOFILE")), QStringList{"0"}) << "no voucher number drawn";
        } else {
            EXPECT_EQ(rows("SELECT CLIENTCODE, NARR FROM " + t("VOUFILE") + " WHERE CREDIT > 0"),
                      QStringList{QString(c.creditedTo) + "|" + c.narration});
            EXPECT_EQ(rows("SELECT PARTY_CD FROM " + t("PARTYTRN") + " WHERE CREDIT > 0"), QStringList{c.creditedTo});
        }
        EXPECT_EQ(company.ui().texts(), c.message ? QStringList{c.message} : QStringList{});
    }
    // An unknown branch charges nothing.
    exec("DELETE FROM " + t("VOUFILE"));
    charge("C002", "NOWHERE");
    charge("C002", "");
    EXPECT_TRUE(voucherRows().isEmpty());
}

// Why a new client's opening charge was not booked is shown once the client master's save has committed: shown
// inside it, the box kept another workstation's save of the same client waiting on its code until OK.
TEST_F(ClientBooks, TheClientMasterTellsWhyNoChargeWasBookedOnceItsSaveHasCommitted) {
    exec("UPDATE " + t("BRANCHMST") + " SET BRACOPENCHARGE = NULL WHERE CODE = 'HO'");
    test::HeldWhileTelling held(company);
    partymst w(s(), booksClientLedger());
    w.Text1->setText("ABC");
    w.Text1_LostFocus();
    w.Text2->setText("ABC Traders");
    w.Text12->setText("HO");
    emit w.Text12->editingFinished();
    w.Save();
    EXPECT_EQ(rows("SELECT PAR_NAME FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'"), QStringList{"ABC Traders"});
    ASSERT_EQ(company.ui().texts(),
              QStringList{"A/c Opening Charge of branch HO is not set: no opening charge booked."});
    EXPECT_EQ(company.ui().messages[0].caption.toStdString(), "Validate");
    EXPECT_EQ(held.seen.join(" | ").toStdString(), "idle, 0 advisory locks");
}

TEST_F(ClientBooks, ClientsOfOneDayGetConsecutiveJournalNumbers) {
    charge("C001");
    charge("C002");
    const QStringList numbers = rows("SELECT DISTINCT split_part(VOUNO, '-', 1) FROM " + t("VOUFILE") + " ORDER BY 1");
    EXPECT_EQ(numbers, (QStringList{"JV1", "JV2"}));
    // Outside a transaction nothing is written.
    PendingMessages told;
    EXPECT_THROW(ACOPENCHARGE(s(), "C003", "HO", "", "MCX", told), DbError);
}

// The opening charge taken back by deleting its journal: the company is as before the charge, but for the log
// rows of the deletion and the journal number the day's counter used.
TEST_F(ClientBooks, AnOpeningChargeDeletedAsItsJournalLeavesTheCompanyAsBefore) {
    const test::RowsLeftOut kept{{"VOUFILE_LOG", "BILLNOFILE"}, {}};
    const test::CompanyRows before = test::companyRows(company, kept);
    charge();
    const std::optional<Row> journal = company.db().firstRow(
        "SELECT CONTROLNO, VOUNO, VOUDATE FROM " + t("VOUFILE") + " ORDER BY ROW_ID LIMIT 1");
    ASSERT_TRUE(journal);
    const LoadedVoucherKey key{journal->integer("CONTROLNO"), true, journal->date("VOUDATE"), "MCX",
                               journal->text("VOUNO")};
    const Outcome<DeleteVoucherOutcome> deleted = DeleteVoucher(s(), key, [] { return true; });
    ASSERT_FALSE(deleted.refused()) << deleted.refusal().text.toStdString();
    EXPECT_EQ(deleted.value(), DeleteVoucherOutcome::Deleted);
    EXPECT_EQ(test::rowChanges(before, test::companyRows(company, kept)), "");
}

}  // namespace
}  // namespace tarvex
