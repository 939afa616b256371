#pragma once

#include <QString>
#include <QStringList>

namespace tarvex {

// The installation's protected settings: database account passwords, the guest user, the initial
// administrator password and the private cluster's superuser password. One file of mode 0600 in the
// user's config folder. Values are never logged.
class ProtectedSettings {
public:
    // $TARVEX_CONFIG, else $XDG_CONFIG_HOME/tarvex/settings.conf, else ~/.config/tarvex/settings.conf.
    static QString defaultPath();
    explicit ProtectedSettings(QString path = defaultPath());

    const QString& path() const { return path_; }
    QString value(const QString& key) const;
    // A list setting written "a, b, c": its items, trimmed, empty ones left out.
    QStringList list(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    bool contains(const QString& key) const;

    // Well-known keys.
    static QString passwordKey(const QString& alias) { return "passwords/" + alias; }
    static constexpr const char* kFirstAttemptAlias = "ATTEMPT1";
    static constexpr const char* kGuestUserId = "guest/userid";
    static constexpr const char* kGuestPassword = "guest/password";
    static constexpr const char* kInitialAdminPassword = "admin/initialPassword";
    static constexpr const char* kClusterSuperuserPassword = "cluster/superuserPassword";
    static constexpr const char* kAllowedServers = "servers/allowed";  // network hosts a data source may name
    // How soon each side of a connection finds the other gone: seconds idle before the first probe, seconds
    // between probes, probes unanswered before it gives up.
    static constexpr const char* kKeepalivesIdle = "connection/keepalivesIdle";
    static constexpr const char* kKeepalivesInterval = "connection/keepalivesInterval";
    static constexpr const char* kKeepalivesCount = "connection/keepalivesCount";
    // Seconds that sent data may go unacknowledged before that side gives the connection up.
    static constexpr const char* kTcpUserTimeout = "connection/tcpUserTimeout";

private:
    QString path_;
};

// A random password of letters and digits, for first-time set-up.
QString randomPassword(int length = 16);

}  // namespace tarvex
