#pragma once

#include "platform/mail_port.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarvex {

// Where a mail server text ("host" or "host:port") points. Port 465 is implicit TLS; any other port is plain
// SMTP that must switch to TLS with STARTTLS before anything else is said. Without a port, 587 (submission).
struct SmtpEndpoint {
    QString host{};
    int port = 0;
    bool implicitTls = false;
    QString name() const { return host + QLatin1Char(':') + QString::number(port); }
};
// Empty for a text that is no host name or address with an optional port from 1 to 65535.
std::optional<SmtpEndpoint> smtpEndpoint(const QString& server);

struct SmtpSettings {
    QString server{};    // "host" or "host:port"
    QString account{};   // the sign-in name
    QString password{};  // plain, for the server only: never logged, shown or put into a message
    QString sender{};    // the From address; empty: the account, which must then be a mail address
    QString caFile{};    // certificates trusted for the server; empty: the system's certificate store
    int connectTimeoutSeconds = 30;
    int mailTimeoutSeconds = 300;
};

// Sends each mail through the firm's mail server, signed in with its account: one mail to the item's
// addresses, From the sender, with the subject and the attachment (base64, under the file's own name) and no
// body text. Only over TLS, with the server's certificate and name verified. The connection is kept for the
// next mail.
class SmtpMailPort : public MailPort {
public:
    explicit SmtpMailPort(SmtpSettings settings);
    ~SmtpMailPort() override;
    SmtpMailPort(const SmtpMailPort&) = delete;
    SmtpMailPort& operator=(const SmtpMailPort&) = delete;

    MailResult handOver(const MailItem& item) override;
    bool handsOverOnAnyThread() const override { return true; }

    // True once a mail failed for the server as a whole (wrong settings, unreachable, no TLS, a certificate
    // refused, the sign-in refused): a run stops there. Every later hand-off then fails with the same message
    // without trying the server again, so a refused password is not tried once a client.
    bool serverFailed() const { return !serverFailure_.isEmpty(); }

private:
    struct Curl;
    SmtpSettings settings_;
    std::optional<SmtpEndpoint> endpoint_;
    std::unique_ptr<Curl> curl_;
    QString serverFailure_;
};

}  // namespace tarvex
