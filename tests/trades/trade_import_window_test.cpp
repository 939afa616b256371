#include "import_fixture.h"

#include "trades/trade_import_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QRadioButton>
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace tarvex;
using namespace tarvex::test;

namespace {

struct Window {
    explicit Window(TestCompany& c, const QString& exchange = "DGCX") {
        c.session().exchange = exchange;
        c.session().LoginUserId = "ADMIN";
        w = std::make_unique<tradeimp>(c.session());
        w->setConnectionOpener([&c] { return c.openSecondConnection(uniqueName("import")); });
    }
    template <typename T>
    T* child(const char* name) const {
        return w->findChild<T*>(name);
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    // The DGCX sample file of 15-01-2010 as a "Csv File".
    void chooseDgcxSample() const {
        box("Text1")->setText("15-01-2010");
        box("Text2")->setText(tradeFixture("dgcx_15012010.csv"));
        child<QRadioButton>("Option3")->click();
    }
    // Runs "&Proceed" and waits for the run's thread to report.
    bool proceed() {
        QEventLoop loop;
        bool finished = false;
        QObject::connect(w.get(), &tradeimp::importFinished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        w->Proceed();
        if (!w->running()) return false;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        return finished;
    }
    std::unique_ptr<tradeimp> w;
};

}  // namespace

TEST(TradeImportWindow, OpensOnTheToolbarsExchangeWithItsAccounts) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addExchange(c, "CME", "CMECLR", "CMEPRO");
    Window dgcx(c);
    EXPECT_EQ(dgcx.w->windowTitle(), "Daily Trade Import");
    EXPECT_EQ(dgcx.child<QComboBox>("Combo1")->currentText(), "DGCX");
    EXPECT_EQ(dgcx.box("Text1")->text(), QDate::currentDate().toString("dd-MM-yyyy"));
    EXPECT_EQ(dgcx.box("Text5")->text(), "CLR");
    EXPECT_EQ(dgcx.box("Text4")->text(), "PRO");
    EXPECT_EQ(dgcx.w->fileTypeChosen(), "EOS");
    EXPECT_TRUE(dgcx.child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(dgcx.child<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(dgcx.child<QCheckBox>("Check1")->isHidden());
    EXPECT_FALSE(dgcx.child<QTableWidget>("grid2")->isHidden());

    Window cme(c, "CME");
    EXPECT_EQ(cme.w->fileTypeChosen(), "Csv File");
    EXPECT_FALSE(cme.child<QTableWidget>("grid2")->isHidden());
    // Choosing a file type of the first kind hides the missing contracts.
    cme.child<QRadioButton>("Option4")->click();
    EXPECT_TRUE(cme.child<QTableWidget>("grid2")->isHidden());
    cme.child<QRadioButton>("Option8")->click();
    EXPECT_FALSE(cme.child<QTableWidget>("grid2")->isHidden());
}

TEST(TradeImportWindow, AnUnknownExchangeCodeIsRefusedOnLeaving) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    Window win(c);
    win.box("Text5")->setText("NOSUCH");
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(win.box("Text5"), &leave);
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});
}

TEST(TradeImportWindow, ImportsOnItsOwnThreadAndShowsTheCounts) {
    TestCompany c;
    addDgcxCsvMasters(c);
    Window win(c);
    win.chooseDgcxSample();
    ASSERT_TRUE(win.proceed());
    // The option line is listed as passed over, in each run.
    const QString passedOver = "\nLines passed over: 1\nLine 3: holds no trade this file type imports";
    EXPECT_EQ(c.ui().texts(), QStringList{"Trade Imported Successfully" + trades::WithoutClientNote(1) + passedOver});
    EXPECT_EQ(win.box("Text3")->text(), "5");
    EXPECT_EQ(win.box("Text6")->text(), "0");
    EXPECT_EQ(win.child<QTableWidget>("grid1")->item(0, 0)->text(), "C300");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
    // A reader of this file counts staged rows only; the status is the last step's.
    EXPECT_EQ(win.child<QLabel>("Label4")->text(), "Imp. Records");
    EXPECT_EQ(win.child<QLabel>("Label8")->text(), "Importing Exchange Trades");

    c.ui().clear();
    ASSERT_TRUE(win.proceed());
    EXPECT_EQ(c.ui().texts(), QStringList{"Trade Imported Successfully" + passedOver});
    EXPECT_EQ(win.box("Text3")->text(), "0");
    EXPECT_EQ(win.box("Text6")->text(), "5");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
}

