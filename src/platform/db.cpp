#include "platform/db.h"

#include "platform/c_locale.h"
#include "platform/identifiers.h"
#include "platform/ordered_work.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include <poll.h>

namespace tarvex {

namespace detail {

// One result from the server, shared by the rows read from it.
struct Result {
    Result(PGresult* r, std::shared_ptr<const Columns> c) : result(r), columns(std::move(c)) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* result;
    std::shared_ptr<const Columns> columns;
};

}  // namespace detail

namespace {

// Type oids of pg_catalog.pg_type.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimeOid = 1083;
constexpr Oid kTimestampOid = 1114;
constexpr Oid kTimestampTzOid = 1184;
constexpr Oid kNumericOid = 1700;

ValueKind kindOf(Oid type) {
    switch (type) {
        case kBoolOid: return ValueKind::Bool;
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid: return ValueKind::Integer;
        case kFloat4Oid:
        case kFloat8Oid: return ValueKind::Float;
        case kNumericOid: return ValueKind::Numeric;
        case kDateOid: return ValueKind::Date;
        case kTimeOid: return ValueKind::Time;
        case kTimestampOid: return ValueKind::Timestamp;
        case kTimestampTzOid: return ValueKind::TimestampTz;
        case kByteaOid: return ValueKind::Bytes;
        default: return ValueKind::Text;
    }
}

QMetaType metaTypeOf(const Column& c) {
    switch (c.kind) {
        case ValueKind::Bool: return QMetaType(QMetaType::Bool);
        case ValueKind::Integer: return QMetaType(c.typeOid == kInt8Oid || c.typeOid == kOidOid ? QMetaType::LongLong : QMetaType::Int);
        case ValueKind::Float: return QMetaType(QMetaType::Double);
        case ValueKind::Date: return QMetaType(QMetaType::QDate);
        case ValueKind::Time: return QMetaType(QMetaType::QTime);
        case ValueKind::Timestamp:
        case ValueKind::TimestampTz: return QMetaType(QMetaType::QDateTime);
        case ValueKind::Bytes: return QMetaType(QMetaType::QByteArray);
        case ValueKind::Numeric:  // exact text, never a double
        case ValueKind::Text: break;
    }
    return QMetaType(QMetaType::QString);
}

std::shared_ptr<const Columns> columnsOf(const PGresult* r) {
    std::vector<Column> columns;
    const int count = PQnfields(r);
    columns.reserve(static_cast<size_t>(count));
    for (int f = 0; f < count; ++f) {
        const Oid type = PQftype(r, f);
        columns.push_back({QString::fromUtf8(PQfname(r, f)), type, kindOf(type)});
    }
    return std::make_shared<const Columns>(std::move(columns));
}

// "2024-04-01 10:20:30.123456+05:30" as the server writes it, to what QDateTime reads: a T between date and time,
// milliseconds at most, and an offset of hours and minutes. A timestamp without zone is the server's wall time, read
// as the workstation's local time; one in an hour the workstation's clocks skip has none and is held in UTC, which
// keeps the wall time (the server's clock need not skip it).
QDateTime parseTimestamp(QString text, bool withZone) {
    if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
    QString zone;
    if (withZone) {
        static const QRegularExpression offset("([+-]\\d\\d)(:?\\d\\d)?(:\\d\\d)?$");
        const QRegularExpressionMatch m = offset.match(text);
        if (m.hasMatch() && m.capturedStart() > 18) {
            QString minutes = m.captured(2);
            if (minutes.startsWith(':')) minutes.remove(0, 1);
            zone = m.captured(1) + ":" + (minutes.isEmpty() ? QString("00") : minutes);
            text.truncate(m.capturedStart());
        }
    }
    const qsizetype dot = text.indexOf('.');
    if (dot > 0) text.truncate(std::min<qsizetype>(text.size(), dot + 4));
    const QDateTime t = QDateTime::fromString(text + zone, Qt::ISODateWithMs);
    if (withZone) return t.toLocalTime();
    return t.isValid() ? t : QDateTime::fromString(text + "Z", Qt::ISODateWithMs);
}

// The text a value reaches the database as, or nullopt for NULL. Dates and times are ISO; a timestamp goes without
// zone, in the workstation's local time, or as it stands when held in UTC (a wall time read back, see parseTimestamp).
std::optional<QByteArray> sqlText(const QVariant& given) {
    const QVariant v = bindable(given);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    switch (v.typeId()) {
        case QMetaType::QString: return v.toString().toUtf8();
        case QMetaType::Bool: return QByteArray(v.toBool() ? "true" : "false");
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isnan(d)) return QByteArray("NaN");
            if (std::isinf(d)) return QByteArray(d > 0 ? "Infinity" : "-Infinity");
            return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        }
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid()) return std::nullopt;
            return d.toString(Qt::ISODate).toLatin1();
        }
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            if (!t.isValid()) return std::nullopt;
            return (t.timeSpec() == Qt::UTC ? t : t.toLocalTime()).toString("yyyy-MM-ddTHH:mm:ss.zzz").toLatin1();
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            if (!t.isValid()) return std::nullopt;
            return t.toString("HH:mm:ss.zzz").toLatin1();
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            if (b.isNull()) return std::nullopt;
            return "\\x" + b.toHex();
        }
        default: return v.toString().toUtf8();
    }
}

