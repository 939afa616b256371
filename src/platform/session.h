#pragma once

#include "platform/exchange_param_store.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "platform/ui_port.h"

#include <QDate>
#include <QString>

namespace tarvex {

// What the main window and sign-in hold for every other window: the connection, the schema owner, the
// signed-in user and the firm's values. Windows receive it; nothing of it lives in globals.
class Session {
public:
    Session(UiPort& ui, ProtectedSettings settings) : ui_(ui), settings_(std::move(settings)) {}

    UiPort& ui() const { return ui_; }
    const ProtectedSettings& settings() const { return settings_; }
    ProtectedSettings& settings() { return settings_; }

    // A table of the company schema, as it goes into SQL: "schema".TABLE.
    QString table(const QString& name) const;

    // Main window members.
    QString USER;       // schema owner, upper case, checked as a plain identifier
    QString comdb;      // data source as written in DBLIST.DBL
    QString dbuser;     // database account of the connection
    Db con3;            // the one open connection
    bool log1 = false;  // the first start-up has finished
    QString exchange;   // the toolbar's exchange box (Main.Combo1)
    QString BRANCHNAME, subbranchname, USERFLAG;  // branch restriction; nothing sets them

    // The database password stays here: never shown, logged or handed to a report.
    void setDbPassword(const QString& password) { dbpwd_ = password; }
    // Only for handing to libpq (a password file of mode 0600), never for display.
    const QString& dbPassword() const { return dbpwd_; }

    // Sign-in values.
    QString LoginUserId;     // as stored in USERFILE
    QString LoginNameUpper;  // as typed, upper case
    QString LoginUserGrade;  // "00" administrator, "01" ordinary user
    QString MachineIp;
    QString MachineName;

    // The firm's values, read at start-up from the first PARA row.
    QString CompanyName, CompanyAdd1, CompanyAdd2, CompanyAdd3, CompanyAdd4;
    QDate FinYearFrom, FinYearTo;
    QString ProgramVersion;

    // Step in progress of a long procedure, named in its error message.
    QString ErrStepNo;
    // The text FixDateText last accepted.
    QString LastDateText;
    // The lock date VoucherLocked last read.
    QDate VoucherLockDate;
    // The per-exchange values LoadExchangeParams last loaded; they stay until the next load.
    mutable ExchangeParamStore exchangeValues;

    // The last choice made in each picker whose choice outlives it, under the picker's and its member's names:
    // empty until the first choice, changed only by a choice, kept while the program runs.
    struct PickerChoices {
        struct {
            QString v_brcode;
        } BRHELP;
        struct {
            QString V_StateCode, V_StateName;
        } StateHelp;
        struct {
            QString SubBranch;
        } subbranchhelp;
        struct {
            QString V_Code, v_loaction;
        } Warehousehelp;
        struct {
            QString v_ISIN, V_Code;
        } subclienthelp;
        struct {
            QString v_name, v_query;
        } queryhelp;
        struct {
            QString V_Exch, V_symbol;
        } symbolhelp;
        struct {
            QString V_Exch;
            QDate v_expdate;
            QString v_expdate1;  // dd-mm-yyyy; emptied each time the picker closes
            QString v_cont;
        } conthelp;
        struct {
            QString V_Exch, v_instype;
        } inshelp;
        struct {
            QString v_client, v_clname;
        } clienthelp;
        struct {
            QString ACCODE, ACDES;
        } Otherachelp;
        struct {
            QString group;
        } acgrouphelp;
        struct {
            QString clientid, clientname;
        } FrmAccountCodeHelp;
    };
    PickerChoices picks;

    bool isAdministrator() const { return LoginUserGrade == "00"; }

    // Forgets the previous company's values before another is read.
    void clearCompany();

private:
    UiPort& ui_;
    ProtectedSettings settings_;
    QString dbpwd_;
};

}  // namespace tarvex
