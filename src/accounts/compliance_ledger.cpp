#include "accounts/compliance_ledger.h"

#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/named_sql.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QByteArrayView>
#include <QDateTime>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvex {

const QStringList kComplianceHeaders = {"Exchange",      "Code",   "Trade Date", "Name",
                                        "Financial Bal", "Margin", "Short Fall"};

namespace {

bool allExchanges(const ComplianceSelection& sel) { return sel.exchange == "ALL"; }

// The FROM and WHERE of the selection's margin rows. A code longer than an account code names no account, so no
// stored row of it could ever be shown.
QString marginRowsSql(const Session& s, SqlParams& p, const ComplianceSelection& sel) {
    QString sql = " FROM " + s.table("FOMARGIN") + " f WHERE f.WDATE BETWEEN " + p.shared("from", sel.from, "date") +
                  " AND " + p.shared("to", sel.to, "date") + " AND f.CLIENTCD IS NOT NULL AND length(f.CLIENTCD) <= 10";
    if (!allExchanges(sel)) sql += " AND f.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) sql += " AND f.CLIENTCD = " + p.shared("client", sel.client, "text");
    return sql;
}

// Days as whole numbers: the server sends them so, far cheaper to read than dates.
const QString kDayZero = QStringLiteral("DATE '2000-01-01'");
QDate dayOf(long long n) { return QDate(2000, 1, 1).addDays(n); }

// Texts met while reading, numbered in the order met, so that rows compare and sort by number. Codes are matched
// bytewise: only equal codes matter here.
class Names {
public:
    int number(QByteArrayView text) {
        const std::string_view key(text.data(), size_t(text.size()));
        const auto found = numbers_.find(key);
        if (found != numbers_.end()) return found->second;
        const int n = count();
        numbers_.emplace(std::string(key), n);
        texts_.push_back(QString::fromUtf8(text));
        return n;
    }
    std::optional<int> find(QByteArrayView text) const {
        const auto found = numbers_.find(std::string_view(text.data(), size_t(text.size())));
        if (found == numbers_.end()) return std::nullopt;
        return found->second;
    }
    int count() const { return int(texts_.size()); }
    const QString& text(int n) const { return texts_[size_t(n)]; }
    // Each number's place in the bytewise order of the texts.
    std::vector<int> ranks() const {
        std::vector<std::pair<std::string_view, int>> order;
        order.reserve(numbers_.size());
        for (const auto& [text, n] : numbers_) order.emplace_back(text, n);
        std::sort(order.begin(), order.end());
        std::vector<int> rank(order.size());
        for (size_t i = 0; i < order.size(); ++i) rank[size_t(order[i].second)] = int(i);
        return rank;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> numbers_;
    std::vector<QString> texts_;
};

// A margin row of the selection: its exchange and client by number, their places in bytewise order beside them.
struct MarginRow {
    int exchange = 0;
    int client = 0;
    int exchangeRank = 0;
    int clientRank = 0;
    long long day = 0;  // from kDayZero
    long long rowId = 0;
    Decimal margin;