// A refused file books nothing, so the bar does not stay where the reading left it: it shows the run undone.
TEST(TradeImportWindow, ARefusedRunLeavesTheBarEmpty) {
    QTemporaryDir dir;
    const QString badPrice = dir.filePath("bad_price.csv");
    {
        QFile f(badPrice);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1001,A,B,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U1,1,5,16500.50,,C100,,,,,15 JAN 2010 10:15:32,2001,0\n"
                "1002,A,B,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U1,1,5,16500.50x,,C100,,,,,15 JAN 2010 10:16:00,2002,0\n");
    }
    const struct {
        const char* why;
        const char* date;
        QString file;
        const char* told;
    } cases[] = {
        {"a file of another day", "16-01-2010", tradeFixture("dgcx_15012010.csv"), "File Doesn't belong to given date"},
        {"a line with a bad price", "15-01-2010", badPrice, "Line 2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addDgcxCsvMasters(c);
        Window win(c);
        win.chooseDgcxSample();
        win.box("Text1")->setText(k.date);
        win.box("Text2")->setText(k.file);
        ASSERT_TRUE(win.proceed());
        ASSERT_EQ(c.ui().texts().size(), 1);
        EXPECT_TRUE(c.ui().texts()[0].contains(k.told)) << c.ui().texts()[0].toStdString();
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
        EXPECT_EQ(win.child<QProgressBar>("progressBar")->value(), 0);
    }
}

// With "Calculate Brokerage" ticked, "Imp. Records" ends showing the clients priced, as the run last wrote it.
TEST(TradeImportWindow, ABrokerageRunEndsShowingTheClientsPriced) {
    TestCompany c;
    addDgcxCsvMasters(c);
    Window win(c);
    win.w->setBrokeragePricer([](Session&, const QString&, const QDate&, std::vector<trades::BookRow*>&) { return 3; });
    win.chooseDgcxSample();
    win.child<QCheckBox>("Check1")->setChecked(true);
    ASSERT_TRUE(win.proceed());
    ASSERT_EQ(c.ui().texts().join("|").left(27), "Trade Imported Successfully") << c.ui().texts().join("|").toStdString();
    EXPECT_EQ(win.box("Text3")->text(), "3");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
}

TEST(TradeImportWindow, ProceedRunsNothingWhereTheDispatchHasNoReader) {
    TestCompany c;
    Window win(c, "MCX");
    win.box("Text2")->setText(tradeFixture("dgcx_15012010.csv"));
    win.child<QRadioButton>("Option3")->click();
    EXPECT_FALSE(win.proceed());
    EXPECT_EQ(c.ui().texts(), QStringList{"No reader is built for MCX files of type \"Csv File\"."});
    c.ui().clear();
    win.box("Text1")->clear();
    win.child<QComboBox>("Combo1")->setCurrentText("DGCX");
    EXPECT_FALSE(win.proceed());
    EXPECT_TRUE(c.ui().texts().isEmpty());
}

