// The voucher files and the money sent out of the books, on data made from a fixed seed: journal import files
// (with bad lines) read, posted and released; bank payments saved by voucher entry, listed for their cheques,
// printed as cheques and as transfer advices, and written to the bank's upload file. Every figure is worked out
// again here in whole paise and checked against what the system wrote; no calculator of the program is called for
// an expected value. A mismatch names the seed, the row and both figures.
#include "accounts/cheque_books.h"
#include "accounts/cheque_print.h"
#include "accounts/day_voucher_release.h"
#include "accounts/missing_cheques.h"
#include "accounts/transfer_advice.h"
#include "accounts/voucher_import.h"
#include "accounts/voucher_printing.h"
#include "accounts/voucher_release.h"
#include "accounts/voucher_report.h"
#include "accounts/voucher_detail_list.h"
#include "accounts/vouchers.h"
#include "common/amount_words.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/report_table.h"
#include "platform/program_folder.h"
#include "support/books_check.h"
#include "support/golden_file.h"
#include "support/seeded_random.h"
#include "support/std_text.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace tarvex {
namespace {

using test::SeededRandom;
using test::TestCompany;

// The amount test and the journal fixture start their generators from this number, the payments
// fixture from one more. Draws come in order from one stream per test, so adding, dropping or
// moving a draw changes all the data after it. With another number the cheque list test must still
// find a live payment below zero on BANK01, which it asserts at its start.
constexpr unsigned kVoucherFilesSeed = 18108;

// -- The figures worked out on their own --

// Paise as the books write them: -5.00, 0.50, 1500.00.
QString paiseText(long long p) {
    // The sign is taken off before the division because whole-number division drops it for small
    // amounts: -5 / 100 is 0, and the text would lose its minus. With the sign apart, -5 gives "-"
    // and 5, so "-0.05".
    const bool negative = p < 0;
    const long long a = negative ? -p : p;
    // The paise are padded to two digits with a zero, so 1205 reads 12.05 and not 12.5. The rupees
    // always have a digit before the point, as in 0.50.
    return QString("%1%2.%3").arg(negative ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QChar('0'));
}
// Goes through the text so that the value is exact in decimal; no floating point takes part in an
// expected figure.
Decimal paiseDecimal(long long p) { return Decimal::fromText(paiseText(p)); }
// As the cheque list shows an amount: no digit before the point below one rupee.
QString listText(long long p) {
    // Works on the finished text: 50 is "0.50" and becomes ".50", -50 is "-0.50" and becomes
    // "-.50", 0 becomes ".00". From one rupee up the text stays as it is, so 150 is "1.50".
    const QString t = paiseText(p);
    return t.startsWith("0.") ? t.mid(1) : t.startsWith("-0.") ? "-" + t.mid(2) : t;
}

// The words of 0 to 99, "Ninty" as the stationery spells it.
QString words99(int n) {
    // Entry 0 is an empty word so that the index is the number itself. The callers leave out a
    // value of 0 before they ask.
    static const char* const ones[] = {"",        "One",     "Two",       "Three",    "Four",
                                       "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                       "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                       "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    // The first two entries are fillers: numbers below 20 are answered from the other table, so
    // the index here runs from 2 to 9.
    static const char* const tens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninty"};
    if (n < 20) return ones[n];
    // A round ten stands alone, so that no blank trails it: 40 is "Forty", 45 is "Forty Five".
    return n % 10 == 0 ? QString(tens[n / 10]) : QString(tens[n / 10]) + " " + ones[n % 10];
}

// An amount text in words, Indian groups: every group but the crore opens with a blank, a group of 0 says
// nothing, the paise are their two characters as written, and " ONLY " ends it.
QString indianWords(const QString& amount) {
    // The words are made from the text and not from a value, since the text decides how the paise
    // read. ".50" splits into an empty piece and "50"; "101" gives a single piece and so has no
    // paise at all.
    const QStringList pieces = amount.split('.');
    long long rupees = 0;
    // An empty rupee piece leaves 0. Reading stops at the first character that is no digit, a
    // minus included, so the callers pass amounts of zero or more.
    for (const QChar ch : pieces[0]) {
        if (!ch.isDigit()) break;
        rupees = rupees * 10 + ch.digitValue();
    }
    QString w;
    // The rupees are cut from the top: 12345678 gives 1 crore, 123 % 100 = 23 lakh, 12345 % 100 =
    // 45 thousand, 123456 % 10 = 6 hundred and 78. The crore is not reduced, so it must stay below
    // 100, the limit of words99; the largest default amount of randomPaise has 9 crore.
    const struct {
        long long value;
        const char* name;
    } groups[] = {{rupees / 10000000, " Crore"}, {rupees / 100000 % 100, " Lakh"}, {rupees / 1000 % 100, " Thousand"},
                  {rupees / 100 % 10, " Hundred"}, {rupees % 100, ""}};
    for (const auto& g : groups) {
        if (g.value == 0) continue;
        // The leading blank belongs to the group and not to the gap between groups. That is why
        // 1500 opens with a blank and one crore does not, and the comparison with the program's
        // text is exact down to these blanks.
        w += (QString(g.name) == " Crore" ? "" : " ") + words99(static_cast<int>(g.value)) + g.name;
    }
    if (pieces.size() > 1) {
        // The characters are read as a number without filling up to two places: "10.5" gives 5 and
        // so FIVE PAISA, while "10.50" gives FIFTY PAISA.
        const QString paise = pieces[1].left(2);
        const int value = paise.toInt();
        if (!paise.isEmpty() && value != 0) w += " AND " + words99(value) + " PAISA ";
    }
    // The paise part ends with a blank and " ONLY " begins with one, so an amount with paise has
    // two blanks between them. Zero rupees and zero paise leave just " ONLY ".
    return (w + " ONLY ").toUpper();
}

// A random amount in paise that leans to the edges: below a rupee, round rupees, the group boundaries, the
// largest that has words.
long long randomPaise(SeededRandom& r, long long largest = 9999999999LL) {
    // The list goes past the default limit on purpose: 123456789012 is cut to the limit for an
    // amount that needs words, and comes through whole where the caller allows more, as the
    // journal lines do.
    static const std::vector<long long> edges = {0,          1,          5,          10,         50,        90,
                                                 99,         100,        101,        999,        1000,      9999,
                                                 10000,      99999,      100000,     9999999,    10000000,  999999999,
                                                 1000000000, 9999999999, 100000000, 123456789012};
    long long p = 0;
    // Four values have their own kind of amount; every other value falls to the default, an
    // ordinary amount from one paisa to 99999.99 rupees.
    switch (r.pick(0, 6)) {
        case 0: p = r.pick(0, 99); break;
        case 1: p = 100LL * r.pick(1, 99999); break;
        case 2: p = r.among(edges); break;
        // Put together from two draws, one for the part above 100000 paise and one for the part
        // below, so the whole span up to 9999999999 can come up although each draw has a small
        // range.
        case 3: p = 100000LL * r.pick(0, 99999) + r.pick(0, 99999); break;
        default: p = r.pick(1, 9999999); break;
    }
    // The cut comes after the choice, so a caller with a lower limit gets the limit itself more
    // often, which is an edge worth having.
    return std::min(p, largest);
}

// -- The amount in words --

TEST(GeneratedAmountWords, EveryAmountReadsAsItsIndianWords) {
    // The writer here first reads the examples of the firm's stationery.
    const struct {
        const char* amount;
        const char* words;
    } examples[] = {
        {"1500.00", " ONE THOUSAND FIVE HUNDRED ONLY "},
        {"100.05", " ONE HUNDRED AND FIVE PAISA  ONLY "},
        {"12345678.90", "ONE CRORE TWENTY THREE LAKH FORTY FIVE THOUSAND SIX HUNDRED SEVENTY EIGHT AND NINTY PAISA  ONLY "},
        {"0.00", " ONLY "},
        {".50", " AND FIFTY PAISA  ONLY "},
        {"10.5", " TEN AND FIVE PAISA  ONLY "},
        {"10000000.00", "ONE CRORE ONLY "},
        {"101", " ONE HUNDRED ONE ONLY "},
    };
    // The writer is held to fixed texts before it judges the program. Without this, a mistake in
    // indianWords would show up below as 4000 doubtful comparisons.
    for (const auto& e : examples) EXPECT_EQ(str(indianWords(e.amount)), e.words) << e.amount;

    SeededRandom r(kVoucherFilesSeed);
    for (int i = 0; i < 4000; ++i) {
        const long long p = randomPaise(r);
        // As the list writes it, and now and then as typed: no point, or one paise digit.
        QString text = listText(p);
        // One draw decides both variants, so at most one of them applies. Each also needs an
        // amount that can be written that way: 1200 may become "12", 1250 may become "12.5", and
        // 1255 stays as listed.
        const int form = r.pick(0, 9);
        if (form == 0 && p % 100 == 0) text = QString::number(p / 100);
        if (form == 1 && p % 10 == 0) text.chop(1);
        // The expected words are made from the same altered text and not from the paise. 1250
        // written as "12.5" must read FIVE PAISA here, although 12.50 reads FIFTY PAISA.
        const Outcome<QString> got = getstr(text);
        ASSERT_FALSE(got.refused()) << "seed " << kVoucherFilesSeed << " amount " << str(text) << ": " << str(got.refusal().text);
        ASSERT_EQ(str(got.value()), str(indianWords(text))) << "seed " << kVoucherFilesSeed << " amount " << str(text);
    }
}

// -- Journal import files --

struct Account {
    QString code;
    QString name;
};

// One line as the test means it, in whole paise. The file text, the voucher row, the ledger row
// and the log row are each checked against this record, so it must not be changed after the file
// is written.
struct FileLine {
    QString code;
    long long debit = 0;
    long long credit = 0;
    QString narration;
    QDate date;
};

class GeneratedJournalFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The login is given in mixed case, while the rows expected later carry CLERK1; the tests
        // thereby also check that the user is stored in capitals.
        s().LoginUserId = "Clerk1";
        exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
        // No WHERE clause, so the settings hold for every exchange in the table; the tests post
        // under both MCX and NCDEX.
        exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'Y', DATABLOCKDATE = NULL");
        for (const Account& a : accounts)
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $2::text)",
                        {a.code, a.name});
    }
    // Runs after each test, also when a fatal assertion has ended the body early, so a test that
    // stops half way still has its books checked for balance.
    void TearDown() override { test::ExpectBooksBalanced(c); }

    Session& s() { return c.session(); }
    void exec(const QString& sql) { c.db().exec(sql); }
    int count(const QString& table) { return c.db().scalar("SELECT count(*) FROM " + c.table(table)).toInt(); }
    // Each call takes a new file name, so files written in one test do not replace each other. The
    // QFile closes when the function returns, which puts the bytes on disk before the importer
    // opens the path.
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QString("jv%1.csv").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // An amount as a spreadsheet may have written it: 12.50, 12.5, 12, .5, 007.50, " 12.50 ", 12.500, or empty
    // for 0.
    QByteArray amountField(long long p) {
        // Each variant changes the spelling and not the value, and a draw that does not suit the
        // amount leaves the exact text. The caller can therefore expect the same paise whichever
        // form was written.
        const QString exact = paiseText(p);
        QString t = exact;
        switch (r.pick(0, 9)) {
            case 0:
                if (p % 100 == 0) t = QString::number(p / 100);
                break;
            case 1:
                // Dropping the last digit keeps the value when that digit is 0: 1250 becomes
                // "12.5", 1200 becomes "12.0". With 1255 it would lose 5 paise.
                if (p % 10 == 0) t.chop(1);
                break;
            case 2:
                if (p > 0 && p < 100) t = t.mid(1);
                break;
            case 3: t = " " + t + " "; break;
            // Three decimals are accepted as long as the third is 0. The other side of this rule,
            // 10.005, is among the bad lines of the second test.
            case 4: t += "0"; break;
            case 5:
                // Left out below zero, where the zeros would land before the minus and give
                // "00-5.00", which is no number.
                if (p >= 0) t = "00" + t;
                break;
            case 6:
                // An empty field stands for nothing at all, so just a zero may be written this
                // way.
                if (p == 0) t = "";
                break;
            default: break;
        }
        return t.toLatin1();
    }

    // Lines over a few days, each day's lines balanced by its last line; some carry both sides, some neither, a
    // few a negative amount.
    std::vector<FileLine> journal(int days, int perDay) {
        std::vector<FileLine> lines;
        static const std::vector<QString> narrations = {"Rent for the month", "Brokerage", "Transfer", "Interest", "   ",
                                                        "Adj. as per letter; ref 12/7"};
        for (int d = 0; d < days; ++d) {
            // From 1 April to 20 June 2024, before the entry dates of July. Two rounds may draw
            // the same date; both are balanced on their own, so their lines still balance when
            // released together as one day.
            const QDate date = QDate(2024, 4, 1).addDays(r.pick(0, 80));
            long long net = 0;
            const int n = r.pick(1, perDay);
            for (int i = 0; i < n; ++i) {
                FileLine l{r.among(accounts).code, 0, 0, r.among(narrations), date};
                // 0 to 3 gives a debit, 4 to 7 a credit, 8 both sides and 9 a line with neither,
                // which must still come through as a row of zeros.
                const int sides = r.pick(0, 9);
                if (sides <= 3) l.debit = randomPaise(r, 99999999999999LL);
                else if (sides <= 7) l.credit = randomPaise(r, 99999999999999LL);
                else if (sides == 8) l.debit = randomPaise(r), l.credit = randomPaise(r);
                if (r.chance(5)) l.debit = -l.debit;
                if (r.chance(5)) l.credit = -l.credit;
                // Net is debits less credits, with the signs already turned, so negative amounts
                // are balanced as well.
                net += l.debit - l.credit;
                lines.push_back(l);
            }
            // The balancing line takes the other side: a net of 500 paise gives a credit of 500, a
            // net of -500 a debit of 500, and a net of 0 a line of zeros. Without it the day could
            // not leave the books balanced, which TearDown checks.
            FileLine last{r.among(accounts).code, 0, 0, "Balancing", date};
            if (net > 0) last.credit = net;
            else last.debit = -net;
            lines.push_back(last);
        }
        // The days' lines mixed in the file.
        for (size_t i = lines.size(); i > 1; --i)
            std::swap(lines[i - 1], lines[static_cast<size_t>(r.pick(0, static_cast<int>(i) - 1))]);
        return lines;
    }
    QByteArray fileLine(const FileLine& l) {
        // Fields are joined with bare commas and no quoting, so a code or narration in the test
        // data must hold no comma. One of the narrations has a semicolon and a slash instead.
        QByteArray b = l.code.toLatin1() + "," + amountField(l.debit) + "," + amountField(l.credit) + "," +
                       l.narration.toLatin1() + "," + l.date.toString("dd-MM-yyyy").toLatin1();
        // Fields after the fifth must not disturb the line; fewer than five is a refusal, checked
        // in the second test.
        if (r.chance(10)) b += ",ignored,fields";
        // The line end is drawn line by line, so one file mixes both kinds and a stray carriage
        // return in the date field would show.
        return b + (r.chance(50) ? "\r\n" : "\n");
    }

    // Releases every day of the post as a user does: a click on one of the day's lines, then Release.
    void releaseDays(const std::vector<FileLine>& lines, long long controlNo) {
        // The set gives each date once, however many lines or rounds share it, because one release
        // takes all lines of that date under the control number.
        std::set<QDate> days;
        for (const FileLine& l : lines) days.insert(l.date);
        for (const QDate& d : days) {
            // Any line of the day would do as the one clicked; the lowest row id makes the choice
            // the same on every run.
            const long long rowId = c.db()
                                        .scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") +
                                                    " WHERE CONTROLNO = $1::numeric AND VOUDATE = $2::date",
                                                {controlNo, d})
                                        .toLongLong();
            const auto line = SelectVoucherLine(s(), rowId);
            ASSERT_TRUE(line) << "seed " << kVoucherFilesSeed << " day " << str(d.toString("dd-MM-yyyy"));
            const ReleaseResult released = ReleaseVoucher(s(), *line, false);
            ASSERT_EQ(released.outcome, ReleaseResult::Released)
                << "seed " << kVoucherFilesSeed << " day " << str(d.toString("dd-MM-yyyy")) << ": "
                << (released.refusal ? str(released.refusal->text) : "");
            // Journal numbers run on per date across the files, not per file. If two files both
            // hold 15 April, the first release gives JV1-1504 and the second JV2-1504, so this
            // count must outlive the call.
            const int n = ++drawn[d];
            EXPECT_EQ(str(released.voucherNo), str("JV" + QString::number(n) + "-" + d.toString("ddMM")));
            // Kept by control number and date together, since the same date has a different number
            // in each file.
            numberOf[{controlNo, d}] = released.voucherNo;
        }
    }

    SeededRandom r{kVoucherFilesSeed};
    TestCompany c;
    QTemporaryDir dir;
    int files = 0;
    // Journal numbers released so far for each date; the next expected number is one more.
    std::map<QDate, int> drawn;
    std::map<std::pair<long long, QDate>, QString> numberOf;
    // "c01" stands beside "C01" so that a lookup that ignores case would bring back the wrong name
    // and fail the name check.
    const std::vector<Account> accounts = {{"C01", "ASHA TRADERS"}, {"C02", "BHARAT METALS"}, {"c01", "lower case"},
                                           {"EXP1", "OFFICE RENT"}, {"REV1", "BROKERAGE INCOME"}, {"CAP1", "CAPITAL"}};
};

