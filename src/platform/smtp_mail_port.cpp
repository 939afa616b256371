/*
 * Checks the mail server's settings once, then sends mails one by one over a single libcurl
 * handle. The constructor either leaves a ready handle or stores the reason in serverFailure_.
 * handOver returns that reason at once if there is one; otherwise it checks the item, builds the
 * message, sets every option anew and performs the transfer. A failure that concerns the server is
 * stored in serverFailure_ too and ends all later sending, while a bad address or attachment fails
 * only its own mail.
 */
#include "platform/smtp_mail_port.h"

#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <curl/curl.h>

#include <mutex>

namespace tarvex {

namespace {

MailResult failure(const QString& error) { return MailResult{false, error}; }

// Runs before the first easy handle is made; call_once makes ports constructed at the same time on
// other threads wait until it is done.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

struct MimeFree {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeFree>;

// On failure curl_slist_append returns null and leaves the old list intact, so the owner keeps it.
// On success it returns the head, which for a list already begun is the same pointer: without
// release(), reset() would free the list just grown.
bool append(Slist& list, const QString& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.toUtf8().constData());
    if (!grown) return false;
    list.release();
    list.reset(grown);
    return true;
}

bool isAscii(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() > 0x7E) return false;
    return true;
}

// A header may carry only ASCII: anything else goes as a UTF-8 encoded word.
QString subjectHeader(const QString& subject) {
    const QString line = MailLine(subject);
    if (isAscii(line)) return QStringLiteral("Subject: ") + line;
    // For example "ü" is C3 BC in UTF-8 and goes out as =?UTF-8?B?w7w=?=.
    return QStringLiteral("Subject: =?UTF-8?B?%1?=").arg(QString::fromLatin1(line.toUtf8().toBase64()));
}

// Failures of the server as a whole, after which no later mail can go either.
bool failsEveryMail(CURLcode code) { return code != CURLE_SEND_ERROR; }

}  // namespace

