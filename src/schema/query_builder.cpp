/*
 * Lists a schema's tables, composes statements that show a table's rows, columns or indexes, runs
 * a SELECT for a grid, and stores queries by name. CheckRunText screens typed text;
 * CursorModel::open does not repeat that test, so the caller makes it first. open runs the
 * statement in a read-only transaction under the query role, readAll copies the rows into memory
 * within the limits, and the transaction ends before a row is shown. The view then uncovers the
 * kept rows batch by batch through fetchMore, without the database. QueryState carries the name
 * and the saved marks from one of the save, new and open functions to the next.
 */
#include "schema/query_builder.h"

#include "common/date_format.h"
#include "platform/session.h"
#include "common/error_reporter.h"
#include "platform/identifiers.h"
#include "schema/query_role.h"

#include <QDate>
#include <QDateTime>

namespace tarvex {

namespace {

// The grid shows dates day first.
QString shownValue(const Row& row, int column) {
    // A value that does not parse as its kind, such as a date of infinity, is shown as the
    // database wrote it.
    const QString v = row.text(column);
    switch (row.columns().at(column).kind) {
        case ValueKind::Date: {
            const QDate d = QDate::fromString(v, Qt::ISODate);
            return d.isValid() ? d.toString(kDateFormat) : v;
        }
        case ValueKind::Timestamp: {
            // The first 19 characters end at the seconds, so a fraction or zone offset is dropped:
            // 2024-03-05 14:07:09.25 shows as 05-03-2024 14:07:09.
            const QDateTime t = QDateTime::fromString(v.left(19), "yyyy-MM-dd HH:mm:ss");
            return t.isValid() ? t.toString("dd-MM-yyyy HH:mm:ss") : v;
        }
        default: return v;
    }
}

// PostgreSQL allows $ inside a name, so in a$b$ the signs belong to the name and do not open a
// dollar quote.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

}  // namespace

// The relation kinds r and p are ordinary and partitioned tables; views are left out.
std::vector<QueryTable> QueryBuilderTables(Session& s) {
    // LIKE '%_LOG%' with "_" as any one character: LOG after at least one other character.
    const std::vector<Row> rows = s.con3.rows(
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1::text AND c.relkind IN ('r', 'p')"
        " AND upper(c.relname) <> 'USERFILE' AND upper(c.relname) NOT LIKE '%_LOG%'"
        " ORDER BY upper(c.relname)",
        {schemaNameOf(s.USER)});
    std::vector<QueryTable> out;
    out.reserve(rows.size());
    // The upper-case name comes first, the stored one second. TableViewStatement compares its
    // relation with the catalog exactly, so it needs the stored spelling.
    for (const Row& r : rows) out.push_back({r.text(0).toUpper(), r.text(0)});
    return out;
}

// Only the Rows view asks the database while composing, and only it writes names into the text,
// quoted, because a table name cannot be a parameter. The other two pass schema and table as
// parameters.
CatalogStatement TableViewStatement(Session& s, const QString& relation, TableView view) {
    const QString schema = schemaNameOf(s.USER);
    switch (view) {
    case TableView::Rows: {
        // The columns the query role may read: a secret's column is left out rather than refusing the table.
        const QString columns = s.con3.scalarText(
            "SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)"
            " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " WHERE n.nspname = $1::text AND c.relname = $2::text AND a.attnum > 0 AND NOT a.attisdropped"
            "   AND has_column_privilege($3::text, c.oid, a.attnum, 'SELECT')",
            {schema, relation, schema::queryRoleOf(s.USER)});
        // With no readable column found the statement falls back to *, and the rights of the role
        // it runs under decide.
        return {"SELECT " + (columns.isEmpty() ? QString("*") : columns) + " FROM " + quoteIdentifier(schema) + "." +
                    quoteIdentifier(relation),
                {}};
    }
    case TableView::Columns:
        return {"SELECT upper(c.table_schema) AS \"OWNER\", upper(c.table_name) AS \"TABLE_NAME\","
                " upper(c.column_name) AS \"COLUMN_NAME\", upper(c.data_type) AS \"DATA_TYPE\","
                " c.character_maximum_length AS \"DATA_LENGTH\", c.numeric_precision AS \"DATA_PRECISION\","
                " c.numeric_scale AS \"DATA_SCALE\","
                " CASE c.is_nullable WHEN 'YES' THEN 'Y' ELSE 'N' END AS \"NULLABLE\","
                " c.ordinal_position AS \"COLUMN_ID\", c.column_default AS \"DATA_DEFAULT\""
                " FROM information_schema.columns c"
                " WHERE c.table_schema = $1::text AND c.table_name = $2::text ORDER BY c.ordinal_position",
                {schema, relation}};
    // One row comes back for each key column; columns an index merely includes are not counted in
    // indnkeyatts. Positions count from 1 but indoption from 0, so the first column reads
    // indoption[0], whose lowest bit marks descending order.
    case TableView::Indexes:
        // An index on an expression names the expression where a plain index names its column.
        return {"SELECT upper(n.nspname) AS \"INDEX_OWNER\", upper(i.relname) AS \"INDEX_NAME\","
                " upper(n.nspname) AS \"TABLE_OWNER\", upper(t.relname) AS \"TABLE_NAME\","
                " upper(pg_catalog.pg_get_indexdef(x.indexrelid, k.pos, true)) AS \"COLUMN_NAME\","
                " k.pos AS \"COLUMN_POSITION\","
                " CASE WHEN (x.indoption[k.pos - 1] & 1) = 1 THEN 'DESC' ELSE 'ASC' END AS \"DESCEND\""
                " FROM pg_catalog.pg_index x"
                " JOIN pg_catalog.pg_class t ON t.oid = x.indrelid"
                " JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid"
                " JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace"
                " CROSS JOIN LATERAL generate_series(1, x.indnkeyatts::int) AS k(pos)"
                " WHERE n.nspname = $1::text AND t.relname = $2::text ORDER BY i.relname, k.pos",
                {schema, relation}};
    }
    return {};
}

// Walks the text once, stepping over comments, quoted text and dollar quotes, and answers true
// when anything but blanks, comments or more semicolons follows a semicolon. "SELECT 1; -- end"
// and "SELECT ';'" give false, "SELECT 1; SELECT 2" gives true.
bool HasSecondStatement(const QString& text) {
    const int n = static_cast<int>(text.size());
    bool afterSemicolon = false;
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        // At the end of the text next is a null character, so the two-character tests below need
        // no bounds check.
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == '-' && next == '-') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            // Block comments nest.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') depth++, i += 2;
                else if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') depth--, i += 2;
                else ++i;
            }
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == ';') {
            afterSemicolon = true;
            ++i;
            continue;
        }
        // Comments, blanks and semicolons were dealt with above, so whatever arrives here belongs
        // to a statement. This test has to stay ahead of the quote handling, since a second
        // statement may begin with a quote.
        if (afterSemicolon) return true;
        if (c == '\'' || c == '"') {
            // E'...' takes backslash escapes; a doubled quote stays inside every kind.
            const bool escapes = c == '\'' && i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e') &&
                                 (i < 2 || !isIdentChar(text[i - 2]));
            ++i;
            while (i < n) {
                // The backslash takes the next character with it, so the string in E'it\'s; x'
                // ends at the last quote and its semicolon is not counted.
                if (escapes && text[i] == '\\') {
                    i += 2;
                    continue;
                }
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps over the closing quote. After an unclosed one i passes n, which simply ends
            // the outer loop.
            ++i;
            continue;
        }
        // A dollar quote opens with $$ or a tag such as $x$, and ends where the same tag comes
        // again. A digit cannot start a tag, so the parameter $1 falls through and is read as
        // ordinary text.
        if (c == '$' && (i == 0 || !isIdentChar(text[i - 1]))) {
            int j = i + 1;
            while (j < n && (text[j].isLetter() || text[j] == '_' || (j > i + 1 && text[j].isDigit()))) ++j;
            if (j < n && text[j] == '$') {
                const QString tag = text.mid(i, j - i + 1);
                const qsizetype end = text.indexOf(tag, j + 1);
                // A body without its closing tag takes up the rest of the text.
                i = end < 0 ? n : static_cast<int>(end + tag.size());
                continue;
            }
        }
        // A word is taken whole, so a $ within it is not met as the start of a quote.
        if (isIdentChar(c)) {
            while (i < n && isIdentChar(text[i])) ++i;
            continue;
        }
        ++i;
    }
    return false;
}