TEST_F(GeneratedJournalFiles, EveryLineReadPostedAndReleasedAsTheFileSays) {
    struct Posted {
        std::vector<FileLine> lines;
        long long controlNo;
        QDate entryDate;
    };
    std::vector<Posted> posts;
    // The three files differ on purpose: the first covers more days, the second has a voucher line
    // for its heading, and the third has longer days and is posted under NCDEX.
    for (int f = 0; f < 3; ++f) {
        const std::vector<FileLine> lines = journal(f == 0 ? 5 : 3, f == 2 ? 30 : 8);
        // The heading is skipped whatever it holds, here a voucher line of its own; blank lines are counted.
        QByteArray file = f == 1 ? "C01,5,0,Heading,01-05-2024\n" : "Code,Debit,Credit,Narration,Date\r\n";
        int blanks = 0;
        for (const FileLine& l : lines) {
            // The comma joins both actions under the one condition, so a blank line is added and
            // counted together. Its text may be empty or hold blanks.
            if (r.chance(5)) file += r.chance(50) ? "\n" : "   \r\n", ++blanks;
            file += fileLine(l);
        }
        const Outcome<VoucherImportGrid> read = closimport(s(), write(file));
        ASSERT_FALSE(read.refused()) << str(read.refusal().text);
        VoucherImportGrid grid = read.value();
        EXPECT_TRUE(grid.refusals.isEmpty()) << "seed " << kVoucherFilesSeed << ": " << str(grid.refusals.join('\n'));
        // Blank lines count as read although they give no row; the heading does not count. Ten
        // voucher lines and two blank ones make 12 read and 10 rows.
        EXPECT_EQ(grid.linesRead, static_cast<qsizetype>(lines.size()) + blanks);
        // Fatal, because the loop below pairs file lines and rows by index.
        ASSERT_EQ(grid.rows.size(), lines.size()) << "seed " << kVoucherFilesSeed << " file " << f;
        for (size_t i = 0; i < lines.size(); ++i) {
            const FileLine& l = lines[i];
            const ImportedVoucherLine& g = grid.rows[i];
            const auto name =
                std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.code == l.code; })->name;
            const std::string at = "seed " + std::to_string(kVoucherFilesSeed) + " file " + std::to_string(f) + " row " +
                                   std::to_string(i + 1);
            EXPECT_EQ(str(g.code), str(l.code)) << at;
            EXPECT_EQ(str(g.name), str(name)) << at;
            EXPECT_EQ(g.debit, paiseDecimal(l.debit)) << at << " debit " << str(paiseText(l.debit));
            EXPECT_EQ(g.credit, paiseDecimal(l.credit)) << at << " credit " << str(paiseText(l.credit));
            // Compared without trimming: a narration of three blanks is accepted and kept as it
            // is, whereas an empty one is refused.
            EXPECT_EQ(str(g.narration), str(l.narration)) << at;
            EXPECT_EQ(str(g.date), str(l.date.toString("dd-MM-yyyy"))) << at;
        }
        const QDate entryDate = QDate(2024, 7, 1).addDays(f);
        // The voucher file keeps the lines of the earlier rounds, so the gain is measured and not
        // the total.
        const int before = count("VOUFILE");
        const Outcome<long long> posted = postimport(s(), grid, f == 2 ? "NCDEX" : "MCX", entryDate);
        ASSERT_FALSE(posted.refused()) << "seed " << kVoucherFilesSeed << ": " << str(posted.refusal().text);
        EXPECT_EQ(count("VOUFILE"), before + static_cast<int>(lines.size()));
        posts.push_back({lines, posted.value(), entryDate});
    }
    // Rows are fetched below by control number alone, and the drawn journal numbers are kept by
    // it, so two posts sharing one would be mixed together.
    ASSERT_NE(posts[0].controlNo, posts[1].controlNo);

    // The voucher lines: one unposted journal per file, numbered 1, 3, 5 in the file's order.
    for (size_t f = 0; f < posts.size(); ++f) {
        const Posted& p = posts[f];
        const QString exchange = f == 2 ? "NCDEX" : "MCX";
        // The last column folds three null checks into one, so a single "true" says that bank
        // code, status and print mark are all unset. ENTRYDATE is cut to its date because the time
        // of day is not part of what is checked.
        const std::vector<Row> rows = c.db().rows(
            "SELECT VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, NARR, CHQNO, DEBIT, CREDIT, ENTRYSLNO, ENTRYDATE::date,"
            " EXCHANGE, USERID, BANKCASHCD IS NULL AND STATUS IS NULL AND CHQPRINT IS NULL FROM " +
                c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric ORDER BY ENTRYSLNO",
            {p.controlNo});
        ASSERT_EQ(rows.size(), p.lines.size());
        // Stops at the first line that fails, and does not start if something failed earlier in
        // the test, so that one cause is not reported once for each line.
        for (size_t i = 0; i < rows.size() && !HasFailure(); ++i) {
            const FileLine& l = p.lines[i];
            const Row& row = rows[i];
            const std::string at = "seed " + std::to_string(kVoucherFilesSeed) + " post " + std::to_string(f) + " line " +
                                   std::to_string(i + 1);
            EXPECT_EQ(str(QStringList({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                                       row.text(8), row.text(9), row.text(10), row.text(11), row.text(12)})
                              .join('|')),
                      str(QStringList({"JV", l.date.toString("yyyy-MM-dd"), "UnPosted", l.code, l.narration, "0",
                                       QString::number(2 * i + 1), p.entryDate.toString("yyyy-MM-dd"), exchange,
                                       "CLERK1", "true"})
                              .join('|')))
                << at;
            // Compared as decimals and not as text, so the number of places the database shows
            // does not matter.
            EXPECT_EQ(Decimal::fromText(row.text(6)), paiseDecimal(l.debit)) << at << " debit " << str(row.text(6));
            EXPECT_EQ(Decimal::fromText(row.text(7)), paiseDecimal(l.credit)) << at << " credit " << str(row.text(7));
        }
    }

    // Released a day at a time, each line becomes one ledger row of its day's journal number.
    for (const Posted& p : posts) releaseDays(p.lines, p.controlNo);
    // A multiset, because two lines may agree in every field, such as two zero lines of one
    // account on one day, and both must reach the ledger. Bill number and second bill number are
    // the same journal number.
    std::multiset<QString> expected;
    for (size_t f = 0; f < posts.size(); ++f)
        for (const FileLine& l : posts[f].lines)
            expected.insert(QStringList({l.code, l.date.toString("yyyy-MM-dd"), paiseText(l.debit),
                                         paiseText(l.credit), l.narration, numberOf[{posts[f].controlNo, l.date}],
                                         numberOf[{posts[f].controlNo, l.date}], "V|V|Y|0",
                                         posts[f].entryDate.toString("yyyy-MM-dd"), "CLERK1",
                                         QString::number(posts[f].controlNo), f == 2 ? "NCDEX" : "MCX", "t"})
                                .join('|'));
    // Reads the whole table, so it must hold nothing but the rows of these posts. concat_ws leaves
    // out a null column, which shortens the row and so shows as a mismatch. Truth values joined
    // this way read "t", not "true".
    const auto ledger = [&](const QString& table, const QString& columns) {
        std::multiset<QString> got;
        for (const Row& row : c.db().rows("SELECT concat_ws('|', " + columns + ") FROM " + c.table(table)))
            got.insert(row.text(0));
        return got;
    };
    // The amount format keeps a digit before the point and two after it, the same shape as
    // paiseText, so the joined rows can be compared as text.
    const std::multiset<QString> rows = ledger(
        "PARTYTRN",
        "PARTY_CD, WDATE, to_char(DEBIT, 'FM999999999999990.00'), to_char(CREDIT, 'FM999999999999990.00'), NARR,"
        " BILLNO, SBILLNO, TRN_TYPE, TRN_FLAG, POSTED, CHQNO, VALUE_DATE, USERID, CONTROLNO, EXCHANGE,"
        " QTY = 0 AND RATE = 0 AND MKT_RATE = 0 AND BROK = 0 AND STAX = 0 AND TRNSLNO = 0");
    // Both multisets are sorted, as set_difference requires, and it counts repeats: two expected
    // rows against one in the ledger leave one missing. Taking the difference both ways names the
    // rows concerned rather than printing the whole ledger.
    std::vector<QString> missing, extra;
    std::set_difference(expected.begin(), expected.end(), rows.begin(), rows.end(), std::back_inserter(missing));
    std::set_difference(rows.begin(), rows.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << "seed " << kVoucherFilesSeed << "\nexpected, not in the ledger:\n" << str(QStringList(missing.begin(), missing.end()).join('\n'))
        << "\nin the ledger, not expected:\n" << str(QStringList(extra.begin(), extra.end()).join('\n'));

    // The log holds the same rows; the voucher lines carry their numbers.
    std::multiset<QString> logged;
    for (const QString& e : expected) {
        // Splitting at the bar is possible because no field holds one. "V|V|Y|0" fills places 7 to
        // 10, so the entry date, user, control number and exchange are places 11 to 14.
        const QStringList k = e.split('|');
        logged.insert(QStringList({k[0], k[1], k[2], k[3], k[4], k[5], k[11], k[12], k[13], k[14], "0", "ADD"})
                          .join('|'));
    }
    EXPECT_EQ(ledger("VOUFILE_LOG",
                     "PARTY_CD, WDATE, to_char(DEBIT, 'FM999999999999990.00'), to_char(CREDIT, 'FM999999999999990.00'),"
                     " NARR, BILLNO, VALUE_DATE, USERID, CONTROLNO, EXCHANGE, CHQNO, STATUS"),
              logged);
    // Counts over all three posts, so no day of any file was passed over by the releases.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("VOUFILE") + " WHERE VOUNO = 'UnPosted'").toInt(), 0);
}

