/*
 * Builds the profit and loss statement and the balance sheet from ledger balances and lays them
 * out as printable reports. Balances are credit less debit, so a debit stays negative until a
 * report turns its sign. The profit and loss is summed in SQL, while the balance sheet reads the
 * accounts' balances and lets SheetHeadOf choose each head, with BalanceSheetHeads as the one list
 * of heads, their sides and their order. GroupedBalanceSheet applies the same head rules to the
 * company's ledger and then to each linked schema, summing them into one map.
 */
#include "accounts/final_accounts.h"

#include "accounts/ledger_query.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <algorithm>
#include <map>

namespace tarvex {

using report::Field;

namespace {

FirmHeadings headingsOf(const Row& r) {
    return {r.text("COMPANY"), r.text("ADD1") + "," + r.text("ADD2"), r.text("ADD3") + "," + r.text("ADD4"),
            r.text("PHNOS")};
}

// headingsOf reads these columns by name, so the two must change together.
const QString kFirmColumns = "SELECT COMPANY, ADD1, ADD2, ADD3, ADD4, PHNOS FROM ";

// The heading block of both reports: the firm, its address, its phones and the title, centred.
report::Band headingBand(const FirmHeadings& h, const QString& title, int width) {
    return {{Field::text(h.company, 0, width).centred().strong()}, {Field::text(h.address1, 0, width).centred()},
            {Field::text(h.address2, 0, width).centred()},       {Field::text(h.phones, 0, width).centred()},
            {Field::text(title, 0, width).centred().strong()},   {Field::fill('=', 0, width)}};
}

}  // namespace

FirmHeadings ProfitLossHeadings(Session& s) {
    const std::optional<Row> r = s.con3.firstRow(kFirmColumns + s.table("PARA") + " ORDER BY " +
                                                 QLatin1String(kParaRowsOfTheFirmFirst) + ", EXCHANGE LIMIT 1");
    return r ? headingsOf(*r) : FirmHeadings{",", ",", {}, {}};
}

std::optional<FirmHeadings> BalanceSheetHeadings(Session& s) {
    const std::optional<Row> r = s.con3.firstRow(kFirmColumns + s.table("PARA") +
                                                     " WHERE EXCHANGE = $1::text ORDER BY EXCHANGE LIMIT 1",
                                                 {s.exchange});
    if (!r) return std::nullopt;
    return headingsOf(*r);
}

// The sign of the summed balance, not the group code, picks the head: accounts of one name with
// -500 and 200 sum to -300 and print as Expenditure 300, even when their group is Revenue. A name
// whose accounts cancel out to zero is dropped.
report::ReportTable ProfitLossRows(Session& s, const ProfitLossOptions& o) {
    LedgerSelection sel;
    sel.exchange = o.exchange;
    // As on a date, o.from is ignored even when it is set.
    sel.from = o.asOn ? QDate() : o.from;
    sel.to = o.to;
    sel.typeORowsOut = !o.includeOpening;
    SqlParams p;
    // The text carries placeholders whose values gather in p, so p.values() must go with the
    // statement this text is put into.
    const QString balances = LedgerQuery(s, sel).balanceSql(p);
    // Accounts of one name make one line.
    const QString sql =
        "SELECT CASE WHEN SUM(b.BALANCE) < 0 THEN 'Expenditure' ELSE 'Revenue' END AS MAINHEAD,"
        " initcap(m.PAR_NAME) AS AC_NAME, abs(SUM(b.BALANCE)) AS BAL\n  FROM (" + balances + ") b JOIN " +
        OneAccountRows(s) + " m ON m.PAR_CODE = b.PARTY_CD\n WHERE m.GROUPCODE IN ('Expenditure', 'Revenue')"
        " GROUP BY m.PAR_NAME HAVING SUM(b.BALANCE) <> 0 ORDER BY 1, 2";
    return report::ReportTable::fromQuery(s.con3, sql, p.values());
}

QString ProfitLossTitle(const ProfitLossOptions& o) {
    if (o.asOn) return "Profit & Loss A/c as on " + dateText(o.to);
    return "Profit & Loss A/c Date Range (" + dateText(o.from) + " - " + dateText(o.to) + ")";
}

report::Report RptProfitLossAc(Session& s, const ProfitLossOptions& o) {
    report::Report r;
    r.title = "Profit/Loss Statement";
    r.table = ProfitLossRows(s, o);
    constexpr int width = 80;
    report::Layout& l = r.layout;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = width;
    l.reportHeader = headingBand(ProfitLossHeadings(s), ProfitLossTitle(o), width);
    l.pageHeader = {{Field::text("Particulars", 0), Field::text("Amount", 60, 20).right(), },
                    {Field::fill('-', 0, width)}};
    // The group follows changes of MAINHEAD, so it relies on ProfitLossRows ordering by that
    // column first.
    report::Group head;
    head.keys = {"MAINHEAD"};
    head.header = {{Field::value("MAINHEAD", 0, 40).strong()}};
    head.footer = {{Field::fill('-', 60, 20)},
                   {Field::text("Total", 4), Field::sum("BAL", report::SumScope::Group, 60, 20, 2)},
                   {}};
    l.groups = {head};
    // Amounts take columns 60 to 79, the last 20 of the 80, in the page header, the detail and the
    // total alike; move one and the others must follow.
    l.detail = {{Field::value("AC_NAME", 4, 54), Field::number("BAL", 60, 20, 2)}};
    l.pageFooter = {{Field::pageNumber(0, width).centred()}};
    return r;
}

// A head's position here is its print order, and SheetLine stores that position as an index. A
// caption added here is at once accepted by SheetHeadOf as a group code of the same spelling.
const std::vector<SheetHead>& BalanceSheetHeads() {
    static const std::vector<SheetHead> heads = {
        {"Capital", SheetSide::Liabilities},
        {"Reserve & Surplus", SheetSide::Liabilities},
        {"Current Liabilities", SheetSide::Liabilities},
        {"Expenses Payable", SheetSide::Liabilities},
        {"Loans", SheetSide::Liabilities},
        {"Sundry Creditors", SheetSide::Liabilities},
        {"Miscellaneous Exp (Liab)", SheetSide::Liabilities},
        {kProfitLossHead, SheetSide::Liabilities},
        {kShareDiffHead, SheetSide::Liabilities},
        {"Current Assets", SheetSide::Assets},
        {"Fixed Assets", SheetSide::Assets},
        {"Investments", SheetSide::Assets},
        {"Loan & Advances", SheetSide::Assets},
        {"Sundry Debtors", SheetSide::Assets},
        {"Miscellaneous Exp (Asset)", SheetSide::Assets},
    };
    return heads;
}

// Returns an empty text or a caption of BalanceSheetHeads. Callers look the caption up without
// testing for a miss, so a new return value needs its entry in that list.
QString SheetHeadOf(const QString& groupCode, const Decimal& balance) {
    // The clients' group splits by sign: -500 is a client who owes, so Sundry Debtors, and 500
    // gives Sundry Creditors. Zero belongs to neither and is left off the sheet.
    if (groupCode == QLatin1String("Sundry Debtors/Creditors")) {
        if (balance.isZero()) return {};
        return balance.isNegative() ? "Sundry Debtors" : "Sundry Creditors";
    }
    if (groupCode == QLatin1String("Expenditure") || groupCode == QLatin1String("Revenue")) return kProfitLossHead;
    // Surrounding blanks are forgiven for this one code; any other code with a stray blank matches
    // no caption and gets no head.
    const QString code = groupCode.trimmed() == QLatin1String("Loans") ? QStringLiteral("Loans") : groupCode;
    // The heads the query makes itself are no group's.
    for (const SheetHead& h : BalanceSheetHeads())
        if (code == QLatin1String(h.caption) && code != QLatin1String(kProfitLossHead) &&
            code != QLatin1String(kShareDiffHead) && code != QLatin1String("Sundry Debtors") &&
            code != QLatin1String("Sundry Creditors"))
            return code;
    return {};
}

std::vector<AccountBalance> AccountBalances(Session& s, const QDate& asOn, const QString& exchange) {
    LedgerSelection sel;
    sel.exchange = exchange;
    sel.to = asOn;
    SqlParams p;
    const QString balances = LedgerQuery(s, sel).balanceSql(p);
    std::vector<AccountBalance> out;
    // The callback reads the columns by position, so the select list must keep the order of
    // AccountBalance's fields. The sort order is also the order in which accounts print within a
    // head.
    s.con3.forEach("SELECT m.GROUPCODE, m.GROUPLEVEL1, m.PAR_NAME, m.PAR_CODE, b.BALANCE FROM (" + balances +
                       ") b JOIN " + OneAccountRows(s) + " m ON m.PAR_CODE = b.PARTY_CD"
                       " ORDER BY m.GROUPCODE, m.GROUPLEVEL1, m.PAR_NAME, m.PAR_CODE",
                   p.values(), [&](const Row& r) {
                       out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), Decimal::fromText(r.text(4))});
                   });
    return out;
}

