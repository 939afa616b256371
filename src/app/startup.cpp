/*
 * Takes the program from a chosen company to a usable session: connect, bring the settings and log
 * tables up to what the program needs, check the version, then fill the session and the main
 * window. LoginCode drives this and turns exceptions into messages; runStartupChecks does the
 * steps after connecting. s.ErrStepNo is set before each step so that an error message can name
 * the one that failed. The order matters, as later steps read columns and tables that earlier ones
 * add. PrepareCommandSession is the shorter way for a run without the main window.
 */
#include "app/startup.h"

#include "common/date_format.h"
#include "platform/session.h"
#include "app/about_window.h"
#include "app/shell_view.h"
#include "app/sign_in.h"
#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "platform/connection.h"
#include "platform/identifiers.h"
#include "schema/shell_columns.h"
#include "schema/upgrade.h"

#include <stdexcept>

namespace tarvex {

namespace {

constexpr const char* kMainConnection = "tarvex-main";

// A failure of a start-up step, reported with its step number.
struct StartupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes one try with the account that belongs to the attempt number. A refused login leaves as a
// DbError, which LoginCode answers with the next account; the StartupErrors thrown here end the
// start-up instead.
void connect(Session& s, const CompanyListRow& row, int attempt) {
    const DbAccount account = accountForAttempt(s.settings(), attempt);
    s.ErrStepNo = "6";
    s.USER = ownerOf(row);
    s.comdb = row.dataSource;
    // Checked before anything is opened, because the owner's name is later used to build the
    // schema and table names in SQL.
    if (!isPlainIdentifier(s.USER))
        throw StartupError(QString("The schema owner \"%1\" is not a plain name").arg(s.USER).toStdString());
    // The new connection takes the same name, kMainConnection, so the former one is closed first.
    s.con3.close();
    // Role names fold to lower case, as unquoted names do.
    s.con3 = openConnection(row.dataSource, account.user.toLower(), account.password, s.settings(), kMainConnection);
    // Reached only after the login was accepted, so the session keeps the account that worked and
    // not one that was refused.
    s.dbuser = account.user;
    s.setDbPassword(account.password);
    // A database can accept the login and still lack this company. Looking up the schema now gives
    // a clear message in place of a missing-table error in a later step.
    if (!s.con3.firstRow("SELECT 1 FROM pg_namespace WHERE nspname = $1::text", {schemaNameOf(s.USER)}))
        throw StartupError(QString("The company schema %1 was not found").arg(s.USER).toStdString());
}

void createShellLogTables(Session& s) {
    const QString schema = quoteIdentifier(schemaNameOf(s.USER));
    // These statements run at every start-up, so each must cope with a table that already exists.
    // sql is a copy because replace changes the string in place.
    for (QString sql : schema::shellLogTableStatements()) s.con3.exec(sql.replace("{OWNER}", schema));
    // A log of an older schema may lack the day of the deleted bill.
    if (!ColumnExists(s, "CURRENT_STATUS", "TRADEDATE"))
        s.con3.exec("ALTER TABLE " + s.table("CURRENT_STATUS") + " ADD TRADEDATE date");
}

// The gaps are fixed, so an empty part leaves its spaces behind: with ADD1 alone the text ends in
// five spaces.
QString firmAddress(const Row& para) {
    return para.text("ADD1") + "  " + para.text("ADD2") + " " + para.text("ADD3") + "  " + para.text("ADD4");
}

// Firms whose own name is shown without the supplier's label.
bool hidesSupplier(const QString& company) {
    // The prefixes are compared with case. A name that starts with none of them keeps the label.
    return company.startsWith("WEMOL") || company.startsWith("RI123") || company.startsWith("VOV");
}

// ICEX and KOTAK rows start as copies of the MCX settings; an existing row is never touched.
void addExchangeRowFromMcx(Session& s, const QString& exchange) {
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text", {exchange})) return;
    // The column list comes from the database, so columns added to PARA later are copied without a
    // change here. exchange is left out because the new row gets its own value, and row_id because
    // it must stay the new row's own. The catalog holds unquoted names in lower case, hence
    // 'para'.
    const auto columns = s.con3.rows(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = $1::text AND table_name = 'para' "
        "AND column_name NOT IN ('exchange', 'row_id') ORDER BY ordinal_position",
        {schemaNameOf(s.USER)});
    QStringList names;
    for (const Row& c : columns) names << quoteIdentifier(c.text(0));
    // The same list serves the INSERT and the SELECT, so each column is paired with itself.
    // Without an MCX row the SELECT is empty and nothing is added.
    const QString list = names.join(", ");
    // The MCX row entered first is the one copied.
    s.con3.exec("INSERT INTO " + s.table("PARA") + " (EXCHANGE, " + list + ") SELECT $1::text, " + list + " FROM " +
                    s.table("PARA") + " WHERE EXCHANGE = 'MCX' ORDER BY ROW_ID LIMIT 1",
                {exchange});
}

}  // namespace

// An invalid date prints as empty text, so two of them give "F Year :  To ".
QString financialYearPanel(const QDate& from, const QDate& to) {
    return "F Year : " + from.toString(kDateFormat) + " To " + to.toString(kDateFormat);
}

// attempt belongs to the caller and keeps its value between calls: after a success it still names
// the account that worked, and after all were refused it is kAccountAttempts + 1, so a further
// call ends at once. EndProgram and Failed differ in that Failed follows an exception that has
// been shown.
StartupOutcome LoginCode(Session& s, ShellView& view, const CompanyListRow& row, int& attempt) {
    s.ui().setBusy(true);
    s.ErrStepNo = "1";
    try {
        for (;;) {
            // Stands only until connect sets step "6", so it names a failure in choosing the
            // account.
            s.ErrStepNo = QString::number(attempt);
            if (attempt > kAccountAttempts) {
                s.ui().setBusy(false);
                s.ui().message("Unable to Connect!", "Validate", MsgIcon::Information);
                return StartupOutcome::EndProgram;
            }
            try {
                connect(s, row, attempt);
                break;
            } catch (const DbError& e) {
                // Only a refused login moves on to the next account. Anything else, such as a
                // server that cannot be reached, would fail the same way again, so it goes to the
                // outer handler.
                if (!e.isLoginRefused()) throw;
                ++attempt;
            }
        }
        const StartupOutcome outcome = runStartupChecks(s, view);
        s.ui().setBusy(false);
        return outcome;
    } catch (const DbError& e) {
        // The busy state ends before the message, so the user does not face a waiting cursor while
        // it is open.
        s.ui().setBusy(false);
        s.ui().message(e.text() + " AT LINE NO:" + s.ErrStepNo, "Error", MsgIcon::Critical);
    } catch (const std::exception& e) {
        s.ui().setBusy(false);
        s.ui().message(QString::fromStdString(e.what()) + " AT LINE NO:" + s.ErrStepNo, "Error", MsgIcon::Critical);
    }
    return StartupOutcome::Failed;
}

StartupOutcome runStartupChecks(Session& s, ShellView& view) {
    s.ErrStepNo = "7";
    // Added before the version is read below. A new column is null in the existing rows, which
    // COALESCE turns into 0, so such a company passes the check and is then stamped.
    if (!ColumnExists(s, "PARA", "VERSION")) s.con3.exec("ALTER TABLE " + s.table("PARA") + " ADD VERSION numeric(5)");
    // The settings' first row is the one stored first, which a company from an earlier system cannot tell yet. The
    // workstation opening or upgrading it at the same moment may have added it first.
    if (!ColumnExists(s, "PARA", "ROW_ID")) {
        try {
            s.con3.exec(schema::rowIdentityStatement(s.table("PARA")));
        } catch (const DbError&) {
            // If the column exists now, another workstation added it between the check and the
            // statement, and the failure does not matter. Otherwise it is a real one and goes on.
            if (!ColumnExists(s, "PARA", "ROW_ID")) throw;
        }
    }

    s.ErrStepNo = "8";
    createShellLogTables(s);
    view.startNoticeTimer();

    s.ErrStepNo = "9";
    view.clearExchanges();
    // Without a PARA row the block below is skipped, but the notice and the exchange list are
    // still filled before step 27 stops the start-up.
    const auto para = loadFirmValues(s);
    if (para) {
        view.setFirmName(s.CompanyName);
        view.setStatusPanel(1, financialYearPanel(para->date("FINYRFROM"), para->date("FINYRTO")));
        view.setStatusPanel(2, "DB Name : " + shownDataSource(s.comdb));
        view.setFirmAddress(firmAddress(*para));
        view.setSupplierVisible(!hidesSupplier(s.CompanyName));

        s.ErrStepNo = "11";
        s.ErrStepNo = "12";
        const long long version =
            s.con3.scalar(FirstParaRowQuery(s, "COALESCE(VERSION, 0)")).toLongLong();
        // A higher number means a newer program has already stamped this company, so this one must
        // not work on it. An equal or lower number goes on, and a lower one is raised below.
        if (version > kDbVersionRequired) {
            s.ErrStepNo = "13";
            // LoginCode ends the busy state only after this function returns, which is too late
            // for the message here.
            s.ui().setBusy(false);
            s.ui().message("You are Running Old File,plz Update new Version File!", "Validate", MsgIcon::Information);
            s.con3.close();
            return StartupOutcome::EndProgram;
        }
        // IS DISTINCT FROM also picks rows whose VERSION is null, which a plain <> would pass
        // over.
        s.ErrStepNo = "17";
        // Only rows not stamped yet: a voucher being saved holds its exchange's row, and a start-up never waits for it.
        s.con3.exec("UPDATE " + s.table("PARA") + " SET VERSION = $1 WHERE VERSION IS DISTINCT FROM $1",
                    {kDbVersionRequired});
    }

    // Reads CURRENT_STATUS with its TRADEDATE, so it must come after createShellLogTables.
    status(s, view);

    s.ErrStepNo = "26";
    view.addExchanges({"DGCX", "DG", "VTQ", "CME", "BFX", "NDF", "SGX"});

    s.ErrStepNo = "27";
    if (!para) throw StartupError("The company has no exchange settings (PARA has no row)");
    // EXCH is the firm's DEFAULTEXCHANGE, or MCX when that is null.
    s.exchange = para->text("EXCH");
    view.setExchangeText(s.exchange);
    // Needs the ROW_ID column from step 7, because the copy picks the MCX row by it.
    addExchangeRowFromMcx(s, "ICEX");
    addExchangeRowFromMcx(s, "KOTAK");
    s.log1 = true;
    return StartupOutcome::Ready;
}

std::optional<Row> loadFirmValues(Session& s) {
    // Cleared before the read, so nothing of a company opened earlier remains when there is no row
    // or when a date is null; the null dates are skipped below and keep their cleared value.
    s.clearCompany();
    auto para = s.con3.firstRow(FirstParaRowQuery(
        s, "COMPANY, ADD1, ADD2, ADD3, ADD4, FINYRFROM, FINYRTO, COALESCE(DEFAULTEXCHANGE, 'MCX') AS EXCH"));
    if (!para) return para;
    s.CompanyName = para->text("COMPANY");
    s.CompanyAdd1 = para->text("ADD1");
    s.CompanyAdd2 = para->text("ADD2");
    s.CompanyAdd3 = para->text("ADD3");
    s.CompanyAdd4 = para->text("ADD4");
    if (!para->isNull("FINYRFROM")) s.FinYearFrom = para->date("FINYRFROM");
    if (!para->isNull("FINYRTO")) s.FinYearTo = para->date("FINYRTO");
    return para;
}

// Needs an open connection. It loads the firm and sets the user and workstation values that
// acceptSignIn sets after a sign-in, but not LoginUserGrade. A missing PARA row is not reported
// here.
void PrepareCommandSession(Session& s, const QString& userId) {
    loadFirmValues(s);
    s.LoginUserId = userId;
    s.LoginNameUpper = userId.toUpper();
    s.MachineIp = localMachineAddress();
    s.MachineName = localMachineName();
    s.ProgramVersion = programVersionText();
}

QString billDeletionNotice(Session& s) {
    const auto row = s.con3.firstRow("SELECT REMARK, TRADEDATE, USERID, CHNGDATE, CHNGTIME FROM " +
                                     s.table("CURRENT_STATUS") +
                                     " WHERE REMARK LIKE '%BILL' ORDER BY CHNGDATE DESC, CHNGTIME DESC LIMIT 1");
    // No deleted bill gives an empty text, which status passes on to the view like any other.
    if (!row) return {};
    return row->text("REMARK") + " Bill Deleted of: " + row->date("TRADEDATE").toString(kDateFormat) + " by " +
           row->text("USERID") + " on " + row->date("CHNGDATE").toString(kDateFormat) + "(" + row->text("CHNGTIME") +
           ")";
}

void status(Session& s, ShellView& view) { view.setNotice(billDeletionNotice(s)); }

}  // namespace tarvex
