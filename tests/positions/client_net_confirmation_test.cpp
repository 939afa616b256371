#include "positions/client_net_confirmation.h"
#include "positions/client_net_confirmation_window.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

const QDate kDay{2024, 6, 10};

struct ConfirmationDays {
    TestCompany c;

    ConfirmationDays() {
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCM' WHERE EXCHANGE = 'MCX'");
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'NCDCM' WHERE EXCHANGE = 'NCDEX'");
        for (const char* code : {"A1", "B1", "MCXCM", "NCDCM"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $2)",
                        {QString(code), QString("Name ") + code});
    }
    void trade(const QString& client, const QString& qty, const QDate& day = kDay, const QString& status = "11",
               const QString& exchange = "MCX", const QString& symbol = "GOLD") {
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (CLIENTCODE, TRADE_DATE, EXCHANGE, SYMBOL, EXPIRYDATE, TRN_QTY, TRADESTATUS)"
                        " VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {client, day, exchange, symbol, QDate(2024, 7, 5), qty, status});
    }
    QStringList rows(const positions::ClientConfirmationRequest& r) {
        const report::Report out = positions::ClientNet(c.session(), r);
        QStringList texts;
        const auto number = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toString().toDouble()); };
        for (int i = 0; i < out.table.rowCount(); ++i) {
            const QVariantList& row = out.table.row(i);
            texts << QStringList{row[0].toString(), row[2].toString(), number(row[3]), number(row[4]), number(row[5]),
                                 row[6].toDate().toString("dd-MM")}
                         .join('|');
        }
        return texts;
    }
};

