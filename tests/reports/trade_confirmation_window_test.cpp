/*
 * Drives the two confirmation windows through their boxes and buttons and checks what ends up in
 * the grid, the spreadsheet, the text files and the messages. ConfirmationWindow and DateWise
 * store a few legs and then open a window on them; a test sets the boxes, runs an action and reads
 * the grid back as lines of text. The test company's user interface records messages, progress
 * frames and opened windows. That record grows from action to action, so a test that acts again
 * either clears it first or counts on from what is there.
 */
#include "reports/trade_confirmation_window.h"

#include "app/main_window.h"
#include "app/menu_rights.h"
#include "app/sign_in.h"
#include "app/register.h"
#include "app/startup.h"
#include "common/master_form_window.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/window_registry.h"
#include "reports/confirmation_fixture.h"
#include "support/golden_file.h"
#include "support/grid_text.h"
#include "support/stored_twice.h"
#include "support/typed_keys.h"
#include "support/workbook_part.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace tarvex {
namespace {

// Two clients of a few legs, and the window on their period.
struct ConfirmationWindow : test::ConfirmationDay {
    // The legs are stored and the session's company lines filled in before the window is built on
    // the session. The address prints in pairs, Add1 with Add2 and Add3 with Add4. Text4 and Text6
    // hold the two ends of the period. Leg 2 is a BF leg, which shows once Check1 is cleared.
    ConfirmationWindow() {
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100.5", "0.25", "11", "D1");
        leg(2, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-4", "101", "0.25", "BF");
        leg(3, "02-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-4", "101", "0.25");
        leg(5, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-20", "99", "0.5");
        bill("01-04-2024", "A001", "DLYMTM/1", "10", "1");
        bill("03-04-2024", "A001", "DLYEXP/1", "5", "0.5");
        s.exchange = "MCX";
        s.CompanyName = "Test Commodities Ltd";
        s.CompanyAdd1 = "Bullion Lane";
        s.CompanyAdd2 = "Fort";
        s.CompanyAdd3 = "Mumbai";
        s.CompanyAdd4 = "400001";
        w = std::make_unique<COCONF>(s);
        w->Check5->setChecked(false);  // units; the lots have their case in the statement's tests
        w->Text4->setText("01-04-2024");
        w->Text6->setText("03-04-2024");
    }
    // A member of the derived struct is destroyed before its base, so the window goes while the
    // company and session it was built on still exist.
    std::unique_ptr<COCONF> w;
};

// Six title and caption rows stand on top, so the first client starts at row 6. A001's quantities
// add up to 10 - 4 - 4 = 2 and its credits to 2 x 403.75 = 807.50; with B002 the grand totals are
// 2 - 20 = -18 and 807.50 + 1979.50 = 2787.00.
TEST(TradeConfirmationWindow, ShowWritesAClientBlockPerClientAndTheTotalsOfTheRowsShown) {
    ConfirmationWindow t;
    t.w->Check1->setChecked(false);  // the BF leg counts as a trade
    t.w->Show();
    ASSERT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();
    const QString captions = "|Trade Date|Trade Time|Symbol|StrikePrice|Opt Type|Expiry Date|Type|Qty.|Trade Price|Brok."
                             "|Net Price|Debit|Credit|User Id|Exchange|";
    const QStringList expected{
        "|Test Commodities Ltd|||||||||||||||",
        "|Bullion Lane Fort|||||||||||||||",
        "|Mumbai 400001|||||||||||||||",
        "|Trade Confirmation |||||||||||||||",
        "|Exchange :-MCX|||||||||||||||",
        captions,
        "|Client:  A001   Ravi Traders|||||||||||||||",
        captions,
        "|01-04-2024|10:15:00|GOLD|0.0000||05-06-2024|OPEN|10|100.5000|0.25|100.5250|1005.25|0.00|U1|MCX|",
        "|01-04-2024|10:15:00|GOLD|0.0000||05-06-2024|BF|-4|101.0000|0.25|100.9375|0.00|403.75|U1|MCX|",
        "|02-04-2024|10:15:00|GOLD|0.0000||05-06-2024|OPEN|-4|101.0000|0.25|100.9375|0.00|403.75|U1|MCX|",
        "|||** G Client Totals|||||2||0.75||1005.25|807.50|||",
        "||||||||||||||||",
        "||||||||||||||||",
        "|Client:  B002   Sita Metals|||||||||||||||",
        captions,
        "|02-04-2024|10:15:00|GOLD|0.0000||05-06-2024|OPEN|-20|99.0000|0.50|98.9750|0.00|1979.50|U1|MCX|",
        "|||** G Client Totals|||||-20||0.50||0.00|1979.50|||",
        "||||||||||||||||",
        "|||* Totals|||||-18||1.25||1005.25|2787.00|||",
    };
    EXPECT_EQ(test::gridRows(t.w->Grid1).join('\n').toStdString(), expected.join('\n').toStdString());
    EditGrid* g = t.w->Grid1;
    // Rows and columns count from 0 and column 0 stays empty, so a heading spans the 16 columns
    // from 1.
    const EditGrid::CellStyle heading = g->cellStyle(6, 1);
    EXPECT_TRUE(heading.bold);
    EXPECT_EQ(heading.colour, QColor(0, 0, 255));
    EXPECT_EQ(g->columnSpan(6, 1), 16);
    EXPECT_EQ(g->columnSpan(14, 1), 16);
    // Captions, totals and the blank row right under a client's totals are bold; a leg's row and
    // the second blank row are not.
    for (int row : {7, 11, 12, 15, 17, 18, 19}) EXPECT_TRUE(g->cellStyle(row, 3).bold) << row;
    for (int row : {8, 13}) EXPECT_FALSE(g->cellStyle(row, 3).bold) << row;
    EXPECT_EQ(g->displayText(9, 11), "100.94") << "four decimals written, two shown";
    EXPECT_EQ(g->displayText(8, 6), "05-06-2024") << "a date under the whole-number format";

    // A second Show of fewer rows leaves nothing of the first below them.
    t.w->Text1->setText("B002");
    t.w->Text2->setText("B002");
    t.w->Show();
    // Six top rows, then heading, captions, one leg, totals, a blank and the grand total make 12.
    // Without trades a single blank row follows the top six.
    EXPECT_EQ(g->rowCount(), 12);
    EXPECT_EQ(test::gridRows(g).last().toStdString(), "|||* Totals|||||-20||0.50||0.00|1979.50|||");
    t.w->Text1->setText("Z999");
    t.w->Text2->setText("Z999");
    t.w->Show();
    EXPECT_EQ(g->rowCount(), 7);
    EXPECT_EQ(test::gridRows(g)[6].toStdString(), "||||||||||||||||");
}

// The grid is filled under a progress frame, a step a grid line. Cancelled part-way (inside the first client's
// block), the grid shows what a selection without trades shows, nothing of the clients filled so far.
TEST(TradeConfirmationWindow, ShowReportsItsProgressAndACancelledShowShowsNoClient) {
    ConfirmationWindow t;
    EditGrid* g = t.w->Grid1;
    t.w->Text1->setText("Z999");
    t.w->Text2->setText("Z999");
    t.w->Show();
    // The reference for the cancelled Show: the grid for a client code that has no trades.
    const QStringList none = test::gridRows(g);
    t.w->Text1->clear();
    t.w->Text2->clear();
    t.company.ui().clear();

    t.w->Show();
    const int lines = g->rowCount() - 6;
    // The cancel comes at step 4, so the filling must be longer than that. Heading, captions and
    // legs 1 and 3 already make four lines, which puts the cancel inside A001's block.
    ASSERT_GT(lines, 4);
    ASSERT_EQ(t.company.ui().frames.size(), 1u);
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < lines; ++i) expected.emplace_back(i, lines);
    EXPECT_EQ(t.company.ui().frames[0].steps, expected);

    t.company.ui().cancelAtStep(4);
    t.w->Show();
    ASSERT_EQ(t.company.ui().frames.size(), 2u);
    EXPECT_EQ(t.company.ui().frames[1].steps.size(), 4u) << "the filling stops at the cancel";
    EXPECT_EQ(test::gridRows(g).join('\n').toStdString(), none.join('\n').toStdString());
    EXPECT_EQ(g->columnSpan(6, 1), 1) << "the first client's heading is gone with its row";
    EXPECT_FALSE(g->cellStyle(6, 3).bold);
    EXPECT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();
}

TEST(TradeConfirmationWindow, TheSpreadsheetKeepsTheMergedTitlesAndTheNumbers) {
    ConfirmationWindow t;
    QStringList opened;
    // Catches the call that would hand the finished file to the desktop. The lambda refers to a
    // local list, so the former opener is put back before an ASSERT can leave the test.
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    t.w->Show();
    t.w->Picture1->click();
    setDesktopOpener(before);
    const QString path = programFile("Trade_Confirmation01042024.xlsx");
    ASSERT_EQ(t.company.ui().texts(), QStringList{"File Successfully Exported : " + path});
    EXPECT_EQ(opened, QStringList{path});
    const QString sheet = test::workbookPart(path, "xl/worksheets/sheet1.xml");
    const QString strings = test::workbookPart(path, "xl/sharedStrings.xml");
    // Sheet rows count from 1 and column A is the grid's empty column 0, so the heading in grid
    // row 6 is B7:Q7. The BF leg is left out here, which puts the second client's heading at B14.
    for (const char* range : {"B1:Q1", "B2:Q2", "B5:Q5", "B7:Q7", "B14:Q14"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"%1\"/>").arg(range))) << range;
    // Numbers must be stored as cell values, so that a spreadsheet can calculate with them; texts,
    // the dates among them, are looked for in the shared strings.
    for (const char* number : {"100.5", "1005.25", "403.75", "1979.5", "-20"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<v>%1</v>").arg(number))) << number;
    for (const char* text : {"Client:  A001   Ravi Traders", "** G Client Totals", "05-06-2024", "OPEN"})
        EXPECT_TRUE(strings.contains(text)) << text;
    QFile::remove(path);
}

TEST(TradeConfirmationWindow, BothLayoutsPrintTheChargesOncePerClient) {
    ConfirmationWindow t;
    t.w->Export();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"Trade Confirmation Successfully Exported"});
    QFile byDate(reportTextPath());
    ASSERT_TRUE(byDate.open(QIODevice::ReadOnly));
    test::expectMatchesReference(byDate.readAll(), "reports/fixtures/coconfirm.txt");