TEST_F(GeneratedJournalFiles, AFileWithBadLinesIsNamedLineByLineAndBooksNothing) {
    std::vector<FileLine> good = journal(3, 6);
    QByteArray file = "Code,Debit,Credit,Narration,Date\n";
    QStringList refusals;
    int lineNo = 1;
    // Keeps the file and the expected refusals in step. The number goes up before it is put in the
    // message, because it must be that of the line just added.
    const auto bad = [&](const QByteArray& text, const QString& why) {
        file += text + "\n";
        ++lineNo;
        refusals << why.arg(lineNo);
    };
    for (size_t i = 0; i < good.size(); ++i) {
        if (r.chance(40)) {
            const FileLine& l = good[i];
            const QByteArray day = l.date.toString("dd-MM-yyyy").toLatin1();
            switch (r.pick(0, 7)) {
                case 0: bad("NOSUCH,10,0,Rent," + day, "Line %1: Invalid Client Code At NOSUCH"); break;
                // The blank after the code is not trimmed away, so the code is unknown, and the
                // message repeats it with its blank. Amounts, by contrast, may have blanks around
                // them.
                case 1: bad("C01 ,10,0,Rent," + day, "Line %1: Invalid Client Code At C01 "); break;
                case 2: bad("C01,10,0,," + day, "Line %1: Narration Should Not Blank."); break;
                case 3: bad("C01,12abc,0,Rent," + day, "Line %1: the debit \"12abc\" is not an amount in rupees and paise."); break;
                // The third decimal is not 0, so the amount is no whole number of paise and is
                // refused rather than rounded.
                case 4: bad("C01,0,10.005,Rent," + day, "Line %1: the credit \"10.005\" is not an amount in rupees and paise."); break;
                // A blank inside the figure is refused, though blanks around it are accepted.
                case 5: bad("C01,1 000,0,Rent," + day, "Line %1: the debit \"1 000\" is not an amount in rupees and paise."); break;
                case 6: bad("C01,10,0,Rent", "Line %1 holds fewer than five fields."); break;
                default: bad("C01,0,1e3,Rent," + day, "Line %1: the credit \"1e3\" is not an amount in rupees and paise."); break;
            }
        }
        // A blank line gives no refusal, but it moves the numbers of all lines after it.
        if (r.chance(10)) file += "  \n", ++lineNo;
        file += fileLine(good[i]);
        ++lineNo;
    }
    // A bad line that does not hang on a draw: even if no other was drawn, the refusals are not
    // empty and the post below must fail.
    file += "C02,1,0,Rent\n";
    ++lineNo;
    refusals << QString("Line %1 holds fewer than five fields.").arg(lineNo);

    const Outcome<VoucherImportGrid> read = closimport(s(), write(file));
    ASSERT_FALSE(read.refused()) << str(read.refusal().text);
    VoucherImportGrid grid = read.value();
    EXPECT_EQ(str(grid.refusals.join('\n')), str(refusals.join('\n'))) << "seed " << kVoucherFilesSeed;
    // The last line number less the heading; refused and blank lines are counted as read.
    EXPECT_EQ(grid.linesRead, lineNo - 1);
    // The good lines keep their rows and their order beside the refusals. It is the post that
    // rejects the file as a whole, not the reading.
    ASSERT_EQ(grid.rows.size(), good.size());
    for (size_t i = 0; i < good.size(); ++i) EXPECT_EQ(str(grid.rows[i].code), str(good[i].code)) << "row " << i + 1;

    // Refused whole: neither the voucher file nor the ledger gains a row, nor is a voucher number drawn.
    const Outcome<long long> posted = postimport(s(), grid, "MCX", QDate(2024, 7, 1));
    // Some rows of the grid are good, so a post that took those and left the rest would pass this
    // far; the empty tables below rule it out.
    ASSERT_TRUE(posted.refused());
    EXPECT_EQ(str(posted.refusal().text),
              str(QString("Voucher Post Unsuccessfull.\n%1 line(s) of the file were refused. Mend the file and import"
                          " it again.")
                      .arg(refusals.size())));
    EXPECT_EQ(count("VOUFILE"), 0);
    EXPECT_EQ(count("PARTYTRN"), 0);
    EXPECT_EQ(count("VOUFILE_LOG"), 0);

    // The good lines alone post, until one of them carries a date that is no day: then nothing does.
    QByteArray clean = "h\n";
    for (const FileLine& l : good) clean += fileLine(l);
    std::vector<FileLine> broken = good;
    // The place of the broken line is drawn, so it can have good lines before it, which must not
    // stay in the voucher file when the post fails.
    const size_t at = static_cast<size_t>(r.pick(0, static_cast<int>(good.size()) - 1));
    QByteArray brokenFile = "h\n";
    for (size_t i = 0; i < broken.size(); ++i) {
        // Only this line's date and narration differ. Its amounts are kept, so the day would still
        // balance and the date alone is the cause of the refusal.
        if (i != at) brokenFile += fileLine(broken[i]);
        else
            brokenFile += broken[i].code.toLatin1() + "," + paiseText(broken[i].debit).toLatin1() + "," +
                          paiseText(broken[i].credit).toLatin1() + ",Rent,31-04-2024\n";
    }
    VoucherImportGrid brokenGrid = closimport(s(), write(brokenFile)).value();
    const Outcome<long long> notPosted = postimport(s(), brokenGrid, "MCX", QDate(2024, 7, 1));
    ASSERT_TRUE(notPosted.refused());
    EXPECT_TRUE(notPosted.refusal().text.startsWith("Voucher Post Unsuccessfull.\n")) << str(notPosted.refusal().text);
    // The refusal must quote the date as it stood in the file, so the user can find the line.
    EXPECT_TRUE(notPosted.refusal().text.contains("31-04-2024")) << str(notPosted.refusal().text);
    // Still empty after the second refused post, so lines handled before the broken one were not
    // kept.
    EXPECT_EQ(count("VOUFILE"), 0);

    VoucherImportGrid cleanGrid = closimport(s(), write(clean)).value();
    ASSERT_FALSE(postimport(s(), cleanGrid, "MCX", QDate(2024, 7, 1)).refused());
    EXPECT_EQ(count("VOUFILE"), static_cast<int>(good.size()));
    EXPECT_EQ(count("PARTYTRN"), 0) << "an import waits for its release";
}

// -- Bank payments to cheques, advices and the upload file --

struct Client {
    // An empty optional is stored as NULL and not as empty text, so the tests can tell a field
    // that was never filled from one that holds blanks.
    QString code, name;
    std::optional<QString> acNo, bank, altName, ifsc, address, email, branch;
};

// The test's own copy of a voucher line. Besides what was entered it follows what happens later:
// the voucher number after a release, the cancellation and the print mark. A test that makes the
// program change a line must change this copy too, or the next comparison fails.
struct PaymentLine {
    QString client;
    QString bank;  // BANK01 or BANK02
    QString type;  // BPV or BRV
    QDate date;
    long long amount = 0;
    QString cheque;  // empty: a transfer
    QString narration;
    long long rowId = 0;
    // The same text the voucher file holds for a line that waits, so the two can be compared
    // directly.
    QString vouNo = "UnPosted";
    long long controlNo = 0;
    bool cancelled = false;
    bool printed = false;
};

