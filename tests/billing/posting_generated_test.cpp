// The margin postings and the transaction tax on generated days: every ledger row and every tax file row checked
// against the rules worked out here again, in exact decimals, from the day's margins and trades.
#include "billing/margin_posting.h"
#include "billing/stt_posting.h"

#include "platform/db.h"
#include "support/row_lists.h"
#include "support/seeded_random.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <optional>

namespace tarvex {
namespace {

using test::expectSameRows;
using test::insertRow;
using test::TestCompany;

// Friday gets no generated rows, so a run that reverses Friday has nothing to take back. Monday's
// rows are the ones reversed on Tuesday.
const QDate kFriday{2024, 3, 1}, kMonday{2024, 3, 4}, kTuesday{2024, 3, 5};
constexpr const char* kControl = "MGNCTL";
constexpr const char* kBank = "CLGBANK";

Decimal dec(const QString& text) { return Decimal::fromText(text); }
Decimal dec(long long value) { return Decimal::fromInteger(value); }
QString dmy(const QDate& d) { return d.toString("dd-MM-yyyy"); }
QString money(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero).toText(2); }
// A missing amount reads "-" and a zero reads "0.00", so the comparison keeps NULL and 0 apart.
QString amount(const std::optional<Decimal>& d) { return d ? d->toText(2) : QString("-"); }

using Random = test::SeededRandom;

// Paise up to `rupees`, now and then a whole rupee.
Decimal amountUpTo(Random& r, int rupees) {
    if (r.chance(15)) return dec(r.pick(0, rupees));
    // The draw is in paise, so 12345 becomes 123.45; a whole number times 0.01 always fits two
    // decimals and the truncation drops nothing.
    return Decimal::multiply(dec(r.pick(0, rupees * 100)), dec("0.01"), 2, RoundingMode::Truncate);
}

// The financial year has to enclose the days used, the last posting on 6 March 2024 included. Both
// accounts get master rows before any run names them.
void prepare(TestCompany& c) {
    c.session().LoginUserId = "admin";
    c.db().exec("UPDATE " + c.table("PARA") +
                    " SET FINYRFROM = '2023-04-01', FINYRTO = '2024-03-31',"
                    " CODLYMARGINCONTROL = $1::text",
                {QString(kControl)});
    for (const char* code : {kControl, kBank}) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
}

// One ledger row as the comparisons read it; the control number as its rank among the numbers of the rows read.
struct Line {
    // The designated initialisers in this file must follow the order of these fields, texts first,
    // then dates, then amounts, so a field that is moved here has to be moved there too.
    QString party{}, narr{}, billNo{}, scripCd{}, type{}, exchange{}, etaxClient{};
    QDate wdate{}, trDate{}, valueDate{};
    std::optional<Decimal> debit{}, credit{};
    long long control = 0;  // 0: none

    // Joins all fields into one string, so a difference in any one of them makes the row differ. A
    // control number of 0 and an empty tax client both read "-".
    QString text() const {
        return QStringList{party,
                           wdate.toString(Qt::ISODate),
                           trDate.toString(Qt::ISODate),
                           valueDate.toString(Qt::ISODate),
                           amount(debit),
                           amount(credit),
                           narr,
                           billNo,
                           scripCd,
                           type,
                           exchange,
                           etaxClient.isEmpty() ? "-" : etaxClient,
                           control ? QString::number(control) : "-"}
            .join('|');
    }
};

// Control numbers are turned into ranks among the rows of this bill number, because the window
// function runs after the WHERE: 101, 101, 105 become 1, 1, 2. Rows without a number get none, and
// as nulls sort last they do not shift the others.
QStringList storedLines(TestCompany& c, const QString& billNo) {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT PARTY_CD, WDATE, TR_DATE, VALUE_DATE, DEBIT, CREDIT, NARR, BILLNO, SCRIPCD, TRN_TYPE, EXCHANGE,"
             " ETAX_CLIENT, CASE WHEN CONTROLNO IS NOT NULL THEN dense_rank() OVER (ORDER BY CONTROLNO) END FROM " +
                 c.table("PARTYTRN") + " WHERE BILLNO = $1::text",
             {billNo})) {
        const auto opt = [&](int i) { return r.isNull(i) ? std::nullopt : std::optional(r.decimal(i)); };
        out << Line{.party = r.text(0),
                    .narr = r.text(6),
                    .billNo = r.text(7),
                    .scripCd = r.text(8),
                    .type = r.text(9),
                    .exchange = r.text(10),
                    .etaxClient = r.text(11),
                    .wdate = r.date(1),
                    .trDate = r.date(2),
                    .valueDate = r.date(3),
                    .debit = opt(4),
                    .credit = opt(5),
                    .control = r.integer(12)}
                   .text();
    }
    // Sorted just as the expected texts are, so row order does not matter while a duplicate or
    // missing row still does.
    out.sort();
    return out;
}

