#include "app/sign_in.h"

#include "common/failed_tries.h"
#include "platform/session.h"
#include "platform/password_hash.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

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

int signInDelaySeconds(int failures) { return failedTryDelaySeconds(failures); }

namespace {

// The key of a typed id's count and log rows. A user's id: as typed, upper case, at the width of the log's user
// ids. Any other text may be a password typed into the wrong box, readable by every user of the query builder
// and in every backup: it is kept as a slow one-way tag of itself, the same on every workstation, so it still
// counts and waits as a user's id does (the waits tell no one which ids exist).
QString failureKey(Session& s, const QString& typedId) {
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("USERFILE") + " WHERE upper(USERID) = upper($1::text) LIMIT 1",
                        {typedId}))
        return typedId.toUpper().left(kMaxUserIdLength);
    return "#" + secretTag(typedId, "sign-in " + s.USER.toUpper(), kMaxUserIdLength - 1);
}

// Inside the turn's transaction: the count and its log row are kept together.
int countAndLogFailure(Session& s, FailedTryTurn& turn, const QString& key) {
    const int wait = turn.countFailure();
    s.con3.exec("INSERT INTO " + s.table("SESSION_INFO") +
                    " (USERID, ACTION, ACTION_TIME, MACHINEIP, SOFTWARE, MACHINENAME)"
                    " VALUES ($1, 'FAILED', LOCALTIMESTAMP(0), $2, 'VELBRIX', $3)",
                {key, localMachineAddress(), localMachineName()});
    return wait;
}

}  // namespace

int signInWaitSeconds(Session& s, const QString& typedId) { return failedTryWaitSeconds(s, failureKey(s, typedId)); }

PasswordTry tryUserPassword(Session& s, const QString& typedId, bool counted, const std::function<bool()>& attempt) {
    const QString key = failureKey(s, typedId);
    FailedTryTurn turn(s, key);
    if (turn.waitSeconds() > 0) return {true, false, turn.waitSeconds()};
    PasswordTry out{false, attempt(), 0};
    if (out.proved)
        turn.clear();
    else if (counted)
        out.waitSeconds = countAndLogFailure(s, turn, key);
    else
        return out;  // a try that guesses nothing changes nothing
    turn.commit();
    return out;
}

SignInTry trySignIn(Session& s, const QString& typedId, const QString& typedPassword) {
    SignInTry out;
    const PasswordTry tried = tryUserPassword(s, typedId, !typedId.isEmpty(), [&] {
        out.user = findSignInUser(s, typedId, typedPassword);
        return out.user.has_value();
    });
    out.waitSeconds = tried.waitSeconds;
    out.waited = tried.waited;
    return out;
}

QString secondsText(int seconds) { return QString("%1 second%2").arg(seconds).arg(seconds == 1 ? "" : "s"); }

QString tooManyTriesText(int waitSeconds) {
    return "Too many failed tries for this user id: try again in " + secondsText(waitSeconds) + ".";
}

}  // namespace tarvex
