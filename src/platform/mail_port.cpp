#include "platform/mail_port.h"

#include "platform/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

namespace tarvex {

namespace {

MailResult failure(const QString& error) { return MailResult{false, error}; }

bool hasControlOrBlank(const QString& text) {
    for (const QChar ch : text)
        if (ch.isSpace() || ch.unicode() < 0x20 || ch.unicode() == 0x7F) return true;
    return false;
}

// One mailbox, local part "@" domain, and nothing a mail client would read as more: no leading '-' (an option), no
// blanks or control characters, none of the characters that bracket, quote or end an address or make it a URI
// ("mailto:...?attach=" would attach a file of the workstation).
bool isPlainAddress(const QString& address) {
    static const QString specials = QStringLiteral("()<>[]:;,\\\"");
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1 || address.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
    if (address.startsWith(QLatin1Char('-')) || hasControlOrBlank(address)) return false;
    for (const QChar ch : address)
        if (specials.contains(ch)) return false;
    return true;
}

// The checks both ports make before anything leaves the program.
std::optional<MailResult> checkItem(const MailItem& item, QStringList& addresses) {
    addresses = mailAddresses(item.address);
    if (addresses.isEmpty())
        return failure(QStringLiteral("No valid mail address: \"%1\"").arg(item.address.trimmed()));
    if (item.attachment.isEmpty()) return std::nullopt;  // a mail without an attachment
    const QFileInfo file(item.attachment);
    if (!file.isFile())
        return failure(QStringLiteral("Attachment not found: %1").arg(QDir::toNativeSeparators(item.attachment)));
    if (!isSafeFileName(file.fileName()))
        return failure(QStringLiteral("Attachment name not allowed: %1").arg(file.fileName()));
    return std::nullopt;
}

void clearOldOutbox(const QString& outbox) {
    const QDateTime limit = QDateTime::currentDateTime().addDays(-2);
    const QDir dir(outbox);
    for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("mail-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.lastModified() < limit) QDir(entry.absoluteFilePath()).removeRecursively();
}

std::unique_ptr<MailPort>& defaultSlot() {
    static std::unique_ptr<MailPort> port;
    return port;
}

}  // namespace

QStringList mailAddresses(const QString& text) {
    QStringList out;
    // Split on either separator without a pattern: a mail run asks this twice a client.
    for (const QString& part : QString(text).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';'))) {
        const QString address = part.trimmed();
        if (address.isEmpty()) continue;
        if (!isPlainAddress(address)) return {};
        out << address;
    }
    return out;
}

DesktopMailPort::DesktopMailPort(QString outbox, int waitMs) : outbox_(std::move(outbox)), waitMs_(waitMs) {}

QString DesktopMailPort::defaultOutbox() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("tarvex/mail-outbox"));
}