QStringList texts(const std::vector<Line>& lines) {
    QStringList out;
    for (const Line& l : lines) out << l.text();
    out.sort();
    return out;
}

// ---- The daily and the additional margin ----

struct MarginRow {
    QDate day{};
    QString client{}, fileType{};
    std::optional<Decimal> margin{}, total{};
};

// The flags tell which rows were inserted: party for the master row, settings for the row under
// MCX. The daily margin asks for settings and the additional margin for the master row, so they
// are drawn apart.
struct Client {
    QString code{};
    bool party = true, settings = true;
    QString marginAccount{};  // DAILYMARGINACCOUNTCODE
};

TEST(MarginPostingGenerated, TheLedgerRowsOfTwoPostedDaysFollowTheRules) {
    // Each seed starts its own generator and its own company, so a failing seed can be run alone.
    // The draws depend on their order; one added or removed changes all the data after it.
    for (unsigned seed : {28101u, 28102u, 28103u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random r(seed);
        TestCompany c;
        prepare(c);
        std::vector<Client> clients;
        for (int i = 1; i <= 9; ++i) {
            Client k{.code = QString("K%1").arg(i)};
            k.settings = r.chance(80);
            k.party = r.chance(90);
            // A margin account is drawn just for clients with settings, as its code is stored in
            // the settings row.
            if (k.settings && r.chance(40)) k.marginAccount = "DM-" + k.code;
            clients.push_back(k);
            if (k.party) insertRow(c, "PARTYMST", {{"PAR_CODE", k.code}, {"PAR_NAME", "Client " + k.code}});
            if (!k.marginAccount.isEmpty())
                insertRow(c, "PARTYMST", {{"PAR_CODE", k.marginAccount}, {"PAR_NAME", "Margin " + k.code}});
            // Without settings for MCX, half of the clients get a row for NCDEX instead, which
            // must not count for an MCX run.
            if (k.settings)
                insertRow(c, "PARTYMST_FIXES",
                          {{"PARTY_CD", k.code}, {"EXCHANGE", "MCX"}, {"DAILYMARGINACCOUNTCODE", k.marginAccount}});
            else if (r.chance(50))
                insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", k.code}, {"EXCHANGE", "NCDEX"}});
        }
        std::vector<MarginRow> margins, additional;
        for (const QDate& day : {kMonday, kTuesday})
            for (int i = 0; i < 30; ++i) {
                // Both bounds of the draw are included, so 0 to 8 reaches all nine clients. With
                // 30 draws a day, clients have several rows, which the rules below must add up or
                // repeat.
                const Client& k = clients[size_t(r.pick(0, 8))];
                // MG13 and the empty type make a client eligible for the run; RS13 and SH13 do
                // not, yet such rows are still posted for a client who is eligible through another
                // row.
                MarginRow m{.day = day,
                            .client = k.code,
                            .fileType = QStringList{"MG13", "MG13", "", "RS13", "SH13"}[r.pick(0, 4)]};
                // Leaves the margin NULL, positive or, less often, negative; the next draw then
                // turns a quarter of them, NULL ones included, into zero.
                if (!r.chance(20)) {
                    const Decimal value = amountUpTo(r, 50000);
                    m.margin = r.chance(10) ? -value : value;
                }
                if (r.chance(25)) m.margin = Decimal();
                if (!r.chance(10)) m.total = amountUpTo(r, 60000);
                margins.push_back(m);
                // An empty QVariant stores NULL, which keeps a missing margin or total distinct
                // from a zero one.
                insertRow(c, "FOMARGIN",
                          {{"WDATE", day},
                           {"EXCHANGE", "MCX"},
                           {"CLIENTCD", m.client},
                           {"FILETYPE", m.fileType},
                           {"MARGIN", m.margin ? QVariant(m.margin->toSqlText()) : QVariant()},
                           {"TOTALMGN", m.total ? QVariant(m.total->toSqlText()) : QVariant()}});
                // The client is drawn afresh, so the additional margins do not follow the daily
                // ones. The margin is always set here, and the sum per client relies on that.
                MarginRow a{.day = day, .client = clients[size_t(r.pick(0, 8))].code};
                const Decimal value = amountUpTo(r, 9000);
                a.margin = r.chance(10) ? -value : value;
                additional.push_back(a);
                insertRow(
                    c, "ADDMARGIN",
                    {{"WDATE", day}, {"EXCHANGE", "MCX"}, {"CLIENTCD", a.client}, {"MARGIN", a.margin->toSqlText()}});
            }
        // Another exchange's day, which no run here reads.
        insertRow(c, "FOMARGIN",
                  {{"WDATE", kTuesday},
                   {"EXCHANGE", "NCDEX"},
                   {"CLIENTCD", "K1"},
                   {"FILETYPE", "MG13"},
                   {"MARGIN", "5"},
                   {"TOTALMGN", "5"}});
        // The result of the search is used without a test, so the code must be one of the
        // generated clients; the control account has to be ruled out before the call. It returns a
        // copy, which the callers' const references keep alive.
        const auto clientOf = [&](const QString& code) {
            return *std::find_if(clients.begin(), clients.end(), [&](const Client& k) { return k.code == code; });
        };

        // Both lists grow over the two days, since Tuesday's reversals are worked out from the
        // rows expected for Monday. The lambdas must therefore be called in the order of the real
        // runs.
        std::vector<Line> daily, extra;
        long long drawn = 0;  // the sequence is shared by both postings: numbers follow the order of the runs
        // Runs the posting and then works out its rows. ASSERT_TRUE needs a lambda without a
        // return value, and a failure leaves just this lambda.
        const auto postDaily = [&](const QDate& day, const QDate& reverse, const QDate& posting) {
            const auto done = billing::ProceedMarginPosting(
                c.session(), {"MG13", "MCX", dmy(day), dmy(posting), dmy(reverse), kControl, false}, {});
            ASSERT_TRUE(done.committed) << done.message.text.toStdString();
            // Clients with an exchange margin other than 0 and settings for the exchange, by code, one number each;
            // a row for each of their margin rows of the day, whatever its type.
            std::set<QString> listed;
            // A set gives each client one entry, in code order, and that order decides the
            // numbers: with K1 and K3 listed on a first run, K1 gets 1 and K3 gets 2.
            for (const MarginRow& m : margins)
                if (m.day == day && m.margin && !m.margin->isZero() && (m.fileType == "MG13" || m.fileType.isEmpty()) &&
                    clientOf(m.client).settings)
                    listed.insert(m.client);
            const Line base{.billNo = "COMarg",
                            .scripCd = "COMMAR",
                            .type = "M",
                            .exchange = "MCX",
                            .wdate = posting,
                            .trDate = day};
            Decimal posted;
            long long last = 0;
            for (const QString& code : listed) {
                // The number is drawn once per client, outside the loop over its rows, so a client
                // with three margin rows has three lines under one number.
                last = ++drawn;
                for (const MarginRow& m : margins)
                    if (m.day == day && m.client == code) {
                        Line l = base;
                        l.party = code;
                        l.valueDate = day;
                        // A NULL total stays NULL on the ledger line but counts as zero in the
                        // control account's sum.
                        l.debit = m.total;
                        l.credit = Decimal();
                        l.narr = "MCX Daily Margin(MG13) " + dmy(day);
                        l.control = last;
                        daily.push_back(l);
                        posted += m.total.value_or(Decimal());
                    }
            }
            // The control account takes what the client rows carry, so that the day balances: the margin of a
            // client left out is not credited either.
            Line control = base;
            control.party = kControl;
            control.valueDate = day;
            control.debit = Decimal();
            control.credit = posted;
            control.narr = "Margin For:(" + dmy(day) + ")";
            // The control line draws no number of its own; it takes that of the last client, 2 in
            // the case of K1 and K3.
            control.control = last;
            std::vector<Line> reversals;
            // The day's own client lines are already in the list, but their value date keeps them
            // out. Earlier reversals carry the value date of the day they took back, so the
            // narration has to be tested as well, or they could be reversed again.
            for (const Line& l : daily)
                if (l.valueDate == reverse && !l.narr.contains("Rev Margin") && l.party != kControl) {
                    Line v = base;
                    v.party = l.party;
                    v.valueDate = reverse;
                    v.debit = Decimal();
                    v.credit = l.debit;
                    v.narr = "MCX Rev Margin For:" + dmy(reverse);
                    // Unlike the margin lines, reversals take a number per line, even when two
                    // belong to the same client.
                    v.control = last = ++drawn;
                    reversals.push_back(v);
                }
            // A second pass, because the control account's reversal shares the number of the last
            // client reversal, which is known once the first pass is through.
            for (const Line& l : daily)
                if (l.valueDate == reverse && !l.narr.contains("Rev Margin") && l.party == kControl) {
                    Line v = base;
                    v.party = kControl;
                    v.valueDate = reverse;
                    v.debit = l.credit;
                    v.credit = Decimal();
                    v.narr = "MCX Rev Margin For:" + dmy(reverse);
                    v.etaxClient = kControl;
                    v.control = last;
                    reversals.push_back(v);
                }
            // Added after both passes: a list must not grow while it is walked.
            daily.push_back(control);
            daily.insert(daily.end(), reversals.begin(), reversals.end());
        };
        const auto postAdditional = [&](const QDate& day, const QDate& reverse, const QDate& posting) {
            const auto done = billing::ProceedMarginPosting(
                c.session(), {"Additional", "MCX", dmy(day), dmy(posting), dmy(reverse), kControl, false}, {});
            ASSERT_TRUE(done.committed) << done.message.text.toStdString();
            std::map<QString, Decimal> perClient;
            // Sums the day's margins into one amount per client, which may be zero or negative and
            // is posted all the same. Clients without a master row drop out, whether or not they
            // have settings.
            for (const MarginRow& a : additional)
                if (a.day == day && clientOf(a.client).party) perClient[a.client] += *a.margin;
            // The dates are the other way round from the daily margin: WDATE is the margin day
            // here, and the posting day goes into TR_DATE and VALUE_DATE. That is why reversals
            // are looked up by WDATE below and by value date above.
            const Line base{.billNo = "F&OADMG", .scripCd = "F&OMAR", .type = "M", .exchange = "MCX", .wdate = day};
            std::vector<Line> written;
            for (const auto& [code, sum] : perClient) {
                const Client& k = clientOf(code);
                Line l = base;
                // The line goes to the client's own margin account where there is one; the control
                // line still names the client by code.
                l.party = k.marginAccount.isEmpty() ? code : k.marginAccount;
                l.trDate = l.valueDate = posting;
                l.debit = sum;
                l.credit = Decimal();
                l.narr = "Daily Additional Margin-MCX";
                // Client line and control line each draw a number, so K1 and K2 on a fresh
                // sequence would take 1 and 2, then 3 and 4.
                l.control = ++drawn;
                written.push_back(l);
                Line k2 = base;
                k2.party = kControl;
                k2.trDate = k2.valueDate = posting;
                k2.debit = Decimal();
                k2.credit = sum;
                k2.narr = "CLNT:" + code;
                k2.etaxClient = code;
                k2.control = ++drawn;
                written.push_back(k2);
            }
            // Goes through the earlier lines twice, client side first, because the numbers are
            // given out in that order. The full stop in the pattern stands for one more character,
            // so "RevAdln" alone does not match it and is reversed.
            for (bool controlSide : {false, true})
                for (const Line& l : extra)
                    if (l.wdate == reverse && (l.party == kControl) == controlSide &&
                        !l.narr.contains("Rev ADD.Margin") && !l.narr.contains(QRegularExpression("RevAdln."))) {
                        Line v = base;
                        v.party = l.party;
                        v.valueDate = reverse;
                        // Debit and credit change places, so a debit of 123.45 comes back as a
                        // credit of 123.45. TR_DATE stays empty on these lines.
                        v.debit = l.credit;
                        v.credit = l.debit;
                        v.narr = "MCX Rev ADD.Margin For:" + dmy(reverse);
                        v.control = ++drawn;
                        written.push_back(v);
                    }
            // The new lines join the list after the reversal loop, so a run cannot take back its
            // own.
            extra.insert(extra.end(), written.begin(), written.end());
        };

        postDaily(kMonday, kFriday, kMonday);
        postAdditional(kMonday, kFriday, kMonday);
        // Rows of Monday's bill entered by hand: one marked "RevAdln" and more is never taken back, one marked
        // "RevAdln" alone is.
        for (const char* narr : {"RevAdln", "RevAdln Nov"})
            for (const QString& party : {QString("K1"), QString(kControl)}) {
                // The fields left out, among them type, value date and control number, are left
                // out of the insert below as well.
                const Line l{.party = party,
                             .narr = narr,
                             .billNo = "F&OADMG",
                             .exchange = "MCX",
                             .wdate = kMonday,
                             .debit = party == kControl ? Decimal() : dec("123.45"),
                             .credit = party == kControl ? dec("123.45") : Decimal()};
                insertRow(c, "PARTYTRN",
                          {{"PARTY_CD", l.party},
                           {"NARR", l.narr},
                           {"BILLNO", l.billNo},
                           {"EXCHANGE", l.exchange},
                           {"WDATE", l.wdate},
                           {"DEBIT", l.debit->toSqlText()},
                           {"CREDIT", l.credit->toSqlText()}});
                // Entered in the expected list before Tuesday's run, which has to find these lines
                // among Monday's by their WDATE.
                extra.push_back(l);
            }
        // Posting on Wednesday makes day, reversed day and posting day three different dates, so a
        // mix-up of them shows, which Monday's run with day and posting day alike would not
        // reveal.
        postDaily(kTuesday, kMonday, kTuesday.addDays(1));
        postAdditional(kTuesday, kMonday, kTuesday.addDays(1));
        // Ranks over the rows of each bill number: rebase the oracle's numbers the same way.
        for (std::vector<Line>* lines : {&daily, &extra}) {
            // All the numbers are collected before any is changed. If the additional margin drew
            // 4, 5 and 9, with the daily run's numbers in between, its lines become 1, 2 and 3, as
            // in the stored rows; 0 stays 0 for lines without a number.
            std::set<long long> numbers;
            for (const Line& l : *lines)
                if (l.control) numbers.insert(l.control);
            for (Line& l : *lines)
                if (l.control) l.control = std::distance(numbers.begin(), numbers.find(l.control)) + 1;
        }
        expectSameRows("daily margin rows", seed, texts(daily), storedLines(c, "COMarg"));
        expectSameRows("additional margin rows", seed, texts(extra), storedLines(c, "F&OADMG"));

        // The posting report of Tuesday: per account with a master row, Tuesday's debits beside the credits dated
        // Monday (the reversal of Monday's margin, and Monday's total on the control account).
        std::map<QString, std::pair<Decimal, Decimal>> perAccount;
        for (const Line& l : daily) {
            // Leaves out the control account's reversal, the one daily line with a tax client.
            if (!l.etaxClient.isEmpty()) continue;
            // The control account is tested first, as looking it up among the clients would find
            // nothing.
            const bool named = l.party == kControl || clientOf(l.party).party;
            // Zero and missing amounts are passed over before the map is touched, so an account
            // with neither figure has no line in the expected report.
            if (named && l.valueDate == kTuesday && l.debit && !l.debit->isZero())
                perAccount[l.party].first += *l.debit;
            if (named && l.valueDate == kMonday && l.credit && !l.credit->isZero())
                perAccount[l.party].second += *l.credit;
        }
        QStringList expectedReport, report;
        for (const auto& [account, amounts] : perAccount)
            expectedReport << QStringList{account, account == kControl ? QString(kControl) : "Client " + account,
                                          amounts.first.toText(2), amounts.second.toText(2)}
                                  .join('|');
        const report::Report posted = billing::MarginPostingReport(c.session(), "MCX", kTuesday, kMonday);
        // Cells 4 to 7 hold the account, its name and the two amounts. The amounts are parsed and
        // written again with two decimals, so 12.5 and 12.50 compare equal.
        for (int i = 0; i < posted.table.rowCount(); ++i) {
            const QVariantList cells = posted.table.row(i);
            report << QStringList{cells[4].toString(), cells[5].toString(),
                                  Decimal::fromText(cells[6].toString()).toText(2),
                                  Decimal::fromText(cells[7].toString()).toText(2)}
                          .join('|');
        }
        expectSameRows("margin posting report", seed, expectedReport, report);
    }
}

// ---- The transaction tax ----

struct Sale {
    // Holds purchases too, with a positive quantity; a negative one makes it a sale.
    QString client{}, instrument{}, symbol{}, optionType{}, status{};
    QDate day{}, expiry{};
    Decimal qty{}, price{};
};

TEST(SttGenerated, TheTaxFileAndItsPostingFollowTheRules) {
    for (unsigned seed : {28104u, 28105u, 28106u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random r(seed);
        TestCompany c;
        prepare(c);
        // No date for keeping the paise on the bill, one before the day, one after it.
        const QVariant effect = seed % 3 == 0 ? QVariant() : QVariant(seed % 3 == 1 ? kFriday : kTuesday.addDays(7));
        // The remainder of the seed picks the case: 28104 leaves the date NULL, 28105 sets Friday
        // and so keeps the paise, 28106 sets a date a week after the day. Other seeds must still
        // cover all three remainders.
        const bool paise = seed % 3 == 1;
        c.db().exec("UPDATE " + c.table("PARA") + " SET FOSTTONBILLEFFECTDATE = $1::date WHERE EXCHANGE = 'MCX'",
                    {effect});
        struct Settings {
            bool taxed, pay;
        };
        std::map<QString, Settings> settings;
        for (int i = 1; i <= 8; ++i) {
            const QString code = QString("T%1").arg(i);
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}});
            if (i == 8) continue;  // no settings for the exchange: not taxed
            // An empty flag counts as taxed; just "N" exempts a client. In the same way any method
            // other than "Pay", the empty one included, means the client is charged.
            const QString flag = QStringList{"Y", "", "N", "Y"}[r.pick(0, 3)];
            const QString method = QStringList{"Pay", "Charge", ""}[r.pick(0, 2)];
            settings[code] = {flag != "N", method == "Pay"};
            insertRow(c, "PARTYMST_FIXES",
                      {{"PARTY_CD", code}, {"EXCHANGE", "MCX"}, {"CSTT", flag}, {"BROKERAGEMETHOD", method}});
        }
        // Drawn from T1 to T7, the clients with settings, so leaving a broker out is not hidden by
        // missing settings. An empty code matches no client, and both brokers may be the same one.
        const QString broker1 = r.chance(70) ? QString("T%1").arg(r.pick(1, 7)) : QString();
        const QString broker2 = r.chance(50) ? QString("T%1").arg(r.pick(1, 7)) : QString();
        const QString rateText = QStringList{"0.0170", "0.01", "0.05", "0.0125"}[r.pick(0, 3)];
        std::vector<Sale> sales;
        for (int i = 0; i < 120; ++i) {
            Sale t{.client = QString("T%1").arg(r.pick(1, 8)),
                   .instrument = r.chance(70) ? "FUTCOM" : "OPTFUT",
                   .symbol = QStringList{"GOLD", "ZINC", "CRUDE"}[r.pick(0, 2)],
                   .status = r.chance(80) ? "11" : QStringList{"BF", "CF", "CL", "EX", "AS", "12"}[r.pick(0, 5)],
                   .day = r.chance(85) ? kTuesday : kMonday,
                   .expiry = r.chance(50) ? QDate(2024, 4, 5) : QDate(2024, 5, 6)};
            // A future has no option type; the expected key writes "-" for it, and the file has to
            // hold NULL there to match.
            t.optionType = t.instrument == "OPTFUT" ? (r.chance(50) ? "CE" : "PE") : QString();
            t.qty = dec(r.pick(1, 40));
            // About a quarter stay purchases, which must not enter the tax.
            if (r.chance(75)) t.qty = -t.qty;
            // Some prices are zero and must be skipped; the others have up to four decimals, at
            // most 999.9999, so the values need rounding.
            t.price = r.chance(8)
                          ? Decimal()
                          : Decimal::multiply(dec(r.pick(1, 9999999)), dec("0.0001"), 4, RoundingMode::Truncate);
            sales.push_back(t);
            insertRow(c, "COTRNMAST",
                      {{"CLIENTCODE", t.client},
                       {"TRADE_DATE", t.day},
                       {"EXCHANGE", "MCX"},
                       {"INSTRUMENT_TYPE", t.instrument},
                       {"SYMBOL", t.symbol},
                       {"EXPIRYDATE", t.expiry},
                       {"OPTIONTYPE", t.optionType},
                       {"TRN_QTY", t.qty.toSqlText()},
                       {"TRADEPRICE", t.price.toSqlText()},
                       {"MULTIPLIER", "1"},
                       {"TRADESTATUS", t.status}});
        }
        const billing::SttEnd calculated =
            billing::CalculateStt(c.session(), {"MCX", dmy(kTuesday), broker1, broker2, rateText});
        ASSERT_TRUE(calculated.committed) << calculated.message.text.toStdString();

        // Record 30 per client and contract: the sales of the day at a price, of taxed clients other than the
        // brokers; the tax the sell value at the rate, to the paisa, negative for a client who pays.
        const Decimal rate = dec(rateText);
        // Rounds once, after the division: a value of 10 at a rate of 0.05 gives 0.005 and so
        // 0.01. The sign for a paying client is put on afterwards, which keeps the rounding the
        // same for both directions.
        const auto percentOf = [&](const Decimal& value) {
            return Decimal::divide(value * rate, dec(100), 2, RoundingMode::HalfAwayFromZero);
        };
        // The value covers all sales of the contract and futures just those of instruments
        // starting with FUT, so an OPTFUT contract has a value but zero futures.
        struct Contract {
            Decimal qty, value, futures;
        };
        std::map<QString, Contract> contracts;
        for (const Sale& t : sales) {
            // A client without settings, such as T8, is not found; that test has to come before
            // the one that reads the taxed flag. Status 12 is not among the excluded ones and is
            // taxed like 11.
            const auto s = settings.find(t.client);
            if (t.day != kTuesday || !t.qty.isNegative() || t.price.isZero() || s == settings.end() ||
                !s->second.taxed || t.client == broker1 || t.client == broker2 ||
                QStringList{"BF", "CF", "CL", "EX", "AS"}.contains(t.status))
                continue;
            Contract& k = contracts[QStringList{t.client, t.instrument, t.symbol, t.expiry.toString(Qt::ISODate),
                                                t.optionType.isEmpty() ? "-" : t.optionType}
                                        .join('|')];
            k.qty += t.qty.abs();
            // Summed unrounded; rounding trade by trade would drift from the tax on the whole
            // contract.
            k.value += t.qty.abs() * t.price;
            if (t.instrument.startsWith("FUT")) k.futures += t.qty.abs() * t.price;
        }
        QStringList expectedFile;
        std::map<QString, Decimal> perClient;
        for (const auto& [key, k] : contracts) {
            const QString client = key.section('|', 0, 0);
            // The client's tax is the sum of contract taxes already rounded: two contracts of
            // 0.005 each make 0.02, not the 0.01 that their joint value would give.
            const Decimal tax = settings.at(client).pay ? -percentOf(k.value) : percentOf(k.value);
            perClient[client] += tax;
            // The futures tax stays positive even for a client who pays, while the total tax
            // carries the sign.
            expectedFile << "30|" + key + "|" + k.qty.toText(0) + "|" + money(k.value) + "|" + money(k.futures) + "|" +
                                percentOf(k.futures).toText(2) + "|" + tax.toText(2);
        }
        // Adds up the client totals after their own rounding. The day row is then rounded to whole
        // rupees in any case, also when the clients keep their paise.
        Decimal day;
        // Taken by reference, because the rounded totals are used again for the posting: 12.50
        // becomes 13 and -12.50 becomes -13, and the ledger must carry those figures.
        for (auto& [client, total] : perClient) {
            // Whole rupees per client until the exchange keeps the paise on the bill, from its effect date on.
            if (!paise) total = total.rounded(0, RoundingMode::HalfAwayFromZero);
            expectedFile << "20|" + client + "|" + total.toText(2);
            day += total;
        }
        // A day row only over client rows (the file's own choice: a sum over none would be an empty tax).
        if (!perClient.empty()) expectedFile << "10|" + day.rounded(0, RoundingMode::HalfAwayFromZero).toText(2);
        QStringList file;
        for (const Row& row : c.db().rows("SELECT RECORDTYPE, CLIENTCODE, ORGCLIENTCODE, INSTRUMENT_TYPE, SYMBOL, "
                                          "EXPIRYDATE, OPTION_TYPE, SELL_QTY,"
                                          " SELL_VALUE, FUTURES_SELL, STT_FUTURES, TOTALSTT FROM " +
                                              c.table("STTFILECO") + " WHERE EXCHANGE = 'MCX' AND STTDATE = $1::date",
                                          {kTuesday})) {
            const QString type = row.text(0);
            // A record type other than 30 and 20 is written with its own number, so an unexpected
            // one turns up as a row too many instead of being passed over.
            if (type == "30")
                file << QStringList{"30",
                                    row.text(1),
                                    row.text(3),
                                    row.text(4),
                                    row.date(5).toString(Qt::ISODate),
                                    row.isNull(6) ? "-" : row.text(6),
                                    row.decimal(7).toText(0),
                                    row.decimal(8).toText(2),
                                    row.decimal(9).toText(2),
                                    row.decimal(10).toText(2),
                                    row.decimal(11).toText(2)}
                            .join('|');
            else if (type == "20")
                file << "20|" + row.text(1) + "|" + row.decimal(11).toText(2);
            else
                file << type + "|" + row.decimal(11).toText(2);
        }
        expectSameRows("tax file", seed, expectedFile, file);

        // The posting: a line per client whose tax is not 0, debit when owed, credit when paid back, and the bank
        // line with the sum, all under one number.
        const billing::SttEnd posted = billing::PostStt(
            c.session(), {"MCX", dmy(kTuesday), dmy(kTuesday.addDays(1)), "Tax of the day", kBank, false},
            [](const QString&) { return true; });
        ASSERT_TRUE(posted.committed) << posted.message.text.toStdString();
        std::vector<Line> lines;
        // Control number 1 on every line stands for one shared number, as the stored numbers are
        // read back as ranks; a second number would show as 2.
        const Line base{.narr = "Tax of the day",
                        .billNo = "FSTT",
                        .scripCd = "F&O",
                        .type = "F",
                        .exchange = "MCX",
                        .wdate = kTuesday.addDays(1),
                        .trDate = kTuesday,
                        .valueDate = kTuesday,
                        .control = 1};
        Decimal sum;
        for (const auto& [client, total] : perClient) {
            if (total.isZero()) continue;
            Line l = base;
            l.party = client;
            // The side not used is zero and not NULL, which the texts tell apart. A total of -5
            // becomes a credit of 5.
            l.debit = total.isNegative() ? Decimal() : total;
            l.credit = total.isNegative() ? -total : Decimal();
            sum += total;
            lines.push_back(l);
        }
        // The bank takes the opposite side of the clients' sum: totals of 13 and -5 give 8, a
        // credit of 8 for the bank. The line is expected even when the sum is zero.
        Line bank = base;
        bank.party = kBank;
        bank.debit = sum.isNegative() ? -sum : Decimal();
        bank.credit = sum.isNegative() ? Decimal() : sum;
        lines.push_back(bank);
        expectSameRows("tax posting", seed, texts(lines), storedLines(c, "FSTT"));
    }
}

}  // namespace
}  // namespace tarvex
