/*
 * Runs the slab, scheme and adhoc master windows, and the row queries behind the slab lists,
 * against a database that each test gets from its own TestCompany. Test data is written straight
 * into the master and slab tables. The windows are then worked through their child widgets, found
 * by object name, with focus events and clicks taking the place of a user. Answers to file and
 * yes/no prompts are queued in c.ui() before the click that raises them, and the messages recorded
 * there are compared afterwards, together with the widgets and the stored rows. The session is
 * signed in before a window is opened, because its buttons already reflect the user's rights once
 * it is constructed.
 */
#include "brokerage/adhoc_master.h"
#include "brokerage/adhoc_master_window.h"
#include "brokerage/master_ranges.h"
#include "brokerage/scheme_master_window.h"
#include "brokerage/slab_list_window.h"
#include "brokerage/slab_lists.h"
#include "brokerage/slab_master_window.h"
#include "brokerage/slab_query_window.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "support/child_widget.h"
#include "support/stored_twice.h"
#include "trade_book.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace brokerage;
using namespace test;

// Hands the event straight to the widget, so its focus handling runs although nothing is shown on
// a screen and no real focus moves. The processEvents call then runs work that the handler has
// queued, so the caller can check the result on its next line.
void focusEvent(QWidget* w, QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
    QCoreApplication::processEvents();
}
void leave(QWidget* w) { focusEvent(w, QEvent::FocusOut); }
void enter(QWidget* w) { focusEvent(w, QEvent::FocusIn); }

