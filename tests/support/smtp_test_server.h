#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tarvex::test {

// A mail server on a loopback address for the mail tests: it speaks enough SMTP for one client, over TLS with
// a certificate of a throwaway test authority made when it starts, and records every line it is sent (and
// whether it came over TLS) before it answers, so a test reads the record as soon as its client returns.
class SmtpTestServer {
public:
    enum class Tls {
        StartTls,    // plain greeting, STARTTLS offered
        NoStartTls,  // plain greeting, no STARTTLS, yet AUTH offered in the clear
        Implicit,    // TLS from the first byte
    };
    struct Options {
        Tls tls = Tls::StartTls;
        QByteArray certificateName = "IP:127.0.0.1";  // the server certificate's subjectAltName
        QByteArray address = "127.0.0.1";
        quint16 port = 0;  // 0: a free one
        QByteArray account = "mailer@firm.example";
        QByteArray password;
        QList<QByteArray> refusedRecipients;  // RCPT TO these gets 550
    };
    struct Line {
        QByteArray text;
        bool overTls = false;
    };

    explicit SmtpTestServer(Options options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool listening() const;
    QString server() const;  // "address:port"
    QString caFile() const;  // the test authority's certificate (PEM)
    QList<Line> lines() const;
    QList<QByteArray> messages() const;  // each accepted DATA, unstuffed
    int connections() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvex::test