// "&Proceed" by its key leaves the focus in the date box: the digits typed there are the date, as leaving the box
// would make them, not a text the run refuses.
TEST(TradeImportWindow, ProceedByItsKeyTakesTheDateBeingTyped) {
    TestCompany c;
    addDgcxCsvMasters(c);
    Window win(c);
    win.w->show();
    win.w->activateWindow();
    QApplication::processEvents();
    win.box("Text2")->setText(tradeFixture("dgcx_15012010.csv"));
    win.box("Text1")->setFocus(Qt::MouseFocusReason);  // leaving the exchange box chooses its default type
    ASSERT_TRUE(win.box("Text1")->hasFocus());
    win.child<QRadioButton>("Option3")->click();
    win.box("Text1")->setText("15012010");
    ASSERT_TRUE(win.proceed());
    EXPECT_EQ(win.box("Text1")->text(), "15-01-2010");
    EXPECT_EQ(c.ui().texts().join("|").left(27), "Trade Imported Successfully") << c.ui().texts().join("|").toStdString();
    EXPECT_EQ(win.box("Text3")->text(), "5");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
}

// An exchange typed into its box and run at once by the key imports with that exchange's clearing and pro
// codes, as choosing it from the list would, not with the codes of the exchange the window showed before.
TEST(TradeImportWindow, ProceedByItsKeyTakesTheCodesOfTheExchangeTyped) {
    TestCompany c;
    addDgcxCsvMasters(c);
    addExchange(c, "SGX", "SCLR", "SPRO");
    for (const char* code : {"SCLR", "SPRO"}) addAccount(c, code);
    Window win(c, "SGX");
    win.w->show();
    win.w->activateWindow();
    QApplication::processEvents();
    auto* exchange = win.child<QComboBox>("Combo1");
    exchange->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(exchange->hasFocus());
    win.chooseDgcxSample();
    exchange->setCurrentText("DGCX");
    ASSERT_TRUE(win.proceed());
    EXPECT_EQ(win.box("Text4")->text() + " " + win.box("Text5")->text(), "PRO CLR");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(DISTINCT CLIENTCODE, ',' ORDER BY CLIENTCODE) FROM " +
                                c.table("COTRNMAST") + " WHERE CLIENTCODE LIKE '%CLR'"),
              "CLR");
}

// The exchange code names the account of every mirror row and the pro code the firm's own trades: a run refuses a
// code no account holds, as leaving its box says, however the run is started. An exchange may have no pro code.
TEST(TradeImportWindow, ProceedRefusesACodeNoAccountHolds) {
    const struct {
        const char* pro;
        const char* clearing;
        int rows;
    } cases[] = {{"PRO", "NOSUCH", 0}, {"PRO", "", 0}, {"NOSUCH", "CLR", 0}, {"", "CLR", 10}};
    for (const auto& k : cases) {
        TestCompany c;
        addDgcxCsvMasters(c);
        Window win(c);
        win.chooseDgcxSample();
        win.box("Text4")->setText(k.pro);
        win.box("Text5")->setText(k.clearing);
        const bool ran = win.proceed();
        EXPECT_EQ(ran, k.rows > 0) << k.pro << "/" << k.clearing;
        if (!ran) {
            EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"}) << k.pro << "/" << k.clearing;
        }
        EXPECT_EQ(rowCount(c, "COTRNMAST"), k.rows) << k.pro << "/" << k.clearing;
    }
}

// A refused CME run still lists what the masters lack under "Missing Contracts".
TEST(TradeImportWindow, ACmeRunRefusedForAMissingContractListsIt) {
    TestCompany c;
    addExchange(c, "CME", "CCLR", "CPRO");
    addAccount(c, "C100");
    addClientSettings(c, "C100", "CME");
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, COMULTIPLIER) VALUES"
                " ('CME', 'FUTCOMGOLD26FEB2010', 'GOLD', DATE '2010-02-26', 100)");
    Window win(c, "CME");
    win.box("Text1")->setText("15-01-2010");
    win.box("Text2")->setText(tradeFixture("cme_15012010.csv"));
    ASSERT_TRUE(win.proceed());
    EXPECT_EQ(c.ui().texts(), QStringList{"Contracts missing "});
    auto* grid2 = win.child<QTableWidget>("grid2");
    EXPECT_EQ(grid2->item(0, 1)->text(), "SILVER");
    EXPECT_EQ(grid2->item(0, 2)->text(), "26-02-2010");
    EXPECT_EQ(grid2->item(1, 1), nullptr);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

