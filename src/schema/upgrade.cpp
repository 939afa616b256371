#include "schema/upgrade.h"

#include "platform/session.h"
#include "common/db_helpers.h"
#include "schema/base_tables.h"
#include "schema/parameters_layout.h"
#include "schema/query_role.h"
#include "schema/read_paths.h"
#include "platform/identifiers.h"

#include <QRegularExpression>

#include <optional>

namespace tarvex::schema {

namespace {

// Splits "NUMBER(15,2) DEFAULT 0" into the type and the default expression.
std::pair<QString, QString> splitDefault(const QString& original) {
    static const QRegularExpression re("^\\s*(.*?)\\s+DEFAULT\\s+(.+?)\\s*$", QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(original);
    if (!m.hasMatch()) return {original.trimmed(), {}};
    return {m.captured(1), m.captured(2)};
}

QString translateDefault(const QString& value) {
    const QString v = value.trimmed();
    if (v.compare("sysdate", Qt::CaseInsensitive) == 0) return "LOCALTIMESTAMP(0)";
    return v;
}

QString translateBareType(const QString& type) {
    static const QRegularExpression re("^\\s*([A-Za-z0-9 ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\))?\\s*$");
    const auto m = re.match(type);
    if (!m.hasMatch()) return type;
    const QString name = m.captured(1).toUpper();
    const QString p = m.captured(2);
    const QString s = m.captured(3);
    if (name == "VARCHAR2" || name == "VARCHAR" || name == "NVARCHAR2") return p.isEmpty() ? "varchar" : "varchar(" + p + ")";
    if (name == "CHAR") return p.isEmpty() ? "char(1)" : "char(" + p + ")";
    if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL") {
        if (p.isEmpty()) return "numeric";
        return s.isEmpty() ? "numeric(" + p + ")" : "numeric(" + p + "," + s + ")";
    }
    if (name == "INTEGER" || name == "INT") return "numeric(38)";
    if (name == "DATE") return "date";
    if (name == "DATETIME" || name == "TIMESTAMP") return "timestamp(0)";
    if (name == "BLOB" || name == "LONG RAW" || name == "RAW") return "bytea";
    if (name == "LONG" || name == "CLOB") return "text";
    return type.trimmed();
}

// The type as the catalog's format_type() writes it, to tell whether a change is still needed.
QString catalogForm(const QString& pgType) {
    QString t = pgType;
    t.replace(QRegularExpression("^varchar"), "character varying");
    t.replace(QRegularExpression("^char\\("), "character(");
    t.replace(QRegularExpression("^timestamp\\(0\\)$"), "timestamp(0) without time zone");
    static const QRegularExpression numericP("^numeric\\((\\d+)\\)$");
    const auto m = numericP.match(t);
    if (m.hasMatch()) t = "numeric(" + m.captured(1) + ",0)";
    return t;
}

// A cast to a shorter text type cuts the stored values without an error, so a text column already wider than a
// step asks for keeps its width (a later step may have widened it on an earlier run); so does one without a width,
// and a blank-padded one of an earlier system wider than the text the step wants.
bool narrowsText(const QString& current, const QString& wanted) {
    static const QRegularExpression width("^(character varying|character)\\((\\d+)\\)$");
    const auto will = width.match(wanted);
    if (!will.hasMatch()) return false;
    if (current == "text" || current == "character varying") return true;
    const auto was = width.match(current);
    return was.hasMatch() && was.captured(2).toInt() > will.captured(2).toInt();
}

// The condition that finds a value of a blank-padded column, without its padding, longer than the text the step
// wants; empty when the column is not blank-padded or the step wants no width. Where no value is longer, the cast
// keeps every character and drops only the padding, which every reader would otherwise get back.
QString paddedTextLostCondition(const QString& column, const QString& current, const QString& wanted) {
    static const QRegularExpression padded("^character\\(\\d+\\)$");
    static const QRegularExpression width("^(?:character varying|character)\\((\\d+)\\)$");
    const auto will = width.match(wanted);
    if (!padded.match(current).hasMatch() || !will.hasMatch()) return {};
    return "length(" + column + "::text) > " + will.captured(1);
}

// A cast to a numeric type rounds a value with more places than the type has, without a word, and refuses the
// whole change for a value with more whole digits, without naming it. The condition that finds a stored value of
// a numeric column the wanted type would not keep as it is; empty when the cast keeps every value the current
// type can hold, or when the column is not a number.
QString numberLostCondition(const QString& column, const QString& current, const QString& wanted) {
    static const QRegularExpression numericType("^numeric(?:\\((\\d+)(?:,(\\d+))?\\))?$");
    static const QStringList otherNumbers{"bigint", "integer", "smallint", "double precision", "real"};
    const auto was = numericType.match(current);
    if (!was.hasMatch() && !otherNumbers.contains(current)) return {};
    const QString value = column + "::numeric";
    if (wanted == "bigint") {
        if (current == "bigint" || current == "integer" || current == "smallint") return {};
        return value + " <> trunc(" + value + ") OR abs(" + value + ") > 9223372036854775807";
    }
    const auto will = numericType.match(wanted);
    if (!will.hasMatch() || will.captured(1).isEmpty()) return {};
    const int places = will.captured(2).toInt();
    const int wholeDigits = will.captured(1).toInt() - places;
    if (was.hasMatch() && !was.captured(1).isEmpty() && was.captured(2).toInt() <= places &&
        was.captured(1).toInt() - was.captured(2).toInt() <= wholeDigits)
        return {};
    const QString rounded = "round(" + value + ", " + QString::number(places) + ")";
    return value + " <> " + rounded + " OR abs(" + rounded + ") >= power(10::numeric, " + QString::number(wholeDigits) +
           ")";
}

}  // namespace

QString columnType(const QString& originalType) {
    const auto [type, def] = splitDefault(originalType);
    const QString translated = translateBareType(type);
    return def.isEmpty() ? translated : translated + " DEFAULT " + translateDefault(def);
}

UpgradeRun::UpgradeRun(Session& session) : session_(session) {}

QString UpgradeRun::table(const QString& name) const { return session_.table(name); }

void UpgradeRun::report(const QString& errorText) {
    const QString text = errorText + " At Line-> " + QString::number(step_);
    errors_ << text;
    ++failed_;
    session_.ui().message(text, "Message", MsgIcon::Information);
}

bool UpgradeRun::exec(const QString& sql, const QVariantList& params) {
    if (groupFailed_) return false;
    QString statement = sql;
    statement.replace("{OWNER}", quoteIdentifier(schemaNameOf(session_.USER)));
    try {
        session_.con3.exec(statement, params);
        ++changes_;
        return true;
    } catch (const DbError& e) {
        report(e.text());
        groupFailed_ = inGroup_;
        return false;
    }
}

void UpgradeRun::together(const std::function<void()>& statements) {
    Db& db = session_.con3;
    if (inGroup_) {
        statements();
        return;
    }
    const int changesBefore = changes_;
    try {
        Transaction tx(db);
        inGroup_ = true;
        groupFailed_ = false;
        struct GroupEnd {
            UpgradeRun& run;
            ~GroupEnd() { run.inGroup_ = false; }
        } end{*this};
        statements();
        if (!groupFailed_) {
            tx.commit();
            return;
        }
    } catch (const DbError& e) {
        report(e.text());
    }
    groupFailed_ = false;
    changes_ = changesBefore;
}

bool UpgradeRun::tableMissing(const QString& t) {
    try {
        return !TableExists(session_, t);
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

bool UpgradeRun::columnMissing(const QString& t, const QString& column) {
    try {
        return !ColumnExists(session_, t, column);
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

bool UpgradeRun::columnPresent(const QString& t, const QString& column) {
    try {
        return ColumnExists(session_, t, column);
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

bool UpgradeRun::columnsMissingTogether(const QString& t, const QStringList& columns) {
    for (const QString& c : columns)
        if (!columnMissing(t, c)) return false;
    return true;
}

bool UpgradeRun::indexMissing(const QString& t, const QString& column) {
    try {
        return !session_.con3
                    .firstRow("SELECT 1 FROM pg_catalog.pg_index i "
                              "JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                              "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY(i.indkey) "
                              "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) "
                              "AND lower(a.attname) = lower($3::text)",
                              {schemaNameOf(session_.USER), t, column})
                    .has_value();
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

bool UpgradeRun::triggerPresent(const QString& trigger) {
    try {
        return TriggerExists(session_, trigger);
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

bool UpgradeRun::constraintMissing(const QString& constraint) {
    try {
        return !session_.con3
                    .firstRow("SELECT 1 FROM pg_catalog.pg_constraint k"
                              " JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace"
                              " WHERE n.nspname = $1::text AND lower(k.conname) = lower($2::text)",
                              {schemaNameOf(session_.USER), constraint})
                    .has_value();
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

bool UpgradeRun::noRows(const QString& t, const QString& condition) {
    try {
        QString sql = "SELECT 1 FROM " + table(t);
        if (!condition.isEmpty()) sql += " WHERE " + condition;
        return !session_.con3.firstRow(sql + " LIMIT 1").has_value();
    } catch (const DbError& e) {
        report(e.text());
        return true;
    }
}

QStringList UpgradeRun::columnsLike(const QString& columnLike, int width, const QString& excludeTableLike) {
    QStringList out;
    try {
        const auto rows = session_.con3.rows(
            "SELECT upper(table_name) AS t, upper(column_name) AS c FROM information_schema.columns "
            "WHERE table_schema = $1::text AND upper(column_name) LIKE upper($2::text) "
            "AND character_maximum_length = $3::int "
            "AND ($4::text IS NULL OR upper(table_name) NOT LIKE upper($4::text)) "
            "AND table_name IN (SELECT table_name FROM information_schema.tables "
            "                   WHERE table_schema = $1::text AND table_type = 'BASE TABLE') "
            "ORDER BY 1, 2",
            {schemaNameOf(session_.USER), columnLike, width, excludeTableLike});
        for (const Row& r : rows) out << r.text("t") + "." + r.text("c");
    } catch (const DbError& e) {
        report(e.text());
    }
    return out;
}

bool UpgradeRun::createTable(const QString& t, const QString& columns) {
    // Each column definition's type is translated; the names stay as written.
    QStringList defs;
    int depth = 0;
    QString current;
    for (const QChar ch : columns) {
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        if (ch == ',' && depth == 0) {
            defs << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.trimmed().isEmpty()) defs << current.trimmed();
    QStringList translated;
    for (const QString& def : defs) {
        const int space = def.indexOf(QRegularExpression("\\s"));
        translated << (space < 0 ? def : def.left(space) + " " + columnType(def.mid(space + 1)));
    }
    return exec("CREATE TABLE " + table(t) + " (" + translated.join(", ") + ")");
}

bool UpgradeRun::copyTableLayout(const QString& t, const QString& source) {
    return exec("CREATE TABLE " + table(t) + " AS SELECT * FROM " + table(source) + " WITH NO DATA");
}

bool UpgradeRun::addColumn(const QString& t, const QString& column, const QString& originalType) {
    return exec("ALTER TABLE " + table(t) + " ADD " + column + " " + columnType(originalType));
}

bool UpgradeRun::addColumnIfMissing(const QString& t, const QString& column, const QString& originalType) {
    return columnMissing(t, column) && addColumn(t, column, originalType);
}

void UpgradeRun::addColumnsIfMissing(std::initializer_list<NewColumn> columns) {
    for (const NewColumn& c : columns) addColumnIfMissing(c.table, c.column, c.type);
}

void UpgradeRun::addColumnsIfMissing(std::initializer_list<NumberedColumn> columns) {
    for (const NumberedColumn& c : columns) {
        setStep(c.step);
        addColumnIfMissing(c.table, c.column, c.type);
    }
}

bool UpgradeRun::modifyColumn(const QString& t, const QString& column, const QString& originalType) {
    const auto [type, def] = splitDefault(originalType);
    const QString pgType = translateBareType(type);
    QString current;
    try {
        current = session_.con3.scalarText(
            "SELECT format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a "
            "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) AND lower(a.attname) = lower($3::text) "
            "AND a.attnum > 0 AND NOT a.attisdropped",
            {schemaNameOf(session_.USER), t, column});
    } catch (const DbError& e) {
        report(e.text());
    }
    bool ok = true;
    bool keep = narrowsText(current, catalogForm(pgType));
    if (const QString lost = paddedTextLostCondition(column, current, catalogForm(pgType)); keep && !lost.isEmpty()) {
        try {
            keep = session_.con3.firstRow("SELECT 1 FROM " + table(t) + " WHERE " + lost + " LIMIT 1").has_value();
        } catch (const DbError& e) {
            report(e.text());
            return false;
        }
    }
    if (current != catalogForm(pgType) && !keep) {
        // A stored number the new type would change is named, and the column keeps its type and every value.
        std::optional<Row> changed;
        if (const QString lost = numberLostCondition(column, current, pgType); !lost.isEmpty()) {
            try {
                changed = session_.con3.firstRow("SELECT " + column + "::text AS v, count(*) OVER () AS n FROM " +
                                                 table(t) + " WHERE " + lost + " LIMIT 1");
            } catch (const DbError& e) {
                report(e.text());
                return false;
            }
        }
        if (changed) {
            report(QString("%1.%2 holds %3 (%4 value%5 in all), which %6 would not keep as it is; the column stays %7")
                       .arg(t.toUpper(), column.toUpper(), changed->text("v"), changed->text("n"),
                            changed->text("n") == "1" ? "" : "s", type.trimmed(), current));
            ok = false;
        } else {
            ok = exec("ALTER TABLE " + table(t) + " ALTER COLUMN " + column + " TYPE " + pgType + " USING CAST(" +
                      column + " AS " + pgType + ")");
        }
    }
    if (!def.isEmpty())
        ok = exec("ALTER TABLE " + table(t) + " ALTER COLUMN " + column + " SET DEFAULT " + translateDefault(def)) && ok;
    return ok;
}

namespace {

// Two upgrades of one company at once would both find a seed row missing and both insert it. The lock is the
// session's, not a transaction's: every statement of the run commits on its own.
class UpgradeLock {
public:
    UpgradeLock(Db& db, const QString& schemaName, WhenUpgrading whenUpgrading)
        : db_(db), key_("tarvex UpdateSchema " + schemaName) {
        if (whenUpgrading == WhenUpgrading::Wait) {
            db_.exec("SELECT pg_advisory_lock(hashtextextended($1::text, 0))", {key_});
            held_ = true;
        } else {
            held_ = db_.scalar("SELECT pg_try_advisory_lock(hashtextextended($1::text, 0))", {key_}).toBool();
        }
    }
    ~UpgradeLock() {
        if (!held_) return;
        try {
            db_.exec("SELECT pg_advisory_unlock(hashtextextended($1::text, 0))", {key_});
        } catch (const DbError&) {
            // A lost connection has released the lock with it.
        }
    }
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;
    bool held() const { return held_; }

private:
    Db& db_;
    QString key_;
    bool held_ = false;
};

// A table another user holds is reported and passed over, not waited on; the session's setting (the firm's, for
// its server or database, or none) comes back however the run ends.
class ShortLockWaits {
public:
    explicit ShortLockWaits(Db& db) : db_(db) { db_.exec("SET lock_timeout = '3s'"); }
    ~ShortLockWaits() {
        try {
            db_.exec("RESET lock_timeout");
        } catch (const DbError&) {
        }
    }
    ShortLockWaits(const ShortLockWaits&) = delete;
    ShortLockWaits& operator=(const ShortLockWaits&) = delete;

private:
    Db& db_;
};

// Tables whose rules take "the row stored last", or whose rows a grid edits, get a row identity also in a company
// made before it existed: every base table that has one in a company made here, before the steps, which order by
// it. The rows already there are numbered in the order they are stored.
void completeRowIdentities(UpgradeRun& run) {
    for (const QString& table : rowIdentityBaseTables()) {
        if (run.tableMissing(table) || !run.columnMissing(table, "ROW_ID")) continue;
        run.exec(rowIdentityStatement(run.table(table)));
    }
}

}  // namespace

QStringList rowIdentityBaseTables() {
    static const QRegularExpression withIdentity("^CREATE TABLE \\{OWNER\\}\\.(\\w+) \\(.* ROW_ID bigint GENERATED ");
    QStringList tables;
    for (const QString& statement : baseTableStatements())
        if (const auto m = withIdentity.match(statement); m.hasMatch()) tables << m.captured(1);
    return tables;
}

QString rowIdentityStatement(const QString& table) {
    return "ALTER TABLE " + table + " ADD ROW_ID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
}

UpgradeResult UpdateSchema(Session& session, WhenUpgrading whenUpgrading) {
    const UpgradeLock lock(session.con3, schemaNameOf(session.USER), whenUpgrading);
    if (!lock.held()) {
        session.ui().message("Start Updation is running for this company on another workstation. "
                             "Run it again when that has finished.",
                             "Message", MsgIcon::Information);
        return {};
    }
    const ShortLockWaits waits(session.con3);
    UpgradeRun run(session);
    completeRowIdentities(run);
    upgradeTradePriceSchemeBankTables(run);
    upgradeRegistrationBillTaskMenuUserTables(run);
    upgradeServiceTaxGuestClientSettings(run);
    upgradeLedgerVoucherBillBranchTables(run);
    upgradePendingClientTaxBankCodeTables(run);
    upgradeWidthSweepsSpanTablesAuditLogs(run);
    upgradeClosingPriceTables(run);
    upgradeBrokerageMasters(run);
    upgradeTradeBook(run);
    upgradeVoucherTables(run);
    upgradeChequeTables(run);
    upgradeLedgerSettings(run);
    upgradeMarginTables(run);
    upgradeContractNoteTables(run);
    completeParametersLayout(run);
    upgradeChargeTables(run);
    addReadPathIndexes(run);
    upgradeQueryRole(run);
    return {true, run.failedStatements()};
}

}  // namespace tarvex::schema