// A NULL first parameter lifts the date bound and 'All' lifts the exchange bound. With a date
// given, rows without a WDATE fail the comparison and drop out. The outer COALESCE yields 0 when
// no row matches, because SUM over nothing is NULL.
Decimal ShareDifference(Session& s, const QDate& asOn, const QString& exchange) {
    return Decimal::fromText(s.con3.scalarText(
        "SELECT COALESCE(SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)), 0)::text FROM " + s.table("COSTOCKTRN") +
            " WHERE ($1::date IS NULL OR WDATE <= $1::date) AND ($2::text = 'All' OR EXCHANGE = $2::text)",
        {asOn, exchange}));
}

namespace {

struct SheetLine {
    int head;  // its place in BalanceSheetHeads()
    QString subGroup;
    QString name;
    // Already signed for its side: credits are positive among liabilities, debits among assets.
    Decimal amount;
};

// Gives -1 for a caption outside the list. RptBalSheet uses the result as an index without a
// check, so only captions of the list may come in.
int headIndex(const QString& caption) {
    const std::vector<SheetHead>& heads = BalanceSheetHeads();
    for (size_t i = 0; i < heads.size(); ++i)
        if (caption == QLatin1String(heads[i].caption)) return static_cast<int>(i);
    return -1;
}

report::Section sideSection(const QString& caption, std::vector<SheetLine> lines, int width) {
    // Accounts arrive sorted by group code, alphabetically, but heads print in list order, so
    // Reserve & Surplus must move ahead of Current Liabilities. The sort is stable so that
    // accounts within a head keep the order AccountBalances gave them.
    std::stable_sort(lines.begin(), lines.end(), [](const SheetLine& a, const SheetLine& b) { return a.head < b.head; });
    report::Section section;
    section.table = report::ReportTable({{"HEAD"}, {"GROUPLEVEL1"}, {"PAR_NAME"}, {"AMOUNT", report::ColumnType::Number}});
    // The amount goes in unrounded; two decimals are set only by the fields that print it.
    for (const SheetLine& l : lines)
        section.table.addRow({QString(BalanceSheetHeads()[static_cast<size_t>(l.head)].caption), l.subGroup, l.name,
                              l.amount.toExactText()});
    section.header = {{Field::text(caption, 0).strong(), Field::text("   Amount(in Rs.)", width - 20, 20).right()},
                      {Field::fill('-', 0, width)}};
    report::Group head;
    head.keys = {"HEAD"};
    head.header = {{Field::value("HEAD", 0, 40).strong()}};
    head.footer = {{Field::text("Total", 4), Field::sum("AMOUNT", report::SumScope::Group, width - 20, 20, 2)}, {}};
    section.groups = {head};
    section.detail = {{Field::value("PAR_NAME", 4, 50), Field::number("AMOUNT", width - 20, 20, 2)}};
    section.footer = {{Field::fill('-', 0, width)},
                      {Field::text("Total", 0).strong(), Field::sum("AMOUNT", report::SumScope::Report, width - 20, 20, 2)},
                      {Field::fill('=', 0, width)},
                      {}};
    return section;
}

}  // namespace

