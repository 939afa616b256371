#pragma once

#include "platform/copy_rows.h"
#include "platform/decimal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// libpq's connection and result, seen here only by name: nothing outside src/platform includes libpq.
struct pg_conn;
struct pg_result;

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

// What a column holds, from its type: how Row::value types it and how reports and grids show it.
enum class ValueKind { Text, Bool, Integer, Float, Numeric, Date, Time, Timestamp, TimestampTz, Bytes };

struct Column {
    QString name;  // as the server names it: unquoted names come back folded to lower case
    unsigned int typeOid = 0;
    ValueKind kind = ValueKind::Text;

    bool isNumber() const { return kind == ValueKind::Integer || kind == ValueKind::Float || kind == ValueKind::Numeric; }
};

// The columns of one result (or of one cursor, for all its batches), with their names looked up once.
class Columns {
public:
    Columns() = default;
    explicit Columns(std::vector<Column> columns);

    int count() const { return static_cast<int>(columns_.size()); }
    const Column& at(int index) const { return columns_.at(static_cast<size_t>(index)); }
    const std::vector<Column>& list() const { return columns_; }
    QStringList names() const;
    // The first column of that name, compared without regard to case; -1 when there is none.
    int indexOf(const QString& name) const;

private:
    std::vector<Column> columns_;
    QHash<QString, int> byName_;  // lower-case name to its first column
};

namespace detail {
struct Result;
}

// One row of a result. NULL reads as the empty text, as the original database's empty strings did. Values come
// as the server's text (numbers exact, dates ISO); value() types them by column. A column named that the result
// does not hold is a fault of the calling code and throws std::out_of_range.
class Row {
public:
    Row(std::shared_ptr<const detail::Result> result, int row) : result_(std::move(result)), row_(row) {}

    QString text(const QString& column) const { return text(index(column)); }
    QString text(int index) const;
    // The value's bytes as the server sent them (UTF-8 text; a truth value "t" or "f"), without a copy: valid
    // while a row of the result lives. Empty for NULL.
    QByteArrayView bytes(int index) const;
    bool isNull(const QString& column) const { return isNull(index(column)); }
    bool isNull(int index) const;
    QVariant value(const QString& column) const { return value(index(column)); }
    QVariant value(int index) const;
    // The exact value of a numeric column; NULL (or empty text) is 0. A text that is no number throws DbError.
    Decimal decimal(const QString& column) const { return decimal(index(column)); }
    Decimal decimal(int index) const;
    long long integer(const QString& column) const { return integer(index(column)); }  // 0 for NULL
    long long integer(int index) const;
    QDate date(const QString& column) const { return date(index(column)); }  // invalid for NULL
    QDate date(int index) const;
    QDateTime dateTime(const QString& column) const { return dateTime(index(column)); }
    QDateTime dateTime(int index) const;
    int columnCount() const;
    const Columns& columns() const;

private:
    int index(const QString& column) const;

    std::shared_ptr<const detail::Result> result_;
    int row_ = 0;
};

// Turns a parameter into what the database must see: an empty text is written as NULL.
QVariant bindable(const QVariant& value);

// A typed beginning as a bound LIKE pattern that matches every text beginning so: its percent signs,
// underscores and backslashes match themselves. Used as `LIKE $n::text ESCAPE '\'`.
QString LikePrefix(const QString& typed);

// A list of texts as one bound text[] parameter: each element quoted, so that no value can end it early.
QString TextArrayParameter(const QStringList& items);

// The session's one connection, over libpq. Every statement goes through here with bound parameters only: one
// round trip each (PQexecParams), the values bound by the server, results as exact text. Move-only, so that no
// copy keeps a transaction state of its own. Used only on the thread that opened it.
class Db {
public:
    Db() = default;
    ~Db();
    Db(Db&& other) noexcept;
    Db& operator=(Db&& other) noexcept;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Connects with libpq keywords and values (host, port, dbname, user, password, ...). Throws DbError.
    static Db connect(const std::vector<std::pair<QString, QString>>& parameters);

    bool isOpen() const;
    void close();
    // The value the connection was made with for a libpq keyword ("keepalives_idle"); empty when none.
    QString connectionOption(const QString& keyword) const;