// The parameters of one statement as libpq takes them. Byte arrays go in binary as bytea; everything else as
// text, its type inferred by the server from the statement.
struct BoundParams {
    explicit BoundParams(const QVariantList& params) {
        const size_t n = static_cast<size_t>(params.size());
        storage.reserve(n);
        values.reserve(n);
        lengths.reserve(n);
        formats.reserve(n);
        types.reserve(n);
        for (const QVariant& p : params) {
            if (p.typeId() == QMetaType::QByteArray && !p.toByteArray().isNull()) {
                storage.push_back(p.toByteArray());
                formats.push_back(1);
                types.push_back(kByteaOid);
                typed = true;
            } else {
                std::optional<QByteArray> text = sqlText(p);
                formats.push_back(0);
                types.push_back(0);
                if (!text) {
                    storage.emplace_back();
                    values.push_back(nullptr);
                    lengths.push_back(0);
                    continue;
                }
                storage.push_back(std::move(*text));
            }
            values.push_back(storage.back().constData());
            lengths.push_back(static_cast<int>(storage.back().size()));
        }
    }
    int count() const { return static_cast<int>(values.size()); }

    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    bool typed = false;
};

QString withoutSeverity(const QString& message, const char* severity) {
    QString text = message.trimmed();
    const QString prefix = severity ? QString::fromUtf8(severity) + ":" : QString();
    if (!prefix.isEmpty() && text.startsWith(prefix)) text = text.mid(prefix.size()).trimmed();
    return text;
}

DbError errorOf(const PGresult* r, PGconn* conn) {
    QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
    const QString text = withoutSeverity(message, r ? PQresultErrorField(r, PG_DIAG_SEVERITY) : nullptr);
    // An error libpq makes itself (the server went away) carries no state.
    if (state.isEmpty() && PQstatus(conn) == CONNECTION_BAD) state = "08006";
    return DbError(state, text.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : text);
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using OwnedResult = std::unique_ptr<PGresult, ResultDeleter>;

// One statement, one round trip: parsed, bound and run by the server, results as text.
OwnedResult run(PGconn* conn, const QString& sql, const QVariantList& params, ExecStatusType expected = PGRES_TUPLES_OK) {
    const BoundParams bound(params);
    const QByteArray text = sql.toUtf8();
    OwnedResult r(PQexecParams(conn, text.constData(), bound.count(), bound.typed ? bound.types.data() : nullptr,
                               bound.values.data(), bound.lengths.data(), bound.formats.data(), 0));
    if (!r) throw errorOf(nullptr, conn);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status == expected || (expected == PGRES_TUPLES_OK && status == PGRES_COMMAND_OK)) return r;
    throw errorOf(r.get(), conn);
}

std::shared_ptr<const detail::Result> shared(OwnedResult r, std::shared_ptr<const Columns> columns = {}) {
    if (!columns) columns = columnsOf(r.get());
    return std::make_shared<const detail::Result>(r.release(), std::move(columns));
}

std::vector<Row> rowsOf(const std::shared_ptr<const detail::Result>& result) {
    const int count = PQntuples(result->result);
    std::vector<Row> out;
    out.reserve(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) out.emplace_back(result, t);
    return out;
}

void dropNotice(void*, const char*) {}

// COPY text format: backslash, tab, newline and carriage return escaped; NULL as \N. Runs without a special
// character go in whole: a day's import is millions of values.
void appendCopyEscaped(QByteArray& out, const char* p, const char* end) {
    const char* run = p;
    for (; p < end; ++p) {
        const char* escaped;
        switch (*p) {
            case '\\': escaped = "\\\\"; break;
            case '\t': escaped = "\\t"; break;
            case '\n': escaped = "\\n"; break;
            case '\r': escaped = "\\r"; break;
            default: continue;
        }
        out.append(run, p - run);
        out.append(escaped, 2);
        run = p + 1;
    }
    out.append(run, end - run);
}