// Needs the unzip program on the path. With "-p" the member's content arrives on standard output
// without any file being unpacked. A failure or a wait of over 30 seconds is recorded by EXPECT
// only, so the test goes on with whatever output there was.
QString unzip(const QStringList& args) {
    QProcess p;
    p.start("unzip", args);
    EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << args.join(' ').toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void signInAsAdmin(TestCompany& c) {
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    s.LoginUserGrade = "00";
    s.MachineIp = "10.0.0.5";
    s.MachineName = "WS1";
    s.exchange = kExchange;
}

// An empty branch or sub-branch is stored as NULL, not as an empty string. Both columns are
// written each time, so leaving out subBranch also clears one set earlier.
void setBranch(TestCompany& c, const QString& code, const QString& branch, const QString& subBranch = {}) {
    c.db().exec("UPDATE " + c.table("PARTYMST") +
                    " SET BRANCHIND = NULLIF($2::text, ''), BRANCHIND_SUB = NULLIF($3::text, '') WHERE PAR_CODE = $1::text",
                {code, branch, subBranch});
}

// Accounts A (no branch), B ("HO"), D (branch BR1, sub-branch S1) with slabs, and slabs of "COMMON" and of a
// code without an account.
void listFixture(TestCompany& c) {
    signInAsAdmin(c);
    for (const char* code : {"A", "B", "D"}) addClient(c, {.code = code});
    // B gets no sub-branch and A gets neither column, which lets the filter cases tell a blank
    // branch from a blank sub-branch.
    setBranch(c, "B", "HO");
    setBranch(c, "D", "BR1", "S1");
    // COMMON and NOACC get slabs but no addClient, so a list that read the slab table alone would
    // show them.
    for (const char* code : {"A", "B", "D", "COMMON", "NOACC"}) addSlab(c, {.client = code, .fixedBrok = "0.02"});
    // This second slab makes A appear twice when all exchanges are listed, and once when either
    // MCX or NCDEX is chosen.
    addSlab(c, {.client = "A", .symbol = "GOLD", .fixedBrok = "0.03", .exchange = "NCDEX"});
}

// Sorting makes the comparison independent of the order of the rows. Duplicates are kept on
// purpose, because a code has to appear once for each of its slabs.
QStringList codesOf(const std::vector<QStringList>& rows, int column) {
    QStringList out;
    for (const QStringList& r : rows) out << r[column];
    out.sort();
    return out;
}

TEST(SlabLists, ListOnlyAccountsAndFilterByBranchSubBranchExchangeAndCode) {
    TestCompany c;
    listFixture(c);
    struct Case {
        SlabQueryFilter filter;
        QStringList codes;
    };
    // The fields are client, branch, sub-branch and exchange. An account with a blank branch
    // counts as "HO": that branch finds both slabs of A as well as B's. The same holds for a blank
    // sub-branch, so "HO" there finds A and B, and B has only its branch set. COMMON finds nothing
    // even when asked for by code.
    const Case queries[] = {
        {{"", "", "", "All"}, {"A", "A", "B", "D"}},
        {{"", "", "", "MCX"}, {"A", "B", "D"}},
        {{"", "HO", "", "All"}, {"A", "A", "B"}},
        {{"", "", "S1", "MCX"}, {"D"}},
        {{"", "", "HO", "MCX"}, {"A", "B"}},
        {{"A", "", "", "NCDEX"}, {"A"}},
        {{"COMMON", "", "", "All"}, {}},
    };
    for (const Case& k : queries)
        EXPECT_EQ(codesOf(SlabQueryRows(c.session(), k.filter), 0), k.codes) << k.filter.client.toStdString() << "/"
                                                                             << k.filter.branch.toStdString();
    // For these counts the grid has one row more than there are slabs, but at least 22: 3 slabs
    // give 22 rows, 21 give 21 + 1 = 22, and 22 give 23.
    for (auto [slabs, rows] : {std::pair{3, 22}, {21, 22}, {22, 23}, {30, 31}}) EXPECT_EQ(SlabQueryGridRows(slabs), rows);

    // The last field is the beginning of a code. "N" on NCDEX finds nothing, as the one slab there
    // is A's. The code is in column 1 of these rows, not in column 0 as in the query's.
    const struct {
        SlabListFilter filter;
        QStringList codes;
    } lists[] = {
        {{"MCX", "", ""}, {"A", "B", "D"}},
        {{"MCX", "HO", ""}, {"A", "B"}},
        {{"MCX", "", "D"}, {"D"}},
        {{"NCDEX", "", "N"}, {}},
    };
    for (const auto& k : lists) EXPECT_EQ(codesOf(SlabListRows(c.session(), k.filter), 1), k.codes);
}

// The master has no key on the code: A and D stored a second time (D's copy under another branch) list each of
// their slabs once, by the branch of the row stored once.
TEST(SlabLists, AClientStoredTwiceInTheMasterListsEachSlabOnce) {
    TestCompany c;
    listFixture(c);
    storeAccountsTwice(c, {"A", "D"});
    // The two rows of D share their code, so the update picks one by its physical position: the
    // highest ctid is taken as the copy, which was written last.
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET BRANCHIND = 'BR2', BRANCHIND_SUB = 'S2' WHERE ctid = (SELECT"
                " max(ctid) FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = 'D')");
    // D must be found under BR1 and not under BR2 or S2. A filter that accepted a match on either
    // master row would find it under both branches.
    const struct {
        SlabQueryFilter filter;
        QStringList codes;
    } queries[] = {
        {{"", "", "", "All"}, {"A", "A", "B", "D"}},
        {{"", "BR1", "", "MCX"}, {"D"}},
        {{"", "BR2", "", "MCX"}, {}},
        {{"", "", "S2", "MCX"}, {}},
    };
    for (const auto& k : queries)
        EXPECT_EQ(codesOf(SlabQueryRows(c.session(), k.filter), 0), k.codes) << k.filter.branch.toStdString();
    const struct {
        SlabListFilter filter;
        QStringList codes;
    } lists[] = {
        {{"MCX", "", ""}, {"A", "B", "D"}},
        {{"MCX", "BR1", ""}, {"D"}},
        {{"MCX", "BR2", ""}, {}},
    };
    for (const auto& k : lists) EXPECT_EQ(codesOf(SlabListRows(c.session(), k.filter), 1), k.codes);
    // One row each for A, B and D. Joining the slabs to every master row would give 5, with A and
    // D counted twice.
    EXPECT_EQ(ClBrokReport(c.session(), {"MCX", "", ""}).table.rowCount(), 3);
}

TEST(SlabLists, TheQueryExportsAWorkbookWithTheSheetBrokerage) {
    TestCompany c;
    listFixture(c);
    FOBrokQuery w(c.session());
    EXPECT_EQ(w.windowTitle(), "Brokerage Slabs(F&O)");
    auto* exchange = child<QComboBox>(w, "Combo1");
    EXPECT_EQ(exchange->currentText(), kExchange);
    // "All" brings in A's NCDEX slab too, which makes four slabs; the grid still has its minimum
    // of 22 rows.
    exchange->setCurrentText("All");
    w.Command2_Click();
    auto* grid = child<QTableWidget>(w, "Grid1");
    EXPECT_EQ(grid->rowCount(), 22);
    EXPECT_EQ(grid->columnCount(), 11);

    QTemporaryDir dir;
    const QString path = dir.filePath("slabs.xlsx");
    c.ui().answerFile(path);
    child<QPushButton>(w, "Picture1")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"File Exported Successfully"});
    EXPECT_TRUE(unzip({"-p", path, "xl/workbook.xml"}).contains("name=\"Brokerage\""));
    // Text cells of a workbook keep their strings in this shared part, while numbers stand in the
    // sheet itself. The two parts are therefore read separately to tell text from numbers.
    const QString strings = unzip({"-p", path, "xl/sharedStrings.xml"});
    for (const char* text : {"Code", "Unit/Brok", "Client A", "01-01-2000"}) EXPECT_TRUE(strings.contains(text)) << text;
    // The fixed brokerage is a number a sheet can add, at the places the slab holds; the codes stay text.
    const QString sheet = unzip({"-p", path, "xl/worksheets/sheet1.xml"});
    // E2 is the fixed brokerage of the first slab below the headings. The pattern takes 0.02 or
    // 0.03, so it does not depend on which slab comes first, and allows trailing zeros. A cell
    // with a type attribute, as a shared string has, would not match.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="E2"( s="[0-9]+")?><v>0\.0[23]0*</v>)"))) << sheet.toStdString();
    EXPECT_FALSE(strings.contains("0.02")) << strings.toStdString();

    // Forgets the success message, so that messages 0 and 1 below belong to the two failed
    // exports: first an empty file name, then a path in a folder that does not exist. For the
    // second, only the absence of the success text is checked.
    c.ui().clear();
    c.ui().answerFile("");
    child<QPushButton>(w, "Picture1")->click();
    c.ui().answerFile(dir.filePath("missing/folder/slabs.xlsx"));
    child<QPushButton>(w, "Picture1")->click();
    ASSERT_EQ(c.ui().messages.size(), 2u);
    EXPECT_EQ(c.ui().messages[0].text, "Enter Filename to Export");
    EXPECT_NE(c.ui().messages[1].text, "File Exported Successfully");
}

