// Three generated days on two exchanges taken through Bill Posting (one client's bill taken out and posted again,
// a day posted again whole), a few journal lines on the tax accounts beside them, then every tax register and the
// register of transactions as their windows build them. Each figure is worked out here from the stored books and
// masters alone, in exact decimals, and the tax registers are set against the bills. Seeded: a mismatch names
// the seed, the row and both figures.
#include "billing/bill_posting.h"
#include "registers/tax_registers.h"
#include "reports/transaction_register.h"

#include "common/lookups.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/report/text_renderer.h"
#include "support/books_check.h"
#include "support/decimals.h"
#include "support/posting_answers.h"
#include "support/row_lists.h"
#include "support/seeded_random.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace tarvex::test {
namespace {

using registers::Period;

// Consecutive days, and bills are posted one day after the trade. The posting day of one is thus
// the trade day of the next, which makes a register by posting date differ from one by trade date.
const QDate kD1{2024, 7, 2}, kD2{2024, 7, 3}, kD3{2024, 7, 4};
const std::vector<QDate> kDays = {kD1, kD2, kD3};
using Texts = std::vector<QString>;
const Texts kExchanges = {"MCX", "NCDEX"};
// A SCRIPCD value that splits the service-tax lines: a line carrying it is kept out of the
// client's own brokerage and, on the exchange's service-tax account, goes to the other charges
// instead.
const QString kFosEntry = "F&OSTM";

Decimal D(const QString& t) { return Decimal::fromText(t); }
Decimal D(long long v) { return Decimal::fromInteger(v); }
QString dmy(const QDate& d) { return d.toString("dd-MM-yyyy"); }
// A figure as the comparison writes it: exact, no trailing zeros.
QString num(const Decimal& d) { return d.toExactText(); }
// Sums are carried exactly and rounded only here, when a cell is written. Rounding each line first
// could drift from the register's figure.
QString money(const Decimal& d) { return num(cents(d)); }

// ---- The books as stored, read plainly ----

using Opt = std::optional<Decimal>;
// For adding up, where NULL counts as nothing.
Decimal z(const Opt& d) { return d.value_or(Decimal{}); }
// NULL and zero both fail, which is how the expected rows leave out lines without an amount.
bool nonZero(const Opt& d) { return d && !d->isZero(); }

// One ledger row. The party is the account the line stands on; on a charge's control account,
// etaxClient names the client it was raised for and is empty on the client's own lines. Amounts
// stay nullable because some registers show NULL as an empty cell and zero as 0.
struct Line {
    long long rowId = 0;
    QString party, exchange, billNo, trnType, scripCd, etaxClient;
    QDate wdate, trDate;
    Opt debit, credit, brok, stax, wnsetax;
};
// Filled by position in readBooks. The fields are of one type, so two of them swapped would still
// compile and give wrong figures; keep both orders in step.
struct Party {
    QString name, branch, subBranch, state, group, add1;
};
// The control accounts of one exchange, also filled by position in readBooks. An account that is
// not set reads as empty and must match no line.
struct ParaRow {
    QString nsetaxcd, demat, stamp, staxcd, cmid;
};
// One leg of a trade, the quantity negative for a sale. A missing multi1 counts as a factor of 1
// in turnoverOf.
struct TradeRow {
    long long rowId = 0;
    QString client, exchange, contract, symbol, status, tradeNo, orderNo, time;
    QDate day, expiry;
    Decimal qty, price, multiplier;
    Opt multi1, brok;
};
// One stored bill. The two dates differ in use: bdate is compared with trade dates, while billDate
// picks the bills when a register is asked for by posting date.
struct BillRow {
    QString client, exchange, billNo;
    QDate bdate, billDate;
    Opt brok, stax, nsetax, staxTurn, stamp, staxStamp, minBrok, staxMinBrok, tax1, staxTax1;
};

// A snapshot of the tables, which does not follow later changes. Code that writes to the books has
// to come before the readBooks whose result is compared, so each of the two checks reads its own.
struct Books {
    std::vector<Line> lines;
    std::map<QString, Party> parties;  // the first master row by name, as the registers join it
    std::map<QString, ParaRow> para;   // by exchange, its latest row
    std::map<QString, std::set<QString>> tax1Stax, stampAccounts, minBrokStax;  // by exchange
    std::vector<TradeRow> trades;
    std::vector<BillRow> bills;
    std::map<QString, Opt> lots;  // exchange|contract: the last entered
};

// Keeps NULL apart from zero, which a plain decimal could not.
Opt opt(const Row& r, const char* column) { return r.isNull(column) ? Opt() : Opt(r.decimal(column)); }

// Loads whole tables without filters or joins, so that the selection done by the registers' own
// queries is worked out a second time in plain code and not copied.
Books readBooks(TestCompany& c) {
    Books b;
    Db& db = c.db();
    for (const Row& r : db.rows("SELECT * FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID"))
        b.lines.push_back({.rowId = r.integer("ROW_ID"), .party = r.text("PARTY_CD"), .exchange = r.text("EXCHANGE"),
                           .billNo = r.text("BILLNO"), .trnType = r.text("TRN_TYPE"), .scripCd = r.text("SCRIPCD"),
                           .etaxClient = r.text("ETAX_CLIENT"), .wdate = r.date("WDATE"), .trDate = r.date("TR_DATE"),
                           .debit = opt(r, "DEBIT"), .credit = opt(r, "CREDIT"), .brok = opt(r, "BROK"),
                           .stax = opt(r, "STAX"), .wnsetax = opt(r, "WNSETAX")});
    // Names run downwards and a later row overwrites an earlier one, so the alphabetically first
    // name stays. K2 has the rows Client K2 and Another K2: the second overwrites the first, and
    // K2 ends up with branch B1 and no state or group.
    for (const Row& r : db.rows("SELECT * FROM " + c.table("PARTYMST") + " ORDER BY PAR_NAME DESC"))
        b.parties[r.text("PAR_CODE")] = {r.text("PAR_NAME"), r.text("BRANCHIND"), r.text("BRANCHIND_SUB"),
                                         r.text("STATECODE"), r.text("GROUPCLIENT"), r.text("PAR_ADD1")};
    // Read in ascending ROW_ID with overwriting, so the newest settings row of an exchange is the
    // one kept.
    for (const Row& r : db.rows("SELECT * FROM " + c.table("PARA") + " ORDER BY ROW_ID"))
        b.para[r.text("EXCHANGE")] = {r.text("NSETAXCD"), r.text("DEMCHARGCONTROL"), r.text("STAMPDUTYCONTROL"),
                                      r.text("STAXCD"), r.text("COMCMID")};
    for (const Row& r : db.rows("SELECT * FROM " + c.table("TAX_DETAIL"))) {
        // Three tax types feed three sets of accounts, each by exchange. Empty accounts are left
        // out, since an empty entry in a set would match ledger lines that have no party.
        const QString e = r.text("EXCHANGE"), type = r.text("TAXTYPE");
        if (type == "TAX1" && !r.text("STAX_CONTROLAC").isEmpty()) b.tax1Stax[e].insert(r.text("STAX_CONTROLAC"));
        if (type == "STAMPDUTY" && !r.text("CONTROLAC").isEmpty()) b.stampAccounts[e].insert(r.text("CONTROLAC"));
        if (type == "TOTMINBROK" && !r.text("STAX_CONTROLAC").isEmpty())
            b.minBrokStax[e].insert(r.text("STAX_CONTROLAC"));
    }
    for (const Row& r : db.rows("SELECT * FROM " + c.table("COTRNMAST") + " ORDER BY ROW_ID"))
        b.trades.push_back({.rowId = r.integer("ROW_ID"), .client = r.text("CLIENTCODE"), .exchange = r.text("EXCHANGE"),
                            .contract = r.text("SECURITYNAME"), .symbol = r.text("SYMBOL"),
                            .status = r.text("TRADESTATUS"), .tradeNo = r.text("TRADENO"), .orderNo = r.text("ORDERNO"),
                            .time = r.text("TRADE_TIME"), .day = r.date("TRADE_DATE"), .expiry = r.date("EXPIRYDATE"),
                            .qty = r.decimal("TRN_QTY"), .price = r.decimal("TRADEPRICE"),
                            .multiplier = r.decimal("MULTIPLIER"), .multi1 = opt(r, "MULTI1"), .brok = opt(r, "TRN_BROK")});
    // No order is asked for: the bills are only summed or gathered into sets.
    for (const Row& r : db.rows("SELECT * FROM " + c.table("COBILL")))
        b.bills.push_back({.client = r.text("CLIENTID"), .exchange = r.text("EXCHANGE"), .billNo = r.text("BILLNO"),
                           .bdate = r.date("BDATE"), .billDate = r.date("BILLDATE"), .brok = opt(r, "BROK"),
                           .stax = opt(r, "STAX"), .nsetax = opt(r, "NSETAX"), .staxTurn = opt(r, "STAX_TURN"),
                           .stamp = opt(r, "STAMP"), .staxStamp = opt(r, "STAX_STAMP"), .minBrok = opt(r, "TOTMINBROK"),
                           .staxMinBrok = opt(r, "STAX_TOTMINBROK"), .tax1 = opt(r, "TAX1"),
                           .staxTax1 = opt(r, "STAX_TAX1")});
    // Keyed by exchange as well as name, because buildMasters may list the same contract name on
    // the other exchange with another lot. A NULL lot is stored too, so a listed contract without
    // a lot differs from one not listed.
    for (const Row& r : db.rows("SELECT * FROM " + c.table("COCONTRACTS") + " ORDER BY ROW_ID"))
        b.lots[r.text("EXCHANGE") + "|" + r.text("CONTNAME")] = opt(r, "MKTLOT");
    return b;
}

// ---- Comparing ----

// A register's rows as texts: dates dd-MM-yyyy, numbers exact, NULL empty.
QStringList shownRows(const report::ReportTable& t) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (size_t c = 0; c < t.columns().size(); ++c) {
            // NULL is tested first, since a number cell is dereferenced without a further check.
            // The cells are joined by a bar, so no text in the seeded data may contain one: the
            // quantity cell is later found again by splitting.
            const QVariant& v = t.row(r)[qsizetype(c)];
            if (v.isNull()) cells << QString();
            else if (v.typeId() == QMetaType::QDate) cells << dmy(v.toDate());
            else if (t.columns()[c].type == report::ColumnType::Number) cells << num(*Decimal::fromVariant(v));
            else cells << v.toString();
        }
        out << cells.join('|');
    }
    return out;
}