// Sends each account to one side, to the summed profit or loss, or nowhere. Rows are chosen by
// asOn while the title prints dateText, so the caller must pass both for the same day.
report::SectionedReport RptBalSheet(Session& s, const QDate& asOn, const QString& exchange, const FirmHeadings& h,
                                    const QString& dateText) {
    std::vector<SheetLine> liabilities, assets;
    Decimal profitLoss;
    for (const AccountBalance& a : AccountBalances(s, asOn, exchange)) {
        const QString head = SheetHeadOf(a.group, a.balance);
        if (head.isEmpty()) continue;
        if (head == QLatin1String(kProfitLossHead)) {
            // Expenditure and Revenue are not listed by account: -300 and 1000 end as a single
            // line of 700, positive for a profit.
            profitLoss += a.balance;
            continue;
        }
        const int index = headIndex(head);
        // Assets change sign so that a normal debit prints positive: -500 shows as 500, and an
        // asset account in credit by 100 shows as -100.
        if (BalanceSheetHeads()[static_cast<size_t>(index)].side == SheetSide::Liabilities)
            liabilities.push_back({index, a.subGroup, a.name, a.balance});
        else
            assets.push_back({index, a.subGroup, a.name, -a.balance});
    }
    // Both computed lines are added even at zero, so their heads stand on every sheet.
    liabilities.push_back({headIndex(kProfitLossHead), {}, kProfitLossHead, profitLoss});
    liabilities.push_back({headIndex(kShareDiffHead), {}, kShareDiffHead, ShareDifference(s, asOn, exchange)});

    constexpr int width = 80;
    report::SectionedReport r;
    r.title = "Balance Sheet";
    r.cpi = 12;
    r.linesPerPage = 60;
    r.width = width;
    r.reportHeader = headingBand(h, "Balance Sheet as on " + dateText.trimmed(), width);
    r.pageFooter = {{Field::pageNumber(0, width).centred()}};
    r.sections = {sideSection("LIABILITIES", std::move(liabilities), width),
                  sideSection("ASSETS", std::move(assets), width)};
    return r;
}

