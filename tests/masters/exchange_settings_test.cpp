/*
 * Tests loading and saving of the settings held in two tables: PARA, with a row for each exchange,
 * and PARAMETERS, with the firm's switches. One save writes the chosen exchange's row, some
 * columns of every exchange's row, and the switches, and it must take effect whole or not at all.
 * The usual path is to load the values, change a few by control name, save, and then read the
 * columns back or compare snapshots. Loaded values also carry what was shown, so a save can be
 * refused when another workstation has changed the settings since. Other tests cover days held by
 * a running job, missing rows and the schema upgrade.
 */
#include "masters/exchange_settings.h"
#include "schema/parameters_layout.h"

#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "schema/upgrade.h"
#include "platform/session.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tarvex {
namespace {

using test::TestCompany;

// Stands for NULL in values read back, so that a stored NULL, an empty text and a missing row
// ("<no row>") stay three different results.
const QString kSettingsNull = "<null>";

// One column of a table's first row (PARA: the row of the exchange), NULL shown as <null>.
QString paraValue(TestCompany& c, const QString& exchange, const QString& column) {
    // A column name cannot be a bound parameter, so it is joined into the statement, while the
    // exchange is bound. The cast returns the database's own text form, which is why callers
    // expect "12.3600" and "2024-06-15".
    const auto row = c.db().firstRow("SELECT " + column + "::text AS v FROM " + c.table("PARA") +
                                         " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                     {exchange});
    return !row ? QString("<no row>") : row->isNull("v") ? kSettingsNull : row->text("v");
}

QString switchValue(TestCompany& c, const QString& column) {
    // There is no ordering or condition, because the switches are read as a single row.
    const auto row = c.db().firstRow("SELECT " + column + "::text AS v FROM " + c.table("PARAMETERS") + " LIMIT 1");
    return !row ? QString("<no row>") : row->isNull("v") ? kSettingsNull : row->text("v");
}

// Every row of both tables, as the database writes a record.
std::string snapshot(TestCompany& c) {
    QStringList out;
    // Casting the whole record to text takes in every column without naming it, so a change to a
    // column no test mentions still shows. The ordering is needed because PostgreSQL may return
    // updated rows in a different place.
    for (const Row& r : c.db().rows("SELECT p::text AS r FROM " + c.table("PARA") + " p ORDER BY ROW_ID"))
        out << r.text("r");
    for (const Row& r : c.db().rows("SELECT p::text AS r FROM " + c.table("PARAMETERS") + " p")) out << r.text("r");
    return out.join("\n").toStdString();
}

// What the window shows for the exchange: its row and the switches.
ParamValues shown(TestCompany& c, const QString& exchange) {
    // value() throws when the exchange has no row, which ends the test at once. Only texts and
    // dates are added from the switches; the record of what was shown remains the one that came
    // with the exchange's row.
    ParamValues v = LoadExchangeSettings(c.session(), exchange).value();
    const ParamValues switches = LoadFirmSwitches(c.session()).value();
    v.texts.insert(switches.texts);
    v.dates.insert(switches.dates);
    return v;
}

TEST(ExchangeSettingsSave, WritesTheChosenRowEveryRowAndTheSwitches) {
    TestCompany c;
    // Starting from loaded values matters: the save writes all of the window's fields, so those
    // not changed below must go back as they were.
    ParamValues v = shown(c, "MCX");
    v.texts["Text2"] = "022-2345";           // chosen row
    v.texts["Text22"] = "12.36";             // chosen row, number
    v.texts["DataBlockDate"] = "15-06-2024"; // chosen row, date text
    // Date pickers travel as QDate in a map of their own, whereas the lock date above is typed
    // text in day-month-year order.
    v.dates["DTPicker5"] = QDate(2024, 7, 1);
    v.texts["Combo15"] = "C";
    v.texts["Text52"] = "40";
    v.texts["Text9"] = "NCDEX";              // every row
    v.texts["Combo5"] = "Normal";
    v.texts["Text51"] = "Interest on debit";
    v.texts["Combo10"] = "Y";                // switches
    v.texts["Combo16"] = "N";
    v.texts["Text53"] = "C:\\LOGO.BMP";

    const ParamSaveOutcome outcome = SaveParameters(c.session(), "MCX", v);

    EXPECT_TRUE(outcome.saved);
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_EQ(c.ui().messages[0].text, "Parameters successfully updated");
    EXPECT_EQ(c.ui().messages[0].caption, "Information");
    EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::Information);

    EXPECT_EQ(paraValue(c, "MCX", "PHNOS"), "022-2345");
    // The column keeps four decimals, so the typed 12.36 reads back as 12.3600.
    EXPECT_EQ(paraValue(c, "MCX", "STAXPER"), "12.3600");
    EXPECT_EQ(paraValue(c, "MCX", "DATABLOCKDATE"), "2024-06-15");
    EXPECT_EQ(paraValue(c, "MCX", "EXPIRYBILLINGSTARTDATE"), "2024-07-01");
    EXPECT_EQ(paraValue(c, "MCX", "MARCODE"), "C");
    EXPECT_EQ(paraValue(c, "MCX", "CONTLINE"), "40");
    // The other exchange keeps its own settings and takes the firm-wide ones.
    EXPECT_EQ(paraValue(c, "NCDEX", "PHNOS"), kSettingsNull);
    EXPECT_EQ(paraValue(c, "NCDEX", "DATABLOCKDATE"), kSettingsNull);
    EXPECT_EQ(paraValue(c, "NCDEX", "CONTLINE"), "30");
    // These three were saved with MCX chosen, yet must be found in the NCDEX row as well.
    for (const QString exchange : {"MCX", "NCDEX"}) {
        EXPECT_EQ(paraValue(c, exchange, "DEFAULTEXCHANGE"), "NCDEX") << exchange.toStdString();
        EXPECT_EQ(paraValue(c, exchange, "RPTSIZE"), "Normal") << exchange.toStdString();
        EXPECT_EQ(paraValue(c, exchange, "INTTCAL_NARR"), "Interest on debit") << exchange.toStdString();
    }
    EXPECT_EQ(switchValue(c, "CLIENTVERIFY"), "Y");
    EXPECT_EQ(switchValue(c, "TURNTAXONEXP"), "N");
    EXPECT_EQ(switchValue(c, "COMP_LOGO_URL"), "C:\\LOGO.BMP");
    // Not changed above, so this shows that a switch keeps its loaded value when it is written
    // back.
    EXPECT_EQ(switchValue(c, "VALDATEFIN"), "Y");
    EXPECT_EQ(switchValue(c, "NEWBILL_STAMP"), "N");  // not the window's
}

TEST(ExchangeSettingsSave, IsRolledBackWholeWhenAStatementFails) {
    TestCompany c;
    // The table name comes as "schema.table"; the part before the dot is needed to create the
    // trigger function in the same schema.
    const QString schemaName = c.table("PARAMETERS").section('.', 0, 0);
    struct Case {
        const char* name;
        // Applied after valid changes have been made for all three statements, so only the spoiled
        // value or the trigger can cause the failure.
        std::function<void(ParamValues&)> spoil;
        QStringList setupSql;
    };
    const Case cases[] = {
        // Numbers past their columns are refused before the transaction; texts are held short by their boxes.
        {"chosen row: a phone number too long", [](ParamValues& v) { v.texts["Text2"] = QString(51, '9'); }, {}},
        {"chosen row: a trader id too long", [](ParamValues& v) { v.texts["Text5"] = QString(11, 'T'); }, {}},
        {"every row: a narration too long", [](ParamValues& v) { v.texts["Text51"] = QString(51, 'N'); }, {}},
        {"switches: a logo path too long", [](ParamValues& v) { v.texts["Text53"] = QString(101, 'L'); }, {}},
        {"switches: refused by a trigger", [](ParamValues&) {},
         {"CREATE FUNCTION " + schemaName + ".refuse_switches() RETURNS trigger LANGUAGE plpgsql AS "
          "$$BEGIN RAISE EXCEPTION 'switches are locked'; END$$",
          "CREATE TRIGGER refuse_switches BEFORE UPDATE ON " + c.table("PARAMETERS") +
              " FOR EACH ROW EXECUTE FUNCTION " + schemaName + ".refuse_switches()"}},
    };
    // All cases share one company and nothing removes the trigger, so the case that creates it has
    // to stay last: it would make every later save fail.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const QString& sql : k.setupSql) c.db().exec(sql);
        // Taken after the setup statements, so that the comparison covers only what the save did.
        const std::string before = snapshot(c);
        c.ui().clear();
        ParamValues v = shown(c, "MCX");
        // With a change in each statement's part, a partial commit of any of them would alter the
        // snapshot. The first case then replaces this phone number with one of 51 digits.
        v.texts["Text2"] = "99999";       // the chosen row's statement
        v.texts["Text9"] = "NMCE";        // every row's statement
        v.texts["Combo10"] = "Y";         // the switches' statement
        k.spoil(v);

        // The error reaches the caller as an exception and no message is shown, so telling the
        // user is left to the caller.
        EXPECT_THROW(SaveParameters(c.session(), "MCX", v), DbError);

        EXPECT_EQ(snapshot(c), before);
        EXPECT_TRUE(c.ui().messages.empty());
        // A transaction left open would also take in the setup and save of the next case.
        EXPECT_FALSE(c.db().inTransaction());
    }
}