void appendCopyValue(QByteArray& out, const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        if (!d.isValid()) {
            out.append("\\N", 2);
            return;
        }
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
        if (n == 10) {
            out.append(text, n);
            return;
        }
    }
    const std::optional<QByteArray> text = sqlText(value);
    if (!text) {
        out.append("\\N", 2);
        return;
    }
    appendCopyEscaped(out, text->constData(), text->constData() + text->size());
}

}  // namespace

DbError::DbError(QString sqlState, QString text)
    : std::runtime_error(text.toStdString()), sqlState_(std::move(sqlState)), text_(std::move(text)) {}

bool DbError::isConnectionFailure() const {
    if (sqlState_.startsWith("08") || sqlState_ == "57P01" || sqlState_ == "57P03") return true;
    if (!sqlState_.isEmpty()) return false;
    // A failed connect that no server answered carries no SQLSTATE; libpq's texts are fixed (in the C locale). A
    // server that refused the account is running.
    if (isLoginRefused()) return false;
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

Columns::Columns(std::vector<Column> columns) : columns_(std::move(columns)) {
    for (int i = count() - 1; i >= 0; --i) byName_.insert(columns_[static_cast<size_t>(i)].name.toLower(), i);
}

QStringList Columns::names() const {
    QStringList out;
    for (const Column& c : columns_) out << c.name;
    return out;
}

int Columns::indexOf(const QString& name) const {
    // Callers name columns in capitals row after row: an ASCII name is folded on the stack, without a new string.
    constexpr qsizetype kShortName = 64;
    if (name.size() > kShortName) return byName_.value(name.toLower(), -1);
    char16_t lower[kShortName];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80) return byName_.value(name.toLower(), -1);
        lower[i] = c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
    }
    return byName_.value(QString::fromRawData(reinterpret_cast<const QChar*>(lower), name.size()), -1);
}

int Row::index(const QString& column) const {
    const int i = result_->columns->indexOf(column);
    if (i < 0) throw std::out_of_range("the result has no column " + column.toStdString());
    return i;
}

int Row::columnCount() const { return result_->columns->count(); }

const Columns& Row::columns() const { return *result_->columns; }

bool Row::isNull(int index) const { return PQgetisnull(result_->result, row_, index) != 0; }

QString Row::text(int index) const {
    if (isNull(index)) return {};
    // Read as the typed value's text (a truth value as "true"), everything else as the server wrote it.
    if (result_->columns->at(index).kind == ValueKind::Bool) return value(index).toString();
    return QString::fromUtf8(PQgetvalue(result_->result, row_, index), PQgetlength(result_->result, row_, index));
}

QByteArrayView Row::bytes(int index) const {
    if (isNull(index)) return {};
    return QByteArrayView(PQgetvalue(result_->result, row_, index), PQgetlength(result_->result, row_, index));
}

QVariant Row::value(int index) const {
    const Column& c = result_->columns->at(index);
    if (isNull(index)) return QVariant(metaTypeOf(c));
    const char* raw = PQgetvalue(result_->result, row_, index);
    QString t = QString::fromUtf8(raw, PQgetlength(result_->result, row_, index));
    switch (c.kind) {
        case ValueKind::Bool: return QVariant(t == "t");
        case ValueKind::Integer:
            if (c.typeOid == kInt8Oid || c.typeOid == kOidOid) return QVariant(t.toLongLong());
            return QVariant(t.toInt());
        case ValueKind::Float: return QVariant(t.toDouble());
        case ValueKind::Date: return QVariant(QDate::fromString(t, Qt::ISODate));
        case ValueKind::Time: return QVariant(QTime::fromString(t.left(12), Qt::ISODateWithMs));
        case ValueKind::Timestamp: return QVariant(parseTimestamp(t, false));
        case ValueKind::TimestampTz: return QVariant(parseTimestamp(t, true));
        case ValueKind::Bytes: {
            size_t length = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &length);
            if (!bytes) throw std::bad_alloc();
            const QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
            PQfreemem(bytes);
            return QVariant(out);
        }
        case ValueKind::Numeric:
        case ValueKind::Text: break;
    }
    return QVariant(std::move(t));
}