    // The second run prints contract by contract and starts a page per client, so it has a
    // reference text of its own.
    t.w->Option2->setChecked(true);
    t.w->Check2->setChecked(true);
    t.w->Check7->setChecked(false);
    t.w->Check9->setChecked(false);
    t.w->coconf_export("TrdConf_ALL");
    QFile byContract(programFile("TrdConf_ALL.txt"));
    ASSERT_TRUE(byContract.open(QIODevice::ReadOnly));
    const QByteArray text = byContract.readAll();
    EXPECT_EQ(text.count('\f'), 1) << "a page per client: two pages";
    test::expectMatchesReference(text, "reports/fixtures/coconfirmdate_pagebreak.txt");
    // The name becomes a file in the program's folder, so one that climbs out of it is refused
    // with an exception.
    EXPECT_THROW(t.w->coconf_export("../x"), std::runtime_error);

    // A period without trades writes no report.txt and says so, never that the confirmation was exported.
    QFile::remove(reportTextPath());
    t.company.ui().clear();
    t.w->Text4->setText("10-04-2024");
    t.w->Text6->setText("12-04-2024");
    t.w->Export();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"No trade confirmation in the selection: no file was written."});
    EXPECT_FALSE(QFile::exists(reportTextPath()));
    // Nor is anything printed.
    t.company.ui().clear();
    t.w->DosPrint();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"No trade confirmation in the selection: nothing was printed."});
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

