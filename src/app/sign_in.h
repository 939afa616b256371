#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarvex {

class Session;

struct SignInUser {
    QString userId;  // as stored
    QString grade;   // "01" when the row has none
};

// The USERFILE row whose id (upper case) and password (upper case, hashed or an old clear text) match. A clear
// text that matches is replaced by its hash.
std::optional<SignInUser> findSignInUser(Session& s, const QString& typedId, const QString& typedPassword);

// Fills the sign-in values of the session for the matched user.
void acceptSignIn(Session& s, const SignInUser& user, const QString& typedId);

// One row of the sign-in log with the server's time: "LOGIN" or "LOGOUT".
void writeSessionLog(Session& s, const QString& action);

// The workstation's network address and host name.
QString localMachineAddress();
QString localMachineName();

// Repeated wrong passwords wait longer and longer before the next try (failedTryDelaySeconds).
int signInDelaySeconds(int failures);

// Failed tries are counted per user id (as typed, upper case) in SIGNIN_FAILURES (common/failed_tries.h), so that
// neither another workstation nor a restart of the program starts the count again. A typed id that names no user
// is counted and logged under a one-way tag of itself ("#" and nine characters), never as typed.
// The seconds the user id must still wait before its next try; 0 when it may try now.
int signInWaitSeconds(Session& s, const QString& typedId);

struct SignInTry {
    std::optional<SignInUser> user;  // the matched user; none when refused
    int waitSeconds = 0;             // before the next try
    bool waited = false;             // refused for the wait before the password was looked at
};
// One try at sign-in: the user id's wait, the password and the count (or its clearing) as one step, so that tries
// made at once from several workstations each find the ones before them counted. A failure is counted and logged
// in SESSION_INFO as "FAILED" with the id, the server's time and the workstation, never the password; an empty id is
// not counted. A right password starts the count again.
SignInTry trySignIn(Session& s, const QString& typedId, const QString& typedPassword);

struct PasswordTry {
    bool waited = false;  // refused for the wait; `attempt` did not run
    bool proved = false;  // `attempt` found the password right
    int waitSeconds = 0;  // before the next try
};
// The same step for any proof of a user id's password: `attempt` runs inside the step's transaction and says whether
// the password was right; what it writes is committed with the step. A failure is counted only when `counted`.
PasswordTry tryUserPassword(Session& s, const QString& typedId, bool counted, const std::function<bool()>& attempt);

// "1 second", "8 seconds".
QString secondsText(int seconds);
// The refusal of a try while the user id still waits: "Too many failed tries for this user id: try again in ...".
QString tooManyTriesText(int waitSeconds);

// User ids fit the sign-in log's width.
constexpr int kMaxUserIdLength = 10;

}  // namespace tarvex