// The pattern takes dot-separated labels that begin and end with a letter or digit, then an
// optional port. "mail.example.org" gives port 587 with STARTTLS, and "mail.example.org:465" gives
// implicit TLS. Five digits at most keep toInt from overflowing, but "host:70000" still matches
// and is refused by the range check.
std::optional<SmtpEndpoint> smtpEndpoint(const QString& server) {
    static const QRegularExpression pattern(QStringLiteral(
        "^([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*)(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = pattern.match(server.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    SmtpEndpoint endpoint;
    endpoint.host = match.captured(1);
    endpoint.port = match.hasCaptured(2) ? match.captured(2).toInt() : 587;
    if (endpoint.port < 1 || endpoint.port > 65535) return std::nullopt;
    endpoint.implicitTls = endpoint.port == 465;
    return endpoint;
}

// Owns the easy handle. It is defined here so that the header needs no curl include, which is also
// why the port's destructor is defined in this file, where the type is complete.
struct SmtpMailPort::Curl {
    CURL* handle = nullptr;
    Curl() : handle(curl_easy_init()) {}
    ~Curl() {
        if (handle) curl_easy_cleanup(handle);
    }
};

// Never throws for bad settings: the first check that fails leaves its message in serverFailure_,
// and curl_ stays null. endpoint_ may read settings_ in the initialiser list because settings_ is
// declared before it.
SmtpMailPort::SmtpMailPort(SmtpSettings settings)
    : settings_(std::move(settings)), endpoint_(smtpEndpoint(settings_.server)) {
    initCurlOnce();
    // Must come before the sender check below, which then also tests an account name standing in
    // for the sender.
    if (settings_.sender.trimmed().isEmpty()) settings_.sender = settings_.account.trimmed();
    if (!endpoint_) {
        serverFailure_ = QStringLiteral("The mail server \"%1\" is not a host name or host:port.")
                             .arg(MailLine(settings_.server.trimmed()));
        return;
    }
    if (settings_.account.trimmed().isEmpty()) {
        serverFailure_ = QStringLiteral("No account is set for the mail server %1.").arg(endpoint_->name());
        return;
    }
    if (mailAddresses(settings_.sender).size() != 1) {
        serverFailure_ = QStringLiteral("The sender \"%1\" for the mail server %2 is not a mail address.")
                             .arg(MailLine(settings_.sender), endpoint_->name());
        return;
    }
    curl_ = std::make_unique<Curl>();
    if (!curl_->handle) serverFailure_ = QStringLiteral("Mail through %1 cannot start.").arg(endpoint_->name());
}

SmtpMailPort::~SmtpMailPort() = default;

// Calls on one port share its handle, and libcurl allows a handle in one thread at a time, so they
// must not overlap.
MailResult SmtpMailPort::handOver(const MailItem& item) {
    // Also guards the uses of endpoint_ and curl_ below, which may be empty after a failed
    // construction.
    if (serverFailed()) return failure(serverFailure_);
    const QStringList addresses = mailAddresses(item.address);
    if (addresses.isEmpty())
        return failure(QStringLiteral("No valid mail address: \"%1\"").arg(MailLine(item.address.trimmed())));

    QByteArray attachment;
    const QString fileName = QFileInfo(item.attachment).fileName();
    if (!item.attachment.isEmpty()) {
        if (!isSafeFileName(fileName))
            return failure(QStringLiteral("Attachment name not allowed: %1").arg(fileName));
        QFile file(item.attachment);
        if (!file.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("Attachment not found: %1").arg(QDir::toNativeSeparators(item.attachment)));
        // Read whole before the server is contacted, so an unreadable file costs no connection.
        // readAll returns what it got even after an error; only error() tells a partial read from
        // a full one.
        attachment = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return failure(QStringLiteral("Cannot read the attachment %1: %2")
                               .arg(QDir::toNativeSeparators(item.attachment), file.errorString()));
    }

    const QString server = endpoint_->name();
    CURL* curl = curl_->handle;
    // The reset also drops the option pointers to the previous call's lists and message, which
    // were freed when that call returned.
    curl_easy_reset(curl);  // keeps the open connection for this mail

    // libcurl doesn't copy these lists or the mime tree, so they must live until the transfer
    // ends. After the first failed step, built skips the rest, and one check below reports it.
    Slist recipients, headers;
    bool built = true;
    for (const QString& address : addresses) built = built && append(recipients, QLatin1Char('<') + address + '>');
    built = built && append(headers, QStringLiteral("From: <%1>").arg(settings_.sender)) &&
            append(headers, QStringLiteral("To: ") + addresses.join(QLatin1String(", "))) &&
            append(headers, subjectHeader(item.subject)) &&
            append(headers, QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date));

    Mime mime(curl_mime_init(curl));
    curl_mimepart* part = mime ? curl_mime_addpart(mime.get()) : nullptr;
    built = built && part;
    if (built && item.attachment.isEmpty()) {
        built = curl_mime_data(part, "", 0) == CURLE_OK && curl_mime_type(part, "text/plain") == CURLE_OK;
    } else if (built) {
        // The type comes from the extension alone. The size is passed explicitly below because an
        // attachment may contain zero bytes.
        const QByteArray type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toUtf8();
        built = curl_mime_data(part, attachment.constData(), size_t(attachment.size())) == CURLE_OK &&
                curl_mime_filename(part, fileName.toUtf8().constData()) == CURLE_OK &&
                curl_mime_type(part, type.constData()) == CURLE_OK &&
                curl_mime_encoder(part, "base64") == CURLE_OK;
    }
    if (!built) return failure(QStringLiteral("Cannot build the mail to %1 (out of memory).").arg(addresses.join(", ")));

    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(endpoint_->implicitTls ? QLatin1String("smtps") : QLatin1String("smtp"),
                                    endpoint_->host)
                               .arg(endpoint_->port)
                               .toUtf8();
    const QByteArray account = settings_.account.trimmed().toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray from = (QLatin1Char('<') + settings_.sender + '>').toUtf8();
    const QByteArray caFile = QFile::encodeName(settings_.caFile);
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // TLS or nothing: STARTTLS must succeed before the account, the sender or the mail is said.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Sets the lowest version accepted, not the only one.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    // The connect time counts within the whole limit: by default, up to 30 of the 300 seconds.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings_.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings_.mailTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    // errorText ends with this call but the handle lives on, so it must not keep the pointer.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK) return MailResult{true, {}};

    QString why = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code)).trimmed();
    QString message;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        message = QStringLiteral("The mail server %1 could not be reached: %2").arg(server, why);
        break;
    case CURLE_USE_SSL_FAILED:
        message = QStringLiteral("The mail server %1 offers no TLS; nothing was sent: %2").arg(server, why);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        message = QStringLiteral("The certificate of the mail server %1 was refused: %2").arg(server, why);
        break;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        message = QStringLiteral("The mail server %1 refused the sign-in of %2: %3")
                      .arg(server, settings_.account.trimmed(), why);
        break;
    case CURLE_SEND_ERROR:
        message = QStringLiteral("The mail server %1 refused the mail to %2: %3")
                      .arg(server, addresses.join(QLatin1String(", ")), why);
        break;
    default:
        message = QStringLiteral("Mail through the server %1 failed: %2").arg(server, why);
        break;
    }
    // Everything but CURLE_SEND_ERROR stops the port for good, including a timeout and the codes
    // of the default case.
    if (failsEveryMail(code)) serverFailure_ = message;
    return failure(message);
}

}  // namespace tarvex