// The clearing code that could not be read is told as the database's error: the grid never lists the clearing
// account's mirror legs as a client's.
TEST(TradeConfirmationWindow, AFailingClearingCodeReadIsShownAsAnError) {
    ConfirmationWindow t;
    // With Check4 cleared this leg has to be left out, and that takes the clearing code. Renaming
    // the column makes its read fail, and a grid filled without the code would list CM01.
    t.leg(7, "02-04-2024", "CM01", "FUTCOM GOLD 05JUN2024", "20", "99", "0");
    t.w->Check4->setChecked(false);  // the clearing account's legs left out
    t.company.db().exec("ALTER TABLE " + t.s.table("PARA") + " RENAME COLUMN COMCMID TO COMCMID_OLD");
    t.w->Show();
    ASSERT_EQ(t.company.ui().messages.size(), 1u);
    EXPECT_TRUE(t.company.ui().messages[0].text.contains("comcmid")) << t.company.ui().messages[0].text.toStdString();
    EXPECT_FALSE(test::gridRows(t.w->Grid1).join('\n').contains("CM01"));
}

TEST(TradeConfirmationWindow, MakeFolderWritesAFilePerClientAndNamesTheOnesItCannot) {
    ConfirmationWindow t;
    // A slash cannot stand in a file name, so C/3 is the client that cannot be written. The other
    // two still get their files.
    t.leg(7, "02-04-2024", "C/3", "FUTCOM GOLD 05JUN2024", "1", "99", "0.5");
    QTemporaryDir base;
    t.w->Text5->setText(base.path());
    t.w->Check10->setChecked(true);
    t.w->Export();
    // The folder takes its name from the To date, 03-04-2024, and is made under the chosen path.
    const QDir folder(base.filePath("03042024"));
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"TrdConf_A001.txt", "TrdConf_B002.txt"}));
    ASSERT_EQ(t.company.ui().messages.size(), 1u);
    const QString said = t.company.ui().messages[0].text;
    EXPECT_TRUE(said.contains("2 file(s) written")) << said.toStdString();
    EXPECT_TRUE(said.contains("Not written: C/3")) << said.toStdString();
    QFile a(folder.filePath("TrdConf_A001.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray own = a.readAll();
    EXPECT_TRUE(own.contains("A001"));
    EXPECT_FALSE(own.contains("B002"));

    t.company.ui().clear();
    // The chosen path itself has to exist: a missing one is reported, not created.
    t.w->Text5->setText(base.filePath("missing"));
    t.w->Export();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"Export path not found: " + base.filePath("missing")});
    EXPECT_FALSE(QDir(base.filePath("missing")).exists());

    // A period without trades writes no file and says so, never that the confirmations were exported.
    t.company.ui().clear();
    t.w->Text5->setText(base.path());
    t.w->Text4->setText("10-04-2024");
    t.w->Text6->setText("12-04-2024");
    t.w->Export();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"No trade confirmation in the selection: no file was written."});
    // An absent folder lists as empty too, so this holds whether or not one was made for 12-04.
    EXPECT_TRUE(QDir(base.filePath("12042024")).entryList(QDir::Files).isEmpty());
}

