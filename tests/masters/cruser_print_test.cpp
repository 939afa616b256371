/*
 * Checks the user id report at three levels: the rows it gathers, the text file that is written
 * and handed to a print script, and the pages shown in the report window. The data test inserts a
 * few rows of its own so that the whole table can be compared. The two output tests share one
 * larger book that runs to a second page. All of them read accounts from the fixture, and one
 * client code is deliberately left without an account.
 */
#include "common/report_window.h"
#include "masters/cruser_print_window.h"
#include "masters/user_ids.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/temp_files.h"
#include "support/test_company.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::readFile;

class UserIdReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Becomes the first line of the printed page, so the expected output depends on it.
        s().CompanyName = "Test Commodities Ltd";
        exec("INSERT INTO " + company.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME) VALUES ('C1', 'ASHA TRADERS'), ('C2', 'BHARAT METALS'), ('PRO1', 'OWN ACCOUNT')");
    }
    void exec(const QString& sql, const QVariantList& params = {}) { company.db().exec(sql, params); }
    // An empty QVariant stands for NULL, so {} as client or type stores NULL and not an empty
    // string. STATION is "N" in every row added here.
    void addRow(const QString& code, const QVariant& client, const QVariant& type, const QString& exchange,
                const QVariant& pro = {}, const QVariant& ctcl = {}) {
        exec("INSERT INTO " + company.table("COBRANCHFILE") +
                 " (BRANCHCODE, CLIENTID, STATION, PROCLIENT, EXCHANGE, RECORDTYPE, CTCLID)"
                 " VALUES ($1::text, $2::text, 'N', $3::text, $4::text, $5::text, $6::text)",
             {code, client, pro, exchange, type, ctcl});
    }
    // Rows of every type in two exchanges, enough for a second page.
    void addBook() {
        for (int i = 1; i <= 50; ++i) {
            // Every seventh row names GONE, which has no account; of the others, odd numbers get
            // C1 and even ones C2. So 1 is C1, 2 is C2, and 7 and 14 are GONE.
            const QString client = i % 7 == 0 ? QString("GONE") : i % 2 ? QString("C1") : QString("C2");
            // Padding to three digits (T001 to T050) makes text order the same as number order.
            addRow(QString("T%1").arg(i, 3, 10, QChar('0')), client, {}, "MCX",
                   i % 5 == 0 ? QVariant("PRO1") : QVariant());
        }
        // A second row for T001 with another client: the same code may occur more than once in an
        // exchange. With the eight rows after it the book holds 59 rows.
        addRow("T001", "C2", {}, "MCX", "PRO1", "4000123");
        addRow("BR01", {}, "A", "MCX");
        addRow("TM77", {}, "A", "MCX");
        addRow("AB", "C1", "P", "MCX", "PRO1");
        addRow("CL9", {}, "V", "MCX");
        addRow("MG", "C2", "M", "MCX", "PRO1");
        addRow("N1", {}, {}, "NCDEX");
        addRow("N2", "C1", {}, "NCDEX");
        addRow("NP", "PRO1", "P", "NCDEX");
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST_F(UserIdReportTest, DataHoldsEveryRowWithItsAccountNameOrNone) {
    addRow("T1", "C1", {}, "MCX");
    addRow("T2", {}, {}, "MCX");
    addRow("T3", "GONE", {}, "NCDEX");
    addRow("BR", {}, "A", "NCDEX");
    addRow("MG", "C2", "M", "MCX");
    // An account code an outside writer doubled still gives the row one line.
    exec("INSERT INTO " + company.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C2', 'ANOTHER NAME')");

    // Five rows went in and five lines must come out. A plain join on the account code would list
    // MG twice, as C2 now has two names.
    const report::Report r = UserIdReport(s());
    QStringList lines;
    for (int i = 0; i < r.table.rowCount(); ++i) {
        QStringList cells;
        // Cells are fetched by column name, so the report may arrange its columns in any order.
        for (const char* column :
             {"EXCHANGE", "BRANCHCODE", "RECORDTYPE", "STATION", "PROCLIENT", "CLIENTID", "PAR_NAME"})
            cells << r.table.row(i).at(r.table.columnIndex(column)).toString();
        lines << cells.join('|');
    }
    // The lines are compared unsorted, so order counts: MG comes before the NCDEX rows although it
    // was added after them. A row with no client, or with the unknown GONE, stays in the report
    // with an empty name.
    EXPECT_EQ(lines, (QStringList{"MCX|T1||N||C1|ASHA TRADERS", "MCX|T2||N|||", "MCX|MG|M|N||C2|ANOTHER NAME",
                                  "NCDEX|T3||N||GONE|", "NCDEX|BR|A|N|||"}));
}

TEST_F(UserIdReportTest, DosPrintReplacesReportTxtAndStartsThePrintScript) {
    addBook();
    const QString reportFile = reportTextPath();
    {
        QFile old(reportFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Filler from an earlier report; any of it left in the file would break the comparison
        // with the reference text.
        old.write(QByteArray(20000, 'x'));
    }
    const QString script = QDir(programFolder()).filePath("print.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        // Without the execute permission the script could not be started as a program. The file is
        // closed at the end of this block, before DosPrint runs it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    CRUSER_PRINT w(s());
    EXPECT_EQ(w.windowTitle(), "Branch ID Details");
    const StartResult started = w.DosPrint();
    EXPECT_TRUE(started.started()) << str(started.error);
    // Both sides are made absolute, so it does not matter whether the program was started by a
    // relative path.
    EXPECT_EQ(QFileInfo(started.program).absoluteFilePath(), QFileInfo(script).absoluteFilePath());
    EXPECT_EQ(started.arguments, QStringList{QFileInfo(reportFile).absoluteFilePath()});
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_FALSE(ui().busy());
    // The reference text reflects the company name, the accounts and every row of addBook;
    // changing any of them means changing the reference too.
    test::expectMatchesReference(readFile(reportFile), "masters/fixtures/cruser_print.txt");
}

TEST_F(UserIdReportTest, ViewShowsEveryRowInTheReportWindowWhateverTheOptions) {
    addBook();
    QString caption;
    int pages = 0;
    QStringList firstPage;
    // The values are copied out while the dialog exists, since the test has no access to it after
    // the click returns.
    ui().onModal("FrmMG13", [&](QDialog& d) {
        caption = d.windowTitle();
        const auto* window = static_cast<FrmMG13*>(&d);
        pages = window->crv->document().pageCount();
        firstPage = report::pageLines(window->crv->document(), 0);
        return int(QDialog::Accepted);
    });

    CRUSER_PRINT w(s());
    EXPECT_TRUE(w.findChild<QRadioButton*>("Option1")->isChecked());
    w.findChild<QRadioButton*>("Option4")->click();
    w.findChild<QLineEdit*>("Text1")->setText("C1");
    // An option and a client code are set first, yet two pages are still expected: neither narrows
    // the report.
    w.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(ui().modalsShown, QStringList{"FrmMG13"});
    EXPECT_EQ(caption, "Branch ID Details");
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(firstPage.size(), 60);
    EXPECT_EQ(firstPage[0].trimmed(), "Test Commodities Ltd");
    // The report built without the window must paginate to the same number of pages.
    EXPECT_EQ(report::paginate(w.ShowUserIDRep()).pageCount(), 2);
}

}  // namespace
}  // namespace tarvex