// The amounts of each printed line that begins with `label`, in the order printed.
QStringList printedTotals(const report::Report& r, const QString& label) {
    QStringList out;
    for (const QString& line : QString::fromUtf8(report::renderText(r)).split('\n')) {
        const QString t = line.trimmed();
        // The blank after the label is part of the match, and the line has to begin with it.
        // Asking for Total therefore skips State Total, Day Total and Grand Total lines.
        if (!t.startsWith(label + " ")) continue;
        QStringList amounts;
        for (const QString& token : t.mid(label.size()).split(' ', Qt::SkipEmptyParts)) {
            // Thousands separators are taken out and the number is written without trailing zeros,
            // so a printed 1,250.50 becomes 1250.5 and can be compared with a computed sum. A
            // token that is no number keeps its text behind a question mark, which makes the
            // mismatch readable.
            const std::optional<Decimal> d = Decimal::parse(QString(token).remove(','));
            amounts << (d ? num(*d) : "?" + token);
        }
        out << amounts.join('|');
    }
    return out;
}

// The sums of a register's amount columns, as its total line should print them; per group of `groupBy` when given.
QStringList columnSums(const report::ReportTable& t, const QStringList& columns, const QString& groupBy = {}) {
    // Adds up in one pass and writes a line of sums whenever a group ends. The table has to hold
    // each group's rows together: a group that came back later would get a second line.
    QStringList out;
    std::vector<Decimal> sums(size_t(columns.size()));
    // Writes the running sums as one line and sets them back to zero for the next group.
    const auto flush = [&] {
        QStringList cells;
        for (const Decimal& d : sums) cells << num(d);
        out << cells.join('|');
        sums.assign(sums.size(), Decimal{});
    };
    const int group = groupBy.isEmpty() ? -1 : t.columnIndex(groupBy);
    for (int r = 0; r < t.rowCount(); ++r) {
        // Compares with the row before, so the first row of the table starts a group without
        // closing one.
        if (group >= 0 && r > 0 && t.row(r)[group] != t.row(r - 1)[group]) flush();
        for (qsizetype c = 0; c < columns.size(); ++c)
            sums[size_t(c)] += Decimal::fromVariant(t.row(r)[t.columnIndex(columns[c])]).value_or(Decimal{});
    }
    // Without grouping, an empty register still expects one total line of zeros. With grouping it
    // expects none, as there is no group to close.
    if (group < 0 || t.rowCount() > 0) flush();
    return out;
}

// Sets the printed totals against the sums of the same table, not against the books. It shows that
// printing adds up rightly; whether the rows themselves are right is for expectSameRows.
void expectTotals(const QString& what, unsigned seed, const report::Report& r, const QString& label,
                  const QStringList& columns, const QString& groupBy = {}) {
    EXPECT_EQ(printedTotals(r, label), columnSums(r.table, columns, groupBy)) << what.toStdString() << " printed "
                                                                              << label.toStdString() << ", seed " << seed;
}

// ---- The registers worked out from the books ----

bool within(const QDate& d, const Period& p) { return d.isValid() && p.from.isValid() && p.to.isValid() && d >= p.from && d <= p.to; }
// An empty start means everyone, whatever the end holds. A start with an empty end means no one,
// and so does a reversed pair: K5 to K2 matches no code. Codes are compared as text.
bool inRange(const QString& code, const registers::ClientRange& range) {
    return range.from.isEmpty() || (code >= range.from && code <= range.to && !range.to.isEmpty());
}
// A trade's value: units at the price, the multiplier and a currency pair's factor.
Decimal turnoverOf(const TradeRow& t) { return t.qty.abs() * t.price * t.multiplier * t.multi1.value_or(D(1)); }
// Clients without a branch are listed under the head office.
QString branchKey(const Party& p) { return p.branch.isEmpty() ? QString("HO") : p.branch; }

// Service Tax Register(New). The columns in the order of their sums; TOTAL_CHRG and TOTAL_STAX made of them.
enum StaxColumn { kBrok, kStaxBrok, kTurn, kStaxTurn, kDem, kStaxDem, kOth, kStaxOth, kTurnover, kTax1, kStaxTax1, kStaxColumns };
using StaxSums = std::array<Decimal, kStaxColumns>;

// Walks the ledger once and offers each line to every charge in turn; the tests are independent,
// and a line lands in each column whose test it meets. Trades are added for the turnover, and then
// the sums are written out. Days are keyed by ISO text, so the map's order is the order of time,
// and of the codes when listed by client.
QStringList serviceTaxExpected(const Books& b, const registers::ServiceTaxRequest& q) {
    std::map<QString, StaxSums> rows;  // by day (ISO) or client
    const bool all = q.exchange == kAllExchanges;
    // A code without a master row is dropped even when no filter is set, as a join to the master
    // would do. A journal naming NOMAST therefore leaves no trace in the register.
    const auto clientPasses = [&](const QString& client) {
        const auto p = b.parties.find(client);
        if (p == b.parties.end()) return false;
        if (!q.client.isEmpty() && client != q.client) return false;
        if (!q.branch.isEmpty() && p->second.branch != q.branch) return false;
        if (!q.subBranch.isEmpty() && p->second.subBranch != q.subBranch) return false;
        return true;
    };
    // Adds an amount and its tax to the row of the day or client. The row comes into being only
    // once the client has passed the filters, but it stays if its amounts cancel out to zero.
    // Passing kStaxColumns as the tax column means there is no tax to add, as for the turnover.
    const auto add = [&](const QDate& day, const QString& client, StaxColumn amount, const Decimal& a, StaxColumn tax,
                         const Decimal& t) {
        if (!clientPasses(client)) return;
        StaxSums& s = rows[q.byClient ? client : day.toString(Qt::ISODate)];
        s[amount] += a;
        if (tax != kStaxColumns) s[tax] += t;
    };
    // By client, the bills of an expiry are left out. A TAX1 line from DLYEXP with 4 of charge and
    // 0.40 of tax counts in the register by date but not in the one by client.
    const std::set<QString> tax1Bills = q.byClient ? std::set<QString>{"DLYMTM", "OPTDLY"}
                                                   : std::set<QString>{"DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"};
    for (const Line& l : b.lines) {
        const QDate day = q.tradeDate ? l.trDate : l.wdate;
        if (!within(day, q.period) || (!all && l.exchange != q.exchange)) continue;
        const auto pa = b.para.find(l.exchange);
        // An exchange without settings gets blank accounts, which the tests below match to
        // nothing.
        const ParaRow para = pa == b.para.end() ? ParaRow{} : pa->second;
        const auto listed = [&](const std::map<QString, std::set<QString>>& m) {
            const auto i = m.find(l.exchange);
            return i != m.end() && i->second.count(l.party);
        };
        const bool brok = nonZero(l.brok), stax = nonZero(l.stax);
        // The check for a blank account matters: NCDEX has no demat account, and without the check
        // a line with an empty party would pass as a demat charge.
        const auto is = [&](const QString& account) { return !account.isEmpty() && l.party == account; };
        // The client's own brokerage (with or without service tax when so asked).
        if (l.etaxClient.isEmpty() && brok && l.scripCd != kFosEntry && (q.includeZeroStax || stax))
            add(day, l.party, kBrok, z(l.brok), kStaxBrok, z(l.stax));
        // Departure kept: the minimum-brokerage top-up's service-tax row counts as the client's brokerage.
        if (listed(b.minBrokStax) && brok && stax) add(day, l.etaxClient, kBrok, z(l.brok), kStaxBrok, z(l.stax));
        // Only lines of transaction type F count as the fee; a journal on the same account with
        // another type is passed over.
        if (l.trnType == "F" && is(para.nsetaxcd) && brok && stax)
            add(day, l.etaxClient, kTurn, z(l.brok), kStaxTurn, z(l.stax));
        // Booked under the client the line names, not under the demat account it stands on.
        if (is(para.demat) && brok && stax) add(day, l.etaxClient, kDem, z(l.brok), kStaxDem, z(l.stax));
        // Departures kept: the STAMPDUTY set-up's account beside the settings' one, and the duty as credit less
        // debit, so a duty paid back lessens it.
        if ((is(para.stamp) || listed(b.stampAccounts)) && (nonZero(l.credit) || nonZero(l.debit)) &&
            (q.includeZeroStax || stax))
            add(day, l.etaxClient, kOth, z(l.credit) - z(l.debit), kStaxOth, z(l.stax));
        // These lines name the account itself as the party, so the amount goes under the account's
        // own code and needs that code's master row. The same lines were kept out of the client's
        // brokerage above and are not counted twice.
        if (is(para.staxcd) && l.scripCd == kFosEntry && brok && stax)
            add(day, l.party, kOth, z(l.brok), kStaxOth, z(l.stax));
        // Departure kept: the option bills' TAX1 counts as the futures bills' does.
        if (listed(b.tax1Stax) && brok && stax && tax1Bills.count(l.scripCd))
            add(day, l.etaxClient, kTax1, z(l.brok), kStaxTax1, z(l.stax));
    }
    if (q.showTurnover) {
        // Clearing codes of all exchanges are collected, whichever exchange is asked for. Turnover
        // takes the absolute quantity, so a client's purchase of 5 at 100 and its mirror row of -5
        // would otherwise give 1000 instead of 500 on that day.
        std::set<QString> clearing;
        for (const auto& [e, p] : b.para)
            if (!p.cmid.isEmpty()) clearing.insert(p.cmid);
        for (const TradeRow& t : b.trades) {
            // Turnover goes by the trade day even when the charges are picked by posting date.
            if (!within(t.day, q.period) || (!all && t.exchange != q.exchange)) continue;
            // Rows without a status and the BF and CF rows carry no turnover; neither do the
            // clearing codes.
            if (t.status.isEmpty() || t.status == "BF" || t.status == "CF" || clearing.count(t.client)) continue;
            // Departure kept: a currency pair's turnover at its factor.
            add(t.day, t.client, kTurnover, turnoverOf(t), kStaxColumns, {});
        }
    }
    QStringList out;
    for (const auto& [key, s] : rows) {
        // The cells follow the register's column order. A row by client leaves the date empty, and
        // a row by date leaves the code and name empty.
        QStringList cells = {dmy(q.period.from), dmy(q.period.to), q.exchange};
        if (q.byClient) cells << QString() << key << b.parties.at(key).name;
        else cells << dmy(QDate::fromString(key, Qt::ISODate)) << QString() << QString();
        for (StaxColumn k : {kBrok, kStaxBrok, kTurn, kStaxTurn, kDem, kStaxDem, kOth, kStaxOth}) cells << money(s[k]);
        // The totals add the exact sums and are rounded once. Brokerage of 0.004 and a fee of
        // 0.004 each show as 0, while their total of 0.008 shows as 0.01. Turnover is no charge
        // and stays out.
        cells << money(s[kBrok] + s[kTurn] + s[kDem] + s[kOth] + s[kTax1])
              << money(s[kStaxBrok] + s[kStaxTurn] + s[kStaxDem] + s[kStaxOth] + s[kStaxTax1]) << q.narration
              << money(s[kTurnover]) << money(s[kTax1]) << money(s[kStaxTax1]);
        out << cells.join('|');
    }
    return out;
}

