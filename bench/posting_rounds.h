#pragma once

// What the rounds of the posting benches share: the books each round starts from, and the bare side.
#include "bench_main.h"
#include "platform/connection.h"
#include "platform/db.h"
#include "platform/local_cluster.h"
#include "support/test_company.h"

#include <QDate>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace tarvex::bench {

// Every table of the company's database and every sequence kept as the bench's seed left them, so that each
// round starts from the same books: what a round wrote is put back before the next, untimed. The kept copies
// go with the company's own database.
class KeptBooks {
public:
    explicit KeptBooks(test::TestCompany& c)
        : db_(openConnection(c.dataSource(), LocalCluster::kSuperuser,
                             LocalCluster(c.session().settings()).superuserPassword(), c.session().settings(),
                             test::uniqueName("kept"))) {
        // Rows go back as they were kept: no trigger adds them to the ledger's day totals a second time, no
        // brokerage trigger prices them again.
        db_.exec("SET session_replication_role = replica");
        db_.exec("CREATE SCHEMA " + QString(kKept));
        for (const Row& r : db_.rows("SELECT format('%I.%I', n.nspname, k.relname), k.relkind::text FROM pg_class k"
                                     " JOIN pg_namespace n ON n.oid = k.relnamespace WHERE k.relkind IN ('r', 'S')"
                                     " AND k.relpersistence = 'p' AND n.nspname NOT IN ('pg_catalog',"
                                     " 'information_schema', 'pg_toast') ORDER BY 1")) {
            if (r.text(1) == "S") {
                sequences_.push_back({r.text(0), db_.scalarText("SELECT last_value FROM " + r.text(0)),
                                      db_.scalarText("SELECT is_called::text FROM " + r.text(0))});
                continue;
            }
            Table t{r.text(0), QString("%1.t%2").arg(kKept).arg(tables_.size()), {}};
            db_.exec("CREATE TABLE " + t.copy + " AS SELECT * FROM " + t.name);
            t.digest = digest(t.name);
            tables_.push_back(t);
        }
        // The first round too posts on tables written afresh, as the later rounds do.
        putBack(tables_);
    }
    KeptBooks(const KeptBooks&) = delete;
    KeptBooks& operator=(const KeptBooks&) = delete;

    // Puts back every table whose rows differ from the kept ones, and every sequence's place.
    void restore() {
        std::vector<Table> changed;
        for (const Table& t : tables_)
            if (digest(t.name) != t.digest) changed.push_back(t);
        putBack(changed);
    }

private:
    static constexpr const char* kKept = "bench_kept";

    struct Table {
        QString name;
        QString copy;
        QString digest;
    };
    struct Sequence {
        QString name;
        QString lastValue;
        QString isCalled;
    };

    // The rows' count and the sum of their hashes: any row added, removed or changed moves it.
    QString digest(const QString& table) {
        return db_.scalarText("SELECT count(*) || ':' || coalesce(sum(('x' || left(md5(t::text), 15))::bit(60)::bigint),"
                              " 0) FROM " + table + " t");
    }

    void putBack(const std::vector<Table>& tables) {
        {
            Transaction tx(db_);
            for (const Table& t : tables) {
                db_.exec("TRUNCATE " + t.name);
                db_.exec("INSERT INTO " + t.name + " SELECT * FROM " + t.copy);
            }
            for (const Sequence& s : sequences_)
                db_.exec("SELECT setval($1::regclass, $2::bigint, $3::boolean)", {s.name, s.lastValue, s.isCalled});
            tx.commit();
        }
        // Fresh statistics, as the seed ended with.
        for (const Table& t : tables) {
            db_.exec("ANALYZE " + t.name);
            if (digest(t.name) != t.digest)
                throw std::runtime_error("the kept rows of " + t.name.toStdString() + " did not go back whole");
        }
    }

    Db db_;
    std::vector<Table> tables_;
    std::vector<Sequence> sequences_;
};

// The bare side of a posting: the rows the round wrote (each table's rows where `written` holds of the day, $1)
// deleted, then put back by one INSERT ... SELECT a table, timed; all rolled back, so the posted day stays.
inline void timeRowsPutBack(test::TestCompany& c, const QStringList& tables, const QStringList& written,
                            const QDate& day, Quickest& bare) {
    Db& db = c.db();
    for (int i = 0; i < tables.size(); ++i)
        db.exec("CREATE TEMP TABLE bare_" + tables[i] + " AS SELECT * FROM " + c.table(tables[i]) + " WHERE " +
                    written[i],
                {day});
    {
        Transaction tx(db);
        for (int i = 0; i < tables.size(); ++i)
            db.exec("DELETE FROM " + c.table(tables[i]) + " WHERE " + written[i], {day});
        bare.time([&] {
            for (const QString& table : tables)
                db.exec("INSERT INTO " + c.table(table) + " SELECT * FROM bare_" + table);
        });
    }
    for (const QString& table : tables) db.exec("DROP TABLE bare_" + table);
}

}  // namespace tarvex::bench