TEST(ExchangeSettingsLoad, ShowsEachColumnAsItsFieldShowsIt) {
    TestCompany c;
    c.db().exec("UPDATE " + c.table("PARA") +
                " SET STAXPER = 12.5, MTMDAYS = 1, PHYCONT_CHARGES = 5, DATABLOCKDATE = DATE '2024-09-30',"
                " STAXTURN_STARTDATE = DATE '2024-05-01', COMBROKCODE = 'CB01', FOBROKPAYCODE = 'FB01',"
                " STAMPDUTY_ROUND = 'Y', VOUCHERFLAG = 'Y', PHNOS = 'abc' WHERE EXCHANGE = 'MCX'");
    // NULLs in NCDEX bring out the text shown for a missing value. FOBROKPAYCODE is filled while
    // COMBROKCODE is NULL, to show that the first stands in for the second.
    c.db().exec("UPDATE " + c.table("PARA") +
                " SET STAMPDUTY_ROUND = NULL, VOUCHERFLAG = NULL, VOUBANKAC = NULL, TRDORDEDIT = NULL,"
                " STAXTURN_ACTIVATE = NULL, RPTSIZE = NULL, COMBROKCODE = NULL, FOBROKPAYCODE = 'FB02',"
                " FUTMONTHLYBILL = NULL, CONTLINE = NULL, FINYRFROM = NULL WHERE EXCHANGE = 'NCDEX'");
    c.db().exec("UPDATE " + c.table("PARAMETERS") +
                " SET BRACFIXES = NULL, CLIENTVERIFY = NULL, MULTI_IN_TRDEDIT = NULL, NETAMOUNTROUND = NULL,"
                " VALDATEFIN = NULL, TURNTAXONEXP = NULL, COMP_LOGO_URL = NULL");

    const ParamValues mcx = LoadExchangeSettings(c.session(), "MCX").value();
    const ParamValues ncdex = LoadExchangeSettings(c.session(), "NCDEX").value();
    const ParamValues switches = LoadFirmSwitches(c.session()).value();

    struct Case {
        const ParamValues* values;
        const char* control;
        const char* shows;
    };
    // NULL does not show the same everywhere: most of the switches tested become "N", but Combo13
    // and Combo16 become "Y", the report size becomes "Maximum", and numbers and texts become
    // empty. Text12 takes COMBROKCODE when it is set (CB01, although FB01 is stored too) and
    // FOBROKPAYCODE otherwise (FB02). The rate shows as 12.5, without the column's trailing zeros.
    const Case texts[] = {
        {&mcx, "Text22", "12.5"},       {&mcx, "Text3", "1"},           {&mcx, "Text57", "5"},
        {&mcx, "DataBlockDate", "30-09-2024"}, {&mcx, "Text16", ""},    {&mcx, "Text12", "CB01"},
        {&mcx, "Combo11", "Y"},         {&mcx, "Combo7", "Y"},          {&mcx, "Text2", "abc"},
        {&mcx, "Text52", "30"},         {&mcx, "Combo5", "Maximum"},    {&mcx, "ACOPEN_NARR", "A/C OPENING CHARGES"},
        {&ncdex, "Combo11", "N"},       {&ncdex, "Combo7", "N"},        {&ncdex, "Combo8", "N"},
        {&ncdex, "Combo6", "N"},        {&ncdex, "Combo1", "N"},        {&ncdex, "Combo5", "Maximum"},
        {&ncdex, "Text12", "FB02"},     {&ncdex, "Combo2", ""},         {&ncdex, "Text52", ""},
        {&ncdex, "Text22", ""},
        {&switches, "Combo9", "N"},     {&switches, "Combo10", "N"},    {&switches, "Combo12", "N"},
        {&switches, "Combo14", "N"},    {&switches, "Combo13", "Y"},    {&switches, "Combo16", "Y"},
        {&switches, "Text53", ""},
    };
    for (const Case& k : texts) {
        // Checked separately because an expected empty text alone would not prove that the control
        // was loaded at all.
        EXPECT_TRUE(k.values->texts.contains(k.control)) << k.control;
        EXPECT_EQ(k.values->text(k.control), k.shows) << k.control;
    }
    EXPECT_EQ(mcx.date("DTPicker3"), QDate(2024, 5, 1));
    EXPECT_EQ(mcx.date("DTPicker1"), QDate(2024, 4, 1));
    // A NULL date is loaded as an invalid QDate, not as a substitute day.
    EXPECT_FALSE(ncdex.date("DTPicker1").isValid());
    EXPECT_FALSE(ncdex.date("DTPicker3").isValid());
    // An unknown exchange gives an empty optional instead of a set of defaults.
    EXPECT_FALSE(LoadExchangeSettings(c.session(), "ZZZ").has_value());
}