// The tests run in order and the first that fails names the refusal. The opening word must stand
// at the very start, in all capitals or all small letters: "Select" or a leading blank is refused
// as TableOrView.
RunRefusal CheckRunText(const QString& text, const QString& owner) {
    const QString head = text.left(6);
    if ((head != QLatin1String("SELECT") && head != QLatin1String("select")) || text.contains("USERFILE") ||
        text.contains("_LOG"))
        return RunRefusal::TableOrView;
    // The empty owner is tested on its own because contains finds an empty string in any text.
    if (owner.isEmpty() || !text.contains(owner) || text.contains("SYS.") || text.contains("SYSTEM."))
        return RunRefusal::MissingExpression;
    if (HasSecondStatement(text)) return RunRefusal::SecondStatement;
    return RunRefusal::None;
}

CursorModel::CursorModel(Session& s, QObject* parent) : QAbstractTableModel(parent), s_(s) {}

// A destructor must not let an exception out, so a failing rollback is swallowed here. The Session
// has to outlive the model, as close uses its connection.
CursorModel::~CursorModel() {
    try {
        close();
    } catch (const DbError&) {
        // The connection is gone, and the transaction with it.
    }
}

// Replaces the model's earlier result. On failure the transaction is ended, the rows read so far
// are dropped and the first error goes on to the caller.
void CursorModel::open(const QString& select, const QVariantList& params, int timeoutMs, const CursorLimits& limits) {
    close();
    Db& db = s_.con3;
    limits_ = limits;
    // readAll stops at a batch shorter than batchRows; with 0 no batch could be shorter and the
    // reading would not end that way.
    if (limits_.batchRows <= 0) limits_.batchRows = kBatchRows;
    // Tested before the transaction begins and before the old result is cleared, so a refusal here
    // leaves nothing to undo.
    if (!isPlainIdentifier(s_.USER)) throw std::logic_error("schema owner not checked before use");
    const QString role = schema::queryRoleOf(s_.USER);
    beginResetModel();
    columns_.clear();
    numberColumns_.clear();
    rows_.clear();
    keptBytes_ = 0;
    shown_ = 0;
    leftOut_ = false;
    endResetModel();
    db.begin();
    // Set as soon as begin succeeds, so that close rolls back whatever fails from here on.
    open_ = true;
    try {
        db.exec("SET TRANSACTION READ ONLY");
        // SET LOCAL lasts until the transaction ends, so the rollback gives the connection its own
        // timeout and role back. A timeout of 0 would mean no limit in PostgreSQL, hence the
        // default for it.
        db.exec(QString("SET LOCAL statement_timeout = %1").arg(timeoutMs > 0 ? timeoutMs : kStatementTimeoutMs));
        db.exec("SET LOCAL ROLE " + quoteIdentifier(role));
        // The cursor lives only inside this block, so it is destroyed before either call of close
        // rolls its transaction back.
        Cursor cursor(db, select, params);
        readAll(cursor, role);
    } catch (...) {
        try {
            close();
        } catch (const DbError&) {
            // Lost with the connection; the first error is the one to report.
        }
        // Nothing was shown yet (shown_ is still 0), so the rows can go without telling the view
        // of removals.
        beginResetModel();
        rows_.clear();
        endResetModel();
        throw;
    }
    close();
    // Without rows the last index would be -1, which is not a valid range to insert.
    if (!rows_.empty()) {
        beginInsertRows({}, 0, std::min(limits_.batchRows, rowsKept()) - 1);
        shown_ = std::min(limits_.batchRows, rowsKept());
        endInsertRows();
    }
}

