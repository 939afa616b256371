#pragma once

#include "platform/db.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvex {

class Session;

// A table of the company schema as the query builder lists it: the name shown (upper case, as the books name
// their tables) and the catalog's own name, which is what reaches SQL, quoted.
struct QueryTable {
    QString name;
    QString relation;
};

// The company schema's tables, by name, leaving out USERFILE and every name holding "LOG" after at least one
// other character (the audit copies, DIGITAL_LOGFILE); LOGO stays.
std::vector<QueryTable> QueryBuilderTables(Session& s);

enum class TableView { Rows, Columns, Indexes };

// The statement and its bound values that show one table's rows, its columns or its indexed columns.
struct CatalogStatement {
    QString sql;
    QVariantList params;
};
CatalogStatement TableViewStatement(Session& s, const QString& relation, TableView view);

// Why a typed statement is not run.
enum class RunRefusal {
    None,
    TableOrView,        // "Table or View does not Exist": not beginning SELECT/select, or naming USERFILE or _LOG
    MissingExpression,  // "Missing Expression!": no owner named, or SYS./SYSTEM. named
    SecondStatement,    // a ';' followed by more text, outside quotes and comments
};
// The text tests of Run, in their order; every comparison is exact, case included. The owner is the company's
// schema owner (SYSADM in a company made with the default owner).
RunRefusal CheckRunText(const QString& text, const QString& owner);
// True when the text holds a ';' outside quotes and comments with anything but blanks or comments after it.
bool HasSecondStatement(const QString& text);

// How much of a result the grid takes.
struct CursorLimits {
    int batchRows = 200;                         // rows of one fetch, and rows the grid adds as it scrolls
    int maxRows = 100000;                        // rows kept; the rest are left out, and the window says so
    qsizetype maxBatchBytes = 16 * 1024 * 1024;  // a fetch that brings more is refused: the result is too large
    qsizetype maxKeptBytes = 64 * 1024 * 1024;   // text kept for the grid; the rows after it are left out
    int maxCellChars = 1000;                     // a longer cell is shown cut, ending in "..."
};

// Rows of one statement, read through a server-side cursor into a bounded buffer, and the transaction ended
// before the grid shows them: no transaction stays open while the window sits idle. The statement runs in a
// read-only transaction of its own with a statement timeout, under the company's query role (queryRoleOf: it
// reads the company's tables and no stored secret, no other company, and may not end other sessions), and is
// parsed by the server as exactly one prepared statement, so a second statement hidden in the text cannot run.
// Session advisory locks the statement took are released with its transaction. A statement that switches its
// role (set_config, kept from the query role where the server allows) is stopped before its rows are shown.
class CursorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBatchRows = 200;
    static constexpr int kStatementTimeoutMs = 60000;

    explicit CursorModel(Session& s, QObject* parent = nullptr);
    ~CursorModel() override;

    // Reads the result into the buffer; throws DbError with nothing left open (also for a result too large to
    // show, or a statement that changed its role).
    void open(const QString& select, const QVariantList& params = {}, int timeoutMs = kStatementTimeoutMs,
              const CursorLimits& limits = {});
    // Ends the transaction should one still be open; the rows read stay.
    void close();
    bool isOpen() const { return open_; }
    // Rows of the result the buffer had no room for.
    bool rowsLeftOut() const { return leftOut_; }
    int rowsKept() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The grid shows the buffer a batch at a time; no database work.
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // The text of a cell as the grid shows it (dates as dd-mm-yyyy); empty for NULL.
    QString cell(int row, int column) const;
    const QStringList& columnNames() const { return columns_; }

private:
    void readAll(Cursor& cursor, const QString& role);
    void keepColumns(const Columns& columns);

    Session& s_;
    bool open_ = false;
    bool leftOut_ = false;
    CursorLimits limits_;
    qsizetype keptBytes_ = 0;
    int shown_ = 0;
    QStringList columns_;
    std::vector<bool> numberColumns_;  // shown right-aligned
    std::vector<QStringList> rows_;
};

// One saved statement of QUERYTABLE.
struct SavedQuery {
    QString name;
    QString query;
};

// The saved statements whose name begins with the prefix ("%" and "_" match themselves);
// an empty prefix lists every row.
std::vector<SavedQuery> FindSavedQueries(Session& s, const QString& prefix);

// What the query builder keeps while it is open.
struct QueryState {
    QString QueryName;
    bool QuerySaved = false;
    bool QueryNamed = false;
};

// Asks for a name ("Enter Query Name"); nullopt for Cancel.
using AskQueryName = std::function<std::optional<QString>()>;

// Save: asks a name when there is none, asks before replacing another statement of that name, stores the text.
// True when the text was stored. A database refusal is raised (DbError) with nothing stored.
bool SaveQuery(Session& s, QueryState& state, const QString& text, const AskQueryName& askName);

// New: offers to save unsaved text, then forgets the name, whatever the user answered. A save the database
// refused is reported through the error reporter and stops New, so that the text is not lost: false then. On
// true the caller empties the query window.
bool NewQuery(Session& s, QueryState& state, const QString& text, const AskQueryName& askName);

// Open: takes the picker's last choice (what it held when closed without choosing).
QString OpenQuery(QueryState& state, const QString& pickedName, const QString& pickedQuery);

}  // namespace tarvex