SegmentLinks SegmentLinkNames(Session& s) {
    // The catalogue is asked first because selecting from a table that does not exist is an error
    // in PostgreSQL, not an empty result.
    const bool listed = s.con3.scalarText("SELECT count(*)::text FROM information_schema.tables WHERE"
                                          " table_schema = 'system' AND lower(table_name) = 'dbmast'") != "0";
    if (!listed) return {};
    // NULLS LAST lets a row that has a link name win over one that has none.
    const auto link = [&](const char* exchange) {
        return s.con3.scalarText("SELECT LINKNAME FROM system.DBMAST WHERE EXCHANGE = $1::text"
                                 " ORDER BY LINKNAME NULLS LAST LIMIT 1",
                                 {QString(exchange)});
    };
    return {link("BSEFO"), link("NCUR")};
}

namespace {

// Follows the same head rule and signs as RptBalSheet but keeps only sums. The search result is
// used untested because SheetHeadOf returns nothing but captions of the list.
void addToHeads(std::map<QString, Decimal>& heads, const QString& group, const Decimal& balance) {
    const QString head = SheetHeadOf(group, balance);
    if (head.isEmpty()) return;
    const std::vector<SheetHead>& all = BalanceSheetHeads();
    const auto it = std::find_if(all.begin(), all.end(), [&](const SheetHead& h) { return head == QLatin1String(h.caption); });
    heads[head] += it->side == SheetSide::Assets ? -balance : balance;
}

// The accounts' balances of a linked segment's schema, read from its ledger rows.
std::vector<AccountBalance> linkedBalances(Session& s, const QString& schema) {
    // A schema name cannot be a bound parameter, so it enters the statement as a quoted
    // identifier.
    const QString q = quoteIdentifier(schema);
    std::vector<AccountBalance> out;
    // Sums per client rather than per group, because the split into debtors and creditors goes by
    // each client's sign: -500 and 200 must give Sundry Debtors 500 and Sundry Creditors 200,
    // where a group sum of -300 would give debtors 300 alone. Clients without a master row drop
    // out in the join.
    s.con3.forEach("SELECT m.GROUPCODE, SUM(COALESCE(p.CREDIT, 0) - COALESCE(p.DEBIT, 0))::text FROM " + q +
                       ".PARTYTRN p JOIN " + OneClientRowsOf(q + ".PARTYMST", "GROUPCODE") +
                       " m ON m.PAR_CODE = p.PARTY_CD GROUP BY p.PARTY_CD, m.GROUPCODE",
                   {}, [&](const Row& r) { out.push_back({r.text(0), {}, {}, {}, Decimal::fromText(r.text(1))}); });
    return out;
}

// The contract side of the segment's bills: without it the segment's clients would stand on the sheet with
// nothing against them. A segment of accounts alone has no stock book.
Decimal linkedShareDifference(Session& s, const QString& schema) {
    if (s.con3.scalarText("SELECT count(*)::text FROM information_schema.tables WHERE table_schema = $1::text"
                          " AND lower(table_name) = 'costocktrn'",
                          {schema}) == "0")
        return {};
    // No date or exchange bound applies: the whole stock book counts, as it does for the company's
    // own.
    return Decimal::fromText(s.con3.scalarText("SELECT COALESCE(SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)), 0)::text"
                                               " FROM " + quoteIdentifier(schema) + ".COSTOCKTRN"));
}

}  // namespace