class GeneratedPayments : public ::testing::Test {
protected:
    void SetUp() override {
        s().LoginUserId = "Clerk1";
        s().exchange = "MCX";
        exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
        exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'Y', DATABLOCKDATE = NULL");
        // BANK01 has an address, a contact and an account number in REMARKS, and BANK02 has none
        // of them, so the letter to the bank is checked with these fields both filled and null.
        exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPLEVEL1, PAR_ADD1, PAR_ADD2, PAR_ADD3,"
             " KEYPERSON, REMARKS) VALUES ('BANK01', 'HDFC BANK', 'Bank Accounts', 'FORT', 'MUMBAI', NULL, 'THE MANAGER',"
             " '50100012345'), ('BANK02', 'CITY BANK', 'Bank Accounts', NULL, NULL, NULL, NULL, NULL)");
        // The value is built before the call, so its draws are used up whether or not the value is
        // kept.
        const auto maybe = [&](int percent, const QString& value) {
            return r.chance(percent) ? std::optional<QString>(value) : std::nullopt;
        };
        for (int i = 1; i <= 8; ++i) {
            Client k;
            k.code = QString("C%1").arg(i, 2, 10, QChar('0'));
            // The third name has 43 characters, longer than the 35 of the detail list and the 41
            // of the waiting-voucher file, so both cuts are exercised.
            k.name = QStringList({"ASHA TRADERS", "BHARAT METALS", "CHANDRA AND SONS LIMITED OF MUMBAI AND PUNE", "DEV & CO", "EKTA",
                                  "FATIMA OILS", "GIRISH J. SHAH", "HARI OM"})[i - 1];
            // An account number as the master may hold it, blanks around it now and then.
            k.acNo = maybe(85, (r.chance(20) ? " " : "") + QString::number(r.pick(10000, 99999999)) +
                                   (r.chance(20) ? "  " : ""));
            k.bank = maybe(70, QStringList({"Y BANK", "Z BANK LTD", " SHAH BANK "})[r.pick(0, 2)]);
            k.altName = maybe(40, "ALT " + k.name);
            k.ifsc = maybe(85, QString("YBNK%1").arg(r.pick(0, 9999999), 7, 10, QChar('0')));
            k.address = maybe(60, QStringList({"MG ROAD", " FORT ", "ANDHERI (E)"})[r.pick(0, 2)]);
            k.email = maybe(60, k.code.toLower() + "@example.com");
            k.branch = maybe(70, QStringList({"HO", "BR1", "BR2"})[r.pick(0, 2)]);
            // The awkward kinds at least once: no bank name, no account, no IFSC, blanks around the account.
            if (i == 2) k.bank.reset(), k.acNo = "778899";
            if (i == 3) k.acNo.reset();
            if (i == 4) k.ifsc.reset();
            // Set after the draws, so the sequence of random numbers does not shift. The blanks
            // are kept in the cheque list and must be gone in the upload file.
            if (i == 5) k.acNo = " 40012  ", k.ifsc = "ZBNK0000005";
            clients.push_back(k);
            c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                            " (PAR_CODE, PAR_NAME, GROUPLEVEL1, BANKACNO1, BANKNAME1, ALTNAME, IFSC, BANKADD11, EMAILNO,"
                            " BRANCHIND) VALUES ($1::text, $2::text, 'Sundry Debtors/Creditors', $3::text, $4::text,"
                            " $5::text, $6::text, $7::text, $8::text, $9::text)",
                        {k.code, k.name, opt(k.acNo), opt(k.bank), opt(k.altName), opt(k.ifsc), opt(k.address),
                         opt(k.email), opt(k.branch)});
        }
        // QFile::copy does not overwrite, so a layout already there is removed first; otherwise
        // the test would go on with the old one.
        QFile::remove(programFile("CHEQUE.SET"));
        QFile::copy(test::testsFilePath("accounts/fixtures/CHEQUE.SET"), programFile("CHEQUE.SET"));
        QFile script(programFile("print.sh"));
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Stands in for the printer: it does nothing and reports success, so a print can run to
        // its end on a machine without one. It needs the execute right set below.
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { test::ExpectBooksBalanced(c); }

    // An invalid QVariant is bound as NULL.
    static QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
    // The cheque list shows a field that is null or empty as a single blank, so that blank is what
    // the tests expect and look for.
    static QString shown(const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QString(" "); }
    Session& s() { return c.session(); }
    void exec(const QString& sql) { c.db().exec(sql); }
    // There is no check for a code not found; pass codes taken from the clients made in SetUp.
    const Client& client(const QString& code) const {
        return *std::find_if(clients.begin(), clients.end(), [&](const Client& k) { return k.code == code; });
    }

    // Vouchers as voucher entry saves them: payments by cheque and by transfer, receipts, over three days; some
    // released, some cancelled.
    void enterVouchers() {
        const QDate days[] = {QDate(2024, 4, 5), QDate(2024, 5, 31), QDate(2024, 6, 1)};
        // Cheque numbers are unique over all vouchers and both banks, so a number names one line.
        // At most 30 vouchers of 4 lines need 120 of the 300 numbers, so the search for a free one
        // ends.
        std::set<long long> cheques;
        static const std::vector<QString> narrations = {"Cheque Paid", "Received", "Payout for the week", "Refund",
                                                         "Payout of the settlement as per the client's letter of May"};
        for (int v = 0; v < 30; ++v) {
            VoucherForm f;
            f.exchange = "MCX";
            const QDate date = days[r.pick(0, 2)];
            f.voucherDate = date.toString("dd-MM-yyyy");
            const bool payment = r.chance(80);
            f.voucherType = payment ? "Bank Payment Voucher" : "Bank Receipt Voucher";
            const QString bank = r.chance(60) ? "BANK01" : "BANK02";
            f.bankCashName = bank == "BANK01" ? "HDFC BANK" : "CITY BANK";
            f.bankCashCode = bank;
            // Both demands are switched off because the lines below include payments without a
            // cheque number and clients without an account number.
            f.bankAcMandatory = false;
            f.chequeMandatory = false;
            std::vector<PaymentLine> made;
            // The count is drawn once, at the start of the loop, and then runs down.
            for (int i = r.pick(1, 4); i > 0; --i) {
                PaymentLine l;
                l.client = r.among(clients).code;
                l.bank = bank;
                l.type = payment ? "BPV" : "BRV";
                l.date = date;
                l.amount = randomPaise(r);
                if (r.chance(4)) l.amount = -l.amount;  // a payment or receipt entered below zero
                if (r.chance(70)) {
                    long long no = 0;
                    do no = r.pick(1, 300);
                    while (!cheques.insert(no).second);
                    l.cheque = QString::number(no);
                }
                l.narration = r.among(narrations);
                QString amount = paiseText(l.amount);
                if (l.amount % 100 == 0 && r.chance(50)) amount = QString::number(l.amount / 100);
                else if (l.amount < 100 && r.chance(50)) amount = amount.mid(1);
                // A payment puts its amount in the fifth place, a receipt in the sixth, and the
                // other side stays empty rather than zero.
                f.lines.push_back({l.client, l.narration, "", l.cheque,
                                   payment ? amount : "", payment ? "" : amount});
                made.push_back(l);
            }
            // An empty line at the end, as an entry grid leaves it. It must not be saved, which
            // the count of rows below confirms.
            f.lines.push_back({});
            const SaveVoucherResult saved = SaveNewVoucher(s(), f, {[] { return true; }, [] { return false; }});
            ASSERT_EQ(saved.outcome, SaveVoucherResult::Saved)
                << "seed " << kVoucherFilesSeed << " voucher " << v << ": " << (saved.refusal ? str(saved.refusal->text) : "");
            // Row ids follow the order of entry, which lets the saved rows be paired with the
            // test's lines by index. One row is expected for each line; the bank's side has no row
            // of its own here.
            const std::vector<Row> ids = c.db().rows("SELECT ROW_ID FROM " + c.table("VOUFILE") +
                                                         " WHERE CONTROLNO = $1::numeric ORDER BY ROW_ID",
                                                     {saved.controlNo});
            ASSERT_EQ(ids.size(), made.size());
            // One draw settles the voucher: 0 to 3 is released, 9 is cancelled, the rest wait. No
            // voucher is both released and cancelled.
            const int fate = r.pick(0, 9);
            if (fate < 4) {
                const ReleaseResult released = ReleaseVoucherByControlNo(s(), "MCX", date, saved.controlNo);
                ASSERT_EQ(released.outcome, ReleaseResult::Released)
                    << (released.refusal ? str(released.refusal->text) : "");
                for (PaymentLine& l : made) l.vouNo = released.voucherNo;
            }
            if (fate == 9) {
                // The cancellation is given through the first line but applies to the whole
                // voucher, so all its lines are marked below. Its success is reported with the
                // same outcome value as a release.
                const auto line = SelectVoucherLine(s(), ids[0].text(0).toLongLong());
                ASSERT_TRUE(line);
                ASSERT_EQ(CancelVoucher(s(), *line).outcome, ReleaseResult::Released);
            }
            // Copied last, when number, row id and cancellation are known, because later changes
            // to these temporary lines would not reach the stored ones.
            for (size_t i = 0; i < made.size(); ++i) {
                made[i].rowId = ids[i].text(0).toLongLong();
                made[i].cancelled = fate == 9;
                made[i].controlNo = saved.controlNo;
                lines.push_back(made[i]);
            }
        }
    }

    // The lines the list must show, in cheque-number order (a transfer, with no number, last).
    std::vector<const PaymentLine*> listed(const QDate& date, const QString& bank, bool reprint) const {
        std::vector<const PaymentLine*> out;
        // Waiting and released payments are both listed, and receipts are not. The result is in
        // order of entry; checkList pairs lines by row id and tests the cheque order separately.
        for (const PaymentLine& l : lines)
            if (l.type == "BPV" && !l.cancelled && l.date == date && (bank.isEmpty() || l.bank == bank) &&
                l.printed == reprint)
                out.push_back(&l);
        return out;
    }
    // Cheque numbers compare as numbers, so 9 comes before 10. A transfer gets 2 to the power 40,
    // above any number used here, which puts it last.
    static long long chequeKey(const QString& cheque) { return cheque.isEmpty() ? 1LL << 40 : cheque.toLongLong(); }

    // The system's list against the one worked out here: the same lines, in cheque-number order, each column.
    std::vector<ChequeLine> checkList(const QDate& date, const QString& bank, bool reprint) {
        const std::string at = "seed " + std::to_string(kVoucherFilesSeed) + " list " + str(date.toString("dd-MM-yyyy")) + " bank '" +
                               str(bank) + "'" + (reprint ? " reprint" : "");
        const Outcome<std::vector<ChequeLine>> got =
            ListChequeLines(s(), {"MCX", date.toString("dd-MM-yyyy"), bank, {}, {}, {}, reprint});
        EXPECT_FALSE(got.refused()) << at;
        // The function returns a value, so a fatal assertion cannot be used in it; a refusal is
        // recorded and an empty list handed back.
        if (got.refused()) return {};
        const std::vector<const PaymentLine*> want = listed(date, bank, reprint);
        std::map<long long, const PaymentLine*> byRow;
        for (const PaymentLine* l : want) byRow[l->rowId] = l;
        EXPECT_EQ(got.value().size(), want.size()) << at;
        long long lastKey = -1;
        for (const ChequeLine& g : got.value()) {
            const auto found = byRow.find(g.rowId);
            if (found == byRow.end()) {
                ADD_FAILURE() << at << ": listed row " << g.rowId << " (" << str(g.clientCode) << " cheque "
                              << str(g.chequeNo) << ") is not one to list";
                continue;
            }
            const PaymentLine& l = *found->second;
            const Client& k = client(l.client);
            // Equal keys are allowed because all transfers share one; their order among themselves
            // is left open.
            EXPECT_GE(chequeKey(g.chequeNo), lastKey) << at << ": not in cheque-number order at " << str(g.chequeNo);
            lastKey = chequeKey(g.chequeNo);
            EXPECT_EQ(str(QStringList({g.clientCode, g.clientName, g.amount, g.chequeNo, g.acNo, g.bankName, g.altName,
                                       g.ifsc, g.bankAddress, g.email})
                              .join('|')),
                      str(QStringList({k.code, k.name, listText(l.amount), l.cheque, shown(k.acNo), shown(k.bank),
                                       k.altName ? *k.altName : k.name, shown(k.ifsc), shown(k.address),
                                       shown(k.email)})
                              .join('|')))
                << at << " row " << g.rowId;
            // The text column may drop the zero before the point; this column must still carry the
            // exact amount, and the tests go by its sign to tell which cheques can be printed.
            EXPECT_EQ(g.debit, paiseDecimal(l.amount)) << at << " row " << g.rowId;
        }
        // Hands back the program's own lines, so what the tests tick for printing is what a user
        // would have ticked.
        return got.value();
    }

    // The name on the cheque, by the tick boxes.
    static QString payee(const ChequeLine& g, const PayeeOptions& o) {
        const QString base = o.altName ? g.altName : g.clientName;
        if (!o.acNoWithName) return base;
        // Without an account number the client's own name is used, even when the alternative name
        // is ticked.
        if (g.acNo.trimmed().isEmpty()) return g.clientName;
        // A filled bank name is written with or without the bank box. The box matters when there
        // is none: account 778899 then gives "(778899/ )" instead of "(778899)", the blank being
        // how the list shows a missing bank.
        if (!g.bankName.trimmed().isEmpty() || o.bankName) return base + "(" + g.acNo + "/" + g.bankName + ")";
        return base + "(" + g.acNo + ")";
    }

    // One cheque as the test layout's BANK01 section writes it: two empty lines, the date after 10 blanks ("SP 100"
    // reads characters 3 to 5), an empty line, the payee after 5 blanks, the words and figures, three empty lines;
    // the lines the layout leaves undefined (XX, BL-3, SPx) write nothing.
    static QByteArray chequeText(const QString& date, const QString& payee, const QString& amount) {
        const QString words = indianWords(amount);
        const QString figures = "***" + amount + "***";
        QString wo;
        // Long words break after 41 characters. The second line has 10 blanks, the rest padded to
        // 130 and one blank more, so the figures start after 141 characters, the same column as on
        // the short form below.
        if (words.size() >= 60)
            wo = words.left(41) + " -\r\n" + QString(10, ' ') + words.mid(41, 100).leftJustified(130) + " " + figures;
        else
            wo = words + "\r\n" + QString(141, ' ') + figures;
        return ("\r\n\r\n" + QString(10, ' ') + date + "\r\n\r\n" + QString(5, ' ') + payee + "\r\n" + wo +
                "\r\n\r\n\r\n\r\n")
            .toLatin1();
    }

    PaymentLine& lineOfRow(long long rowId) {
        // Returns the stored line itself, so that a test can set its print mark. The row id must
        // be one of the test's lines.
        return *std::find_if(lines.begin(), lines.end(), [&](const PaymentLine& l) { return l.rowId == rowId; });
    }
    QStringList printedRows() {
        QStringList out;
        // Looks at the whole voucher file and not at the ticked rows alone, so a mark set on a row
        // nobody ticked is found too.
        for (const Row& row : c.db().rows("SELECT ROW_ID FROM " + c.table("VOUFILE") +
                                          " WHERE CHQPRINT = 'Y' ORDER BY ROW_ID"))
            out << row.text(0);
        return out;
    }
    QStringList expectedPrinted() const {
        std::vector<long long> ids;
        for (const PaymentLine& l : lines)
            if (l.printed) ids.push_back(l.rowId);
        // Sorted as numbers before they become text, to match the order by ROW_ID; as text, 10
        // would come before 9.
        std::sort(ids.begin(), ids.end());
        QStringList out;
        for (long long id : ids) out << QString::number(id);
        return out;
    }

    SeededRandom r{kVoucherFilesSeed + 1};
    TestCompany c;
    std::vector<Client> clients;
    std::vector<PaymentLine> lines;
};

