/*
 * Drives the SMTP mail port against a scripted server on loopback and checks both what the port
 * reports and what the server heard. Each fixture test starts a server, builds settings that match
 * it, spoils one side where a failure is wanted, and sends through one port. The server's record
 * of lines, each marked as clear or over TLS, and of whole messages is then compared with the
 * expected dialogue, small parsers below taking the mails apart. Errors and Qt log output gathered
 * on the way are searched for the password after each fixture test.
 */
#include "platform/files.h"
#include "platform/smtp_mail_port.h"
#include "support/smtp_test_server.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvex {
namespace {

using test::SmtpTestServer;

// The account is also the sender: the mails are expected to carry it in MAIL FROM and in the From
// header, so it has to be a full address.
const QByteArray kAccount = "mailer@firm.example";
const QByteArray kPassword = "Pw-7Qz!loopback";

// Every byte value, and a line that is a lone dot: what would break a mail sent without base64.
QByteArray attachmentBytes() {
    QByteArray bytes = "TRADE CONFIRMATION\r\n.\r\nC001 \xE9\x0C\r\n";
    // Counting in int lets the loop reach 255 and stop; a char counter would wrap and never reach
    // 256.
    for (int value = 0; value < 256; ++value) bytes += char(value);
    return bytes;
}

// Headers and body of a whole mail or of one part inside it; splitPart cuts both the same way.
struct Part {
    QByteArray headers;
    QByteArray body;
};

// Cuts at the first blank line. The headers keep the line break of their last line: "A:
// b\r\n\r\nxy" has its blank line found at 4, so the headers are the first 6 bytes and the body
// "xy" starts at 8. Text without a blank line is all headers.
Part splitPart(const QByteArray& text) {
    const qsizetype end = text.indexOf("\r\n\r\n");
    if (end < 0) return {text, {}};
    return {text.left(end + 2), text.mid(end + 4)};
}

// The value of a header, folded lines joined; empty when absent.
QByteArray header(const QByteArray& headers, const QByteArray& name) {
    QByteArray unfolded = headers;
    // Folded lines must be joined before the split, or a boundary or file name on a continuation
    // line would be lost.
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : unfolded.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Names compare without regard to case and the first match wins. The trim also takes off
        // the carriage return that splitting on the line feed alone leaves behind.
        if (trimmed.toLower().startsWith(name.toLower() + ":")) return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

// What attachmentOf found. A default one, with decoded false, means there was no boundary or no
// part with a file name; decoded is also false when the base64 was malformed.
struct Attachment {
    QByteArray disposition;
    QByteArray encoding;
    QByteArray bytes;
    bool decoded = false;
};

// The first part with a file name of a multipart mail, its base64 decoded strictly.
Attachment attachmentOf(const QByteArray& message) {
    const Part top = splitPart(message);
    const QByteArray type = header(top.headers, "Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) return {};
    // Skips the 9 characters of "boundary=". The value then ends at the next semicolon or at the
    // end of the header, and loses its quotes if it has them, since the delimiter lines in the
    // body carry none.
    QByteArray boundary = type.mid(at + 9);
    boundary = boundary.left(boundary.indexOf(';') < 0 ? boundary.size() : boundary.indexOf(';')).trimmed();
    if (boundary.startsWith('"')) boundary = boundary.mid(1).chopped(1);
    const QByteArray delimiter = "--" + boundary;
    // Walks from delimiter to delimiter; from turns negative after the last one, which ends the
    // loop.
    for (qsizetype from = top.body.indexOf(delimiter); from >= 0;) {
        const qsizetype next = top.body.indexOf(delimiter, from + delimiter.size());
        // A chunk is what lies between two delimiters: with a delimiter of 4 bytes at 0 and the
        // next at 50, it is the 46 bytes from 4. After the last delimiter, -1 takes the rest,
        // which holds just the closing dashes and so has no file name to match.
        const QByteArray chunk = top.body.mid(from + delimiter.size(), next < 0 ? -1 : next - from - delimiter.size());
        from = next;
        // The line break that ends the delimiter line goes first; left in, it could be taken for
        // the start of the blank line that ends the headers.
        const Part part = splitPart(chunk.startsWith("\r\n") ? chunk.mid(2) : chunk);
        const QByteArray disposition = header(part.headers, "Content-Disposition");
        if (!disposition.contains("filename")) continue;
        QByteArray text = part.body;
        // Base64 in mail is wrapped into lines, and the strict decoding below would fail on the
        // line breaks. This also drops the break before the next delimiter.
        text.replace("\r\n", "");
        const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        return {disposition, header(part.headers, "Content-Transfer-Encoding"), *result, bool(result)};
    }
    return {};
}

// Keeps the order in which the server received the lines, so tests may index the result to check
// the sequence of commands.
QList<QByteArray> textsOf(const QList<SmtpTestServer::Line>& lines, bool overTls) {
    QList<QByteArray> out;
    for (const auto& line : lines)
        if (line.overTls == overTls) out << line.text;
    return out;
}

// The line is put in upper case but the prefix is not, so callers must pass the prefix in upper
// case.
bool anyStartsWith(const QList<SmtpTestServer::Line>& lines, const QByteArray& prefix) {
    for (const auto& line : lines)
        if (line.text.toUpper().startsWith(prefix)) return true;
    return false;
}

// Global because a Qt message handler is a plain function and cannot carry a fixture pointer. It
// outlives a single test, so SetUp empties it.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; }

// Supplies the attachment file, matching server options and settings, and the capture of errors
// and log text that TearDown inspects.
struct SmtpMailPortTest : ::testing::Test {
    QTemporaryDir dir;
    QString attachment;
    QStringList errors;  // every message a port gave
    QtMessageHandler previousHandler = nullptr;

    // The handler goes in last. If an assertion above it fails, previousHandler stays null, and
    // TearDown's call then puts Qt's default handler back.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        attachment = dir.filePath(QStringLiteral("TrdConf_C001.txt"));
        ASSERT_TRUE(writeFileAtomically(attachment, attachmentBytes()));
        logged.clear();
        previousHandler = qInstallMessageHandler(keepLog);
    }
    // Runs after every test of the fixture, so the check that the password stays out of messages
    // and logs covers successes and failures alike. The old handler returns first, so that nothing
    // more is added to the captured log.
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        const QString base64 = QString::fromLatin1(("\0" + kAccount + "\0" + kPassword).toBase64());
        for (const QString& text : errors + logged) {
            EXPECT_FALSE(text.contains(QString::fromLatin1(kPassword))) << text.toStdString();
            EXPECT_FALSE(text.contains(base64)) << text.toStdString();
        }
    }

    // The server accepts the same account and password that settings() gives the port, so sign-in
    // works unless a test changes one side.
    static SmtpTestServer::Options options(SmtpTestServer::Tls tls = SmtpTestServer::Tls::StartTls) {
        SmtpTestServer::Options o;
        o.tls = tls;
        o.account = kAccount;
        o.password = kPassword;
        return o;
    }
    // The fields are filled by position, so a change to their order in SmtpSettings must be
    // followed here.
    static SmtpSettings settings(const QString& server, const QString& caFile) {
        return SmtpSettings{server, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), {}, caFile, 10, 30};
    }
    // Tests send through here rather than calling the port directly, because this is what records
    // an error for TearDown's search.
    MailResult send(SmtpMailPort& port, const QString& address, const QString& file,
                    const QString& subject = QStringLiteral("Trade Confirmation")) {
        MailResult result = port.handOver(MailItem{address, subject, file});
        if (!result) errors << result.error;
        return result;
    }
};

