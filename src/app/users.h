#pragma once

#include <QString>

#include <optional>

namespace tarvex {

class Session;

// The USERFILE row of a login name, as the user window shows it. The password never leaves the table.
struct UserDetail {
    QString userId;
    QString userName;
    QString machineIp;
    QString multiLogin;       // "N" when the column is null
    QString unlockVou;        // voucher unlock days; empty when null
    QString grpCode;          // "ALL", a main group's description, or empty when null
    QString mcxUnlockDays;    // empty when null
    QString ncdexUnlockDays;  // empty when null
    bool postsWithoutRelease = false;  // VOUNORELEASE "Y": may post vouchers without release
    QString version;                   // the whole row, digested
};

// What the user window's boxes hold.
struct UserForm {
    QString loginName;           // TxtLogonName
    QString userName;            // TxtUserName
    QString password;            // TxtPassword
    QString multiLogin = "N";    // Combo1
    QString ipAddress;           // Text1
    QString voucherUnlockDays;   // Text2
    bool allGroups = false;      // Check1, hidden
    QString groupText;           // Text3, hidden
    QString exchange;            // Combo2
    QString exchangeUnlockDays;  // Text4
    QString postsWithoutRelease = "N";  // Check7 "Y": may post vouchers without release
    // The user's row as looked up (empty when none was found): a save writes over it only while it is so, and
    // leaves here the row it wrote, so that the form's own saves follow one another. Unset for a form not filled by
    // a look-up.
    mutable std::optional<QString> lookedUp;
};

constexpr int kLoginNameLength = 10;

// Users are found by their login name in upper case, whatever case the row or the typed name has. When an old
// schema holds names differing only in case, the first in USERID order wins.
std::optional<UserDetail> LookUpUser(Session& s, const QString& loginName);

// Fills the form from a look-up. A login name that finds nobody empties every user box and the hidden group
// scope, so that one user's settings never carry over to the next one saved. The login name, the exchange
// and the password box's empty state are the same either way.
void ApplyLookUp(UserForm& form, const std::optional<UserDetail>& found);

enum class SaveUserResult { Refused, Created, Updated };
// Creates or updates the user of the form's login name, in one transaction, and says which through the UI port.
// A form looked up is refused when the user was changed, deleted or created since.
SaveUserResult SaveUser(Session& s, const UserForm& form);

enum class DeleteUserResult { Refused, Cancelled, NotFound, Deleted };
// Asks, then deletes the user and its menu rights in one transaction. The signed-in user and the last
// administrator are refused before the question.
DeleteUserResult DeleteUser(Session& s, const QString& loginName);

// PARA.DATABLOCKDATE of the exchange as dd-mm-yyyy; empty when null or when the exchange has no PARA row.
QString DataLockDateText(Session& s, const QString& exchange);

// The lock date as it binds the user: the data-lock date less the user's unlock days, dd-mm-yyyy; empty when
// the data-lock date is empty or no date.
QString UserLockDateText(Session& s, const QString& dataLockDate, const QString& unlockDays);

// Stores the date (dd-mm-yyyy, empty for no lock) as the exchange's data-lock date; true when changed.
bool ChangeDataLockDate(Session& s, const QString& exchange, const QString& dateText);

// Sets the signed-in user's password after checking the current one; true when changed. A wrong current password
// counts as a failed sign-in of the user's id and earns its wait (sign_in.h); while it lasts nothing is checked.
bool ChangePassword(Session& s, const QString& currentPassword, const QString& newPassword,
                    const QString& confirmPassword);

}  // namespace tarvex