    auto key() const { return std::tuple(exchangeRank, clientRank, day); }
};

// A client's ledger rows of one span of time, summed; after the running sum, its balance at the span's end.
struct LedgerSpan {
    int client = 0;
    int span = 0;
    Decimal amount;
};

// The margin rows of the selection, one per exchange, date and client: several rows of a day add up, as the
// margin posting posts each of them (a client on two lines of the exchange's file). In the order of the table's
// key (exchange, client, date), so that its index is written in order. Exchange 0 is none; an empty exchange is
// none too, as it would be stored.
std::vector<MarginRow> readMargins(Session& s, const ComplianceSelection& sel, Names& exchanges, Names& clients) {
    exchanges.number({});
    SqlParams p;
    std::vector<MarginRow> rows;
    s.con3.forEach("SELECT f.ROW_ID, f.EXCHANGE, f.WDATE - " + kDayZero + ", f.CLIENTCD, CASE f.EXCHANGE WHEN"
                   " 'MCX' THEN COALESCE(f.TOTALMGN, 0) WHEN 'NCDEX' THEN COALESCE(f.MARGIN, 0) +"
                   " COALESCE(f.MTMVALUE, 0) ELSE 0 END" + marginRowsSql(s, p, sel),
                   p.values(), [&](const Row& r) {
                       MarginRow m;
                       m.rowId = r.integer(0);
                       m.exchange = exchanges.number(r.bytes(1));
                       m.day = r.integer(2);
                       m.client = clients.number(r.bytes(3));
                       m.margin = r.decimal(4);
                       rows.push_back(m);
                   });
    const std::vector<int> exchangeRank = exchanges.ranks();
    const std::vector<int> clientRank = clients.ranks();
    for (MarginRow& m : rows) {
        m.exchangeRank = exchangeRank[size_t(m.exchange)];
        m.clientRank = clientRank[size_t(m.client)];
    }
    std::sort(rows.begin(), rows.end(), [](const MarginRow& a, const MarginRow& b) {
        return std::tuple(a.key(), a.rowId) < std::tuple(b.key(), b.rowId);
    });
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (kept > 0 && rows[kept - 1].key() == rows[i].key()) rows[kept - 1].margin += rows[i].margin;
        else rows[kept++] = rows[i];
    }
    rows.resize(kept);
    return rows;
}

// The margin clients' ledger rows summed per span in one pass: the margin days cut the time into spans, the
// first running to the first margin day, each other from the day after a margin day to the next (a row on a
// margin day falls in that day's span; the rows of the first span need no search). Summed in whole paise
// (exact: the amounts have two places), which the workers sum side by side and cheaply. Then each client's
// running sum: its balance at the end of each span. Sorted by client and span.
std::vector<LedgerSpan> readSpans(Session& s, const ComplianceSelection& sel, const std::vector<long long>& days,
                                  const Names& clients) {
    QStringList dayTexts;
    for (const long long d : days) dayTexts << QString::number(d);
    SqlParams p;
    QString sql = "SELECT t.PARTY_CD, CASE WHEN t.WDATE <= " + p.bind("firstDay", dayOf(days.front()), "date") +
                  " THEN 1 ELSE width_bucket(t.WDATE - " + kDayZero + " - 1, " +
                  p.bind("days", "{" + dayTexts.join(',') + "}", "int[]") + ") + 1 END, sum(((COALESCE(t.CREDIT, 0)"
                  " - COALESCE(t.DEBIT, 0)) * 100)::int8) * 0.01 FROM " + s.table("PARTYTRN") +
                  " t WHERE t.WDATE <= " + p.bind("lastDay", dayOf(days.back()), "date") +
                  // A row without a type counts: only margin memos are left out.
                  " AND t.TRN_TYPE IS DISTINCT FROM 'M' AND t.PARTY_CD IS NOT NULL";
    if (!allExchanges(sel)) sql += " AND t.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) sql += " AND t.PARTY_CD = " + p.shared("client", sel.client, "text");
    sql += " GROUP BY 1, 2";
    // The ledger pass is summed by workers side by side, each into its own share of the clients' spans; the
    // planner prices gathering those shares far above what they cost and would sum the rows alone. Set here, after
    // the margin rows are read: a plain read is quicker without workers.
    s.con3.exec("SET LOCAL parallel_setup_cost = 0");
    s.con3.exec("SET LOCAL parallel_tuple_cost = 0.001");
    std::vector<LedgerSpan> spans;
    s.con3.forEach(sql, p.values(), [&](const Row& r) {
        if (const std::optional<int> client = clients.find(r.bytes(0)))
            spans.push_back({*client, int(r.integer(1)), r.decimal(2)});
    });
    std::sort(spans.begin(), spans.end(), [](const LedgerSpan& a, const LedgerSpan& b) {
        return std::pair(a.client, a.span) < std::pair(b.client, b.span);
    });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].client == spans[i - 1].client) spans[i].amount = spans[i].amount + spans[i - 1].amount;
    return spans;
}