TEST(SlabLists, TheListHandsBackItsClientAndPrintsClBrokAsTextPages) {
    TestCompany c;
    listFixture(c);
    BrokHelp w(c.session());
    auto* grid = child<QTableWidget>(w, "Grid1");
    EXPECT_EQ(grid->rowCount(), 3);
    // Setting the text is enough to narrow the grid; no button is pressed.
    child<QLineEdit>(w, "Text1")->setText("D");
    ASSERT_EQ(grid->rowCount(), 1);

    // Choosing the option does not by itself enable Command4. It stays disabled until Command2 has
    // been clicked with that option set.
    child<QRadioButton>(w, "Option2")->setChecked(true);
    auto* dosPrint = child<QPushButton>(w, "Command4");
    EXPECT_FALSE(dosPrint->isEnabled());
    child<QPushButton>(w, "Command2")->click();
    EXPECT_TRUE(dosPrint->isEnabled());

    // The report lists every account of the exchange, whatever the code beginning.
    const QString path = DosPrintClBrok(ClBrokReport(c.session(), {kExchange, "", ""}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains("Brokerage List"));
    // The line break before the code and the blank after it tie the match to a code at the start
    // of a printed line, not to a letter somewhere in a name.
    for (const char* code : {"A ", "B ", "D "}) EXPECT_TRUE(text.contains(QString("\n") + code)) << code;
    EXPECT_FALSE(text.contains("COMMON"));
    EXPECT_FALSE(text.contains("NOACC"));

    child<QRadioButton>(w, "Option1")->setChecked(true);
    child<QPushButton>(w, "Command2")->click();
    // Emits the grid's signal directly. A click in column 3 leaves v_client empty, while one in
    // column 0 takes the code and accepts the dialog. Row 0 is D because the text typed above
    // still narrows the grid.
    grid->cellClicked(0, 3);
    EXPECT_TRUE(w.v_client.isEmpty());
    grid->cellClicked(0, 0);
    EXPECT_EQ(w.v_client, "D");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The client can also be read through the Qt property system, by a caller that knows the
    // dialog only as a QObject.
    EXPECT_EQ(w.property("v_client").toString(), "D");
}

// Counts the slabs of the whole table, so it equals the number of date ranges only while a test
// stores slabs for a single client and basis.
int slabCount(TestCompany& c) { return c.db().scalar("SELECT count(*) FROM " + c.table("COBROKSLAB")).toInt(); }

TEST(BrokerageMasterWindow, SavesARangeStartsANewOneAndDeletesOnlyAfterYes) {
    TestCompany c;
    signInAsAdmin(c);
    addClient(c, {});
    brokslab w(c.session());
    auto* code = child<QLineEdit>(w, "Text1");
    auto* ranges = child<QComboBox>(w, "Combo5");
    auto* basis = child<QComboBox>(w, "Combo6");
    EXPECT_EQ(basis->currentText(), "Unit");
    EXPECT_EQ(child<QComboBox>(w, "Combo3")->currentText(), "AllTyp");
    EXPECT_EQ(child<QComboBox>(w, "Combo1")->findText("C/F"), -1);

    code->setText("NOSUCH");
    leave(code);
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code"});
    c.ui().clear();

    // The order matters: leaving the code box loads the client, the basis is chosen next, and
    // entering the range box then offers the ranges for both. A save empties the code box, so this
    // is repeated before each further step.
    const auto openSlab = [&] {
        code->setText("C1");
        leave(code);
        basis->setCurrentText("Value");
        enter(ranges);
    };
    openSlab();
    EXPECT_EQ(child<QLineEdit>(w, "Text2")->text(), "Client C1");
    EXPECT_EQ(ranges->currentText(), kFirstRangeText);
    child<QLineEdit>(w, "Text4")->setText("0.02");
    child<QPushButton>(w, "Command6")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Brokerage Successfully Added"});
    EXPECT_TRUE(code->text().isEmpty());

    openSlab();
    EXPECT_EQ(child<QLineEdit>(w, "Text4")->text().toDouble(), 0.02);
    child<QPushButton>(w, "Command7")->click();
    auto* newFrom = child<QLineEdit>(w, "Text9");
    // The proposed start is the day after the stored range's start of 01-01-2000, and the end
    // stays open.
    EXPECT_EQ(newFrom->text(), "02-01-2000");
    EXPECT_EQ(child<QLineEdit>(w, "Text8")->text(), kOpenEndText);
    // Six digits typed without separators are read as day, month and two-digit year when the box
    // is left: 150624 becomes 15-06-2024.
    newFrom->setText("150624");
    leave(newFrom);
    EXPECT_EQ(newFrom->text(), "15-06-2024");
    child<QLineEdit>(w, "Text4")->setText("0.03");
    child<QPushButton>(w, "Command6")->click();
    EXPECT_EQ(c.ui().texts().last(), "Brokerage Successfully Added");
    // The new range is stored beside the old one, which is not overwritten.
    EXPECT_EQ(slabCount(c), 2);

    openSlab();
    EXPECT_EQ(ranges->count(), 2);
    // Index 0 is the earlier of the two ranges, and a new range may only follow on from the
    // latest.
    ranges->setCurrentIndex(0);
    c.ui().clear();
    child<QPushButton>(w, "Command7")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Latest Date Range Must Be Selected"});

    // The refusal is queued before the click because the question is asked during it. Both slabs
    // must survive this first attempt, and the second one removes a single range, not all of the
    // client's.
    c.ui().answer(false);
    child<QPushButton>(w, "Command5")->click();
    EXPECT_EQ(slabCount(c), 2);
    c.ui().answer(true);
    child<QPushButton>(w, "Command5")->click();
    EXPECT_EQ(c.ui().questions, (QStringList{"Are You Sure", "Are You Sure"}));
    EXPECT_EQ(c.ui().texts().last(), "Brokerage Details Successfully Deleted");
    EXPECT_EQ(slabCount(c), 1);
}

// The client master opens the window by its registered name and hands it the new client by the boxes' names.
TEST(BrokerageMasterWindow, OpensOnTheClientTheClientMasterHandsIt) {
    TestCompany c;
    signInAsAdmin(c);
    addClient(c, {});
    addSlab(c, {.basis = "Unit", .from = "2024-04-01", .fixedBrok = "0", .fixMin = "50"});
    brokslab w(c.session());
    // Box names and the slot name are looked up as strings at run time. Renaming one still
    // compiles, but breaks the hand-over.
    w.findChild<QLineEdit*>("Text1")->setText("C1");
    w.findChild<QLineEdit*>("Text2")->setText("Client C1");
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "Text1_LostFocus"));
    EXPECT_EQ(child<QComboBox>(w, "Combo5")->currentText(), "01-04-2024-31-12-2050");
    EXPECT_EQ(child<QLineEdit>(w, "Text5")->text().toDouble(), 50);
    EXPECT_TRUE(c.ui().messages.empty());
}