// Stampduty Register.
QStringList stampExpected(const Books& b, const registers::StampRequest& q) {
    using Form = registers::StampRequest::Form;
    // The four forms are two independent choices: a row per client or per day, and grouping by
    // state or by branch. The rest of the calculation uses just these two flags.
    const bool clientWise = q.form == Form::BranchClient || q.form == Form::StateClient;
    const bool byState = q.form == Form::StateClient || q.form == Form::StateDate;
    // Gives the client's master row, or null when it has none or is filtered out. The pointer
    // leads into the books, which outlive this calculation. The branch filter compares the branch
    // as stored, whereas the key of a row shows a blank branch as HO.
    const auto party = [&](const QString& code) -> const Party* {
        const auto p = b.parties.find(code);
        if (p == b.parties.end() || !inRange(code, q.clients)) return nullptr;
        if (!q.branch.isEmpty() && p->second.branch != q.branch) return nullptr;
        return &p->second;
    };
    const auto key = [&](const Party& p) { return byState ? p.state : branchKey(p); };
    // Decides which legs count towards turnover; legs with status CL count only when the request
    // includes closed ones.
    const auto counted = [&](const TradeRow& t) {
        return !t.status.isEmpty() && t.status != "BF" && t.status != "CF" && (q.includeClosed || t.status != "CL");
    };
    struct Sum {
        Decimal stamp, turnover;
    };
    std::map<QStringList, Sum> rows;  // by the row's leading texts
    // Nine leading cells, so the stamp duty is the tenth cell of a client row. That is the index 9
    // checkAgainstTheBills reads.
    const auto clientKey = [&](const QString& exchange, const QString& code, const Party& p) {
        return QStringList{exchange, key(p), code, p.name, p.add1, QString(), QString(), QString(), QString()};
    };
    // One exchange is worked out from its ledger accounts, all exchanges from the bills. The two
    // ways also choose their turnover dates differently.
    if (q.exchange != registers::kAllExchangesStamp) {
        const QString e = q.exchange;
        std::set<QString> accounts;
        if (b.para.count(e) && !b.para.at(e).stamp.isEmpty()) accounts.insert(b.para.at(e).stamp);
        // Departure kept: the STAMPDUTY set-up's account beside the settings' one.
        if (b.stampAccounts.count(e)) accounts.insert(b.stampAccounts.at(e).begin(), b.stampAccounts.at(e).end());
        // The earliest and latest trade date among the stamp duty lines, which become the span for
        // the turnover. Take the period 3 to 3 July by posting date: if its lines were traded on
        // the 2nd, the span is 2 to 2 July, so the trades behind the duty are counted.
        QDate t1, t2;
        for (const Line& l : b.lines) {
            const QDate day = q.tradeDate ? l.trDate : l.wdate;
            if (!accounts.count(l.party) || l.exchange != e || !within(day, q.period)) continue;
            // Done before the lines without a client are skipped, so such a line still widens the
            // span although it adds no duty.
            if (l.trDate.isValid()) {
                if (!t1.isValid() || l.trDate < t1) t1 = l.trDate;
                if (!t2.isValid() || l.trDate > t2) t2 = l.trDate;
            }
            if (l.etaxClient.isEmpty()) continue;
            const Party* p = party(l.etaxClient);
            if (!p) continue;
            const QStringList k = clientWise ? clientKey(e, l.etaxClient, *p)
                                             : QStringList{e, key(*p), QString(), QString(), dmy(l.wdate)};
            // A duty of 10 credited and 4 debited for the same client leaves 6.
            rows[k].stamp += z(l.credit) - z(l.debit);
        }
        if (clientWise) {
            // With no dated stamp duty line to go by, the asked period is used for the end that is
            // missing.
            if (!t1.isValid()) t1 = q.period.from;
            if (!t2.isValid()) t2 = q.period.to;
            const Period span{t1, t2};
            // Turnover is shown only for clients with a bill in the span that carries stamp duty.
            // Without this, clients who pay none would appear with turnover.
            std::set<QString> billed;
            for (const BillRow& bill : b.bills)
                if (bill.exchange == e && within(bill.bdate, span) && nonZero(bill.stamp)) billed.insert(bill.client);
            for (const TradeRow& t : b.trades) {
                if (t.exchange != e || !within(t.day, span) || !counted(t) || !billed.count(t.client)) continue;
                // This may create a row: a client billed with duty inside the span, but with no
                // duty line in the period, appears with turnover and a duty of zero.
                if (const Party* p = party(t.client)) rows[clientKey(e, t.client, *p)].turnover += turnoverOf(t);
            }
        }
    } else {
        // By trade date the bill's own day decides, otherwise the day it was billed on.
        const auto billDay = [&](const BillRow& bill) { return q.tradeDate ? bill.bdate : bill.billDate; };
        // Exchange and client together, since a client may owe stamp duty on one exchange and not
        // on the other; the turnover must follow the same split.
        std::set<QString> billed;  // exchange|client
        for (const BillRow& bill : b.bills) {
            if (!within(billDay(bill), q.period) || !nonZero(bill.stamp)) continue;
            billed.insert(bill.exchange + "|" + bill.client);
            const Party* p = party(bill.client);
            if (!p) continue;
            const QStringList k = clientWise ? clientKey(bill.exchange, bill.client, *p)
                                             : QStringList{bill.exchange, key(*p), QString(), QString(), dmy(bill.bdate)};
            rows[k].stamp += z(bill.stamp);
        }
        if (clientWise)
            for (const TradeRow& t : b.trades) {
                // Here the trades are taken from the asked period itself, even when the bills were
                // chosen by posting date.
                if (!within(t.day, q.period) || !counted(t) || !billed.count(t.exchange + "|" + t.client)) continue;
                if (const Party* p = party(t.client)) rows[clientKey(t.exchange, t.client, *p)].turnover += turnoverOf(t);
            }
    }
    QStringList out;
    // The date forms carry no turnover, so that cell is written as 0.
    for (const auto& [k, s] : rows) out << (k + QStringList{money(s.stamp), money(clientWise ? s.turnover : D(0))}).join('|');
    return out;
}