TEST(TradeConfirmationWindow, TheExchangeOpensLotsForMcxOnlyAndTheFromDateFillsTheTo) {
    ConfirmationWindow t;
    EXPECT_TRUE(t.w->Check5->isEnabled()) << "the preset MCX counts as a choice";
    t.w->Combo1->setCurrentText("NCDEX");
    // Setting the text in code does not send textActivated, the signal of a user's own choice, so
    // the test emits it.
    emit t.w->Combo1->textActivated("NCDEX");
    EXPECT_FALSE(t.w->Check5->isChecked());
    EXPECT_FALSE(t.w->Check5->isEnabled());
    t.w->Combo1->setCurrentText("MCX");
    emit t.w->Combo1->textActivated("MCX");
    // Coming back to MCX ticks the box again, although the fixture had cleared it.
    EXPECT_TRUE(t.w->Check5->isChecked());
    t.w->Text6->setText("05-04-2024");
    t.w->Text4->setText("010424");
    // Setting the text does not leave the box; this event does. The typed 010424 is then spelled
    // out as 01-04-2024 and replaces the later To date.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(t.w->Text4, &leave);
    EXPECT_EQ(t.w->Text4->text().toStdString(), "01-04-2024");
    EXPECT_EQ(t.w->Text6->text().toStdString(), "01-04-2024");
    EXPECT_EQ(t.w->Combo3->count(), 1) << "the expiries of the day";
}

