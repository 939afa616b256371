// Every figure of the ledgers, the books and the final accounts over books made from a fixed seed, against the
// same figure worked out here from the generator's own copy of the ledger: exact sums, no call of the program's
// calculators. On a mismatch the seed, the report, the row and both figures are named.
#include "accounts/agewise_list.h"
#include "accounts/bank_book.h"
#include "accounts/client_fin_ledger.h"
#include "accounts/compliance_ledger.h"
#include "accounts/day_book.h"
#include "accounts/debtors_creditors.h"
#include "accounts/final_accounts.h"
#include "accounts/financial_ledger.h"
#include "accounts/journal_book.h"
#include "accounts/trial_balance.h"

#include "generated_books.h"
#include "platform/db.h"
#include "platform/report/report_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

namespace tarvex {

// GoogleTest finds PrintTo through the namespace of its argument, so it stands here rather than in
// the unnamed namespace below. It prints the exact text, because two figures that differ past the
// second decimal would look the same in the two-decimal form of d2.
void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toExactText().toStdString(); }

namespace {

using test::GeneratedBooks;
using test::GenLedgerRow;
using test::TestCompany;

// The cases below mix fixed dates and account codes with days picked from the books by entryDay.
// Another seed moves the entry days but not the literals, and the age-wise check still needs at
// least one client whose balance over the whole books is a debit.
constexpr unsigned long long kBooksSeed = 20241;

// Two decimals are the common form in which the row sets are compared. A difference below the
// paisa is lost in this text, so some totals and openings are also compared as Decimals.
QString d2(const Decimal& d) { return d.toText(2); }
// This is the form in which the ledger inputs take their dates and the client ledger returns its
// own. An invalid date gives an empty text, which the age-wise check uses for a range without a
// first day.
QString day(const QDate& d) { return d.toString("dd-MM-yyyy"); }
// The sign used throughout: a credit balance is positive, a debit balance negative. A row with
// debit 100 and credit 30 gives -70, so a client who owes has a negative balance.
Decimal net(const GenLedgerRow& r) { return r.credit - r.debit; }
// An opening-balance posting: never a line, in the opening of any period it falls in or follows. A voucher's line
// narrated like one is an entry of its day.
bool openingPosting(const GenLedgerRow& r) { return r.narr.startsWith("Op.Bal") && r.type != "V"; }
// A cell that does not read as a number becomes -999999999, a figure that shows up as a mismatch.
// Falling back to zero would let an unreadable cell pass wherever a nil amount is expected.
Decimal dec(const QVariant& v) { return Decimal::fromVariant(v).value_or(Decimal::fromInteger(-999999999)); }
// For figures that come as text, such as export cells and day book quantities. A blank text counts
// as zero, so blank and "0.00" compare alike once both pass through d2.
Decimal dec(const QString& t) { return t.trimmed().isEmpty() ? Decimal() : Decimal::fromText(t); }

// The books of the seed, made once per test.
class GeneratedBooksTest : public ::testing::Test {
protected:
    // The company must exist before the books are written into it. GoogleTest builds a new fixture
    // for each TEST_F, so the company is filled anew for each test and nothing one test stores
    // reaches the next.
    void SetUp() override { b = test::generateBooks(c, kBooksSeed); }
    Session& s() { return c.session(); }
    std::string where(const QString& report) const {
        return ("seed " + QString::number(b.seed) + ", " + report).toStdString();
    }
    // Days that hold posted vouchers, in order: periods that begin or end on a day of entries.
    QDate entryDay(double at) const {
        // The argument is a fraction from 0 to 1 of the way through the distinct days. The set
        // drops repeated days and keeps them in date order, so several vouchers on one day do not
        // pull the pick towards it.
        std::set<QDate> days;
        for (const test::GenVoucher& v : b.vouchers)
            if (v.fate == test::GenVoucher::Posted) days.insert(v.date);
        auto it = days.begin();
        // The position is cut down to a whole index: with 41 distinct days, 0.25 gives 40 * 0.25 =
        // 10, the eleventh day, while 0 gives the first and 1 the last. At least one posted
        // voucher is required, or there is no day to return.
        std::advance(it, static_cast<long>(at * static_cast<double>(days.size() - 1)));
        return *it;
    }
    bool inExchange(const GenLedgerRow& r, const QString& exchange) const {
        // "All" matches in any letter case, while a named exchange must match the row's text
        // exactly.
        return exchange.compare("All", Qt::CaseInsensitive) == 0 || r.exchange == exchange;
    }

    // Each check works one report's figures out again and compares them all.
    void PostingWritesTheRowsTheVoucherLinesGive();
    void ClientLedgerFiguresAgainstTheLedgerRows();
    void FinancialLedgerRowsAgainstTheLedgerRows();
    void BankBookLinesAndBalanceAgainstTheVouchers();
    void CashBookRowsBesideTheirMirrorLines();
    void JournalBookListsThePostedLiveJournalLines();
    void ComplianceBalancesMarginsAndShortfallsAgainstTheLedger();
    void DayBookQuantitiesAndValuesOfEachLeg();
    void TrialBalanceLinesAgainstTheLedgerAndStockRows();
    void ProfitAndLossAndBalanceSheetsAgainstTheLedger();
    void DebtorsAndCreditorsListAgainstTheLedgerOpeningsAndMargins();
    void AgewiseListsAgainstTheLedger();

