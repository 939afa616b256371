/*
 * Checks how settings of an exchange are read from a company's database, some into a store kept
 * for the session and some returned directly. Each test builds at least one TestCompany, changes
 * table rows with SQL, then calls a loader or getter and compares the result. LoadExchangeParams
 * and GetStockDbLink write into the store that exchangeParams returns, so what one call leaves
 * there can still be seen after the next. A missing row raises DbError in some functions and gives
 * an empty value or 0 in others, and the tests fix which does which. The last test follows a mail
 * password from protection through the database and back.
 */
#include "common/exchange_params.h"
#include "common/mail_password.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace tarvex {
namespace {

using test::TestCompany;

// The shared values as one text a line, so a failed comparison shows every value.
QString describe(const ExchangeParamStore& p) {
    // The expected texts below repeat these names in this order, so a change here has to be made
    // there too. An invalid date prints as empty text. StockDbLink is not listed, since
    // GetStockDbLink sets it and has its own test.
    return QStringList{"StaxTurnActivate=" + p.StaxTurnActivate,
                       "StaxChargeCode=" + p.StaxChargeCode,
                       "TrnFeeControlAc=" + p.TrnFeeControlAc,
                       "StaxTurnControlAc=" + p.StaxTurnControlAc,
                       "StaxStampControlAc=" + p.StaxStampControlAc,
                       "ReportSize=" + p.ReportSize,
                       "TradeOrderEditable=" + p.TradeOrderEditable,
                       QString("VoucherReleaseOn=") + (p.VoucherReleaseOn ? "True" : "False"),
                       "SttOnBillDate=" + p.SttOnBillDate.toString("dd-MM-yyyy"),
                       QString("SttOnBillDateSet=") + (p.SttOnBillDateSet ? "True" : "False"),
                       "StampDutyNarr=" + p.StampDutyNarr,
                       "PhyContNarr=" + p.PhyContNarr,
                       "PhyContControlAc=" + p.PhyContControlAc,
                       "PhyContCharges=" + p.PhyContCharges,
                       "ClientVerifyOn=" + p.ClientVerifyOn}
        .join("\n");
}

// The exchange takes $1, so placeholders in assignments begin at $2 and follow the order of
// values. The assignments text goes into the SQL as it stands. An UPDATE that matches no row is no
// error in SQL, so the exchange needs a PARA row beforehand for this to have an effect.
void setPara(TestCompany& c, const QString& exchange, const QString& assignments, const QVariantList& values = {}) {
    QVariantList params{exchange};
    params += values;
    c.db().exec("UPDATE " + c.table("PARA") + " SET " + assignments + " WHERE EXCHANGE = $1::text", params);
}

// Gives the MCX row something other than the default in each PARA column the store is filled from,
// so that a column left unread would show up in the comparison.
void fillMcx(TestCompany& c) {
    setPara(c, "MCX",
            "STAXTURN_ACTIVATE = 'Y', STAXCD = 'STAXC', NSETAXCD = 'TRNFEE', STAXTURN_CONTROL = 'STTURN',"
            " STAXSTAMP_CONTROL = 'STSTAMP', RPTSIZE = 'Normal', TRDORDEDIT = 'Y', VOUCHERFLAG = 'Y',"
            " FOSTTONBILLEFFECTDATE = DATE '2024-06-15', STAMPDUTYNARR = 'Stamp Duty MCX', PHYCONT_NARR = 'Phy CN',"
            " PHYCONT_CONTROL = 'PHYCTL', PHYCONT_CHARGES = 12.50");
}

TEST(LoadExchangeParams, ReadsTheExchangesRowAndDefaultsForEmptyColumns) {
    TestCompany c;
    Session& s = c.session();
    fillMcx(c);
    // NCDEX keeps every column empty; the upgrade's fills of RPTSIZE and TRDORDEDIT are undone so that their
    // defaults show.
    setPara(c, "NCDEX",
            "RPTSIZE = NULL, TRDORDEDIT = NULL, VOUCHERFLAG = NULL, STAMPDUTYNARR = '', PHYCONT_NARR = NULL");
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET CLIENTVERIFY = 'Y'");

    LoadExchangeParams(s, "MCX");
    EXPECT_EQ(describe(exchangeParams(s)).toStdString(),
              "StaxTurnActivate=Y\nStaxChargeCode=STAXC\nTrnFeeControlAc=TRNFEE\nStaxTurnControlAc=STTURN\n"
              "StaxStampControlAc=STSTAMP\nReportSize=Normal\nTradeOrderEditable=Y\nVoucherReleaseOn=True\n"
              "SttOnBillDate=15-06-2024\nSttOnBillDateSet=True\nStampDutyNarr=Stamp Duty MCX\nPhyContNarr=Phy CN\n"
              "PhyContControlAc=PHYCTL\nPhyContCharges=12.5\nClientVerifyOn=Y");

    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET CLIENTVERIFY = NULL");
    // Loaded over the MCX values in the same session, which shows that empty columns reset their
    // fields instead of keeping the old contents: StaxChargeCode goes from STAXC to empty. An
    // empty narration counts as missing just as NULL does, so both narrations fall back to their
    // default wording.
    LoadExchangeParams(s, "NCDEX");
    // The effect date stays the one MCX set: NCDEX has none of its own.
    EXPECT_EQ(describe(exchangeParams(s)).toStdString(),
              "StaxTurnActivate=N\nStaxChargeCode=\nTrnFeeControlAc=\nStaxTurnControlAc=\n"
              "StaxStampControlAc=\nReportSize=Maximum\nTradeOrderEditable=N\nVoucherReleaseOn=False\n"
              "SttOnBillDate=15-06-2024\nSttOnBillDateSet=True\nStampDutyNarr=StampDuty\n"
              "PhyContNarr=Physical Contract Note\nPhyContControlAc=\nPhyContCharges=0\nClientVerifyOn=N");
}

TEST(LoadExchangeParams, VoucherReleaseIsOnForAnythingButN) {
    TestCompany c;
    Session& s = c.session();
    // A flag that was never set counts as N, yet the letter X counts as on. Testing the flag for
    // equality with Y would therefore fail the last case, and testing only for "not N" would fail
    // the first.
    const struct {
        QVariant flag;
        bool releaseOn;
    } cases[] = {{QVariant(), false}, {QString("N"), false}, {QString("Y"), true}, {QString("X"), true}};
    for (const auto& k : cases) {
        setPara(c, "MCX", "VOUCHERFLAG = $2::text", {k.flag});
        LoadExchangeParams(s, "MCX");
        EXPECT_EQ(exchangeParams(s).VoucherReleaseOn, k.releaseOn) << k.flag.toString().toStdString();
    }
}

TEST(LoadExchangeParams, AllTouchesOnlyTheReportSizeAndTheClientSwitch) {
    TestCompany c;
    Session& s = c.session();
    fillMcx(c);
    // Both exchanges start from Normal, so the Maximum expected later can only come from the
    // update made after the first load.
    setPara(c, "NCDEX", "RPTSIZE = 'Normal'");
    LoadExchangeParams(s, "MCX");
    const QString before = describe(exchangeParams(s));

    // STAXCD changes in every row as well, as a trap: if All read the exchange's other columns
    // again, StaxChargeCode would turn from STAXC into CHANGED and the comparison would fail.
    c.db().exec("UPDATE " + c.table("PARA") + " SET RPTSIZE = 'Maximum', STAXCD = 'CHANGED'");
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET CLIENTVERIFY = 'Y'");
    LoadExchangeParams(s, "All");
    QString expected = before;
    // The expected text is the earlier one with two values exchanged, so a change in any other
    // listed field fails the test without being named here.
    expected.replace("ReportSize=Normal", "ReportSize=Maximum").replace("ClientVerifyOn=N", "ClientVerifyOn=Y");
    EXPECT_EQ(describe(exchangeParams(s)).toStdString(), expected.toStdString());

    // "ALL" in capitals is an exchange code, and there is no such row.
    EXPECT_THROW(LoadExchangeParams(s, "ALL"), DbError);
}

TEST(LoadExchangeParams, FailsWithoutItsRows) {
    TestCompany c;
    Session& s = c.session();
    EXPECT_THROW(LoadExchangeParams(s, "NDF"), DbError) << "an exchange without a PARA row";
    EXPECT_THROW(LoadExchangeParams(s, "mcx"), DbError) << "codes compare exactly";

    c.db().exec("DELETE FROM " + c.table("PARAMETERS"));
    fillMcx(c);
    // The exchange's values are set before the missing switch row is found, and keep their new contents.
    EXPECT_THROW(LoadExchangeParams(s, "MCX"), DbError);
    EXPECT_EQ(exchangeParams(s).StaxChargeCode, "STAXC");

    c.db().exec("DELETE FROM " + c.table("PARA"));
    // All needs no exchange row of a given code, but it still needs rows to read: PARA and
    // PARAMETERS are both empty by now.
    EXPECT_THROW(LoadExchangeParams(s, "All"), DbError);
}

TEST(LoadExchangeParams, EachSessionKeepsItsOwnValues) {
    TestCompany first;
    TestCompany second;
    fillMcx(first);
    LoadExchangeParams(first.session(), "MCX");
    // Loaded after the first company and from a row without a charge code. If the two sessions
    // shared one store, this call would wipe the STAXC loaded just before.
    LoadExchangeParams(second.session(), "MCX");
    EXPECT_EQ(exchangeParams(first.session()).StaxChargeCode, "STAXC");
    EXPECT_EQ(exchangeParams(second.session()).StaxChargeCode, "");
    // Forgetting reads nothing again: the first company's row still holds STAXC, but its code
    // stays empty until the next load.
    forgetExchangeParams(first.session());
    EXPECT_EQ(exchangeParams(first.session()).StaxChargeCode, "") << "forgotten values start empty";
}

TEST(ExchangeGetters, ReadTheExchangesRowOrTheFirstRow) {
    TestCompany c;
    Session& s = c.session();
    setPara(c, "MCX",
            "COMCLGBANK = 'CLGBANK', COMCMID = 'CM001', MTMDAYS = 1, FOLDERS = '/data/mcx', NSETRDID = 'TM42',"
            " SMTPUSERID = 'mailer', DEFAULTEXCHANGE = 'NCDEX'");
    // Each row names the other exchange as its default, so the answer tells which row was read:
    // NCDEX can only come from the MCX row.
    setPara(c, "NCDEX", "SMTPUSERID = 'other', DEFAULTEXCHANGE = 'MCX'");

    EXPECT_EQ(GetDefaultExchange(s), "NCDEX") << "the row stored first";
    EXPECT_EQ(GetSmtpUser(s), "mailer");
    EXPECT_EQ(GetClearingBank(s, "MCX"), "CLGBANK");
    EXPECT_EQ(GetCmId(s, "MCX"), "CM001");
    EXPECT_EQ(GetMtmDays(s, "MCX"), 1);
    EXPECT_EQ(GetImportFolder(s, "MCX"), "/data/mcx");
    EXPECT_EQ(GetTradingMemberId(s, "MCX"), "TM42");

    // NCDEX has the row but not the values.
    EXPECT_EQ(GetClearingBank(s, "NCDEX"), "");
    EXPECT_EQ(GetCmId(s, "NCDEX"), "");
    EXPECT_EQ(GetMtmDays(s, "NCDEX"), 0);
    EXPECT_EQ(GetImportFolder(s, "NCDEX"), "");
    EXPECT_EQ(GetTradingMemberId(s, "NCDEX"), "");

    // An exchange without a row.
    EXPECT_THROW(GetClearingBank(s, "NDF"), DbError);
    EXPECT_THROW(GetCmId(s, "NDF"), DbError);
    EXPECT_EQ(GetMtmDays(s, "NDF"), 0);
    EXPECT_EQ(GetImportFolder(s, "NDF"), "");
    EXPECT_EQ(GetTradingMemberId(s, "NDF"), "");

    c.db().exec("DELETE FROM " + c.table("PARA"));
    EXPECT_THROW(GetDefaultExchange(s), DbError);
    // With PARA empty, the mail getters and CompanyPrefix give empty text, while
    // GetDefaultExchange above has nothing to fall back on and throws.
    EXPECT_EQ(GetSmtpUser(s), "");
    EXPECT_EQ(GetSmtpPassword(s), "");
    EXPECT_EQ(CompanyPrefix(s, s.con3), "");
}

TEST(ExchangeGetters, StampAccountsFollowTheNewBillSwitch) {
    TestCompany c;
    Session& s = c.session();
    // Accounts from PARA begin with P and those from TAX_DETAIL with T, so each result shows which
    // table it came from. The TURNTAX row is there to be passed over: a lookup by exchange alone
    // could return WRONG.
    setPara(c, "MCX", "STAMPDUTYCONTROL = 'PSTAMP', STAXSTAMP_CONTROL = 'PSTAX'");
    c.db().exec("INSERT INTO " + c.table("TAX_DETAIL") + " (EXCHANGE, TAXTYPE, CONTROLAC, STAX_CONTROLAC) VALUES"
                " ('MCX', 'STAMPDUTY', 'TSTAMP', 'TSTAX'), ('MCX', 'TURNTAX', 'WRONG', 'WRONG'),"
                " ('NCDEX', 'STAMPDUTY', 'NSTAMP', NULL)");
    const struct {
        QVariant flag;
        const char* stamp;
        const char* stax;
    } cases[] = {
        {QString("N"), "PSTAMP", "PSTAX"},
        // Read as the charge calculator reads it: not set is the old pattern, so its duty reaches the old accounts.
        {QVariant(), "PSTAMP", "PSTAX"},
        {QString("Y"), "TSTAMP", "TSTAX"},
    };
    for (const auto& k : cases) {
        c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET NEWBILL_STAMP = $1::text", {k.flag});
        EXPECT_EQ(GetStampControlAc(s, "MCX"), k.stamp) << k.flag.toString().toStdString();
        EXPECT_EQ(GetStampStaxControlAc(s, "MCX"), k.stax) << k.flag.toString().toStdString();
    }
    // The loop ended with the switch at Y, so this still reads TAX_DETAIL. The NULL in its
    // STAX_CONTROLAC comes back as empty text, not as an error.
    EXPECT_EQ(GetStampControlAc(s, "NCDEX"), "NSTAMP");
    EXPECT_EQ(GetStampStaxControlAc(s, "NCDEX"), "");
    EXPECT_THROW(GetStampControlAc(s, "DGCX"), DbError) << "no STAMPDUTY row for the exchange";

    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET NEWBILL_STAMP = 'N'");
    EXPECT_EQ(GetStampStaxControlAc(s, "NCDEX"), "");
    EXPECT_THROW(GetStampControlAc(s, "DGCX"), DbError) << "no PARA row for the exchange";
    c.db().exec("DELETE FROM " + c.table("PARAMETERS"));
    // Without the switch row there is no way to choose between the two tables, so the call fails
    // although both hold an account for MCX.
    EXPECT_THROW(GetStampControlAc(s, "MCX"), DbError);
}

TEST(ExchangeGetters, StockDbLinkIsTheSeparateNseDatabase) {
    TestCompany c;
    Session& s = c.session();
    const QString dbmast = c.table("DBMAST");
    // A leftover value, to show that a search that finds nothing empties the field instead of
    // leaving the old link in use.
    exchangeParams(s).StockDbLink = "STALE";
    // Each row misses one condition: the first is not marked separate, the second belongs to
    // another exchange and the third has no link name.
    c.db().exec("INSERT INTO " + dbmast + " (EXCHANGE, LINKNAME, SEP_DB) VALUES ('NSE', 'NOTSEP', 'N'),"
                " ('BSE', 'BSELINK', 'Y'), ('NSE', NULL, 'Y')");
    GetStockDbLink(s);
    EXPECT_EQ(exchangeParams(s).StockDbLink, "");
    c.db().exec("INSERT INTO " + dbmast + " (EXCHANGE, LINKNAME, SEP_DB) VALUES ('NSE', 'STOCKLNK', 'Y')");
    // The NSE row without a name is still in the table, and it must not win over the new row that
    // has one.
    GetStockDbLink(s);
    EXPECT_EQ(exchangeParams(s).StockDbLink, "STOCKLNK");
}

TEST(ExchangeGetters, CompanyPrefixIsTheFirstThreeLettersOfTheFirstRow) {
    TestCompany c("Sharekhan Commodities");
    Session& s = c.session();
    EXPECT_EQ(CompanyPrefix(s, s.con3), "Sha");
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMPANY = 'AB'");
    // A name shorter than three letters comes back whole, without padding.
    EXPECT_EQ(CompanyPrefix(s, s.con3), "AB");
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMPANY = NULL");
    EXPECT_EQ(CompanyPrefix(s, s.con3), "");
}

TEST(SmtpPassword, IsKeptProtectedAndReadBackPlain) {
    TestCompany c;
    Session& s = c.session();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The mail key goes to settings of this test's own; the company's are put back for its removal.
    struct Restore {
        Session& s;
        ProtectedSettings saved;
        // Locals are destroyed in reverse order, so this runs before dir and c go, and also when a
        // failed ASSERT or an exception ends the test early.
        ~Restore() { s.settings() = saved; }
    } restore{s, s.settings()};
    s.settings() = ProtectedSettings(dir.filePath("settings.conf"));

    const QString stored = ProtectMailPassword(s.settings(), "s3cret-Mail!");
    EXPECT_TRUE(isProtectedMailPassword(stored));
    EXPECT_FALSE(stored.contains("s3cret")) << "the database never holds the plain password";
    // Two protected texts of the same password differ, so stored values cannot be compared to find
    // out whether a password has changed; they have to be revealed first.
    EXPECT_NE(ProtectMailPassword(s.settings(), "s3cret-Mail!"), stored) << "every protection has a fresh nonce";
    // Written to every row, because GetSmtpPassword takes no exchange and reads whichever row
    // comes first.
    c.db().exec("UPDATE " + c.table("PARA") + " SET SMTPASSWORD = $1::text", {stored});
    EXPECT_EQ(GetSmtpPassword(s), "s3cret-Mail!");

    // An altered text or another installation's key gives nothing, never a wrong password.
    QString altered = stored;
    // A character in the middle: every bit of it counts (the last ones of base64 may be padding).
    const qsizetype middle = altered.size() / 2 + 4;
    // Whatever stood there is replaced by a different letter that base64 also uses. The text can
    // still be decoded, so the refusal has to come from its changed content.
    altered[middle] = altered[middle] == 'A' ? 'B' : 'A';
    EXPECT_EQ(RevealMailPassword(s.settings(), altered), "");
    EXPECT_EQ(RevealMailPassword(ProtectedSettings(dir.filePath("other.conf")), stored), "");

    // A password an older schema holds in the clear is still read.
    c.db().exec("UPDATE " + c.table("PARA") + " SET SMTPASSWORD = 'plainpw'");
    // Text that is not in the protected form is returned as it stands, while a damaged protected
    // text gives nothing. Mixing up the two would hand the damaged text to the mail server as a
    // password.
    EXPECT_EQ(GetSmtpPassword(s), "plainpw");
    c.db().exec("UPDATE " + c.table("PARA") + " SET SMTPASSWORD = NULL");
    EXPECT_EQ(GetSmtpPassword(s), "");
    // An empty password stays empty instead of becoming a protected text, so an unset password
    // still looks unset in the table.
    EXPECT_EQ(ProtectMailPassword(s.settings(), ""), "");
    // Passwords that could not be revealed gave empty text without a message box, so telling the
    // user is left to the caller.
    EXPECT_TRUE(c.ui().messages.empty());
}

}  // namespace
}  // namespace tarvex
