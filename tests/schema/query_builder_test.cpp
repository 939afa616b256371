/*
 * Tests a query tool for PostgreSQL from the check of the typed text up to the window, with
 * GoogleTest and, beyond the text check, a real database. CheckRunText is called on plain strings;
 * CursorModel is opened on a TestCompany's session to see which rows it buffers, what the server
 * refuses and that no transaction stays open; TableViewStatement supplies SQL that goes through
 * the same model. The window tests trigger querybld's actions, then look at the grid's model, the
 * rows stored in QUERYTABLE and what ui() recorded. Answers to prompts and questions have to be
 * set before the action that raises them, because trigger() runs its slots before it returns.
 */
#include "schema/query_builder.h"
#include "schema/query_builder_window.h"
#include "support/grid_text.h"
#include "support/test_company.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::sortedGridColumn;
using test::TestCompany;

struct TextCase {
    const char* text;
    RunRefusal expected;
};

// The start of the text is matched as it stands: SELECT and select pass, while Select, a leading
// blank and a leading newline get TableOrView. Barred names are looked for in the whole text, so
// USERFILE inside a comment is refused too, yet LOGO passes although it contains LOG. The owner is
// matched by case, hence the refusal of sysadm.PARTYMST.
TEST(QueryBuilderText, RunTestsInTheirOrder) {
    // The quoting cases follow PostgreSQL's own rules. In the $q$ text the inner $$ is plain
    // content, so the string ends only at the second $q$. Block comments nest, so the third ';' in
    // the comment case still belongs to the outer comment. A doubled quote, as in 'it''s; DELETE',
    // does not end the string.
    const TextCase cases[] = {
        {"SELECT * FROM SYSADM.PARTYMST", RunRefusal::None},
        {"select * from SYSADM.PARTYMST", RunRefusal::None},
        {" SELECT * FROM SYSADM.PARTYMST", RunRefusal::TableOrView},
        {"\nSELECT * FROM SYSADM.PARTYMST", RunRefusal::TableOrView},
        {"Select * FROM SYSADM.PARTYMST", RunRefusal::TableOrView},
        {"WITH x AS (SELECT 1) SELECT * FROM SYSADM.PARA", RunRefusal::TableOrView},
        {"SELECT * FROM SYSADM.USERFILE", RunRefusal::TableOrView},
        {"SELECT * FROM SYSADM.PARA -- USERFILE", RunRefusal::TableOrView},
        {"SELECT 'SYSADM.VOUFILE_LOG' FROM SYSADM.PARA", RunRefusal::TableOrView},
        {"SELECT * FROM SYSADM.DIGITAL_LOGFILE", RunRefusal::TableOrView},
        {"SELECT * FROM PARTYMST", RunRefusal::MissingExpression},
        {"SELECT * FROM sysadm.PARTYMST", RunRefusal::MissingExpression},
        {"SELECT * FROM SYSADM.PARA, SYS.DUAL", RunRefusal::MissingExpression},
        {"SELECT * FROM SYSADM.PARA, SYSTEM.REPCAT$_PARAM_FILE", RunRefusal::MissingExpression},
        {"SELECT * FROM SYSADM.LOGO", RunRefusal::None},
        // Only a second statement is refused: a closing ';', or one inside quotes or comments, is not.
        {"SELECT * FROM SYSADM.PARA;", RunRefusal::None},
        {"SELECT * FROM SYSADM.PARA;  \n ;", RunRefusal::None},
        {"SELECT * FROM SYSADM.PARA; -- done\n", RunRefusal::None},
        {"SELECT * FROM SYSADM.PARA WHERE COMPANY = 'A;B'", RunRefusal::None},
        {"SELECT * FROM SYSADM.PARA WHERE COMPANY = 'it''s; DELETE'", RunRefusal::None},
        {"SELECT \"A;B\" FROM SYSADM.PARA", RunRefusal::None},
        {"SELECT $$;DELETE$$ FROM SYSADM.PARA", RunRefusal::None},
        {"SELECT $q$ ; $$ ; $q$ FROM SYSADM.PARA", RunRefusal::None},
        {"SELECT 1 /* ; /* ; */ ; */ FROM SYSADM.PARA", RunRefusal::None},
        {"SELECT * FROM SYSADM.PARA; DELETE FROM SYSADM.PARA", RunRefusal::SecondStatement},
        {"SELECT * FROM SYSADM.PARA;COMMIT", RunRefusal::SecondStatement},
        {"SELECT E'\\';' FROM SYSADM.PARA; DELETE FROM SYSADM.PARA", RunRefusal::SecondStatement},
        {"SELECT 'x' FROM SYSADM.PARA; /* c */ UPDATE SYSADM.PARA SET COMPANY = 'y'", RunRefusal::SecondStatement},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CheckRunText(c.text, "SYSADM"), c.expected) << c.text;
    // The test is for the company's own owner.
    EXPECT_EQ(CheckRunText("SELECT * FROM TESTCO.PARA", "TESTCO"), RunRefusal::None);
    // This text passes when the owner is SYSADM, so the refusal comes from the owner argument and
    // not from the statement.
    EXPECT_EQ(CheckRunText("SELECT * FROM SYSADM.PARA", "TESTCO"), RunRefusal::MissingExpression);
}