// The last row stored by exchange, date and client, the table's order read bytewise: a row without an exchange
// comes last, as the server puts NULL last.
const MarginRow& lastStored(const std::vector<MarginRow>& rows) {
    const auto later = [](const MarginRow& a, const MarginRow& b) {
        const bool aNone = a.exchange == 0, bNone = b.exchange == 0;
        return std::tuple(aNone, aNone ? 0 : a.exchangeRank, a.day, a.clientRank) <
               std::tuple(bNone, bNone ? 0 : b.exchangeRank, b.day, b.clientRank);
    };
    return *std::max_element(rows.begin(), rows.end(), later);
}

}  // namespace

ComplianceCalculation CalculateCompliance(Session& s, const ComplianceSelection& sel) {
    ComplianceCalculation result;
    if (!sel.from.isValid() || !sel.to.isValid()) return result;
    Transaction tx(s.con3);
    // Two workstations calculating at once: the second waits here, then replaces what the first stored. Those who
    // only read the table are not held.
    s.con3.exec("LOCK TABLE " + s.table("PCRTABLE") + " IN SHARE ROW EXCLUSIVE MODE");
    // Room to sum a calculation's ledger rows in memory rather than on disk.
    s.con3.exec("SET LOCAL work_mem = '128MB'");
    s.con3.exec("SET LOCAL jit = off");
    // The stored rows of the keys about to be written go first, so the new ones go in by a plain copy. A margin
    // row without an exchange gives a row without one: matched NULL-safe, or it would pile up again at every
    // calculation.
    SqlParams keys;
    s.con3.exec("DELETE FROM " + s.table("PCRTABLE") + " p WHERE p.TRADE_DATE BETWEEN " +
                    keys.shared("from", sel.from, "date") + " AND " + keys.shared("to", sel.to, "date") +
                    " AND EXISTS (SELECT 1" + marginRowsSql(s, keys, sel) +
                    " AND COALESCE(f.EXCHANGE, '') = COALESCE(p.EXCHANGE, '') AND f.CLIENTCD = p.CODE"
                    " AND f.WDATE = p.TRADE_DATE)",
                keys.values());
    Names exchanges, clients;
    const std::vector<MarginRow> margins = readMargins(s, sel, exchanges, clients);
    if (margins.empty()) {
        tx.commit();
        return result;
    }
    std::vector<long long> days;
    days.reserve(margins.size());
    for (const MarginRow& m : margins) days.push_back(m.day);
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    const std::vector<LedgerSpan> spans = readSpans(s, sel, days, clients);
    // Where each client's spans begin; a client without ledger rows has none.
    std::vector<size_t> firstSpan(size_t(clients.count()) + 1, 0);
    for (const LedgerSpan& l : spans) ++firstSpan[size_t(l.client) + 1];
    for (size_t c = 1; c < firstSpan.size(); ++c) firstSpan[c] += firstSpan[c - 1];
    s.con3.copyInBinaryPieces(s.table("PCRTABLE"), {"EXCHANGE", "CODE", "TRADE_DATE", "FINBAL", "MARGIN"},
                              margins.size(), [&](CopyRows& out, size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            const MarginRow& m = margins[i];
            // The balance at the end of the margin day: its client's running sum at the last span up to it.
            const int span = int(std::lower_bound(days.begin(), days.end(), m.day) - days.begin()) + 1;
            const auto begin = spans.begin() + std::ptrdiff_t(firstSpan[size_t(m.client)]);
            const auto stop = spans.begin() + std::ptrdiff_t(firstSpan[size_t(m.client) + 1]);
            const auto after = std::upper_bound(begin, stop, span, [](int d, const LedgerSpan& l) { return d < l.span; });
            out.beginRow();
            out.text(exchanges.text(m.exchange));
            out.text(clients.text(m.client));
            out.date(dayOf(m.day));
            out.number(after == begin ? Decimal() : (after - 1)->amount);
            out.number(m.margin);
        }
    });
    tx.commit();
    result.rows = int(margins.size());
    const MarginRow& last = lastStored(margins);
    result.lastClient = clients.text(last.client);
    result.lastDate = dayOf(last.day);
    return result;
}

Decimal ShortFall(const Decimal& balance, const Decimal& margin) {
    const Decimal shortBy = margin - balance;
    return shortBy.isNegative() ? Decimal() : shortBy;
}