TEST(ExchangeSettingsSave, StoresEachFieldByItsRule) {
    struct Case {
        const char* name;
        const char* setupSql;  // on the MCX row, before the window reads it
        const char* control;
        const char* typed;
        const char* column;
        const char* stored;
    };
    // An empty box has two meanings. For the rate, the mark-to-market days and the two tax
    // accounts it keeps what is stored; for the lock date, charge, margin code and plain texts it
    // stores NULL. The typed " 1,012.5" loses its space and comma and is stored as 1012.5000.
    const Case cases[] = {
        {"an empty rate keeps the stored one", "STAXPER = 10", "Text22", "", "STAXPER", "10.0000"},
        {"a rate is stored as typed, its group commas dropped", "STAXPER = 10", "Text22", " 1,012.5", "STAXPER",
         "1012.5000"},
        {"empty mark-to-market days keep the stored ones", "MTMDAYS = 1", "Text3", "", "MTMDAYS", "1"},
        {"an empty transaction-fee account keeps the stored one", "STAXTURN_CONTROL = 'STC'", "Text4", "",
         "STAXTURN_CONTROL", "STC"},
        {"an empty stamp-duty tax account keeps the stored one", "STAXSTAMP_CONTROL = 'SSC'", "Text50", "",
         "STAXSTAMP_CONTROL", "SSC"},
        {"an account is stored as typed", "STAXTURN_CONTROL = 'STC'", "Text4", "NEWAC", "STAXTURN_CONTROL", "NEWAC"},
        {"an empty lock date removes the lock", "DATABLOCKDATE = DATE '2024-06-01'", "DataBlockDate", "",
         "DATABLOCKDATE", "<null>"},
        {"a typed date is stored as that day", "PHNOS = NULL", "Text16", "01-05-2024", "FOSTTONBILLEFFECTDATE",
         "2024-05-01"},
        {"an empty charge stores NULL", "PHYCONT_CHARGES = 5", "Text57", "", "PHYCONT_CHARGES",
         "<null>"},
        {"a charge is stored as typed", "PHYCONT_CHARGES = 5", "Text57", "12.5", "PHYCONT_CHARGES", "12.50"},
        {"an empty margin code stores NULL", "MARCODE = 'D'", "Combo15", "", "MARCODE", "<null>"},
        {"an empty text stores NULL", "PHNOS = '123'", "Text2", "", "PHNOS", "<null>"},
        {"the payable brokerage account is written to COMBROKCODE", "COMBROKCODE = 'CB', FOBROKPAYCODE = 'FB'",
         "Text12", "", "COMBROKCODE", "<null>"},
        {"the transfer's payable account is never written", "COMBROKCODE = 'CB', FOBROKPAYCODE = 'FB'", "Text12",
         "XX", "FOBROKPAYCODE", "FB"},
        {"a NULL stamp-duty rounding is stored as N", "STAMPDUTY_ROUND = NULL", "Text2", "1", "STAMPDUTY_ROUND", "N"},
        {"a NULL bank-account switch is stored as N", "VOUBANKAC = NULL", "Text2", "1", "VOUBANKAC", "N"},
    };
    TestCompany c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Has to come before the values are loaded: a change made after loading would get the save
        // refused as another workstation's. One company serves all cases, so each sets the columns
        // it depends on.
        c.db().exec("UPDATE " + c.table("PARA") + " SET " + k.setupSql + " WHERE EXCHANGE = 'MCX'");
        ParamValues v = shown(c, "MCX");
        // In the last two cases the changed box is not the one under test: the NULL column was
        // loaded as "N", and saving the phone number writes that "N" back.
        v.texts[k.control] = k.typed;
        ASSERT_TRUE(SaveParameters(c.session(), "MCX", v).saved);
        EXPECT_EQ(paraValue(c, "MCX", k.column), k.stored);
    }
}