// Transaction Tax Register, in its order.
QStringList transactionTaxExpected(const Books& b, const registers::TransactionTaxRequest& q) {
    // Lines on the fee's own control account are left out, or each fee would be listed twice: once
    // at the client and once at the account.
    const QString control = b.para.count(q.exchange) ? b.para.at(q.exchange).nsetaxcd : QString();
    std::vector<const Line*> lines;
    for (const Line& l : b.lines)
        if (within(l.wdate, q.period) && l.exchange == q.exchange && l.party != control && nonZero(l.wnsetax) &&
            b.parties.count(l.party) && inRange(l.party, q.clients))
            lines.push_back(&l);
    // The rows are compared in order, so the sort has to leave no ties. The row number settles
    // several lines of one client on one day.
    std::stable_sort(lines.begin(), lines.end(), [](const Line* a, const Line* c) {
        return std::tie(a->wdate, a->party, a->rowId) < std::tie(c->wdate, c->party, c->rowId);
    });
    QStringList out;
    for (const Line* l : lines)
        out << QStringList{l->party, b.parties.at(l->party).name, l->billNo, dmy(l->wdate), money(*l->wnsetax)}.join('|');
    return out;
}

// A sum of a column that may be null on every line, as the database sums it.
struct NullableSum {
    // Stays empty until a value that is not NULL arrives. NULL and NULL give an empty cell,
    // whereas NULL and 0 give 0.
    Opt value;
    void add(const Opt& d) {
        if (d) value = z(value) + *d;
    }
    QString text() const { return value ? money(*value) : QString(); }
};

// Form ST3, by year and month.
QStringList formSt3Expected(const Books& b, const registers::FormSt3Request& q) {
    // On MCX this is STAXAC, counted beside SERTAX; on NCDEX it is SERTAX itself, so the two tests
    // name one account.
    const QString own = b.para.count(q.exchange) ? b.para.at(q.exchange).staxcd : QString();
    std::map<QString, std::array<NullableSum, 3>> months;
    for (const Line& l : b.lines) {
        // Departure kept: the exchange's own service-tax account beside SERTAX.
        if ((l.party != "SERTAX" && (own.isEmpty() || l.party != own)) || l.exchange != q.exchange ||
            !within(l.wdate, q.period))
            continue;
        // Year before month in the key, so that the months of different years would sort in order
        // of time. The row then shows them the other way round: the key 2024|07 becomes month 07,
        // year 2024.
        auto& m = months[l.wdate.toString("yyyy|MM")];
        m[0].add(l.credit);
        m[1].add(l.debit);
        m[2].add(l.brok);
    }
    QStringList out;
    // Unlike the early registers, this form shows 0 for a sum made of NULLs alone, hence the z
    // around each value.
    for (const auto& [ym, m] : months)
        out << QStringList{ym.section('|', 1), ym.section('|', 0, 0), money(z(m[0].value)), money(z(m[1].value)),
                           money(z(m[2].value))}
                   .join('|');
    return out;
}

// The clients' own brokerage lines of the early registers. Departures kept: the exchange's own service-tax
// account is left out beside ETAX and SERTAX, and so are the charges' control rows that name their client.
std::vector<const Line*> brokerageLines(const Books& b, const registers::EarlyRequest& q) {
    // Left blank when the exchange has no settings; the comparison below then excludes no account
    // that has a master row.
    const QString own = b.para.count(q.exchange) ? b.para.at(q.exchange).staxcd : QString();
    std::vector<const Line*> out;
    for (const Line& l : b.lines)
        if (within(l.wdate, q.period) && l.exchange == q.exchange && nonZero(l.brok) && b.parties.count(l.party) &&
            l.etaxClient.isEmpty() && l.party != "ETAX" && l.party != "SERTAX" && l.party != own &&
            inRange(l.party, q.clients))
            out.push_back(&l);
    return out;
}

QStringList liabilityExpected(const Books& b, const registers::EarlyRequest& q) {
    // One row per client over the whole period, sorted by code through the map.
    std::map<QString, std::pair<NullableSum, NullableSum>> sums;
    for (const Line* l : brokerageLines(b, q)) {
        sums[l->party].first.add(l->brok);
        // The brokerage is present on each of these lines, but the tax may be NULL. A client whose
        // lines all lack it gets an empty cell, not 0.
        sums[l->party].second.add(l->stax);
    }
    QStringList out;
    for (const auto& [code, s] : sums)
        out << QStringList{code, b.parties.at(code).name, s.first.text(), s.second.text()}.join('|');
    return out;
}

QStringList summaryExpected(const Books& b, const registers::EarlyRequest& q) {
    const QString own = b.para.count(q.exchange) ? b.para.at(q.exchange).staxcd : QString();
    // One row per posting day. The account set differs from Form ST3: a SERTAX line on MCX is not
    // counted here, as MCX's own account is STAXAC, while on NCDEX it is.
    std::map<QDate, std::array<NullableSum, 3>> days;
    for (const Line& l : b.lines)
        if ((l.party == "ETAX" || (!own.isEmpty() && l.party == own)) && l.exchange == q.exchange &&
            within(l.wdate, q.period)) {
            days[l.wdate][0].add(l.brok);
            days[l.wdate][1].add(l.debit);
            days[l.wdate][2].add(l.credit);
        }
    QStringList out;
    for (const auto& [day, s] : days)
        out << QStringList{q.exchange, dmy(day), s[0].text(), s[1].text(), s[2].text()}.join('|');
    return out;
}

QStringList billRegisterExpected(const Books& b, const registers::EarlyRequest& q) {
    // The same lines as the liability register, listed singly instead of summed, so the two
    // expectations share one selection rule.
    std::vector<const Line*> lines = brokerageLines(b, q);
    std::stable_sort(lines.begin(), lines.end(), [](const Line* a, const Line* c) {
        return std::tie(a->wdate, a->party, a->rowId) < std::tie(c->wdate, c->party, c->rowId);
    });
    QStringList out;
    for (const Line* l : lines)
        out << QStringList{l->party, b.parties.at(l->party).name, l->billNo, dmy(l->wdate), money(*l->brok),
                           l->stax ? money(*l->stax) : QString()}
                   .join('|');
    return out;
}

// Register of Transactions. The quantity in lots is cut to eight places on both sides: the database's quotient
// carries as many places as it likes.
QString lotsText(const Decimal& q) { return num(q.rounded(8, RoundingMode::HalfAwayFromZero)); }

QStringList transactionRegisterExpected(const Books& b, const reports::RegisterFilter& f) {
    // The filter carries its dates as text. A date that cannot be read becomes invalid, and within
    // then lets no trade through.
    const QDate from = QDate::fromString(f.fromDate, "dd-MM-yyyy"), to = QDate::fromString(f.toDate, "dd-MM-yyyy");
    QStringList out;
    for (const TradeRow& t : b.trades) {
        if (!within(t.day, {from, to}) || t.exchange != f.exchange) continue;
        // Departure kept: a leg without a status is listed.
        if (t.status == "BF" || t.status == "CF" || t.status == "CL") continue;
        const auto p = b.parties.find(t.client);
        const auto lot = b.lots.find(t.exchange + "|" + t.contract);
        // The trade needs both a client in the master and its contract listed on that same
        // exchange. The lot itself may still be NULL at this point, which is handled below.
        if (p == b.parties.end() || lot == b.lots.end()) continue;
        // An empty end with a start given matches no client, the same outcome inRange gives the
        // tax registers.
        if (!f.clientFrom.isEmpty() && !(t.client >= f.clientFrom && t.client <= f.clientTo)) continue;
        if (!f.branch.isEmpty() && branchKey(p->second) != f.branch) continue;
        if (!f.group.isEmpty() && p->second.group != f.group) continue;
        // NCDEX shows the quantity as traded, MCX in lots. With SILVER's lot of 3, a quantity of 5
        // gives 1.666666666667 and is compared as 1.66666667. CRUDE has no lot, so its cell is
        // empty; the test also keeps a lot of zero from being divided by.
        QString qty = lotsText(t.qty);
        if (t.exchange == "MCX")
            qty = lot->second && !lot->second->isZero()
                      ? lotsText(Decimal::divide(t.qty, *lot->second, 12, RoundingMode::HalfAwayFromZero))
                      : QString();
        // The value has the sign of the money: buying 2 at 100.50 gives -201, selling them gives
        // 201. The multiplier plays no part in it, unlike in the tax registers' turnover. The
        // price keeps its four places, and only the value and the brokerage are rounded.
        out << QStringList{dmy(from), dmy(to), f.exchange, t.exchange, t.client, p->second.name, dmy(t.day),
                           t.tradeNo, t.time, t.orderNo, t.symbol, dmy(t.expiry), qty, num(t.price),
                           money(-(t.qty * t.price)), money(z(t.brok)), t.symbol}
                   .join('|');
    }
    return out;
}

// ---- The generated period ----

