#include "platform/session.h"
#include "reports/open_position_export_window.h"
#include "reports/open_position_file.h"
#include "support/golden_file.h"
#include "support/scripted_ui.h"
#include "support/stored_twice.h"
#include "support/temp_files.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace tarvex {
namespace {

using reports::OpenPositionContent;
using test::TestCompany;

const QDate kPositionDay(2024, 12, 2);

struct PositionLeg {
    QString client{"C1"}, contract{"FUTCOMGOLD31DEC2024"}, symbol{"GOLD"}, qty{"10"}, status{"11"};
    QDate expiry{2024, 12, 31}, day{kPositionDay};
    QString multiplier{"100"};
};

void addLeg(TestCompany& c, const PositionLeg& l) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (EXCHANGE, CLIENTCODE, SECURITYNAME, SYMBOL, EXPIRYDATE, TRN_QTY, TRADEPRICE, TRADESTATUS,"
                    " TRADE_DATE, MULTIPLIER, MULTI1)"
                    " VALUES ('MCX', $1, $2, $3, $4::date, $5::numeric, 1, NULLIF($6, ''), $7::date, $8::numeric, 7)",
                {l.client, l.contract, l.symbol, l.expiry, l.qty, l.status, l.day, l.multiplier});
}

void addPrice(TestCompany& c, const QString& exchange, const QString& contract, const QDate& expiry,
              const QString& price) {
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") +
                    " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, CLOSPRICE) VALUES ($1, $2, $3, $4, $5::numeric)",
                {kPositionDay, exchange, contract, expiry, price});
}

using test::readFile;

// The file's UTF-16 text after its byte-order mark, read to its length: the bytes end in no 16-bit terminator.
QString fileText(const QByteArray& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

class OpenPositionFile : public ::testing::Test {
protected:
    void SetUp() override {
        c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, SHORTNM) VALUES ('C1', 'Client One', 'ONE'), ('C2', 'Client Two', NULL)");
        // C1: long 15 in December (a CL leg counts, BF and CF do not, a leg without status neither), short 4 in
        // the January expiry; C2 flat in December, and long in a contract without a price.
        addLeg(c, {});
        addLeg(c, {.qty = "5", .status = "CL"});
        addLeg(c, {.qty = "99", .status = "BF"});
        addLeg(c, {.qty = "98", .status = "CF"});
        addLeg(c, {.qty = "97", .status = ""});
        addLeg(c, {.qty = "96", .day = kPositionDay.addDays(1)});
        addLeg(c, {.contract = "FUTCOMGOLD31JAN2025", .qty = "-4", .expiry = {2025, 1, 31}});
        addLeg(c, {.client = "C2", .qty = "3"});
        addLeg(c, {.client = "C2", .qty = "-3"});
        addLeg(c, {.client = "C2", .contract = "FUTCOMSILVER31DEC2024", .symbol = "SILVER", .qty = "2"});
        // Expiring on the day still counts; its price of half a paisa rounds to the even digit.
        addLeg(c, {.client = "C2", .contract = "FUTCOMZINC02DEC2024", .symbol = "ZINC", .qty = "1",
                   .expiry = kPositionDay, .multiplier = "1"});
        addPrice(c, "MCX", "FUTCOMGOLD31DEC2024", {2024, 12, 31}, "72500.125");
        addPrice(c, "NCDEX", "FUTCOMGOLD31DEC2024", {2024, 12, 31}, "1");  // another exchange's price
        addPrice(c, "MCX", "FUTCOMGOLD31JAN2025", {2025, 1, 31}, "73000");
        addPrice(c, "MCX", "FUTCOMZINC02DEC2024", kPositionDay, "250.125");
        c.db().exec("INSERT INTO " + c.table("COBRANCHFILE") +
                    " (BRANCHCODE, CTCLID, PROCLIENT, EXCHANGE) VALUES ('U1', '111', 'C1', 'MCX'),"
                    " ('U2', NULL, 'C2', 'MCX'), ('U3', '333', 'NOACCT', 'MCX'), ('U4', '444', 'C1', 'NCDEX')");
    }

    reports::OpenPositionRequest request(OpenPositionContent content) {
        return {.exchange = "MCX", .day = kPositionDay, .path = folder.filePath("MCX_02122024"), .content = content};
    }

    TestCompany c;
    QTemporaryDir folder;
};

