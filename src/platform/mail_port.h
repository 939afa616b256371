#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tarvex {

// One file to mail: the client's address, the window's subject, the exported file.
struct MailItem {
    QString address;
    QString subject;
    QString attachment;  // path of the file, empty for none; the caller deletes it when the hand-off returns
};

// What became of a hand-off. Only handedOver means a mail client (or the spool) holds the mail; anything
// else is for the caller to report, never to count as sent.
struct MailResult {
    bool handedOver = false;
    QString error;
    explicit operator bool() const { return handedOver; }
};

// Where mails go: the desktop mail client, or a spool folder in tests.
class MailPort {
public:
    virtual ~MailPort() = default;
    // Takes its own copy of the attachment before it returns.
    virtual MailResult handOver(const MailItem& item) = 0;
    // Whether hand-offs may come from a thread other than the program's main one (still one at a time).
    virtual bool handsOverOnAnyThread() const { return false; }
};

// The desktop mail client through xdg-email: a new mail with the address, subject and attachment, which the
// user sends from the client. On the main thread only: a client it had to start stays with the program's loop. The attachment is first copied into an outbox folder of ours (mode 0700; copies
// older than two days are cleared), since the client reads it after we return and the caller deletes its own.
class DesktopMailPort : public MailPort {
public:
    // The outbox defaults to the user's cache folder; xdg-email is waited for up to waitMs, after which the
    // client is taken to be holding the mail (xdg-email stays with a client it had to start).
    explicit DesktopMailPort(QString outbox = defaultOutbox(), int waitMs = 15000);
    MailResult handOver(const MailItem& item) override;
    static QString defaultOutbox();

private:
    QString outbox_;
    int waitMs_;
};

// A folder standing in for the mail client: each mail becomes a sub-folder holding the attachment (a second name
// for the caller's file where both are on one file system, else a copy) and an "envelope" text (To, Subject,
// Attachment lines, UTF-8), filled under a hidden name and renamed into place whole.
class SpoolMailPort : public MailPort {
public:
    explicit SpoolMailPort(QString folder);
    MailResult handOver(const MailItem& item) override;
    bool handsOverOnAnyThread() const override { return true; }
    const QString& folder() const { return folder_; }

    struct Spooled {
        QString address;
        QString subject;
        QString attachment;  // path of the copy in the spool; empty for a mail without one
    };
    // The complete mails of a spool folder, oldest first.
    static QList<Spooled> read(const QString& folder);

private:
    QString folder_;
    int sequence_ = 0;
};

// The port MailFileViaOutlook uses: a SpoolMailPort on $TARVEX_MAIL_SPOOL when that is set, else the desktop
// mail client.
MailPort& defaultMailPort();
// Installs another port and returns the one before; an empty one restores the default.
std::unique_ptr<MailPort> setDefaultMailPort(std::unique_ptr<MailPort> port);

// Hands the file over as the attachment of a new mail to the address with the subject. The result says
// whether that happened: a mail that could not be handed over is never reported as sent.
[[nodiscard]] MailResult MailFileViaOutlook(const QString& address, const QString& filePath, const QString& subject);
[[nodiscard]] MailResult MailFileViaOutlook(MailPort& port, const QString& address, const QString& filePath,
                                            const QString& subject);

// The addresses of an address text ("a@x.in; b@y.in"), each trimmed; empty when any of them is no plain mail
// address (not one '@' between a local part and a domain, a leading '-', blanks or control characters inside, or
// any of ( ) < > [ ] : ; , \ " that would bracket or quote it or make it a URI).
QStringList mailAddresses(const QString& text);

// The text with each control character as a blank, to stand on one line of a mail's envelope or header: a line
// break in a subject would start a header of its own.
QString MailLine(const QString& text);

}  // namespace tarvex