void CursorModel::close() {
    if (!open_) return;
    // Cleared before the rollback, so if that throws, a later close or the destructor does not try
    // it again.
    open_ = false;
    // The rollback ends the cursor with its transaction; a session lock the statement took would outlive it.
    s_.con3.rollback();
    s_.con3.exec("SELECT pg_advisory_unlock_all()");
}

// Sets headings and number marks together, so data can look up a column's alignment by its index.
// A column party_code is headed PARTY_CODE, while a quoted "Net Amt" keeps its spelling.
void CursorModel::keepColumns(const Columns& columns) {
    const int fields = columns.count();
    QStringList names;
    for (const QString& name : columns.names())
        // Unquoted names come back folded to lower case; the books know them in upper case.
        names << (name == name.toLower() ? name.toUpper() : name);
    beginResetModel();
    columns_ = names;
    numberColumns_.assign(static_cast<size_t>(fields), false);
    for (int f = 0; f < fields; ++f) numberColumns_[static_cast<size_t>(f)] = columns.at(f).isNumber();
    endResetModel();
}

// Reads batch after batch until a short one or a limit. The role is checked after each fetch and
// before any row of it is kept, so a batch read under another role never reaches rows_.
void CursorModel::readAll(Cursor& cursor, const QString& role) {
    for (;;) {
        const std::vector<Row> batch = cursor.fetch(limits_.batchRows);
        // The statement's rows are its role's: one that switched roles may have read what its own may not.
        if (s_.con3.scalarText("SELECT current_user") != role)
            throw DbError("42501", "The query changed its database role and was stopped.");
        // Done even when the first batch is empty, so a result without rows still has its
        // headings.
        if (columns_.isEmpty() && cursor.columns().count() > 0) keepColumns(cursor.columns());
        const int fields = cursor.columns().count();
        // Counts two bytes for each UTF-16 unit, over the full values before long cells are cut.
        // Too large a batch is an error, whereas reaching the limits on kept rows or bytes below
        // only ends the reading.
        qsizetype batchBytes = 0;
        for (const Row& r : batch)
            for (int f = 0; f < fields; ++f) batchBytes += r.isNull(f) ? 0 : r.text(f).size() * 2;
        if (batchBytes > limits_.maxBatchBytes)
            throw DbError("54000", QString("The result is too large to show: %1 rows hold more than %2 MB. "
                                           "Select fewer columns or shorter values.")
                                       .arg(batch.size())
                                       .arg(limits_.maxBatchBytes / (1024 * 1024)));
        for (const Row& r : batch) {
            // Tested before a row is added, so the row that crosses maxKeptBytes is still kept,
            // and leftOut_ is set only when a further row really exists. A result of exactly
            // maxRows rows does not set it.
            if (rowsKept() >= limits_.maxRows || keptBytes_ >= limits_.maxKeptBytes) {
                leftOut_ = true;
                return;
            }
            QStringList row;
            row.reserve(fields);
            for (int f = 0; f < fields; ++f) {
                QString v = r.isNull(f) ? QString() : shownValue(r, f);
                // The cell keeps maxCellChars characters and the three dots come on top of them.
                if (v.size() > limits_.maxCellChars) v = v.left(limits_.maxCellChars) + "...";
                keptBytes_ += v.size() * 2;
                row << v;
            }
            rows_.push_back(std::move(row));
        }
        // When the row count is a multiple of the batch, one more, empty fetch ends the loop: 200
        // rows in batches of 100 take three fetches.
        if (static_cast<int>(batch.size()) < limits_.batchRows) return;
    }
}

