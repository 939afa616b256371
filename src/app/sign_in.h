#pragma once

#include <QString>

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
// Counts a failed try and logs it in SESSION_INFO as "FAILED" with the id, the server's time and the
// workstation, never the password. Returns the seconds to wait before the next try.
int recordFailedSignIn(Session& s, const QString& typedId);
// A successful sign-in starts the count again.
void clearFailedSignIns(Session& s, const QString& typedId);
// "1 second", "8 seconds".
QString secondsText(int seconds);
// The refusal of a try while the user id still waits: "Too many failed tries for this user id: try again in ...".
QString tooManyTriesText(int waitSeconds);

// User ids fit the sign-in log's width.
constexpr int kMaxUserIdLength = 10;

}  // namespace tarvex