TEST(SmtpMailPortEndpoint, ServerTextsGiveHostPortAndTls) {
    struct Case {
        const char* server;
        const char* host;  // nullptr: refused
        int port;
        bool implicitTls;
    };
    // Port 465 alone turns implicit TLS on; blanks around the text are dropped, while one inside
    // it is refused. Ports 0 and 65536 lie just outside the valid range on either side.
    const Case cases[] = {
        {"mail.firm.in", "mail.firm.in", 587, false},  // submission by default
        {"mail.firm.in:465", "mail.firm.in", 465, true},
        {"mail.firm.in:25", "mail.firm.in", 25, false},
        {" 10.0.0.5:2525 ", "10.0.0.5", 2525, false},
        {"", nullptr, 0, false},
        {"mail.firm.in:", nullptr, 0, false},
        {"mail.firm.in:0", nullptr, 0, false},
        {"mail.firm.in:65536", nullptr, 0, false},
        {"mail.firm.in:25:26", nullptr, 0, false},
        {"mailer@mail.firm.in", nullptr, 0, false},  // would put an account into the address
        {"mail.firm.in/x", nullptr, 0, false},
        {"smtp://mail.firm.in", nullptr, 0, false},
        {"mail firm.in", nullptr, 0, false},
        {"-mail.firm.in", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const auto endpoint = smtpEndpoint(QString::fromLatin1(c.server));
        ASSERT_EQ(endpoint.has_value(), c.host != nullptr);
        if (!endpoint) continue;
        EXPECT_EQ(endpoint->host.toStdString(), c.host);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(endpoint->implicitTls, c.implicitTls);
    }
}

TEST_F(SmtpMailPortTest, MailArrivesOverStartTlsWithItsAttachment) {
    SmtpTestServer server(options());
    ASSERT_TRUE(server.listening());
    SmtpMailPort port(settings(server.server(), server.caFile()));
    ASSERT_TRUE(send(port, QStringLiteral("client1@trader.example"), attachment)) << errors.join('\n').toStdString();

    const auto lines = server.lines();
    const QList<QByteArray> clear = textsOf(lines, false);
    // Exactly two lines may pass before encryption, the greeting and the request for TLS. A third
    // would mean that sign-in or mail data had travelled in the clear.
    ASSERT_EQ(clear.size(), 2) << clear.join('|').toStdString();
    EXPECT_TRUE(clear[0].startsWith("EHLO"));
    EXPECT_EQ(clear[1], "STARTTLS");
    const QList<QByteArray> secured = textsOf(lines, true);
    EXPECT_TRUE(secured.contains("MAIL FROM:<mailer@firm.example>")) << secured.join('|').toStdString();
    EXPECT_TRUE(secured.contains("RCPT TO:<client1@trader.example>"));

    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray message = server.messages()[0];
    const Part top = splitPart(message);
    EXPECT_EQ(header(top.headers, "From"), "<mailer@firm.example>");
    EXPECT_EQ(header(top.headers, "To"), "client1@trader.example");
    EXPECT_EQ(header(top.headers, "Subject"), "Trade Confirmation");
    EXPECT_TRUE(header(top.headers, "Content-Type").startsWith("multipart/mixed")) << message.toStdString();
    const Attachment file = attachmentOf(message);
    EXPECT_TRUE(file.disposition.contains("attachment")) << message.toStdString();
    EXPECT_TRUE(file.disposition.contains("filename=\"TrdConf_C001.txt\""));
    EXPECT_EQ(file.encoding, "base64");
    ASSERT_TRUE(file.decoded);
    EXPECT_EQ(file.bytes, attachmentBytes());
}

TEST_F(SmtpMailPortTest, ImplicitTlsOnPort465SaysNothingInTheClear) {
    // Port 465 is implicit TLS by its number, so the double takes 465 on a loopback address of its own.
    const QByteArray address = "127." + QByteArray::number(QRandomGenerator::global()->bounded(1, 255)) + "." +
                               QByteArray::number(QRandomGenerator::global()->bounded(1, 255)) + ".9";
    SmtpTestServer::Options o = options(SmtpTestServer::Tls::Implicit);
    o.address = address;
    o.port = 465;
    // The port connects by address, so the certificate must name that address; a name that does
    // not match is refused, as the OtherName case below shows.
    o.certificateName = "IP:" + address;
    SmtpTestServer server(o);
    // Ports below 1024 commonly need extra rights, so a machine that withholds them skips the test
    // instead of failing it.
    if (!server.listening()) GTEST_SKIP() << "cannot listen on " << address.constData() << ":465";
    SmtpMailPort port(settings(QString::fromLatin1(address) + ":465", server.caFile()));
    ASSERT_TRUE(send(port, QStringLiteral("client1@trader.example"), attachment)) << errors.join('\n').toStdString();
    EXPECT_TRUE(textsOf(server.lines(), false).isEmpty());
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(attachmentOf(server.messages()[0]).bytes, attachmentBytes());
}

TEST_F(SmtpMailPortTest, RefusedRecipientFailsOnlyItsOwnMail) {
    SmtpTestServer::Options o = options();
    o.refusedRecipients = {"gone@trader.example"};
    SmtpTestServer server(o);
    ASSERT_TRUE(server.listening());
    SmtpMailPort port(settings(server.server(), server.caFile()));

    EXPECT_TRUE(send(port, QStringLiteral("client1@trader.example"), attachment));
    const MailResult refused = send(port, QStringLiteral("gone@trader.example"), attachment);
    EXPECT_FALSE(refused);
    // A refused recipient must not mark the server as failed, or the third mail through this same
    // port would be turned away unsent.
    EXPECT_FALSE(port.serverFailed());
    EXPECT_TRUE(send(port, QStringLiteral("client3@trader.example"), attachment)) << errors.join('\n').toStdString();

    EXPECT_TRUE(refused.error.contains(QStringLiteral("gone@trader.example"))) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains(server.server())) << refused.error.toStdString();
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(header(splitPart(messages[0]).headers, "To"), "client1@trader.example");
    EXPECT_EQ(header(splitPart(messages[1]).headers, "To"), "client3@trader.example");
}