// The table's rows as "a|b" texts, in the order of the grid.
QStringList gridRows(const CursorModel& m) {
    QStringList out;
    // rowCount() covers only the rows already handed to the view, so rows still waiting for
    // fetchMore() are missing from the result. The callers here compare results small enough for
    // one batch.
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        // The cells are display texts: a NULL comes out as an empty text and a date as
        // day-month-year.
        for (int col = 0; col < m.columnCount(); ++col) cells << m.cell(r, col);
        out << cells.join('|');
    }
    return out;
}

void addAccount(TestCompany& c, const QString& code, const QString& name) {
    // Code and name travel as parameters, so quotes in them need no escaping. A table name cannot
    // be a parameter in SQL and has to be joined into the text.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $2::text)",
                {code, name});
}

// Counts in the table itself and not through a CursorModel, so it shows what was really written or
// removed.
int accountCount(TestCompany& c) { return c.db().scalar("SELECT count(*) FROM " + c.table("PARTYMST")).toInt(); }

// Changes the batch size alone; the other limits keep their defaults, which callers may then lower
// one by one.
CursorLimits batchesOf(int rows) {
    CursorLimits limits;
    limits.batchRows = rows;
    return limits;
}

// The rows are buffered while open() runs, which is why the transaction can be over before the
// grid asks for its second batch. After that fetchMore() only raises the visible count: 200, then
// 400, then 450.
TEST(QueryBuilderCursor, ReadsIntoABoundedBufferAndEndsItsTransactionAtOnce) {
    TestCompany c;
    CursorModel m(c.session());
    m.open("SELECT n AS \"No\", DATE '2024-04-01' + n AS day, NULL::text AS empty FROM generate_series(1, 450) n",
           {}, CursorModel::kStatementTimeoutMs, batchesOf(200));
    EXPECT_FALSE(c.db().inTransaction()) << "no transaction waits on the grid while the window sits idle";
    EXPECT_FALSE(m.isOpen());
    // PostgreSQL folds the unquoted names day and empty to lower case and the model shows them in
    // capitals, while the quoted mixed-case "No" keeps its spelling.
    EXPECT_EQ(m.columnNames(), (QStringList{"No", "DAY", "EMPTY"}));
    EXPECT_EQ(m.rowCount(), 200) << "the grid takes the rows a batch at a time";
    // The series starts at 1, so the first row holds 1 April plus one day.
    EXPECT_EQ(m.cell(0, 1), "02-04-2024") << "dates as the books write them";
    EXPECT_EQ(m.cell(0, 2), "");
    EXPECT_TRUE(m.canFetchMore());
    m.fetchMore();
    EXPECT_EQ(m.rowCount(), 400);
    m.fetchMore();
    // The last batch is a short one: 450 - 400 leaves 50 rows, after which canFetchMore() must
    // turn false.
    EXPECT_EQ(m.rowCount(), 450);
    EXPECT_EQ(m.cell(449, 0), "450");
    EXPECT_FALSE(m.canFetchMore());
    EXPECT_FALSE(m.rowsLeftOut());

    // A result longer than the buffer keeps its first rows and says so; the connection is free for a write.
    CursorLimits few = batchesOf(100);
    // 250 is no multiple of the batch size of 100, so the limit falls inside the third batch and
    // exactly 50 of its rows may be kept.
    few.maxRows = 250;
    few.maxCellChars = 5;
    CursorModel cut(c.session());
    cut.open("SELECT n, repeat('x', 20) AS long FROM generate_series(1, 1000) n", {},
             CursorModel::kStatementTimeoutMs, few);
    // rowsKept() counts the whole buffer, unlike rowCount(), which grows as the view fetches.
    EXPECT_EQ(cut.rowsKept(), 250);
    EXPECT_TRUE(cut.rowsLeftOut());
    // The first 5 of 20 characters are kept and three dots are added, so the shown text is longer
    // than maxCellChars.
    EXPECT_EQ(cut.cell(0, 1), "xxxxx...") << "a long cell is shown cut";
    EXPECT_FALSE(c.db().inTransaction());
    addAccount(c, "A1", "After the cursor");
    EXPECT_EQ(accountCount(c), 1);
}

