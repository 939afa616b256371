/*
 * Runs a small SMTP server on threads inside the test program and keeps what clients send it. The
 * constructor makes the certificates, binds the socket and starts the accept thread, which gives
 * each connection a session thread of its own. A session answers line by line until QUIT, a failed
 * exchange or the end of the connection. Recorded lines, messages, the connection count and the
 * open descriptors are shared under one mutex, which the getters take too. The destructor shuts
 * the sockets down to wake the blocked threads, then joins them before the state goes.
 */
#include "support/smtp_test_server.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvex::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Builds the extension from OpenSSL's text form. X509_add_ext stores a copy, so the one made here
// is freed whether or not it was added.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// A certificate for the key, signed by the issuer (itself when none), valid from an hour ago for a day.
Cert makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                     const QByteArray& altName) {
    Cert cert(X509_new());
    // Versions count from zero: 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    // The subject is filled in before this, because a self-signed certificate takes its own name
    // as the issuer.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert.get();
    bool ok = true;
    // An empty altName asks for the authority, which may sign other certificates. Any other value
    // makes a server certificate, and a client checks the address it dialled against that altName.
    if (altName.isEmpty()) {
        ok = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), signer, NID_subject_alt_name, altName.constData()) &&
             addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last, since the signature covers the fields and extensions set above. Null
    // tells makeTls that either step failed.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
    return cert;
}

// One client's socket, with its TLS layer once there is one. It owns neither: serve frees ssl and
// closes fd. Bytes received but not yet taken as a line wait in buffer.
struct Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    QByteArray buffer;

    bool send(const QByteArray& reply) {
        if (ssl) return SSL_write(ssl, reply.constData(), int(reply.size())) == int(reply.size());
        return ::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) == reply.size();
    }
    // One line without its CRLF; false at the end of the connection.
    bool readLine(QByteArray& line) {
        // What follows the first CRLF stays in buffer, so commands that arrive together come out
        // one at a time: after "NOOP\r\nQUIT\r\n" the second call returns QUIT without another
        // receive. Text with no CRLF when the connection ends is dropped.
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n");
            if (end >= 0) {
                line = buffer.left(end);
                buffer.remove(0, end + 2);
                return true;
            }
            char chunk[4096];
            const int got = ssl ? SSL_read(ssl, chunk, sizeof chunk) : int(::recv(fd, chunk, sizeof chunk, 0));
            if (got <= 0) return false;
            buffer.append(chunk, got);
        }
    }
};

}  // namespace

// The server's TLS context; outside the file's own namespace, as the server's state holds it.
struct SslCtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SslCtx = std::unique_ptr<SSL_CTX, SslCtxFree>;

struct SmtpTestServer::State {
    // The options, directory, context, listening descriptor and port are set before the accept
    // thread starts and stay as they are while threads run, so they are read without the lock.
    Options options;
    QTemporaryDir dir;
    SslCtx ctx;
    int listenFd = -1;
    quint16 port = 0;
    std::thread acceptor;

    // Guards the fields below it.
    mutable std::mutex mutex;
    std::vector<std::thread> sessions;
    std::vector<int> openFds;
    QList<Line> lines;
    QList<QByteArray> messages;
    int connections = 0;
    bool stopping = false;

    void record(const QByteArray& text, bool overTls) {
        std::lock_guard lock(mutex);
        lines << Line{text, overTls};
    }

