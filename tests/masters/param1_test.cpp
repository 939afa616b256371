/*
 * Checks the parameters of an exchange at two levels: SaveParameters given edited values directly,
 * and the PARAM1 window filled, saved and reopened. The direct test compares both parameter tables
 * before and after a refusal, to prove that nothing was written. The window tests start with MCX
 * in the session and use NCDEX as the second exchange, which tells settings kept per exchange from
 * those shared by the firm. Messages and modal windows go to the test company's scripted
 * interface, where the tests read them back.
 */
#include "masters/parameters_window.h"
#include "masters/exchange_settings.h"

#include "support/test_company.h"
#include "support/typed_keys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <memory>

namespace tarvex {
namespace {

using test::TestCompany;

// Takes a snapshot of both parameter tables by casting each whole row to text, so a change in any
// column shows up without being named. PARA is ordered by ROW_ID because an updated row may
// otherwise come back in another place and look like a difference.
std::string paraRows(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT p::text AS r FROM " + c.table("PARA") + " p ORDER BY ROW_ID"))
        out << r.text("r");
    for (const Row& r : c.db().rows("SELECT p::text AS r FROM " + c.table("PARAMETERS") + " p")) out << r.text("r");
    return out.join("\n").toStdString();
}

// Reads one column of the exchange's row with the lowest ROW_ID. The column name is spliced into
// the statement, so it has to be a real column name, while the exchange is bound as a parameter.
QString param1Value(TestCompany& c, const QString& exchange, const QString& column) {
    const auto row = c.db().firstRow("SELECT " + column + "::text AS v FROM " + c.table("PARA") +
                                         " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                     {exchange});
    // The two markers keep a missing row and a null apart from each other and from a stored empty
    // text.
    return !row ? QString("<no row>") : row->isNull("v") ? QString("<null>") : row->text("v");
}

// Builds the full set of values that a save takes: the settings of the exchange with the firm's
// switches laid over them. Where both hold the same key, the switch's value replaces the other.
ParamValues param1Shown(TestCompany& c, const QString& exchange) {
    ParamValues v = LoadExchangeSettings(c.session(), exchange).value();
    const ParamValues switches = LoadFirmSwitches(c.session()).value();
    v.texts.insert(switches.texts);
    v.dates.insert(switches.dates);
    return v;
}

// The code is stored exactly as given. The case that types "ac01" relies on this, since only AC01
// exists.
void addParamAccount(TestCompany& c, const QString& code) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, 'Account opening')",
                {code});
}