TEST_F(OpenPositionFile, TheFilesMatchTheirReferences) {
    struct Case {
        OpenPositionContent content;
        const char* reference;
        const char* says;
    };
    const Case cases[] = {
        {OpenPositionContent::ActualCode, "reports/fixtures/open_positions_code.csv", "Financial Successfully Exorted At "},
        {OpenPositionContent::ShortName, "reports/fixtures/open_positions_short.csv", "Financial Successfully Exorted At "},
        {OpenPositionContent::UserIds, "reports/fixtures/open_position_userids.csv", "Userid Successfully Exorted At "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reference);
        const auto outcome = reports::ExportOpenPositions(c.session(), request(k.content));
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        const QString file = request(k.content).path + ".CSV";
        EXPECT_EQ(outcome.value(), k.says + file);
        test::expectMatchesReference(readFile(file), k.reference);
    }
}

// An old company may hold a client's code twice in the master: each file still holds each position and user id
// once.
TEST_F(OpenPositionFile, AClientStoredTwiceInTheMasterWritesEachLineOnce) {
    test::storeAccountsTwice(c);
    const std::pair<OpenPositionContent, const char*> cases[] = {
        {OpenPositionContent::ActualCode, "reports/fixtures/open_positions_code.csv"},
        {OpenPositionContent::ShortName, "reports/fixtures/open_positions_short.csv"},
        {OpenPositionContent::UserIds, "reports/fixtures/open_position_userids.csv"},
    };
    for (const auto& [content, reference] : cases) {
        SCOPED_TRACE(reference);
        const auto outcome = reports::ExportOpenPositions(c.session(), request(content));
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        test::expectMatchesReference(readFile(request(content).path + ".CSV"), reference);
    }
}

// The disk fills while a new export is written: the file exported before stays whole under its name, and the
// export says it could not write, never that it exported.
// Some trade files leave blanks about the symbol ("GOLD ", " GOLD"): such a leg is of its symbol's line, written
// trimmed, as though stored so.
TEST_F(OpenPositionFile, ASymbolStoredWithBlanksIsOfItsSymbolsLine) {
    c.db().exec("UPDATE " + c.table("COTRNMAST") +
                " SET SYMBOL = CASE TRADESTATUS WHEN 'CL' THEN 'GOLD ' ELSE ' GOLD' END"
                " WHERE SYMBOL = 'GOLD' AND (TRADESTATUS = 'CL' OR CLIENTCODE = 'C2' AND TRN_QTY < 0)");
    const auto outcome = reports::ExportOpenPositions(c.session(), request(OpenPositionContent::ActualCode));
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    test::expectMatchesReference(readFile(request(OpenPositionContent::ActualCode).path + ".CSV"),
                                 "reports/fixtures/open_positions_code.csv");
}