// The firm cleared by "LURM" sees only the types "R" to "Open_New", with "R" chosen, and imports an "R" file.
TEST(TradeImportWindow, LurmSeesOnlyRToOpenNewAndImportsAnRFile) {
    TestCompany c;
    addExchange(c, "DGCX", "LURM", "PRO");
    for (const char* code : {"CL1", "C100"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    Window win(c);
    for (int i = 3; i <= 21; ++i) {
        const QString name = QString("Option%1").arg(i);
        EXPECT_EQ(win.w->findChild<QRadioButton*>(name)->isHidden(), i <= 12 || i == 21) << name.toStdString();
    }
    EXPECT_TRUE(win.child<QRadioButton>("Option1")->isHidden());
    EXPECT_TRUE(win.child<QRadioButton>("Option13")->isChecked());
    win.box("Text1")->setText("05-03-2010");
    win.box("Text2")->setText(tradeFixture("r_05032010.csv"));
    ASSERT_TRUE(win.proceed());
    // The lines of "future" in other letters are listed as passed over.
    EXPECT_EQ(c.ui().texts(), QStringList{"Trade Imported Successfully" + trades::WithoutClientNote(1) +
                                          "\nLines passed over: 2\nLine 5: holds no trade this file type imports\nLine 7: holds "
                                          "no trade this file type imports"});
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 8);
    EXPECT_EQ(win.child<QTableWidget>("grid2")->item(0, 0)->text(), "FUTCOMGOLD29MAR2010");
}

// The TT report's reader counts every non-empty line it reads in place of "Imp. Records".
TEST(TradeImportWindow, TheTtReaderShowsItsLineCount) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    Window win(c);
    win.box("Text1")->setText("05-03-2010");
    win.box("Text2")->setText(tradeFixture("tt_05032010.csv"));
    win.child<QRadioButton>("Option7")->click();
    ASSERT_EQ(win.w->fileTypeChosen(), "TT");
    ASSERT_TRUE(win.proceed());
    // no masters: no trade finds its client
    EXPECT_EQ(c.ui().texts(), QStringList{"Trade Imported Successfully" + trades::WithoutClientNote(3) +
                                          "\nLines passed over: 2\nLine 1: holds no trade this file type imports\nLine 4: holds "
                                          "no trade this file type imports"});
    // the report line and the CME line count too
    EXPECT_EQ(win.child<QLabel>("Label4")->text(), "5");
}

// The pro code follows the exchange chosen: its own parameters' code, or none where it has none.
TEST(TradeImportWindow, TheProCodeIsTheChosenExchanges) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addExchange(c, "SGX", "SCLR", "SPRO");
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, COMCMID) VALUES ('VTQ', 'X', 'VCLR')");
    Window win(c);
    const auto choose = [&](const char* exchange) {
        win.child<QComboBox>("Combo1")->setCurrentText(exchange);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(win.child<QComboBox>("Combo1"), &leave);
        return win.box("Text4")->text() + " " + win.box("Text5")->text();
    };
    EXPECT_EQ(choose("SGX"), "SPRO SCLR");
    EXPECT_EQ(choose("VTQ"), " VCLR");
    EXPECT_EQ(choose("DGCX"), "PRO CLR");
    // Leaving the box again keeps a code the user typed for the same exchange.
    win.box("Text4")->setText("CL1");
    EXPECT_EQ(choose("DGCX"), "CL1 CLR");
}