TEST_F(GeneratedPayments, ListsChequesAdvicesAndTheUploadFileCarryEveryLineAsEntered) {
    enterVouchers();
    // The check for a refused cheque below zero takes the first such line it finds and says
    // nothing when there is none. This makes sure that the data holds at least one.
    ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const PaymentLine& l) {
        return l.type == "BPV" && l.amount < 0 && l.bank == "BANK01" && !l.cancelled;
    })) << "the seed gives a payment below zero";
    const QDate days[] = {QDate(2024, 4, 5), QDate(2024, 5, 31), QDate(2024, 6, 1)};
    for (const QDate& day : days) {
        const QString date = day.toString("dd-MM-yyyy");
        for (const QString& bank : {QString(), QString("BANK01"), QString("BANK02")}) checkList(day, bank, false);

        // Cheques of the first bank, a few at a time, each print with other payee boxes.
        const ChequePrintDialogs yes{[] { return true; }, [](const report::Report&) {}, [](const QString&) {}};
        ChequePrintRequest cheques;
        cheques.exchange = "MCX";
        cheques.date = date;
        cheques.bankCode = "BANK01";
        cheques.chequeType = "HDFC";
        // The account number with the bank box first, with every account that has no bank: only then does the box
        // change a name.
        for (const int combo : {3, 7, 1, 5, 0, 2, 4, 6}) {
            std::vector<ChequeLine> ticked;
            // The list is read again for every set of boxes. Lines printed in an earlier round
            // have left it, so no cheque is printed twice and each round ticks from what remains.
            for (const ChequeLine& g : checkList(day, "BANK01", false))
                if (!g.debit.isNegative() &&
                    (r.chance(30) || (combo == 3 && g.bankName == " " && g.acNo != " ")))
                    ticked.push_back(g);
            // Each bit is one box: 3 is 1 + 2, so the first two are ticked and the third is clear.
            // The eight values of the loop cover every combination once.
            cheques.payee = {(combo & 1) != 0, (combo & 2) != 0, (combo & 4) != 0};
            cheques.ticked = ticked;
            const Outcome<int> marked = PrintCheques(s(), cheques, yes);
            ASSERT_FALSE(marked.refused()) << "seed " << kVoucherFilesSeed << ": " << str(marked.refusal().text);
            // A round may tick nothing; the print must then still succeed and mark 0 lines.
            EXPECT_EQ(marked.value(), static_cast<int>(ticked.size()));
            QStringList want, got;
            QByteArray text;
            for (const ChequeLine& g : ticked) {
                const Client& k = client(g.clientCode);
                PaymentLine& l = lineOfRow(g.rowId);
                l.printed = true;
                // The text follows the order of the ticks, without sorting, because the printed
                // file is compared byte for byte.
                text += chequeText(date, payee(g, cheques.payee), listText(l.amount));
                want << QStringList({k.code, day.toString("yyyy-MM-dd"), payee(g, cheques.payee),
                                     indianWords(listText(l.amount)), "***" + listText(l.amount) + "***", l.cheque,
                                     k.branch.value_or("")})
                            .join('|');
            }
            // The table is read whole, so it must hold the cheques of this print and none left
            // from the round before.
            for (const Row& row :
                 c.db().rows("SELECT CODE, DT, NAME, WORD, AMT, CHQNO, BRANCH FROM " + c.table("CHEQUE")))
                got << QStringList({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                                    row.text(6)})
                           .join('|');
            want.sort();
            got.sort();
            EXPECT_EQ(str(got.join('\n')), str(want.join('\n')))
                << "seed " << kVoucherFilesSeed << " cheques of " << str(date) << " payee boxes " << combo;
            QFile printed(reportTextPath());
            ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
            EXPECT_EQ(printed.readAll().toStdString(), text.toStdString())
                << "seed " << kVoucherFilesSeed << " printed cheques of " << str(date) << " payee boxes " << combo;
            // Compared after each round, so a wrong mark is reported with the print that set it.
            EXPECT_EQ(printedRows(), expectedPrinted()) << "seed " << kVoucherFilesSeed << " " << str(date);
        }

        // A cheque below zero has no words: a print that ticks one prints and marks nothing.
        for (const ChequeLine& g : checkList(day, "BANK01", false)) {
            // Lines below zero were never ticked above, so those of the day are still in the list.
            // One is enough, hence the break.
            if (!g.debit.isNegative()) continue;
            cheques.ticked = {g};
            const Outcome<int> refused = PrintCheques(s(), cheques, yes);
            EXPECT_TRUE(refused.refused()) << "seed " << kVoucherFilesSeed << " cheque of " << str(g.amount);
            EXPECT_EQ(printedRows(), expectedPrinted()) << "seed " << kVoucherFilesSeed << " " << str(date);
            break;
        }

        // Advices of every bank's lines still to print, a random choice ticked.
        std::vector<ChequeLine> advised;
        for (const ChequeLine& g : checkList(day, "", false))
            if (!g.debit.isNegative() && r.chance(60)) advised.push_back(g);
        // Starts from the last cheque request and keeps its exchange and date; route, bank, ticked
        // lines and payee boxes are replaced.
        ChequePrintRequest advices = cheques;
        advices.route = ChequeRoute::Neft;
        advices.bankCode = "";
        // The quote marks and the semicolon must arrive in the report as typed. They would break a
        // statement put together by joining texts.
        advices.remitterAcNo = "5010'0012345";
        advices.cashDeposited = "NIL; paid by O'Brien";
        advices.ticked = advised;
        advices.payee = {r.chance(50), r.chance(50), r.chance(50)};  // the advice carries the client's own name
        // Sends the advices to the report callback of the dialogs, which gathers the rows as they
        // would be shown.
        advices.windowsPrint = true;
        QStringList shownAdvices;
        const ChequePrintDialogs window{[] { return true; },
                                        [&](const report::Report& rep) {
                                            const report::ReportTable& t = rep.table;
                                            for (int i = 0; i < t.rowCount(); ++i) {
                                                QStringList cells;
                                                for (const char* col : {"CODE", "NAME", "WORD", "AMT", "IFSC",
                                                                        "ACNUMBER", "ACNAME", "ACNO", "DEP"})
                                                    cells << t.row(i).at(t.columnIndex(col)).toString();
                                                shownAdvices << cells.join('|');
                                            }
                                        },
                                        [](const QString&) {}};
        const Outcome<int> adviceMarks = PrintCheques(s(), advices, window);
        ASSERT_FALSE(adviceMarks.refused()) << "seed " << kVoucherFilesSeed << ": " << str(adviceMarks.refusal().text);
        EXPECT_EQ(adviceMarks.value(), static_cast<int>(advised.size()));
        QStringList want, got;
        for (const ChequeLine& g : advised) {
            const Client& k = client(g.clientCode);
            PaymentLine& l = lineOfRow(g.rowId);
            l.printed = true;
            want << QStringList({k.code, day.toString("yyyy-MM-dd"), k.name, indianWords(listText(l.amount)),
                                 "***" + listText(l.amount) + "***", shown(k.ifsc), shown(k.acNo), shown(k.bank),
                                 k.branch.value_or("")})
                        .join('|');
        }
        for (const Row& row :
             c.db().rows("SELECT CODE, DT, NAME, WORD, AMT, IFSC, ACNUMBER, ACNAME, BRANCH FROM " + c.table("NEFT")))
            got << QStringList({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                                row.text(6), row.text(7), row.text(8)})
                       .join('|');
        want.sort();
        got.sort();
        EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << "seed " << kVoucherFilesSeed << " advices of " << str(date);
        // The report window shows every advice with the window's two texts.
        QStringList wantShown;
        // Drops the date and the branch, which the shown rows do not include, and adds the two
        // texts. The expected rows are already sorted and share one date, so leaving it out does
        // not disturb their order.
        for (const QString& w : want) {
            const QStringList f = w.split('|');
            wantShown << QStringList({f[0], f[2], f[3], f[4], f[5], f[6], f[7], advices.remitterAcNo, advices.cashDeposited})
                             .join('|');
        }
        shownAdvices.sort();
        EXPECT_EQ(str(shownAdvices.join('\n')), str(wantShown.join('\n'))) << "seed " << kVoucherFilesSeed << " advices shown";
        EXPECT_EQ(printedRows(), expectedPrinted()) << "seed " << kVoucherFilesSeed << " " << str(date);
        // Printed lines first, then the ones still to print, each part in list order. The export
        // below must keep exactly this order.
        std::vector<ChequeLine> exported = checkList(day, "", true);
        // The file takes lines printed or not, amounts below zero too.
        for (const ChequeLine& g : checkList(day, "", false)) exported.push_back(g);

        // The upload file of the printed lines whose client has an account number and IFSC, in list order.
        std::vector<ChequeLine> payable;
        QByteArray file;
        for (const ChequeLine& g : exported) {
            const Client& k = client(g.clientCode);
            // An account number of nothing but blanks counts as none. The third client is left out
            // for want of an account number, the fourth for want of an IFSC.
            if (!k.acNo || k.acNo->trimmed().isEmpty() || !k.ifsc) continue;
            payable.push_back(g);
            const long long p = lineOfRow(g.rowId).amount;
            // 28 fields, of which those not set stay empty, so each line has 27 commas. The amount
            // is written with a digit before the point, unlike in the list.
            QStringList f(28);
            f[0] = "N";
            f[2] = k.acNo->trimmed();
            f[3] = paiseText(p);
            f[4] = k.name;
            f[13] = k.code;
            f[22] = day.toString("dd/MM/yyyy");
            f[24] = k.ifsc->trimmed();
            f[25] = k.bank.value_or("").trimmed();
            f[26] = k.address.value_or("").trimmed();
            f[27] = k.email.value_or("").trimmed();
            file += f.join(',').toLatin1() + "\r\n";
        }
        const QString name = programFile("QX71" + day.toString("ddMM") + ".001");
        // Removed beforehand so that the bytes read back can only come from this export.
        QFile::remove(name);
        // With nothing to pay there is no file to compare, and the next day follows.
        if (payable.empty()) continue;
        const Outcome<QString> written = ExportNeftFile(s(), date, payable);
        ASSERT_FALSE(written.refused()) << "seed " << kVoucherFilesSeed << ": " << str(written.refusal().text);
        EXPECT_EQ(str(written.value()), str(name));
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll().toStdString(), file.toStdString()) << "seed " << kVoucherFilesSeed << " upload file of " << str(date);
        EXPECT_EQ(printedRows(), expectedPrinted()) << "the file marks nothing";
    }
}

