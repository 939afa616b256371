#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvex {

// A failed statement or connection: the server's SQLSTATE (empty when the server sent none) and its text.
class DbError : public std::runtime_error {
public:
    DbError(QString sqlState, QString text);

    const QString& sqlState() const { return sqlState_; }
    const QString& text() const { return text_; }

    bool isConnectionFailure() const;  // server unreachable or connection lost
    bool isLoginRefused() const;       // role or password refused
    bool isMoreThanOneRow() const;     // a single-row subquery returned several rows
    bool isLockNotAvailable() const;   // a lock waited longer than lock_timeout (or NOWAIT found it held)

private:
    QString sqlState_;
    QString text_;
};

// One row of a result. NULL reads as the empty text, as the original database's empty strings did.
class Row {
public:
    explicit Row(QSqlRecord record) : record_(std::move(record)) {}

    QString text(const QString& column) const;
    QString text(int index) const;
    bool isNull(const QString& column) const;
    QVariant value(const QString& column) const;
    // Exact decimal text of a numeric column; "" for NULL.
    QString decimal(const QString& column) const { return text(column); }
    long long integer(const QString& column) const;  // 0 for NULL
    QDate date(const QString& column) const;          // invalid for NULL
    QDateTime dateTime(const QString& column) const;
    int columnCount() const { return record_.count(); }
    const QSqlRecord& record() const { return record_; }

private:
    QSqlRecord record_;
};

// Turns a parameter into what the database must see: an empty text is written as NULL.
QVariant bindable(const QVariant& value);

// The session's one connection. Every statement goes through here with bound parameters only.
class Db {
public:
    Db() = default;
    explicit Db(QString connectionName) : name_(std::move(connectionName)) {}

    bool isOpen() const;
    void close();
    const QString& connectionName() const { return name_; }
    QSqlDatabase handle() const;

    void exec(const QString& sql, const QVariantList& params = {}) const;
    int execAffected(const QString& sql, const QVariantList& params = {}) const;
    std::vector<Row> rows(const QString& sql, const QVariantList& params = {}) const;
    std::optional<Row> firstRow(const QString& sql, const QVariantList& params = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    QString scalarText(const QString& sql, const QVariantList& params = {}) const;

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return transactionDepth_ > 0; }

private:
    QString name_;
    int transactionDepth_ = 0;
};

// One transaction on the session's connection: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db) : db_(db) { db_.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Db& db_;
    bool done_ = false;
};

DbError errorFrom(const class QSqlError& error);

}  // namespace tarvex