TEST(TradeConfirmationWindow, TheExportPathIsTheFolderOfTheParaRowStoredFirst) {
    test::ConfirmationDay day;
    // Updated last, the first row no longer comes first on disk.
    day.company.db().exec("UPDATE " + day.s.table("PARA") + " SET FOLDERS = 'D:\\NCDEX' WHERE EXCHANGE = 'NCDEX'");
    day.company.db().exec("UPDATE " + day.s.table("PARA") + " SET FOLDERS = 'D:\\MCX' WHERE EXCHANGE = 'MCX'");
    // Built after the updates, because the path is already in its box once the constructor
    // returns.
    COCONF w(day.s);
    EXPECT_EQ(w.Text5->text().toStdString(), "D:\\MCX");
}

// Enter in "UserID", "Symbol" and "Exp. Path" moves to the next control, as Tab does.
TEST(TradeConfirmationWindow, EnterInTheFromDateUserSymbolAndPathBoxesMovesOn) {
    test::ConfirmationDay day;
    COCONF w(day.s);
    // The window has to be visible, as Qt moves the focus among shown controls.
    w.show();
    for (QLineEdit* box : {static_cast<QLineEdit*>(w.Text4), w.Text8, w.Text9, w.Text5})
        EXPECT_TRUE(test::enterMovesOn(box)) << box->objectName().toStdString();
}