// A save of values shown before another workstation's save is refused and writes nothing.
void expectRefusedAsShownBefore(TestCompany& c, ParamValues mine) {
    // Taken after the other workstation has saved, so it holds that workstation's values, and they
    // must survive the refused save.
    const std::string before = snapshot(c);
    c.ui().clear();
    mine.texts["Text2"] = "022-2345";
    EXPECT_FALSE(SaveParameters(c.session(), "MCX", mine).saved);
    EXPECT_EQ(c.ui().texts(), QStringList{"The parameters were changed on another workstation after they were shown"
                                          " here: nothing saved. Show them again and make the change once more."});
    EXPECT_EQ(snapshot(c), before);
}

// Values loaded before another workstation saved the parameters would put the loaded ones back: a lock date set
// there (15-06-2024) back to none, reopening the locked days, or the firm-wide default exchange saved with another
// exchange's row. The save is refused and writes nothing; loaded again it saves, and saves again.
TEST(ExchangeSettingsSave, ValuesLoadedBeforeAnotherWorkstationSavedAreNotSaved) {
    // The second case saves NCDEX while MCX is on show. It still conflicts, because the default
    // exchange is written to every row, that of MCX included.
    const struct {
        const char* name;
        const char* exchange;
        const char* control;
        const char* typed;
    } elsewhere[] = {
        {"the lock date of the exchange", "MCX", "DataBlockDate", "15-06-2024"},
        {"the default exchange, with another exchange's row", "NCDEX", "Text9", "NCDEX"},
    };
    for (const auto& e : elsewhere) {
        SCOPED_TRACE(e.name);
        TestCompany c;
        // Loaded before the other workstation saves; the whole case rests on this order.
        ParamValues mine = shown(c, "MCX");
        {
            Session other = anotherWorkstation(c, "ADMIN", "other");
            // The same merge as in shown(), but read through the other workstation's session.
            ParamValues theirs = LoadExchangeSettings(other, e.exchange).value();
            const ParamValues switches = LoadFirmSwitches(other).value();
            theirs.texts.insert(switches.texts);
            theirs.dates.insert(switches.dates);
            theirs.texts[e.control] = e.typed;
            ASSERT_TRUE(SaveParameters(other, e.exchange, theirs).saved);
        }
        expectRefusedAsShownBefore(c, mine);

        mine = shown(c, "MCX");
        mine.texts["Text2"] = "022-2345";
        const ParamSaveOutcome first = SaveParameters(c.session(), "MCX", mine);
        ASSERT_TRUE(first.saved);
        // A save returns the state it left behind. Carrying it over lets the next save go ahead
        // without loading again; with the old state, this workstation's own first save would count
        // as a change.
        mine.shown = first.shown;
        mine.texts["Text2"] = "022-9999";
        EXPECT_TRUE(SaveParameters(c.session(), "MCX", mine).saved);
        EXPECT_EQ(paraValue(c, "MCX", "PHNOS"), "022-9999");
        // The other workstation's value survives both saves, because it was part of what was
        // loaded again.
        if (QString(e.control) == "DataBlockDate") EXPECT_EQ(paraValue(c, "MCX", "DATABLOCKDATE"), "2024-06-15");
        else EXPECT_EQ(paraValue(c, "MCX", "DEFAULTEXCHANGE"), "NCDEX");
    }
}

