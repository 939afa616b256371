/*
 * Checks the list of voucher lines for a date range and an exchange, then its window's export and
 * print. The fixture stores one line for each reason to be listed or left out, and gives each a
 * narration that names the reason, so a failed comparison says which rule broke. The list is
 * tested through the report table, the window through the exported text file, the message shown
 * and the file its print script leaves.
 */
#include "accounts/voucher_detail_list.h"
#include "accounts/voucher_detail_list_window.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "support/report_cells.h"
#include "support/test_company.h"
#include "support/typed_keys.h"
#include "support/stored_twice.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QThread>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

// The seven lines cover both edges of May, the other exchange, an unposted number, a cancelled
// status, a client code without an account and a day past the range. Only the first three may be
// listed.
class VoucherDetailList : public ::testing::Test {
protected:
    void SetUp() override {
        db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C001', 'ASHA TRADERS'),"
                  " ('C002', 'A NAME OF MORE THAN THIRTY-FIVE CHARACTERS')");
        // Posted, unposted and cancelled lines on the edges of May and beyond.
        const char* lines[][6] = {
            {"MCX", "2024-05-01", "BPV1-0105", "C001", "", "first day"},
            {"MCX", "2024-05-31", "JV1-3105", "C002", "", "last day"},
            {"NCDEX", "2024-05-10", "CPV1-1005", "C001", "", "other exchange"},
            {"MCX", "2024-05-10", "UnPosted", "C001", "", "unposted"},
            {"MCX", "2024-05-10", "BPV2-1005", "C001", "Cancel", "cancelled"},
            {"MCX", "2024-05-10", "BPV3-1005", "GONE", "", "no account"},
            {"MCX", "2024-06-01", "BPV1-0106", "C001", "", "after"},
        };
        // The voucher type is cut from the number, so BPV1-0105 gives BPV. The number is used
        // twice in the statement, and the casts give the parameter the same type in both places.
        for (const auto& l : lines)
            db().exec("INSERT INTO " + c.table("VOUFILE") +
                          " (EXCHANGE, VOUDATE, VOUNO, CLIENTCODE, STATUS, NARR, VOUTYPE, DEBIT) VALUES ($1, $2::date, $3::text,"
                          " $4, $5, $6, left($3::text, 3), 10)",
                      {l[0], l[1], l[2], l[3], QString(l[4]), l[5]});
    }
    Db& db() { return c.db(); }
    QStringList narrations(const QString& exchange) {
        // The range is fixed to May with both edges included. EXCHANGE1 repeats the exchange asked
        // for and not the line's own, which is why an NCDEX line reads "other exchange|All" when
        // all are listed.
        const report::Report r = VouDetailRP(c.session(), QDate(2024, 5, 1), QDate(2024, 5, 31), exchange);
        QStringList out;
        for (int i = 0; i < r.table.rowCount(); ++i) out << cell(r.table, i, "NARR") + "|" + cell(r.table, i, "EXCHANGE1");
        return out;
    }

    TestCompany c;
};

TEST_F(VoucherDetailList, ListsThePostedLiveLinesOfTheRangeAndExchange) {
    const struct {
        const char* exchange;
        QStringList lines;
    } cases[] = {
        {"All", {"first day|All", "other exchange|All", "last day|All"}},
        {"MCX", {"first day|MCX", "last day|MCX"}},
        {"NCDEX", {"other exchange|NCDEX"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.exchange);
        EXPECT_EQ(narrations(k.exchange), k.lines);
    }
    const report::Report r = VouDetailRP(c.session(), QDate(2024, 5, 1), QDate(2024, 5, 31), "MCX");
    // Row 1 of the MCX list is the last-day line of C002, whose name is cut to its first 35
    // characters.
    EXPECT_EQ(cell(r.table, 1, "PAR_NAME"), QString("A NAME OF MORE THAN THIRTY-FIVE CHA"));
    const report::Document doc = report::paginate(r);
    EXPECT_EQ(doc.linesPerPage, 60);
    // A range the wrong way round gives an empty list and no error.
    EXPECT_EQ(VouDetailRP(c.session(), QDate(2024, 5, 31), QDate(2024, 5, 1), "All").table.rowCount(), 0);
}

// The master has no key on the code: with every account stored twice each line stood twice.
TEST_F(VoucherDetailList, AnAccountStoredTwiceInTheMasterListsEachLineOnce) {
    test::storeAccountsTwice(c);
    EXPECT_EQ(narrations("All"), (QStringList{"first day|All", "other exchange|All", "last day|All"}));
}

TEST_F(VoucherDetailList, ExportWritesTheReportAndSaysSoWhileDosPrintPrintsIt) {
    const QString script = QDir(programFolder()).filePath("print.sh");
    const QString ran = QDir(programFolder()).filePath("printed");
    {
        // The inner block closes the script before it is run; until then its text may still sit in
        // the buffer of the open file.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch printed\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    VouDetailList w(c.session());
    w.Combo1->setCurrentText("All");
    w.DTP1->setDate(QDate(2024, 5, 1));
    w.DTP2->setDate(QDate(2024, 5, 31));
    w.Export();
    EXPECT_EQ(c.ui().texts(), QStringList{kDetailExportedMessage});
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.contains("first day"));
    EXPECT_FALSE(text.contains("unposted"));
    c.ui().clear();
    w.DosPrint();
    EXPECT_TRUE(c.ui().texts().isEmpty());
    // The script may still be running when DosPrint returns, so its mark is looked for up to 50
    // times at 100 ms, five seconds at most.
    for (int i = 0; i < 50 && !QFile::exists(ran); ++i) QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(ran));
}

// "Date From" with its day typed as one digit ("1-05-2024") and Export pressed by its key (F7) while the picker keeps
// the focus: the export starts on the day shown, not on the date the picker held before.
TEST_F(VoucherDetailList, AnExportByItsKeyTakesTheDateBeingTyped) {
    VouDetailList w(c.session());
    w.Combo1->setCurrentText("All");
    // The picker starts on 3 May, so if the typed digit were ignored the export would begin after
    // the line of 1 May and lack "first day".
    w.DTP1->setDate(QDate(2024, 5, 3));
    w.DTP2->setDate(QDate(2024, 5, 31));
    w.show();
    test::typeDayDigit(w.DTP1, '1');
    ASSERT_EQ(w.DTP1->text().toStdString(), "1-05-2024");
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    // The key goes straight to the picker, so no change of focus completes the typed date
    // beforehand.
    QApplication::sendEvent(w.DTP1, &f7);
    EXPECT_EQ(c.ui().texts(), QStringList{kDetailExportedMessage});
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("first day"));
}

}  // namespace
}  // namespace tarvex
