#include "app/users.h"

#include "app/sign_in.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "platform/session.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/pending_messages.h"
#include "platform/password_hash.h"
#include "platform/strict_number.h"

#include <QDate>

namespace tarvex {

namespace {

const QString kValidate = "Validate";
const QString kMessage = "Message";

QString upperLoginMatch() { return "upper(USERID) = upper($1::text)"; }

bool isMcx(const QString& exchange) { return exchange == "MCX"; }
bool isNcdex(const QString& exchange) { return exchange == "NCDEX"; }

// The column that holds the user's data-lock unlock days for the exchange; empty for any other exchange.
QString exchangeUnlockColumn(const QString& exchange) {
    if (isMcx(exchange)) return "MCXUNLOCKDAYS";
    if (isNcdex(exchange)) return "NCDEXUNLOCKDAYS";
    return {};
}

// The number a box begins with, as the database must receive it.
QString numberText(const QString& box) { return Val(box).toSqlText(); }

// A plain unsigned whole number of at most `digits` digits, as the column keeps it; anything else is refused (a
// part of a day would be stored rounded).
bool fitsDigits(const QString& box, int digits) {
    const std::optional<Decimal> typed = ReadStrictNumberOrZero(box, SignRule::None);
    if (!typed || typed->rounded(0, RoundingMode::Truncate) != *typed) return false;
    long long limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return !typed->isNegative() && *typed < Decimal::fromInteger(limit);
}

bool loginNameAcceptable(Session& s, const QString& loginName) {
    if (loginName.trimmed().isEmpty()) {
        s.ui().message("Enter the Login Name.", kValidate, MsgIcon::Exclamation);
        return false;
    }
    if (loginName.size() > kLoginNameLength) {
        s.ui().message(QString("The Login Name cannot be longer than %1 characters.").arg(kLoginNameLength),
                       kValidate, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

// The row a look-up finds, digested whole; empty when there is none.
const QString kUserVersion = "md5(ROW(u.*)::text)";

QString storedVersion(Session& s, const QString& loginName) {
    const std::optional<Row> r = s.con3.firstRow("SELECT " + kUserVersion + " FROM " + s.table("USERFILE") + " u WHERE " +
                                                     upperLoginMatch() + " ORDER BY USERID LIMIT 1",
                                                 {loginName});
    return r ? r->text(0) : QString();
}

bool userExists(Session& s, const QString& loginName) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("USERFILE") + " WHERE " + upperLoginMatch(), {loginName})
        .has_value();
}

QVariant groupScope(const UserForm& f) { return f.allGroups ? QString("ALL") : f.groupText; }

QString releaseRight(const UserForm& f) { return f.postsWithoutRelease == "Y" ? "Y" : "N"; }

bool insertUser(Session& s, const UserForm& f) {
    QStringList columns{"RECORDID", "USERID", "PASSWRD", "USERNAME", "MULTILOGIN", "MACHINEIP", "VOUNORELEASE"};
    QStringList values{"$1::text", "$2::text", "$3::text", "$4::text", "$5::text", "$6::text", "$7::text"};
    QVariantList params{QString("01"), f.loginName.toUpper(), hashPassword(f.password), f.userName,
                        f.multiLogin, f.ipAddress.toUpper(), releaseRight(f)};
    const auto add = [&](const QString& column, const QVariant& value, const QString& type) {
        columns << column;
        params << value;
        values << QString("$%1::%2").arg(params.size()).arg(type);
    };
    const QString exchangeColumn = exchangeUnlockColumn(f.exchange);
    if (!exchangeColumn.isEmpty())
        add(exchangeColumn, f.exchangeUnlockDays.isEmpty() ? QString() : numberText(f.exchangeUnlockDays),
            "numeric");
    // Without voucher unlock days the user has no voucher scope at all, whatever the hidden fields hold.
    if (!f.voucherUnlockDays.isEmpty()) {
        add("UNLOCKVOU", numberText(f.voucherUnlockDays), "numeric");
        add("GRPCODE", groupScope(f), "text");
    }
    return s.con3.execAffected("INSERT INTO " + s.table("USERFILE") + " (" + columns.join(", ") + ") VALUES (" +
                                   values.join(", ") + ")",
                               params) == 1;
}

bool updateUser(Session& s, const UserForm& f) {
    QStringList sets{"USERNAME = $2::text", "MULTILOGIN = $3::text", "MACHINEIP = $4::text",
                     "UNLOCKVOU = $5::numeric", "GRPCODE = $6::text", "VOUNORELEASE = $7::text"};
    QVariantList params{f.loginName, f.userName, f.multiLogin, f.ipAddress, numberText(f.voucherUnlockDays),
                        groupScope(f), releaseRight(f)};
    const auto add = [&](const QString& column, const QVariant& value, const QString& type) {
        params << value;
        sets << QString("%1 = $%2::%3").arg(column).arg(params.size()).arg(type);
    };
    // An empty box keeps the stored password, also one an old schema still holds in the clear.
    if (!f.password.isEmpty()) add("PASSWRD", hashPassword(f.password), "text");
    const QString exchangeColumn = exchangeUnlockColumn(f.exchange);
    if (!exchangeColumn.isEmpty()) add(exchangeColumn, numberText(f.exchangeUnlockDays), "numeric");
    return s.con3.execAffected("UPDATE " + s.table("USERFILE") + " SET " + sets.join(", ") + " WHERE " +
                                   upperLoginMatch(),
                               params) > 0;
}

// Whether the form's voucher unlock days lock the stored user out of days open before: without any the user is
// locked up to the lock date, with U days up to U + 1 days before it. A voucher holds its exchange's settings row
// from its lock test to its commit, so such a change holds them all: it waits for a voucher under way, or gives up.
bool locksOutMoreVoucherDays(Session& s, const UserForm& f) {
    const QString lockedBack = "CASE WHEN %1 = 0 THEN 0 ELSE %1 + 1 END";
    return s.con3
        .scalar("SELECT COALESCE(bool_or(" + lockedBack.arg("COALESCE(UNLOCKVOU, 0)") + " > " +
                    lockedBack.arg("$2::numeric") + "), false) FROM " + s.table("USERFILE") + " WHERE " +
                    upperLoginMatch(),
                {f.loginName, numberText(f.voucherUnlockDays)})
        .toBool();
}

// With voucher unlock days the user may no longer move accounts between groups, from the next sign-in on.
void lockGroupTransfer(Session& s, const QString& loginName) {
    if (!TableExists(s, "MNUFILE")) return;
    s.con3.exec("UPDATE " + s.table("MNUFILE") + " SET SECTYPE = '111' WHERE MNUNAME = 'Account Group Transfer'"
                " AND " + upperLoginMatch(),
                {loginName});
}

}  // namespace

std::optional<UserDetail> LookUpUser(Session& s, const QString& loginName) {
    if (loginName.isEmpty()) return std::nullopt;
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT USERID, USERNAME, MACHINEIP, MULTILOGIN, UNLOCKVOU, GRPCODE, MCXUNLOCKDAYS, NCDEXUNLOCKDAYS,"
        " VOUNORELEASE, " + kUserVersion + " AS VERSION FROM " +
            s.table("USERFILE") + " u WHERE " + upperLoginMatch() + " ORDER BY USERID",
        {loginName});
    if (!r) return std::nullopt;
    UserDetail d;
    d.userId = r->text("USERID");
    d.userName = r->text("USERNAME");
    d.machineIp = r->text("MACHINEIP");
    d.multiLogin = r->isNull("MULTILOGIN") ? QString("N") : r->text("MULTILOGIN");
    d.unlockVou = r->text("UNLOCKVOU");
    d.grpCode = r->text("GRPCODE");
    d.mcxUnlockDays = r->text("MCXUNLOCKDAYS");
    d.ncdexUnlockDays = r->text("NCDEXUNLOCKDAYS");
    d.postsWithoutRelease = r->text("VOUNORELEASE") == "Y";
    d.version = r->text("VERSION");
    return d;
}

void ApplyLookUp(UserForm& form, const std::optional<UserDetail>& found) {
    form.password.clear();
    if (!found) {
        const QString loginName = form.loginName;
        const QString exchange = form.exchange;
        form = UserForm();
        form.loginName = loginName;
        form.exchange = exchange;
        form.lookedUp = QString();
        return;
    }
    form.lookedUp = found->version;
    form.userName = found->userName;
    form.ipAddress = found->machineIp;
    form.voucherUnlockDays = found->unlockVou;
    form.multiLogin = found->multiLogin;
    form.postsWithoutRelease = found->postsWithoutRelease ? "Y" : "N";
    if (isMcx(form.exchange)) form.exchangeUnlockDays = found->mcxUnlockDays;
    if (isNcdex(form.exchange)) form.exchangeUnlockDays = found->ncdexUnlockDays;
    // The scope is the user's own: what the last user looked up held never stays behind.
    form.allGroups = found->grpCode == "ALL";
    form.groupText = form.allGroups ? QString() : found->grpCode;
}

SaveUserResult SaveUser(Session& s, const UserForm& form) {
    if (form.loginName.isEmpty() && form.userName.isEmpty() && form.password.isEmpty()) {
        s.ui().message("Incomplete Detail.");
        return SaveUserResult::Refused;
    }
    if (!loginNameAcceptable(s, form.loginName)) return SaveUserResult::Refused;
    if (!form.voucherUnlockDays.isEmpty() && !fitsDigits(form.voucherUnlockDays, 2)) {
        s.ui().message("Unlock Days must be a whole number from 0 to 99.", kValidate, MsgIcon::Exclamation);
        return SaveUserResult::Refused;
    }
    if (!exchangeUnlockColumn(form.exchange).isEmpty() && !form.exchangeUnlockDays.isEmpty() &&
        !fitsDigits(form.exchangeUnlockDays, 3)) {
        s.ui().message("Unlock Days (For Data Lock) must be a whole number from 0 to 999.", kValidate, MsgIcon::Exclamation);
        return SaveUserResult::Refused;
    }

    // Fewer unlock days lock the user out of days the user's runs may be writing: those days are held as a change
    // of the lock date holds them, so such a run either ends first or refuses the save.
    std::optional<UnlockDaysChange> cut;
    if (!exchangeUnlockColumn(form.exchange).isEmpty()) {
        cut.emplace(s, form.loginName, form.exchange, numberText(form.exchangeUnlockDays));
        if (!cut->held()) {
            s.ui().message(cut->refusal(), kMessage, MsgIcon::Information);
            return SaveUserResult::Refused;
        }
    }
    bool existing = false;
    bool written = false;
    // Said once the transaction has ended and the cut's days are let go: a box left up would keep them from every
    // other workstation.
    const QString refused = [&]() -> QString {
        Transaction tx(s.con3);
        // Workstations saving the same new user at once would each find no row and each insert one: saves wait
        // for each other here, so the later one finds the row and updates it. Readers (sign-in) do not wait.
        s.con3.exec("LOCK TABLE " + s.table("USERFILE") + " IN SHARE ROW EXCLUSIVE MODE");
        // The form is written whole: a change made elsewhere since the look-up would be undone.
        if (form.lookedUp && storedVersion(s, form.loginName) != *form.lookedUp)
            return "The user " + form.loginName + " was changed on another workstation after it was looked up here:"
                   " nothing saved. Look the user up again.";
        if (cut && !cut->stillAsTaken())
            return "The unlock days of " + form.loginName + " or the Data Lock Date of " + form.exchange +
                   " were changed on another workstation meanwhile: nothing saved. Save again.";
        if (locksOutMoreVoucherDays(s, form))
            if (const QString inUse = HoldExchangeSettings(s); !inUse.isEmpty()) return inUse;
        existing = userExists(s, form.loginName);
        written = existing ? updateUser(s, form) : insertUser(s, form);
        if (written) {
            if (!form.voucherUnlockDays.isEmpty()) lockGroupTransfer(s, form.loginName);
            const QString saved = form.lookedUp ? storedVersion(s, form.loginName) : QString();
            tx.commit();
            if (form.lookedUp) form.lookedUp = saved;
        }
        return {};
    }();
    cut.reset();
    if (!refused.isEmpty()) {
        s.ui().message(refused, kMessage, MsgIcon::Information);
        return SaveUserResult::Refused;
    }
    if (!written) {
        // Another workstation deleted the user between the look-up and the update.
        s.ui().message("The user could not be saved.", kMessage, MsgIcon::Exclamation);
        return SaveUserResult::Refused;
    }

    if (existing) {
        s.ui().message("User Detail Updated Successfully", kMessage, MsgIcon::Information);
        return SaveUserResult::Updated;
    }
    s.ui().message("User Created Successfully.");
    return SaveUserResult::Created;
}

DeleteUserResult DeleteUser(Session& s, const QString& loginName) {
    if (loginName.trimmed().isEmpty()) {
        s.ui().message("Enter the Login Name.", kValidate, MsgIcon::Exclamation);
        return DeleteUserResult::Refused;
    }
    if (!s.LoginUserId.isEmpty() && s.LoginUserId.toUpper() == loginName.toUpper()) {
        s.ui().message("You cannot delete the user you are signed in as.", kValidate, MsgIcon::Exclamation);
        return DeleteUserResult::Refused;
    }
    const std::optional<Row> grades = s.con3.firstRow(
        "SELECT count(*) FILTER (WHERE " + upperLoginMatch() + " AND RECORDID = '00') AS own,"
        " count(*) FILTER (WHERE upper(USERID) <> upper($1::text) AND RECORDID = '00') AS others FROM " +
            s.table("USERFILE"),
        {loginName});
    if (grades && grades->integer("own") > 0 && grades->integer("others") == 0) {
        s.ui().message("The last administrator cannot be deleted.", kValidate, MsgIcon::Exclamation);
        return DeleteUserResult::Refused;
    }

    if (!s.ui().question("Are you sure to delete this user?", {}, MsgIcon::Question))
        return DeleteUserResult::Cancelled;

    Transaction tx(s.con3);
    const int deleted =
        s.con3.execAffected("DELETE FROM " + s.table("USERFILE") + " WHERE " + upperLoginMatch(), {loginName});
    // Rights rows go with the name even when no user had it: rows left by a user deleted earlier by hand.
    if (TableExists(s, "MNUFILE"))
        s.con3.exec("DELETE FROM " + s.table("MNUFILE") + " WHERE " + upperLoginMatch(), {loginName});
    if (TableExists(s, "FOMNUFILE") && ColumnExists(s, "FOMNUFILE", "USERID"))
        s.con3.exec("DELETE FROM " + s.table("FOMNUFILE") + " WHERE " + upperLoginMatch(), {loginName});
    tx.commit();

    if (deleted == 0) {
        s.ui().message("No user with this Login Name exists.");
        return DeleteUserResult::NotFound;
    }
    s.ui().message("User deleted.");
    return DeleteUserResult::Deleted;
}

QString DataLockDateText(Session& s, const QString& exchange) {
    // Of copied rows of one exchange, the latest is the one in force.
    const std::optional<Row> r =
        s.con3.firstRow("SELECT DATABLOCKDATE FROM " + s.table("PARA") +
                            " WHERE EXCHANGE = $1::text ORDER BY ROW_ID DESC LIMIT 1",
                        {exchange});
    if (!r || r->isNull("DATABLOCKDATE")) return {};
    return r->date("DATABLOCKDATE").toString(kDateFormat);
}

QString UserLockDateText(Session& s, const QString& dataLockDate, const QString& unlockDays) {
    if (!isDateText(dataLockDate)) return {};
    const QDate lock = QDate::fromString(dataLockDate, kDateFormat);
    // The database's date arithmetic: fractional days move into the day before, as the lock tests count them.
    return s.con3.scalarText("SELECT to_char($1::date - $2::float8 * interval '1 day', 'DD-MM-YYYY')",
                             {lock, numberText(unlockDays)});
}

bool ChangeDataLockDate(Session& s, const QString& exchange, const QString& dateText) {
    QString text = dateText;
    if (!FixDateText(s, text)) {
        s.ui().message("Invalid Date", kValidate, MsgIcon::Exclamation);
        return false;
    }
    QVariant lockDate = QVariant(QMetaType(QMetaType::QDate));
    if (text.isEmpty()) {
        if (!s.ui().question("Are You Sure to remove Data Lock Date for this Exchange", "Confirm", MsgIcon::Question))
            return false;
    } else {
        lockDate = QDate::fromString(text, kDateFormat);
    }
    // The days the new date closes are held as a posting holds its day: a run under way on one of them either ends
    // before the change or refuses it, and one starting after finds the new date. The word is said once they are
    // let go: a box left up would keep them from every other workstation.
    PendingMessages said;
    const bool changed = [&] {
        const auto ended = [&](bool done, const QString& text, MsgIcon icon = MsgIcon::Information) {
            said.say(text, kMessage, icon);
            return done;
        };
        const LockDateChange hold(s, exchange, lockDate.toDate());
        if (!hold.held()) return ended(false, hold.refusal());
        Transaction tx(s.con3);
        if (const QString inUse = HoldExchangeSettings(s, exchange); !inUse.isEmpty()) return ended(false, inUse);
        if (!hold.stillAsTaken())
            return ended(false, "The Data Lock Date of " + exchange +
                                    " was changed on another workstation meanwhile: nothing changed. Press Change"
                                    " again.");
        const int rows = s.con3.execAffected(
            "UPDATE " + s.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = $2::text", {lockDate, exchange});
        tx.commit();
        if (rows == 0)
            return ended(false, "The exchange has no parameters to hold a Data Lock Date.", MsgIcon::Exclamation);
        return ended(true, "Data Lock Date Changed Successfully");
    }();
    said.show(s.ui());
    return changed;
}

bool ChangePassword(Session& s, const QString& currentPassword, const QString& newPassword,
                    const QString& confirmPassword) {
    if (newPassword != confirmPassword) {
        s.ui().message("Both Password Not Same.");
        return false;
    }
    if (newPassword.isEmpty()) {
        s.ui().message("Enter the New Password.", kValidate, MsgIcon::Exclamation);
        return false;
    }
    // A wrong current password is a failed try of the user's id, as at sign-in: left at an open window, this would
    // otherwise try passwords without end. The wait holds back the right password too.
    // An empty box guesses nothing (an empty password matches no one): it is not counted.
    const PasswordTry tried = tryUserPassword(s, s.LoginUserId, !currentPassword.isEmpty(), [&] {
        // The row is held from the check to the update, so the password checked is the one replaced.
        const std::optional<Row> r = s.con3.firstRow(
            "SELECT PASSWRD FROM " + s.table("USERFILE") + " WHERE USERID = $1::text FOR UPDATE", {s.LoginUserId});
        if (!r || !passwordMatches(r->text("PASSWRD"), currentPassword)) return false;
        s.con3.exec("UPDATE " + s.table("USERFILE") + " SET PASSWRD = $1::text WHERE USERID = $2::text",
                    {hashPassword(newPassword), s.LoginUserId});
        return true;
    });
    if (tried.waited) {
        s.ui().message(tooManyTriesText(tried.waitSeconds), kValidate, MsgIcon::Exclamation);
        return false;
    }
    if (!tried.proved) {
        s.ui().message("The Current Password is not correct.", kValidate, MsgIcon::Exclamation);
        return false;
    }
    s.ui().message("Password Change Successfully.");
    return true;
}

}  // namespace tarvex