// Posting Parameters writes two of the switches the Parameters window writes back: a window shown before the other
// workstation turned "Transaction Tax On Expiry Trades" off would turn it on again with its save. It is refused,
// writing nothing; shown again it saves and keeps the other's switch.
TEST(ExchangeSettingsSave, SwitchesSavedInPostingParametersSinceShownAreNotPutBack) {
    TestCompany c;
    ParamValues mine = shown(c, "MCX");
    // The switch must start as "Y"; otherwise the "N" at the end would not prove that the other
    // workstation's choice was kept.
    ASSERT_EQ(switchValue(c, "TURNTAXONEXP"), "Y");
    {
        Session other = anotherWorkstation(c, "ADMIN", "other");
        PostingSwitches theirs = LoadPostingSwitches(other).value();
        theirs.turnTaxOnExp = "N";
        ASSERT_TRUE(SavePostingSwitches(other, theirs));
    }
    expectRefusedAsShownBefore(c, mine);

    mine = shown(c, "MCX");
    // Only the phone number is changed. The switch is still written, but now with the "N" that was
    // just loaded.
    mine.texts["Text2"] = "022-2345";
    EXPECT_TRUE(SaveParameters(c.session(), "MCX", mine).saved);
    EXPECT_EQ(switchValue(c, "TURNTAXONEXP"), "N");
    EXPECT_EQ(paraValue(c, "MCX", "PHNOS"), "022-2345");
}