TEST_F(GeneratedPayments, MissingChequesAndTheDetailListHoldEveryLiveLine) {
    enterVouchers();
    // Missing Cheque: every live line of the exchange whose cheque lies in the range, compared as numbers.
    for (int k = 0; k < 6; ++k) {
        const int from = r.pick(1, 300);
        // The first round asks for a single number, from and to alike. 300 is the highest cheque
        // number the entries draw.
        const int to = k == 0 ? from : std::min(300, from + r.pick(0, 120));
        QStringList want, got;
        for (const PaymentLine& l : lines) {
            // Receipts count as well as payments, and waiting lines as well as released ones;
            // cancelled lines and transfers do not.
            if (l.cancelled || l.cheque.isEmpty() || l.cheque.toInt() < from || l.cheque.toInt() > to) continue;
            // Two decimals with a digit before the point, 0.00 for an empty side.
            want << QStringList({l.date.toString("dd-MM-yyyy"), l.client, l.narration, l.cheque,
                                 paiseText(l.type == "BPV" ? l.amount : 0), paiseText(l.type == "BRV" ? l.amount : 0)})
                        .join('|');
        }
        const Outcome<std::vector<ChequeVoucherLine>> listed =
            ChequeVoucherLines(s(), "MCX", QString::number(from), QString::number(to));
        ASSERT_FALSE(listed.refused()) << str(listed.refusal().text);
        for (const ChequeVoucherLine& g : listed.value())
            got << QStringList({g.date, g.clientCode, g.narration, g.chequeNo, g.debit, g.credit}).join('|');
        want.sort();
        got.sort();
        EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << "seed " << kVoucherFilesSeed << " cheques " << from << " to " << to;
    }

    // The detail list: the posted, live lines of the range, both days included.
    const struct {
        QDate from, to;
        const char* exchange;
    } ranges[] = {{QDate(2024, 4, 5), QDate(2024, 5, 31), "MCX"},
                  {QDate(2024, 5, 31), QDate(2024, 6, 1), "All"},
                  {QDate(2024, 4, 6), QDate(2024, 5, 30), "All"},
                  {QDate(2024, 4, 1), QDate(2024, 6, 30), "NCDEX"}};
    for (const auto& range : ranges) {
        QStringList want, got;
        for (const PaymentLine& l : lines) {
            // Waiting lines are left out here, unlike in the cheque range above.
            if (l.cancelled || l.vouNo == "UnPosted" || l.date < range.from || l.date > range.to ||
                QString(range.exchange) == "NCDEX")
                continue;
            const bool payment = l.type == "BPV";
            want << QStringList({range.from.toString("yyyy-MM-dd"), range.to.toString("yyyy-MM-dd"), range.exchange,
                                 "MCX", l.date.toString("yyyy-MM-dd"), l.vouNo, l.client, client(l.client).name.left(35),
                                 l.narration, payment ? paiseText(l.amount) : "", payment ? "" : paiseText(l.amount),
                                 l.cheque})
                        .join('|');
        }
        const report::Report rep = VouDetailRP(s(), range.from, range.to, range.exchange);
        const report::ReportTable& t = rep.table;
        const auto cell = [&](int row, const char* column) { return t.row(row).at(t.columnIndex(column)); };
        // An empty side stays empty and must not turn into 0.00; a filled one is brought to two
        // decimals before it is compared.
        const auto money = [](const QVariant& v) {
            return v.isNull() || v.toString().isEmpty() ? QString() : Decimal::fromText(v.toString()).toText(2);
        };
        for (int i = 0; i < t.rowCount(); ++i)
            got << QStringList({cell(i, "FDATE").toDate().toString("yyyy-MM-dd"),
                                cell(i, "TDATE").toDate().toString("yyyy-MM-dd"), cell(i, "EXCHANGE1").toString(),
                                cell(i, "EXCHANGE").toString(), cell(i, "VOUDATE").toDate().toString("yyyy-MM-dd"),
                                cell(i, "VOUNO").toString(), cell(i, "CLIENTCODE").toString(),
                                cell(i, "PAR_NAME").toString(), cell(i, "NARR").toString(), money(cell(i, "DEBIT")),
                                money(cell(i, "CREDIT")),
                                cell(i, "CHQNO").isNull() ? QString() : QString::number(cell(i, "CHQNO").toLongLong())})
                       .join('|');
        want.sort();
        got.sort();
        EXPECT_EQ(str(got.join('\n')), str(want.join('\n')))
            << "seed " << kVoucherFilesSeed << " detail list " << str(range.from.toString("dd-MM-yyyy")) << " to "
            << str(range.to.toString("dd-MM-yyyy")) << " " << range.exchange;
    }
}

// The waiting-voucher list file: one fixed-width line per waiting, live line, each field cut and padded to its
// columns.
TEST_F(GeneratedPayments, TheUnreleasedListFileLaysOutEveryWaitingLine) {
    enterVouchers();
    // Cuts first and pads afterwards, so the result has exactly the given width and the columns
    // after it stay in place.
    const auto left = [](const QString& v, int width) { return v.left(width).leftJustified(width); };
    // A plain number: no fixed decimals, 0 for none.
    const auto plain = [](long long p) {
        // Zeros are removed from the end as far as the point, and then the point: 12.50 becomes
        // 12.5, 10.00 becomes 10 and 0.00 becomes 0. The point stops the loop, so the zero of the
        // 10 is kept.
        QString t = paiseText(p);
        while (t.endsWith('0')) t.chop(1);
        if (t.endsWith('.')) t.chop(1);
        return t;
    };
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Each case states the filter twice, once as the program takes it and once as the plain values
    // the expected lines are chosen by; change both together.
    const struct {
        ReleaseFilter filter;
        QDate date;          // none: every date
        QString client;      // every line of the vouchers in which the client has a live line
    } cases[] = {
        {{}, {}, {}},
        {{.exchange = "MCX", .voucherDate = "31-05-2024"}, QDate(2024, 5, 31), {}},
        {{.client = "C02"}, {}, "C02"},
        {{.exchange = "NCDEX"}, {}, {}},
    };
    for (const auto& k : cases) {
        // Filtering by client picks whole vouchers: if C02 has one live line in a voucher of four,
        // all four are expected. The set is not consulted when no client is asked for.
        std::set<long long> ofClient;
        for (const PaymentLine& l : lines)
            if (!l.cancelled && l.client == k.client) ofClient.insert(l.controlNo);
        QStringList want;
        for (const PaymentLine& l : lines) {
            if (l.cancelled || l.vouNo != "UnPosted" || (k.date.isValid() && l.date != k.date) ||
                (!k.client.isEmpty() && !ofClient.count(l.controlNo)) || k.filter.exchange == "NCDEX")
                continue;
            const bool payment = l.type == "BPV";
            // The widths add up to 242 characters a line. A line without a cheque shows 0 in that
            // column, and the last two columns are blank for a waiting voucher.
            want << " " + left(l.type, 14) + " " +
                        left(QString("%1-%2-%3")
                                 .arg(l.date.day(), 2, 10, QChar('0'))
                                 .arg(months[l.date.month() - 1])
                                 .arg(l.date.year()),
                             17) +
                        left(l.client, 20) + left(client(l.client).name, 41) + left(l.narration, 51) +
                        left(l.cheque.isEmpty() ? "0" : l.cheque, 16) + plain(payment ? l.amount : 0).rightJustified(15) +
                        " " + plain(payment ? 0 : l.amount).rightJustified(15) + " " + left("CLERK1", 16) +
                        left("", 18) + left("", 15);
        }
        const Outcome<QByteArray> file = UnreleasedVoucherList(s(), k.filter);
        ASSERT_FALSE(file.refused()) << str(file.refusal().text);
        QStringList got = QString::fromLatin1(file.value()).split("\r\n");
        // Even an empty list has three heading lines, the end line and the empty piece after the
        // last line break; the steps below take these off one by one.
        ASSERT_GE(got.size(), 5);
        EXPECT_EQ(got.takeLast(), "");
        EXPECT_EQ(got.takeLast(), QString(105, ' ') + "**** End ****" + QString(9, ' '));
        got = got.mid(3);
        want.sort();
        got.sort();
        EXPECT_EQ(str(got.join('\n')), str(want.join('\n')))
            << "seed " << kVoucherFilesSeed << " exchange " << str(k.filter.exchange) << " date " << str(k.filter.voucherDate)
            << " client " << str(k.client);

        // The window's list holds the same lines, voucher by voucher.
        const Outcome<std::vector<UnreleasedLine>> listed = UnreleasedLines(s(), k.filter);
        ASSERT_FALSE(listed.refused());
        EXPECT_EQ(listed.value().size(), static_cast<size_t>(want.size()));
        // The comparison above is sorted and so says nothing about order; this checks that the
        // window's lines come grouped by control number.
        for (size_t i = 1; i < listed.value().size(); ++i)
            EXPECT_LE(listed.value()[i - 1].controlNo, listed.value()[i].controlNo) << "ordered by voucher";
    }
}