MailResult DesktopMailPort::handOver(const MailItem& item) {
    QStringList addresses;
    if (auto bad = checkItem(item, addresses)) return *bad;
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (xdgEmail.isEmpty()) return failure(QStringLiteral("The desktop mail client (xdg-email) was not found."));

    if (!QDir().mkpath(outbox_))
        return failure(QStringLiteral("Cannot create the mail outbox %1").arg(QDir::toNativeSeparators(outbox_)));
    QFile::setPermissions(outbox_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    clearOldOutbox(outbox_);
    QTemporaryDir held(QDir(outbox_).filePath(QStringLiteral("mail-XXXXXX")));  // mode 0700
    if (!held.isValid())
        return failure(QStringLiteral("Cannot create the mail outbox %1").arg(QDir::toNativeSeparators(outbox_)));
    const QString copy = held.filePath(QFileInfo(item.attachment).fileName());
    QString error;
    if (!item.attachment.isEmpty() && !copyFileAtomically(item.attachment, copy, &error)) return failure(error);

    QStringList arguments{QStringLiteral("--utf8")};
    if (!item.subject.isEmpty()) arguments << QStringLiteral("--subject") << item.subject;
    if (!item.attachment.isEmpty()) arguments << QStringLiteral("--attach") << copy;
    arguments << addresses;

    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(xdgEmail);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    if (!process->waitForStarted()) {
        const QString why = process->errorString();
        delete process;
        return failure(QStringLiteral("Cannot start xdg-email: %1").arg(why));
    }
    if (!process->waitForFinished(waitMs_)) {
        // Still with the client it started: the mail is in the client's hands. The copy stays for the client.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        held.setAutoRemove(false);
        return MailResult{true, {}};
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QString said = QString::fromLocal8Bit(process->readAll()).trimmed();
    const int code = process->exitCode();
    delete process;
    if (!ok)
        return failure(said.isEmpty() ? QStringLiteral("xdg-email failed (exit code %1)").arg(code)
                                       : QStringLiteral("xdg-email failed (exit code %1): %2").arg(code).arg(said));
    held.setAutoRemove(false);
    return MailResult{true, {}};
}

SpoolMailPort::SpoolMailPort(QString folder) : folder_(std::move(folder)) {}

MailResult SpoolMailPort::handOver(const MailItem& item) {
    QStringList addresses;
    if (auto bad = checkItem(item, addresses)) return *bad;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // Filled under a hidden name, which read() passes over, and renamed into place once whole: a stand-in for the
    // mail client's outbox, costing one rename a mail and no flush to disk.
    const QString hidden = QDir(folder_).filePath(
        QStringLiteral(".%1-%2-XXXXXX").arg(stamp).arg(++sequence_, 6, 10, QLatin1Char('0')));
    std::optional<QTemporaryDir> mail(std::in_place, hidden);
    if (!mail->isValid()) {
        // The spool folder is made with the first mail, or again when it was taken away.
        if (!QDir().mkpath(folder_))
            return failure(QStringLiteral("Cannot create the mail spool %1").arg(QDir::toNativeSeparators(folder_)));
        mail.emplace(hidden);
        if (!mail->isValid())
            return failure(QStringLiteral("Cannot write to the mail spool %1").arg(QDir::toNativeSeparators(folder_)));
    }
    const QString name = QFileInfo(item.attachment).fileName();
    // The attachment under a second name in the mail's folder where both are on one file system (the program
    // replaces a file whole, never rewrites one in place, so the mail keeps the bytes it was given); else a copy.
    const bool linked = !item.attachment.isEmpty() &&
                        ::link(QFile::encodeName(item.attachment).constData(),
                               QFile::encodeName(mail->filePath(name)).constData()) == 0;
    QByteArray attachment;
    if (!item.attachment.isEmpty() && !linked) {
        QFile source(item.attachment);
        if (source.open(QIODevice::ReadOnly)) attachment = source.readAll();
        if (!source.isOpen() || source.error() != QFileDevice::NoError)
            return failure(QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(item.attachment), source.errorString()));
    }
    const QString envelope = QStringLiteral("To: %1\nSubject: %2\nAttachment: %3\n")
                                 .arg(addresses.join(QLatin1String("; ")), MailLine(item.subject), name);
    const std::pair<QString, QByteArray> files[] = {{linked ? QString() : name, attachment},
                                                    {QStringLiteral("envelope"), envelope.toUtf8()}};
    for (const auto& [file, bytes] : files) {
        if (file.isEmpty()) continue;  // no attachment, or linked
        QFile out(mail->filePath(file));
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() || !out.flush())
            return failure(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(out.fileName()),
                                                                    out.errorString()));
    }
    const QString placed = QDir(folder_).filePath(QFileInfo(mail->path()).fileName().mid(1));
    if (!QDir().rename(mail->path(), placed))
        return failure(QStringLiteral("Cannot write to the mail spool %1").arg(QDir::toNativeSeparators(folder_)));
    mail->setAutoRemove(false);
    return MailResult{true, {}};
}

QList<SpoolMailPort::Spooled> SpoolMailPort::read(const QString& folder) {
    QList<Spooled> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile envelope(QDir(dir.filePath(name)).filePath(QStringLiteral("envelope")));
        if (!envelope.open(QIODevice::ReadOnly)) continue;  // not complete
        Spooled mail;
        for (const QString& line : QString::fromUtf8(envelope.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("To: "))) mail.address = line.mid(4);
            if (line.startsWith(QLatin1String("Subject: "))) mail.subject = line.mid(9);
            if (line.startsWith(QLatin1String("Attachment: ")) && line.size() > 12)
                mail.attachment = QDir(dir.filePath(name)).filePath(line.mid(12));
        }
        out << mail;
    }
    return out;
}

MailPort& defaultMailPort() {
    auto& port = defaultSlot();
    if (!port) {
        const QString spool = qEnvironmentVariable("TARVEX_MAIL_SPOOL");
        if (spool.isEmpty())
            port = std::make_unique<DesktopMailPort>();
        else
            port = std::make_unique<SpoolMailPort>(spool);
    }
    return *port;
}

std::unique_ptr<MailPort> setDefaultMailPort(std::unique_ptr<MailPort> port) {
    std::unique_ptr<MailPort> previous = std::move(defaultSlot());
    defaultSlot() = std::move(port);
    return previous;
}

MailResult MailFileViaOutlook(const QString& address, const QString& filePath, const QString& subject) {
    return MailFileViaOutlook(defaultMailPort(), address, filePath, subject);
}

MailResult MailFileViaOutlook(MailPort& port, const QString& address, const QString& filePath,
                              const QString& subject) {
    return port.handOver(MailItem{address, subject, filePath});
}

QString MailLine(const QString& text) {
    QString out = text;
    for (QChar& ch : out)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = QLatin1Char(' ');
    return out;
}

}  // namespace tarvex