// A lock date set over a day a run holds is refused, writing nothing: the run tested the lock before and would
// commit into the day just locked. Once the run has ended it saves.
TEST(ExchangeSettingsSave, ALockDateOverADayARunHoldsIsNotSaved) {
    TestCompany c;
    ParamValues v = shown(c, "MCX");
    v.texts["DataBlockDate"] = "15-06-2024";
    const std::string before = snapshot(c);
    {
        Session other = anotherWorkstation(c, "clerk", "other");
        // Holds 10 June 2024 until the end of this block. A lock date of 15 June closes that day
        // too, so the two collide. The lock is destroyed before the session it uses, as locals go
        // in reverse order.
        const DayLock run(other, DayUse::Posting, "MCX", QDate(2024, 6, 10), QDate(2024, 6, 10), "Bill Posting DLYMTM");
        ASSERT_TRUE(run.held());
        EXPECT_FALSE(SaveParameters(c.session(), "MCX", v).saved);
        ASSERT_EQ(c.ui().texts().size(), 1);
        EXPECT_TRUE(c.ui().texts()[0].startsWith("Another run is using this day: Bill Posting DLYMTM of MCX 10-06-2024"))
            << c.ui().texts()[0].toStdString();
        EXPECT_EQ(snapshot(c), before);
        // The refusal must not leave a transaction open on the session that is used again below.
        EXPECT_FALSE(c.db().inTransaction());
    }
    // The same values are saved without loading again: the refused attempt changed nothing, so
    // what they show is still current.
    EXPECT_TRUE(SaveParameters(c.session(), "MCX", v).saved);
    EXPECT_EQ(paraValue(c, "MCX", "DATABLOCKDATE"), "2024-06-15");
}

