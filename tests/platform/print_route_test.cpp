/*
 * Checks printing, viewing and file writing with real files and real child processes, using fake
 * shell scripts in place of the print scripts and lp. The fixture points TARVEX_HOME and PATH at
 * two temporary folders and writes a report; a test then puts a recording script in place, starts
 * it through StartPrintScript and reads back the log. Started programs run on their own, so the
 * log is polled until it holds enough lines. The tests of printer choice, file names and
 * whole-file writes do without the fixture and walk tables or temporary folders of their own.
 */
#include "platform/files.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "support/env_guard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarvex {
namespace {

using test::EnvGuard;

void writeScript(const QString& path, const QByteArray& body, bool executable = true) {
    QFile file(path);
    // A failed ASSERT here leaves this helper but not the test that called it; the test goes on
    // and fails later at its own checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
    // Closed before anything starts it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A fake that appends "<working folder>|<arguments>" to the log named.
QByteArray recorder(const QString& log) {
    // The log's path stands in single quotes, so it must hold none itself. The append lets several
    // runs share one log, and "$*" joins the arguments with blanks into one text.
    return "#!/bin/sh\nprintf '%s|%s\\n' \"$(pwd)\" \"$*\" >> '" + log.toUtf8() + "'\n";
}

// The started programs run on their own: wait for them to have written their lines (the deadline only
// keeps a broken run from hanging).
QStringList waitForLines(const QString& path, int count) {
    QDeadlineTimer deadline(30000);
    for (;;) {
        // Opened afresh each round, because the script may not have made the log yet; a missing
        // file counts as no lines.
        QFile file(path);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // More lines than asked for are returned too, so a caller that compares the whole list
        // also notices an extra run that has already written. At the deadline the short list goes
        // back and the caller's check fails.
        if (lines.size() >= count || deadline.hasExpired()) return lines;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// The guards are members, so they are constructed before SetUp overwrites the two variables they
// name.
struct PrintRoute : ::testing::Test {
    EnvGuard home{"TARVEX_HOME"};
    EnvGuard path{"PATH"};
    QTemporaryDir folder;  // the program's folder
    QTemporaryDir bin;     // first on PATH

    void SetUp() override {
        ASSERT_TRUE(folder.isValid() && bin.isValid());
        qputenv("TARVEX_HOME", folder.path().toLocal8Bit());
        // The fakes' folder goes in front, so a fake lp there is found before an installed one;
        // the former PATH stays behind it.
        qputenv("PATH", (bin.path() + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
        // The path follows TARVEX_HOME, so the variable has to be set first for the report to land
        // in the temporary folder.
        QFile report(reportTextPath());
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("line\r\n");
    }
    QString inFolder(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

TEST_F(PrintRoute, EachScriptRunsFromTheProgramFolderWithTheReport) {
    EXPECT_EQ(reportTextPath(), inFolder("report.txt"));
    const PrintScript scripts[] = {PrintScript::Print, PrintScript::View, PrintScript::Contract, PrintScript::Voucher};
    for (const PrintScript script : scripts) {
        const QString name = scriptFileName(script);
        SCOPED_TRACE(name.toStdString());
        const QString log = inFolder(name + ".log");
        // Each script gets a log of its own, so a line found there can come from no other script.
        writeScript(inFolder(name), recorder(log));
        const StartResult started = StartPrintScript(script);
        ASSERT_TRUE(started.started()) << started.error.toStdString();
        // No file was passed to StartPrintScript, so the argument recorded is the default, the
        // report's text file, and the part before the bar is the folder the script ran in.
        EXPECT_EQ(waitForLines(log, 1), QStringList{folder.path() + "|" + inFolder("report.txt")});
    }
    EXPECT_EQ(scriptFileName(PrintScript::Print), "print.sh");
    EXPECT_EQ(scriptFileName(PrintScript::View), "printview.sh");
    EXPECT_EQ(scriptFileName(PrintScript::Contract), "printcont.sh");
    EXPECT_EQ(scriptFileName(PrintScript::Voucher), "printvou.sh");
}

TEST_F(PrintRoute, DosPrintTwiceStartsTheScriptTwiceAndArgumentsStayWhole) {
    const QString log = inFolder("calls.log");
    writeScript(inFolder("print.sh"), recorder(log));
    // A file whose name a shell would take apart: it must reach the script as one argument.
    const QString odd = inFolder("a b;$(touch hacked).txt");
    ASSERT_TRUE(writeFileAtomically(odd, "x"));
    ASSERT_TRUE(StartPrintScript(PrintScript::Print).started());
    ASSERT_TRUE(StartPrintScript(PrintScript::Print, odd).started());
    const QStringList lines = waitForLines(log, 2);
    ASSERT_EQ(lines.size(), 2);
    // The two scripts run side by side and may write in either order, so the lines are looked for
    // rather than compared by position.
    EXPECT_TRUE(lines.contains(folder.path() + "|" + inFolder("report.txt")));
    EXPECT_TRUE(lines.contains(folder.path() + "|" + odd));
    // Had a shell expanded the name, its touch would have run in the program folder and left this
    // file there.
    EXPECT_FALSE(QFile::exists(inFolder("hacked")));
}

TEST_F(PrintRoute, AScriptWithoutItsExecuteBitStillRuns) {
    const QString log = inFolder("calls.log");
    // Without the execute bit the system refuses to start the file directly, so this passes only
    // if the route does more than that.
    writeScript(inFolder("printcont.sh"), recorder(log), false);
    ASSERT_TRUE(StartPrintScript(PrintScript::Contract).started());
    EXPECT_EQ(waitForLines(log, 1), QStringList{folder.path() + "|" + inFolder("report.txt")});
}

TEST_F(PrintRoute, WithoutTheScriptPrintingGoesToLpButViewShowsNothing) {
    const QString log = QDir(bin.path()).filePath("lp.log");
    writeScript(QDir(bin.path()).filePath("lp"), recorder(log));
    for (const PrintScript script : {PrintScript::Print, PrintScript::Contract, PrintScript::Voucher}) {
        const StartResult started = StartPrintScript(script);
        ASSERT_TRUE(started.started()) << started.error.toStdString();
        // The full path shows that lp was found through PATH, in the fakes' folder.
        EXPECT_EQ(started.program, QDir(bin.path()).filePath("lp"));
    }
    const QStringList lines = waitForLines(log, 3);
    // The three lines are equal, so the order in which the runs finish does not matter.
    EXPECT_EQ(lines, QStringList(3, folder.path() + "|-o raw " + inFolder("report.txt")));

    // The fake lp is still on PATH here, so NotFound shows that viewing does not fall back to it;
    // the result names the script that was looked for.
    const StartResult view = StartPrintScript(PrintScript::View);
    EXPECT_EQ(view.outcome, StartResult::NotFound);
    EXPECT_EQ(view.program, inFolder("printview.sh"));
}

TEST_F(PrintRoute, NothingToPrintWithIsReportedNotHidden) {
    qputenv("PATH", bin.path().toLocal8Bit());  // no lp anywhere
    const StartResult none = StartPrintScript(PrintScript::Print);
    EXPECT_EQ(none.outcome, StartResult::NotFound);
    EXPECT_TRUE(none.error.contains("print.sh"));

    // A script whose interpreter is missing cannot start.
    writeScript(inFolder("print.sh"), "#!/nonexistent/interpreter\n");
    // The script exists this time, so the outcome is Failed and not NotFound: the two tell a start
    // that went wrong from having nothing to start.
    const StartResult broken = StartPrintScript(PrintScript::Print);
    EXPECT_EQ(broken.outcome, StartResult::Failed);
    EXPECT_FALSE(broken.error.isEmpty());
}

TEST(PrintScriptChoice, VoucherScriptWhereTheCompanySwitchSaysSo) {
    const struct {
        bool companySwitch;
        PrintScript script;
    } cases[] = {
        {true, PrintScript::Voucher},
        {false, PrintScript::Print},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.companySwitch);
        EXPECT_EQ(voucherPrintScript(c.companySwitch), c.script);
    }
}

TEST(ReportPrinter, TheLastOfTheExactNamesWins) {
    const QString lq2070 = "Epson LQ-2070 ESC/P 2", lq2090 = "EPSON LQ-2090 ESC/P 2 Ver 2.0";
    const struct {
        const char* what;
        QStringList printers;
        // Index into printers, or -1 when no name matches. With both models listed the later
        // position wins whichever model it is: matches at 1 and 2 give 2, matches at 0 and 1 give
        // 1.
        int chosen;
    } cases[] = {
        {"both, 2070 first", {"Office", lq2070, lq2090, "PDF"}, 2},
        {"both, 2090 first", {lq2090, lq2070}, 1},
        {"plotter and 1070", {"Hewlett-Packard HP-GL/2 Plotter", "Epson LQ-1070 ESC/P 2"}, 1},
        {"case differs", {"EPSON LQ-2070 ESC/P 2"}, -1},
        {"trailing blank", {lq2070 + " "}, -1},
        {"none", {"Office", "PDF"}, -1},
        {"empty list", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseReportPrinter(c.printers), c.chosen);
    }
}

TEST_F(PrintRoute, TextFilesOpenInTheDesktopViewerThroughTheHook) {
    QList<QUrl> opened;
    bool answer = true;
    // The opener holds references to this test's locals, so it must be replaced before they go out
    // of scope. The checks up to that point are EXPECTs, which do not leave the test early.
    const DesktopOpener previous = setDesktopOpener([&](const QUrl& url) {
        opened << url;
        return answer;
    });
    QString error;
    EXPECT_TRUE(OpenInTextViewer(reportTextPath(), &error));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(inFolder("report.txt"))});

    // The opener reads this by reference, so from here on it reports failure.
    answer = false;
    EXPECT_FALSE(OpenInTextViewer(reportTextPath(), &error));
    EXPECT_FALSE(error.isEmpty());

    opened.clear();
    EXPECT_FALSE(OpenInTextViewer(inFolder("missing.txt"), &error));
    EXPECT_TRUE(error.contains("missing.txt"));
    // A missing file is refused before the desktop is asked.
    EXPECT_TRUE(opened.isEmpty());
    setDesktopOpener(previous);
}

TEST(FileNames, ANameFromACodeStaysOneFileInItsFolder) {
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        {"C001", true},
        {"C001.txt", true},
        {"Client Ledger 2024.pdf", true},
        {QString::fromUtf8("Café"), true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../etc", false},
        {"a..b", true},  // no separator: still one file in the folder
        {"Bill_J.K..txt", true},
        {"...", false},
        {"a/b", false},
        {"/abs", false},
        {"a\\b", false},
        {"a\nb", false},
        {"tab\t", false},
        {QString("nul") + QChar(0) + "x", false},
        {QString("del") + QChar(0x7F), false},
        {QString(256, 'a'), false},
        {QString(255, 'a'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isSafeFileName(c.name), c.safe);
        // Both functions must agree on each name: a path comes back exactly when the name is safe.
        // The table refuses names made of dots alone but takes ".hidden", and puts the length
        // limit between 255 and 256 letters.
        EXPECT_EQ(safeFilePath("/tmp/f", c.name).has_value(), c.safe);
    }
}

TEST_F(PrintRoute, NamedReportsStayInTheProgramFolder) {
    EXPECT_EQ(namedReportPath("C001"), std::optional<QString>(inFolder("C001.txt")));
    EXPECT_EQ(namedReportPath("C001", ".pdf"), std::optional<QString>(inFolder("C001.pdf")));
    EXPECT_EQ(reportPdfPath(), inFolder("report.pdf"));
    // A refused code gives an empty optional, not a path outside the folder.
    EXPECT_FALSE(namedReportPath("../C001"));
    EXPECT_FALSE(namedReportPath("A/B"));
    EXPECT_FALSE(namedReportPath(""));  // ".txt" alone is no client's file
}

TEST(Files, WritesReplaceWholeFilesOrNothing) {
    using Write = bool (*)(const QString&, const QByteArray&, QString*);
    // Both forms must pass the same checks. Called through a pointer they have no default
    // arguments, hence the explicit nullptr for the error.
    const std::pair<const char*, Write> forms[] = {{"flushed", writeFileAtomically},
                                                   {"unsynced", writeFileAtomicallyUnsynced}};
    for (const auto& [name, write] : forms) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        ASSERT_TRUE(write(path, QByteArray(4096, 'a'), nullptr));
        // Four bytes over 4096: any rest of the longer content would show in the read below. The
        // form feed and CR LF must come through unchanged.
        ASSERT_TRUE(write(path, "b\x0C\r\n", nullptr));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("b\x0C\r\n"));
        QString error;
        EXPECT_FALSE(write(dir.filePath("no/such/out.txt"), "x", &error));
        EXPECT_TRUE(error.contains("out.txt"));
        // Hidden files are listed as well, so a leftover whose name begins with a dot would be
        // seen.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"})
            << "no file left under a passing name";
    }


    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(writeFileAtomically(path, "b\x0C\r\n"));
    QString error;
    EXPECT_FALSE(copyFileAtomically(dir.filePath("absent"), dir.filePath("copy"), &error));
    // A source that cannot be read must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("copy")));
    ASSERT_TRUE(copyFileAtomically(path, dir.filePath("copy"), &error));
    QFile copy(dir.filePath("copy"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("b\x0C\r\n"));
}

// A name at the length limit is written and replaced (the passing name is a short one of its own, not the name
// and more), and a new file is as open as a save file makes it: 0666 less the umask.
TEST(Files, UnsyncedWritesTakeNamesAtTheLimitAndTheUsualMode) {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QTemporaryDir longDir;
    // 251 letters and ".txt" make 255, the longest name common Linux file systems take.
    const QString longName = longDir.filePath(QString(251, 'n') + ".txt");
    ASSERT_TRUE(writeFileAtomicallyUnsynced(longName, "first"));
    QString longError;
    ASSERT_TRUE(writeFileAtomicallyUnsynced(longName, "second", &longError)) << longError.toStdString();
    QFile longFile(longName);
    ASSERT_TRUE(longFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(longFile.readAll(), QByteArray("second"));
    EXPECT_EQ(QDir(longDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const QString fresh = longDir.filePath("fresh.txt");
    ASSERT_TRUE(writeFileAtomicallyUnsynced(fresh, "x"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    // With a umask of 022 this is 0644; the 0777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

}  // namespace
}  // namespace tarvex