    // The company holds what the program reads, and b the generator's copy from which the expected
    // figures are worked out. The expected side must come from b alone; reading it from the
    // company would compare the program's data with itself.
    TestCompany c;
    GeneratedBooks b;
};

// Sorted lines of texts, for comparing row sets whose order is not fixed.
QStringList sorted(QStringList l) {
    // The list is taken by value, so the caller's own order stays as it was.
    l.sort();
    return l;
}

// Two row sets as sorted texts: the rows one side has and the other lacks are named.
void expectSameRows(const std::string& what, const QStringList& actual, const QStringList& expected) {
    // Repeated rows count. If the program lists a row three times and the books give it twice, the
    // first difference names it once. Both lists must be sorted by the same comparison for
    // set_difference to work, which is why the sorted copies are used from here on.
    const QStringList a = sorted(actual), e = sorted(expected);
    if (a == e) return;
    QStringList onlyA, onlyE;
    std::set_difference(a.begin(), a.end(), e.begin(), e.end(), std::back_inserter(onlyA));
    std::set_difference(e.begin(), e.end(), a.begin(), a.end(), std::back_inserter(onlyE));
    // The failure is not fatal, so the remaining cases of a check still run and one run can name
    // mismatches in several reports.
    ADD_FAILURE() << what << ": rows only in the program's figures:\n  " << onlyA.join("\n  ").toStdString()
                  << "\nrows only in the worked-out figures:\n  " << onlyE.join("\n  ").toStdString();
}

// -- The ledger as posting wrote it --

void GeneratedBooksTest::PostingWritesTheRowsTheVoucherLinesGive() {
    // The table is read directly, without a report in between. The later checks take b.ledger as
    // the truth, so a mismatch here can also explain failures in the reports that follow. The
    // control number is not among the compared columns.
    QStringList actual, expected;
    for (const Row& r : c.db().rows("SELECT PARTY_CD, WDATE, VALUE_DATE, REALDATE, NARR, BILLNO, CHQNO, DEBIT, CREDIT,"
                                    " TRN_TYPE, TRN_FLAG, EXCHANGE FROM " + c.table("PARTYTRN")))
        actual << QStringList{r.text("PARTY_CD"), day(r.date("WDATE")), day(r.date("VALUE_DATE")),
                              day(r.date("REALDATE")), r.text("NARR"), r.text("BILLNO"), r.text("CHQNO"),
                              d2(r.decimal("DEBIT")), d2(r.decimal("CREDIT")), r.text("TRN_TYPE"), r.text("TRN_FLAG"),
                              r.text("EXCHANGE")}
                      .join('|');
    // The cells must stand in the order of the SELECT above, not in the order of the struct's
    // fields: the flag goes before the exchange here.
    for (const GenLedgerRow& r : b.ledger)
        expected << QStringList{r.account, day(r.date), day(r.valueDate), day(r.realDate), r.narr, r.billNo, r.chq,
                                d2(r.debit), d2(r.credit), r.type, r.flag, r.exchange}
                        .join('|');
    expectSameRows(where("ledger rows"), actual, expected);
    // A voucher waiting or cancelled keeps "UnPosted"; a cancelled one is marked so.
    for (const test::GenVoucher& v : b.vouchers) {
        // The distinct pairs of number and status over the voucher's lines are joined into one
        // text. Lines that agree give a single pair, such as "UnPosted/Cancel", and a line that
        // differs adds a second pair after a comma and fails the comparison. PostgreSQL's concat
        // takes a null status as empty, so null and empty both match a live voucher.
        const QString stored = c.db().scalarText("SELECT string_agg(DISTINCT concat(VOUNO, '/', STATUS), ',') FROM " +
                                                     c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric",
                                                 {v.controlNo});
        const QString want = v.number + "/" + (v.fate == test::GenVoucher::Cancelled ? "Cancel" : "");
        EXPECT_EQ(stored, want) << where("voucher " + QString::number(v.controlNo));
    }
}

// -- Client financial ledger --

struct ClientCase {
    QString from;
    QString to;
    const char* exchange;
    // When false, margin memos leave the opening by their type and the lines by their bill number;
    // the two tests are not the same.
    bool showMargin;
    bool ignoreOpening;
    // Moves only the choice of lines to the real date. The opening, the order of the lines and the
    // companion balances stay on the ledger date.
    bool realDate;
    // An empty text takes every kind of line. The selection narrows the lines but not the opening.
    const char* selection;
};

// Runs ShowFin for each pair of case and account and works its result out again in order: opening,
// lines, running balance, totals, export grid, companion accounts and unreleased amount. The later
// steps use the opening found first, so one wrong opening shows up in several of the failures for
// the same case.
void GeneratedBooksTest::ClientLedgerFiguresAgainstTheLedgerRows() {
    std::vector<ClientCase> cases = {
        {"01-04-2024", "31-03-2025", "All", true, false, false, ""},
        {"01-03-2024", "30-04-2024", "MCX", false, false, false, ""},
        {"15-05-2024", "30-06-2024", "NCDEX", true, true, false, ""},
        {"01-04-2024", "31-07-2024", "All", true, false, true, ""},
        {"01-02-2024", "31-05-2024", "All", false, false, false, "Bank Entries"},
        {"01-04-2024", "31-07-2024", "MCX", true, false, false, "Journal Entries"},
        {"01-04-2024", "31-07-2024", "All", true, false, false, "Debit Entries"},
        {"20-03-2024", "31-07-2024", "All", true, false, false, "CoBills"},
        {"01-03-2024", "30-06-2024", "All", true, false, false, "Date Wise Summary"},
        {"01-03-2024", "30-06-2024", "NCDEX", false, false, false, "Voucher All"},
    };
    cases.push_back({"01-04-2024", "31-07-2024", "All", true, false, false, "Margin"});
    // With margins hidden this selection keeps only the bills that the margin switch removes, so
    // no line is expected, while the opening must still be right.
    cases.push_back({"01-04-2024", "31-07-2024", "MCX", false, false, false, "Margin"});
    cases.push_back({"01-04-2024", "31-08-2024", "All", true, false, false, "Expiry Bills"});
    cases.push_back({"01-04-2024", "31-08-2024", "NCDEX", true, false, false, "Cash Book Entries"});
    cases.push_back({"01-04-2024", "31-08-2024", "All", true, false, false, "Credit Entries"});
    cases.push_back({"01-04-2024", "31-08-2024", "All", true, false, false, "Daily MTM Bills"});
    // Periods that begin and end on days of entries.
    cases.push_back({day(entryDay(0.25)), day(entryDay(0.75)), "All", true, false, false, ""});
    cases.push_back({day(entryDay(0.4)), day(entryDay(0.6)), "MCX", false, false, false, ""});
    // The list mixes clients with accounts of other kinds. An account without a settings row has
    // no companion boxes, and those must then come back empty.
    const QStringList accounts = {"C01", "C02", "C03", "C04", "C05", "BANK1", "DM01", "EXP1", "MGN1"};
    for (const ClientCase& k : cases)
        for (const QString& account : accounts) {
            ClientLedgerInputs in;
            in.account = account;
            in.from = k.from;
            in.to = k.to;
            in.exchange = k.exchange;
            in.showMargin = k.showMargin;
            in.ignoreOpening = k.ignoreOpening;
            in.realDateBasis = k.realDate;
            in.selection = k.selection;
            const std::string at = where(QString("client ledger of %1, %2 to %3 on %4, margin %5, opening %6, "
                                                 "real %7, \"%8\"")
                                             .arg(account, k.from, k.to, k.exchange)
                                             .arg(k.showMargin)
                                             .arg(!k.ignoreOpening)
                                             .arg(k.realDate)
                                             .arg(k.selection));
            const QDate from = QDate::fromString(k.from, "dd-MM-yyyy"), to = QDate::fromString(k.to, "dd-MM-yyyy");
            // One call gives the opening, the lines, the totals, the export grid and the companion
            // boxes that are compared below.
            const ClientFinLedger got = ShowFin(s(), in);

            // The opening: every row before the first day by ledger date, margin memos out unless shown; an
            // opening-balance row is never a line, so one dated inside the period stands in the opening too.
            Decimal opening;
            // Tells rows that add up to nil from no rows at all, a difference that the sum alone
            // cannot show and the opening's text does.
            bool anyBefore = false;
            for (const GenLedgerRow& r : b.ledger) {
                if (r.account != account || !inExchange(r, k.exchange)) continue;
                // A row without a type is no margin memo: it counts, as it is listed (the books would not carry
                // one period's closing into the next otherwise).
                if (!k.showMargin && r.type == "M") continue;
                // For the period 01-03-2024 to 30-04-2024, an "Op.Bal" row dated 01-04-2024 goes
                // into the opening although it lies inside. A type "V" row narrated the same way
                // stays a line, because openingPosting turns it away.
                const bool openingRowInside = openingPosting(r) && r.date >= from && r.date <= to;
                // The ledger date decides here even on the real-date basis, and the selection
                // plays no part. With "Debit Entries" the running balance therefore still starts
                // from the full opening.
                if (r.date < from || openingRowInside) opening += net(r), anyBefore = true;
            }
            if (k.ignoreOpening) opening = Decimal();
            EXPECT_EQ(got.opening, opening) << at;
            // There are three forms: "0.00" when the opening is ignored, the two-decimal sum when
            // some row went into it, even one that nets to nil, and a bare "0" when no row did.
            EXPECT_EQ(got.openingText, k.ignoreOpening ? QString("0.00") : anyBefore ? d2(opening) : QString("0"))
                << at;

            const QString sel = k.selection;
            // Bill prefixes alone are too wide for some selections: "COMarg" also begins with "C",
            // and the test for type "V" keeps a margin memo out of the cash entries. "DLYEXP"
            // bills belong to both "CoBills" and "Expiry Bills". A selection not named here, such
            // as the empty one or "Date Wise Summary", keeps every line.
            const auto selected = [&](const GenLedgerRow& r) {
                if (sel == "Bank Entries") return r.billNo.startsWith("B") && r.type == "V";
                if (sel == "Journal Entries") return r.billNo.startsWith("JV") && r.type == "V";
                if (sel == "Debit Entries") return !r.debit.isZero();
                if (sel == "Voucher All") return r.type == "V";
                if (sel == "CoBills") return r.billNo.startsWith("DLYMTM") || r.billNo.startsWith("DLYEXP");
                if (sel == "Margin") return r.billNo == "COMarg";
                if (sel == "Expiry Bills") return r.billNo.startsWith("DLYEXP") || r.billNo.startsWith("MTMEDY");
                if (sel == "Cash Book Entries") return r.billNo.startsWith("C") && r.type == "V";
                if (sel == "Credit Entries") return !r.credit.isZero();
                if (sel == "Daily MTM Bills") return r.billNo.startsWith("DLYMTM");
                return true;
            };
            std::vector<const GenLedgerRow*> rows;
            for (const GenLedgerRow& r : b.ledger) {
                if (r.account != account || !inExchange(r, k.exchange)) continue;
                const QDate when = k.realDate ? r.realDate : r.date;
                // A row without a real date belongs to no period on the real-date basis, so it is
                // left out rather than falling back to its ledger date.
                if (!when.isValid() || when < from || when > to) continue;
                // The lines go by bill number, whereas the opening above goes by type "M". Using
                // one test for both would change which rows are expected in one of them.
                if (!k.showMargin && (r.billNo == "COMarg" || r.billNo == "F&OADMG")) continue;
                if (openingPosting(r) || !selected(r)) continue;
                rows.push_back(&r);
            }
            QStringList expected, actual;
            Decimal debit, credit;
            if (sel == "Date Wise Summary") {
                // The summary has one line for each pair of ledger date and value date. Two rows
                // of one day with different value dates stay two lines, and the narration and bill
                // cells are empty.
                std::map<std::pair<QDate, QDate>, std::pair<Decimal, Decimal>> sums;
                for (const GenLedgerRow* r : rows) {
                    auto& x = sums[{r->date, r->valueDate}];
                    x.first += r->debit;
                    x.second += r->credit;
                }
                for (const auto& [key, v] : sums) expected << day(key.first) + "|" + day(key.second) + "|||" +
                                                                  d2(v.first) + "|" + d2(v.second);
            } else {
                for (const GenLedgerRow* r : rows)
                    expected << day(r->date) + "|" + day(r->valueDate) + "|" + r->narr + "|" +
                                    r->billNo + "|" + d2(r->debit) + "|" + d2(r->credit);
            }
            // The totals cover the lines of the period alone. The opening is added only where the
            // closing balance and the closing row of the grid call for it.
            for (const GenLedgerRow* r : rows) {
                debit += r->debit;
                credit += r->credit;
            }
            // The balance follows the program's own order of lines, so a line in the wrong place
            // fails here even when the row sets agree. Opening -500, then a debit of 200, gives
            // -700, and a credit of 1000 gives 300. Rounding is applied to the compared copy, so
            // it does not add up from line to line.
            Decimal balance = opening;
            QDate last;
            for (const ClientLedgerLine& l : got.lines) {
                actual << l.date + "|" + l.valueDate + "|" + l.narration + "|" + l.billNo + "|" + d2(l.debit) + "|" +
                              d2(l.credit);
                balance += l.credit - l.debit;
                EXPECT_EQ(l.balance, balance.rounded(2, RoundingMode::HalfAwayFromZero)) << at << " line " << l.date.toStdString()
                                                                                       << " " << l.billNo.toStdString();
                // The text is read back as a date, because as text "01-05-2024" would sort before
                // "30-04-2024". The first line is compared with an invalid date, which Qt places
                // before every valid one.
                const QDate when = QDate::fromString(l.date, "dd-MM-yyyy");
                EXPECT_GE(when, last) << at << ": lines out of date order";
                last = when;
            }
            expectSameRows(at + " lines", actual, expected);
            EXPECT_EQ(got.totalDebit, debit) << at;
            EXPECT_EQ(got.totalCredit, credit) << at;
            // Rounded once, after the exact sum; the two totals above must match without rounding.
            EXPECT_EQ(got.closing, (opening + credit - debit).rounded(2, RoundingMode::HalfAwayFromZero)) << at;
            // The export grid: the opening row on its side (none for a nil opening), the lines, an empty row and
            // the closing row whose totals hold the opening.
            const Decimal openDebit = opening.isNegative() ? -opening : Decimal();
            const Decimal openCredit = opening.isNegative() ? Decimal() : opening;
            // The two rows beside the lines are the empty one and the closing one, and a non-nil
            // opening adds a third. A wrong size ends the whole check, because the reads of the
            // first and last rows below depend on it.
            ASSERT_EQ(got.exportRows.size(), got.lines.size() + (opening.isZero() ? 2u : 3u)) << at;
            if (!opening.isZero()) {
                EXPECT_EQ(got.exportRows.front().mid(0, 5).join('|'),
                          QStringList({k.from, "Opening Balance", "O", d2(openDebit), d2(openCredit)}).join('|'))
                    << at;
            }
            const QStringList& closingRow = got.exportRows.back();
            EXPECT_EQ(closingRow.at(1), "CLOSING BALANCE") << at;
            // With opening -700, debits of 200 and credits of 1000, the closing row shows 900 and
            // 1000 and the balance 100. The balance still equals credit less debit, because the
            // opening is held in the side totals.
            EXPECT_EQ(d2(dec(closingRow.at(3))), d2(debit + openDebit)) << at;
            EXPECT_EQ(d2(dec(closingRow.at(4))), d2(credit + openCredit)) << at;
            EXPECT_EQ(d2(dec(closingRow.at(5))), d2(opening + credit - debit)) << at;

            // The companion accounts: each settings row's code, on that row's exchange, up to the last day.
            std::optional<Decimal> daily, cash, mtm;
            // An account can have a settings row for each of several exchanges, and their balances
            // add up in the same box. The first day, the selection and the margin switch have no
            // effect on these sums.
            for (const test::GenFixes& f : b.fixes) {
                if (f.account != account) continue;
                if (k.exchange != QString("All") && f.exchange != k.exchange) continue;
                const auto add = [&](std::optional<Decimal>& box, const QString& code) {
                    // No code leaves the box unset, which is shown as empty. A code without rows
                    // makes the box present with a sum of zero, shown as "0.00".
                    if (code.isEmpty()) return;
                    Decimal sum;
                    for (const GenLedgerRow& r : b.ledger)
                        if (r.account == code && r.exchange == f.exchange && r.date <= to) sum += net(r);
                    box = box.value_or(Decimal()) + sum;
                };
                add(daily, f.dailyMargin);
                add(cash, f.cashMargin);
                add(mtm, f.mtm);
            }
            const auto boxValue = [](const std::optional<Decimal>& v) { return v ? d2(*v) : QString(); };
            const auto shown = [](const QString& t) { return t.isEmpty() ? QString() : d2(dec(t)); };
            EXPECT_EQ(shown(got.dailyMargin), boxValue(daily)) << at;
            EXPECT_EQ(shown(got.cashMargin), boxValue(cash)) << at;
            EXPECT_EQ(shown(got.mtm), boxValue(mtm)) << at;
            // The daily and cash margin balances are added to the closing, but the mtm box is not,
            // although it is checked just above.
            EXPECT_EQ(got.closingWithOther,
                      (opening + credit - debit + daily.value_or(Decimal()) + cash.value_or(Decimal()))
                          .rounded(2, RoundingMode::HalfAwayFromZero))
                << at;

            // The client's lines still waiting for release, whatever their date or exchange.
            Decimal unreleased;
            // Only the accounts named on the lines count, not the voucher's own bank or cash
            // account, so a waiting voucher of BANK1 adds nothing to BANK1's figure through its
            // bankCash. A line without a debit or credit counts that side as zero.
            for (const test::GenVoucher& v : b.vouchers)
                if (v.fate == test::GenVoucher::Waiting)
                    for (const test::GenVoucherLine& l : v.lines)
                        if (l.code == account)
                            unreleased += l.credit.value_or(Decimal()) - l.debit.value_or(Decimal());
            EXPECT_EQ(got.unreleased, unreleased) << at;
        }
}

// -- Financial ledger --

struct FinCase {
    QString from;
    QString to;
    const char* exchange;
    // An empty first code switches the range off, and the last code is then not looked at.
    const char* first;
    const char* last;
    const char* group;
    const char* branch;
    const char* clientGroup;
    // When set, a "DLY" bill of another exchange is expected as a balance transfer into this one.
    // The amounts stay as they are.
    const char* home;
    bool showMargin;
    bool ignoreOpening;
    // When false, the cash companion reads as zero on the opening row instead of being summed.
    bool cashInclude;
    bool activeOnly;
};

// Two results are checked for each case: the rows of the statement that getqry builds, run here
// against the company, and the grid that FinLedgerGridRows makes from the same fields. The
// closings expected of the grid are added up from the rows expected of the statement.
void GeneratedBooksTest::FinancialLedgerRowsAgainstTheLedgerRows() {
    std::vector<FinCase> cases = {
        {"01-04-2024", "30-06-2024", "All", "C01", "C05", "", "", "", "", true, false, true, false},
        {"01-03-2024", "31-05-2024", "MCX", "", "", "", "", "", "", false, false, true, false},
        {"01-05-2024", "31-07-2024", "NCDEX", "", "", "Sundry Debtors/Creditors", "BR1", "", "MCX", true, false,
         false, false},
        {"01-03-2024", "31-07-2024", "All", "", "", "", "", "G1", "MCX", true, false, true, false},
        {"10-04-2024", "20-06-2024", "All", "BANK1", "EXP3", "", "", "", "", true, true, false, false},
        {"01-06-2024", "30-06-2024", "MCX", "", "", "", "", "", "", true, false, true, true},
    };
    // Period edges on days with vouchers test that the first and last day both count as inside,
    // here together with the test for active accounts.
    cases.push_back({day(entryDay(0.3)), day(entryDay(0.7)), "All", "", "", "", "", "", "", true, false, true, true});
    for (const FinCase& k : cases) {
        FinLedgerFields f;
        f.from = k.from;
        f.to = k.to;
        f.exchange = k.exchange;
        f.firstAccount = k.first;
        f.lastAccount = k.last;
        f.accountGroup = k.group;
        f.branch = k.branch;
        f.clientGroup = k.clientGroup;
        f.homeExchange = k.home;
        f.showMargin = k.showMargin;
        f.ignoreOpening = k.ignoreOpening;
        f.cashInclude = k.cashInclude;
        f.activeOnly = k.activeOnly;
        const std::string at = where(QString("financial ledger %1 to %2 on %3, %4..%5, group %6, branch %7, client "
                                             "group %8, home %9, margin %10, opening %11, cash %12, active %13")
                                         .arg(k.from, k.to, k.exchange, k.first, k.last, k.group, k.branch,
                                              k.clientGroup, k.home)
                                         .arg(k.showMargin)
                                         .arg(!k.ignoreOpening)
                                         .arg(k.cashInclude)
                                         .arg(k.activeOnly));
        const QDate from = QDate::fromString(k.from, "dd-MM-yyyy"), to = QDate::fromString(k.to, "dd-MM-yyyy");
        const LedgerStatement st = getqry(s(), f);
        QStringList actual, expected;
        for (const Row& r : c.db().rows(st.sql, st.params)) {
            // The narration alone marks an opening row. The leading "O" or "L" then keeps an
            // opening from matching a line with the same figures.
            const bool opening = r.text("NARR") == "***Opening Balance";
            QStringList cells{opening ? "O" : "L", r.text("PARTY_CD"), day(r.date("WDATE")), r.text("NARR"),
                              r.text("BILLNO"), r.text("CHQNO"), d2(r.decimal("Debit")), d2(r.decimal("Credit")),
                              d2(r.decimal("Total"))};
            // Null and zero are kept apart: a null margin balance means that no companion row was
            // found, while 0.00 is a sum.
            cells << (r.isNull("MarginBal") ? QString("null") : d2(r.decimal("MarginBal")))
                  << (r.isNull("CashBal") ? QString("null") : d2(r.decimal("CashBal")));
            actual << cells.join('|');
        }
        // Codes are compared as text and both ends are inside. "BANK1" to "EXP3" therefore also
        // takes in C01 and DM01, which sort between them. A code that is not among the generated
        // accounts is left out.
        const auto accountIn = [&](const QString& code) {
            const test::GenAccount* a = b.account(code);
            if (!a) return false;
            if (!QString(k.group).isEmpty() && a->group != k.group) return false;
            if (!QString(k.branch).isEmpty() && a->branch != k.branch) return false;
            if (!QString(k.clientGroup).isEmpty() && a->clientGroup != k.clientGroup) return false;
            if (!QString(k.first).isEmpty() && (code < QString(k.first) || code > QString(k.last))) return false;
            return true;
        };
        const auto rowIn = [&](const GenLedgerRow& r) {
            if (!accountIn(r.account) || !inExchange(r, k.exchange)) return false;
            // The daily margin postings go with the margin entries.
            if (!k.showMargin && (r.billNo == "F&OMarg" || r.billNo == "COMarg")) return false;
            return true;
        };
        // Active: a day total of the account in the period (of some amount, for its lines).
        std::map<QString, bool> dayTotal, movingDayTotal;
        {
            // Debit and credit are added, not netted, so a day with 100 on each side comes to 200
            // and counts as movement. The sums take the rows before the margin switch and the
            // account filters, so a margin posting alone can make an account active.
            std::map<std::tuple<QString, QDate, QString>, Decimal> sums;
            for (const GenLedgerRow& r : b.ledger)
                if (r.date >= from && r.date <= to && inExchange(r, k.exchange))
                    sums[{r.account, r.date, r.exchange}] += r.debit + r.credit;
            for (const auto& [key, sum] : sums) {
                // Any row in the period, even one of no amount, is enough for the opening row. The
                // lines need a day total other than zero, hence the second map.
                dayTotal[std::get<0>(key)] = true;
                if (!sum.isZero()) movingDayTotal[std::get<0>(key)] = true;
            }
        }
        // An account gets an entry here, and so an opening row, once one row counts towards it,
        // even when the rows net to nil. Without such a row, or with the opening ignored, no
        // opening row is expected.
        std::map<QString, Decimal> openings;
        for (const GenLedgerRow& r : b.ledger) {
            if (!rowIn(r) || k.ignoreOpening) continue;
            if (k.activeOnly && !dayTotal[r.account]) continue;
            const bool openingRowInside = openingPosting(r) && r.date >= from && r.date <= to;
            if (r.date < from || openingRowInside) openings[r.account] += net(r);
        }
        for (const auto& [code, total] : openings) {
            // The companion balances: each settings row's account on that row's exchange, up to the last day.
            const auto companion = [&](bool daily) -> std::optional<Decimal> {
                // The sum stays unset until a row is found, so a companion code without rows gives
                // null and not zero. A row must be on the settings row's exchange and also on the
                // exchange asked for.
                std::optional<Decimal> sum;
                for (const test::GenFixes& x : b.fixes) {
                    if (x.account != code) continue;
                    const QString other = daily ? x.dailyMargin : x.cashMargin;
                    if (other.isEmpty()) continue;
                    for (const GenLedgerRow& r : b.ledger)
                        if (r.account == other && r.exchange == x.exchange && inExchange(r, k.exchange) &&
                            r.date <= to)
                            sum = sum.value_or(Decimal()) + net(r);
                }
                return sum;
            };
            const std::optional<Decimal> margin = companion(true);
            // Unlike the margin, the cash balance is never null: without companion rows, or with
            // cash left out, it is zero.
            const std::optional<Decimal> cash = k.cashInclude ? companion(false).value_or(Decimal()) : Decimal();
            // The opening row carries the first day of the period as its date and shows the
            // balance twice: unsigned in the debit or credit column and signed as the total. A
            // balance of -250 gives 250.00, 0.00 and -250.00.
            expected << QStringList{"O", code, day(from), "***Opening Balance", "", "",
                                    d2(total.isNegative() ? -total : Decimal()),
                                    d2(total.isNegative() ? Decimal() : total), d2(total),
                                    margin ? d2(*margin) : QString("null"), d2(*cash)}
                            .join('|');
        }
        for (const GenLedgerRow& r : b.ledger) {
            // A row flagged "X" is not listed as a line, but the loop over the openings does not
            // test the flag, so such a row still counts in the opening of a later period.
            if (!rowIn(r) || r.date < from || r.date > to || openingPosting(r) || r.flag == "X") continue;
            if (k.activeOnly && !movingDayTotal[r.account]) continue;
            QString narr = r.narr, bill = r.billNo;
            // With home MCX, a "DLY" bill on NCDEX with value date 5 June is expected as
            // "Interexchange Balance Transfer(NCDEX)" with bill number "JV-BALTRF-0506". The
            // ending comes from the value date, not from the ledger date.
            if (!QString(k.home).isEmpty() && r.exchange != k.home && r.billNo.startsWith("DLY")) {
                narr = "Interexchange Balance Transfer(" + r.exchange + ")";
                bill = "JV-BALTRF-" + r.valueDate.toString("ddMM");
            }
            expected << QStringList{"L", r.account, day(r.date), narr, bill, r.chq, d2(r.debit), d2(r.credit),
                                    d2(net(r)), "0.00", "0.00"}
                            .join('|');
        }
        expectSameRows(at, actual, expected);

        // The window's grid: each account's rows with its own running balance, closed by its totals.
        std::map<QString, std::pair<Decimal, Decimal>> totals;
        // The cells are picked by position: 1 is the account, 6 the debit and 7 the credit. A new
        // cell before these, or a bar inside a narration, would shift them. Opening rows are
        // included, so the totals hold the opening on its side.
        for (const QString& e : expected) {
            const QStringList cells = e.split('|');
            totals[cells.at(1)].first += dec(cells.at(6));
            totals[cells.at(1)].second += dec(cells.at(7));
        }
        QString account;
        Decimal balance;
        std::map<QString, std::pair<Decimal, Decimal>> closings;
        // The rows depend on their order: a heading names the account and sets the balance back to
        // zero, Line rows move it, and the closing row is booked to the last heading seen. Without
        // the reset one account's balance would run on into the next.
        for (const FinLedgerGridRow& g : FinLedgerGridRows(s(), f)) {
            if (g.kind == FinLedgerGridRow::Kind::AccountHeading) account = g.account, balance = Decimal();
            if (g.kind == FinLedgerGridRow::Kind::Line) {
                balance += g.credit - g.debit;
                EXPECT_EQ(d2(g.balance), d2(balance)) << at << " grid line of " << account.toStdString();
            }
            // A closing row that comes before any heading belongs to no account and is passed
            // over.
            if (g.kind == FinLedgerGridRow::Kind::Closing && !account.isEmpty()) {
                EXPECT_EQ(d2(g.balance), d2(g.credit - g.debit)) << at << " closing of " << account.toStdString();
                closings[account] = {g.debit, g.credit};
            }
        }
        QStringList wantTotals, gotTotals;
        for (const auto& [code, t] : totals) wantTotals << code + "|" + d2(t.first) + "|" + d2(t.second);
        for (const auto& [code, t] : closings) gotTotals << code + "|" + d2(t.first) + "|" + d2(t.second);
        // Compared as sets by account, so an account whose closing is missing altogether is named
        // as well as one with wrong totals.
        expectSameRows(at + " grid closings", gotTotals, wantTotals);
    }
}

// -- Bank, cash and journal books --

void GeneratedBooksTest::BankBookLinesAndBalanceAgainstTheVouchers() {
    // The date order is asserted only when byDate is set. Format-2 changes the contra of some
    // lines and adds rows that come from no voucher.
    struct Case {
        const char* bank;
        const char* exchange;
        QDate from, to;
        bool format2;
        bool byDate;
    };
    std::vector<Case> cases = {
        {"BANK1", "All", QDate(2024, 4, 1), QDate(2025, 3, 31), false, true},
        {"BANK1", "MCX", QDate(2024, 3, 1), QDate(2024, 5, 31), false, true},
        {"BANK2", "All", QDate(2024, 2, 1), QDate(2024, 6, 30), false, false},
        {"BANK2", "NCDEX", QDate(2024, 4, 15), QDate(2024, 7, 31), true, true},
        {"BANK1", "All", QDate(2024, 3, 1), QDate(2024, 7, 31), true, true},
    };
    // Both layouts run over the same two periods bounded by entry days, which adds four cases to
    // the five above.
    for (const bool format2 : {false, true}) {
        cases.push_back({"BANK1", "All", entryDay(0.3), entryDay(0.7), format2, true});
        cases.push_back({"BANK2", "All", entryDay(0.5), entryDay(0.9), format2, true});
    }
    for (const Case& k : cases) {
        BankBookOptions o;
        o.bank = k.bank;
        o.bankName = b.nameOf(k.bank);
        o.exchange = k.exchange;
        o.from = k.from;
        o.to = k.to;
        o.format2 = k.format2;
        o.orderByDate = k.byDate;
        const std::string at = where(QString("bank book of %1 on %2, %3 to %4%5")
                                         .arg(k.bank, k.exchange, day(k.from), day(k.to), k.format2 ? ", Format-2" : ""));
        // The statement is only built here; its rows are read in the order it sets, which the
        // checks on the opening line and the dates depend on.
        const BankBookStatement st = BankBookQuery(s(), o);
        QStringList actual, expected;
        Decimal running, openingBalance;
        bool openingLine = false;
        QDate last;
        int n = 0;
        for (const Row& r : c.db().rows(st.sql, st.params)) {
            // The opening line's total is included, so after the last row this is the book's
            // closing balance, compared at the end with opening plus movement.
            running += r.decimal("TOTAL");
            // The empty bill number is needed beside the narration: a voucher line that happens to
            // be narrated "Opening Balance" carries a number and is compared as an ordinary line.
            if (r.text("NARR") == "Opening Balance" && r.text("BILLNO").isEmpty()) {
                EXPECT_EQ(n, 0) << at << ": the opening line first";
                openingLine = true;
                openingBalance = r.decimal("OPENBAL");
                EXPECT_EQ(r.decimal("TOTAL"), openingBalance) << at;
                // The opening stands on the eve of the period: for a book from 01-04-2024 it is
                // dated 31-03-2024, which also keeps it in front when the lines run by date.
                EXPECT_EQ(r.date("WDATE"), k.from.addDays(-1)) << at;
            } else {
                actual << QStringList{day(r.date("WDATE")), r.text("CLIENTCODE"), r.text("CLIENTNAME"), r.text("NARR"),
                                      d2(r.decimal("DEBIT")), d2(r.decimal("CREDIT")), r.text("BILLNO"),
                                      r.text("CHQNO"), d2(r.decimal("TOTAL"))}
                              .join('|');
                // The opening is given once, on its own line. Repeated on other rows it would be
                // counted again by whoever adds that column.
                EXPECT_TRUE(r.decimal("OPENBAL").isZero()) << at;
            }
            if (k.byDate) {
                EXPECT_GE(r.date("WDATE"), last) << at;
            }
            last = r.date("WDATE");
            ++n;
        }
        // The opening: every row of the bank before the first day, and its opening row when dated inside.
        Decimal opening;
        // The opening line is expected when any row went into the sum, even if the rows cancel out
        // to nil.
        bool anyBefore = false;
        for (const GenLedgerRow& r : b.ledger)
            if (r.account == k.bank && inExchange(r, k.exchange) &&
                (r.date < k.from || (openingPosting(r) && r.date <= k.to)))
                opening += net(r), anyBefore = true;
        EXPECT_EQ(openingLine, anyBefore) << at;
        EXPECT_EQ(openingBalance, opening) << at;
        Decimal moved;
        for (const test::GenVoucher& v : b.vouchers) {
            // Only posted vouchers whose type begins with "B" give lines here, and the voucher's
            // own date decides the period.
            if (v.fate != test::GenVoucher::Posted || v.type[0] != 'B' || v.date < k.from || v.date > k.to) continue;
            if (QString(k.exchange) != "All" && v.exchange != k.exchange) continue;
            for (const test::GenVoucherLine& l : v.lines) {
                const Decimal dr = l.debit.value_or(Decimal()), cr = l.credit.value_or(Decimal());
                // A line that debits C01 with 500 in a voucher of BANK1 credits the bank: the row
                // shows debit 0.00, credit 500.00 and total 500.00. This test and the next are
                // separate, so a line can give a row through each of them.
                if (v.bankCash == k.bank) {
                    // The bank's side of the line: its amounts with debit and credit exchanged.
                    const QString name = b.nameOf(l.code);
                    expected << QStringList{day(v.date), l.code, name, l.narr, d2(cr), d2(dr), v.number, l.chq,
                                            d2(dr - cr)}
                                    .join('|');
                    moved += dr - cr;
                }
                if (l.code == k.bank) {
                    // The bank named as a line's account of another bank's voucher: the line's own amounts.
                    // The contra of such a line is the voucher's own bank (Format-2 names it; the ledger way
                    // carries the line's narration as the ledger row's). A line of nothing on either side is also
                    // the bank's own side of it, which the ledger way matches first: its contra is the line's account.
                    const QString contraName = k.format2 ? b.nameOf(v.bankCash) : l.narr;
                    // Only the contra code depends on this. The contra name and the amounts stay
                    // the same, and Format-2 names the voucher's bank for a nil line as well.
                    const bool nil = dr.isZero() && cr.isZero() && !k.format2;
                    expected << QStringList{day(v.date), nil ? l.code : v.bankCash, contraName, l.narr, d2(dr), d2(cr),
                                            v.number, l.chq, d2(cr - dr)}
                                    .join('|');
                    moved += cr - dr;
                }
            }
        }
        // Ledger rows that no voucher made are taken from the ledger itself, with an empty client
        // code and name. Opening rows are left out because they already stand in the opening.
        if (k.format2)
            for (const GenLedgerRow& r : b.ledger)
                if (r.account == k.bank && r.type != "V" && !r.narr.startsWith("Op.Bal") && r.date >= k.from &&
                    r.date <= k.to && inExchange(r, k.exchange)) {
                    expected << QStringList{day(r.date), "", "", r.narr, d2(r.debit), d2(r.credit), r.billNo, r.chq,
                                            d2(net(r))}
                                    .join('|');
                    moved += net(r);
                }
        expectSameRows(at, actual, expected);
        // Compares the sum of the program's totals with the opening and movement worked out from
        // the books, so an error in the signed total shows up apart from the columns.
        EXPECT_EQ(running, opening + moved) << at << ": the balance after the last line";
    }
}

// Works in two steps for each voucher: first the rows that the account gets from it, then the line
// that stands opposite each row. Accounts that are neither bank nor cash are tried too, since they
// also get voucher rows.
void GeneratedBooksTest::CashBookRowsBesideTheirMirrorLines() {
    for (const QString account : {"CASH1", "BANK1", "C01", "C03", "EXP1"})
        for (const QString exchange : {"All", "MCX"}) {
            CashBookOptions o;
            o.account = account;
            o.exchange = exchange;
            o.from = QDate(2024, 4, 1);
            o.to = QDate(2024, 7, 15);
            const std::string at = where("cash book of " + account + " on " + exchange);
            // Each voucher row of the account beside the line carrying its amounts the other way round; rows and
            // lines of the same amounts pair in their order; a row no line mirrors has an empty contra.
            QStringList expected;
            for (const test::GenVoucher& v : b.vouchers) {
                if (v.fate != test::GenVoucher::Posted || v.date < o.from || v.date > o.to) continue;
                if (exchange != "All" && v.exchange != exchange) continue;
                // In a journal a line gives its own two amounts to its account. In the other types
                // a line gives one amount, the debit for a payment and the credit for a receipt,
                // to the line's account on one side and the voucher's bank or cash account on the
                // other. A BPV line of 500 for C01 gives C01 (500, 0) and the bank (0, 500).
                std::vector<std::pair<Decimal, Decimal>> rows;  // the account's rows: debit, credit
                for (const test::GenVoucherLine& l : v.lines) {
                    const Decimal dr = l.debit.value_or(Decimal()), cr = l.credit.value_or(Decimal());
                    const bool payment = v.type == "BPV" || v.type == "CPV";
                    const Decimal a = payment ? dr : cr;
                    if (v.type == "JV") {
                        if (l.code == account) rows.push_back({dr, cr});
                        continue;
                    }
                    if (l.code == account) rows.push_back(payment ? std::pair{a, Decimal()} : std::pair{Decimal(), a});
                    if (v.bankCash == account) rows.push_back(payment ? std::pair{Decimal(), a} : std::pair{a, Decimal()});
                }
                // Counts how often the same pair of amounts has come up in this voucher. Two bank
                // rows of (0, 500), from lines for C01 and C03, pair with C01 first and C03
                // second; without the count both would find C01.
                std::map<std::pair<Decimal, Decimal>, int> seen;
                for (const auto& [dr, cr] : rows) {
                    const int k = seen[{dr, cr}]++;
                    int n = 0;
                    const test::GenVoucherLine* mirror = nullptr;
                    // The order of the tests matters: n goes up only for lines whose amounts
                    // mirror the row, so it counts matches and not lines. A payment's row (500, 0)
                    // on the client's side finds no line with a credit of 500, and its contra
                    // stays empty.
                    for (const test::GenVoucherLine& l : v.lines)
                        if (l.debit.value_or(Decimal()) == cr && l.credit.value_or(Decimal()) == dr && n++ == k) {
                            mirror = &l;
                            break;
                        }
                    expected << QStringList{day(v.date), mirror ? mirror->code : QString(),
                                            mirror ? mirror->narr : QString(), d2(dr), d2(cr), v.number}
                                    .join('|');
                }
            }
            // Rows of type "V" without a control number are taken straight from the ledger and
            // expected with an empty contra code and narration.
            for (const GenLedgerRow& r : b.ledger)
                if (r.type == "V" && r.controlNo == 0 && r.account == account && r.date >= o.from && r.date <= o.to &&
                    inExchange(r, exchange))
                    expected << QStringList{day(r.date), "", "", d2(r.debit), d2(r.credit), r.billNo}.join('|');
            const BankBookStatement st = CashBookQuery(s(), o);
            QStringList actual;
            QDate last;
            for (const Row& r : c.db().rows(st.sql, st.params)) {
                actual << QStringList{day(r.date("WDATE")), r.text("CLIENTCODE"), r.text("NARR"), d2(r.decimal("DEBIT")),
                                      d2(r.decimal("CREDIT")), r.text("BILLNO")}
                              .join('|');
                // The account's own code must stand on every row; the compared cells hold only the
                // contra's.
                EXPECT_EQ(r.text("PARTY_CD"), account) << at;
                EXPECT_GE(r.date("WDATE"), last) << at << ": by date";
                last = r.date("WDATE");
            }
            expectSameRows(at, actual, expected);
        }
}

// The expected rows come from posted journals alone, one for each voucher line, so waiting and
// cancelled journals must be absent. Two periods are tried, the second beginning before April and
// ending in mid-May.
void GeneratedBooksTest::JournalBookListsThePostedLiveJournalLines() {
    for (const QString exchange : {"MCX", "NCDEX"})
        for (const auto& [from, to] : {std::pair{QDate(2024, 4, 1), QDate(2025, 3, 31)},
                                       std::pair{QDate(2024, 2, 1), QDate(2024, 5, 15)}}) {
            JBookOptions o;
            o.exchange = exchange;
            o.from = from;
            o.to = to;
            const std::string at = where("journal book " + exchange + " " + day(from) + " to " + day(to));
            const BankBookStatement st = JBookQuery(s(), o);
            QStringList actual, expected;
            QDate last;
            for (const Row& r : c.db().rows(st.sql, st.params)) {
                actual << QStringList{day(r.date("WDATE")), r.text("PARTY_CD"), r.text("PAR_NAME"),
                                      r.text("CLIENTCODE"), r.text("NARR"), d2(r.decimal("DEBIT")),
                                      d2(r.decimal("CREDIT")), r.text("BILLNO"), r.text("CHQNO")}
                              .join('|');
                EXPECT_GE(r.date("WDATE"), last) << at << ": by date";
                last = r.date("WDATE");
            }
            for (const test::GenVoucher& v : b.vouchers) {
                if (v.type != "JV" || v.fate != test::GenVoucher::Posted || v.exchange != exchange || v.date < from ||
                    v.date > to)
                    continue;
                // The line's code is expected twice, as the account and as the client code, with
                // the account's name between them.
                for (const test::GenVoucherLine& l : v.lines)
                    expected << QStringList{day(v.date), l.code, b.nameOf(l.code), l.code, l.narr,
                                            d2(l.debit.value_or(Decimal())), d2(l.credit.value_or(Decimal())),
                                            v.number, l.chq}
                                    .join('|');
            }
            expectSameRows(at, actual, expected);
        }
}

// -- Compliance ledger and day book --

void GeneratedBooksTest::ComplianceBalancesMarginsAndShortfallsAgainstTheLedger() {
    struct Case {
        const char* exchange;
        QDate from, to;
        const char* client;
    };
    // The exchange is written "ALL" here and compared as such. This check keeps its own flag for
    // it and does not use inExchange.
    const Case cases[] = {{"ALL", QDate(2024, 3, 1), QDate(2024, 7, 31), ""},
                          {"MCX", QDate(2024, 4, 1), QDate(2024, 6, 30), ""},
                          {"NCDEX", QDate(2024, 3, 28), QDate(2024, 7, 31), "C02"}};
    for (const Case& k : cases) {
        ComplianceSelection sel;
        sel.exchange = k.exchange;
        sel.from = k.from;
        sel.to = k.to;
        sel.client = k.client;
        const bool all = QString(k.exchange) == "ALL";
        const std::string at = where(QString("compliance %1 %2 to %3 %4").arg(k.exchange, day(k.from), day(k.to), k.client));
        // The calculation runs first, with the same selection that the three layouts are then
        // shown for, so detail, client-wise and date-wise figures rest on one result.
        CalculateCompliance(s(), sel);
        // Per exchange, day and client with a margin row: the day's margin rows added up (MCX their total margin,
        // NCDEX margin plus mark-to-market, any other exchange nothing), and the client's balance at the day's end
        // without margin memos, of that exchange alone unless every exchange was asked for.
        std::map<std::tuple<QString, QString, QDate>, Decimal> margins;  // code, exchange, date
        for (const test::GenMargin& m : b.margins) {
            if (m.date < k.from || m.date > k.to || (!all && m.exchange != k.exchange)) continue;
            if (!QString(k.client).isEmpty() && m.client != k.client) continue;
            // An exchange other than the two below leaves this at zero, yet the entry is still
            // made, so the client's day is listed with a margin of 0.00. An NCDEX row with margin
            // 1000 and mark-to-market 200 gives 1200, and an absent amount counts as zero.
            Decimal v;
            if (m.exchange == "MCX") v = m.totalMargin.value_or(Decimal());
            if (m.exchange == "NCDEX") v = m.margin.value_or(Decimal()) + m.mtm.value_or(Decimal());
            margins[{m.client, m.exchange, m.date}] += v;
        }
        // The balance runs from the start of the books to the day asked for; the first day of the
        // selection does not limit it.
        const auto balanceOf = [&](const QString& code, const QString& exchange, const QDate& on) {
            Decimal sum;
            for (const GenLedgerRow& r : b.ledger)
                // Only margin memos are left out; a row without a type (an older bill) is part of the balance.
                if (r.account == code && r.date <= on && r.type != "M" &&
                    (all || r.exchange == exchange))
                    sum += net(r);
            return sum;
        };
        QStringList expected, actual;
        std::map<QString, std::pair<Decimal, Decimal>> perClient;
        std::map<QDate, std::pair<Decimal, Decimal>> perDate;
        std::set<std::pair<QString, QDate>> counted;  // a client's day balance counts once in the totals
        for (const auto& [key, margin] : margins) {
            const auto& [code, exchange, on] = key;
            const Decimal balance = balanceOf(code, exchange, on);
            // A balance of 5000 against a margin of 6000 is short by 1000, and a debit balance of
            // -200 against 1000 by 1200. A balance equal to the margin is not short.
            const Decimal shortfall = balance - margin >= Decimal() ? Decimal() : margin - balance;
            expected << QStringList{exchange, code, day(on), b.nameOf(code), d2(balance), d2(margin), d2(shortfall)}
                            .join('|');
            // With every exchange asked for, a client's balance is the same on each of its rows
            // for the day. A balance of 5000 beside margins of 3000 and 1000 must total 5000 and
            // 4000, not 10000 and 4000.
            const bool first = counted.insert({code, on}).second;
            perClient[code].second += margin;
            perDate[on].second += margin;
            // For a single exchange, client and day occur once in the map, so each balance is
            // added. The sums run over the days of the selection as well, so the client-wise
            // balance is a total of daily balances.
            if (first || !all) perClient[code].first += balance, perDate[on].first += balance;
        }
        for (const ComplianceRow& r : ShowCompliance(s(), sel, ComplianceLayout::Detail))
            actual << QStringList{r.exchange, r.code, day(r.date), r.name, d2(r.balance), d2(r.margin),
                                  d2(ShortFall(r.balance, r.margin))}
                          .join('|');
        expectSameRows(at + " detail", actual, expected);
        // The two summaries leave the exchange blank when every exchange was asked for; the detail
        // rows still name theirs.
        const QString shownExchange = all ? QString() : QString(k.exchange);
        actual.clear();
        expected.clear();
        for (const ComplianceRow& r : ShowCompliance(s(), sel, ComplianceLayout::ClientWise))
            actual << QStringList{r.exchange, r.code, r.name, d2(r.balance), d2(r.margin),
                                  d2(ShortFall(r.balance, r.margin))}
                          .join('|');
        for (const auto& [code, v] : perClient) {
            // Worked out from the summed figures and not by adding the daily shortfalls. Days of
            // 5000 against 6000 and 8000 against 6000 give 13000 against 12000, so nothing is
            // short, although the first day alone was short by 1000.
            const Decimal shortfall = v.first - v.second >= Decimal() ? Decimal() : v.second - v.first;
            expected << QStringList{shownExchange, code, b.nameOf(code), d2(v.first), d2(v.second), d2(shortfall)}
                            .join('|');
        }
        expectSameRows(at + " client-wise", actual, expected);
        actual.clear();
        expected.clear();
        for (const ComplianceRow& r : ShowCompliance(s(), sel, ComplianceLayout::DateWise))
            actual << QStringList{r.exchange, day(r.date), d2(r.balance), d2(r.margin)}.join('|');
        for (const auto& [on, v] : perDate) expected << QStringList{shownExchange, day(on), d2(v.first), d2(v.second)}.join('|');
        expectSameRows(at + " date-wise", actual, expected);
    }
}

// Tries each exchange with and without the BF and CF legs, and for all contracts or a single one,
// on one fixed day. The rows are compared in order, unlike the other checks.
void GeneratedBooksTest::DayBookQuantitiesAndValuesOfEachLeg() {
    for (const QString exchange : {"MCX", "NCDEX"})
        for (const bool bfcf : {false, true})
            for (const QString contract : {"", "FUTCURDINREUR26JUN2024"}) {
                DayBookOptions o;
                o.exchange = exchange;
                o.date = QDate(2024, 6, 10);
                o.includeBfCf = bfcf;
                o.contract = contract;
                const std::string at = where(QString("day book %1 BF/CF %2 %3").arg(exchange).arg(bfcf).arg(contract));
                const BankBookStatement st = DayBookQuery(s(), o);
                QStringList actual, expected;
                for (const Row& r : c.db().rows(st.sql, st.params))
                    actual << QStringList{r.text("clientcode"), r.text("par_name"), r.text("securityname"),
                                          dec(r.text("BuyQty")).toExactText(), d2(r.decimal("BuyValue")),
                                          dec(r.text("Mktrate")).toExactText(), dec(r.text("multiplier")).toExactText(),
                                          d2(r.decimal("trn_brok")), dec(r.text("SaleQty")).toExactText(),
                                          d2(r.decimal("SaleValue")), r.text("tradestatus")}
                                  .join('|');
                std::vector<test::GenTrade> legs;
                for (const test::GenTrade& t : b.trades) {
                    // Legs of status "CL" are left out whatever the options say, and so are trades
                    // of clients who have no account.
                    if (t.date != o.date || t.exchange != exchange || t.status == "CL" || !b.account(t.client)) continue;
                    if (!bfcf && (t.status == "BF" || t.status == "CF")) continue;
                    if (!contract.isEmpty() && t.contract != contract) continue;
                    legs.push_back(t);
                }
                // The serials must be distinct for the order to be fixed, because std::sort may
                // put equal ones either way round.
                std::sort(legs.begin(), legs.end(), [](const auto& x, const auto& y) { return x.serial < y.serial; });
                for (const test::GenTrade& t : legs) {
                    // A leg's value at the day's rate of its pair (none: 1), cut to the paisa it prints at.
                    const Decimal value =
                        (t.qty.abs() * t.price * t.multiplier * t.multi1.value_or(Decimal::fromInteger(1)))
                            .rounded(2, RoundingMode::HalfAwayFromZero);
                    // A leg of -2 at 4500.50 with multiplier 10 and no rate has the value
                    // 90010.00; it fills the sale side with quantity 2 and leaves the buy side at
                    // zero. A leg of no quantity would leave both sides at zero.
                    const bool buy = t.qty > Decimal(), sale = t.qty < Decimal();
                    expected << QStringList{t.client, b.nameOf(t.client), t.contract,
                                            (buy ? t.qty : Decimal()).toExactText(), d2(buy ? value : Decimal()),
                                            t.price.toExactText(), t.multiplier.toExactText(),
                                            d2(t.brok.rounded(2, RoundingMode::HalfAwayFromZero)),
                                            (sale ? -t.qty : Decimal()).toExactText(), d2(sale ? value : Decimal()),
                                            t.status}
                                    .join('|');
                }
                // Joined in order and compared as one text, so a right set of rows in the wrong
                // order fails here.
                EXPECT_EQ(actual.join("\n").toStdString(), expected.join("\n").toStdString()) << at << " (in serial order)";
            }
}

// -- Final accounts --

// The number a text begins with, as far as it reads as one; 0 when it begins with none.
Decimal leadingNumber(const QString& text) {
    // "12vov" gives 12, and "1.2.3" stops at the second point and gives 1.2. A sign is not read,
    // so "-5" begins with no number.
    QString digits;
    bool point = false;
    for (const QChar ch : text) {
        if (ch.isDigit()) digits += ch;
        else if (ch == '.' && !point) digits += ch, point = true;
        else break;
    }
    return Decimal::parse(digits).value_or(Decimal());
}

// Tests the account's name and not its code, so a lookup of the account has to come first.
bool companionName(const QString& name) {
    return name.startsWith("DM-") || name.startsWith("CM-") || name.startsWith("SM-");
}

// Builds one line per account from the ledger, adds the stock rows to the share difference
// account, and only then drops the nil lines, since the stock side can change whether that account
// is nil.
void GeneratedBooksTest::TrialBalanceLinesAgainstTheLedgerAndStockRows() {
    struct Case {
        // The first day is used only over a range, so the cases as on a date leave it unset.
        bool asOn;
        QDate from, to;
        const char* exchange;
        const char* branch;
        const char* group;
        bool ignoreNil, excludeMargin, excludeCompanion;
    };
    std::vector<Case> cases = {
        {true, {}, QDate(2025, 3, 31), "All", "", "", true, false, false},
        {true, {}, QDate(2024, 5, 15), "MCX", "", "", false, true, false},
        {false, QDate(2024, 4, 1), QDate(2024, 6, 30), "All", "", "", true, false, true},
        {false, QDate(2024, 3, 1), QDate(2024, 4, 30), "NCDEX", "", "", false, false, false},
        {false, QDate(2024, 5, 1), QDate(2024, 7, 31), "All", "BR1", "Sundry Debtors/Creditors", true, true, true},
        {true, {}, QDate(2024, 3, 25), "All", "", "", true, false, false},
    };
    cases.push_back({false, entryDay(0.3), entryDay(0.6), "All", "", "", false, false, false});
    cases.push_back({true, {}, entryDay(0.5), "MCX", "", "", true, false, false});
    for (const Case& k : cases) {
        TrialBalanceOptions o;
        o.asOn = k.asOn;
        o.from = k.from;
        o.to = k.to;
        o.exchange = k.exchange;
        o.branch = k.branch;
        o.group = k.group;
        o.ignoreNil = k.ignoreNil;
        o.excludeMargin = k.excludeMargin;
        o.excludeCompanion = k.excludeCompanion;
        const std::string at = where(QString("trial balance %1 %2 to %3 on %4, branch %5, group %6, nil %7, margin "
                                             "%8, companions %9")
                                         .arg(k.asOn ? "as on" : "range", day(k.from), day(k.to), k.exchange, k.branch,
                                              k.group)
                                         .arg(k.ignoreNil)
                                         .arg(!k.excludeMargin)
                                         .arg(!k.excludeCompanion));
        struct Sums {
            Decimal opening, debit, credit;
        };
        std::map<QString, Sums> lines;
        // An account unknown to the books passes when no branch or group is asked for and is then
        // listed with an empty name. The share difference account is tested without the companion
        // rule.
        const auto accountIn = [&](const QString& code, bool companionsTested) {
            const test::GenAccount* a = b.account(code);
            if (!QString(k.branch).isEmpty() && (!a || a->branch != k.branch)) return false;
            if (!QString(k.group).isEmpty() && (!a || a->group != k.group)) return false;
            if (companionsTested && k.excludeCompanion && a && companionName(a->name)) return false;
            return true;
        };
        for (const GenLedgerRow& r : b.ledger) {
            if (!inExchange(r, k.exchange) || !accountIn(r.account, true)) continue;
            if (k.excludeMargin && (r.billNo == "F&OMarg" || r.billNo == "COMarg")) continue;
            // Every row counts once. An "Op.B..." row is no movement: as on a date an opening (type "O") stands in
            // the opening whatever its date and a line narrated like one up to the date; over a range such a row
            // dated inside the range stands in the opening beside every earlier row.
            const bool opening = r.narr.startsWith("Op.B");
            // The condition reads as: for an opening row as on a date, type "O" or a date up to
            // the last day; for everything else the date alone. An "O" row dated after the day
            // asked for therefore still counts as on that day.
            const bool counted = k.asOn && opening ? r.type == "O" || r.date <= k.to : r.date <= k.to;
            if (!counted) continue;
            // The entry is made only for a row that counts, so an account without one has no line,
            // even when nil lines are kept.
            Sums& x = lines[r.account];
            // For a range from 01-04-2024, a debit of 100 on 15-03-2024 makes the opening -100,
            // and a debit of 50 on 10-04-2024 goes to the debit column. As on a date there is no
            // earlier period, so both would be in the debit column.
            if (opening || (!k.asOn && r.date < k.from)) x.opening += net(r);
            else x.debit += r.debit, x.credit += r.credit;
        }
        // The branch and group filters apply to this account too, so a trial balance of another
        // branch or group holds no stock figures.
        if (accountIn(b.shareDiffAccount, false))
            for (const test::GenStockRow& st : b.stock) {
                if (QString(k.exchange) != "All" && st.exchange != k.exchange) continue;
                // Over a range the earlier bills' contract side is the account's opening, as the clients' is theirs.
                if (!k.asOn && st.date < k.from) lines[b.shareDiffAccount].opening += st.credit - st.debit;
                else if (st.date <= k.to)
                    lines[b.shareDiffAccount].debit += st.debit, lines[b.shareDiffAccount].credit += st.credit;
            }
        QStringList expected, actual;
        for (const auto& [code, x] : lines) {
            // Nil means a closing balance of nil: an account that opens with 100 and is debited
            // with 100 is left out although it moved.
            if (k.ignoreNil && (x.opening + x.credit - x.debit).isZero()) continue;
            const test::GenAccount* a = b.account(code);
            expected << QStringList{code, a ? a->name : QString(), d2(x.opening), d2(x.debit), d2(x.credit)}.join('|');
        }
        QString lastCode;
        for (const TrialLine& l : TrialBalanceLines(s(), o)) {
            actual << QStringList{l.code, l.name, d2(l.opening), d2(l.debit), d2(l.credit)}.join('|');
            // A strict comparison, so a code that appears twice fails as well as one out of order.
            EXPECT_GT(l.code, lastCode) << at << ": by code";
            lastCode = l.code;
        }
        expectSameRows(at, actual, expected);
    }
}

// A letter becomes a capital only at the start or right after a space: "BANK CHARGES A/C" gives
// "Bank Charges A/c", with the letter after the slash left small.
QString properCase(const QString& name) {
    QString out = name.toLower();
    bool start = true;
    for (QChar& ch : out) {
        if (start && ch.isLetter()) ch = ch.toUpper();
        start = ch.isSpace();
    }
    return out;
}

// Checks three reports one after the other: profit and loss per account name, the plain balance
// sheet per account, and the grouped sheet per main group. The accounts of the ledger rows must
// all be in the books, because the two balance sheets use the lookup without testing it.
void GeneratedBooksTest::ProfitAndLossAndBalanceSheetsAgainstTheLedger() {
    // Profit and loss: per name of the expenditure and revenue accounts.
    for (const bool asOn : {true, false})
        for (const bool withOpening : {false, true})
            for (const QString exchange : {"All", "MCX"}) {
                ProfitLossOptions o;
                o.exchange = exchange;
                o.asOn = asOn;
                o.from = QDate(2024, 4, 1);
                o.to = asOn ? QDate(2024, 6, 30) : QDate(2024, 7, 15);
                o.includeOpening = withOpening;
                const std::string at =
                    where(QString("profit and loss %1 %2 opening %3").arg(asOn ? "as on" : "range", exchange).arg(withOpening));
                std::map<QString, Decimal> byName;
                for (const GenLedgerRow& r : b.ledger) {
                    const test::GenAccount* a = b.account(r.account);
                    if (!a || (a->group != "Expenditure" && a->group != "Revenue") || !inExchange(r, exchange)) continue;
                    // Only the opening rows are left out; a row without a type (an older entry) counts.
                    if (!withOpening && r.type == "O") continue;
                    if (r.date > o.to || (!asOn && r.date < o.from)) continue;
                    // Summed by name, so two accounts that share a name become one line.
                    byName[a->name] += net(r);
                }
                QStringList expected;
                // The sign of the balance decides the heading, not the account's group: an
                // expenditure account that ends with a credit of 50 is expected under Revenue with
                // 50.00. Balances of nil are left out.
                for (const auto& [name, bal] : byName)
                    if (!bal.isZero())
                        expected << QStringList{bal.isNegative() ? "Expenditure" : "Revenue", properCase(name),
                                                d2(bal.abs())}
                                        .join('|');
                const report::ReportTable t = ProfitLossRows(s(), o);
                QStringList actual;
                for (int i = 0; i < t.rowCount(); ++i)
                    actual << QStringList{t.row(i).at(t.columnIndex("MAINHEAD")).toString(),
                                          t.row(i).at(t.columnIndex("AC_NAME")).toString(),
                                          d2(dec(t.row(i).at(t.columnIndex("BAL"))))}
                                  .join('|');
                expectSameRows(at, actual, expected);
            }
    // Balance sheet: every account with a row up to the date, zero balances kept.
    for (const QDate& asOn : {QDate(2024, 3, 31), QDate(2024, 6, 30)})
        for (const QString exchange : {"All", "NCDEX"}) {
            // An account has an entry once it has a row up to the date, so one whose rows cancel
            // out is expected with 0.00, unlike in the profit and loss.
            std::map<QString, Decimal> balances;
            for (const GenLedgerRow& r : b.ledger)
                if (r.date <= asOn && inExchange(r, exchange)) balances[r.account] += net(r);
            QStringList expected, actual;
            for (const auto& [code, bal] : balances) {
                const test::GenAccount* a = b.account(code);
                expected << QStringList{a->group, a->subGroup, a->name, code, d2(bal)}.join('|');
            }
            for (const AccountBalance& x : AccountBalances(s(), asOn, exchange))
                actual << QStringList{x.group, x.subGroup, x.name, x.code, d2(x.balance)}.join('|');
            expectSameRows(where("balance sheet " + day(asOn) + " " + exchange), actual, expected);
        }
    // Grouped balance sheet: the whole ledger per main group, the clients split by their own balance.
    std::map<QString, Decimal> groups, clients;
    // No date or exchange limits this sum. Clients are gathered one by one first, because their
    // side can be chosen only when the whole balance is known.
    for (const GenLedgerRow& r : b.ledger) {
        const test::GenAccount* a = b.account(r.account);
        if (a->group == "Sundry Debtors/Creditors") clients[r.account] += net(r);
        else groups[a->group.trimmed() == "Loans" ? QString("Loans") : a->group] += net(r);
    }
    for (const auto& [code, bal] : clients) {
        // Clients at -300 and +200 give 300 of debtors and 200 of creditors and are not netted to
        // 100. A client at nil goes to neither head.
        if (bal.isNegative()) groups["Sundry Debtors"] += bal;
        if (bal > Decimal()) groups["Sundry Creditors"] += bal;
    }
    for (const test::GenStockRow& st : b.stock) groups["Share Diff A/c"] += st.credit - st.debit;
    // The sheet must also report no failures, so that missing heads are not taken for groups that
    // happen to be nil.
    const GroupedSheet sheet = GroupedBalanceSheet(s(), {});
    EXPECT_TRUE(sheet.failures.isEmpty());
    // Heads on this side are expected with the sign of the ledger, credit positive. The assets
    // below are expected with the sign turned, so debtors of -300 show as 300.
    const QStringList liabilities = {"Capital", "Reserve & Surplus", "Current Liabilities", "Expenses Payable", "Loans",
                                     "Sundry Creditors", "Miscellaneous Exp (Liab)", "Share Diff A/c"};
    const QStringList assets = {"Current Assets", "Fixed Assets", "Investments", "Loan & Advances", "Sundry Debtors",
                                "Miscellaneous Exp (Asset)"};
    // A caption that the sheet does not hold counts as zero, and a group without rows is zero on
    // the expected side too, so the two agree when a head has nothing in it.
    const auto head = [&](const QString& caption) {
        const auto it = sheet.heads.find(caption);
        return it == sheet.heads.end() ? Decimal() : it->second;
    };
    for (const QString& h : liabilities) EXPECT_EQ(d2(head(h)), d2(groups[h])) << where("grouped sheet " + h);
    for (const QString& h : assets) EXPECT_EQ(d2(head(h)), d2(-groups[h])) << where("grouped sheet " + h);
    EXPECT_EQ(d2(head("Profit/Loss A/c")), d2(groups["Expenditure"] + groups["Revenue"]))
        << where("grouped sheet profit and loss");
}

// Three sources meet in each line: movements from the ledger, openings from the settings rows and
// margins from the margin rows of one day. The side and the filter are applied to movement plus
// opening; the margin is shown beside the balance and does not change it.
void GeneratedBooksTest::DebtorsAndCreditorsListAgainstTheLedgerOpeningsAndMargins() {
    struct Case {
        const char* onDate;
        const char* marginDate;
        const char* exchange;
        const char* branch;
        const char* clientGroup;
        const char* filter;
        BalanceSide side;
        bool includeMargin;
    };
    const Case cases[] = {
        {"31-03-2025", "10-06-2024", "All", "", "", "", BalanceSide::Both, true},
        {"30-04-2024", "02-04-2024", "MCX", "", "", "", BalanceSide::Debtors, false},
        {"15-06-2024", "", "NCDEX", "", "", "1000", BalanceSide::Creditors, true},
        {"31-07-2024", "31-07-2024", "All", "BR1", "", "12vov", BalanceSide::Both, false},
        {"31-05-2024", "15-05-2024", "All", "", "G1", "", BalanceSide::Both, true},
    };
    for (const Case& k : cases) {
        DrCrFields f;
        f.onDate = k.onDate;
        f.marginDate = k.marginDate;
        f.exchange = k.exchange;
        f.branch = k.branch;
        f.clientGroup = k.clientGroup;
        f.filterValue = k.filter;
        f.side = k.side;
        f.includeMargin = k.includeMargin;
        const std::string at = where(QString("debtors and creditors on %1, margins of %2, %3, branch %4, group %5, "
                                             "filter %6, side %7, margin %8")
                                         .arg(k.onDate, k.marginDate, k.exchange, k.branch, k.clientGroup, k.filter)
                                         .arg(static_cast<int>(k.side))
                                         .arg(k.includeMargin));
        // A case without a margin date gives an invalid day here, which matches no dated margin
        // row, so its margins are expected as 0.00.
        const QDate on = QDate::fromString(k.onDate, "dd-MM-yyyy"), marginDay = QDate::fromString(k.marginDate, "dd-MM-yyyy");
        const auto accountIn = [&](const QString& code) {
            const test::GenAccount* a = b.account(code);
            // This list goes by the account's subgroup, while the age-wise lists below go by its
            // group.
            if (!a || a->subGroup != "Sundry Debtors/Creditors") return false;
            if (!k.includeMargin && companionName(a->name)) return false;
            if (!QString(k.branch).isEmpty() && a->branch != k.branch) return false;
            if (!QString(k.clientGroup).isEmpty() && a->clientGroup != k.clientGroup) return false;
            return true;
        };
        struct Sums {
            Decimal movement, opening, margin;
        };
        std::map<QString, Sums> sums;
        for (const GenLedgerRow& r : b.ledger) {
            if (!accountIn(r.account) || r.date > on || !inExchange(r, k.exchange)) continue;
            // Hiding margins takes out both the margin bills in the clients' own rows and, through
            // accountIn, the companion accounts themselves.
            if (!k.includeMargin && (r.billNo == "F&OMarg" || r.billNo == "F&OADMG" || r.billNo == "COMarg")) continue;
            // The opening rows are the settings' openings; a voucher's line merely narrated like one is a movement.
            if (openingPosting(r)) continue;
            sums[r.account].movement += net(r);
        }
        // The settings' openings are added whatever the date of the list, one for each exchange
        // that the selection covers. Taking the opening rows of the ledger as well would count the
        // same amount twice.
        for (const test::GenFixes& x : b.fixes)
            if (accountIn(x.account) && !x.opening.isZero() && (QString(k.exchange) == "All" || x.exchange == k.exchange))
                sums[x.account].opening += x.opening;
        // Margins are added even when the margin switch is off. An account that has a margin but
        // no balance gets an entry here and is dropped again below.
        for (const test::GenMargin& m : b.margins)
            if (accountIn(m.client) && m.date == marginDay && (QString(k.exchange) == "All" || m.exchange == k.exchange))
                sums[m.client].margin += m.margin.value_or(Decimal());
        const Decimal v = leadingNumber(k.filter);
        QStringList expected;
        for (const auto& [code, x] : sums) {
            const Decimal bal = x.movement + x.opening;
            if (bal.isZero()) continue;
            if (k.side == BalanceSide::Debtors && !bal.isNegative()) continue;
            if (k.side == BalanceSide::Creditors && bal.isNegative()) continue;
            // The balance must be larger than the filter, whichever side it is on: with "1000" a
            // balance of 1000.00 is left out and one of -1000.01 would pass.
            if (!QString(k.filter).isEmpty() && !(bal.abs() > v)) continue;
            const test::GenAccount* a = b.account(code);
            // Debit and credit hold the balance with the opening, the last cell only the movement.
            // A movement of 300 on an opening of -500 gives 200.00, 0.00 and a last cell of
            // 300.00. An empty branch is shown as "Not Defined".
            expected << QStringList{code, a->name, a->branch.isEmpty() ? QString("Not Defined") : a->branch,
                                    d2(bal.isNegative() ? -bal : Decimal()), d2(bal.isNegative() ? Decimal() : bal),
                                    d2(x.margin), d2(x.movement)}
                            .join('|');
        }
        const report::ReportTable t = DrCrRows(s(), f);
        QStringList actual;
        for (int i = 0; i < t.rowCount(); ++i) {
            const auto cell = [&](const char* name) { return t.row(i).at(t.columnIndex(name)); };
            actual << QStringList{cell("PARTY_CD").toString(), cell("PAR_NAME").toString(), cell("BRANCHIND").toString(),
                                  d2(dec(cell("DEBIT"))), d2(dec(cell("CREDIT"))), d2(dec(cell("LASTMGN"))),
                                  d2(dec(cell("FINBAL")))}
                          .join('|');
        }
        expectSameRows(at, actual, expected);
    }
}

void GeneratedBooksTest::AgewiseListsAgainstTheLedger() {
    for (const QString asOnText : {"31-07-2024", "15-05-2024", "31-03-2025"}) {
        const QDate asOn = QDate::fromString(asOnText, "dd-MM-yyyy");
        // The ranges: three days three times, sixteen twice, thirty-one, ninety-one, then everything older.
        const int spans[7] = {3, 3, 3, 16, 16, 31, 91};
        std::array<QDate, 8> rangeFrom{}, rangeTo{};
        // The ranges are laid backwards from the day of the list. As on 31-07-2024 the first is
        // 29-07 to 31-07, the next two end on 28-07 and 25-07, the sixteens are 07-07 to 22-07 and
        // 21-06 to 06-07, and the longest two start on 21-05 and 20-02-2024.
        QDate end = asOn;
        for (int i = 0; i < 7; ++i) {
            rangeTo[static_cast<size_t>(i)] = end;
            rangeFrom[static_cast<size_t>(i)] = end.addDays(-(spans[i] - 1));
            end = rangeFrom[static_cast<size_t>(i)].addDays(-1);
        }
        // The last range has an end but no first day, so its from field is passed as an empty
        // text.
        rangeTo[7] = end;
        for (const QString exchange : {"All", "MCX"})
            for (const bool debtors : {true, false}) {
                AgeListFields f;
                f.asOn = asOnText;
                f.exchange = exchange;
                f.debtors = debtors;
                for (size_t i = 0; i < 8; ++i) {
                    f.rangeFrom[i] = day(rangeFrom[i]);
                    f.rangeTo[i] = day(rangeTo[i]);
                }
                const std::string at = where(QString("age-wise type I as on %1 %2 %3")
                                                 .arg(asOnText, exchange, debtors ? "debtors" : "creditors"));
                std::map<QString, std::array<Decimal, 8>> nets;
                for (const GenLedgerRow& r : b.ledger) {
                    const test::GenAccount* a = b.account(r.account);
                    if (!a || a->group != "Sundry Debtors/Creditors" || !inExchange(r, exchange)) continue;
                    // The ranges touch without overlapping, so a row up to the day of the list
                    // falls in exactly one and a later row in none. That is why the eight sums add
                    // up to the closing balance below.
                    for (size_t i = 0; i < 8; ++i)
                        if (r.date <= rangeTo[i] && (i == 7 || r.date >= rangeFrom[i]))
                            nets[r.account][i] += net(r);
                }
                QStringList expected;
                for (const auto& [code, n] : nets) {
                    Decimal closing;
                    for (const Decimal& x : n) closing += x;
                    // A closing balance of nil is in neither the debtors' nor the creditors' list.
                    if (debtors ? !closing.isNegative() : !(closing > Decimal())) continue;
                    QStringList cells{exchange, code, b.nameOf(code).left(35), d2(closing)};
                    // A range that nets to the other side is shown as zero, while the closing
                    // keeps the true sum. A debtor with -500 in one range and 200 in another
                    // closes at -300 and shows -500.00 and 0.00, so the shown ranges need not add
                    // up to the closing.
                    for (const Decimal& x : n)
                        cells << d2(debtors ? (x > Decimal() ? Decimal() : x) : (x.isNegative() ? Decimal() : x));
                    expected << cells.join('|');
                }
                const report::ReportTable t = AgeTypeIRows(s(), f);
                QStringList actual;
                for (int i = 0; i < t.rowCount(); ++i) {
                    const auto cell = [&](const QString& name) { return t.row(i).at(t.columnIndex(name)); };
                    QStringList cells{cell("EXCHANGE").toString(), cell("PARTY_CD").toString(),
                                      cell("NAME").toString(), d2(dec(cell("CLOS_BAL")))};
                    for (int k = 1; k <= 8; ++k) cells << d2(dec(cell("RANGE" + QString::number(k))));
                    actual << cells.join('|');
                }
                expectSameRows(at, actual, expected);
            }
    }
    // Type II: each debtor's whole balance in the bucket of the days since its last entry, also on the days that
    // put the last entries exactly on each bucket's edge.
    std::map<QString, std::pair<Decimal, QDate>> whole;  // each client's balance and last entry over the books
    for (const GenLedgerRow& r : b.ledger) {
        const test::GenAccount* a = b.account(r.account);
        if (!a || a->group != "Sundry Debtors/Creditors") continue;
        whole[r.account].first += net(r);
        if (!whole[r.account].second.isValid() || r.date > whole[r.account].second) whole[r.account].second = r.date;
    }
    std::vector<QDate> days = {QDate(2024, 7, 31), QDate(2024, 5, 15), QDate(2025, 3, 31)};
    int edged = 0;
    // The first two debtors by code each add nine days. Counting from the last entry in the whole
    // books means that no later row changes the balance or the age, so the days since the last
    // entry are exactly the number added.
    for (const auto& [code, x] : whole)
        if (x.first.isNegative() && edged++ < 2)
            for (const int n : {0, 29, 30, 59, 60, 89, 90, 179, 180}) days.push_back(x.second.addDays(n));
    // Without a debtor, the days on the edges would not be tried and the rest could pass without
    // testing them.
    EXPECT_EQ(edged >= 1, true) << where("a debtor to age on its bucket edges");
    for (const QDate& asOn : days) {
        AgeListFields f;
        f.asOn = day(asOn);
        f.type = AgeReportType::TypeII;
        // Balance and last entry are taken up to the day of the list, so the same client can fall
        // in different buckets on different days. Rows of all exchanges count.
        std::map<QString, std::pair<Decimal, QDate>> bal;
        for (const GenLedgerRow& r : b.ledger) {
            const test::GenAccount* a = b.account(r.account);
            if (!a || a->group != "Sundry Debtors/Creditors" || r.date > asOn) continue;
            auto& x = bal[r.account];
            x.first += net(r);
            if (!x.second.isValid() || r.date > x.second) x.second = r.date;
        }
        QStringList expected, actual;
        for (const auto& [code, x] : bal) {
            if (!x.first.isNegative()) continue;
            // The age counts from the last entry of any kind, a credit included, and not from the
            // oldest unpaid amount.
            const long long dy = x.second.daysTo(asOn);
            QStringList cells{code};
            // The upper edges are outside: 29 days is still the first bucket and 30 the second,
            // 179 the fourth and 180 the last.
            const int bucket = dy < 30 ? 0 : dy < 60 ? 1 : dy < 90 ? 2 : dy < 180 ? 3 : 4;
            // The whole balance goes into one bucket and the others are expected as null, not as
            // zero, so the reading side below keeps null apart too.
            for (int i = 0; i < 5; ++i) cells << (i == bucket ? d2(x.first) : QString("null"));
            cells << QString::number(dy) << d2(x.first);
            expected << cells.join('|');
        }
        const report::ReportTable t = AgeTypeIIRows(s(), f);
        for (int i = 0; i < t.rowCount(); ++i) {
            const auto cell = [&](const char* name) { return t.row(i).at(t.columnIndex(name)); };
            QStringList cells{cell("PARTY_CD").toString()};
            for (const char* name : {"RNG30", "RNG60", "RNG90", "RNG180", "ABOVE"})
                cells << (cell(name).isNull() ? QString("null") : d2(dec(cell(name))));
            cells << QString::number(cell("DY").toLongLong()) << d2(dec(cell("BAL")));
            actual << cells.join('|');
        }
        expectSameRows(where("age-wise type II as on " + day(asOn)), actual, expected);
    }
}

// One company of generated books per test; each test runs the checks of one family of reports.
TEST_F(GeneratedBooksTest, TheLedgerAsPostedAndTheLedgersOverIt) {
    // The check of the posted rows comes first because the others rest on the generator's copy of
    // the ledger. Its failures do not stop the test, so when several checks fail this one should
    // be read first.
    PostingWritesTheRowsTheVoucherLinesGive();
    ClientLedgerFiguresAgainstTheLedgerRows();
    FinancialLedgerRowsAgainstTheLedgerRows();
}

// These books are worked out mainly from the vouchers, trades and margin rows, with the ledger
// used for openings, balances and rows outside the vouchers.
TEST_F(GeneratedBooksTest, TheBooksOfBankCashJournalsAndTrades) {
    BankBookLinesAndBalanceAgainstTheVouchers();
    CashBookRowsBesideTheirMirrorLines();
    JournalBookListsThePostedLiveJournalLines();
    DayBookQuantitiesAndValuesOfEachLeg();
    ComplianceBalancesMarginsAndShortfallsAgainstTheLedger();
}

// These reports add up whole accounts, so one row counted twice or left out can show up in several
// of them at once.
TEST_F(GeneratedBooksTest, TheFinalAccountsAndTheLists) {
    TrialBalanceLinesAgainstTheLedgerAndStockRows();
    ProfitAndLossAndBalanceSheetsAgainstTheLedger();
    DebtorsAndCreditorsListAgainstTheLedgerOpeningsAndMargins();
    AgewiseListsAgainstTheLedger();
}

}  // namespace
}  // namespace tarvex