// A box left up must not keep the days a later lock date closes from the other workstations: the save's word,
// saved or refused, is shown once it has let them go.
TEST(ExchangeSettingsSave, ItsWordIsShownOnceTheDaysTheLockDateClosesAreLetGo) {
    TestCompany c;
    Session other = anotherWorkstation(c, "clerk", "other");
    QStringList whileShown;
    // Called while a message is on show. It tries to take 10 June from the other workstation and
    // notes the outcome: if the save still held the days, the refusal text would be recorded
    // instead. The trial lock ends with the callback.
    c.ui().whileTelling([&] {
        const DayLock run(other, DayUse::Posting, "MCX", QDate(2024, 6, 10), QDate(2024, 6, 10), "Bill Posting DLYMTM");
        whileShown << (run.held() ? QString("the day free") : run.refusal());
    });
    ParamValues v = shown(c, "MCX");
    v.texts["DataBlockDate"] = "15-06-2024";
    EXPECT_TRUE(SaveParameters(c.session(), "MCX", v).saved);
    EXPECT_EQ(c.ui().texts(), QStringList{"Parameters successfully updated"});
    // Comparing the joined list also proves that the callback ran exactly once; a message that
    // never appeared would leave it empty.
    EXPECT_EQ(whileShown.join('|').toStdString(), "the day free");

    // Refused after the days were taken: the settings changed elsewhere since they were shown.
    c.ui().clear();
    whileShown.clear();
    v = shown(c, "MCX");
    v.texts["DataBlockDate"] = "20-06-2024";
    // Done after loading, this plays the part of another workstation's save. The new date of 20
    // June again covers the day that the callback tries to take.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-06-01' WHERE EXCHANGE = 'MCX'");
    EXPECT_FALSE(SaveParameters(c.session(), "MCX", v).saved);
    ASSERT_EQ(c.ui().texts().size(), 1);
    EXPECT_TRUE(c.ui().texts()[0].startsWith("The parameters were changed on another workstation")) << c.ui().texts()[0].toStdString();
    // The refusal gives the days back before its message appears, just as the successful save did.
    EXPECT_EQ(whileShown.join('|').toStdString(), "the day free");
}

TEST(ExchangeSettingsSave, WritesNothingWithoutTheRowsItUpdates) {
    TestCompany c;
    {
        const std::string before = snapshot(c);
        // The values come from MCX because nothing can be loaded for an exchange without a row.
        // The default exchange is changed since it goes to every row: even that part must not be
        // written when the chosen row is missing.
        ParamValues v = shown(c, "MCX");
        v.texts["Text9"] = "NMCE";
        const ParamSaveOutcome outcome = SaveParameters(c.session(), "ZZZ", v);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(snapshot(c), before);
        ASSERT_EQ(c.ui().messages.size(), 1u);
        EXPECT_EQ(c.ui().messages[0].text, "Exchange \"ZZZ\" has no parameters row: nothing saved");
        EXPECT_EQ(c.ui().messages[0].caption, "Validate");
    }
    {
        // Loaded before the row is deleted, as shown() would throw without a switches row.
        ParamValues v = shown(c, "MCX");
        c.db().exec("DELETE FROM " + c.table("PARAMETERS"));
        const std::string before = snapshot(c);
        c.ui().clear();
        v.texts["Text9"] = "NMCE";
        EXPECT_FALSE(SaveParameters(c.session(), "MCX", v).saved);
        // The exchange's own row exists here, but it stays as it was too: a missing switches row
        // stops the whole save.
        EXPECT_EQ(snapshot(c), before);
        EXPECT_EQ(c.ui().texts(), QStringList{missingSwitchesRowMessage()});
        EXPECT_FALSE(LoadFirmSwitches(c.session()).has_value());
    }
}

TEST(ParametersLayout, GivesANewSwitchesTableEveryColumnInTheSameRun) {
    // Starts without the PARAMETERS table, so the upgrade has to create it and add its later
    // columns in one run.
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // The logo column's own step comes before the table is made; the run's closing step still gives it.
    schema::UpdateSchema(c.session());
    EXPECT_TRUE(ColumnExists(c.session(), "PARAMETERS", "COMP_LOGO_URL"));
    // The row the upgrade made reads as a new table's row.
    const char* expected[][2] = {{"BRACFIXES", "N"},     {"CLIENTVERIFY", "N"},  {"MULTI_IN_TRDEDIT", "N"},
                                 {"VALDATEFIN", "Y"},    {"NETAMOUNTROUND", "N"}, {"TURNTAXONEXP", "Y"},
                                 {"NEWBILL_STAMP", "N"}, {"COMP_LOGO_URL", "<null>"}, {"COMP_OFF_NAME", "<null>"}};
    // The last two columns are expected to be NULL, written here in the same form that switchValue
    // returns.
    for (const auto& e : expected) EXPECT_EQ(switchValue(c, e[0]), e[1]) << e[0];

    // The layout step is run again on the finished schema and must find nothing to do, so
    // repeating an upgrade changes nothing.
    schema::UpgradeRun again(c.session());
    schema::completeParametersLayout(again);
    EXPECT_EQ(again.changes(), 0);
    EXPECT_TRUE(again.errors().isEmpty());
}

}  // namespace
}  // namespace tarvex