TEST(QueryBuilderCursor, AHugeBatchIsRefusedAndASessionLockGoesWithTheQuery) {
    TestCompany c;
    CursorLimits small = batchesOf(10);
    // Ten rows of 2000 characters fit into a single batch and make 20000 bytes, twice this limit.
    small.maxBatchBytes = 10000;
    CursorModel m(c.session());
    try {
        m.open("SELECT repeat('x', 2000) FROM generate_series(1, 10)", {}, CursorModel::kStatementTimeoutMs, small);
        ADD_FAILURE() << "a batch over its byte limit was taken";
    } catch (const DbError& e) {
        // The size refusal arrives as a DbError with an SQLSTATE, just like an error from the
        // server, so a caller needs only one catch for both.
        EXPECT_EQ(e.sqlState(), "54000");
        EXPECT_TRUE(e.text().startsWith("The result is too large to show")) << e.text().toStdString();
    }
    // A refused batch leaves no partial rows behind, and the same model can be opened again, as
    // the next statement does.
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(c.db().inTransaction());

    // pg_advisory_lock takes a lock for the session, which PostgreSQL does not drop when the
    // transaction ends. Ending the transaction is therefore not enough; the lock has to be
    // released separately.
    m.open("SELECT pg_advisory_lock(4242)");
    // The check needs a second connection: a session may take its own advisory lock again, so
    // trying it on the first one would succeed even while the lock was still held.
    Db other = c.openSecondConnection(test::uniqueName("other"));
    EXPECT_TRUE(other.scalar("SELECT pg_try_advisory_lock(4242)").toBool()) << "the query's lock outlived it";
    other.close();
}

// Two companies side by side in one database, each with its query role.
struct TwoCompanies {
    TestCompany mine{TestCompany::Layout::BaseTablesOnly};
    TestCompany theirs{TestCompany::Layout::BaseTablesOnly};
    // The name is joined without quotes, so PostgreSQL folds its case and "userfile" and
    // "USERFILE" reach the same table.
    QString my(const QString& table) const { return mine.owner() + "." + table; }
};

// The statements go straight to CursorModel without CheckRunText, so what is tested here is the
// protection that remains when the text check does not look at them.
TEST(QueryBuilderRole, ReadsTheCompanyButNoSecretNoOtherCompanyAndEndsNoSession) {
    TwoCompanies two;
    Session& s = two.mine.session();
    Db bystander = two.mine.openSecondConnection(test::uniqueName("bystander"));
    const QString bystanderPid = bystander.scalarText("SELECT pg_backend_pid()");

    // query_to_xml runs its text argument as a query while the outer SELECT is executing, so the
    // inner query is judged by the role in force at that moment. The third argument of set_config
    // keeps the changed role within the transaction.
    const QString refused[] = {
        "SELECT passwrd FROM " + two.my("userfile"),
        // The same column and table spelled as Unicode escapes pass any text test; the database still refuses.
        "SELECT U&\"passw\\0072d\" FROM " + two.mine.owner() + ".U&\"\\0075serfile\"",
        "SELECT * FROM " + two.mine.owner() + ".U&\"\\0075\\0073erfile\"",
        "SELECT smtpassword FROM " + two.my("para"),
        "SELECT * FROM " + two.theirs.owner() + ".partymst",
        "SELECT pg_terminate_backend(" + bystanderPid + ")",
        // Switching back to the program's role inside the statement is caught before its rows are shown.
        "SELECT set_config('role', session_user::text, true)",
        "SELECT set_config('role', session_user::text, true), query_to_xml('SELECT passwrd FROM " +
            two.my("userfile") + "', false, false, '')",
        // ... and back again before the rows are looked at.
        "SELECT set_config('role', session_user::text, true), query_to_xml('SELECT passwrd FROM " +
            two.my("userfile") + "', false, false, ''), set_config('role', '" + two.mine.owner().toLower() +
            "_query', true)",
    };
    for (const QString& select : refused) {
        CursorModel m(s);
        try {
            m.open(select);
            ADD_FAILURE() << "ran: " << select.toStdString() << " giving " << m.cell(0, 0).toStdString()
                          << m.cell(0, 1).toStdString();
        } catch (const DbError& e) {
            // One SQLSTATE, PostgreSQL's code for a missing privilege, is demanded of the whole
            // list. A misspelled table or a syntax error would raise another code and could not
            // pass for a refusal.
            EXPECT_EQ(e.sqlState(), "42501") << select.toStdString() << ": " << e.text().toStdString();
        }
        EXPECT_FALSE(two.mine.db().inTransaction());
        // The connection is shared with the rest of the program, so a query role left in force
        // would take away rights from the statements that follow.
        EXPECT_EQ(two.mine.db().scalarText("SELECT current_user"), "system") << "the role ends with the query";
    }
    // A terminated backend could not answer, so a reply on this connection proves that the session
    // survived.
    EXPECT_EQ(bystander.scalarText("SELECT 'still here'"), "still here");
    bystander.close();

    // The counterpart to the refusals: a role without any rights would pass the loop above, so
    // ordinary reads have to succeed as well.
    CursorModel trades(s);
    EXPECT_NO_THROW(trades.open("SELECT TRN_SLNO, TRADE_DATE FROM " + two.my("COTRNMAST")));
    CursorModel users(s);
    // The columns are named because SELECT * would include the password column and be refused as a
    // whole.
    users.open("SELECT USERID, USERNAME FROM " + two.my("USERFILE"));
    EXPECT_EQ(users.cell(0, 0), "ADMIN") << "the users' table without its password column";
}