struct Contract {
    QString exchange, symbol;
    QString multiplier;
    QVariant lot;  // null: the master gives none
    int base;
    QDate expiry;
    // Builds the name the trades, prices and contract master have in common: CRUDE expiring on 3
    // July 2024 is FUTCOMCRUDE03JUL2024.
    QString name() const { return ("FUTCOM" + symbol + expiry.toString("ddMMMyyyy")).toUpper(); }
};

using Random = test::SeededRandom;

// Holds one company and one random sequence for a seed. The steps build on each other: masters,
// trades and prices, posting, the check against the bills, journals, the check of the registers.
// Since every choice is drawn from the same sequence, a draw added or moved changes everything
// generated after it for that seed.
class GeneratedRegisters : public ::testing::TestWithParam<unsigned> {
protected:
    unsigned seed() const { return GetParam(); }
    QString T(const QString& t) { return c.table(t); }
    void exec(const QString& sql, const QVariantList& p = {}) { c.db().exec(sql, p); }

    // A price of four places, often half a paisa off a whole one.
    Decimal price(int base) {
        static const Texts tails = {"0050", "0049", "0051", "2500", "0000", "9950", "1234", "5000"};
        const QString tail = r.chance(60) ? r.among(tails) : QString::number(r.pick(0, 9999)).rightJustified(4, '0');
        // The tails around half a paisa make rounding matter. With base 1050, a draw of -3 and the
        // tail 0050, the price is 1047.0050.
        return D(QString::number(base + r.pick(-20, 20)) + "." + tail);
    }