TEST(ClientNetViewConfirmation, BuysSalesAndNetPerClientSymbolAndDay) {
    ConfirmationDays d;
    d.trade("A1", "10");
    d.trade("A1", "-4");
    d.trade("A1", "2", kDay.addDays(1));         // the next day: a row of its own
    d.trade("A1", "9", kDay, "CF");              // bill posting's legs never count
    d.trade("A1", "-1", kDay, "EX");             // an exercise does
    d.trade("A1", "8", kDay, "");                // a leg without a status does not
    d.trade("B1", "3");
    d.trade("B1", "-3");                         // a net of 0 stays
    d.trade("B1", "5", kDay, "11", "NCDEX");
    d.trade("MCXCM", "-6");
    d.trade("NCDCM", "-5", kDay, "11", "NCDEX");
    d.trade("ZZ", "1");                          // no account row: not listed

    const struct {
        const char* name;
        positions::ClientConfirmationRequest request;
        QStringList rows;
    } cases[] = {
        {"one exchange", {"MCX", "10-06-2024", "11-06-2024", {}, {}, false, false},
         {"A1|GOLD|5|10|5|10-06", "A1|GOLD||2|2|11-06", "B1|GOLD|3|3|0|10-06"}},
        {"the exchange trades", {"MCX", "10-06-2024", "10-06-2024", {}, {}, false, true},
         {"A1|GOLD|5|10|5|10-06", "B1|GOLD|3|3|0|10-06", "MCXCM|GOLD|6||-6|10-06"}},
        {"one client", {"MCX", "10-06-2024", "11-06-2024", "B1", {}, false, false}, {"B1|GOLD|3|3|0|10-06"}},
        {"another symbol", {"MCX", "10-06-2024", "11-06-2024", {}, "SILVER", false, false}, {}},
        {"an empty date", {"MCX", "", "11-06-2024", {}, {}, false, false}, {}},
        // Every exchange, each without its own clearing code.
        {"all exchanges", {"All", "10-06-2024", "10-06-2024", {}, {}, false, false},
         {"A1|GOLD|5|10|5|10-06", "B1|GOLD|3|8|5|10-06"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(d.rows(k.request), k.rows);
    }

    // An exchange without a clearing member code leaves out no client, rather than every one.
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET COMCMID = NULL WHERE EXCHANGE = 'NCDEX'");
    EXPECT_EQ(d.rows({"NCDEX", "10-06-2024", "10-06-2024", {}, {}, false, false}),
              QStringList({"B1|GOLD||5|5|10-06", "NCDCM|GOLD|5||-5|10-06"}));
}

// Some trade files leave a blank after the symbol: such a leg is still of its symbol, in the one row of its day and
// when the symbol is typed or picked, client-wise and symbol-wise alike, as Client Net shows it.
TEST(ClientNetViewConfirmation, ASymbolStoredWithATrailingBlankIsOfItsSymbol) {
    ConfirmationDays d;
    d.trade("A1", "10");
    d.trade("A1", "-4", kDay, "11", "MCX", "GOLD ");
    for (const bool symbolWise : {false, true})
        for (const QString& typed : {QString(), QString("GOLD"), QString("GOLD ")}) {
            SCOPED_TRACE(typed.toStdString() + (symbolWise ? " symbol-wise" : " client-wise"));
            EXPECT_EQ(d.rows({"MCX", "10-06-2024", "10-06-2024", {}, typed, symbolWise, false}),
                      QStringList{"A1|GOLD|4|10|6|10-06"});
        }
}

// An old company may hold a client's code twice in the master, a copy of its row or one under another name: each
// client's day is one row, its buys and sales summed once.
TEST(ClientNetViewConfirmation, AClientStoredTwiceInTheMasterIsOneRow) {
    ConfirmationDays d;
    d.trade("A1", "10");
    d.trade("A1", "-4");
    d.trade("B1", "3");
    const positions::ClientConfirmationRequest r{"MCX", "10-06-2024", "10-06-2024", {}, {}, false, false};
    const QStringList before = d.rows(r);
    ASSERT_EQ(before, (QStringList{"A1|GOLD|4|10|6|10-06", "B1|GOLD||3|3|10-06"}));
    test::storeAccountsTwice(d.c);
    d.c.db().exec("INSERT INTO " + d.c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A1', 'Other A1')");
    EXPECT_EQ(d.rows(r), before);
}

TEST(ClientNetViewConfirmation, TheWindowViewsAndExportsWithoutAMessage) {
    ConfirmationDays d;
    d.trade("A1", "10");
    frmclientnet w(d.c.session());
    EXPECT_EQ(w.windowTitle(), "Client Net");
    EXPECT_EQ(w.Combo1->currentText(), "NCDEX");
    EXPECT_EQ(w.Text2->text(), "01-04-2006");
    w.Combo1->setCurrentText("MCX");
    w.Text2->setText("10-06-2024");
    // Entering "To" takes the "Date From" text.
    QFocusEvent entered(QEvent::FocusIn);
    QCoreApplication::sendEvent(w.Text3, &entered);
    EXPECT_EQ(w.Text3->text(), "10-06-2024");
    QFile::remove(reportTextPath());
    w.Command6->click();
    EXPECT_TRUE(d.c.ui().texts().isEmpty());
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Name A1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Date From :10-06-2024   To   10-06-2024"));
    EXPECT_TRUE(text.contains("Client : A1"));

    // "Symbol Wise": a block per symbol in place of one per client.
    w.Option2->setChecked(true);
    w.Command6->click();
    QFile symbolWise(reportTextPath());
    ASSERT_TRUE(symbolWise.open(QIODevice::ReadOnly));
    const QByteArray bySymbol = symbolWise.readAll();
    EXPECT_TRUE(bySymbol.contains("Symbol : GOLD")) << bySymbol.toStdString();
    EXPECT_FALSE(bySymbol.contains("Client : "));
}

// Trade files may hold parts of a lot (an NCDEX 7.5): the rows and the client's totals print each quantity at the
// places it has, a whole one without places.
TEST(ClientNetViewConfirmation, ThePagePrintsQuantitiesAtThePlacesTheyHave) {
    ConfirmationDays d;
    d.trade("B1", "7.5", kDay, "11", "NCDEX");
    d.trade("B1", "-2.25", kDay, "11", "NCDEX");
    d.trade("B1", "10", kDay.addDays(1), "11", "NCDEX");
    const QStringList lines = report::pageLines(
        report::paginate(positions::ClientNet(d.c.session(), {"NCDEX", "10-06-2024", "11-06-2024", {}, {}, false, false})),
        0);
    QStringList printed;  // buy, sale and net of each row and of the total
    for (const QString& line : lines)
        if (line.startsWith("GOLD") || line.startsWith("Total"))
            printed << QStringList{line.mid(52, 14).trimmed(), line.mid(67, 14).trimmed(), line.mid(82, 14).trimmed()}
                           .join('|');
    EXPECT_EQ(printed, (QStringList{"7.5|2.25|5.25", "10||10", "17.5|2.25|15.25"})) << lines.join('\n').toStdString();
}

// A date still in its box when View or Export runs by its letter is tested as leaving the box would: the
// database's mask would read "01-04-24" as the year 24.
TEST(ClientNetViewConfirmation, TheButtonsTestTheDatesTheBoxesStillHold) {
    ConfirmationDays d;
    d.trade("A1", "10");
    frmclientnet w(d.c.session());
    w.Combo1->setCurrentText("MCX");
    QFile::remove(reportTextPath());
    w.Text2->setText("10-06-24");
    w.Text3->setText("10-06-2024");
    w.Command6->click();
    EXPECT_EQ(d.c.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

}  // namespace
}  // namespace tarvex