std::vector<ComplianceRow> ShowCompliance(Session& s, const ComplianceSelection& sel, ComplianceLayout layout) {
    std::vector<ComplianceRow> out;
    if (!sel.from.isValid() || !sel.to.isValid()) return out;
    SqlParams p;
    // ONCE: the first row of a client's day, whose balance the totals take; under one exchange every row is one.
    QString stored =
        "SELECT r.EXCHANGE::text AS EXCHANGE, r.CODE::text AS CODE, r.TRADE_DATE, m.PAR_NAME::text AS PAR_NAME,"
        " COALESCE(r.FINBAL, 0) AS FINBAL, COALESCE(r.MARGIN, 0) AS MARGIN, row_number() OVER (PARTITION BY r.CODE,"
        " r.TRADE_DATE ORDER BY r.EXCHANGE) = 1 AS ONCE\n"
        "  FROM " + s.table("PCRTABLE") + " r JOIN " + OneClientRows(s, "PAR_NAME") + " m ON m.PAR_CODE = r.CODE\n"
        " WHERE r.TRADE_DATE BETWEEN " + p.shared("from", sel.from, "date") + " AND " +
        p.shared("to", sel.to, "date");
    if (!allExchanges(sel)) stored += " AND r.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) stored += " AND r.CODE = " + p.shared("client", sel.client, "text");
    const QString exchange = allExchanges(sel) ? QString() : sel.exchange;
    const QString onceBalance = "sum(CASE WHEN ONCE THEN FINBAL ELSE 0 END) AS FINBAL, sum(MARGIN) AS MARGIN";
    QString sql;
    switch (layout) {
        case ComplianceLayout::Detail:
            sql = "SELECT EXCHANGE, CODE, TRADE_DATE, PAR_NAME, FINBAL, MARGIN FROM (" + stored +
                  ") x ORDER BY CODE, TRADE_DATE, EXCHANGE";
            break;
        case ComplianceLayout::ClientWise:
            sql = "SELECT CODE, PAR_NAME, " + onceBalance + " FROM (" + stored + ") x GROUP BY CODE, PAR_NAME"
                  " ORDER BY CODE";
            break;
        case ComplianceLayout::DateWise:
            sql = "SELECT TRADE_DATE, " + onceBalance + " FROM (" + stored + ") x GROUP BY TRADE_DATE"
                  " ORDER BY TRADE_DATE";
            break;
    }
    for (const Row& r : s.con3.rows(sql, p.values())) {
        ComplianceRow row;
        row.exchange = layout == ComplianceLayout::Detail ? r.text("EXCHANGE") : exchange;
        if (layout != ComplianceLayout::DateWise) {
            row.code = r.text("CODE");
            row.name = r.text("PAR_NAME");
        }
        if (layout != ComplianceLayout::ClientWise) row.date = r.date("TRADE_DATE");
        row.balance = r.decimal("FINBAL");
        row.margin = r.decimal("MARGIN");
        out.push_back(row);
    }
    return out;
}

QString ExportCompliance(const std::vector<QStringList>& gridRows) {
    const std::optional<QString> workbook = safeFilePath(programFolder(), "Comp_lgr.xlsx");
    const std::optional<QString> log = safeFilePath(programFolder(), "Compliance.log");
    if (!workbook || !log) throw std::runtime_error("The program folder cannot hold the export");
    std::vector<QStringList> rows{kComplianceHeaders};
    rows.insert(rows.end(), gridRows.begin(), gridRows.end());
    const QString stamp = QDateTime::currentDateTime().toString("dd-MM-yyyy hh:mm:ss");
    QString outcome;
    try {
        writeSheet(*workbook, "Sheet1", rows, {4, 5, 6});  // the balance, margin and shortfall
        outcome = QString("%1 Comp_lgr.xlsx: %2 rows exported\r\n").arg(stamp).arg(gridRows.size());
    } catch (const std::exception& e) {
        outcome = stamp + " Comp_lgr.xlsx: " + QString::fromUtf8(e.what()) + "\r\n";
        writeFileAtomically(*log, outcome.toUtf8());
        throw;
    }
    QString error;
    if (!writeFileAtomically(*log, outcome.toUtf8(), &error)) throw std::runtime_error(error.toStdString());
    return *workbook;
}

}  // namespace tarvex
