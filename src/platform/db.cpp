#include "platform/db.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace tarvex {

DbError::DbError(QString sqlState, QString text)
    : std::runtime_error(text.toStdString()), sqlState_(std::move(sqlState)), text_(std::move(text)) {}

bool DbError::isConnectionFailure() const {
    if (sqlState_.startsWith("08") || sqlState_ == "57P01" || sqlState_ == "57P03") return true;
    if (!sqlState_.isEmpty()) return false;
    // libpq reports a failed connect without a SQLSTATE; its texts are fixed.
    return text_.contains("could not connect", Qt::CaseInsensitive) ||
           text_.contains("connection to server", Qt::CaseInsensitive) ||
           text_.contains("server closed the connection", Qt::CaseInsensitive) ||
           text_.contains("no connection to the server", Qt::CaseInsensitive);
}

bool DbError::isLoginRefused() const {
    if (sqlState_ == "28P01" || sqlState_ == "28000") return true;
    if (!sqlState_.isEmpty()) return false;
    return text_.contains("password authentication failed", Qt::CaseInsensitive) ||
           (text_.contains("role \"", Qt::CaseInsensitive) && text_.contains("does not exist")) ||
           text_.contains("no pg_hba.conf entry", Qt::CaseInsensitive) ||
           text_.contains("no password supplied", Qt::CaseInsensitive);
}

bool DbError::isMoreThanOneRow() const { return sqlState_ == "21000"; }

bool DbError::isLockNotAvailable() const { return sqlState_ == "55P03"; }

DbError errorFrom(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    // The driver appends the SQLSTATE on a line of its own; the state is kept apart.
    static const QRegularExpression trailingState("\\s*\\(([0-9A-Z]{5})\\)$");
    text.remove(trailingState);
    // ... and the server's severity in front, which the message box does not need.
    static const QRegularExpression severity("^(ERROR|FATAL|PANIC):\\s+");
    text.remove(severity);
    return DbError(error.nativeErrorCode(), text.trimmed());
}

QString Row::text(const QString& column) const {
    const QVariant v = record_.value(column);
    return v.isNull() ? QString() : v.toString();
}

QString Row::text(int index) const {
    const QVariant v = record_.value(index);
    return v.isNull() ? QString() : v.toString();
}

bool Row::isNull(const QString& column) const { return record_.isNull(column); }

QVariant Row::value(const QString& column) const { return record_.value(column); }

long long Row::integer(const QString& column) const {
    const QVariant v = record_.value(column);
    if (v.isNull()) return 0;
    const QString s = v.toString();
    bool ok = false;
    const long long n = s.toLongLong(&ok);
    if (ok) return n;
    return static_cast<long long>(s.toDouble());
}

QDate Row::date(const QString& column) const {
    const QVariant v = record_.value(column);
    if (v.isNull()) return {};
    return v.toDate();
}

QDateTime Row::dateTime(const QString& column) const {
    const QVariant v = record_.value(column);
    if (v.isNull()) return {};
    return v.toDateTime();
}

QVariant bindable(const QVariant& value) {
    if (!value.isValid()) return QVariant(QMetaType(QMetaType::QString));
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return value;
}

namespace {

QSqlQuery run(const QString& connection, const QString& sql, const QVariantList& params) {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen()) throw DbError("08003", "No connection to the server");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The driver prepares through SQL PREPARE, which takes no DDL: a statement without parameters runs as it is.
    if (params.isEmpty()) {
        if (!q.exec(sql)) throw errorFrom(q.lastError());
        return q;
    }
    if (!q.prepare(sql)) throw errorFrom(q.lastError());
    for (const QVariant& p : params) q.addBindValue(bindable(p));
    if (!q.exec()) throw errorFrom(q.lastError());
    return q;
}

}  // namespace

bool Db::isOpen() const {
    return !name_.isEmpty() && QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void Db::close() {
    if (name_.isEmpty() || !QSqlDatabase::contains(name_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    transactionDepth_ = 0;
}

QSqlDatabase Db::handle() const { return QSqlDatabase::database(name_, false); }

void Db::exec(const QString& sql, const QVariantList& params) const { run(name_, sql, params); }

int Db::execAffected(const QString& sql, const QVariantList& params) const {
    return run(name_, sql, params).numRowsAffected();
}

std::vector<Row> Db::rows(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = run(name_, sql, params);
    std::vector<Row> out;
    while (q.next()) out.emplace_back(q.record());
    return out;
}

std::optional<Row> Db::firstRow(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = run(name_, sql, params);
    if (!q.next()) return std::nullopt;
    return Row(q.record());
}

QVariant Db::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = run(name_, sql, params);
    if (!q.next()) return {};
    return q.value(0);
}

QString Db::scalarText(const QString& sql, const QVariantList& params) const {
    const QVariant v = scalar(sql, params);
    return v.isNull() ? QString() : v.toString();
}

void Db::begin() {
    if (transactionDepth_ > 0) throw DbError("25001", "A transaction is already open on this connection");
    exec("BEGIN");
    transactionDepth_ = 1;
}

void Db::commit() {
    exec("COMMIT");
    transactionDepth_ = 0;
}

void Db::rollback() {
    transactionDepth_ = 0;
    if (isOpen()) exec("ROLLBACK");
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.rollback();
    } catch (const DbError&) {
        // The connection is gone; the server has dropped the transaction with it.
    }
}

void Transaction::commit() {
    db_.commit();
    done_ = true;
}

}  // namespace tarvex