// Gives the rows uncovered so far, not those kept, which is why the view asks canFetchMore. A
// valid parent has no children in a flat table.
int CursorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int CursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Reads the kept rows whether shown yet or not; a place outside them gives an empty text.
QString CursorModel::cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= rows_[row].size()) return {};
    return rows_[row][column];
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() < static_cast<int>(numberColumns_.size()) &&
        numberColumns_[index.column()])
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < columns_.size() ? columns_[section] : QVariant();
    return section + 1;
}

bool CursorModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && shown_ < rowsKept(); }

void CursorModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // With 250 rows kept and batches of 100, open shows rows 0 to 99, and two calls here add 100
    // to 199 and then 200 to 249.
    const int more = std::min(limits_.batchRows, rowsKept() - shown_);
    beginInsertRows({}, shown_, shown_ + more - 1);
    shown_ += more;
    endInsertRows();
}

// An empty prefix lists every saved query. The doubled backslash in the literal reaches SQL as
// one, the character that makes a following % or _ in the pattern stand for itself.
std::vector<SavedQuery> FindSavedQueries(Session& s, const QString& prefix) {
    const QString t = s.table("QUERYTABLE");
    const std::vector<Row> rows =
        prefix.isEmpty() ? s.con3.rows("SELECT NAME, QUERY FROM " + t + " ORDER BY NAME")
                         : s.con3.rows("SELECT NAME, QUERY FROM " + t + " WHERE NAME LIKE $1::text ESCAPE '\\' ORDER BY NAME",
                                       {LikePrefix(prefix)});
    std::vector<SavedQuery> out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.push_back({r.text("NAME"), r.text("QUERY")});
    return out;
}