    void buildMasters() {
        c.session().LoginUserId = "clerk";
        insertRow(c, "USERFILE", {{"USERID", "clerk"}});
        // The two exchanges differ on purpose where the registers do. MCX has a service-tax
        // account of its own, STAXAC, and a demat account; NCDEX uses SERTAX and has no demat
        // account.
        exec("UPDATE " + T("PARA") +
             " SET COMCMID = 'MCXCM', COMCLGBANK = 'CLGBANK', STAXCD = 'STAXAC', NSETAXCD = 'TRNMCX',"
             " STAMPDUTYCONTROL = 'STPMCX', STAXSTAMP_CONTROL = 'STPSTAX', DEMCHARGCONTROL = 'DEMMCX', STAXPER = 18,"
             " STAXPER_OLD = 10.2, NEWSTAXDATE = DATE '2024-01-01', STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
             " DATABLOCKDATE = NULL, STAMPDUTYNARR = 'Stamp Duty', FINYRFROM = '2024-04-01', FINYRTO = '2025-03-31'"
             " WHERE EXCHANGE = 'MCX'");
        exec("UPDATE " + T("PARA") +
             " SET COMCMID = 'NCDCM', COMCLGBANK = 'CLGBANK', STAXCD = 'SERTAX', NSETAXCD = 'TRNNCD',"
             " STAMPDUTYCONTROL = 'STPNCD', STAXSTAMP_CONTROL = 'STPSTAX', DEMCHARGCONTROL = NULL, STAXPER = 12.36,"
             " STAXPER_OLD = 10.2, NEWSTAXDATE = DATE '2024-01-01', STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
             " DATABLOCKDATE = NULL, STAMPDUTYNARR = NULL, FINYRFROM = '2024-04-01', FINYRTO = '2025-03-31'"
             " WHERE EXCHANGE = 'NCDEX'");
        // The settings row is replaced, not added to, so the drawn rounding choice is the one in
        // force.
        exec("DELETE FROM " + T("PARAMETERS"));
        insertRow(c, "PARAMETERS", {{"NETAMOUNTROUND", r.chance(50) ? "Y" : "N"}, {"NEWBILL_STAMP", "N"},
                                    {"TURNTAXONEXP", "Y"}});
        insertRow(c, "BRANCHMST", {{"CODE", "HO"}, {"NAME", "Head Office"}});
        insertRow(c, "BRANCHMST", {{"CODE", "B1"}, {"NAME", "Branch One"}});
        // The minimum-brokerage top-up on MCX, its service tax on an account of its own; the net amount's round-off
        // joins the top-up, so NCDEX has the accounts too.
        for (const QString& e : kExchanges)
            insertRow(c, "TAX_DETAIL", {{"EXCHANGE", e}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                                        {"STAX_CONTROLAC", "MINBRKSTAX"}});
        // Now and then the service tax on MCX's transaction fee.
        if (r.chance(50)) {
            // The switch, the account and the rate row go together. Without this branch the fee
            // carries no service tax, and the fee column of the service tax register leaves such
            // fees out.
            exec("UPDATE " + T("PARA") + " SET STAXTURN_ACTIVATE = 'Y', STAXTURN_CONTROL = 'TRNSTAX' WHERE EXCHANGE = 'MCX'");
            insertRow(c, "STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TRNMCX"}, {"DATEFROM", QDate(2000, 1, 1)},
                                     {"DATETO", QDate(2050, 12, 31)}, {"TAXPER", "18"}});
        }
        // The service tax on stamp duty, at a rate of each exchange's.
        for (const auto& [e, account, rate] : {std::tuple{"MCX", "STPMCX", "12.36"}, std::tuple{"NCDEX", "STPNCD", "18"}})
            if (r.chance(70))
                insertRow(c, "STAXMST", {{"EXCHANGE", e}, {"TAXTYPE", account}, {"DATEFROM", QDate(2000, 1, 1)},
                                         {"DATETO", QDate(2050, 12, 31)}, {"TAXPER", rate}});
        insertRow(c, "TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                                   {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)},
                                   {"TAXPER", QString::number(r.pick(20, 90)) + ".50"}});
        // TAX1 on MCX's gold or crude, with its service tax; on NCDEX only journal lines stand on its service-tax account.
        insertRow(c, "TAX_DETAIL", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TAX1"}, {"NARRATION", "Clearing"},
                                    {"CONTROLAC", "TAX1AC"}, {"STAX_CONTROLAC", "T1MSTAX"},
                                    {"ROUNDOFF", r.chance(50) ? "Y" : "N"}, {"ONEXP", r.chance(50) ? "Y" : "N"}});
        insertRow(c, "STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TAX1AC"}, {"DATEFROM", QDate(2000, 1, 1)},
                                 {"DATETO", QDate(2050, 12, 31)}, {"TAXPER", "10"}});
        insertRow(c, "TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TAX1"}, {"CLIENTCD", "ZZZZZZ"}, {"CODETYPE", "CLIENT"},
                                   {"SYMBOL", r.chance(50) ? "GOLD" : "CRUDE"}, {"TAXPER", "0.013"}, {"DATEFROM", QDate(2000, 1, 1)},
                                   {"DATETO", QDate(2050, 12, 31)}});
        insertRow(c, "TAX_DETAIL", {{"EXCHANGE", "NCDEX"}, {"TAXTYPE", "TAX1"}, {"STAX_CONTROLAC", "T1STAX"}});
        for (const Contract& k : contracts) {
            insertRow(c, "COCONTRACTS", {{"CONTNAME", k.name()}, {"EXCHANGE", k.exchange}, {"MKTLOT", k.lot}});
            // The lot of 7 on the wrong exchange is bait: a register that joined contracts by name
            // alone would list a trade twice or divide by the wrong lot.
            for (const QString& e : kExchanges)
                if (r.chance(30) && e != k.exchange)  // the same name listed on the other exchange too
                    insertRow(c, "COCONTRACTS", {{"CONTNAME", k.name()}, {"EXCHANGE", e}, {"MKTLOT", 7}});
            // The digits are appended as text, so a draw of 7 gives a fee of 0.075 and a draw of
            // 42 gives 0.0425.
            insertRow(c, "MARGINTABLE", {{"EXCHANGE", k.exchange}, {"SYMBOL", k.symbol}, {"DATEFROM", QDate(2024, 4, 1)},
                                         {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"},
                                         {"TRANSACTION_FEE_PERUNIT", "0.0" + QString::number(r.pick(1, 99)) + "5"}});
        }
        // The accounts need master rows of their own, because a line whose party is missing from
        // the master drops out of several registers.
        for (const char* code : {"CLGBANK", "STAXAC", "SERTAX", "ETAX", "TRNMCX", "TRNNCD", "STPMCX", "STPNCD",
                                 "STPSTAX", "MINBROKAC", "MINBRKSTAX", "DEMMCX", "T1STAX", "TRNSTAX", "TAX1AC", "T1MSTAX"})
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", QString("Account ") + code}});
        const Texts branches = {"", "B1", "HO"}, states = {"", "MH", "KA"}, groups = {"", "G1", "G2"};
        // Repeated entries are weights: a client is charged brokerage in two cases of three and
        // paid it in the third.
        const Texts methods = {"Charge", "Charge", "Pay"}, applied = {"C", "C", "P", "N"};
        for (int i = 1; i <= 7; ++i) {
            const QString code = QString("K%1").arg(i);
            clients.push_back(code);
            const bool stamp = r.chance(75);
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code},
                                      {"BRANCHIND", r.among(branches)}, {"BRANCHIND_SUB", r.chance(30) ? "S1" : ""},
                                      {"STATECODE", r.among(states)}, {"GROUPCLIENT", r.among(groups)},
                                      {"PAR_ADD1", "Street " + code}, {"TOTMINBROK", r.chance(40) ? "Y" : "N"},
                                      {"STAMPDUTYPER", stamp ? QVariant(r.chance(50) ? "0.01" : "0.002") : QVariant()}});
            for (const QString& e : kExchanges) {
                if (i == 7 && e == "NCDEX") continue;  // no settings there: the run makes them
                const QString method = r.among(methods), fee = r.among(applied);
                // Remembered for buildDays, which turns the sign of the brokerage for these pairs.
                // K7 on NCDEX gets no entry here, and looking it up later yields false, so it is
                // charged.
                pays[code + "|" + e] = method == "Pay";
                // A client to whom the fee is not applied gets no service tax on it either. TAX1
                // is applied on MCX alone, since NCDEX has no TAX1 charge set up.
                insertRow(c, "PARTYMST_FIXES",
                          {{"PARTY_CD", code}, {"EXCHANGE", e}, {"BROKERAGEMETHOD", method}, {"STAXMETHOD", method},
                           {"STAMPDUTYAPPLIED", stamp ? r.among(applied) : "N"}, {"TRANSACTIONFEEAPPLIED", fee},
                           {"TAX1APPLIED", e == "MCX" ? r.among(applied) : "N"},
                           {"STAXTURNFLAG", fee == "N" || r.chance(30) ? "N" : "C"}});
            }
        }
        // The clearing codes hold the exchange-side mirror rows.
        for (const auto& [code, e] : {std::pair{"MCXCM", "MCX"}, std::pair{"NCDCM", "NCDEX"}}) {
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", QString("Clearing ") + e}});
            insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", e}, {"BROKERAGEMETHOD", "Ignore"},
                                            {"STAXMETHOD", "Ignore"}, {"STAMPDUTYAPPLIED", "N"},
                                            {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"}});
        }
        // A client that trades, holding a second master row by another name.
        insertRow(c, "PARTYMST", {{"PAR_CODE", "K2"}, {"PAR_NAME", "Another K2"}, {"BRANCHIND", "B1"}});
    }

    // Stores the client's leg and the clearing code's mirror of it with the opposite quantity, so
    // that the positions of each contract add up to zero. The mirror carries no brokerage.
    void trade(const QDate& day, const QString& client, const Contract& k, const Decimal& qty, const Decimal& px,
               const Decimal& brok) {
        const auto add = [&](const QString& code, const Decimal& q, const Decimal& b) {
            ++tradeNo;
            Columns cols = {{"CLIENTCODE", code}, {"TRADE_DATE", day}, {"EXCHANGE", k.exchange},
                            {"INSTRUMENT_TYPE", "FUTCOM"}, {"SYMBOL", k.symbol}, {"EXPIRYDATE", k.expiry},
                            {"SECURITYNAME", k.name()}, {"STRIKEPRICE", "0"}, {"OPTIONTYPE", "FX"},
                            {"TRN_QTY", q.toSqlText()}, {"BUYSELLIND", q.isNegative() ? "2" : "1"},
                            {"TRADEPRICE", px.toSqlText()}, {"NETPRICE", px.toSqlText()},
                            {"MULTIPLIER", k.multiplier}, {"TRN_BROK", b.toSqlText()}, {"BROKRECAL", "Y"},
                            {"TRADESTATUS", r.chance(10) ? "12" : "11"}, {"TRADENO", QString::number(100000 + tradeNo)},
                            {"ORDERNO", QString::number(900000 + tradeNo / 2)},
                            {"TRADE_TIME", QString("%1:%2:%3").arg(r.pick(9, 23), 2, 10, QChar('0'))
                                               .arg(r.pick(0, 59), 2, 10, QChar('0')).arg(r.pick(0, 59), 2, 10, QChar('0'))},
                            {"TRN_SLNO", c.db().scalar("SELECT nextval('" + T("SYSDBSEQUENCE") + "')")}};
            // Most legs have no factor at all, which counts as 1. A factor of 2 doubles the tax
            // registers' turnover but not the value in the register of transactions.
            if (r.chance(30)) cols.push_back({"MULTI1", r.chance(50) ? "1" : "2"});
            insertRow(c, "COTRNMAST", cols);
        };
        add(client, qty, brok);
        add(k.exchange == "MCX" ? "MCXCM" : "NCDCM", -qty, D(0));
    }

    void buildDays() {
        for (const QDate& day : kDays) {
            for (const QString& client : clients)
                for (const QString& e : kExchanges) {
                    // May be zero, so some clients have no trades on an exchange for a day and
                    // perhaps no bill.
                    const int n = r.pick(0, 5);
                    for (int i = 0; i < n; ++i) {
                        std::vector<Contract> mine;
                        for (const Contract& k : contracts)
                            if (k.exchange == e) mine.push_back(k);
                        const Contract& k = r.among(mine);
                        int q = r.pick(1, 9);
                        if (r.chance(50)) q = -q;
                        Decimal brok = r.chance(20) ? D(0) : D(QString::number(r.pick(0, 40)) + "." +
                                                                 QString::number(r.pick(0, 9999)).rightJustified(4, '0'));
                        // Half a paisa a trade is the smallest case where rounding decides between
                        // something and nothing. It also replaces a brokerage drawn as zero just
                        // before.
                        if (r.chance(10)) brok = D("0.0050");
                        // Comes last, so that the half paisa gets the sign of the payer as well.
                        if (pays[client + "|" + e]) brok = -brok;
                        trade(day, client, k, D(q), price(k.base), brok);
                    }
                }
            for (const Contract& k : contracts) {
                // Every contract is priced on every day, traded or not, since a position may be
                // carried from an earlier day.
                insertRow(c, "CODAILYPRICE", {{"WDATE", day}, {"EXCHANGE", k.exchange}, {"CONTNAME", k.name()},
                                              {"CLOSPRICE", price(k.base).toSqlText()}, {"EXPIRYDATE", k.expiry}});
                // A settlement price exists just for the day of expiry. Within the generated days
                // that is CRUDE on the second; the other contracts expire after them.
                if (k.expiry == day)
                    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", day}, {"EXCHANGE", k.exchange}, {"SYMBOL", k.symbol},
                                                       {"CLOSPRICE", price(k.base).toSqlText()}});
            }
        }
    }

    // Runs one posting as the window would, for one exchange and day, and fails with the messages
    // shown. An empty client means the whole day.
    void post(const QString& exchange, const QDate& day, const QString& client = {}, bool deleteOnly = false,
              const QString& billType = "DLYMTM") {
        Answers answers;
        billing::BillPostingRun run(c.session(), dialogsOf(answers));
        // Each posting makes a new run object, so this flag is handed in from the fixture and
        // taken back afterwards to carry over to the next posting.
        run.expiryDay = expiryDay;
        billing::BillPostingRequest q;
        q.exchange = exchange;
        q.tradeDate = day;
        q.dateTo = day;
        // Posted a day later than traded, which gives the posting date and trade date versions of
        // the registers different lines to pick.
        q.postingDate = day.addDays(1);
        q.billType = billType;
        q.client = client;
        q.deleteOnly = deleteOnly;
        const billing::RunOutcome outcome = run.run(q);
        expiryDay = run.expiryDay;
        // This leaves only post itself, not its caller. That is why postPeriod and the test body
        // look at HasFatalFailure before going on.
        ASSERT_TRUE(outcome.committed) << billType.toStdString() << " " << exchange.toStdString() << " "
                                       << dmy(day).toStdString() << ": " << c.ui().texts().join(" / ").toStdString();
    }

    void postPeriod() {
        // Days go forward in time, as each day's bills may rest on positions carried from the day
        // before.
        for (const QDate& day : kDays)
            for (const QString& e : kExchanges) {
                post(e, day);
                // CRUDE expires on the middle day: its expiry bill follows the daily one.
                if (e == "MCX" && day == kD2) post(e, day, {}, false, "DLYEXP");
                if (HasFatalFailure()) return;
            }
        // One client's bill of the last day taken out and posted again, then the first NCDEX day posted again.
        Texts billed;
        // Only clients that do have an MCX bill on the last day are candidates, so that the
        // removal has something to take out.
        for (const QString& k : clients)
            if (c.db().scalar("SELECT count(*) FROM " + T("COBILL") + " WHERE CLIENTID = $1 AND EXCHANGE = 'MCX' AND BDATE = $2",
                              {k, kD3})
                    .toInt() > 0)
                billed.push_back(k);
        // With few trades drawn there may be no such bill at all, and picking from an empty list
        // has to be avoided.
        if (!billed.empty()) {
            const QString one = r.among(billed);
            post("MCX", kD3, one, true);
            post("MCX", kD3, one);
        }
        // The first day is posted again over its existing bills. If the old ledger lines stayed
        // beside the new ones, the registers would show more than the bills do.
        post("NCDEX", kD1);
    }

    // Lines beside the bills' that the registers tell apart: the service-tax accounts' own entries, journals on
    // the control accounts with and without a client (one naming no account), TAX1's service tax of each bill type,
    // demat charges, null and zero amounts, lines traded the day before they were posted.
    void addJournals() {
        // The stamp duty account of the new pattern (its tax set-up's) beside the exchange settings' one.
        insertRow(c, "TAX_DETAIL", {{"EXCHANGE", "NCDEX"}, {"TAXTYPE", "STAMPDUTY"}, {"CONTROLAC", "STPNEW"}});
        insertRow(c, "PARTYMST", {{"PAR_CODE", "STPNEW"}, {"PAR_NAME", "Stamp duty payable"}});
        // NOMAST is given no master row, so lines on it or for it test what the registers do with
        // an unknown party.
        const Texts parties = {"SERTAX", "STAXAC", "ETAX", "DEMMCX", "T1STAX", "STPNCD", "STPMCX", "STPNEW",
                               "TRNMCX", "TRNNCD", "K1", "K3", "NOMAST"};
        const Texts etax = {"", "", "K1", "K2", "K4", "NOMAST"};
        const Texts scrips = {"", kFosEntry, kFosEntry, "DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP", "JV"};
        const Texts types = {"F", "F", "", "V"};
        // Gives NULL, zero, or an amount up to 500.99 that is now and then negative. NULL and zero
        // are drawn separately because the early registers show them differently.
        const auto amount = [&]() -> QVariant {
            if (r.chance(15)) return QVariant();
            if (r.chance(15)) return "0";
            const QString a = QString::number(r.pick(0, 500)) + "." + QString::number(r.pick(0, 99)).rightJustified(2, '0');
            return r.chance(15) ? "-" + a : a;
        };
        for (int i = 0; i < 40; ++i) {
            // From the first trade day to the day after the last, which is the range of the bills'
            // posting dates too.
            const QDate wdate = r.among(kDays).addDays(r.pick(0, 1));
            insertRow(c, "PARTYTRN", {{"PARTY_CD", r.among(parties)}, {"WDATE", wdate},
                                      {"TR_DATE", r.chance(30) ? wdate.addDays(-1) : wdate},
                                      {"EXCHANGE", r.among(kExchanges)},
                                      {"BILLNO", QString("JV/%1").arg(i)}, {"TRN_TYPE", r.among(types)},
                                      {"SCRIPCD", r.among(scrips)}, {"ETAX_CLIENT", r.among(etax)},
                                      {"DEBIT", r.chance(50) ? amount() : QVariant()}, {"CREDIT", amount()},
                                      {"BROK", amount()}, {"STAX", amount()}, {"WNSETAX", amount()}});
        }
    }


    // A period of the generated days (the posting days one beyond them), an end now and then before the start.
    Period period() {
        // The length is usually 0 to 3 days. In a few draws it may be -1, which puts the end a day
        // before the start; both the register and the calculation must then come out without rows.
        const QDate from = kD1.addDays(r.pick(0, 2)), to = from.addDays(r.pick(r.chance(5) ? -1 : 0, 3));
        return {from, to};
    }
    // The value for all exchanges is offered only where the caller says the register knows it.
    QString anExchange(bool all) {
        const int n = r.pick(0, all ? 2 : 1);
        return n == 2 ? QString(kAllExchanges) : kExchanges[n];
    }
    // Half the time everyone. Otherwise the two ends are drawn independently and may come out
    // reversed, a range that holds no client.
    registers::ClientRange aRange() {
        if (r.chance(50)) return {};
        QString from = r.among(clients);
        QString to = r.chance(30) ? from : r.among(clients);
        if (r.chance(10)) to.clear();  // an emptied client-to box
        return {from, to};
    }

    // The tax registers over the whole period set against the bills, before any journal stands beside them.
    void checkAgainstTheBills() {
        // Has to run before addJournals: a journal is on no bill, so the registers and the bills
        // would no longer agree.
        const Books b = readBooks(c);
        // One day past the last trade day, because that day's bills are posted then.
        const Period whole{kD1, kD3.addDays(1)};
        for (const QString& e : kExchanges) {
            SCOPED_TRACE(e.toStdString());
            std::map<QString, StaxSums> billed;  // by client
            std::map<QString, Decimal> fee;
            Decimal stax;
            for (const BillRow& bill : b.bills) {
                if (bill.exchange != e) continue;
                StaxSums& s = billed[bill.client];
                // The conditions mirror the register's own. With includeZeroStax set, brokerage
                // counts even without tax, while the top-up, the fee and TAX1 need both an amount
                // and a tax.
                if (nonZero(bill.brok)) {
                    s[kBrok] += z(bill.brok);
                    s[kStaxBrok] += z(bill.stax);
                }
                if (nonZero(bill.minBrok) && nonZero(bill.staxMinBrok)) {
                    s[kBrok] += z(bill.minBrok);
                    s[kStaxBrok] += z(bill.staxMinBrok);
                }
                if (nonZero(bill.nsetax) && nonZero(bill.staxTurn)) {
                    s[kTurn] += z(bill.nsetax);
                    s[kStaxTurn] += z(bill.staxTurn);
                }
                // By client the expiry bills' TAX1 is left out.
                if (nonZero(bill.tax1) && nonZero(bill.staxTax1) && !bill.billNo.startsWith("DLYEXP")) {
                    s[kTax1] += z(bill.tax1);
                    s[kStaxTax1] += z(bill.staxTax1);
                }
                s[kOth] += z(bill.stamp);
                s[kStaxOth] += z(bill.staxStamp);
                // Kept apart from the fee summed above, which needs service tax on it: the
                // transaction tax register lists the fee whether taxed or not.
                if (nonZero(bill.nsetax)) fee[bill.client] += z(bill.nsetax);
                stax += z(bill.stax);
            }
            // Service tax by client: each client's brokerage, fee and stamp duty with their service tax.
            registers::ServiceTaxRequest q{.byClient = true, .period = whole, .exchange = e, .includeZeroStax = true};
            QStringList expected, shown;
            for (const auto& [client, s] : billed) {
                // A client whose bills carry none of these charges has no row in the register, so
                // none is expected.
                if (s == StaxSums{}) continue;
                QStringList cells = {client};
                for (StaxColumn k : {kBrok, kStaxBrok, kTurn, kStaxTurn, kOth, kStaxOth, kTax1, kStaxTax1})
                    cells << money(s[k]);
                expected << cells.join('|');
            }
            const report::ReportTable t = registers::serviceTaxRows(c.session(), q);
            for (int i = 0; i < t.rowCount(); ++i) {
                const QVariantList& v = t.row(i);
                QStringList cells = {v[4].toString()};
                // Picks the same columns as the expected cells: brokerage, fee, other charges and
                // TAX1, each with its tax. Columns 10 and 11, the demat charge and its tax, are
                // passed over because the bills read here hold no such figure.
                for (int k : {6, 7, 8, 9, 12, 13, 18, 19}) cells << num(*Decimal::fromVariant(v[k]));
                shown << cells.join('|');
            }
            expectSameRows("service tax by client against the bills", seed(), expected, shown);

            // Transaction tax: each client's lines add up to its bills' transaction fee.
            std::map<QString, Decimal> listed;
            const report::ReportTable tt = registers::transactionTaxRows(c.session(), {.exchange = e, .period = whole});
            // The register has a line per ledger entry, so a client's lines are added up before
            // they are set against the sum of its bills.
            for (int i = 0; i < tt.rowCount(); ++i) listed[tt.row(i)[0].toString()] += *Decimal::fromVariant(tt.row(i)[4]);
            QStringList fees, listedFees;
            for (const auto& [k, v] : fee) fees << k + "|" + num(v);
            for (const auto& [k, v] : listed) listedFees << k + "|" + num(v);
            expectSameRows("transaction tax against the bills", seed(), fees, listedFees);

            // Stamp duty: the ledger's register of one exchange and the bills' register of all give each client
            // the stamp duty of its bills.
            QStringList stamps, fromLedger, fromBills;
            for (const auto& [client, s] : billed)
                if (!s[kOth].isZero()) stamps << client + "|" + num(s[kOth]);
            // The same question put to both ways of building the register. Rows of the other
            // exchange are skipped, and so are rows with turnover but no duty.
            const auto stampOf = [&](const QString& exchange) {
                QStringList out;
                const report::ReportTable st = registers::stampRows(
                    c.session(), {.exchange = exchange, .period = whole, .form = registers::StampRequest::Form::BranchClient});
                for (int i = 0; i < st.rowCount(); ++i)
                    if (st.row(i)[0].toString() == e && !Decimal::fromVariant(st.row(i)[9])->isZero())
                        out << st.row(i)[2].toString() + "|" + num(*Decimal::fromVariant(st.row(i)[9]));
                return out;
            };
            expectSameRows("stamp duty of the ledger against the bills", seed(), stamps, stampOf(e));
            expectSameRows("stamp duty of all exchanges against the bills", seed(), stamps,
                           stampOf(registers::kAllExchangesStamp));

            // Form ST3: the service-tax account's month holds the bills' service tax on brokerage.
            const report::ReportTable st3 = registers::formSt3Rows(c.session(), {.exchange = e, .period = whole});
            Decimal net;
            // Credit less debit, so that tax standing on either side of the account nets to the
            // signed total of the bills.
            for (int i = 0; i < st3.rowCount(); ++i)
                net += *Decimal::fromVariant(st3.row(i)[2]) - *Decimal::fromVariant(st3.row(i)[3]);
            EXPECT_EQ(num(net), num(stax)) << "Form ST3 against the bills, seed " << seed();
        }
    }

    // Every register, a few times each with generated choices, against the calculation from the books.
    void checkEveryRegister() {
        // Read anew, as the snapshot used against the bills does not hold the journals.
        const Books b = readBooks(c);
        const Texts branches = {"", "", "B1", "HO"};
        // The four lowest bits of the round number set the four switches of the service tax
        // register. The first 16 rounds go through each combination once; the last 8 repeat those
        // without turnover, with other random choices.
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            registers::ServiceTaxRequest q{.byClient = bool(round & 1), .tradeDate = bool(round & 2),
                                           .period = period(), .exchange = anExchange(true),
                                           .includeZeroStax = bool(round & 4), .showTurnover = bool(round & 8),
                                           .narration = r.chance(50) ? "Stamp Duty" : ""};
            q.fromText = dmy(q.period.from);
            q.toText = dmy(q.period.to);
            // SERTAX is an account, not a client, but has a master row and may show lines of its
            // own. NOMAST has none, so that register must be empty.
            if (r.chance(25)) q.client = r.among(Texts{"K1", "K2", "K5", "SERTAX", "NOMAST"});
            if (r.chance(25)) q.branch = r.among(branches);
            if (r.chance(15)) q.subBranch = "S1";
            const QString staxWhat = QString("service tax register (%1, %2, %3, zero stax %4, turnover %5, client %6, branch %7)")
                                         .arg(q.byClient ? "client" : "date", q.tradeDate ? "trade" : "posting", q.exchange)
                                         .arg(q.includeZeroStax).arg(q.showTurnover).arg(q.client, q.branch);
            const report::ReportTable stax = registers::serviceTaxRows(c.session(), q);
            // The order is part of the comparison here: the expected rows run by date or client
            // code, and the register has to do the same.
            expectSameRows(staxWhat, seed(), serviceTaxExpected(b, q), shownRows(stax), RowOrder::Same);
            expectTotals(staxWhat, seed(), registers::ServiceTaxNew(stax, q.byClient), "Total",
                         {"SUM(BROK)", "SUM(STAX_BROK)", "SUM(TURN_CHRG)", "SUM(STAX_TURNCHRG)", "SUM(DEM_CHRG)",
                          "SUM(STAX_DEMCHRG)", "SUM(OTH_CHRG)", "SUM(STAX_OTHCHRG)", "TAX1", "STAX_TAX1", "TOTAL_CHRG",
                          "TOTAL_STAX", "TURNOVER"});

            using Form = registers::StampRequest::Form;
            registers::StampRequest sq{.exchange = r.chance(35) ? QString(registers::kAllExchangesStamp) : anExchange(false),
                                       .period = period(), .clients = aRange(), .branch = r.chance(20) ? "B1" : "",
                                       .form = r.among(std::vector<Form>{Form::BranchClient, Form::BranchDate,
                                                                         Form::StateClient, Form::StateDate}),
                                       .tradeDate = r.chance(50), .includeClosed = r.chance(50)};
            const QString stampWhat = QString("stamp duty register (%1, form %2, trade date %3)")
                                          .arg(sq.exchange).arg(int(sq.form)).arg(sq.tradeDate);
            const report::ReportTable stamp = registers::stampRows(c.session(), sq);
            expectSameRows(stampWhat, seed(), stampExpected(b, sq), shownRows(stamp));
            const report::Report stampReport = registers::StampRg(stamp, sq, {});
            // The forms by date print no turnover total, so only the duty is expected on their
            // total lines.
            const QStringList stampColumns = sq.clientWise() ? QStringList{"STAMP", "TURNOVER"} : QStringList{"STAMP"};
            expectTotals(stampWhat, seed(), stampReport, "Total", stampColumns);
            // The BRANCH column holds the state in the state forms, so one grouping column serves
            // both labels.
            expectTotals(stampWhat, seed(), stampReport, sq.byState() ? "State Total" : "Branch Total", stampColumns,
                         "BRANCH");

            const registers::TransactionTaxRequest tq{.exchange = anExchange(false), .period = period(), .clients = aRange()};
            const report::ReportTable ttax = registers::transactionTaxRows(c.session(), tq);
            expectSameRows("transaction tax register " + tq.exchange, seed(), transactionTaxExpected(b, tq), shownRows(ttax),
                           RowOrder::Same);
            expectTotals("transaction tax register", seed(), registers::TTaxReg(ttax, {}), "Total", {"WNSETAX"});

            const registers::FormSt3Request fq{.exchange = anExchange(false), .period = period()};
            const report::ReportTable st3 = registers::formSt3Rows(c.session(), fq);
            expectSameRows("Form ST3 " + fq.exchange, seed(), formSt3Expected(b, fq), shownRows(st3), RowOrder::Same);
            expectTotals("Form ST3", seed(), registers::RptFormST3(st3, "REG"), "Total", {"CREDIT", "DEBIT", "BROK"});

            const registers::EarlyRequest eq{.exchange = anExchange(false), .period = period(), .clients = aRange()};
            const report::ReportTable liability = registers::liabilityRows(c.session(), eq);
            expectSameRows("service tax liability " + eq.exchange, seed(), liabilityExpected(b, eq), shownRows(liability),
                           RowOrder::Same);
            expectTotals("service tax liability", seed(), registers::staxL(liability, {}), "Total", {"BROKERAGE", "CREDIT"});
            const report::ReportTable summary = registers::summaryRows(c.session(), eq);
            expectSameRows("service tax summary " + eq.exchange, seed(), summaryExpected(b, eq), shownRows(summary),
                           RowOrder::Same);
            expectTotals("service tax summary", seed(), registers::staxsumm(summary, {}), "Total",
                         {"BROKERAGE", "DEBIT", "CREDIT"});
            const report::ReportTable byBill = registers::billRegisterRows(c.session(), eq);
            expectSameRows("service tax register by bill " + eq.exchange, seed(), billRegisterExpected(b, eq),
                           shownRows(byBill), RowOrder::Same);
            expectTotals("service tax register by bill", seed(), registers::staxrg(byBill, {}), "Total", {"BROK", "STAX"});

            // This register takes its dates as text, hence a period drawn separately and written
            // out in the filter.
            const Period rp = period();
            const registers::ClientRange range = aRange();
            const reports::RegisterFilter rf{.fromDate = dmy(rp.from), .toDate = dmy(rp.to), .exchange = anExchange(false),
                                             .branch = r.among(branches), .group = r.chance(20) ? "G1" : "",
                                             .clientFrom = range.from, .clientTo = range.to};
            const report::ReportTable rot = reports::transactionRegisterRows(c.session(), rf);
            const report::Report rotReport = reports::ROT_RP("Firm", rot);
            // The day totals suppose that the register lists its rows by trade date; the grand
            // total does not depend on the order.
            expectTotals("register of transactions", seed(), rotReport, "Day Total", {"VALUE", "TRN_BROK"}, "TRADE_DATE");
            expectTotals("register of transactions", seed(), rotReport, "Grand Total", {"VALUE", "TRN_BROK"});
            QStringList shown = shownRows(rot);
            for (QString& row : shown) {
                QStringList cells = row.split('|');
                // Cell 12 is the quantity. It is cut to the same eight places as the expected one,
                // and an empty cell, for a contract without a lot, stays empty.
                if (!cells[12].isEmpty()) cells[12] = lotsText(D(cells[12]));
                row = cells.join('|');
            }
            // Compared without asking for the same order: the expected rows simply follow the
            // stored trades.
            expectSameRows("register of transactions " + rf.exchange, seed(), transactionRegisterExpected(b, rf),
                           shown);
        }
    }

    TestCompany c;
    // Seeded from the test parameter, so running one seed again builds the same company and the
    // same requests.
    Random r{GetParam()};
    Texts clients;
    std::map<QString, bool> pays;  // client|exchange: the firm pays the brokerage
    int tradeNo = 0;
    bool expiryDay = false;
    // Chosen for their differences: a lot of 3 whose quotients do not end, a contract without a
    // lot, multipliers from 1 to 100, and CRUDE expiring inside the period. The order of the
    // values is exchange, symbol, multiplier, lot, base price, expiry.
    std::vector<Contract> contracts = {
        {"MCX", "GOLD", "1", 1, 1050, QDate(2024, 8, 5)},
        {"MCX", "SILVER", "5", 3, 210, QDate(2024, 8, 30)},
        {"MCX", "CRUDE", "100", QVariant(QMetaType(QMetaType::Int)), 650, kD2},
        {"NCDEX", "CHANA", "10", 10, 560, QDate(2024, 7, 20)},
        {"NCDEX", "GUAR", "5", 5, 480, QDate(2024, 7, 20)},
    };
};

// The order of the steps matters. The registers are first set against the bills while the ledger
// holds postings alone; then the journals are added, and the registers are worked out again from
// the enlarged books.
TEST_P(GeneratedRegisters, EveryFigureOfAPostedPeriodIsTheWorkedOutOne) {
    buildMasters();
    buildDays();
    postPeriod();
    // A failed posting ends the test here, since figures from half-posted books would only bury
    // the real message.
    if (HasFatalFailure()) return;
    ExpectBooksBalanced(c);
    checkAgainstTheBills();
    addJournals();
    checkEveryRegister();
}

// Each seed is a separate test with a company of its own, so one failing seed can be run alone.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRegisters, ::testing::Values(3110u, 3111u, 3112u));

}  // namespace
}  // namespace tarvex::test