Decimal Row::decimal(int i) const {
    // A number's text is ASCII, so its bytes parse as the server sent them.
    if (result_->columns->at(i).kind != ValueKind::Bool) {
        const QByteArrayView raw = bytes(i);
        if (raw.isEmpty()) return {};
        if (const auto d = Decimal::parse(raw)) return *d;
    }
    const QString t = text(i);
    if (t.isEmpty()) return {};
    const auto d = Decimal::parse(t);
    // invalid_text_representation, as the server names a text it cannot read as a number
    if (!d) throw DbError("22P02", "The column " + result_->columns->at(i).name + " holds no number: \"" + t + "\"");
    return *d;
}

long long Row::integer(int index) const {
    if (isNull(index)) return 0;
    // A whole number's bytes as the server sent them; anything else through the text.
    const QByteArrayView raw = bytes(index);
    long long whole = 0;
    if (const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), whole);
        error == std::errc() && end == raw.data() + raw.size())
        return whole;
    const QString s = text(index);
    bool ok = false;
    const long long n = s.toLongLong(&ok);
    if (ok) return n;
    return static_cast<long long>(s.toDouble());
}

QDate Row::date(int index) const {
    if (isNull(index)) return {};
    // The server's ISO date read from its bytes, without a text between; anything else through the value.
    const QByteArrayView b = bytes(index);
    if (result_->columns->at(index).kind == ValueKind::Date && b.size() == 10 && b[4] == '-' && b[7] == '-') {
        const auto digits = [&b](int from, int count) {
            int value = 0;
            for (int i = from; i < from + count; ++i) {
                if (b[i] < '0' || b[i] > '9') return -1;
                value = value * 10 + (b[i] - '0');
            }
            return value;
        };
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year >= 0 && month >= 0 && day >= 0) return QDate(year, month, day);
    }
    return value(index).toDate();
}

QDateTime Row::dateTime(int index) const {
    if (isNull(index)) return {};
    return value(index).toDateTime();
}