// A port that cannot reach, trust or sign in to the server fails, names it, says nothing of the mail, and
// fails every later mail the same way without trying again.
TEST_F(SmtpMailPortTest, ServerFailuresStopTheRunAndSendNothing) {
    enum class Fault { NoStartTls, OtherName, UntrustedAuthority, WrongPassword, Unreachable };
    struct Case {
        const char* name;
        Fault fault;
        const char* says;  // in the message
    };
    const Case cases[] = {
        {"server offers no STARTTLS", Fault::NoStartTls, "offers no TLS"},
        {"certificate for another name", Fault::OtherName, "certificate"},
        {"certificate of an authority the system does not trust", Fault::UntrustedAuthority, "certificate"},
        {"sign-in refused", Fault::WrongPassword, "refused the sign-in of mailer@firm.example"},
        {"nothing listening", Fault::Unreachable, "could not be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpTestServer::Options o = options(c.fault == Fault::NoStartTls ? SmtpTestServer::Tls::NoStartTls
                                                                         : SmtpTestServer::Tls::StartTls);
        if (c.fault == Fault::OtherName) o.certificateName = "DNS:mail.other.example";
        // The server's side changes, not the port's, so the port still signs in with kPassword and
        // TearDown can check that the refusal does not repeat it.
        if (c.fault == Fault::WrongPassword) o.password = "another password";
        SmtpTestServer server(o);
        ASSERT_TRUE(server.listening());
        SmtpSettings s = settings(server.server(), server.caFile());
        // The server's certificate stays the same; without the CA file the port has no reason to
        // trust its issuer.
        if (c.fault == Fault::UntrustedAuthority) s.caFile.clear();

        // A bound socket that does not listen refuses every connection.
        const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
        if (c.fault == Fault::Unreachable) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof address;
            // The port number was left 0, so the system picks a free one, which getsockname then
            // reads back. Keeping the socket bound until after the first send stops another
            // program from listening there.
            ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &size);
            s.server = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
        }

        SmtpMailPort port(s);
        const MailResult first = send(port, QStringLiteral("client1@trader.example"), attachment);
        ::close(closed);
        EXPECT_FALSE(first);
        EXPECT_TRUE(port.serverFailed());
        EXPECT_TRUE(first.error.contains(s.server)) << first.error.toStdString();
        EXPECT_TRUE(first.error.contains(QString::fromLatin1(c.says))) << first.error.toStdString();
        // Taken after the first failure, so that the second send can be shown to open no further
        // connection.
        const int connections = server.connections();
        const MailResult second = send(port, QStringLiteral("client2@trader.example"), attachment);
        EXPECT_FALSE(second);
        // The recipients differ but the texts must be equal, which holds only if the message names
        // the server and not the mail.
        EXPECT_EQ(second.error, first.error);
        EXPECT_EQ(server.connections(), connections);

        const auto lines = server.lines();
        for (const QByteArray verb : {"MAIL", "RCPT", "DATA"})
            EXPECT_FALSE(anyStartsWith(lines, verb)) << verb.constData();
        for (const QByteArray& text : textsOf(lines, false))
            EXPECT_TRUE(text.startsWith("EHLO") || text == "STARTTLS" || text == "QUIT") << text.constData();
        // Sign-in is tried in just one case; the other faults must stop the port before any
        // credentials leave it.
        EXPECT_EQ(anyStartsWith(lines, "AUTH"), c.fault == Fault::WrongPassword);
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST_F(SmtpMailPortTest, SettingsAndItemsRefusedBeforeTheServerIsAsked) {
    SmtpTestServer server(options());
    ASSERT_TRUE(server.listening());
    struct Case {
        const char* name;
        QString server;
        QString account;
        QString address;
        QString file;
        // True for faults in the settings, which would spoil every mail; false for a bad address
        // or file, which concerns that one mail.
        bool stopsRun;
    };
    const QString good = server.server();
    const QString client = QStringLiteral("client1@trader.example");
    const Case cases[] = {
        {"no server", {}, QString::fromLatin1(kAccount), client, attachment, true},
        {"server with a path", good + "/x", QString::fromLatin1(kAccount), client, attachment, true},
        {"no account", good, {}, client, attachment, true},
        {"account that is no sender address", good, QStringLiteral("mailer"), client, attachment, true},
        {"address with a header after a line break", good, QString::fromLatin1(kAccount),
         QStringLiteral("client1@trader.example\r\nBcc: spy@else.example"), attachment, false},
        {"no address", good, QString::fromLatin1(kAccount), {}, attachment, false},
        {"attachment missing", good, QString::fromLatin1(kAccount), client, dir.filePath("none.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSettings s = settings(c.server, server.caFile());
        s.account = c.account;
        SmtpMailPort port(s);
        const MailResult result = send(port, c.address, c.file);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(port.serverFailed(), c.stopsRun);
    }
    // Checked once after the loop, so it covers all the cases: none of them may even connect.
    EXPECT_EQ(server.connections(), 0);
}

// The subject is one header line of ASCII, whatever the caller gives.
TEST_F(SmtpMailPortTest, SubjectStaysOneHeader) {
    SmtpTestServer server(options());
    ASSERT_TRUE(server.listening());
    SmtpMailPort port(settings(server.server(), server.caFile()));
    struct Case {
        QString subject;
        QString seen;  // the header decoded
    };
    // The carriage return and the line feed each become a blank, hence the two blanks in the first
    // expected text.
    const Case cases[] = {
        {QStringLiteral("Trade\r\nBcc: spy@else.example"), QStringLiteral("Trade  Bcc: spy@else.example")},
        {QStringLiteral("Bestätigung ₹"), QStringLiteral("Bestätigung ₹")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        ASSERT_TRUE(send(port, QStringLiteral("client1@trader.example"), attachment, c.subject));
        const QByteArray headers = splitPart(server.messages().constLast()).headers;
        // An empty result means that no Bcc header exists, so the line break in the subject did
        // not start a new header.
        EXPECT_EQ(header(headers, "Bcc"), "") << headers.toStdString();
        QByteArray subject = header(headers, "Subject");
        EXPECT_TRUE(std::all_of(subject.begin(), subject.end(), [](char ch) { return uchar(ch) < 0x80; }))
            << subject.toStdString();
        // A subject outside ASCII arrives as an encoded word: mid(10) drops the opening
        // "=?UTF-8?B?" and chopped(2) the closing "?=". One such word is handled, not several in a
        // row.
        if (subject.startsWith("=?UTF-8?B?") && subject.endsWith("?="))
            subject = QByteArray::fromBase64(subject.mid(10).chopped(2));
        EXPECT_EQ(QString::fromUtf8(subject).toStdString(), c.seen.toStdString());
    }
    // Upper case because anyStartsWith raises the line first. The address hidden in the subject
    // must not become a recipient either.
    EXPECT_FALSE(anyStartsWith(server.lines(), "RCPT TO:<SPY"));
}

}  // namespace
}  // namespace tarvex
