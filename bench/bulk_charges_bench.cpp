// The bulk charges posting of 10,000 clients (by default) as journal vouchers beside a bare COPY of the same
// voucher lines, their log rows and ledger rows. The posting lists every client, then posts the whole list in one
// transaction; the bare way copies the stored rows back into the emptied tables. Both must leave equal rows. Each
// way runs three times on emptied tables; the best round counts.
//
//   scripts/bench bulk-charges [clients]
#include "bench_main.h"
#include "billing/charge_post.h"
#include "platform/db.h"
#include "platform/session.h"
#include "support/test_company.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

struct Table {
    const char* name;
    QStringList columns;
    const char* order;
};

const Table kTables[] = {
    {"VOUFILE",
     {"EXCHANGE", "VOUTYPE", "VOUDATE", "VOUNO", "CLIENTCODE", "NARR", "DEBIT", "CREDIT", "ENTRYDATE", "CONTROLNO",
      "USERID"},
     "CONTROLNO, CLIENTCODE"},
    {"VOUFILE_LOG",
     {"EXCHANGE", "WDATE", "BILLNO", "PARTY_CD", "NARR", "DEBIT", "CREDIT", "CONTROLNO", "VALUE_DATE", "USERID",
      "STATUS", "CHNGDATE", "CHNGTIME"},
     "CONTROLNO, PARTY_CD"},
    {"PARTYTRN",
     {"PARTY_CD", "WDATE", "NARR", "DEBIT", "CREDIT", "BILLNO", "TRN_TYPE", "VALUE_DATE", "TRN_FLAG", "POSTED", "USERID",
      "CONTROLNO", "SBILLNO", "EXCHANGE"},
     "CONTROLNO, PARTY_CD"},
};

// The rows of the three tables, the numbers drawn taken as their distance from the first, as one digest.
QString digest(Db& db, TestCompany& c) {
    QString all;
    for (const Table& t : kTables) {
        QStringList shown = t.columns;
        shown.replaceInStrings(QRegularExpression("^CONTROLNO$"), "CONTROLNO - min(CONTROLNO) OVER ()");
        shown.replaceInStrings(QRegularExpression("^(VOUNO|BILLNO|SBILLNO)$"), "split_part(\\1, '-', 2)");
        all += db.scalarText("SELECT md5(string_agg(r, E'\\n' ORDER BY r)) FROM (SELECT concat_ws('|', " +
                             shown.join(", ") + ") AS r FROM " + c.table(t.name) + ") x");
    }
    return all;
}

void empty(Db& db, TestCompany& c) {
    for (const Table& t : kTables) db.exec("DELETE FROM " + c.table(t.name));
    db.exec("DELETE FROM " + c.table("BALANCEFILE"));
    db.exec("DELETE FROM " + c.table("BILLNOFILE"));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = std::max(1, argc > 1 ? std::atoi(argv[1]) : 10000);
        TestCompany c;
        Session& s = c.session();
        s.LoginUserId = "admin";
        s.exchange = "MCX";
        Db& db = c.db();
        db.exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_NAME, GROUPCODE) SELECT 'C' || n, 'CLIENT ' || n, 'Sundry Debtors'"
                " FROM generate_series(1, $1::int) n",
                {clients});
        db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE) VALUES"
                " ('CHGINC', 'CHARGES INCOME', 'Income')");
        db.exec("ANALYZE");
        const billing::ChargeListRequest list{"31-05-2024", "125.50", {}, {}, "CHGINC", "DEMAT CHARGES"};
        const Outcome<std::vector<billing::ChargeRow>> rows = billing::ListChargeClients(s, list);
        if (rows.refused()) throw std::runtime_error(rows.refusal().text.toStdString());
        const billing::ChargePostingRequest request{"MCX", "31-05-2024", "CHGINC", rows.value()};

        constexpr int kRounds = 3;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& posting) {
            empty(db, c);
            const billing::ChargePostingEnd end = posting.time([&] { return billing::PostCharges(s, request); });
            if (!end.committed) throw std::runtime_error(end.message.text.toStdString());
        });
        const QString posted = digest(db, c);

        std::vector<std::vector<QVariantList>> stored;
        for (const Table& table : kTables)
            stored.push_back(bench::rowsOf(db, "SELECT " + table.columns.join(", ") + " FROM " + c.table(table.name) +
                                                   " ORDER BY " + table.order));
        f.bare = bench::quickestOf(kRounds, [&](bench::Quickest& bare) {
            empty(db, c);
            bare.time([&] {
                Transaction tx(db);
                for (size_t i = 0; i < stored.size(); ++i)
                    db.copyIn(c.table(kTables[i].name), kTables[i].columns, stored[i]);
                tx.commit();
            });
        });
        if (digest(db, c) != posted) throw std::runtime_error("the posting and the bare COPY left different rows");
        std::printf("%d clients: %zu voucher lines, %zu log rows, %zu ledger rows, equal both ways\n", clients,
                    stored[0].size(), stored[1].size(), stored[2].size());
        bench::report("bulk-charges", f);
        return 0;
    });
}