QString LikePrefix(const QString& typed) {
    QString pattern;
    pattern.reserve(typed.size() + 1);
    for (const QChar c : typed) {
        if (c == '\\' || c == '%' || c == '_') pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

QString TextArrayParameter(const QStringList& items) {
    QStringList quoted;
    quoted.reserve(items.size());
    for (QString item : items) {
        item.replace('\\', "\\\\").replace('"', "\\\"");
        quoted << '"' + item + '"';
    }
    return '{' + quoted.join(',') + '}';
}

QVariant bindable(const QVariant& value) {
    if (!value.isValid()) return QVariant(QMetaType(QMetaType::QString));
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return value;
}

void Db::ConnectionCloser::operator()(pg_conn* conn) const { PQfinish(conn); }

Db::~Db() = default;
Db::Db(Db&& other) noexcept = default;
Db& Db::operator=(Db&& other) noexcept = default;

namespace {

// A failed connect's verbose message: the SQLSTATE of the last server tried when it answered (empty when it did not)
// and the message as libpq words it by default, the codes and source locations left out. Each server tried has
// its part, begun in libpq's own words.
std::pair<QString, QString> serverRefusal(const QString& verbose) {
    static const QRegularExpression code(R"((\S+:  )([0-9A-Z]{5}): )");
    static const QRegularExpression location(R"(\n?LOCATION:  [^\n]*)");
    const qsizetype lastServer = verbose.lastIndexOf(QLatin1String("connection to server "));
    const QRegularExpressionMatch refusal = code.match(verbose, std::max<qsizetype>(lastServer, 0));
    const QString sqlState = refusal.hasMatch() ? refusal.captured(2) : QString();
    QString text = verbose;
    text.replace(code, "\\1").remove(location);
    return {sqlState, text.trimmed()};
}

// When a connect given connect_timeout gives up waiting: libpq's seconds, at least 2; none for 0 or none given.
// `readable` is false for a value that is no whole number, which libpq's own connect refuses by name.
std::optional<std::chrono::steady_clock::time_point> connectDeadline(
    const std::vector<std::pair<QString, QString>>& parameters, bool& readable) {
    std::optional<int> seconds;
    readable = true;
    for (const auto& [key, value] : parameters)
        if (key == "connect_timeout") seconds = value.trimmed().toInt(&readable);
    if (!readable || !seconds || *seconds <= 0) return std::nullopt;
    return std::chrono::steady_clock::now() + std::chrono::seconds(std::max(*seconds, 2));
}

// Waits until the connection's socket is ready for what the last poll asked; false when the deadline passed first.
bool waitForSocket(PGconn* conn, PostgresPollingStatusType polled,
                   const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    pollfd fd{PQsocket(conn), static_cast<short>(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (fd.fd < 0) return true;  // the next poll reports the failure
    for (;;) {
        int wait = -1;
        if (deadline) {
            using std::chrono::milliseconds;
            const auto left = std::chrono::duration_cast<milliseconds>(*deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
        }
        const int ready = ::poll(&fd, 1, wait);
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // the next poll reports the socket's error
    }
}

}  // namespace

Db Db::connect(const std::vector<std::pair<QString, QString>>& parameters) {
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    for (const auto& [key, value] : parameters) {
        keys.push_back(key.toUtf8());
        values.push_back(value.toUtf8());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    std::vector<const char*> keyPointers;
    std::vector<const char*> valuePointers;
    for (size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);

    Db db;
    {
        // libpq's own words (no server reached) follow the workstation's language unless it speaks in the C locale.
        const CLocaleOnThisThread english;
        db.conn_.reset(PQconnectStartParams(keyPointers.data(), valuePointers.data(), 0));
        if (!db.conn_) throw DbError("08001", "Out of memory connecting to the server");
        PGconn* conn = db.conn_.get();
        // A server words its refusal in its own language; verbose, the refusal carries its SQLSTATE. Verbosity is
        // set on a started connection only, before any answer is read.
        if (PQstatus(conn) != CONNECTION_BAD) {
            PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
            bool timeoutReadable = true;
            const std::optional<std::chrono::steady_clock::time_point> deadline =
                connectDeadline(parameters, timeoutReadable);
            PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
            if (!timeoutReadable) PQreset(conn);  // libpq's own connect names the bad value
            while (timeoutReadable && polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
                if (!waitForSocket(conn, polled, deadline)) {
                    // No answer in time: libpq's own connect from the start, every host with its timeout.
                    PQreset(conn);
                    break;
                }
                polled = PQconnectPoll(conn);
            }
        }
        if (PQstatus(conn) != CONNECTION_OK) {
            const auto [sqlState, text] = serverRefusal(QString::fromUtf8(PQerrorMessage(conn)));
            throw DbError(sqlState, text);
        }
        PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    }
    // The server's notices (a table already dropped, a name cut short) are for nobody here.
    PQsetNoticeProcessor(db.conn_.get(), dropNotice, nullptr);
    return db;
}

pg_conn* Db::connection() const {
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) throw DbError("08003", "No connection to the server");
    if (streaming_) throw std::logic_error("a statement was run on a connection while forEach was reading a result");
    return conn_.get();
}

bool Db::isOpen() const { return conn_ && PQstatus(conn_.get()) == CONNECTION_OK; }

void Db::close() { conn_.reset(); }

QString Db::connectionOption(const QString& keyword) const {
    if (!conn_) return {};
    PQconninfoOption* options = PQconninfo(conn_.get());
    if (!options) return {};
    QString value;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (keyword == QLatin1String(o->keyword) && o->val) value = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return value;
}

void Db::exec(const QString& sql, const QVariantList& params) const { run(connection(), sql, params); }

int Db::execAffected(const QString& sql, const QVariantList& params) const {
    const OwnedResult r = run(connection(), sql, params);
    return QByteArray(PQcmdTuples(r.get())).toInt();
}

std::vector<Row> Db::rows(const QString& sql, const QVariantList& params) const {
    return rowsOf(shared(run(connection(), sql, params)));
}

std::optional<Row> Db::firstRow(const QString& sql, const QVariantList& params) const {
    const auto result = shared(run(connection(), sql, params));
    if (PQntuples(result->result) == 0) return std::nullopt;
    return Row(result, 0);
}

QVariant Db::scalar(const QString& sql, const QVariantList& params) const {
    const std::optional<Row> row = firstRow(sql, params);
    if (!row || row->columnCount() == 0) return {};
    return row->value(0);
}

QString Db::scalarText(const QString& sql, const QVariantList& params) const {
    const std::optional<Row> row = firstRow(sql, params);
    if (!row || row->columnCount() == 0) return {};
    return row->text(0);
}

void Db::copyIn(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows) const {
    size_t next = 0;
    copyIn(table, columns, [&](QVariantList& row) {
        if (next == rows.size()) return false;
        row = rows[next++];
        return true;
    });
}

void Db::copyIn(const QString& table, const QStringList& columns,
                const std::function<bool(QVariantList&)>& next) const {
    QVariantList row;
    row.reserve(columns.size());
    size_t count = 0;
    copyInText(table, columns, [&](QByteArray& buffer) {
        row.clear();
        if (!next(row)) return false;
        ++count;
        if (row.size() != columns.size())
            throw std::invalid_argument("COPY into " + table.toStdString() + ": row " + std::to_string(count) +
                                        " holds " + std::to_string(row.size()) + " values for " +
                                        std::to_string(columns.size()) + " columns");
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0) buffer.append('\t');
            appendCopyValue(buffer, row[c]);
        }
        buffer.append('\n');
        return true;
    });
}

void Db::copyInText(const QString& table, const QStringList& columns,
                    const std::function<bool(QByteArray&)>& next) const {
    requireTransaction(*this, "COPY into " + table);
    checkCopyColumns(table, columns);
    QByteArray buffer;
    buffer.reserve(kCopyChunk + 64 * 1024);
    if (!next(buffer)) return;
    sendCopy("COPY " + table + " (" + columns.join(", ") + ") FROM STDIN", buffer, [&] { return next(buffer); });
}

namespace {

// The binary COPY's signature, flags and header extension length; and the field count that ends its rows.
constexpr char kBinaryCopyHeader[] = "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0";
constexpr char kBinaryCopyTrailer[] = "\377\377";

QString binaryCopyStatement(const QString& table, const QStringList& columns) {
    return "COPY " + table + " (" + columns.join(", ") + ") FROM STDIN WITH (FORMAT binary)";
}

// A COPY's rows made a piece at a time side by side, handed to the server's buffer in order.
class CopyPieces {
public:
    static constexpr size_t kRowsPerPiece = 4000;
    static constexpr size_t kPiecesAhead = 32;  // a few megabytes made ahead of the server

    CopyPieces(size_t count, std::function<QByteArray(size_t, size_t)> make)
        : count_(count), pieces_(count, kRowsPerPiece, std::move(make), kPiecesAhead) {}

    // Appends the next piece behind what the buffer holds, telling `sending` its rows; false when none is left.
    bool appendNext(QByteArray& buffer, const std::function<void(size_t, size_t)>& sending) {
        QByteArray piece;
        if (!pieces_.next(piece)) return false;
        const size_t end = std::min(count_, sent_ + kRowsPerPiece);
        if (sending) sending(sent_, end);
        sent_ = end;
        if (buffer.isEmpty())
            buffer.swap(piece);
        else
            buffer.append(piece);
        return true;
    }

private:
    size_t count_;
    size_t sent_ = 0;
    OrderedWork<QByteArray> pieces_;
};

}  // namespace

void Db::copyInBinary(const QString& table, const QStringList& columns,
                      const std::function<bool(CopyRows&)>& next) const {
    requireTransaction(*this, "COPY into " + table);
    checkCopyColumns(table, columns);
    CopyRows rows(table, copyTypes(table, columns));
    rows.buffer().append(kBinaryCopyHeader, sizeof kBinaryCopyHeader - 1);
    bool ended = false;
    const auto more = [&] {
        if (ended) return false;
        if (next(rows)) return true;
        rows.finishedRows();
        rows.buffer().append(kBinaryCopyTrailer, sizeof kBinaryCopyTrailer - 1);
        ended = true;
        return true;
    };
    if (!more() || rows.finishedRows() == 0) return;
    sendCopy(binaryCopyStatement(table, columns), rows.buffer(), more);
}

void Db::copyInBinaryPieces(const QString& table, const QStringList& columns, size_t count,
                            const std::function<void(CopyRows&, size_t, size_t)>& fill,
                            const std::function<void(size_t, size_t)>& sending) const {
    requireTransaction(*this, "COPY into " + table);
    checkCopyColumns(table, columns);
    if (count == 0) return;
    const std::vector<CopyRows::Type> types = copyTypes(table, columns);
    CopyPieces pieces(count, [&](size_t begin, size_t end) {
        CopyRows rows(table, types);
        fill(rows, begin, end);
        if (rows.finishedRows() != static_cast<long long>(end - begin))
            throw std::invalid_argument("COPY into " + table.toStdString() + ": a piece did not make its rows");
        return std::move(rows.buffer());
    });
    QByteArray buffer(kBinaryCopyHeader, sizeof kBinaryCopyHeader - 1);
    bool ended = false;
    sendCopy(binaryCopyStatement(table, columns), buffer, [&] {
        if (ended) return false;
        if (!pieces.appendNext(buffer, sending)) {
            buffer.append(kBinaryCopyTrailer, sizeof kBinaryCopyTrailer - 1);
            ended = true;
        }
        return true;
    });
}

void Db::copyInTextPieces(const QString& table, const QStringList& columns, size_t count,
                          const std::function<void(QByteArray&, size_t, size_t)>& fill) const {
    if (count == 0) return;
    CopyPieces pieces(count, [&](size_t begin, size_t end) {
        QByteArray text;
        fill(text, begin, end);
        return text;
    });
    copyInText(table, columns, [&](QByteArray& buffer) { return pieces.appendNext(buffer, {}); });
}

void Db::checkCopyColumns(const QString& table, const QStringList& columns) const {
    if (columns.isEmpty()) throw std::invalid_argument("COPY into " + table.toStdString() + " names no column");
    for (const QString& c : columns)
        if (!isPlainIdentifier(c)) throw std::invalid_argument("not a plain column name: " + c.toStdString());
}

std::vector<CopyRows::Type> Db::copyTypes(const QString& table, const QStringList& columns) const {
    QHash<QString, unsigned int> typeOf;
    for (const Row& r : rows("SELECT attname::text, atttypid::int FROM pg_attribute"
                             " WHERE attrelid = $1::regclass AND attnum > 0 AND NOT attisdropped",
                             {table}))
        typeOf.insert(r.text(0), r.value(1).toUInt());
    std::vector<CopyRows::Type> types;
    for (const QString& c : columns) {
        const auto it = typeOf.constFind(c.toLower());
        if (it == typeOf.constEnd())
            throw std::invalid_argument("COPY into " + table.toStdString() + ": no column " + c.toStdString());
        switch (*it) {
            case 25: case 1042: case 1043: types.push_back(CopyRows::Type::Text); break;
            case 1700: types.push_back(CopyRows::Type::Numeric); break;
            case 21: types.push_back(CopyRows::Type::Int2); break;
            case 23: types.push_back(CopyRows::Type::Int4); break;
            case 20: types.push_back(CopyRows::Type::Int8); break;
            case 1082: types.push_back(CopyRows::Type::Date); break;
            default:
                throw std::invalid_argument("COPY into " + table.toStdString() + ": column " + c.toStdString() +
                                            " has a type written only as text");
        }
    }
    return types;
}

// Sends what `more` appends to the buffer, a chunk at a time, as one COPY; the server's refusal is thrown.
void Db::sendCopy(const QString& sql, QByteArray& buffer, const std::function<bool()>& more) const {
    PGconn* conn = connection();
    run(conn, sql, {}, PGRES_COPY_IN);
    bool sent = true;
    try {
        bool going = true;
        while (going) {
            while (going && buffer.size() < kCopyChunk) going = more();
            if (buffer.isEmpty()) break;
            sent = PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size())) == 1;
            if (!sent) break;
            buffer.clear();
        }
    } catch (...) {
        // The server must leave the COPY before the connection takes another statement.
        PQputCopyEnd(conn, "the rows could not be read");
        while (PGresult* r = PQgetResult(conn)) PQclear(r);
        throw;
    }
    if (sent) sent = PQputCopyEnd(conn, nullptr) == 1;
    std::optional<DbError> failure;
    while (PGresult* r = PQgetResult(conn)) {
        if (!failure && PQresultStatus(r) != PGRES_COMMAND_OK) failure = errorOf(r, conn);
        PQclear(r);
    }
    if (failure) throw *failure;
    if (!sent) throw errorOf(nullptr, conn);
}

void appendCopyText(QByteArray& out, const QString& text) {
    if (text.isEmpty()) {
        out.append("\\N", 2);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    appendCopyEscaped(out, bytes.constData(), bytes.constData() + bytes.size());
}

namespace {

// Stops the statement whose result is being read: cancelled when nothing else depends on it, else read to its
// end, since a cancelled statement would fail the caller's transaction.
void abandonResult(PGconn* conn, bool inCallersTransaction) {
    if (!inCallersTransaction) {
        if (PGcancel* cancel = PQgetCancel(conn)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
    }
    while (PGresult* r = PQgetResult(conn)) PQclear(r);
}

}  // namespace

Columns Db::forEach(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& fn) {
    PGconn* conn = connection();
    const bool inCallersTransaction = inTransaction();
    const BoundParams bound(params);
    const QByteArray text = sql.toUtf8();
    if (!PQsendQueryParams(conn, text.constData(), bound.count(), bound.typed ? bound.types.data() : nullptr,
                           bound.values.data(), bound.lengths.data(), bound.formats.data(), 0))
        throw errorOf(nullptr, conn);
    // Rows handed on one by one as they arrive: called at once after sending, this cannot fail.
    PQsetSingleRowMode(conn);
    struct Streaming {
        explicit Streaming(bool& flag) : flag_(flag) { flag_ = true; }
        ~Streaming() { flag_ = false; }
        bool& flag_;
    } streaming(streaming_);
    std::shared_ptr<const Columns> columns;
    std::optional<DbError> failure;
    try {
        while (PGresult* raw = PQgetResult(conn)) {
            OwnedResult r(raw);
            switch (PQresultStatus(raw)) {
            case PGRES_SINGLE_TUPLE: {
                const std::shared_ptr<const detail::Result> result = shared(std::move(r), columns);
                if (!columns) columns = result->columns;
                fn(Row(result, 0));
                break;
            }
            case PGRES_TUPLES_OK:  // the end of the rows, which names the columns when no row came
                if (!columns) columns = columnsOf(raw);
                break;
            case PGRES_COMMAND_OK: break;
            default:
                if (!failure) failure = errorOf(raw, conn);
            }
        }
    } catch (...) {
        abandonResult(conn, inCallersTransaction);
        throw;
    }
    if (failure) throw *failure;
    return columns ? *columns : Columns();
}

QString Db::encryptedPassword(const QString& role, const QString& password) const {
    PGconn* conn = connection();
    char* verifier =
        PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!verifier) throw errorOf(nullptr, conn);
    const QString out = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return out;
}

bool Db::inTransaction() const {
    if (!isOpen()) return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn_.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

QString Db::uniqueName(const char* prefix) const { return QString::fromLatin1(prefix) + QString::number(++names_); }

void Db::begin() {
    if (inTransaction()) throw DbError("25001", "A transaction is already open on this connection");
    exec("BEGIN");
    ++transactionSerial_;
}

void Db::commit() {
    const OwnedResult r = run(connection(), "COMMIT", {});
    // The server answers the COMMIT of a transaction in which a statement failed by rolling it back.
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw DbError("25P02", "The transaction was rolled back: a statement in it had failed");
}

void Db::rollback() {
    if (isOpen() && PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) exec("ROLLBACK");
}

void requireTransaction(const Db& db, const QString& who) {
    if (!db.inTransaction()) throw DbError("25P01", who + " runs only inside its caller's transaction");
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
    done_ = true;
    db_.commit();
}

Savepoint::Savepoint(Db& db) : db_(db), transaction_(db.transactionSerial()) {
    requireTransaction(db_, "A savepoint");
    name_ = db_.uniqueName("tarvex_savepoint_");
    db_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
    if (done_ || !live()) return;
    try {
        rollback();
    } catch (const DbError&) {
        // The transaction is gone with the connection; nothing is left to undo.
    }
}

bool Savepoint::live() const { return db_.inTransaction() && db_.transactionSerial() == transaction_; }

void Savepoint::release() {
    done_ = true;
    db_.exec("RELEASE SAVEPOINT " + name_);
}

void Savepoint::rollback() {
    done_ = true;
    db_.exec("ROLLBACK TO SAVEPOINT " + name_);
    db_.exec("RELEASE SAVEPOINT " + name_);
}

Cursor::Cursor(Db& db, const QString& select, const QVariantList& params)
    : db_(db), transaction_(db.transactionSerial()), columns_(std::make_shared<const Columns>()) {
    requireTransaction(db_, "A cursor");
    name_ = db_.uniqueName("tarvex_cursor_");
    db_.exec("DECLARE " + name_ + " NO SCROLL CURSOR FOR " + select, params);
}

Cursor::~Cursor() {
    try {
        close();
    } catch (const DbError&) {
        // Gone with its transaction or the connection.
    }
}

bool Cursor::live() const {
    return !closed_ && db_.isOpen() && PQtransactionStatus(db_.connection()) == PQTRANS_INTRANS &&
           db_.transactionSerial() == transaction_;
}

std::vector<Row> Cursor::fetch(int count) {
    if (closed_) throw DbError("34000", "The cursor is closed");
    OwnedResult r = run(db_.connection(), QString("FETCH FORWARD %1 FROM %2").arg(count).arg(name_), {});
    const bool first = columns_->count() == 0;
    std::shared_ptr<const detail::Result> result = shared(std::move(r), first ? nullptr : columns_);
    if (first) columns_ = result->columns;
    return rowsOf(result);
}

void Cursor::close() {
    if (live()) db_.exec("CLOSE " + name_);
    closed_ = true;
}

}  // namespace tarvex