// Asks for a name only when the state has none; no callback, no answer and an empty answer all end
// in the message and false. Returns true only once the row is written.
bool SaveQuery(Session& s, QueryState& state, const QString& text, const AskQueryName& askName) {
    bool namedNow = false;
    if (state.QueryName.isEmpty()) {
        const std::optional<QString> answer = askName ? askName() : std::nullopt;
        state.QueryName = answer.value_or(QString());
        if (state.QueryName.isEmpty()) {
            s.ui().message("Unable to save Query", "Error", MsgIcon::Information);
            return false;
        }
        namedNow = true;
    }
    const QString t = s.table("QUERYTABLE");
    try {
        const bool found =
            s.con3.firstRow("SELECT 1 FROM " + t + " WHERE NAME = $1::text LIMIT 1", {state.QueryName}).has_value();
        if (!found) {
            s.con3.exec("INSERT INTO " + t + " (NAME, QUERY) VALUES ($1::text, $2::text)", {state.QueryName, text});
        } else {
            // QueryNamed means the query was opened or already saved under this name, so it is
            // replaced without asking. A name just typed that already exists needs the user's
            // consent.
            if (!state.QueryNamed &&
                !s.ui().question("Query: " + state.QueryName + " already exist! Do you want to replace?", "Confirm",
                                 MsgIcon::Question))
                return false;
            s.con3.exec("UPDATE " + t + " SET QUERY = $2::text WHERE NAME = $1::text", {state.QueryName, text});
        }
    } catch (const DbError&) {
        // A name the table refuses (too long) would be refused again: the next Save asks for another.
        if (namedNow) state.QueryName.clear();
        throw;
    }
    state.QueryNamed = true;
    state.QuerySaved = true;
    return true;
}

// Offers to save only a text that is neither empty nor already saved. If the database refuses the
// save, the error is shown and false is returned before the marks are reset.
bool NewQuery(Session& s, QueryState& state, const QString& text, const AskQueryName& askName) {
    if (!state.QuerySaved && !text.isEmpty() &&
        s.ui().question("Do you want to save current query?", "Confirm", MsgIcon::Question)) {
        try {
            SaveQuery(s, state, text, askName);
        } catch (const DbError& e) {
            ShowDbError(s, e);
            return false;
        }
    }
    state.QueryName.clear();
    state.QueryNamed = false;
    state.QuerySaved = false;
    return true;
}

// Returns the picked text for the caller to show. An empty name keeps the state's present one, and
// QuerySaved is cleared in either case, so NewQuery will offer to save the text.
QString OpenQuery(QueryState& state, const QString& pickedName, const QString& pickedQuery) {
    if (!pickedName.isEmpty()) {
        state.QueryName = pickedName;
        state.QueryNamed = true;
    }
    state.QuerySaved = false;
    return pickedQuery;
}

}  // namespace tarvex
