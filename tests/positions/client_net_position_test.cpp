#include "positions/client_net_position.h"
#include "positions/client_net_position_window.h"

#include "common/pick_list_window.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarvex {
namespace {

using test::TestCompany;

const QDate kOn{2024, 6, 10};
const QDate kJuly{2024, 7, 5}, kAugust{2024, 8, 5};

struct NetDay {
    TestCompany c;

    NetDay() {
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCM' WHERE EXCHANGE = 'MCX'");
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'NCDCM' WHERE EXCHANGE = 'NCDEX'");
        for (const char* code : {"A1", "B1", "MCXCM", "NCDCM"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $2)",
                        {QString(code), QString("Name ") + code});
    }
    void trade(const QString& client, const QString& qty, const QDate& expiry = kJuly, const QString& exchange = "MCX",
               const QDate& day = kOn, const QString& status = "11", const QString& symbol = "GOLD") {
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (CLIENTCODE, TRADE_DATE, EXCHANGE, SYMBOL, EXPIRYDATE, TRN_QTY, TRADESTATUS)"
                        " VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {client, day, exchange, symbol, expiry, qty, status});
    }
    QStringList rows(const positions::ClientNetRequest& r) {
        const report::Report out = positions::clntnetpos(c.session(), r);
        QStringList texts;
        for (int i = 0; i < out.table.rowCount(); ++i) {
            const QVariantList& row = out.table.row(i);
            texts << QStringList{row[0].toString(), row[2].toString(), row[3].toDate().toString("dd-MM"),
                                 QString::number(row[4].toString().toDouble())}
                         .join('|');
        }
        return texts;
    }
};

TEST(ClientNetView, NetsEachClientsSymbolAndExpiryOnTheDate) {
    NetDay d;
    d.trade("A1", "5");
    d.trade("A1", "-5", kAugust);                         // another expiry: a row of its own
    d.trade("A1", "3", kJuly, "NCDEX");                   // "All" adds the exchanges into one row
    d.trade("A1", "7", kJuly, "MCX", kOn.addDays(1));     // after the date
    d.trade("A1", "9", kJuly, "MCX", kOn, "CF");          // bill posting's legs never count
    d.trade("A1", "8", kJuly, "MCX", kOn, "");            // nor does a leg without a status
    d.trade("B1", "2", kOn);                              // expiring on the date still counts
    d.trade("B1", "4", kOn.addDays(-1));                  // expired before it
    d.trade("B1", "1", kJuly);
    d.trade("B1", "-1", kJuly);                           // a net of 0 gives no row
    d.trade("MCXCM", "-5");
    d.trade("NCDCM", "-3", kJuly, "NCDEX");
    d.trade("NCDCM", "4");                                // another exchange's clearing code on MCX
    d.trade("ZZ", "1");                                   // no account: no row

    const struct {
        const char* name;
        positions::ClientNetRequest request;
        QStringList rows;
    } cases[] = {
        {"all exchanges", {"All", kOn, {}, {}, false}, {"A1|GOLD|05-07|8", "A1|GOLD|05-08|-5", "B1|GOLD|10-06|2"}},
        {"one exchange", {"MCX", kOn, {}, {}, false}, {"A1|GOLD|05-07|5", "A1|GOLD|05-08|-5", "B1|GOLD|10-06|2"}},
        {"one client", {"All", kOn, "B1", {}, false}, {"B1|GOLD|10-06|2"}},
        {"another symbol", {"All", kOn, {}, "SILVER", false}, {}},
        // Every exchange's clearing code stays out unless asked for, whichever exchange is chosen.
        {"clearing codes of one exchange", {"MCX", kOn, "NCDCM", {}, false}, {}},
        {"clearing codes asked for", {"All", kOn, {}, {}, true},
         {"A1|GOLD|05-07|8", "A1|GOLD|05-08|-5", "B1|GOLD|10-06|2", "MCXCM|GOLD|05-07|-5", "NCDCM|GOLD|05-07|1"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(d.rows(k.request), k.rows);
    }
    const report::Report out = positions::clntnetpos(d.c.session(), {"All", kOn, {}, {}, false});
    EXPECT_EQ(out.table.columns().back().name, "SUM(TRN_QTY)");

    // An exchange without a clearing member code leaves out nothing of the others' clients.
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET COMCMID = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(d.rows({"All", kOn, {}, {}, false}),
              QStringList({"A1|GOLD|05-07|8", "A1|GOLD|05-08|-5", "B1|GOLD|10-06|2", "MCXCM|GOLD|05-07|-5"}));
}

// Some trade files leave a blank after the symbol: such a leg is still of its symbol, in the one row and when the
// symbol is typed or picked (the picker lists it trimmed).
TEST(ClientNetView, ASymbolStoredWithATrailingBlankNetsWithItsSymbol) {
    NetDay d;
    d.trade("A1", "-3");
    d.trade("A1", "-1", kJuly, "MCX", kOn, "11", "GOLD ");
    for (const QString& typed : {QString(), QString("GOLD"), QString("GOLD ")}) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(d.rows({"All", kOn, {}, typed, false}), QStringList{"A1|GOLD|05-07|-4"});
    }
}

// Trade files may hold parts of a lot: the page prints each net quantity at the places it has (a net of 0.25 is
// listed, and must not read 0), a whole one without places.
// An old company may hold a client's code twice in the master, a copy of its row or one under another name: each
// client's net is one row, summed once.
TEST(ClientNetView, AClientStoredTwiceInTheMasterNetsOnce) {
    NetDay d;
    d.trade("A1", "5");
    d.trade("A1", "3", kJuly, "NCDEX");
    d.trade("B1", "2", kOn);
    const positions::ClientNetRequest all{"All", kOn, {}, {}, false};
    const QStringList before = d.rows(all);
    ASSERT_EQ(before, (QStringList{"A1|GOLD|05-07|8", "B1|GOLD|10-06|2"}));
    test::storeAccountsTwice(d.c);
    d.c.db().exec("INSERT INTO " + d.c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A1', 'Other A1')");
    EXPECT_EQ(d.rows(all), before);
    EXPECT_EQ(positions::clntnetpos(d.c.session(), all).table.row(0)[1].toString(), "Name A1");
}

TEST(ClientNetView, ThePagePrintsNetQuantitiesAtThePlacesTheyHave) {
    NetDay d;
    d.trade("A1", "7.5", kJuly, "NCDEX");
    d.trade("B1", "0.5", kJuly, "NCDEX");
    d.trade("B1", "-0.25", kJuly, "NCDEX");
    d.trade("B1", "10", kAugust, "NCDEX");
    const QStringList lines =
        report::pageLines(report::paginate(positions::clntnetpos(d.c.session(), {"NCDEX", kOn, {}, {}, false})), 0);
    QStringList printed;
    for (const QString& line : lines)
        if (line.startsWith("A1 ") || line.startsWith("B1 ")) printed << line.mid(80, 16).trimmed();
    EXPECT_EQ(printed, (QStringList{"7.5", "0.25", "10"})) << lines.join('\n').toStdString();
}

TEST(ClientNetViewWindow, SymbolHelpListsTheChosenExchangesSymbolsAndClientHelpFillsTheClient) {
    NetDay d;
    for (const auto& [exchange, symbol] : {std::pair{"MCX", "GOLD"}, std::pair{"NCDEX", "JEERA"}})
        d.c.db().exec("INSERT INTO " + d.c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL) VALUES ($1, $2, $3)",
                      {QString(exchange), QString(symbol) + "JUL", QString(symbol)});
    frmclientnetpos w(d.c.session());
    QStringList listed;
    auto chooseLast = [&](QDialog& window) {
        auto* grid = window.findChild<QTableWidget*>("Grid1");
        listed.clear();
        for (int row = 0; row < grid->rowCount(); ++row) listed << grid->item(row, 0)->text();
        if (grid->rowCount() > 0) static_cast<PickList&>(window).cellClicked(grid->rowCount() - 1, 0);
        return window.result();
    };
    d.c.ui().onModal("symbolhelp", chooseLast);
    const struct {
        const char* exchange;
        QStringList listed;
    } cases[] = {{"All", {"GOLD", "JEERA"}}, {"MCX", {"GOLD"}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.exchange);
        w.Combo1->setCurrentText(k.exchange);
        w.Command1->click();
        EXPECT_EQ(listed, k.listed);
        EXPECT_EQ(w.Text6->text(), k.listed.back());
    }
    d.c.ui().onModal("clienthelp", chooseLast);
    w.Command5->click();
    EXPECT_EQ(w.Text4->text(), "NCDCM");
}

TEST(ClientNetViewWindow, ViewShowsTheTradeConfirmationAndExportWritesTheReportAndSaysSo) {
    NetDay d;
    d.trade("A1", "5");
    frmclientnetpos w(d.c.session());
    EXPECT_EQ(w.windowTitle(), "Client Net");
    EXPECT_EQ(w.Combo1->currentText(), "All");
    w.DTP1->setDate(kOn);
    QString viewed;
    d.c.ui().onModal("FrmMG13", [&](QDialog& window) {
        viewed = window.windowTitle();
        return 0;
    });
    w.Command2->click();
    EXPECT_EQ(viewed, "Trade Confirmation");
    QFile::remove(reportTextPath());
    w.Command6->click();
    EXPECT_EQ(d.c.ui().texts(), QStringList{"File Exported Successfully"});
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Name A1")) << text.toStdString();

    // A report.txt that cannot be written shows why, and no success.
    d.c.ui().clear();
    QFile::remove(reportTextPath());
    ASSERT_TRUE(QDir().mkpath(reportTextPath() + "/blocked"));
    w.Command6->click();
    ASSERT_EQ(d.c.ui().texts().size(), 1);
    EXPECT_NE(d.c.ui().texts().front(), "File Exported Successfully");
    QDir(reportTextPath()).removeRecursively();
}

}  // namespace
}  // namespace tarvex