// The company's own ledger is read outside the try block, so a database error there reaches the
// caller instead of becoming an entry in failures.
GroupedSheet GroupedBalanceSheet(Session& s, const QStringList& links) {
    GroupedSheet sheet;
    // Every head starts at zero, so the map holds all captions even when nothing is posted to
    // them.
    for (const SheetHead& h : BalanceSheetHeads()) sheet.heads[h.caption] = Decimal();
    for (const AccountBalance& a : AccountBalances(s, QDate(), kAllExchanges))
        addToHeads(sheet.heads, a.group, a.balance);
    // Assigned rather than added: addToHeads never touches this head, since SheetHeadOf gives it
    // to no group.
    sheet.heads[kShareDiffHead] = ShareDifference(s, QDate(), kAllExchanges);
    for (const QString& link : links) {
        // PostgreSQL folds unquoted names to lower case, while the catalogue lookup and the quoted
        // name used later compare exactly.
        const QString schema = link.trimmed().toLower();
        if (!isPlainIdentifier(schema)) {
            sheet.failures << "The segment link " + link + " names no schema.";
            continue;
        }
        if (s.con3.scalarText("SELECT count(*)::text FROM pg_catalog.pg_namespace WHERE nspname = $1::text", {schema}) ==
            "0") {
            sheet.failures << "The segment link " + link + " names no schema of this database.";
            continue;
        }
        try {
            // A link is added to a copy that replaces the sheet only after all its reads succeed.
            // If a head stands at 1000 and the stock book fails after the ledger added 300, the
            // sheet keeps 1000 and the next link starts from there.
            std::map<QString, Decimal> heads = sheet.heads;
            for (const AccountBalance& a : linkedBalances(s, schema)) addToHeads(heads, a.group, a.balance);
            heads[kShareDiffHead] += linkedShareDifference(s, schema);
            sheet.heads = heads;
        } catch (const DbError& e) {
            sheet.failures << "The segment link " + link + " could not be read: " + e.text();
        }
    }
    return sheet;
}

}  // namespace tarvex
