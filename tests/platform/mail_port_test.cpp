/*
 * Checks that a mail is either handed over with its own copy of the attachment or refused with a
 * reason. The desktop port is tested against a fake xdg-email script, placed first in PATH, that
 * writes down its arguments; the spool port is read back from its folder. Attachments are deleted
 * or overwritten after a mail has gone, to prove that the copy does not depend on them. Where no
 * argument log exists, the client was not run.
 */
#include "platform/files.h"
#include "platform/mail_port.h"
#include "support/env_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::EnvGuard;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds a byte that is not valid UTF-8, CR LF ends and a form feed, so a copy that went through
// text conversion would differ.
const QByteArray kLedger("LEDGER \xE9\r\n\x0C\r\n");

struct MailPortTest : ::testing::Test {
    EnvGuard path{"PATH"};
    QTemporaryDir dir;
    QString bin, outbox, attachment, argsLog;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        bin = dir.filePath("bin");
        outbox = dir.filePath("outbox");
        attachment = dir.filePath("C001.txt");
        argsLog = dir.filePath("xdg-email.args");
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(writeFileAtomically(attachment, kLedger));
        // In front, so that the fake is found before an installed xdg-email. The rest of PATH
        // stays, as one script below runs sleep.
        qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
    }
    // A fake xdg-email: its arguments one a line, then the exit code given.
    void fakeXdgEmail(int exitCode, const QByteArray& says = {}) {
        // One argument a line lets a test see where each begins and ends, which a single joined
        // line would hide. The redirection replaces the log, so it holds the last run only.
        QByteArray body = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsLog.toUtf8() + "'\n";
        if (!says.isEmpty()) body += "echo '" + says + "' >&2\n";
        body += "exit " + QByteArray::number(exitCode) + "\n";
        installXdgEmail(body);
    }
    void installXdgEmail(const QByteArray& body) {
        const QString script = QDir(bin).filePath("xdg-email");
        ASSERT_TRUE(writeFileAtomically(script, body));
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    }
    // Skipping empty parts drops the piece after the last line break; an empty argument would be
    // dropped with it.
    QStringList xdgEmailArguments() const {
        return QString::fromUtf8(readAll(argsLog)).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(MailPortTest, DesktopClientGetsACopyOfTheAttachmentAsAnArgumentList) {
    fakeXdgEmail(0);
    DesktopMailPort port(outbox);
    const MailResult result =
        MailFileViaOutlook(port, "ravi@example.in;  meena@example.in", attachment, "Financial Ledger");
    ASSERT_TRUE(result.handedOver) << result.error.toStdString();
    const QStringList args = xdgEmailArguments();
    // Four fixed arguments, the path of the copy and one for each of the two addresses make seven.
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args.mid(0, 4), (QStringList{"--utf8", "--subject", "Financial Ledger", "--attach"}));
    EXPECT_EQ(args.mid(5), (QStringList{"ravi@example.in", "meena@example.in"}));

    // The client reads its own copy later, so the caller may delete the file at once.
    const QString copy = args[4];
    EXPECT_TRUE(copy.startsWith(outbox + "/"));
    EXPECT_TRUE(copy.endsWith("/C001.txt"));
    ASSERT_TRUE(QFile::remove(attachment));
    EXPECT_EQ(readAll(copy), kLedger);
    // Neither the group nor others may read the folder that holds the copy.
    EXPECT_EQ(QFile::permissions(QFileInfo(copy).absolutePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(MailPortTest, ADesktopClientThatCannotTakeTheMailIsReportedAsSuch) {
    DesktopMailPort port(outbox);
    {
        EnvGuard noTools("PATH");
        // The folder is still empty, as the fake is installed only further down, so the lookup
        // must fail. The guard has a block of its own to end before that second part.
        qputenv("PATH", bin.toLocal8Bit());  // no xdg-email at all
        const MailResult missing = MailFileViaOutlook(port, "ravi@example.in", attachment, "Net Position");
        EXPECT_FALSE(missing.handedOver);
        EXPECT_FALSE(bool(missing));
        EXPECT_TRUE(missing.error.contains("xdg-email")) << missing.error.toStdString();
    }
    fakeXdgEmail(3, "no method available for opening mailto");
    const MailResult refused = MailFileViaOutlook(port, "ravi@example.in", attachment, "Net Position");
    EXPECT_FALSE(refused.handedOver);
    EXPECT_TRUE(refused.error.contains("exit code 3")) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains("no method available")) << refused.error.toStdString();
    EXPECT_TRUE(QDir(outbox).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());  // no copy left behind
}

TEST_F(MailPortTest, AClientThatStaysOpenKeepsTheMailAndItsCopy) {
    // xdg-email stays with a client it had to start; once the wait is over the client holds the mail.
    installXdgEmail("#!/bin/sh\nexec sleep 60\n");
    // The wait given here must run out while the script still sleeps its 60 seconds; with a longer
    // one the client would end by itself and this case would not be tested.
    DesktopMailPort port(outbox, 200);
    const MailResult result = MailFileViaOutlook(port, "ravi@example.in", attachment, "Client Profile");
    ASSERT_TRUE(result.handedOver) << result.error.toStdString();
    ASSERT_TRUE(QFile::remove(attachment));
    const QStringList held = QDir(outbox).entryList({"mail-*"}, QDir::Dirs);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(readAll(QDir(outbox).filePath(held[0] + "/C001.txt")), kLedger);
}

TEST_F(MailPortTest, BadAddressesAndAttachmentsNeverReachTheClient) {
    // This client would accept anything, so a failure below comes from the port's own checks, and
    // a missing log shows that they ran first.
    fakeXdgEmail(0);
    DesktopMailPort port(outbox);
    // An address starting with a dash contains an @ but would reach the client as an option. One
    // bad address refuses the whole mail, even beside a good one, and the attachment must be an
    // existing file, not a folder.
    const struct {
        const char* what;
        QString address;
        QString file;
    } cases[] = {
        {"empty address", "", attachment},
        {"only separators", " ; ", attachment},
        {"no @", "ravi.example.in", attachment},
        {"looks like an option", "--attach=/etc/passwd@x", attachment},
        {"blank inside", "ravi @example.in", attachment},
        {"line break inside", "ravi@example.in\nBcc: x@y", attachment},
        {"one bad of two", "ravi@example.in; nobody", attachment},
        {"missing file", "ravi@example.in", dir.filePath("C002.txt")},
        {"folder", "ravi@example.in", dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MailResult result = MailFileViaOutlook(port, c.address, c.file, "Ledger");
        EXPECT_FALSE(result.handedOver);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_FALSE(QFile::exists(argsLog));
    }
}

TEST_F(MailPortTest, TheSpoolReceivesEnvelopeAndAttachmentInOrder) {
    const QString spool = dir.filePath("spool");
    SpoolMailPort port(spool);
    ASSERT_TRUE(MailFileViaOutlook(port, "ravi@example.in", attachment, "Financial Ledger"));
    // The same file name with new content: the first mail must keep the ledger and the second get
    // the new text, so the spool cannot share copies by name.
    ASSERT_TRUE(writeFileAtomically(attachment, "second"));
    ASSERT_TRUE(MailFileViaOutlook(port, "meena@example.in,ravi@example.in", attachment, "Net\nPosition"));
    ASSERT_TRUE(QFile::remove(attachment));  // as the callers do right after

    const QList<SpoolMailPort::Spooled> mails = SpoolMailPort::read(spool);
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].address, "ravi@example.in");
    EXPECT_EQ(mails[0].subject, "Financial Ledger");
    EXPECT_EQ(QFileInfo(mails[0].attachment).fileName(), "C001.txt");
    EXPECT_EQ(readAll(mails[0].attachment), kLedger);
    // Addresses given with a comma come back joined by a semicolon and a blank, and the line break
    // in the subject becomes a blank.
    EXPECT_EQ(mails[1].address, "meena@example.in; ravi@example.in");
    EXPECT_EQ(mails[1].subject, "Net Position");
    EXPECT_EQ(readAll(mails[1].attachment), "second");

    const MailResult gone = MailFileViaOutlook(port, "ravi@example.in", attachment, "Ledger");
    EXPECT_FALSE(gone.handedOver);
    EXPECT_EQ(SpoolMailPort::read(spool).size(), 2);
    // Hidden folders are listed too, so a half-made one would be counted.
    EXPECT_EQ(QDir(spool).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2)
        << "nothing left of the mail that did not go";
}

TEST_F(MailPortTest, AMailWithoutAnAttachmentGoesWithoutOne) {
    fakeXdgEmail(0);
    DesktopMailPort desktop(outbox);
    ASSERT_TRUE(MailFileViaOutlook(desktop, "ravi@example.in", QString(), "Trade Confirmation"));
    EXPECT_EQ(xdgEmailArguments(), (QStringList{"--utf8", "--subject", "Trade Confirmation", "ravi@example.in"}));
    const QString spool = dir.filePath("spool");
    SpoolMailPort port(spool);
    ASSERT_TRUE(MailFileViaOutlook(port, "ravi@example.in", QString(), "Trade Confirmation"));
    const QList<SpoolMailPort::Spooled> mails = SpoolMailPort::read(spool);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].attachment.isEmpty());
    EXPECT_EQ(mails[0].subject, "Trade Confirmation");
}