TEST(QueryBuilderRole, TheUpgradeGrantsItsOwnTablesAndTheRowsViewLeavesSecretsOut) {
    TestCompany c;
    CursorModel m(c.session());
    EXPECT_NO_THROW(m.open("SELECT * FROM " + c.table("COTRNMAST"))) << "the trade book";
    // What the upgrade adds or renames is granted afresh at its end, secrets still left out.
    CursorModel password(c.session());
    try {
        password.open("SELECT PASSWRD FROM " + c.table("USERFILE"));
        ADD_FAILURE() << "read a password";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "42501") << e.text().toStdString();
    }
    // The role's name is the owner in lower case plus "_query", and pg_roles is compared by exact
    // case. The role must exist but be unable to log in; a missing role would not yield the text
    // "false".
    EXPECT_EQ(c.db().scalarText("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = $1::text",
                                {c.owner().toLower() + "_query"}),
              "false");
    const CatalogStatement rows = TableViewStatement(c.session(), "para", TableView::Rows);
    EXPECT_FALSE(rows.sql.contains("smtpassword", Qt::CaseInsensitive)) << rows.sql.toStdString();
    // Finding smtpuserid shows that the statement lists its columns by name. With a plain * the
    // check for smtpassword above would pass without proving anything.
    EXPECT_TRUE(rows.sql.contains("smtpuserid", Qt::CaseInsensitive)) << rows.sql.toStdString();
    CursorModel para(c.session());
    EXPECT_NO_THROW(para.open(rows.sql, rows.params));
    EXPECT_EQ(para.columnNames().indexOf("SMTPASSWORD"), -1);
}

// These statements also bypass CheckRunText, so each refusal must come from below the text check.
// The one account added first is the baseline for the count at the end.
TEST(QueryBuilderCursor, TheServerRunsOneReadOnlyStatementWithATimeout) {
    TestCompany c;
    Session& s = c.session();
    addAccount(c, "A1", "Kept");
    // A function that writes, called from a SELECT.
    c.db().exec("CREATE FUNCTION " + c.table("ADD_ACCOUNT") + "() RETURNS int LANGUAGE sql AS $$ INSERT INTO " +
                c.table("PARTYMST") + " (PAR_CODE) VALUES ('W1') RETURNING 1 $$");

    struct Refused {
        QString select;
        QString sqlState;
    };
    // The expected SQLSTATE tells which barrier stopped the statement: 25006 is the read-only
    // transaction, 42501 a missing privilege and 42601 a syntax error. FOR UPDATE belongs to the
    // first group because locking rows counts as a write in PostgreSQL.
    const Refused cases[] = {
        {"SELECT " + c.table("ADD_ACCOUNT") + "()", "25006"},
        // The query role may not use the sequence at all.
        {"SELECT nextval('" + c.table("SYSDBSEQUENCE") + "')", "42501"},
        {"SELECT * FROM " + c.table("PARTYMST") + " FOR UPDATE", "25006"},
        {"SELECT * INTO " + c.table("COPY_OF") + " FROM " + c.table("PARTYMST"), "42601"},
        // The text test is not what stops these: the server takes exactly one statement.
        {"SELECT 1; DELETE FROM " + c.table("PARTYMST"), "42601"},
        {"SELECT 1; COMMIT; DELETE FROM " + c.table("PARTYMST"), "42601"},
    };
    for (const Refused& r : cases) {
        CursorModel m(s);
        try {
            m.open(r.select);
            ADD_FAILURE() << "ran: " << r.select.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), r.sqlState) << r.select.toStdString() << ": " << e.text().toStdString();
        }
        // A failed open() has to roll back by itself, or the next statement on this connection
        // would run inside an aborted transaction.
        EXPECT_FALSE(c.db().inTransaction()) << r.select.toStdString();
        EXPECT_FALSE(m.isOpen());
    }
    // A kept insert by ADD_ACCOUNT would make this 2, and a DELETE that got through would make it
    // 0.
    EXPECT_EQ(accountCount(c), 1) << "nothing was written or removed";

    CursorModel slow(s);
    try {
        // The limit is 200 milliseconds against a sleep of 20 seconds. The server cancels the
        // statement, which PostgreSQL reports as 57014.
        slow.open("SELECT pg_sleep(20)", {}, 200);
        ADD_FAILURE() << "the statement timeout did not stop the query";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "57014");
    }
    // The timeout was the transaction's own: the next statement runs without it.
    EXPECT_EQ(c.db().scalarText("SELECT current_setting('statement_timeout')"), "0");
}