    void exec(const QString& sql, const QVariantList& params = {}) const;
    int execAffected(const QString& sql, const QVariantList& params = {}) const;
    std::vector<Row> rows(const QString& sql, const QVariantList& params = {}) const;
    std::optional<Row> firstRow(const QString& sql, const QVariantList& params = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    QString scalarText(const QString& sql, const QVariantList& params = {}) const;

    // Bulk rows by COPY FROM STDIN (text format) on this connection, inside the caller's transaction, so that a
    // batch that fails half-way is rolled back whole. Each row holds one value per column, converted as bound
    // parameters are (an empty text is NULL). The column names are plain names; the table is the caller's SQL
    // name of it. A refused value is a DbError naming the row ("COPY table, line N").
    void copyIn(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows) const;
    // The same for rows made one at a time, so that a million rows need not be held as values at once: `next`
    // fills the row (cleared before each call) and returns false when there are no more.
    void copyIn(const QString& table, const QStringList& columns, const std::function<bool(QVariantList&)>& next) const;
    // The same for callers that write COPY's text form themselves (appendCopyText, tabs between the values, a
    // line end after each row): `next` appends one or more whole rows and returns false when there are no more.
    void copyInText(const QString& table, const QStringList& columns, const std::function<bool(QByteArray&)>& next) const;
    // The same in COPY's binary form, for the volume paths: `next` writes one or more whole rows (CopyRows) and
    // returns false when there are no more. The columns' types are read from the catalog first.
    void copyInBinary(const QString& table, const QStringList& columns, const std::function<bool(CopyRows&)>& next) const;
    // The same for `count` rows made a piece at a time side by side, `fill(rows, begin, end)` writing rows
    // [begin, end) into rows of the piece's own, and sent in order: the server is never kept waiting while rows
    // are made. `fill` must touch nothing another piece changes; `sending(begin, end)` is told on the calling
    // thread as each piece goes to the server.
    void copyInBinaryPieces(const QString& table, const QStringList& columns, size_t count,
                            const std::function<void(CopyRows&, size_t, size_t)>& fill,
                            const std::function<void(size_t, size_t)>& sending = {}) const;
    // copyInText's rows made the same way: `fill(text, begin, end)` appends the lines of rows [begin, end).
    void copyInTextPieces(const QString& table, const QStringList& columns, size_t count,
                          const std::function<void(QByteArray&, size_t, size_t)>& fill) const;

    // Streams a query's rows to `fn` as the server sends them: one statement (inside the caller's transaction
    // when one is open), no cursor and no fetches, so the server may plan it in parallel, and never the whole
    // result held at once. The connection is busy until the last row: a statement run on it from `fn` throws
    // std::logic_error (a reader that must run statements between its rows reads through a Cursor). When `fn`
    // throws, the statement is stopped (read to its end inside the caller's transaction, which stays usable).
    // The columns are looked up once for the whole result, and are returned even when no row came back.
    Columns forEach(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& fn);

    // The SCRAM verifier of a role's password, made here so that the password itself never reaches the server.
    QString encryptedPassword(const QString& role, const QString& password) const;

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

private:
    friend class Cursor;
    friend class Savepoint;
    static constexpr qsizetype kCopyChunk = 1 << 20;
    void checkCopyColumns(const QString& table, const QStringList& columns) const;
    std::vector<CopyRows::Type> copyTypes(const QString& table, const QStringList& columns) const;
    void sendCopy(const QString& sql, QByteArray& buffer, const std::function<bool()>& more) const;
    // Counts the transactions begun here: a cursor or savepoint knows whether its own transaction is still open.
    unsigned long long transactionSerial() const { return transactionSerial_; }
    // A name for a cursor or savepoint that no other on this connection holds.
    QString uniqueName(const char* prefix) const;
    struct ConnectionCloser {
        void operator()(pg_conn* conn) const;
    };
    pg_conn* connection() const;

    std::unique_ptr<pg_conn, ConnectionCloser> conn_;
    bool streaming_ = false;  // forEach is reading a result: the connection takes no statement
    unsigned long long transactionSerial_ = 0;
    mutable unsigned long long names_ = 0;
};

// COPY's text form of one value: an empty text is NULL, as bound parameters write it; tabs, line ends and
// backslashes escaped.
void appendCopyText(QByteArray& out, const QString& text);

// Throws DbError naming `who` unless a transaction is open on the connection: for code whose writes must commit
// or roll back with its caller's.
void requireTransaction(const Db& db, const QString& who);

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

// A step inside the caller's transaction that must be undone alone: rolled back to its start unless released,
// leaving the transaction usable (also after a failed statement of the step).
class Savepoint {
public:
    explicit Savepoint(Db& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();
    void rollback();

private:
    bool live() const;

    Db& db_;
    QString name_;
    unsigned long long transaction_;
    bool done_ = false;
};

// A server-side cursor over one query inside the caller's open transaction, read in batches as the reader asks.
// It ends with its transaction, or earlier by close().
class Cursor {
public:
    Cursor(Db& db, const QString& select, const QVariantList& params = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // At most `count` more rows; fewer means the cursor has reached the end.
    std::vector<Row> fetch(int count);
    // Known once the first fetch has run, also when it returned no row.
    const Columns& columns() const { return *columns_; }
    void close();

private:
    bool live() const;

    Db& db_;
    QString name_;
    unsigned long long transaction_;
    std::shared_ptr<const Columns> columns_;
    bool closed_ = false;
};

}  // namespace tarvex
