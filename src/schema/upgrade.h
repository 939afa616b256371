#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

namespace tarvex {
class Session;
}

namespace tarvex::schema {

// The column types of the original layouts, translated once for every step: VARCHAR2(n) and VARCHAR(n) to
// varchar(n), CHAR(n) to char(n), NUMBER(p,s) and NUMBER(p) to numeric, NUMBER to numeric, DATE to date,
// DATETIME to timestamp(0), BLOB and LONG RAW to bytea, LONG and CLOB to text. A trailing DEFAULT clause is kept
// with its value ('Y', 0, sysdate becomes LOCALTIMESTAMP(0)).
QString columnType(const QString& originalType);

// A column the upgrade adds when its table lacks it; the type as the layouts write it ("VARCHAR2(1) DEFAULT 'N'").
struct NewColumn {
    const char* table;
    const char* column;
    const char* type;
};
// The same, at a step number of its own, set before the guard.
struct NumberedColumn {
    int step;
    const char* table;
    const char* column;
    const char* type;
};

// One run of the schema upgrade over the connected company. Every statement runs alone in autocommit; an error
// is reported (text, " At Line-> ", the step number; caption "Message") and the run goes on with the next one.
class UpgradeRun {
public:
    explicit UpgradeRun(Session& session);

    Session& session() { return session_; }
    // A table of the company, as it goes into SQL.
    QString table(const QString& name) const;

    // The step number shown in error messages; it stays until the next step sets one.
    void setStep(int step) { step_ = step; }
    int step() const { return step_; }

    // Guards. A guard whose catalog query fails is reported and counts as holding.
    bool tableMissing(const QString& table);
    bool columnMissing(const QString& table, const QString& column);
    bool columnPresent(const QString& table, const QString& column);
    bool columnsMissingTogether(const QString& table, const QStringList& columns);
    bool indexMissing(const QString& table, const QString& column);  // no index of the table covers the column
    bool triggerPresent(const QString& trigger);
    bool constraintMissing(const QString& constraint);  // of the company's schema, by name in any case
    bool noRows(const QString& table, const QString& condition = {});  // condition: SQL after WHERE, no user data
    // Columns of the company's tables whose names match a LIKE pattern and whose character width is `width`:
    // "TABLE.COLUMN" pairs, upper case. Tables whose name matches excludeTableLike are left out.
    QStringList columnsLike(const QString& columnLike, int width, const QString& excludeTableLike = {});

    // Statements. Each names the company's tables with {OWNER}. They report their own errors and return
    // true when the statement ran.
    bool exec(const QString& sql, const QVariantList& params = {});
    bool createTable(const QString& table, const QString& columns);  // "A VARCHAR2(10), B NUMBER(5)"
    bool copyTableLayout(const QString& table, const QString& source);  // an empty copy of source's columns
    bool addColumn(const QString& table, const QString& column, const QString& originalType);
    // "Column missing" and its ALTER TABLE ... ADD: true when the column was added here.
    bool addColumnIfMissing(const QString& table, const QString& column, const QString& originalType);
    // Each column in the order listed.
    void addColumnsIfMissing(std::initializer_list<NewColumn> columns);
    void addColumnsIfMissing(std::initializer_list<NumberedColumn> columns);
    // Changes a column's type or width; skipped when the catalog already shows that type, and never narrows a
    // text column (that would cut its values). Waits only a short while for a table another connection holds,
    // then reports it and goes on.
    bool modifyColumn(const QString& table, const QString& column, const QString& originalType);

    // Statements that stand or fall together (a table and its one row, a column and its fill), where the step's
    // guard is what the first one makes: committed one by one, a run stopped between them would leave a step no
    // later run finishes. One transaction; a failing statement is reported, the rest skipped, and the step undone
    // for the next run to do whole.
    void together(const std::function<void()>& statements);

    // Reports an error of the step in progress.
    void report(const QString& errorText);

    const QStringList& errors() const { return errors_; }
    int failedStatements() const { return failed_; }
    int changes() const { return changes_; }

private:
    Session& session_;
    int step_ = 0;
    QStringList errors_;
    int failed_ = 0;
    int changes_ = 0;
    bool inGroup_ = false;
    bool groupFailed_ = false;
};

struct UpgradeResult {
    bool ran = false;  // false: another connection was upgrading the company, and the user was told
    int failedStatements = 0;
};

// What a run does when another connection is upgrading the company: the menu's run tells the user and stops
// (its screen would otherwise hang behind the other workstation's error boxes); company creation, with nobody at
// the screen, waits for it.
enum class WhenUpgrading { TellAndStop, Wait };

// The whole upgrade, in its fixed order, under the company's upgrade lock: a session advisory lock keyed by the
// schema, held on the session's connection for the whole run and released at its end, however it ends.
UpgradeResult UpdateSchema(Session& session, WhenUpgrading whenUpgrading = WhenUpgrading::TellAndStop);

// The base tables that carry ROW_ID in a company made here; a company made before lacks it, and the upgrade adds it
// first of all. ROW_ID added to a table (schema-qualified), its rows numbered in the order they are stored.
QStringList rowIdentityBaseTables();
QString rowIdentityStatement(const QString& table);

// The six groups of steps, in the order UpdateSchema runs them.
void upgradeTradePriceSchemeBankTables(UpgradeRun& run);
void upgradeRegistrationBillTaskMenuUserTables(UpgradeRun& run);
void upgradeServiceTaxGuestClientSettings(UpgradeRun& run);
void upgradeLedgerVoucherBillBranchTables(UpgradeRun& run);
void upgradePendingClientTaxBankCodeTables(UpgradeRun& run);
void upgradeWidthSweepsSpanTablesAuditLogs(UpgradeRun& run);
void upgradeChargeTables(UpgradeRun& run);
// The closing-price tables' keys and widths, after the groups above have made them.
void upgradeClosingPriceTables(UpgradeRun& run);
void upgradeBrokerageMasters(UpgradeRun& run);
// The trade book's serial rules and value factors, after the groups above.
void upgradeTradeBook(UpgradeRun& run);
// The voucher log's width and the users' voucher posting right.
void upgradeVoucherTables(UpgradeRun& run);
// The cheque register's key, the cheque and advice scratch tables and their settings.
void upgradeChequeTables(UpgradeRun& run);
// The financial ledger's company settings.
void upgradeLedgerSettings(UpgradeRun& run);
// The MCX margin percentages' table and its contract key.
void upgradeMarginTables(UpgradeRun& run);
// The contract note counter and the register's key of one note a client-day.
void upgradeContractNoteTables(UpgradeRun& run);

}  // namespace tarvex::schema