TEST_F(MailPortTest, TheDefaultPortIsTheSpoolNamedByTheEnvironment) {
    EnvGuard spoolVar("TARVEX_MAIL_SPOOL");
    const QString spool = dir.filePath("env-spool");
    qputenv("TARVEX_MAIL_SPOOL", spool.toLocal8Bit());
    // With no port set, the next mail picks one from the environment, which is why the variable is
    // set first. The port in place before is handed back and restored at the end.
    auto previous = setDefaultMailPort(nullptr);
    ASSERT_TRUE(MailFileViaOutlook("ravi@example.in", attachment, "Portfolio Report"));
    const auto mails = SpoolMailPort::read(spool);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].subject, "Portfolio Report");
    setDefaultMailPort(std::move(previous));
}

TEST(MailAddresses, SplitsOnSeparatorsAndRefusesAnyBadOne) {
    // Blanks are trimmed and the closing separator adds no empty address. An empty list is the
    // sign of refusal, so one bad entry discards the good ones as well.
    EXPECT_EQ(mailAddresses(" a@x.in ;b@y.in,"), (QStringList{"a@x.in", "b@y.in"}));
    EXPECT_EQ(mailAddresses("o'brien+bills@x-y.co.in"), QStringList{"o'brien+bills@x-y.co.in"});
    // A mail client reads a mailto: URI, brackets or quotes as more than an address: the first below would
    // attach a file of the workstation to the mail.
    for (const char* bad : {"a@x.in;-b@y.in", "", "mailto:a@x.in?attach=/etc/passwd", "MAILTO:a@x.in", "<a@x.in>",
                            "a@x.in>", "\"a\"@x.in", "a(b)@x.in", "a@[10.0.0.1]", "a\\b@x.in", "a@", "@x.in",
                            "a@b@x.in"})
        EXPECT_TRUE(mailAddresses(bad).isEmpty()) << bad;
}

TEST_F(MailPortTest, AnAddressThatIsAUriNeverReachesTheDesktopClient) {
    fakeXdgEmail(0);
    DesktopMailPort port(outbox);
    // The first address is good, so this fails only if the URI after it is found and refuses the
    // whole mail.
    const MailResult result = MailFileViaOutlook(
        port, "ravi@example.in; mailto:them@example.in?attach=/home/ravi/.config/tarvex/settings.conf", attachment,
        "Financial Ledger");
    EXPECT_FALSE(result.handedOver);
    EXPECT_TRUE(result.error.startsWith("No valid mail address")) << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(argsLog));
}

}  // namespace
}  // namespace tarvex
