#include "app/sign_in.h"

#include "platform/session.h"
#include "platform/password_hash.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include <algorithm>

namespace tarvex {

std::optional<SignInUser> findSignInUser(Session& s, const QString& typedId, const QString& typedPassword) {
    if (typedId.isEmpty() || typedPassword.isEmpty()) return std::nullopt;
    const auto rows = s.con3.rows("SELECT USERID, PASSWRD, RECORDID FROM " + s.table("USERFILE") +
                                      " WHERE upper(USERID) = upper($1::text) ORDER BY USERID",
                                  {typedId});
    for (const Row& r : rows) {
        const QString stored = r.text("PASSWRD");
        if (!passwordMatches(stored, typedPassword)) continue;
        // A password an older schema keeps in the clear is stored in the protected form once it has been proved.
        // The row is matched by its old value too, so a password changed meanwhile is left alone.
        if (!isHashedPassword(stored))
            s.con3.exec("UPDATE " + s.table("USERFILE") + " SET PASSWRD = $1::text WHERE USERID = $2::text "
                        "AND PASSWRD = $3::text",
                        {hashPassword(typedPassword), r.text("USERID"), stored});
        const QString grade = r.text("RECORDID");
        return SignInUser{r.text("USERID"), grade.isEmpty() ? QString("01") : grade};
    }
    return std::nullopt;
}

void acceptSignIn(Session& s, const SignInUser& user, const QString& typedId) {
    s.LoginUserId = user.userId;
    s.LoginUserGrade = user.grade;
    s.LoginNameUpper = typedId.toUpper();
    s.MachineIp = localMachineAddress();
    s.MachineName = localMachineName();
}

void writeSessionLog(Session& s, const QString& action) {
    s.con3.exec("INSERT INTO " + s.table("SESSION_INFO") +
                    " (USERID, ACTION, ACTION_TIME, MACHINEIP, SOFTWARE, MACHINENAME)"
                    " VALUES ($1, $2, LOCALTIMESTAMP(0), $3, 'VELBRIX', $4)",
                {s.LoginUserId.toUpper(), action, s.MachineIp, s.MachineName});
}

QString localMachineAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QHostAddress(QHostAddress::LocalHost).toString();
}

QString localMachineName() { return QHostInfo::localHostName(); }

int signInDelaySeconds(int failures) {
    if (failures <= 1) return 0;
    return std::min(1 << std::min(failures - 2, 5), 30);
}

namespace {

// The key of a user id's count: as typed, upper case, at the width of the log's user ids.
QString failureKey(const QString& typedId) { return typedId.toUpper().left(kMaxUserIdLength); }

}  // namespace

int signInWaitSeconds(Session& s, const QString& typedId) {
    const auto row = s.con3.firstRow(
        "SELECT FAILURES, (extract(epoch FROM clock_timestamp() - LAST_FAILURE) * 1000)::bigint AS ELAPSED_MS FROM " +
            s.table("SIGNIN_FAILURES") + " WHERE USERID = $1::text",
        {failureKey(typedId)});
    if (!row) return 0;
    const long long leftMs = signInDelaySeconds(int(row->integer("FAILURES"))) * 1000LL - row->integer("ELAPSED_MS");
    return leftMs <= 0 ? 0 : int((leftMs + 999) / 1000);
}

int recordFailedSignIn(Session& s, const QString& typedId) {
    const QString key = failureKey(typedId);
    Transaction tx(s.con3);
    const int failures = int(s.con3
                                 .scalar("INSERT INTO " + s.table("SIGNIN_FAILURES") +
                                             " AS f (USERID, FAILURES, LAST_FAILURE) VALUES ($1::text, 1, clock_timestamp())"
                                             " ON CONFLICT (USERID) DO UPDATE SET FAILURES = f.FAILURES + 1,"
                                             " LAST_FAILURE = clock_timestamp() RETURNING FAILURES",
                                         {key})
                                 .toLongLong());
    s.con3.exec("INSERT INTO " + s.table("SESSION_INFO") +
                    " (USERID, ACTION, ACTION_TIME, MACHINEIP, SOFTWARE, MACHINENAME)"
                    " VALUES ($1, 'FAILED', LOCALTIMESTAMP(0), $2, 'VELBRIX', $3)",
                {key, localMachineAddress(), localMachineName()});
    tx.commit();
    return signInDelaySeconds(failures);
}

void clearFailedSignIns(Session& s, const QString& typedId) {
    s.con3.exec("DELETE FROM " + s.table("SIGNIN_FAILURES") + " WHERE USERID = $1::text", {failureKey(typedId)});
}

}  // namespace tarvex