// Importing into a billed day is asked first; No imports nothing.
TEST(TradeImportWindow, AsksBeforeImportingIntoABilledDay) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    c.db().exec("INSERT INTO " + c.table("COBILL") + " (BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE)"
                " VALUES (DATE '2010-01-15', 'C1', 'DLYMTM/1', 'DGCX', DATE '2010-01-16')");
    Window win(c);
    win.chooseDgcxSample();
    c.ui().answer(false);
    EXPECT_FALSE(win.proceed());
    EXPECT_EQ(c.ui().questions, QStringList{trades::BilledDayQuestion("DGCX", QDate(2010, 1, 15), QDate(2010, 1, 16))});
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    c.ui().answer(true);
    ASSERT_TRUE(win.proceed());
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
}

// Esc or the window's close box while the run works: the run is cancelled, the window stays, nothing is booked or
// counted as imported, and the next run imports the file.
TEST(TradeImportWindow, EscOrCloseWhileTheRunWorksCancelsItAndTheNextRunImports) {
    const struct {
        const char* how;
        std::function<void(tradeimp*)> press;
    } ways[] = {
        {"Esc",
         [](tradeimp* w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &esc);
         }},
        {"the close box", [](tradeimp* w) { w->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        TestCompany c;
        addDgcxCsvMasters(c);
        Window win(c);
        win.w->show();
        win.chooseDgcxSample();
        // The run's second connection is opened once the file is read and counted; the user presses then.
        std::atomic<int> opened{0};
        std::atomic<bool> press{true};
        tradeimp* w = win.w.get();
        win.w->setConnectionOpener([&c, &opened, &press, &way, w] {
            if (++opened == 2 && press)
                QMetaObject::invokeMethod(w, [&way, w] { way.press(w); }, Qt::BlockingQueuedConnection);
            return c.openSecondConnection(uniqueName("import"));
        });
        ASSERT_TRUE(win.proceed());
        ASSERT_GE(opened.load(), 2);
        EXPECT_EQ(c.ui().texts(), QStringList{trades::kCancelledMessage});
        EXPECT_TRUE(win.w->isVisible());
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
        EXPECT_EQ(win.box("Text3")->text().toStdString(), "0") << "nothing was imported";
        EXPECT_EQ(win.box("Text6")->text().toStdString(), "0");

        c.ui().clear();
        press = false;
        ASSERT_TRUE(win.proceed());
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
        EXPECT_EQ(win.box("Text3")->text().toStdString(), "5");
        EXPECT_TRUE(c.ui().texts().value(0).startsWith("Trade Imported Successfully"));
    }
}

// The server restarted under a run, or could not be reached for it: the run says so as every window says a lost
// connection, and books nothing. Only a connection that was open and is lost tells to sign in again; one that never
// opened says what sign-in says of a server it does not reach.
TEST(TradeImportWindow, ALostConnectionIsShownAsEveryWindowShowsIt) {
    const struct {
        const char* why;
        std::function<Db(TestCompany&)> open;
        const char* told;
    } cases[] = {
        {"the run's connection ended under it",
         [](TestCompany& c) {
             Db db = c.openSecondConnection(uniqueName("import"));
             EXPECT_TRUE(c.db().scalar("SELECT pg_terminate_backend($1::int, 10000)", {db.scalar("SELECT pg_backend_pid()")})
                             .toBool());
             return db;
         },
         "Database Service Not Started!\nThe connection to the database was lost: sign in again (Exit, then choose the"
         " company) to go on."},
        {"no server reached", [](TestCompany&) { return Db::connect({{"host", "/nonexistent"}, {"port", "1"}}); },
         "Database Service Not Started!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addDgcxCsvMasters(c);
        Window win(c);
        win.w->setConnectionOpener([&c, &k] { return k.open(c); });
        win.chooseDgcxSample();
        ASSERT_TRUE(win.proceed());
        ASSERT_EQ(c.ui().messages.size(), 1u);
        EXPECT_EQ(c.ui().messages[0].text.toStdString(), k.told);
        EXPECT_EQ(c.ui().messages[0].caption.toStdString(), "Validate");
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}