struct DateWise : test::ConfirmationDay {
    // Legs 1 and 2 belong to one client on two exchanges and are to be summed together. Legs 4 and
    // 5 are a close-out and a BF leg, which count once their boxes are cleared.
    DateWise() {
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100", "0");
        leg(2, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-3", "100", "0", "11", {}, "NCDEX");
        leg(3, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-7", "100", "0");
        leg(4, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-2", "100", "0", "CL");
        leg(5, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-1", "100", "0", "BF");
        w = std::make_unique<Conf_date>(s);
        w->Text1->setText("01-04-2024");
        w->Text2->setText("02-04-2024");
    }
    std::unique_ptr<Conf_date> w;
};

// A001's day is 10 bought on MCX and 3 sold on NCDEX, net 7. B002 shows -7 while close-outs and BF
// legs are left out, and -7 - 2 - 1 = -10 with both boxes cleared.
TEST(TradeConfirmationDateWise, SumsEveryExchangePerClientSymbolExpiryAndDay) {
    DateWise t;
    t.w->Command2->click();
    ASSERT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();
    EXPECT_EQ(test::gridRows(t.w->FP1).join('\n').toStdString(),
              "01-04-2024|A001|Ravi Traders|GOLD|05-06-2024|10.0000|-3.0000|7.0000\n"
              "02-04-2024|B002|Sita Metals|GOLD|05-06-2024|0|-7.0000|-7.0000");
    t.w->Check1->setChecked(false);
    t.w->Check2->setChecked(false);
    t.w->Command2->click();
    EXPECT_EQ(test::gridRows(t.w->FP1).last().toStdString(), "02-04-2024|B002|Sita Metals|GOLD|05-06-2024|0|-10.0000|-10.0000");
    t.w->Text3->setText("A001");
    t.w->Command2->click();
    EXPECT_EQ(t.w->FP1->rowCount(), 1) << "a second, smaller Show leaves nothing of the first";
}

TEST(TradeConfirmationDateWise, EnterInTheClientCodeMovesOn) {
    DateWise day;
    day.w->show();
    EXPECT_TRUE(test::enterMovesOn(day.w->Text3));
}

// An old company may hold a client's code twice in the master, a copy of its row or one under another name: each
// client's day shows once, its quantities summed once, under its first name.
TEST(TradeConfirmationDateWise, AClientStoredTwiceInTheMasterShowsOnce) {
    DateWise t;
    t.w->Command2->click();
    const QStringList before = test::gridRows(t.w->FP1);
    ASSERT_FALSE(before.isEmpty());
    test::storeAccountsTwice(t.company);
    // A repeated master row could give the client a second line or add leg 1's 10 again for each
    // extra row; comparing with the earlier grid finds both. This row goes in last, so the name
    // shown must stay "Ravi Traders".
    t.company.db().exec("INSERT INTO " + t.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A001', 'Ravi Traders old')");
    t.w->Command2->click();
    EXPECT_EQ(test::gridRows(t.w->FP1).join('\n').toStdString(), before.join('\n').toStdString());
}

// Follows a start of the program: windows registered, startup checks passed, the rights table in
// place and ADMIN signed in, before the items are looked up. Three items lead to two windows.
TEST(TradeConfirmationWindows, OpenFromTheToolbarAndTheirMenuItems) {
    test::TestCompany company;
    Session& s = company.session();
    registerAllWindows();
    Main main{s};
    ASSERT_EQ(runStartupChecks(s, main), StartupOutcome::Ready);
    ensureMenuRightsTable(s);
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);
    const std::pair<QAction*, QString> items[] = {{main.toolbarButton(6), "COCONF"},
                                                  {main.menuItem("com_sm1"), "COCONF"},
                                                  {main.menuItem("m_trddt"), "Conf_date"}};
    for (const auto& [item, name] : items) {
        // Triggering a disabled action does nothing in Qt, so a missing right is told here instead
        // of as a window that did not open.
        ASSERT_TRUE(item && item->isEnabled()) << name.toStdString();
        // Cleared for each item, so that the one window recorded is the one this item opened.
        company.ui().clear();
        item->trigger();
        ASSERT_EQ(company.ui().modelessShown.size(), 1u) << name.toStdString();
        EXPECT_EQ(company.ui().modelessShown[0]->objectName(), name);
    }
}

// A date still in its box when an action runs is tested as leaving the box would: a two-digit year would reach
// the statement as the year 24 and confirm every leg since, or none of an expiry.
TEST(TradeConfirmationWindow, TheActionsRefuseADateTheBoxStillHolds) {
    // Text set in code leaves the box without a focus change, so the check made on leaving it has
    // not run and the action must test the dates itself. Three periods with one bad date each,
    // times five actions, make 15 runs.
    ConfirmationWindow t;
    // Answers a FrmMG13 dialog with Accepted, should an action open one, so that no run is held up
    // there.
    t.company.ui().onModal("FrmMG13", [](QDialog&) { return int(QDialog::Accepted); });
    const std::tuple<const char*, const char*, const char*> periods[] = {
        {"01-04-24", "03-04-2024", ""}, {"01-04-2024", "03-04-24", ""}, {"01-04-2024", "03-04-2024", "05-06-24"}};
    const std::pair<const char*, std::function<void(COCONF&)>> actions[] = {
        {"Show", [](COCONF& w) { w.Show(); }},       {"View", [](COCONF& w) { w.View(); }},
        {"Export", [](COCONF& w) { w.Export(); }},   {"Dos Print", [](COCONF& w) { w.DosPrint(); }},
        {"E-Mail", [](COCONF& w) { w.EMail(); }},
    };
    for (const auto& [from, to, expiry] : periods)
        for (const auto& [name, run] : actions) {
            SCOPED_TRACE(std::string(name) + " " + from + " " + to + " " + expiry);
            t.company.ui().clear();
            // A report left by an earlier run would look like one written in spite of the refusal.
            QFile::remove(reportTextPath());
            t.w->Text4->setText(from);
            t.w->Text6->setText(to);
            t.w->Combo3->setEditText(expiry);
            run(*t.w);
            EXPECT_EQ(t.company.ui().texts(), QStringList{"Invalid Date"});
            EXPECT_EQ(t.w->Grid1->rowCount(), 6) << "nothing below the captions";
            EXPECT_FALSE(QFile::exists(reportTextPath()));
        }
    // The same window with good dates and no expiry: a refusal must not block a later action, and
    // a blank expiry is not an invalid date.
    t.w->Text4->setText("01-04-2024");
    t.w->Text6->setText("03-04-2024");
    t.w->Combo3->setEditText("");
    t.company.ui().clear();
    t.w->Show();
    EXPECT_TRUE(t.company.ui().messages.empty());
    EXPECT_GT(t.w->Grid1->rowCount(), 6);
}

// The stored leg gives the grid something to show, had the year 24 been accepted. This grid has no
// title rows, so a refusal leaves 0 rows, not 6.
TEST(TradeConfirmationDateWise, ShowRefusesADateTheBoxStillHolds) {
    test::ConfirmationDay d;
    d.leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100", "0.25");
    Conf_date w(d.s);
    w.Text1->setText("01-04-24");
    w.Text2->setText("03-04-2024");
    w.Show();
    EXPECT_EQ(d.company.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_EQ(w.FP1->rowCount(), 0);
}

}  // namespace
}  // namespace tarvex