TEST(QueryBuilderCatalog, TablesColumnsAndIndexesOfTheCompanySchema) {
    TestCompany c;
    Session& s = c.session();
    // The table is created first so that its absence from the list below comes from the filter and
    // not from a table that does not exist.
    c.db().exec("CREATE TABLE " + c.table("DIGITAL_LOGFILE") + " (X int)");
    // One plain column and one descending expression, so that the index view has to show both
    // kinds of key and both directions.
    c.db().exec("CREATE INDEX QB_PARTY_IDX ON " + c.table("PARTYMST_FIXES") + " (PARTY_CD, (upper(EXCHANGE)) DESC)");

    QStringList names;
    for (const QueryTable& t : QueryBuilderTables(s)) names << t.name;
    EXPECT_TRUE(names.contains("PARTYTRN"));
    EXPECT_TRUE(names.contains("LOGO"));
    EXPECT_TRUE(names.contains("QUERYTABLE"));
    EXPECT_FALSE(names.contains("USERFILE"));
    EXPECT_FALSE(names.contains("DIGITAL_LOGFILE"));
    // The first character is dropped so that a name may begin with LOG: "LOGO" becomes "OGO" and
    // passes, while LOG further along, as in DIGITAL_LOGFILE, would fail.
    for (const QString& n : names) EXPECT_FALSE(n.mid(1).contains("LOG")) << n.toStdString();

    CursorModel columns(s);
    const CatalogStatement cs = TableViewStatement(s, "partymst_fixes", TableView::Columns);
    columns.open(cs.sql, cs.params);
    ASSERT_GE(columns.rowCount(), 3);
    // Columns are found by heading, so the checks do not depend on the order in which the view
    // returns them.
    const int name = static_cast<int>(columns.columnNames().indexOf("COLUMN_NAME"));
    const int type = static_cast<int>(columns.columnNames().indexOf("DATA_TYPE"));
    const int length = static_cast<int>(columns.columnNames().indexOf("DATA_LENGTH"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(columns.cell(0, name) + " " + columns.cell(0, type) + " " + columns.cell(0, length),
              "PARTY_CD CHARACTER VARYING 10");
    EXPECT_EQ(columns.cell(2, name), "OPBAL");

    CursorModel indexes(s);
    const CatalogStatement is = TableViewStatement(s, "partymst_fixes", TableView::Indexes);
    indexes.open(is.sql, is.params);
    QStringList indexed;
    // Other indexes of the table are filtered out, but the grid's order is kept, so the key
    // positions must arrive as 1, then 2.
    for (const QString& row : gridRows(indexes))
        if (row.contains("QB_PARTY_IDX")) indexed << row;
    // PostgreSQL stores upper() on a varchar column with a cast to text, which is where ::TEXT
    // comes from.
    EXPECT_EQ(indexed.join('\n').toStdString(), "TESTCO|QB_PARTY_IDX|TESTCO|PARTYMST_FIXES|PARTY_CD|1|ASC\n"
                                                 "TESTCO|QB_PARTY_IDX|TESTCO|PARTYMST_FIXES|UPPER(EXCHANGE::TEXT)|2|DESC");

    addAccount(c, "A1", "First");
    CursorModel rows(s);
    const CatalogStatement rs = TableViewStatement(s, "partymst", TableView::Rows);
    rows.open(rs.sql, rs.params);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.cell(0, 1), "First");
}

// Keys typed into a box, one press each.
void typeKeys(QWidget* box, const QString& text) {
    for (QChar ch : text) {
        // The key code is unknown on purpose of the call's form: the character is carried only in
        // the event's text, so a box must go by text() to react. sendEvent() delivers at once and
        // does not take ownership, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
    }
}

// The window, with its statement typed and run as a user would.
struct Builder {
    // Inside the initialisers c means the parameter, not the member. The company is held by
    // reference and has to outlive the window, so tests declare it before the Builder.
    explicit Builder(TestCompany& c) : c(c), w(c.session()) {}
    void run(const QString& text) {
        // Setting the text raises no key presses, so it behaves like pasted text and keeps its
        // case.
        w.Text1->setPlainText(text);
        w.m_run->trigger();
    }
    // Null until a first result has been shown. Ask again after a run instead of keeping the
    // pointer, since the view may have been given another model.
    const CursorModel* grid() const { return qobject_cast<const CursorModel*>(w.FGrid1->model()); }
    TestCompany& c;
    querybld w;
};

TEST(QueryBuilderWindow, RunsASelectAndRefusesWritesAndSecondStatements) {
    TestCompany c;
    addAccount(c, "A1", "Alpha Traders");
    addAccount(c, "A2", "Beta Metals");
    Builder b(c);
    auto& ui = c.ui();

    const QString select = "SELECT PAR_CODE, PAR_NAME FROM TESTCO.PARTYMST ORDER BY PAR_CODE";
    b.run(select);
    ASSERT_NE(b.grid(), nullptr);
    EXPECT_EQ(gridRows(*b.grid()), (QStringList{"A1|Alpha Traders", "A2|Beta Metals"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.busy());

    // A second statement is refused before it reaches the server; the text and the grid stay.
    b.run(select + "; DELETE FROM TESTCO.PARTYMST");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Only one statement can be run at a time!");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(b.w.Text1->toPlainText(), select + "; DELETE FROM TESTCO.PARTYMST");
    EXPECT_EQ(b.grid()->rowCount(), 2);

    // A write hidden in a SELECT is refused by the read-only transaction and reported.
    ui.clear();
    // The text check lets this through, as it is a single SELECT that names the owner, so the
    // refusal has to come from the server.
    const QString write = "SELECT * FROM TESTCO.PARTYMST FOR UPDATE";
    b.run(write);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("read-only transaction")) << ui.messages[0].text.toStdString();
    EXPECT_EQ(b.w.Text1->toPlainText(), write);
    EXPECT_EQ(gridRows(*b.grid()), (QStringList{"A1|Alpha Traders", "A2|Beta Metals"})) << "the grid keeps its rows";
    EXPECT_FALSE(c.db().inTransaction());
    EXPECT_EQ(accountCount(c), 2);

    ui.clear();
    b.run("SELECT PAR_CODE FROM TESTCO.PARTYMST WHERE PAR_CODE = 'none'");
    EXPECT_TRUE(ui.messages.empty()) << "no rows, no message";
    // An empty result does replace the grid, leaving headings without rows. That sets it apart
    // from a refused run, which keeps the earlier rows.
    EXPECT_EQ(b.grid()->rowCount(), 0);
    EXPECT_EQ(b.grid()->columnNames(), QStringList{"PAR_CODE"});
}

TEST(QueryBuilderWindow, ALongResultShowsItsFirstRowsAndSaysSo) {
    TestCompany c;
    Builder b(c);
    const CursorLimits all;
    // One row over the limit is the smallest result that gets cut. The join is there so that the
    // text names TESTCO and passes the owner check; LIMIT 1 keeps it from multiplying the rows.
    b.run(QString("SELECT n FROM generate_series(1, %1) n CROSS JOIN (SELECT 1 FROM TESTCO.PARA LIMIT 1) p")
              .arg(all.maxRows + 1));
    ASSERT_NE(b.grid(), nullptr);
    EXPECT_EQ(b.grid()->rowsKept(), all.maxRows);
    EXPECT_EQ(c.ui().texts(), QStringList{QString("Only the first %1 rows are shown.").arg(all.maxRows)});
    EXPECT_FALSE(c.db().inTransaction());
}

// The two refusals treat the typed text differently: TableOrView empties the box, and with it
// disables Save, while MissingExpression leaves the text to be corrected.
TEST(QueryBuilderWindow, TextRefusalsShowTheirMessages) {
    TestCompany c;
    Builder b(c);
    auto& ui = c.ui();
    b.run(" SELECT * FROM TESTCO.PARA");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Table or View does not Exist");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(b.w.Text1->toPlainText(), "") << "the query window is emptied";
    EXPECT_FALSE(b.w.m_save->isEnabled());

    ui.clear();
    b.run("SELECT * FROM PARA");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Missing Expression!");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(b.w.Text1->toPlainText(), "SELECT * FROM PARA");
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(b.w.FGrid1->model(), nullptr) << "nothing ran";

    // Typed letters go in as capitals; pasted text keeps its case.
    b.w.Text1->clear();
    // The key presses pass through the box's own handling, unlike the setPlainText() in
    // Builder::run, so only this path shows the change to capitals.
    typeKeys(b.w.Text1, "select 1");
    EXPECT_EQ(b.w.Text1->toPlainText(), "SELECT 1");
}

TEST(QueryBuilderWindow, TableViewShowsRowsColumnsAndIndexes) {
    TestCompany c;
    addAccount(c, "A1", "Alpha Traders");
    Builder b(c);
    const int partymst = b.w.Combo1->findText("PARTYMST");
    ASSERT_GE(partymst, 0);
    EXPECT_EQ(b.w.Combo1->findText("USERFILE"), -1);
    EXPECT_EQ(b.w.Combo2->currentText(), "Rows");

    // Combo1 has no selection yet, so the call must return without giving the grid a model.
    b.w.tabledata();
    EXPECT_EQ(b.w.FGrid1->model(), nullptr) << "no table chosen: nothing shown";
    b.w.Combo1->setCurrentIndex(partymst);
    b.w.tabledata();
    ASSERT_NE(b.grid(), nullptr);
    EXPECT_EQ(b.grid()->rowCount(), 1);
    EXPECT_EQ(b.grid()->cell(0, 0), "A1");

    b.w.Combo2->setCurrentText("Columns");
    b.w.tabledata();
    EXPECT_EQ(b.grid()->cell(0, static_cast<int>(b.grid()->columnNames().indexOf("COLUMN_NAME"))), "PAR_CODE");
}

// The name prompt of Save, answered with the text (or Cancel for nullopt).
void answerName(TestCompany& c, std::optional<QString> name) {
    // The name is captured by value because the handler runs later, when the prompt opens and
    // answerName() has already returned. The int casts give both returns of the lambda the same
    // type.
    c.ui().onModal("InputBox", [name](QDialog& d) {
        if (!name) return int(QDialog::Rejected);
        d.findChild<QLineEdit*>("InputText")->setText(*name);
        return int(QDialog::Accepted);
    });
}

QString storedQuery(TestCompany& c, const QString& name) {
    return c.db().scalarText("SELECT QUERY FROM " + c.table("QUERYTABLE") + " WHERE NAME = $1::text", {name});
}

int savedCount(TestCompany& c) { return c.db().scalar("SELECT count(*) FROM " + c.table("QUERYTABLE")).toInt(); }

// Each block opens a new window that knows no query name, while the rows saved in QUERYTABLE carry
// over from block to block through the shared company.
TEST(QueryBuilderSave, NamesReplacesAndAsksBeforeReplacing) {
    TestCompany c;
    auto& ui = c.ui();
    {
        Builder b(c);
        b.w.Text1->setPlainText("SELECT * FROM TESTCO.PARA WHERE EXCHANGE = 'MCX'");
        EXPECT_TRUE(b.w.m_save->isEnabled());
        answerName(c, QString("Q1"));
        b.w.m_save->trigger();
        EXPECT_EQ(storedQuery(c, "Q1"), "SELECT * FROM TESTCO.PARA WHERE EXCHANGE = 'MCX'") << "quotes stored as typed";
        EXPECT_TRUE(b.w.state().QuerySaved);
        EXPECT_TRUE(b.w.state().QueryNamed);

        // Saved under its own name again: replaced without a question.
        b.w.Text1->setPlainText("SELECT 2 FROM TESTCO.PARA");
        // Editing clears QuerySaved but the query stays named, and that is why the next Save
        // neither prompts nor asks.
        EXPECT_FALSE(b.w.state().QuerySaved);
        b.w.m_save->trigger();
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_EQ(storedQuery(c, "Q1"), "SELECT 2 FROM TESTCO.PARA");
    }
    ui.clear();
    {
        // A new statement under a stored name asks; No keeps the stored text and the name.
        Builder b(c);
        b.w.Text1->setPlainText("SELECT 3 FROM TESTCO.PARA");
        answerName(c, QString("Q1"));
        ui.answer(false);
        b.w.m_save->trigger();
        EXPECT_EQ(ui.questions, QStringList{"Query: Q1 already exist! Do you want to replace?"});
        EXPECT_EQ(storedQuery(c, "Q1"), "SELECT 2 FROM TESTCO.PARA");
        // After No the window keeps the name although nothing was stored under it, so the next
        // Save can go straight to the question.
        EXPECT_EQ(b.w.state().QueryName, "Q1");
        // The prepared Cancel acts as a tripwire: if the name prompt did appear, the save would
        // fail and the stored text would stay at SELECT 3's predecessor.
        answerName(c, std::nullopt);  // the next Save asks no name, only the question
        ui.answer(true);
        b.w.m_save->trigger();
        EXPECT_EQ(storedQuery(c, "Q1"), "SELECT 3 FROM TESTCO.PARA");
        EXPECT_EQ(savedCount(c), 1);
        EXPECT_EQ(ui.modalsShown, QStringList{"InputBox"});
    }
    {
        // Cancel, and a name the table refuses.
        Builder b(c);
        b.w.Text1->setPlainText("SELECT 4 FROM TESTCO.PARA");
        answerName(c, std::nullopt);
        ui.clear();
        b.w.m_save->trigger();
        EXPECT_EQ(ui.texts(), QStringList{"Unable to save Query"});
        // The name has 11 characters and is refused by the database, so the error shows up only
        // when the row is written, after the prompt was accepted.
        answerName(c, QString("ELEVENCHARS"));
        ui.clear();
        b.w.m_save->trigger();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "Error");
        EXPECT_FALSE(b.w.state().QuerySaved);
        // The refused name is forgotten; if it were kept, later saves would fail with it again
        // without offering a prompt.
        EXPECT_EQ(b.w.state().QueryName, "") << "the next Save asks for another name";
        EXPECT_EQ(savedCount(c), 1);
    }
}

// New treats two failed saves differently. Without a name, it reports the failure and still clears
// the window; after a database error, it stops and leaves the text in place.
TEST(QueryBuilderSave, NewOffersToSaveAndAlwaysStartsAfresh) {
    TestCompany c;
    auto& ui = c.ui();
    Builder b(c);
    b.w.Text1->setPlainText("SELECT 1 FROM TESTCO.PARA");
    ui.answer(true);
    // An empty name that is accepted counts the same as Cancel: the message is identical and
    // nothing is stored.
    answerName(c, QString(""));
    b.w.m_new->trigger();
    EXPECT_EQ(ui.questions, QStringList{"Do you want to save current query?"});
    EXPECT_EQ(ui.texts(), QStringList{"Unable to save Query"});
    EXPECT_EQ(b.w.Text1->toPlainText(), "");
    EXPECT_EQ(savedCount(c), 0);

    // Saved text asks nothing.
    b.w.Text1->setPlainText("SELECT 5 FROM TESTCO.PARA");
    answerName(c, QString("Q5"));
    b.w.m_save->trigger();
    ui.clear();
    b.w.m_new->trigger();
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(b.w.state().QueryName, "");
    EXPECT_FALSE(b.w.state().QueryNamed);

    // A save the database refuses keeps the text it was asked to keep: New stops there.
    b.w.Text1->setPlainText("SELECT 6 FROM TESTCO.PARA");
    ui.clear();
    ui.answer(true);
    answerName(c, QString("ELEVENCHARS"));
    b.w.m_new->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(b.w.Text1->toPlainText(), "SELECT 6 FROM TESTCO.PARA");
    EXPECT_FALSE(b.w.state().QuerySaved);
    // The one row is Q5 from the step before; the refused save added none.
    EXPECT_EQ(savedCount(c), 1);
}

TEST(QueryBuilderOpen, PickerSearchesAndHandsBackItsLastChoice) {
    TestCompany c;
    auto& ui = c.ui();
    for (const auto& [name, text] : {std::pair{"MCXBAL", "SELECT 1 FROM TESTCO.PARA"},
                                     std::pair{"MCX_2", "SELECT 2 FROM TESTCO.PARA"},
                                     std::pair{"query1", "SELECT 3 FROM TESTCO.PARA"}})
        c.db().exec("INSERT INTO " + c.table("QUERYTABLE") + " (NAME, QUERY) VALUES ($1::text, $2::text)",
                    {QString(name), QString(text)});

    Builder b(c);
    // Closed without a choice, the first time in the run: the window is emptied.
    b.w.Text1->setPlainText("SELECT 9 FROM TESTCO.PARA");
    // No handler is set for the picker, so it closes without a choice. No earlier test here opens
    // it, so there is no last choice to hand back.
    b.w.m_open->trigger();
    EXPECT_EQ(ui.modalsShown, QStringList{"queryhelp"});
    EXPECT_EQ(b.w.Text1->toPlainText(), "");
    EXPECT_EQ(b.w.state().QueryName, "");

    QStringList listed;
    // The list is captured by reference, which works because the picker opens and closes within
    // the trigger() below, while the list still exists.
    ui.onModal("queryhelp", [&listed](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>("DataGrid1");
        auto* search = d.findChild<QLineEdit*>("Text1");
        auto names = [grid] { return sortedGridColumn(grid, 0).join(','); };
        listed << names();
        // The typed letters become capitals, so "mcx" finds both MCX names.
        typeKeys(search, "mcx");
        listed << names();
        // The underscore is taken literally. As an SQL LIKE wildcard it would match any character
        // and MCXBAL would stay in the list.
        search->setText("MCX_");
        listed << names();
        // The search respects case, so QUERY does not find query1.
        search->setText("QUERY");
        listed << names();
        // Leaves MCXBAL as the only row, so row 0 is certain for the click below. That click lands
        // in column 1, which shows that the row counts and not the cell.
        search->setText("MCXB");
        emit grid->cellClicked(5, 0);  // no such row: the picker stays
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        emit grid->cellClicked(0, 1);
        return d.result();
    });
    b.w.m_open->trigger();
    EXPECT_EQ(listed, (QStringList{"MCXBAL,MCX_2,query1", "MCXBAL,MCX_2", "MCX_2", ""}));
    EXPECT_EQ(b.w.Text1->toPlainText(), "SELECT 1 FROM TESTCO.PARA");
    EXPECT_EQ(b.w.state().QueryName, "MCXBAL");
    EXPECT_TRUE(b.w.state().QueryNamed);

    // Opened statements are replaced without a question.
    b.w.Text1->setPlainText("SELECT 10 FROM TESTCO.PARA");
    b.w.m_save->trigger();
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(storedQuery(c, "MCXBAL"), "SELECT 10 FROM TESTCO.PARA");

    // Closed without choosing: the last choice comes back.
    ui.onModal("queryhelp", [](QDialog&) { return int(QDialog::Rejected); });
    // The text was just saved, so New asks nothing and clears the name; the name seen at the end
    // can then only come from the picker.
    b.w.m_new->trigger();
    b.w.m_open->trigger();
    // The picker hands back the text as it was when chosen, not the SELECT 10 that has since been
    // stored under MCXBAL.
    EXPECT_EQ(b.w.Text1->toPlainText(), "SELECT 1 FROM TESTCO.PARA");
    EXPECT_EQ(b.w.state().QueryName, "MCXBAL");
}

}  // namespace
}  // namespace tarvex
