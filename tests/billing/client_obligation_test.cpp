#include "billing/client_obligation.h"
#include "billing/client_obligation_window.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "posting_day.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::insertRow;
using test::TestCompany;

const QDate kObligationDay{2024, 3, 5};
const QDate kObligationExpiry{2024, 4, 5};

struct ObligationDay {
    TestCompany c;

    ObligationDay() {
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCM' WHERE EXCHANGE = 'MCX'");
        insertRow(c, "PARTYMST", {{"PAR_CODE", "MCXCM"}, {"PAR_NAME", "MCX Clearing"}, {"GROUPCLIENT", "CLG"}});
        for (const char* symbol : {"GOLD", "SILVER"})
            insertRow(c, "COCONTRACTS", {{"CONTNAME", contract(symbol)}, {"EXCHANGE", "MCX"}, {"COMULTIPLIER", "10"}});
        insertRow(c, "CODAILYPRICE",
                  {{"WDATE", kObligationDay}, {"EXCHANGE", "MCX"}, {"CONTNAME", contract("GOLD")}, {"CLOSPRICE", "105"}});
    }
    static QString contract(const QString& symbol) { return "FUTCOM" + symbol + "05APR2024"; }
    // A position line of the day; the values are left empty unless given.
    void line(const QString& client, const QString& symbol, const test::Columns& values) {
        test::Columns row{{"PDATE", kObligationDay},      {"EXCHANGE", "MCX"},  {"CLIENTCD", client},
                          {"CONTNAME", contract(symbol)}, {"INSTRUMENT_TYPE", "FUTCOM"}, {"SYMBOL", symbol},
                          {"EXPIRY_DATE", kObligationExpiry}};
        row.insert(row.end(), values.begin(), values.end());
        insertRow(c, "POSITION", row);
    }
    report::Report report(const QString& client = {}, const QString& group = {}) {
        return billing::ShowObligation(c.session(), {"MCX", "05-03-2024", "05-03-2024", client, group});
    }
};