// Voucher Printing: the day's vouchers with their sums, the lines of each, the printed vouchers and the letter.
TEST_F(GeneratedPayments, VoucherPrintingListsShowsAndPrintsEveryVoucherOfTheDay) {
    enterVouchers();
    const QString company = c.db().scalarText("SELECT COMPANY FROM " + c.table("PARA") + " WHERE EXCHANGE = 'MCX' LIMIT 1");
    const auto dateOf = [](const QVariant& v) { return v.toDate().toString("yyyy-MM-dd"); };
    // Here an empty side counts as 0.00, unlike in the detail list.
    const auto money = [](const QVariant& v) {
        return v.isNull() || v.toString().isEmpty() ? QString("0.00") : Decimal::fromText(v.toString()).toText(2);
    };
    for (const QDate& day : {QDate(2024, 4, 5), QDate(2024, 5, 31), QDate(2024, 6, 1)}) {
        const std::string at = "seed " + std::to_string(kVoucherFilesSeed) + " " + str(day.toString("dd-MM-yyyy"));
        // Live lines only (a cancelled voucher is not printed); every waiting voucher of a type is one row.
        std::map<std::pair<QString, QString>, std::pair<long long, long long>> sums;
        for (const PaymentLine& l : lines) {
            if (l.cancelled || l.date != day) continue;
            // Keyed by type and number. Waiting vouchers all have the number UnPosted, so those of
            // one type fall together: two waiting payments of 100 and 250 rupees make one row of
            // 350.00.
            auto& sum = sums[{l.type, l.vouNo}];
            (l.type == "BPV" ? sum.first : sum.second) += l.amount;
        }
        // The type is matched against the start of the voucher number, not the type column, so
        // asking for BPV leaves out the waiting payments, whose number is UnPosted.
        for (const QString& typeCode : {QString(), QString("BPV"), QString("BRV")}) {
            QStringList want, got;
            for (const auto& [key, sum] : sums)
                if (typeCode.isEmpty() || key.second.startsWith(typeCode))
                    want << QStringList({key.first, key.second, paiseText(sum.first), paiseText(sum.second)}).join('|');
            for (const VoucherListRow& row : VoucherList(s(), day, "MCX", typeCode, ""))
                got << QStringList({row.type, row.voucherNo, row.debit, row.credit}).join('|');
            want.sort();
            got.sort();
            EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << at << " voucher list of type '" << str(typeCode) << "'";
        }
        EXPECT_TRUE(VoucherList(s(), day, "MCX", "", "X").empty()) << at;
        EXPECT_TRUE(VoucherList(s(), day, "NCDEX", "", "").empty()) << at;

        // Each voucher's lines in the order entered; the waiting ones of every type together.
        std::set<QString> numbers;
        // Payments and receipts that wait share one number, so it appears once here and its
        // details cover both types.
        for (const auto& [key, sum] : sums) numbers.insert(key.second);
        for (const QString& number : numbers) {
            QStringList want, got;
            for (const PaymentLine& l : lines)
                if (!l.cancelled && l.date == day && l.vouNo == number)
                    want << QStringList({l.bank, l.narration.left(35), l.cheque,
                                         paiseText(l.type == "BPV" ? l.amount : 0),
                                         paiseText(l.type == "BPV" ? 0 : l.amount)})
                                .join('|');
            for (const VoucherDetailRow& row : VoucherDetail(s(), day, "MCX", number))
                got << QStringList({row.bankCash, row.details, row.chequeNo, row.debit, row.credit}).join('|');
            // Compared without sorting, so the order of entry is part of the check. The narration
            // is cut to 35 characters, which shortens the longest one.
            EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << at << " lines of " << str(number);
        }

        // The print of a few picked vouchers, or of all when none is picked.
        QStringList picked;
        for (const QString& number : numbers)
            if (r.chance(40)) picked << number;
        for (const QStringList& pick : {picked, QStringList()}) {
            QStringList want, got;
            for (const PaymentLine& l : lines) {
                // An empty choice means all vouchers. The drawn choice can be empty too, in which
                // case both rounds expect the full day.
                if (l.cancelled || l.date != day || (!pick.isEmpty() && !pick.contains(l.vouNo))) continue;
                const bool payment = l.type == "BPV";
                want << QStringList({"MCX", l.type, day.toString("yyyy-MM-dd"), l.vouNo, l.narration, l.cheque,
                                     paiseText(payment ? l.amount : 0), paiseText(payment ? 0 : l.amount),
                                     client(l.client).name + "(" + l.client + ")",
                                     l.bank == "BANK01" ? "HDFC BANK" : "CITY BANK", company})
                            .join('|');
            }
            const report::Report rep = VouReport(s(), {day, "MCX", pick, ""}, 12, 30);
            const report::ReportTable& t = rep.table;
            const auto cell = [&](int row, const char* column) { return t.row(row).at(t.columnIndex(column)); };
            for (int i = 0; i < t.rowCount(); ++i)
                got << QStringList({cell(i, "EXCHANGE").toString(), cell(i, "VOUTYPE").toString(),
                                    dateOf(cell(i, "VOUDATE")), cell(i, "VOUNO").toString(), cell(i, "NARR").toString(),
                                    cell(i, "CHQNO").isNull() ? QString()
                                                              : QString::number(cell(i, "CHQNO").toLongLong()),
                                    money(cell(i, "DEBIT")), money(cell(i, "CREDIT")), cell(i, "NAME").toString(),
                                    cell(i, "BANKNAME").toString(), cell(i, "COMPANY").toString()})
                           .join('|');
            want.sort();
            got.sort();
            EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << at << " print of " << str(pick.join(','));
        }

        // The letter to the bank of each released payment.
        for (const QString& number : numbers) {
            // UnPosted does not begin with BPV, so waiting vouchers and receipts have no letter
            // checked.
            if (!number.startsWith("BPV")) continue;
            QStringList want, got;
            for (const PaymentLine& l : lines) {
                if (l.cancelled || l.date != day || l.vouNo != number) continue;
                const Client& k = client(l.client);
                const bool first = l.bank == "BANK01";
                // The client's account number is expected as stored, blanks included, and an empty
                // text where there is none. The fields null for BANK02 must come out empty as
                // well.
                want << QStringList({l.client, k.name, k.acNo.value_or(""), paiseText(l.amount),
                                     first ? "HDFC BANK" : "CITY BANK", first ? "FORT" : "", first ? "MUMBAI" : "", "",
                                     first ? "THE MANAGER" : "", first ? "50100012345" : ""})
                            .join('|');
            }
            const report::Report letter = VoucherLetter(s(), day, "MCX", number);
            const report::ReportTable& t = letter.table;
            const auto cell = [&](int row, const char* column) { return t.row(row).at(t.columnIndex(column)).toString(); };
            for (int i = 0; i < t.rowCount(); ++i)
                got << QStringList({cell(i, "CLIENTCODE"), cell(i, "CLIENTNAME"), cell(i, "ACCOUNT"),
                                    Decimal::fromText(cell(i, "DEBIT")).toText(2), cell(i, "BANKNAME"),
                                    cell(i, "PAR_ADD1"), cell(i, "PAR_ADD2"), cell(i, "PAR_ADD3"), cell(i, "KEYPERSON"),
                                    cell(i, "BANK_ACCOUNTNO")})
                           .join('|');
            want.sort();
            got.sort();
            EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << at << " letter of " << str(number);
        }
    }
}