TEST_F(OpenPositionFile, ADiskThatFillsKeepsTheFileExportedBefore) {
    ASSERT_FALSE(reports::ExportOpenPositions(c.session(), request(OpenPositionContent::ActualCode)).refused());
    const QString file = request(OpenPositionContent::ActualCode).path + ".CSV";
    const QByteArray before = readFile(file);
    ASSERT_GT(before.size(), 16);
    QString error;
    {
        const test::FileSizeLimit full(16);
        try {
            const auto outcome = reports::ExportOpenPositions(c.session(), request(OpenPositionContent::UserIds));
            error = outcome.refused() ? outcome.refusal().text : "exported: " + outcome.value();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    EXPECT_TRUE(error.startsWith("Cannot write " + file)) << error.toStdString();
    EXPECT_EQ(readFile(file).toStdString(), before.toStdString());
}

// A day without closing prices of the exchange (another exchange's do not count) would give a file of headings
// alone: the positions are refused and nothing is written; the user-id list needs no price.
TEST_F(OpenPositionFile, ADayWithoutClosingPricesIsRefused) {
    c.db().exec("DELETE FROM " + c.table("CODAILYPRICE") + " WHERE EXCHANGE = 'MCX'");
    for (const OpenPositionContent content : {OpenPositionContent::ActualCode, OpenPositionContent::ShortName}) {
        const auto outcome = reports::ExportOpenPositions(c.session(), request(content));
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, "Closing Rate Not Found for : 02-12-2024");
        EXPECT_EQ(outcome.refusal().caption, "Error");
        EXPECT_FALSE(QFile::exists(request(content).path + ".CSV"));
    }
    EXPECT_FALSE(reports::ExportOpenPositions(c.session(), request(OpenPositionContent::UserIds)).refused());
}

// The file has no quoting: a value holding a comma or a line break would shift the fields after it, so the file
// is refused naming the value, and nothing is written. An apostrophe, an ampersand or a blank goes as it is.
TEST_F(OpenPositionFile, AValueWithACommaOrALineBreakIsRefused) {
    const struct {
        const char* change;
        OpenPositionContent content;
        const char* says;  // empty: written
    } cases[] = {
        {"UPDATE {T}PARTYMST SET PAR_NAME = 'Shah, Ramesh' WHERE PAR_CODE = 'C1'", OpenPositionContent::UserIds,
         "User id U1 cannot be exported: the name of C1 \"Shah, Ramesh\" holds a comma or a line break."},
        {"UPDATE {T}PARTYMST SET SHORTNM = E'ONE\\n1' WHERE PAR_CODE = 'C1'", OpenPositionContent::ShortName,
         "The position of C1 in GOLD cannot be exported: its BO CODE \"ONE 1\" holds a comma or a line break."},
        {"UPDATE {T}PARTYMST SET SHORTNM = 'ONE,1' WHERE PAR_CODE = 'C1'", OpenPositionContent::ActualCode, ""},
        {"UPDATE {T}PARTYMST SET PAR_NAME = 'O''Brien & Sons' WHERE PAR_CODE = 'C1'", OpenPositionContent::UserIds, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.change);
        c.db().exec(QString(k.change).replace("{T}", c.owner() + "."));
        const auto outcome = reports::ExportOpenPositions(c.session(), request(k.content));
        c.db().exec("UPDATE " + c.table("PARTYMST") + " SET PAR_NAME = 'Client One', SHORTNM = 'ONE' WHERE PAR_CODE = 'C1'");
        const QString file = request(k.content).path + ".CSV";
        if (*k.says) {
            ASSERT_TRUE(outcome.refused());
            EXPECT_EQ(outcome.refusal().text, k.says);
            EXPECT_FALSE(QFile::exists(file));
        } else {
            EXPECT_FALSE(outcome.refused());
            EXPECT_TRUE(QFile::remove(file));
        }
    }
}

TEST_F(OpenPositionFile, BadPathsAreRefusedAndTheWindowResetsThePath) {
    const struct {
        QString path, says;
    } cases[] = {{"  ", "Not A Valid File Name"},
                 {"MCX_02122024", "Not A Valid File Path"},
                 {folder.filePath("none/MCX"), "Not A Valid File Path"}};
    for (const auto& k : cases) {
        auto r = request(OpenPositionContent::ActualCode);
        r.path = k.path;
        const auto outcome = reports::ExportOpenPositions(c.session(), r);
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, k.says);
    }

    OpenPositionExport window(c.session());
    auto* path = window.findChild<QLineEdit*>("Text3");
    path->setText("/somewhere/else");
    window.findChild<QDateEdit*>("DTPicker1")->setDate(kPositionDay);
    EXPECT_EQ(path->text(), reports::openPositionDefaultPath(window.findChild<QComboBox*>("Combo1")->currentText(), kPositionDay));
    path->setText(folder.filePath("typed.csv"));
    window.findChild<QComboBox*>("Combo1")->setCurrentText("MCX");
    window.findChild<QRadioButton*>("Option3")->setChecked(true);
    window.Export();
    EXPECT_EQ(c.ui().messages.back().text, "Userid Successfully Exorted At " + folder.filePath("typed.csv.CSV"));
}