// The financial year of the test company is 01-04-2024 to 31-03-2025.
TEST(Param1Checks, RefuseInTheirOrderWithTheirMessagesAndWriteNothing) {
    // Each case edits the values as they were loaded, so a refusal can be put down to the edit
    // alone.
    struct Case {
        const char* name;
        std::function<void(ParamValues&)> edit;
        QString message;  // empty: saved
        QString caption;
        // The control the user should be taken back to; empty where the refusal names none.
        QString focus;
    };
    // The leading blank belongs to the message and is compared with it.
    const QString lockOutside = " Lock Date must be in Between Financial Year";
    const Case cases[] = {
        {"transaction-fee tax on without its start date",
         [](ParamValues& v) {
             v.texts["Combo1"] = "Y";
             // An invalid QDate stands for an empty date box.
             v.dates["DTPicker3"] = QDate();
         },
         "Specify STAX on Trxn. Tax Start Date!", "Validate", ""},
        {"transaction-fee tax on with its start date",
         [](ParamValues& v) {
             v.texts["Combo1"] = "Y";
             v.dates["DTPicker3"] = QDate(2024, 4, 1);
         },
         "", "", ""},
        {"lock date a day before the year", [](ParamValues& v) { v.texts["DataBlockDate"] = "31-03-2024"; },
         lockOutside, "Validate", ""},
        {"lock date a day after the year", [](ParamValues& v) { v.texts["DataBlockDate"] = "01-04-2025"; },
         lockOutside, "Validate", ""},
        {"lock date on the first day", [](ParamValues& v) { v.texts["DataBlockDate"] = "01-04-2024"; }, "", "", ""},
        {"lock date on the last day", [](ParamValues& v) { v.texts["DataBlockDate"] = "31-03-2025"; }, "", "", ""},
        {"a bound with no date is not tested",
         [](ParamValues& v) {
             // With the lower bound empty only the upper one, 31-03-2025, is left, and 01-01-2000
             // lies before it, so the save goes through.
             v.dates["DTPicker1"] = QDate();
             v.texts["DataBlockDate"] = "01-01-2000";
         },
         "", "", ""},
        {"a lock date that is no date", [](ParamValues& v) { v.texts["DataBlockDate"] = "3113"; }, "Invalid Date",
         "", "DataBlockDate"},
        {"an opening charge account that does not exist",
         [](ParamValues& v) { v.texts["ACOPENCHARGECODE"] = "NOSUCH"; }, "Invalid Code!", "", "ACOPENCHARGECODE"},
        {"an opening charge account looked up as typed", [](ParamValues& v) { v.texts["ACOPENCHARGECODE"] = "ac01"; },
         "Invalid Code!", "", "ACOPENCHARGECODE"},
        {"an existing opening charge account", [](ParamValues& v) { v.texts["ACOPENCHARGECODE"] = "AC01"; }, "", "",
         ""},
        {"empty lines on the contract note", [](ParamValues& v) { v.texts["Text52"] = ""; }, "Invalid Number!",
         "Validate", "Text52"},
        {"lines on the contract note that are no number", [](ParamValues& v) { v.texts["Text52"] = "3O"; },
         "Invalid Number!", "Validate", "Text52"},
        {"an STT date that is no date", [](ParamValues& v) { v.texts["Text16"] = "32-01-2024"; }, "Invalid Date", "",
         "Text16"},
        // Rates and counts are read whole: never their leading digits, an exponent or what the server makes of NaN.
        {"lines on the contract note with an exponent", [](ParamValues& v) { v.texts["Text52"] = "4e1"; },
         "Invalid Number!", "Validate", "Text52"},
        {"a tax rate with a percent sign", [](ParamValues& v) { v.texts["Text22"] = "12.5%"; },
         "Invalid Number for \"S.Tax %[New Rate]\"", "Validate", "Text22"},
        {"a tax rate with a decimal comma", [](ParamValues& v) { v.texts["Text21"] = "12,5"; },
         "Invalid Number for \"S.Tax %[Old Rate]\"", "Validate", "Text21"},
        {"a stamp duty rate with an exponent", [](ParamValues& v) { v.texts["Text44"] = "1e-2"; },
         "Invalid Number for \"Stamp Duty %\"", "Validate", "Text44"},
        {"mark-to-market days that are no number", [](ParamValues& v) { v.texts["Text3"] = "abc"; },
         "Invalid Number for \"MTM Posting Intervals (0-Trade Date,1-Next Day)\"", "Validate", "Text3"},
        {"a contract note charge of NaN", [](ParamValues& v) { v.texts["Text57"] = "NaN"; },
         "Invalid Number for \"Phy Contract Note Charges\"", "Validate", "Text57"},
        // Finer than the column keeps, a number would be stored rounded.
        {"a contract note charge finer than paise", [](ParamValues& v) { v.texts["Text57"] = "10.005"; },
         "Invalid Number for \"Phy Contract Note Charges\"", "Validate", "Text57"},
        {"a part of a mark-to-market day", [](ParamValues& v) { v.texts["Text3"] = "0.5"; },
         "Invalid Number for \"MTM Posting Intervals (0-Trade Date,1-Next Day)\"", "Validate", "Text3"},
        {"lines on the contract note with a fraction", [](ParamValues& v) { v.texts["Text52"] = "30.5"; },
         "Invalid Number for \"Lines on Cont. Note\"", "Validate", "Text52"},
        // More whole digits than the column holds failed the save in the server's words.
        {"lines on the contract note past the column's two digits", [](ParamValues& v) { v.texts["Text52"] = "100"; },
         "Invalid Number for \"Lines on Cont. Note\"", "Validate", "Text52"},
        {"mark-to-market days past the column's two digits", [](ParamValues& v) { v.texts["Text3"] = "-100"; },
         "Invalid Number for \"MTM Posting Intervals (0-Trade Date,1-Next Day)\"", "Validate", "Text3"},
        {"a contract note charge past its column's twelve whole digits",
         [](ParamValues& v) { v.texts["Text57"] = "1000000000000"; },
         "Invalid Number for \"Phy Contract Note Charges\"", "Validate", "Text57"},
        {"lines and days at the column's two digits",
         [](ParamValues& v) {
             // The largest values that fit, all in one save: two digits for the lines, two for the
             // days with the sign not counted, and twelve whole digits with two decimals for the
             // charge. The cases above go one step further, with 100, -100 and 1000000000000, and
             // are refused.
             v.texts["Text52"] = "99";
             v.texts["Text3"] = "-99";
             v.texts["Text57"] = "999999999999.99";
         },
         "", "", ""},
        {"the first failing check speaks alone",
         [](ParamValues& v) {
             // Four checks would fail here: the tax start date, the lock date, the account and the
             // number of lines. Only the first may speak. The two cases after this one drop the
             // leading errors in turn and so fix the order of the rest.
             v.texts["Combo1"] = "Y";
             v.dates["DTPicker3"] = QDate();
             v.texts["DataBlockDate"] = "01-01-2000";
             v.texts["ACOPENCHARGECODE"] = "NOSUCH";
             v.texts["Text52"] = "";
         },
         "Specify STAX on Trxn. Tax Start Date!", "Validate", ""},
        {"the lock date before the account",
         [](ParamValues& v) {
             v.texts["DataBlockDate"] = "01-01-2000";
             v.texts["ACOPENCHARGECODE"] = "NOSUCH";
         },
         lockOutside, "Validate", ""},
        {"the account before the lines",
         [](ParamValues& v) {
             v.texts["ACOPENCHARGECODE"] = "NOSUCH";
             v.texts["Text52"] = "x";
         },
         "Invalid Code!", "", "ACOPENCHARGECODE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new company for each case, as an accepted case writes to the tables and would change
        // the starting point of the next. It also means the list of messages starts empty.
        TestCompany c;
        addParamAccount(c, "AC01");
        ParamValues v = param1Shown(c, "MCX");
        // A harmless change to PHNOS made in each case. After an accepted save it proves that the
        // values were written; after a refusal it would show up in the snapshot if only the faulty
        // field had been held back.
        v.texts["Text2"] = "written only when saved";
        k.edit(v);
        // Taken after the account is added, so that this insert does not count as a difference.
        const std::string before = paraRows(c);

        const ParamSaveOutcome outcome = SaveParameters(c.session(), "MCX", v);

        // Exactly one message is expected either way, a confirmation or the first refusal. The
        // test stops here if there is none, because the next line reads the first entry.
        ASSERT_EQ(c.ui().messages.size(), 1u);
        const test::ShownMessage& m = c.ui().messages[0];
        if (k.message.isEmpty()) {
            EXPECT_TRUE(outcome.saved);
            EXPECT_EQ(m.text, "Parameters successfully updated");
            EXPECT_EQ(param1Value(c, "MCX", "PHNOS"), "written only when saved");
            // Caption, icon and focus are tested for refusals only.
            continue;
        }
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(m.text, k.message);
        EXPECT_EQ(m.caption, k.caption);
        // The icon follows from the message, so the table has no column for it: "Invalid Date"
        // comes without one, the other refusals with the information icon.
        EXPECT_EQ(m.icon, k.message == "Invalid Date" ? MsgIcon::None : MsgIcon::Information);
        EXPECT_EQ(outcome.focusControl, k.focus);
        EXPECT_EQ(paraRows(c), before);
    }
}

// Types into a box as a person would, through its key handler.
template <typename W>
W* control(QWidget& window, const char* name) {
    // Finds a child by object name and by type, so a box of another type under that name gives
    // null as well. The failure is recorded with EXPECT because the ASSERT macros cannot be used
    // in a function that returns a value.
    W* w = window.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Googletest builds a new fixture for each test, so each has its own company and no saved setting
// carries over.
class Param1Window : public ::testing::Test {
protected:
    // Set before a window is opened, since the window starts on the exchange in the session.
    void SetUp() override { c.session().exchange = "MCX"; }
    std::unique_ptr<PARAM1> open() { return std::make_unique<PARAM1>(c.session()); }

    // The windows are locals of the tests, so they are destroyed before the company whose session
    // they were given.
    TestCompany c;
};

TEST_F(Param1Window, OpensOnTheExchangeInUseAndShowsEachChosenExchangeWhole) {
    // MCX gets a value in each column under test and NCDEX mostly nulls, so anything left standing
    // from MCX after the switch would be seen.
    c.db().exec("UPDATE " + c.table("PARA") +
                " SET PHNOS = '111', STAMPDUTY_ROUND = 'Y', FUTMONTHLYBILL = 'Y', COMBROKCODE = 'CB',"
                " STAXTURN_STARTDATE = DATE '2024-05-01', DATABLOCKDATE = DATE '2024-06-30' WHERE EXCHANGE = 'MCX'");
    c.db().exec("UPDATE " + c.table("PARA") +
                " SET PHNOS = NULL, STAMPDUTY_ROUND = NULL, FUTMONTHLYBILL = NULL, COMBROKCODE = NULL,"
                " FOBROKPAYCODE = 'FB', STAXTURN_STARTDATE = NULL, DATABLOCKDATE = NULL, FINYRFROM = NULL"
                " WHERE EXCHANGE = 'NCDEX'");
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Parameters");
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w->SSTab1->tabText(3), "Parameter Group4");
    EXPECT_EQ(w->Combo4->currentText(), "MCX");
    EXPECT_EQ(control<QLineEdit>(*w, "Text2")->text(), "111");
    EXPECT_EQ(control<QComboBox>(*w, "Combo11")->currentText(), "Y");
    EXPECT_EQ(control<QComboBox>(*w, "Combo2")->currentText(), "Y");
    EXPECT_EQ(control<QLineEdit>(*w, "Text12")->text(), "CB");
    EXPECT_EQ(control<QLineEdit>(*w, "DataBlockDate")->text(), "30-06-2024");
    EXPECT_EQ(control<DateBox>(*w, "DTPicker3")->date(), QDate(2024, 5, 1));
    // The same box is looked at again after the switch, to show that its rule about being empty
    // follows the row shown.
    auto* yearFrom = control<DateBox>(*w, "DTPicker1");
    EXPECT_EQ(yearFrom->date(), QDate(2024, 4, 1));
    EXPECT_FALSE(yearFrom->emptyAllowed());  // a stored bound cannot be emptied

    // Choosing the other exchange is enough to fill the boxes from its row; no button is pressed.
    w->Combo4->setCurrentText("NCDEX");

    EXPECT_EQ(control<QLineEdit>(*w, "Text2")->text(), "");
    // Two columns set to null alike are shown differently: Combo11 falls back to N, while Combo2
    // is left with nothing selected.
    EXPECT_EQ(control<QComboBox>(*w, "Combo11")->currentText(), "N");
    EXPECT_EQ(control<QComboBox>(*w, "Combo2")->currentIndex(), -1);
    // On MCX this box showed CB from COMBROKCODE. Here COMBROKCODE is null and the text comes from
    // FOBROKPAYCODE.
    EXPECT_EQ(control<QLineEdit>(*w, "Text12")->text(), "FB");
    EXPECT_EQ(control<QLineEdit>(*w, "DataBlockDate")->text(), "");
    EXPECT_FALSE(control<DateBox>(*w, "DTPicker3")->date().isValid());
    EXPECT_FALSE(yearFrom->date().isValid());
    // With no FINYRFROM stored there is no bound to protect, so the box may stay empty.
    EXPECT_TRUE(yearFrom->emptyAllowed());
}

TEST_F(Param1Window, ShowsWhatWasSavedWhenOpenedAgain) {
    {
        // The inner block destroys this window before the next is opened, so what the second one
        // shows must have come from the database.
        auto w = open();
        // Typed letter by letter so that the box's own key handling runs: "tm01" must come back as
        // TM01. The values put in with setText are already in the form in which they are expected
        // back.
        test::typeLetters(control<QLineEdit>(*w, "Text5"), "tm01");
        control<QLineEdit>(*w, "Text9")->setText("NCDEX");
        control<QLineEdit>(*w, "Text51")->setText("Interest charged");
        control<QLineEdit>(*w, "DataBlockDate")->setText("10-10-2024");
        control<QLineEdit>(*w, "Text22")->setText("18");
        control<QComboBox>(*w, "Combo5")->setCurrentText("Normal");
        // setEditText enters free text into an editable box. On a box that is not editable,
        // setCurrentText can only select an entry that exists.
        control<QComboBox>(*w, "Combo15")->setEditText("C");
        control<QComboBox>(*w, "Combo16")->setCurrentText("N");
        control<QComboBox>(*w, "Combo9")->setEditText("Y");
        test::typeLetters(control<QLineEdit>(*w, "Text53"), "logo.bmp");
        auto* picker = control<DateBox>(*w, "DTPicker5");
        picker->setText("150824");
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        // The six digits become a date when the box loses focus. This window is not shown, so the
        // event is sent by hand, and sendEvent handles it before returning, so the date is ready
        // when the save is clicked.
        QCoreApplication::sendEvent(picker, &leave);
        w->Command1->click();
        // Without this save the comparisons below would mean nothing, so the test ends here if it
        // fails.
        ASSERT_EQ(c.ui().texts(), QStringList{"Parameters successfully updated"});
    }
    auto w = open();
    EXPECT_EQ(control<QLineEdit>(*w, "Text5")->text(), "TM01");
    EXPECT_EQ(control<QLineEdit>(*w, "Text9")->text(), "NCDEX");
    EXPECT_EQ(control<QLineEdit>(*w, "Text51")->text(), "Interest charged");
    EXPECT_EQ(control<QLineEdit>(*w, "DataBlockDate")->text(), "10-10-2024");
    EXPECT_EQ(control<QLineEdit>(*w, "Text22")->text(), "18");
    EXPECT_EQ(control<QComboBox>(*w, "Combo5")->currentText(), "Normal");
    EXPECT_EQ(control<QComboBox>(*w, "Combo15")->currentText(), "C");
    EXPECT_EQ(control<QComboBox>(*w, "Combo16")->currentText(), "N");
    EXPECT_EQ(control<QComboBox>(*w, "Combo9")->currentText(), "Y");
    EXPECT_EQ(control<QLineEdit>(*w, "Text53")->text(), "LOGO.BMP");
    // Day, month and two-digit year: 150824 is 15 August 2024.
    EXPECT_EQ(control<DateBox>(*w, "DTPicker5")->date(), QDate(2024, 8, 15));
    // The firm-wide settings went into the other exchange's row too; its own did not.
    w->Combo4->setCurrentText("NCDEX");
    EXPECT_EQ(control<QLineEdit>(*w, "Text9")->text(), "NCDEX");
    EXPECT_EQ(control<QComboBox>(*w, "Combo5")->currentText(), "Normal");
    EXPECT_EQ(control<QLineEdit>(*w, "Text5")->text(), "");
    EXPECT_EQ(control<QLineEdit>(*w, "DataBlockDate")->text(), "");
}

TEST_F(Param1Window, NormalisesTypedDatesWhenTheirBoxIsLeft) {
    auto w = open();
    struct Case {
        const char* control;
        const char* typed;
        const char* shows;
        QStringList messages;
    };
    // Six digits have their year completed, so 010524 shows as 01-05-2024, and eight digits only
    // gain the dashes. 310224 gains them too, but February has no 31st: the message appears and
    // the text stays in the box to be corrected.
    const Case cases[] = {
        {"DataBlockDate", "010524", "01-05-2024", {}},
        {"Text16", "15082024", "15-08-2024", {}},
        {"Text16", "310224", "31-02-2024", {"Invalid Date"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control);
        // The window and its messages are shared by the cases, so the list is emptied before each.
        c.ui().clear();
        auto* box = control<QLineEdit>(*w, k.control);
        box->setText(k.typed);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &leave);
        EXPECT_EQ(box->text(), k.shows);
        EXPECT_EQ(c.ui().texts(), k.messages);
    }
}

TEST_F(Param1Window, KeepsAStoredValueThatIsNotInItsList) {
    // A lower-case "y" is not one of the list's own entries.
    c.db().exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'y' WHERE EXCHANGE = 'MCX'");
    auto w = open();
    EXPECT_EQ(control<QComboBox>(*w, "Combo7")->currentText(), "y");
    w->Command1->click();
    // Saving without touching the box must give back the stored value, not replace it with an
    // entry from the list.
    EXPECT_EQ(param1Value(c, "MCX", "VOUCHERFLAG"), "y");
    // Another exchange's row does not inherit the odd value.
    w->Combo4->setCurrentText("NCDEX");
    EXPECT_EQ(control<QComboBox>(*w, "Combo7")->currentText(), "N");
    // Two entries again: nothing added for the odd value of MCX may remain in the list.
    EXPECT_EQ(control<QComboBox>(*w, "Combo7")->count(), 2);
}

TEST_F(Param1Window, RefusedAccountBringsTheFourthTabForward) {
    auto w = open();
    // Shown and made active so that the box can take the focus the refusal gives it.
    w->show();
    QApplication::setActiveWindow(w.get());
    control<QLineEdit>(*w, "ACOPENCHARGECODE")->setText("nosuch");
    w->Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Code!"});
    // Tabs count from 0, and the window opens on tab 0, so the refusal itself must have brought
    // this one forward.
    EXPECT_EQ(w->SSTab1->currentIndex(), 3);
    EXPECT_EQ(w->focusWidget(), control<QLineEdit>(*w, "ACOPENCHARGECODE"));
    EXPECT_EQ(param1Value(c, "MCX", "ACOPENCHARGECODE"), "<null>");
}

TEST_F(Param1Window, ShowsTheReportMessageWindowAndClosesOnExit) {
    auto w = open();
    QAction* reportMessage = nullptr;
    // The entry sits directly on the menu bar, not inside a menu, so the bar's own actions are
    // searched by their text.
    for (QAction* a : w->findChild<QMenuBar*>()->actions())
        if (a->text() == "Report Message") reportMessage = a;
    ASSERT_NE(reportMessage, nullptr);
    reportMessage->trigger();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"ReportMsg"});

    // Taken before the edit, so it can be compared once the window has been left with the edit
    // unsaved.
    const std::string before = paraRows(c);
    control<QLineEdit>(*w, "Text2")->setText("not saved");
    w->Command2->click();
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(paraRows(c), before);
}

}  // namespace
}  // namespace tarvex