TEST(BrokerageMasterWindow, WithoutTheRightOnlyShowsSlabs) {
    TestCompany c;
    signInAsAdmin(c);
    // Replaces the administrator's id and grade before the window is constructed; the machine and
    // exchange stay as set.
    c.session().LoginUserId = "CLERK";
    c.session().LoginUserGrade = "01";
    brokslab w(c.session());
    EXPECT_FALSE(child<QPushButton>(w, "Command6")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "Command5")->isEnabled());
    // The save action has to be disabled along with the button, as it is a second way to the same
    // step.
    EXPECT_FALSE(w.findChild<QAction*>("m_save")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "Command8")->isEnabled());
}

TEST(SchemeAndAdhocWindows, SaveARangeEachFromTheClientMaster) {
    TestCompany c;
    signInAsAdmin(c);
    addClient(c, {});
    // A plain dialog with a box named Text1 is enough here: the scheme window takes its client
    // from that box.
    QDialog partymst;
    partymst.setObjectName("partymst");
    auto* clientCode = new QLineEdit(&partymst);
    clientCode->setObjectName("Text1");
    clientCode->setText("C1");

    Schememst schemes(c.session(), &partymst);
    EXPECT_EQ(child<QLineEdit>(schemes, "Text1")->text(), "C1");
    EXPECT_EQ(child<QPushButton>(schemes, "Command5")->toolTip(), "Save");
    auto* grid = child<QTableWidget>(schemes, "fp");
    EXPECT_EQ(grid->item(2, 0)->text(), "LOT");
    grid->item(0, 2)->setCheckState(Qt::Checked);
    child<QPushButton>(schemes, "Command5")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Successfully Updated"});
    // Joins both columns so that one comparison covers them. A NULL in either would make the whole
    // result NULL and fail the check.
    EXPECT_EQ(c.db().scalarText("SELECT SCHEME || SCHEDULE FROM " + c.table("SCHEMEMST")), "TCM");

    // Opened from a client master whose code box is still empty, the window offers the first range at once.
    clientCode->clear();
    Schememst blank(c.session(), &partymst);
    EXPECT_EQ(child<QComboBox>(blank, "Combo5")->currentText(), "01-01-2000-31-12-2050");

    c.ui().clear();
    Adhocmst adhoc(c.session(), &partymst);
    // The client master's code box was cleared above, and the adhoc window shows kEveryClientCode
    // instead of a blank code.
    EXPECT_EQ(child<QLineEdit>(adhoc, "Text1")->text(), kEveryClientCode);
    auto* newSlab = child<QPushButton>(adhoc, "Command7");
    // A new range is refused until a scheme or adhoc code is chosen. Choosing one and leaving the
    // box, as below, is what fills the amounts table.
    newSlab->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Scheme/Adhoc is Missing!"});
    c.ui().clear();
    auto* code = child<QComboBox>(adhoc, "Combo3");
    code->setCurrentIndex(2);
    leave(code);
    auto* amounts = child<QTableWidget>(adhoc, "fp1");
    EXPECT_EQ(amounts->item(0, 1)->text(), "99999999999.99");
    // The table takes ownership of the new item and deletes the one it replaces, so an item
    // pointer fetched earlier must not be used after this.
    amounts->setItem(0, 2, new QTableWidgetItem("100"));
    auto* save = child<QPushButton>(adhoc, "Command5");
    save->click();
    newSlab->click();
    child<QLineEdit>(adhoc, "Text9")->setText("15-06-2024");
    amounts->setItem(0, 2, new QTableWidgetItem("150"));
    save->click();
    // After the save the window stays on the range just added. The third save therefore updates
    // that range to 175 instead of adding another, which is why three saves leave two rows.
    EXPECT_TRUE(child<QLineEdit>(adhoc, "Text9")->text().isEmpty());
    EXPECT_EQ(child<QComboBox>(adhoc, "Combo5")->currentText(), "15-06-2024-31-12-2050");
    amounts->setItem(0, 2, new QTableWidgetItem("175"));
    save->click();
    EXPECT_EQ(c.ui().texts(), (QStringList{"Brokerage Successfully Added", "Brokerage Successfully Added",
                                          "Brokerage Successfully Updated"}));
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("FIXBROKMAST")).toInt(), 2);
}

}  // namespace
}  // namespace tarvex