// The day's prices of an option are stored per strike and type under one contract name, beside the future's own
// row: each leg takes the price of its own strike and type, once.
TEST_F(OpenPositionFile, AnOptionLegTakesThePriceOfItsOwnStrikeOnce) {
    c.db().exec("DELETE FROM " + c.table("COTRNMAST"));
    c.db().exec("DELETE FROM " + c.table("CODAILYPRICE"));
    const QString option = "OPTFUTGOLD31DEC2024";
    addLeg(c, {.contract = option, .qty = "2", .multiplier = "1"});
    addLeg(c, {.contract = option, .qty = "-3", .multiplier = "1"});
    addLeg(c, {.contract = "FUTCOMGOLD31DEC2024", .qty = "1", .multiplier = "1"});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET STRIKEPRICE = 70000, OPTIONTYPE = 'CE' WHERE TRN_QTY = 2");
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET STRIKEPRICE = 71000, OPTIONTYPE = 'PE' WHERE TRN_QTY = -3");
    const char* prices[][4] = {{"OPTFUTGOLD31DEC2024", "70000", "CE", "300"}, {"OPTFUTGOLD31DEC2024", "70000", "PE", "40"},
                               {"OPTFUTGOLD31DEC2024", "71000", "CE", "150"}, {"OPTFUTGOLD31DEC2024", "71000", "PE", "90"},
                               {"FUTCOMGOLD31DEC2024", "0", "FX", "72500"}};
    for (const auto& p : prices)
        c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                    " OPTIONTYPE, CLOSPRICE) VALUES ($1, 'MCX', $2, DATE '2024-12-31', $3::numeric, $4, $5::numeric)",
                    {kPositionDay, QString(p[0]), QString(p[1]), QString(p[2]), QString(p[3])});
    const QString text = fileText(reports::OpenPositionFile(c.session(), request(OpenPositionContent::ActualCode)));
    QStringList lines = text.split("\r\n", Qt::SkipEmptyParts).mid(2);
    lines.sort();
    EXPECT_EQ(lines.join('\n').toStdString(), ",C1,,GOLD,31-Dec-2024,0,0,3,270,-3,90\n"
                                               ",C1,,GOLD,31-Dec-2024,1,72500,0,0,1,72500\n"
                                               ",C1,,GOLD,31-Dec-2024,2,600,0,0,2,300");
}

// A long call and a short put of one symbol and expiry closing at one price are two open positions, each its own
// line; they are not netted away as one.
TEST_F(OpenPositionFile, EachOptionSeriesIsALineOfItsOwn) {
    c.db().exec("DELETE FROM " + c.table("COTRNMAST"));
    c.db().exec("DELETE FROM " + c.table("CODAILYPRICE"));
    const QString option = "OPTFUTGOLD31DEC2024";
    for (const auto& [qty, strike, type] : {std::tuple{"2", "70000", "CE"}, std::tuple{"-2", "71000", "PE"}}) {
        addLeg(c, {.contract = option, .qty = qty, .multiplier = "1"});
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET STRIKEPRICE = $1::numeric, OPTIONTYPE = $2"
                    " WHERE TRN_QTY = $3::numeric", {QString(strike), QString(type), QString(qty)});
        c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                    " OPTIONTYPE, CLOSPRICE) VALUES ($1, 'MCX', $2, DATE '2024-12-31', $3::numeric, $4, 100)",
                    {kPositionDay, option, QString(strike), QString(type)});
    }
    const QString text = fileText(reports::OpenPositionFile(c.session(), request(OpenPositionContent::ActualCode)));
    QStringList lines = text.split("\r\n", Qt::SkipEmptyParts).mid(2);
    lines.sort();
    EXPECT_EQ(lines.join('\n').toStdString(), ",C1,,GOLD,31-Dec-2024,0,0,2,200,-2,100\n"
                                               ",C1,,GOLD,31-Dec-2024,2,200,0,0,2,100");
}

}  // namespace
}  // namespace tarvex