// The named fields of each row, numbers with two decimals, empty for an empty value.
QStringList rowsOf(const report::Report& r, const QStringList& fields) {
    QStringList out;
    for (int i = 0; i < r.table.rowCount(); ++i) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = r.table.row(i).at(r.table.columnIndex(f));
            const std::optional<Decimal> number = v.typeId() == QMetaType::QDate ? std::nullopt : Decimal::fromVariant(v);
            cells << (v.isNull() ? QString() : number ? number->toText(2) : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

const QStringList kFigures{"SECNAME", "BFQTY", "BUY_QTY", "SALE_QTY", "NET_QTY", "NET_VALUE", "NET_PL", "CLOSRATE"};

TEST(ClientObligation, SumsEachContractFromTheClearingAccountsSide) {
    ObligationDay d;
    // A's day purchase of 10 is the clearing account's sale; its MTM of 500 is the clearing account's -500.
    d.line("A", "GOLD", {{"BFLONGQTY", "0"}, {"BFSHORTQTY", "0"}, {"BFLONGVAL", "0"}, {"BFSHORTVAL", "0"},
                         {"BOPEN_QTY", "10"}, {"BOPEN_VAL", "1000"}, {"SOPEN_QTY", "0"}, {"SOPEN_VAL", "0"},
                         {"MTMSETT_VAL", "500"}});
    // B's line has no brought-forward figures: its terms that use them drop out of those sums.
    d.line("B", "GOLD", {{"BOPEN_QTY", "0"}, {"BOPEN_VAL", "0"}, {"SOPEN_QTY", "4"}, {"SOPEN_VAL", "400"}});
    // A contract without a closing price on the rate date is listed at 0.
    d.line("A", "SILVER", {{"BFLONGQTY", "2"}, {"BFSHORTQTY", "0"}, {"BFLONGVAL", "200"}, {"BFSHORTVAL", "0"},
                           {"BOPEN_QTY", "0"}, {"BOPEN_VAL", "0"}, {"SOPEN_QTY", "0"}, {"SOPEN_VAL", "0"}});
    // A contract missing from the contract master gives no row.
    d.line("A", "COPPER", {{"BOPEN_QTY", "1"}});

    // A copied parameter row of the exchange, as start-up briefly holds one, doubles nothing.
    d.c.db().exec("INSERT INTO " + d.c.table("PARA") + " (EXCHANGE, COMCMID) VALUES ('MCX', 'MCXCM')");

    const report::Report all = d.report();
    EXPECT_EQ(rowsOf(all, kFigures), QStringList({"FUTCOM-GOLD-05-APR-2024|0.00|4.00|10.00|-10.00|-1000.00|-500.00|105.00",
                                                  "FUTCOM-SILVER-05-APR-2024|-2.00|0.00|0.00|-2.00|-200.00|0.00|0.00"}));
    EXPECT_EQ(rowsOf(all, {"CLIENTCD", "PAR_NAME", "GROUPCLIENT", "MULTIPLIER"}),
              QStringList({"MCXCM|MCX Clearing|CLG|10.00", "MCXCM|MCX Clearing|CLG|10.00"}));
    EXPECT_EQ(rowsOf(all, {"WDATE"}), QStringList({"2024-03-05", ""}));

    // A client code narrows the sums to its lines; the rows still name the clearing account.
    EXPECT_EQ(rowsOf(d.report("B"), kFigures), QStringList{"FUTCOM-GOLD-05-APR-2024||4.00|0.00|||0.00|105.00"});
    EXPECT_EQ(d.report({}, "CLG").table.rowCount(), 2);
    EXPECT_EQ(d.report({}, "OTHER").table.rowCount(), 0);

    // A clearing account without an account row gives no rows.
    d.c.db().exec("DELETE FROM " + d.c.table("PARTYMST") + " WHERE PAR_CODE = 'MCXCM'");
    EXPECT_EQ(d.report().table.rowCount(), 0);
}

// The master may list a contract twice: the contract's line is summed once, at the multiplier of the row entered
// last.
TEST(ClientObligation, AContractListedTwiceIsSummedOnce) {
    ObligationDay d;
    d.line("A", "GOLD", {{"BFLONGQTY", "0"}, {"BFSHORTQTY", "0"}, {"BFLONGVAL", "0"}, {"BFSHORTVAL", "0"},
                         {"BOPEN_QTY", "10"}, {"BOPEN_VAL", "1000"}, {"SOPEN_QTY", "0"}, {"SOPEN_VAL", "0"},
                         {"MTMSETT_VAL", "500"}});
    insertRow(d.c, "COCONTRACTS", {{"CONTNAME", ObligationDay::contract("GOLD")}, {"EXCHANGE", "MCX"},
                                   {"COMULTIPLIER", "20"}});
    const report::Report r = d.report();
    EXPECT_EQ(rowsOf(r, kFigures), QStringList{"FUTCOM-GOLD-05-APR-2024|0.00|0.00|10.00|-10.00|-1000.00|-500.00|105.00"});
    EXPECT_EQ(rowsOf(r, {"MULTIPLIER"}), QStringList{"20.00"});
}

// An old company may hold the clearing account's code twice in the master: each contract's line is summed once.
TEST(ClientObligation, AClearingAccountStoredTwiceIsSummedOnce) {
    ObligationDay d;
    d.line("A", "GOLD", {{"BFLONGQTY", "0"}, {"BFSHORTQTY", "0"}, {"BFLONGVAL", "0"}, {"BFSHORTVAL", "0"},
                         {"BOPEN_QTY", "10"}, {"BOPEN_VAL", "1000"}, {"SOPEN_QTY", "0"}, {"SOPEN_VAL", "0"},
                         {"MTMSETT_VAL", "500"}});
    test::storeAccountsTwice(d.c);
    EXPECT_EQ(rowsOf(d.report(), kFigures),
              QStringList{"FUTCOM-GOLD-05-APR-2024|0.00|0.00|10.00|-10.00|-1000.00|-500.00|105.00"});
    EXPECT_EQ(d.report({}, "CLG").table.rowCount(), 1);
}

TEST(ClientObligation, ThePagePrintsTheClosingRateAtItsFourPlaces) {
    ObligationDay d;
    d.c.db().exec("UPDATE " + d.c.table("CODAILYPRICE") + " SET CLOSPRICE = 83.4525");
    d.line("A", "GOLD", {{"BOPEN_QTY", "10"}, {"BOPEN_VAL", "834.52"}, {"SOPEN_QTY", "0"}, {"SOPEN_VAL", "0"}});
    const QString page = report::pageLines(report::paginate(d.report()), 0).join('\n');
    EXPECT_TRUE(page.contains(QRegularExpression("FUTCOM-GOLD-05-APR-2024 .* 83\\.4525 "))) << page.toStdString();
}

// Position files hold quantities in parts of a lot: each prints every place it has, a whole one without places.
TEST(ClientObligation, ThePagePrintsQuantitiesAtThePlacesTheyHave) {
    ObligationDay d;
    d.line("A", "GOLD", {{"BFLONGQTY", "0.5"}, {"BFSHORTQTY", "0"}, {"BOPEN_QTY", "7.5"}, {"SOPEN_QTY", "2.25"}});
    d.line("A", "SILVER", {{"BFLONGQTY", "0"}, {"BFSHORTQTY", "0"}, {"BOPEN_QTY", "10"}, {"SOPEN_QTY", "0"}});
    const QStringList lines = report::pageLines(report::paginate(d.report()), 0);
    const auto printed = [&](const QString& symbol) {
        const qsizetype at = lines.indexOf(QRegularExpression("^FUTCOM-" + symbol + "-.*"));
        if (at < 0) return QStringList{};
        QStringList quantities;  // B/F, buy, sale and net
        for (int column : {32, 58, 84, 110}) quantities << lines[at].mid(column, 10).trimmed();
        return quantities;
    };
    EXPECT_EQ(printed("GOLD"), (QStringList{"-0.5", "2.25", "7.5", "-5.75"})) << lines.join('\n').toStdString();
    EXPECT_EQ(printed("SILVER"), (QStringList{"0", "0", "10", "-10"})) << lines.join('\n').toStdString();
}

TEST(ClientObligationWindow, ViewChecksTheDatesExportWritesTheReport) {
    ObligationDay d;
    d.line("A", "GOLD", {{"BOPEN_QTY", "10"}, {"BOPEN_VAL", "1000"}, {"SOPEN_QTY", "0"}, {"SOPEN_VAL", "0"}});
    d.c.session().exchange = "NCDEX";  // MCX on opening, whatever the firm's exchange
    FrmClntOblg w(d.c.session());
    EXPECT_EQ(w.windowTitle(), "Client Wise Obligation Report");
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    EXPECT_FALSE(w.Text1->text().isEmpty());

    w.Text1->setText(" ");
    w.Command3->click();
    w.Text1->setText("05-03-2024");
    w.Text2->setText("");
    w.Command3->click();
    EXPECT_EQ(d.c.ui().texts(), QStringList({"Please Specify The Trade Date", "Please Specify The Closing Rate Date"}));
    EXPECT_TRUE(d.c.ui().modalsShown.isEmpty());

    // Both dates given: the report in the shared report window, waited for.
    QString viewed;
    d.c.ui().onModal("FrmMG13", [&](QDialog& window) {
        viewed = window.windowTitle();
        return 0;
    });
    w.Text2->setText("05-03-2024");
    w.Command3->click();
    EXPECT_EQ(viewed, "Client Wise Day's Obligation");

    d.c.ui().clear();
    QFile::remove(reportTextPath());
    w.Command5->click();  // Export runs without the date checks
    EXPECT_EQ(d.c.ui().texts(), QStringList{"Oblgation File Exported Successfully"});
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("FUTCOM-GOLD-05-APR-2024")) << text.toStdString();
    EXPECT_TRUE(text.contains("Client Wise Day's Obligation"));

    // A date still being typed is read as leaving its box would read it; a day that cannot be is refused, nothing
    // written.
    QFile::remove(reportTextPath());
    w.Text1->setText("05032024");
    w.Command5->click();
    EXPECT_EQ(w.Text1->text(), "05-03-2024");
    QFile typed(reportTextPath());
    ASSERT_TRUE(typed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(typed.readAll().contains("FUTCOM-GOLD-05-APR-2024"));
    typed.close();
    d.c.ui().clear();
    QFile::remove(reportTextPath());
    w.Text2->setText("30022024");
    w.Command5->click();
    EXPECT_EQ(d.c.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_FALSE(QFile::exists(reportTextPath()));
    w.Text2->setText("05-03-2024");

    // A report.txt that cannot be written shows why, and no success.
    d.c.ui().clear();
    QFile::remove(reportTextPath());
    ASSERT_TRUE(QDir().mkpath(reportTextPath() + "/blocked"));
    w.Command5->click();
    ASSERT_EQ(d.c.ui().texts().size(), 1);
    EXPECT_NE(d.c.ui().texts().front(), "Oblgation File Exported Successfully");
    QDir(reportTextPath()).removeRecursively();
}

}  // namespace
}  // namespace tarvex