// The earlier release window: every waiting line of a day and type at once, a number per bank line and one for the
// day's journal lines, the ledger rows written by the window's own rules.
TEST_F(GeneratedPayments, TheDayReleasePostsEveryWaitingLineOfTheDayAndType) {
    enterVouchers();
    const QDate days[] = {QDate(2024, 4, 5), QDate(2024, 5, 31), QDate(2024, 6, 1)};
    // Journals of the same days come in through the import, two files so that two control numbers share a day.
    struct Journal {
        QString code;
        long long debit, credit;
        QDate date;
        long long controlNo;
    };
    std::vector<Journal> journals;
    QTemporaryDir dir;
    for (int f = 0; f < 2; ++f) {
        QByteArray file = "Code,Debit,Credit,Narration,Date\n";
        std::vector<Journal> made;
        for (const QDate& day : days) {
            long long net = 0;
            for (int i = r.pick(1, 4); i > 0; --i) {
                // A line has one side at most. The credit is also drawn when the debit was drawn
                // as 0, so a line of zeros can still come up.
                Journal j{r.among(clients).code, r.chance(50) ? randomPaise(r) : 0, 0, day, 0};
                if (j.debit == 0) j.credit = randomPaise(r);
                net += j.debit - j.credit;
                made.push_back(j);
            }
            // BANK02 takes the difference, so each file balances for each day, and each day has at
            // least two journal lines in each file.
            made.push_back({"BANK02", net < 0 ? -net : 0, net > 0 ? net : 0, day, 0});
        }
        for (const Journal& j : made)
            file += (j.code + "," + paiseText(j.debit) + "," + paiseText(j.credit) + ",Journal," +
                     j.date.toString("dd-MM-yyyy") + "\n")
                        .toLatin1();
        const QString path = dir.filePath(QString("jv%1.csv").arg(f));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        VoucherImportGrid grid = closimport(s(), path).value();
        const Outcome<long long> posted = postimport(s(), grid, "MCX", QDate(2024, 7, 1));
        ASSERT_FALSE(posted.refused()) << str(posted.refusal().text);
        // Control number and copy are joined by the comma, so each line is stored after its number
        // is set. The second file's lines follow the first's, the order in which the day list must
        // show them.
        for (Journal& j : made) j.controlNo = posted.value(), journals.push_back(j);
    }

    std::map<std::pair<QString, QDate>, std::set<QString>> numbered;  // numbers drawn already, by type and date
    // The lines of a released voucher share a number and the set keeps it once, so its size is the
    // count of numbers the day has used: after BPV1 and BPV2 the next is BPV3.
    for (const PaymentLine& l : lines)
        if (l.vouNo != "UnPosted") numbered[{l.type, l.date}].insert(l.vouNo);
    const auto entryDate = [&](long long rowId) {
        // Read back from the voucher row because the entry form states no entry date; the ledger
        // row must carry the same one.
        return c.db().scalarText("SELECT ENTRYDATE::date FROM " + c.table("VOUFILE") + " WHERE ROW_ID = $1::numeric",
                                 {rowId});
    };
    // concat_ws skips nulls, so a missing cheque number is written as "-" to keep the later fields
    // in their places. The check that SETTNO is null has a place of its own for the same reason.
    const QString columns =
        "concat_ws('|', PARTY_CD, WDATE, BILLNO, SBILLNO, COALESCE(CHQNO::text, '-'), TRN_TYPE, TRN_FLAG, NARR,"
        " to_char(DEBIT, 'FM999999999999990.00'), to_char(CREDIT, 'FM999999999999990.00'), VALUE_DATE, POSTED,"
        " USERID, CONTROLNO, EXCHANGE, SETTNO IS NULL, QTY = 0 AND RATE = 0 AND MKT_RATE = 0 AND BROK = 0 AND"
        " STAX = 0 AND TRNSLNO = 0)";
    for (const QDate& day : days) {
        for (const QString& type : {QString("BPV"), QString("BRV"), QString("JV")}) {
            const std::string at = "seed " + std::to_string(kVoucherFilesSeed) + " " + str(day.toString("dd-MM-yyyy")) + " " + str(type);
            // The listed lines: the day's waiting, live lines of the type, in the order entered.
            QStringList want, got;
            // Pointers into the test's lines, so the numbers given out below are written back to
            // them and the closing check can use them.
            std::vector<PaymentLine*> waiting;
            for (PaymentLine& l : lines)
                if (l.type == type && l.date == day && !l.cancelled && l.vouNo == "UnPosted") waiting.push_back(&l);
            std::sort(waiting.begin(), waiting.end(),
                      [](const PaymentLine* a, const PaymentLine* b) { return a->rowId < b->rowId; });
            for (const PaymentLine* l : waiting)
                want << QStringList({l->type, l->client, l->narration, l->cheque,
                                     l->type == "BPV" ? paiseText(l->amount) : "",
                                     l->type == "BPV" ? "" : paiseText(l->amount)})
                            .join('|');
            for (const Journal& j : journals)
                if (type == "JV" && j.date == day)
                    want << QStringList({"JV", j.code, "Journal", "0", paiseText(j.debit), paiseText(j.credit)}).join('|');
            const auto amount = [](const QString& t) { return t.isEmpty() ? t : Decimal::fromText(t).toText(2); };
            for (const DayVoucherLine& g : DayVoucherLines(s(), "MCX", day, false, type))
                got << QStringList({g.type, g.client, g.narration, g.chequeNo, amount(g.debit), amount(g.credit)})
                           .join('|');
            // Not sorted on either side: the list must follow the order of entry, for the journals
            // across both control numbers.
            EXPECT_EQ(str(got.join('\n')), str(want.join('\n'))) << at << " listed";

            const Outcome<QStringList> released = ReleaseDayVouchers(s(), "MCX", day, type);
            // With nothing waiting, a release must be refused rather than return an empty list of
            // numbers. Journals are left out of this test because every day has some.
            if (type != "JV" && waiting.empty()) {
                EXPECT_TRUE(released.refused()) << at;
                continue;
            }
            ASSERT_FALSE(released.refused()) << at << ": " << str(released.refusal().text);
            // A number per bank line, running on from those the day's vouchers took; one for the day's journals.
            QStringList numbers;
            std::multiset<QString> rows;
            int n = static_cast<int>(numbered[{type, day}].size());
            // One number covers the day's journal lines of both files, while each row keeps its
            // own control number. The cheque number is expected null here, where the release by
            // voucher in the journal test writes 0.
            if (type == "JV") {
                const QString number = "JV" + QString::number(++n) + "-" + day.toString("ddMM");
                numbers << number;
                for (const Journal& j : journals)
                    if (j.date == day)
                        rows.insert(QStringList({j.code, day.toString("yyyy-MM-dd"), number, number, "-", "V", "V",
                                                 "Journal", paiseText(j.debit), paiseText(j.credit), "2024-07-01", "Y",
                                                 "CLERK1", QString::number(j.controlNo), "MCX", "t", "t"})
                                        .join('|'));
            } else {
                // Each line gets its own number, even where several were entered in one voucher;
                // the release by control number gives them a single one.
                for (PaymentLine* l : waiting) {
                    const QString number = type + QString::number(++n) + "-" + day.toString("ddMM");
                    numbers << number;
                    l->vouNo = number;
                    const bool payment = type == "BPV";
                    const QString a = paiseText(l->amount), zero = paiseText(0);
                    const QString entered = entryDate(l->rowId);
                    const QString cheque = l->cheque.isEmpty() ? "-" : l->cheque;
                    // The client's side: a payment debits the client, a receipt credits him, and
                    // the narration is the one entered.
                    rows.insert(QStringList({l->client, day.toString("yyyy-MM-dd"), number, number, cheque, "V", "V",
                                             l->narration, payment ? a : zero, payment ? zero : a, entered, "Y",
                                             "CLERK1", QString::number(l->controlNo), "MCX", "t", "t"})
                                    .join('|'));
                    // The bank's side mirrors the amount to the other column, so the pair
                    // balances, and its narration is the client code. A payment of 500.00 to C02
                    // debits C02 and credits the bank.
                    rows.insert(QStringList({l->bank, day.toString("yyyy-MM-dd"), number, number, cheque, "V", "V",
                                             l->client, payment ? zero : a, payment ? a : zero, entered, "Y", "CLERK1",
                                             QString::number(l->controlNo), "MCX", "t", "t"})
                                    .join('|'));
                }
            }
            EXPECT_EQ(str(released.value().join(',')), str(numbers.join(','))) << at;
            std::multiset<QString> posted;
            // Picks the rows by the numbers just expected, so entries of earlier releases stay
            // out. The numbers hold no comma or brace and can be joined straight into an array
            // text.
            for (const Row& row : c.db().rows("SELECT " + columns + " FROM " + c.table("PARTYTRN") +
                                              " WHERE BILLNO = ANY($1::text[])",
                                              {QVariant("{" + numbers.join(',') + "}")}))
                posted.insert(row.text(0));
            // Both multisets are sorted, so joining them gives the same text for the same rows,
            // repeats included, in whatever order the database returns them.
            EXPECT_EQ(QStringList(posted.begin(), posted.end()).join('\n').toStdString(),
                      QStringList(rows.begin(), rows.end()).join('\n').toStdString())
                << at << " ledger rows";
        }
    }
    // Every line of the three days now carries its number.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("VOUFILE") +
                            " WHERE VOUNO = 'UnPosted' AND COALESCE(STATUS, '') <> 'Cancel'")
                  .toInt(),
              0);
    // Goes by row id, so two lines that got each other's number would be found, which the count
    // above would not show.
    for (const PaymentLine& l : lines) {
        if (l.cancelled) continue;
        EXPECT_EQ(str(c.db().scalarText("SELECT VOUNO FROM " + c.table("VOUFILE") + " WHERE ROW_ID = $1::numeric",
                                        {l.rowId})),
                  str(l.vouNo))
            << "row " << l.rowId;
    }
}

// The cheque books: every leaf of each bank's book, the leaves the saved payments took carrying their payee,
// narration, amount and date; a number another bank's book also has stays that book's.
TEST_F(GeneratedPayments, TheChequeBooksHoldEveryLeafThePaymentsTook) {
    // The books overlap from 100 to 150, so a cheque number there has a leaf in both, and the bank
    // of the payment must decide which leaf is filled.
    const struct {
        const char* bank;
        const char* name;
        int first, last;
    } books[] = {{"BANK01", "HDFC BANK", 1, 150}, {"BANK02", "CITY BANK", 100, 300}};
    for (const auto& b : books) {
        const Outcome<long long> made =
            RegisterChequeBook(s(), {b.name, b.bank, QString::number(b.first), QString::number(b.last)});
        ASSERT_FALSE(made.refused()) << str(made.refusal().text);
        // Both ends belong to the book: 1 to 150 makes 150 leaves, 100 to 300 makes 201.
        EXPECT_EQ(made.value(), b.last - b.first + 1);
    }
    // One number in common, 150, is enough to refuse the whole range, although 151 to 160 are new
    // to this bank.
    const Outcome<long long> overlap = RegisterChequeBook(s(), {"HDFC BANK", "BANK01", "150", "160"});
    ASSERT_TRUE(overlap.refused());
    EXPECT_EQ(str(overlap.refusal().text), "Invalid Cheque Nos.");
    // The books must be there first, since saving a payment is what fills its leaf.
    enterVouchers();

    for (const auto& b : books) {
        // A payment's cheque takes its bank's leaf of that number; receipts and other banks' payments take none.
        std::map<int, const PaymentLine*> paid;
        // Cancelled payments are not left out: their cheque still holds its leaf. Cheque numbers
        // are unique in the entries, so no leaf is claimed twice.
        for (const PaymentLine& l : lines)
            if (l.type == "BPV" && l.bank == b.bank && !l.cheque.isEmpty()) paid[l.cheque.toInt()] = &l;
        // An unused leaf is listed with its number and four empty fields, "7||||".
        const auto leaf = [&](int n) {
            const auto found = paid.find(n);
            if (found == paid.end()) return QString::number(n) + "||||";
            const PaymentLine& l = *found->second;
            return QStringList({QString::number(n), client(l.client).name, l.narration, paiseText(l.amount),
                                l.date.toString("dd-MM-yyyy")})
                .join('|');
        };
        const auto shown = [&](const ChequeLeafFilter& filter) {
            QStringList out;
            const Outcome<std::vector<ChequeLeaf>> got = ChequeLeaves(s(), filter);
            EXPECT_FALSE(got.refused());
            if (got.refused()) return out;
            for (const ChequeLeaf& g : got.value())
                out << QStringList({g.chequeNo, g.name, g.detail, g.amount, g.issueDate}).join('|');
            return out;
        };
        // Every number of the book is expected in rising order, used or not. A BANK02 payment with
        // a cheque below 100 has no leaf in that book and is not looked for.
        QStringList want;
        for (int n = b.first; n <= b.last; ++n) want << leaf(n);
        EXPECT_EQ(str(shown({b.bank, {}, {}}).join('\n')), str(want.join('\n'))) << "seed " << kVoucherFilesSeed << " " << b.bank;

        for (const QDate& day : {QDate(2024, 4, 5), QDate(2024, 5, 31)}) {
            // The map runs by rising number, so no sorting is needed. Numbers outside the book are
            // skipped because they have no leaf to show.
            QStringList issued;
            for (const auto& [n, l] : paid)
                if (l->date == day && n >= b.first && n <= b.last) issued << leaf(n);
            EXPECT_EQ(str(shown({b.bank, day, {}}).join('\n')), str(issued.join('\n')))
                << "seed " << kVoucherFilesSeed << " " << b.bank << " issued on " << str(day.toString("dd-MM-yyyy"));
        }
        // 120 lies in both books, so the answer must be the one leaf of the bank asked for.
        EXPECT_EQ(str(shown({b.bank, {}, "120"}).join('\n')), str(leaf(120))) << b.bank;
    }
}

}  // namespace
}  // namespace tarvex