    // Makes an authority and a server certificate signed by it. Only the authority's certificate
    // is written out, for clients to trust. The context takes its own references to the server's
    // certificate and key, so the local owners may free theirs on return.
    bool makeTls() {
        Key caKey(EVP_EC_gen("P-256"));
        Key serverKey(EVP_EC_gen("P-256"));
        if (!caKey || !serverKey) return false;
        Cert ca = makeCertificate(caKey.get(), "Tarvex test authority", 1, nullptr, nullptr, {});
        Cert leaf = ca ? makeCertificate(serverKey.get(), "Tarvex test mail server", 2, ca.get(), caKey.get(),
                                         options.certificateName)
                       : nullptr;
        if (!leaf) return false;
        FILE* out = std::fopen(QFile::encodeName(dir.filePath(QStringLiteral("ca.pem"))).constData(), "w");
        if (!out) return false;
        const bool written = PEM_write_X509(out, ca.get()) == 1;
        std::fclose(out);
        ctx.reset(SSL_CTX_new(TLS_server_method()));
        return written && ctx && SSL_CTX_use_certificate(ctx.get(), leaf.get()) == 1 &&
               SSL_CTX_use_PrivateKey(ctx.get(), serverKey.get()) == 1;
    }

    bool listen() {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd < 0) return false;
        const int yes = 1;
        ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(options.port);
        // Takes a dotted IPv4 address, not a host name. On this and the later failures listenFd
        // stays open, and the constructor closes it.
        if (::inet_pton(AF_INET, options.address.constData(), &address.sin_addr) != 1) return false;
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd, 8) != 0)
            return false;
        // With port 0 the system picks the port, so the real one is read back from the socket for
        // server() to report.
        socklen_t size = sizeof address;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        return true;
    }

    void acceptLoop() {
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            // Taken only after accept4 returns, so waiting for a client blocks nobody. The
            // destructor sets stopping under the same lock: a connection is either in openFds by
            // then and shut down there, or it is closed here.
            std::lock_guard lock(mutex);
            if (fd < 0 || stopping) {
                if (fd >= 0) ::close(fd);
                return;
            }
            ++connections;
            openFds.push_back(fd);
            sessions.emplace_back([this, fd] { serve(fd); });
        }
    }

    bool startTls(Connection& c) {
        c.buffer.clear();  // nothing said before the handshake counts after it
        c.ssl = SSL_new(ctx.get());
        SSL_set_fd(c.ssl, c.fd);
        // After a failed handshake c.ssl stays set, so serve still frees it.
        return SSL_accept(c.ssl) == 1;
    }

    void serve(int fd) {
        Connection c;
        c.fd = fd;
        // Implicit TLS shakes hands before the greeting; if that fails, there is no conversation
        // at all.
        if (options.tls != Tls::Implicit || startTls(c)) converse(c);
        if (c.ssl) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        std::lock_guard lock(mutex);
        // Removal and close happen under one lock. Otherwise the destructor could shut down a
        // descriptor number that the system had already given to something else.
        std::erase(openFds, fd);
        ::close(fd);
    }

    bool ehlo(Connection& c) {
        QByteArray reply = "250-test.double\r\n";
        // STARTTLS is no longer offered once the connection is encrypted, while AUTH is offered in
        // each mode, even in the clear.
        if (options.tls == Tls::StartTls && !c.ssl) reply += "250-STARTTLS\r\n";
        return c.send(reply + "250 AUTH PLAIN\r\n");
    }

    bool auth(Connection& c, const QByteArray& line) {
        QByteArray response = line.mid(QByteArrayLiteral("AUTH PLAIN").size()).trimmed();
        // The credentials may come on the command line itself or after an empty 334 challenge. In
        // the second case the line is read here, past the loop in converse, so it has to be
        // recorded here too.
        if (response.isEmpty()) {
            if (!c.send("334 \r\n") || !c.readLine(response)) return false;
            record(response, c.ssl != nullptr);
        }
        const QList<QByteArray> parts = QByteArray::fromBase64(response).split('\0');
        const QByteArray password = parts.value(2);
        if (parts.size() == 3 && parts[1] == options.account && password == options.password)
            return c.send("235 2.7.0 Accepted\r\n");
        // A careless server that quotes what it was sent: the client must not pass it on.
        return c.send("535 5.7.8 Credentials refused: " + password + "\r\n");
    }

    bool data(Connection& c) {
        if (!c.send("354 End with <CR><LF>.<CR><LF>\r\n")) return false;
        QByteArray message, line;
        while (c.readLine(line)) {
            if (line == ".") {
                {
                    std::lock_guard lock(mutex);
                    // Stored before the 250 goes out, so a test finds the message once its client
                    // has returned. The inner block releases the lock before the send.
                    messages << message;
                }
                return c.send("250 2.0.0 Queued\r\n");
            }
            // A client doubles a leading dot so that the line cannot pass for the end mark:
            // "..end" is stored as ".end". The CRLF that readLine took off is put back. These
            // lines go to messages, not to lines.
            message += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
        }
        // The connection ended before the lone dot, so the partial message is dropped.
        return false;
    }

    void converse(Connection& c) {
        if (!c.send("220 test.double ESMTP\r\n")) return;
        QByteArray line;
        while (c.readLine(line)) {
            record(line, c.ssl != nullptr);
            const qsizetype space = line.indexOf(' ');
            // Commands match in any case: "mail from:" gives MAIL.
            const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
            bool going = true;
            if (verb == "EHLO" || verb == "HELO") {
                going = ehlo(c);
            } else if (verb == "STARTTLS" && options.tls == Tls::StartTls && !c.ssl) {
                going = c.send("220 2.0.0 Ready to start TLS\r\n") && startTls(c);
            } else if (line.toUpper().startsWith("AUTH PLAIN")) {
                going = auth(c, line);
            } else if (verb == "RCPT") {
                const QByteArray to = line.mid(line.indexOf('<') + 1).chopped(1);
                going = c.send(options.refusedRecipients.contains(to) ? "550 5.1.1 No such user\r\n"
                                                                      : "250 2.1.5 Ok\r\n");
            } else if (verb == "DATA") {
                going = data(c);
            } else if (verb == "QUIT") {
                c.send("221 2.0.0 Bye\r\n");
                return;
            } else if (verb == "MAIL" || verb == "RSET" || verb == "NOOP") {
                going = c.send("250 2.0.0 Ok\r\n");
            } else {
                going = c.send("502 5.5.2 Not implemented\r\n");
            }
            if (!going) return;
        }
    }
};

SmtpTestServer::SmtpTestServer(Options options) : state_(std::make_unique<State>()) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test program
    state_->options = std::move(options);
    // The order matters: makeTls writes into the directory, and clients can connect only once the
    // context is ready. A failed start leaves listenFd at -1, which listening() and the destructor
    // go by.
    if (!state_->dir.isValid() || !state_->makeTls() || !state_->listen()) {
        if (state_->listenFd >= 0) ::close(state_->listenFd);
        state_->listenFd = -1;
        return;
    }
    state_->acceptor = std::thread([this] { state_->acceptLoop(); });
}

SmtpTestServer::~SmtpTestServer() {
    if (state_->listenFd < 0) return;
    std::vector<std::thread> sessions;
    {
        // Shutting down instead of closing wakes the blocked accept and reads while the
        // descriptors stay valid for their threads.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        ::shutdown(state_->listenFd, SHUT_RDWR);
        for (const int fd : state_->openFds) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined first, so no session can be added after the swap. The sessions are then joined
    // without the lock, which each of them needs in order to finish.
    state_->acceptor.join();
    {
        std::lock_guard lock(state_->mutex);
        sessions.swap(state_->sessions);
    }
    for (std::thread& session : sessions) session.join();
    ::close(state_->listenFd);
}

bool SmtpTestServer::listening() const { return state_->listenFd >= 0; }

QString SmtpTestServer::server() const {
    return QString::fromLatin1(state_->options.address) + QLatin1Char(':') + QString::number(state_->port);
}

// The directory is temporary and goes with the server, so the path is good only while the server
// lives.
QString SmtpTestServer::caFile() const { return state_->dir.filePath(QStringLiteral("ca.pem")); }

QList<SmtpTestServer::Line> SmtpTestServer::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

QList<QByteArray> SmtpTestServer::messages() const {
    std::lock_guard lock(state_->mutex);
    return state_->messages;
}

int SmtpTestServer::connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

}  // namespace tarvex::test
