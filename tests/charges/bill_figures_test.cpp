// Every column of the bill row on a generated book, against a calculation written here from the rules alone: the
// clients' settings, the rate rows (ranges that change between the two trade dates, client, state, branch and
// common rows, rows stored later), and trades of every kind at awkward prices. Deterministic: one fixed seed; a
// mismatch names the seed, the run, the client, the column and both figures.

#include "charge_book.h"

#include "charges/stt_file.h"
#include "charges/taxes.h"
#include "masters/working_days.h"
#include "support/bill_oracle.h"
#include "support/charge_bill_writer.h"
#include "support/decimals.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace tarvex::test {
namespace {

// Each test starts a generator of its own from this seed, so the tests do not affect one another.
// Within a test the data depends on the order of the draws: adding or removing one changes
// everything drawn after it.
constexpr unsigned kSeed = 20261221;
const QDate kD0{2024, 5, 3};  // a Friday: the old rates
const QDate kD1{2024, 5, 6};  // the Monday the new rates start
// An expiry after both trade dates, for contracts still open on the day of the bill.
const QDate kLater{2024, 5, 31};
const QDate kFrom{2000, 1, 1};
const QDate kTo{2050, 12, 31};

Decimal D(const char* text) { return Decimal::fromText(text); }
// Figures travel as decimal text, so none passes through a double and loses digits. An absent
// figure becomes a null text and an absent date an empty QVariant, which keeps "not set" apart
// from zero.
QVariant v(const Opt& d) { return d ? QVariant(d->toSqlText()) : QVariant(QString()); }
QVariant v(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The source of each random choice. A value listed twice in a pick is twice as likely, which is
// how the lists below favour the ordinary cases: of {"C", "C", "P", "N", "", "X"}, "C" comes up
// one time in three.
struct Rng {
    std::mt19937 g{kSeed};
    // n must be above 0. The plain remainder turns the same generator output into the same number
    // with each standard library, which uniform_int_distribution does not promise.
    int below(int n) { return int(g() % unsigned(n)); }
    // Draws 0 to 99, so chance(40) is true for 0 to 39, and chance(0) is never true.
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& xs) {
        // The list must not be empty. The result refers into it, so where the list is a temporary
        // written in the call, the caller has to copy the value within the same expression.
        return xs[size_t(below(int(xs.size())))];
    }
    QString pickText(const QStringList& xs) { return xs[below(int(xs.size()))]; }
};

// An exact, case-sensitive match; an empty text matches only when "" is in the list.
bool in(const QString& x, std::initializer_list<const char*> xs) {
    for (const char* s : xs)
        if (x == QLatin1String(s)) return true;
    return false;
}

// --- The generated book ---

Book generate(Rng& r) {
    // Clients come first, since the rates, fees and trades pick from them. Rates and fees are
    // shuffled once complete, and the client with close-outs alone is added last so that no random
    // row is drawn for it.
    Book b;
    // The four branches tell an absent figure from a zero one: HO has a rate and a cap, B1 has
    // neither, B2 has a rate with a cap of 0, and B3 has a rate of 0 with no cap.
    b.branches = {{"HO", D("0.003"), D("75")}, {"B1", {}, {}}, {"B2", D("0.0045"), D("0")}, {"B3", D("0"), {}}};
    const QStringList symbols = {"GOLD", "SILVER", "ZINC", "CRUDE"};
    for (int i = 0; i < 14; ++i) {
        GParty p;
        // Two digits with a leading zero, R00 to R13, so codes sort as text in the order they were
        // made.
        p.code = QString("R%1").arg(i, 2, 10, QChar('0'));
        p.branch = r.pickText({"", "HO", "B1", "B2", "B3"});
        p.state = r.pickText({"", "MH", "KA", "GJ"});
        if (r.chance(40)) p.stampPer = r.pick<Decimal>({D("0"), D("0.002"), D("0.0035"), D("0.01")});
        // About one client in eight gets no settings on MCX at all, which is a different case from
        // settings whose fields are empty.
        if (!r.chance(12)) {
            GFixes f;
            f.STAXMETHOD = r.pickText({"Charge", "Charge", "Pay", "", "Other"});
            f.TRANSACTIONFEEAPPLIED = r.pickText({"C", "C", "P", "N", "", "X"});
            f.STAMPDUTYAPPLIED = r.pickText({"C", "C", "P", "N", "", "X"});
            f.TAX1APPLIED = r.pickText({"C", "P", "C", "P", "N", "", "Y"});
            f.STAXTURNFLAG = r.pickText({"C", "N", ""});
            f.STAXSTAMPFLAG = r.pickText({"C", "N", ""});
            f.STAXTAX1FLAG = r.pickText({"C", "N", ""});
            p.fixes = f;
        }
        b.parties.push_back(p);
    }
    // Rate rows: every kind of code and range, shuffled so that the row stored last is any of them.
    const auto range = [&r](QDate& from, QDate& to) {
        // Cases 0 to 3 come up once in seven each and the full range three times in seven. The
        // first two meet between the trade dates: a row ending on Friday 3 May applies to the
        // first date only, and one starting on Monday 6 May to the second only.
        switch (r.below(7)) {
            case 0:
                from = kFrom, to = kD0;
                break;
            case 1:
                from = kD1, to = kTo;
                break;
            case 2:
                from = kD1, to = kD1;
                break;
            case 3:
                from = kD0, to = QDate();
                break;  // no end: never valid
            default:
                from = kFrom, to = kTo;
        }
    };
    // Three of the types are listed twice, so stamp duty, postage and TAX1 get 18 rows each and
    // the other two 9, 72 in all. The more rows a type has, the more often several of them fit one
    // client and the choice between them is tested.
    for (const QString type : {"STAMPDUTY", "POSTAGE", "TAX1", "STAMPDUTY", "TAX1", "POSTAGE", "TAX2", "TOTMINBROK"}) {
        for (int k = 0; k < 9; ++k) {
            GRate x;
            x.exchange = r.chance(90) ? "MCX" : "NCDEX";
            x.taxType = type;
            // The code types are mismatched on purpose in part of the rows, such as a client's
            // code marked STATE or a state's code marked CLIENT. A lookup that went by the code
            // without its type would take such a row and show a wrong figure.
            switch (r.below(6)) {
                case 0:
                    x.code = r.pick(b.parties).code, x.codeType = r.pickText({"CLIENT", "", "STATE"});
                    break;
                case 1:
                    x.code = r.pickText({"MH", "KA"}), x.codeType = r.pickText({"STATE", "STATE", "CLIENT"});
                    break;
                case 2:
                    x.code = r.pickText({"HO", "B1", "B2"}), x.codeType = r.pickText({"BRANCH", "BRANCH", "STATE"});
                    break;
                case 3:
                    x.code = "ZZZZZZ", x.codeType = r.pickText({"CLIENT", "", "BRANCH"});
                    break;
                default:
                    x.code = r.pick(b.parties).code, x.codeType = "CLIENT";
            }
            // One row in four names no symbol.
            x.symbol = r.chance(75) ? r.pickText(symbols) : QString();
            range(x.from, x.to);
            // Some rows match a client but carry no rate, so a match without a figure occurs as
            // well.
            if (!r.chance(8)) {
                if (type == "POSTAGE")
                    x.taxper = r.pick<Decimal>({D("15"), D("20.5"), D("7.125"), D("0")});
                else if (type == "STAMPDUTY")
                    x.taxper = r.pick<Decimal>({D("0.05"), D("0.0125"), D("0.33"), D("1.005")});
                else
                    x.taxper = r.pick<Decimal>({D("0.013"), D("0.0005"), D("0.25"), D("1.5")});
            }
            // A cap of 0 and no cap at all are separate cases, and both occur.
            if (r.chance(40)) x.maxTax = r.pick<Decimal>({D("0"), D("10"), D("40"), D("2.50")});
            b.rates.push_back(x);
        }
    }
    // The additional tax on the symbols traded most, for every client and for a few of their own.
    for (int k = 0; k < 8; ++k)
        b.rates.push_back({"MCX",
                           "TAX1",
                           k < 3 ? QString("ZZZZZZ") : r.pick(b.parties).code,
                           "CLIENT",
                           r.pickText({"GOLD", "SILVER"}),
                           kFrom,
                           kTo,
                           r.pick<Decimal>({D("0.013"), D("0.0005"), D("0.25")}),
                           {}});
    // The extra TAX1 rows are already in the list here, so they too land anywhere in the storing
    // order.
    std::shuffle(b.rates.begin(), b.rates.end(), r.g);
    // Fee rows: common ones per symbol and type, over ranges that change on D1, and a few clients' own.
    for (const QString& symbol : symbols) {
        for (const QString type : {"NORMAL", "SAME DAY"}) {
            // Some pairs of symbol and type get no common fee, which leaves trades for which only
            // a client's own row, or none, can apply.
            if (r.chance(15)) continue;
            // A split fee ends on the first trade date and goes on with another figure from the
            // second, so using the wrong day's row changes the bill.
            const bool split = r.chance(50);
            b.fees.push_back(
                {"MCX",
                 {},
                 symbol,
                 type,
                 kFrom,
                 split ? kD0 : kTo,
                 r.chance(10) ? Opt() : r.pick<Decimal>({D("0.0125"), D("0.0063"), D("0.5"), D("1.0005")})});
            if (split) b.fees.push_back({"MCX", {}, symbol, type, kD1, kTo, r.pick<Decimal>({D("0.02"), D("0.0035")})});
        }
    }
    b.fees.push_back({"MCX", {}, {}, "NORMAL", kFrom, kTo, D("9")});        // no symbol: prices nothing
    b.fees.push_back({"MCX", {}, "GOLD", {}, kFrom, kTo, D("9")});          // no type: prices nothing
    b.fees.push_back({"NCDEX", {}, "GOLD", "NORMAL", kFrom, kTo, D("9")});  // another exchange
    for (int k = 0; k < 8; ++k) {
        GFee f{"MCX",
               r.pick(b.parties).code,
               r.chance(60) ? r.pickText(symbols) : QString(),
               r.pickText({"NORMAL", "SAME DAY"}),
               kFrom,
               kTo,
               r.chance(10) ? Opt() : r.pick<Decimal>({D("0.009"), D("0.3")})};
        // Replaces the full range given just above with one of the drawn ranges.
        range(f.from, f.to);
        b.fees.push_back(f);
    }
    std::shuffle(b.fees.begin(), b.fees.end(), r.g);
    // Service tax: each charge's account at a rate that changes on D1; the stamp duty's has none on D0.
    b.stax = {{"TRNAC", kFrom, kD1.addDays(-1), D("10")},
              {"TRNAC", kD1, kTo, D("18")},
              {"STPAC", kD1, kTo, D("12.36")},
              {"TAX1AC", kFrom, kD1.addDays(-1), D("12.36")},
              {"TAX1AC", kD1, kTo, D("14.5")}};
    // storeRound gives this account to the NCDEX set-up only. Its 50 percent is far from the other
    // rates, so a bill that took it by mistake would be plainly off.
    b.stax.push_back({"NSEAC", kFrom, kTo, D("50")});
    // Trades of both days, on MCX and a few on NCDEX, of every kind.
    const std::vector<Decimal> multipliers = {D("1"), D("10"), D("100"), D("0.5"), D("2.5")};
    const QStringList fractions = {"", ".5", ".005", ".0050", ".125", ".3333", ".9999", ".0001", ".075", ".6667"};
    for (const GParty& p : b.parties) {
        // The third day, Thursday 2 May, is never billed. Its trades are there to show up as a
        // mismatch if a bill reaches beyond its own date.
        for (const QDate& day : {kD0, kD1, kD0.addDays(-1)}) {
            // From 0 to 8 trades a day, so a client may have none on a billed day and must still
            // get its row.
            const int count = r.below(9);
            for (int k = 0; k < count; ++k) {
                GTrade t;
                t.client = p.code;
                t.exchange = r.chance(92) ? "MCX" : "NCDEX";
                t.date = day;
                t.instrument = r.pickText({"FUTCOM", "FUTCOM", "FUTIDX", "OPTCOM", "OPTFUT", "OPTCOM", "XYZ"});
                t.symbol = r.chance(97) ? r.pickText(symbols) : QString();
                t.status = r.pickText({"11", "11", "12", "BF", "CF", "CL", "EX", "AS", "", "11"});
                t.brokflag = r.pickText({"", "", "SD", "NO"});
                // Four in ten expire on the trade day itself, five in ten later, and one in ten
                // has no expiry date.
                const int e = r.below(10);
                t.expiry = e < 4 ? day : e < 9 ? kLater : QDate();
                // Quantities run from -25 to 25, negative for sales. A drawn 0 becomes 7 in 70 of
                // 100 cases, so a few zero quantities remain.
                const int q = r.below(51) - 25;
                t.qty = Decimal::fromInteger(q == 0 && r.chance(70) ? 7 : q);
                // A whole part from 1 to 4000 with one of the endings, such as "250" and ".0050".
                // That ending and ".005" are the same value written with different scales, and
                // they must give the same figures.
                t.price = Decimal::fromText(QString::number(1 + r.below(4000)) + r.pickText(fractions));
                // A few trades have no price, which leaves a zero in the products.
                if (r.chance(3)) t.price = Decimal();
                t.mult = r.pick(multipliers);
                if (r.chance(25)) t.multi1 = r.pick<Decimal>({D("1"), D("2"), D("89.6")});
                // One trade in ten has no brokerage at all. The others get four decimals with
                // leading zeros kept: minus, 7 and 42 give "-7.0042".
                if (!r.chance(10))
                    t.brok = Decimal::fromText(QString("%1%2.%3")
                                                   .arg(r.chance(10) ? "-" : "")
                                                   .arg(r.below(60))
                                                   .arg(r.below(10000), 4, 10, QChar('0')));
                b.trades.push_back(t);
            }
        }
    }
    // A client whose bills hold close-outs alone (and a brought-forward row): such a bill bears no postage.
    GParty closing{"RCL", "", "", {}, GFixes{"Charge", "C", "C", "C", "C", "C", "C"}};
    // Added after the loop over the clients, so the trades below are the only ones it has.
    b.parties.push_back(closing);
    // The client has a postage row of its own that fits each symbol, so a postage of 0 on its
    // bills comes from the rule on close-outs and not from a lack of a rate.
    b.rates.push_back({"MCX", "POSTAGE", "RCL", "CLIENT", {}, kFrom, kTo, D("20"), {}});
    // Two instruments and two statuses make four trades on each billed day, eight in all.
    for (const QDate& day : {kD0, kD1})
        for (const QString instrument : {"FUTCOM", "OPTCOM"})
            for (const QString status : {"CL", "BF"})
                b.trades.push_back({"RCL",
                                    "MCX",
                                    instrument,
                                    "GOLD",
                                    status,
                                    "",
                                    day,
                                    r.chance(50) ? day : kLater,
                                    Decimal::fromInteger(-3),
                                    D("101.25"),
                                    D("10"),
                                    {},
                                    D("1.5")});
    return b;
}

// Draws the company-wide settings for one run over the same book. The round number fixes a few of
// them, so that certain cases occur whatever the generator gives.
GRound generateRound(Rng& r, int n) {
    GRound x;
    x.turnTaxOnExp = r.pickText({"", "Y", "N"});
    x.stampRound = r.pickText({"", "Y", "N"});
    // Odd rounds carry another firm name and even ones the default, so both are covered in four
    // rounds.
    x.firm = n % 2 ? "QEV Commodities" : TestCompany::kDefaultFirm;
    if (r.chance(70)) x.paraStampPer = r.pick<Decimal>({D("0.0025"), D("0.1")});
    x.staxOld = r.chance(90) ? Opt(D("10.3")) : Opt();
    x.staxNew = r.chance(90) ? Opt(r.pick<Decimal>({D("12.36"), D("18")})) : Opt();
    // The change date falls on the second trade date, on the first, one day after the second, or
    // is not set, so the boundary is tried from both sides.
    x.newStaxDate = r.pick<QDate>({kD1, kD0, kD1.addDays(1), QDate()});
    // In 15 of 100 draws there is no set-up row at all, which is not the same as a row with empty
    // flags.
    const auto detail = [&r]() -> std::optional<GDetail> {
        if (r.chance(15)) return std::nullopt;
        return GDetail{r.pickText({"", "Y", "N"}), r.pickText({"", "Y", "N"})};
    };
    // Round 0 has a TAX1 set-up in any case, so at least one round charges by it.
    x.tax1 = n == 0 ? GDetail{"Y", "N"} : detail();
    x.stamp = detail();
    // True except in round 1, where it is drawn. The draw is made in that round only, because the
    // condition stops at the first part otherwise.
    x.staxTurn = n != 1 || r.chance(50);
    return x;
}

// Writes the book in one transaction. Rates and fees go in as the vectors hold them, so the
// shuffled order is the order of storing, which matters where the row stored last is chosen.
void store(TestCompany& c, const Book& b) {
    Db& db = c.db();
    Transaction tx(db);
    // Leaves the generated branches as the only ones, so no rate from elsewhere can reach a bill.
    db.exec("DELETE FROM " + c.table("BRANCHMST"));
    std::vector<QVariantList> rows;
    for (const GBranch& x : b.branches) rows.push_back({x.code, "Branch " + x.code, v(x.per), v(x.max)});
    db.copyIn(c.table("BRANCHMST"), {"CODE", "NAME", "BRSTAMPDUTYPER", "STAMP_MAX"}, rows);
    rows.clear();
    std::vector<QVariantList> fixes;
    // One pass fills two tables' rows. A client without MCX settings still gets the NCDEX row, so
    // a lookup that forgot the exchange would find settings that charge everything.
    for (const GParty& p : b.parties) {
        rows.push_back({p.code, "Client " + p.code, p.branch, p.state, v(p.stampPer)});
        if (p.fixes) {
            const GFixes& f = *p.fixes;
            fixes.push_back({p.code, "MCX", "Charge", f.STAXMETHOD, f.TRANSACTIONFEEAPPLIED, f.STAMPDUTYAPPLIED,
                             f.TAX1APPLIED, f.STAXTURNFLAG, f.STAXSTAMPFLAG, f.STAXTAX1FLAG});
        }
        // Settings on another exchange play no part.
        fixes.push_back({p.code, "NCDEX", "Charge", "Charge", "C", "C", "C", "C", "C", "C"});
    }
    db.copyIn(c.table("PARTYMST"), {"PAR_CODE", "PAR_NAME", "BRANCHIND", "STATECODE", "STAMPDUTYPER"}, rows);
    db.copyIn(c.table("PARTYMST_FIXES"),
              {"PARTY_CD", "EXCHANGE", "BROKERAGEMETHOD", "STAXMETHOD", "TRANSACTIONFEEAPPLIED", "STAMPDUTYAPPLIED",
               "TAX1APPLIED", "STAXTURNFLAG", "STAXSTAMPFLAG", "STAXTAX1FLAG"},
              fixes);
    rows.clear();
    for (const GRate& x : b.rates)
        rows.push_back(
            {x.exchange, x.taxType, x.code, x.codeType, x.symbol, v(x.from), v(x.to), v(x.taxper), v(x.maxTax)});
    db.copyIn(c.table("TAXMASTER"),
              {"EXCHANGE", "TAXTYPE", "CLIENTCD", "CODETYPE", "SYMBOL", "DATEFROM", "DATETO", "TAXPER", "MAX_TAX"},
              rows);
    rows.clear();
    for (const GFee& x : b.fees)
        rows.push_back({x.exchange, x.client, x.symbol, x.type, v(x.from), v(x.to), v(x.perUnit)});
    db.copyIn(c.table("MARGINTABLE"),
              {"EXCHANGE", "CLIENTCODE", "SYMBOL", "TYPE", "DATEFROM", "DATETO", "TRANSACTION_FEE_PERUNIT"}, rows);
    rows.clear();
    for (const GStax& x : b.stax) rows.push_back({"MCX", x.account, v(x.from), v(x.to), x.percent.toSqlText()});
    db.copyIn(c.table("STAXMST"), {"EXCHANGE", "TAXTYPE", "DATEFROM", "DATETO", "TAXPER"}, rows);
    rows.clear();
    for (const GTrade& t : b.trades)
        rows.push_back({t.client, t.date, t.exchange, t.instrument, t.symbol, v(t.expiry), t.qty.toSqlText(),
                        t.price.toSqlText(), t.mult.toSqlText(), v(t.multi1), v(t.brok), t.status, t.brokflag});
    db.copyIn(c.table("COTRNMAST"),
              {"CLIENTCODE", "TRADE_DATE", "EXCHANGE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "TRN_QTY",
               "TRADEPRICE", "MULTIPLIER", "MULTI1", "TRN_BROK", "TRADESTATUS", "BROKFLAG"},
              rows);
    tx.commit();
}

// Stores one round over the settings of the round before; the book itself stays as it is.
void storeRound(TestCompany& c, const GRound& x) {
    Db& db = c.db();
    c.session().CompanyName = x.firm;
    setParameters(c, x.turnTaxOnExp);
    // Changes a PARA row that already exists and would touch nothing if there were none for MCX.
    // The two account codes are those the book's service tax rows are stored under, which is what
    // links a charge to its rate.
    db.exec("UPDATE " + c.table("PARA") +
                " SET STAXPER = $1::numeric, STAXPER_OLD = $2::numeric, NEWSTAXDATE = $3::date, NSETAXCD = 'TRNAC',"
                " STAMPDUTYCONTROL = 'STPAC', STAMPDUTYPER = $4::numeric, STAMPDUTY_ROUND = $5::text,"
                " STAXTURN_ACTIVATE = 'Y' WHERE EXCHANGE = 'MCX'",
            {v(x.staxNew), v(x.staxOld), v(x.newStaxDate), v(x.paraStampPer), x.stampRound});
    // A round may have no set-up row, so one left from the round before would wrongly apply to it.
    db.exec("DELETE FROM " + c.table("TAX_DETAIL"));
    if (x.tax1)
        insertMergedRow(c, "TAX_DETAIL",
                  {{"EXCHANGE", "MCX"},
                   {"TAXTYPE", "TAX1"},
                   {"NARRATION", "Tax1"},
                   {"CONTROLAC", "TAX1AC"},
                   {"ROUNDOFF", x.tax1->roundOff},
                   {"ONEXP", x.tax1->onExp}});
    // The account here differs from the stamp duty account in PARA, and the book has no service
    // tax rate for it. Looking the rate up by this one would give no tax.
    if (x.stamp)
        insertMergedRow(c, "TAX_DETAIL",
                  {{"EXCHANGE", "MCX"},
                   {"TAXTYPE", "STAMPDUTY"},
                   {"NARRATION", "Stamp"},
                   {"CONTROLAC", "STAMPX"},
                   {"ROUNDOFF", x.stamp->roundOff},
                   {"ONEXP", x.stamp->onExp}});
    // Another exchange's set-up plays no part.
    insertMergedRow(c, "TAX_DETAIL",
              {{"EXCHANGE", "NCDEX"},
               {"TAXTYPE", "TAX1"},
               {"NARRATION", "Tax1"},
               {"CONTROLAC", "NSEAC"},
               {"ROUNDOFF", "Y"},
               {"ONEXP", "Y"}});
}

// --- The calculation from the rules ---

TEST(BillFigures, EveryColumnOfAGeneratedBookAgreesWithTheRules) {
    TestCompany c;
    // One generator makes both the book and the rounds, so the rounds depend on the number of
    // draws the book took.
    Rng r;
    const Book book = generate(r);
    store(c, book);
    const Book loaded = LoadBook(c);  // the same book as read back, for the bill posting's test of the same figures
    QStringList clients;
    for (const GParty& p : book.parties) clients << p.code;
    int mismatches = 0;
    QHash<QString, int> charged;  // bills with a figure other than 0, by column
    // Four rounds, two days, five kinds of bill and both stamp settings make 80 runs of 15
    // clients, 1200 bills in all.
    for (int n = 0; n < 4; ++n) {
        const GRound round = generateRound(r, n);
        storeRound(c, round);
        // Read back after storeRound, so the expected figures can also be worked out from what the
        // tables hold and compared with those from memory.
        GRound loadedRound = LoadRound(c);
        loadedRound.staxTurn = round.staxTurn;  // the run's argument, not the table's
        for (const QDate& day : {kD0, kD1}) {
            for (const auto& [billType, flag] : std::vector<std::pair<QString, QString>>{
                     {"DLYMTM", "Y"}, {"DLYMTM", "N"}, {"DLYEXP", "N"}, {"OPTDLY", "N"}, {"OPTEXP", "Y"}}) {
                for (const QString newStamp : {"N", "Y"}) {
                    const Bill bill{day, billType, flag, newStamp};
                    charges::BillRun run = runOf(billType, flag, newStamp, round.staxTurn);
                    run.tradeDate = day;
                    // The posting date is three days after the trade date, so that storing one in
                    // the place of the other is noticed.
                    run.postingDate = day.addDays(3);
                    // Each run starts with an empty bill table, as the rows read below are not
                    // picked by run.
                    c.db().exec("DELETE FROM " + c.table("COBILL"));
                    {
                        Transaction tx(c.db());
                        charges::SaveBills(c.session(), run, clients, cobillWriter());
                        tx.commit();
                    }
                    const std::vector<Row> rows =
                        c.db().rows("SELECT CLIENTID, BILLNO, BDATE, BILLDATE, EXCHANGE, BILLTYPE, " +
                                    kBillChargeColumns.join(", ") + " FROM " + c.table("COBILL"));
                    // The pointers refer into rows, which stays unchanged for as long as they are
                    // used.
                    QHash<QString, const Row*> stored;
                    for (const Row& row : rows) stored.insert(row.text("CLIENTID"), &row);
                    // A client without trades must have a bill row too.
                    ASSERT_EQ(stored.size(), clients.size());
                    const QString where = QString("seed %1 round %2 %3 %4 flag %5 new stamp %6")
                                              .arg(kSeed)
                                              .arg(n)
                                              .arg(day.toString("dd-MM-yyyy"), billType, flag, newStamp);
                    for (const GParty& p : book.parties) {
                        ASSERT_TRUE(stored.contains(p.code)) << p.code.toStdString();
                        const Row& got = *stored.value(p.code);
                        // For client R03 on 3 May the number of a DLYMTM bill is
                        // "DLYMTM/R03-0305".
                        EXPECT_EQ(got.text("BILLNO"), billType + "/" + p.code + "-" + day.toString("ddMM"))
                            << where.toStdString();
                        EXPECT_EQ(got.date("BDATE"), day);
                        EXPECT_EQ(got.date("BILLDATE"), run.postingDate);
                        EXPECT_EQ(got.text("EXCHANGE"), "MCX");
                        EXPECT_EQ(got.text("BILLTYPE"), billType);
                        const QStringList expected = BillChargeFigures(book, round, bill, p);
                        // The loaded book may list its clients in another order, so the same
                        // client is found by code and not by position.
                        const GParty& again = *std::find_if(loaded.parties.begin(), loaded.parties.end(),
                                                            [&](const GParty& x) { return x.code == p.code; });
                        EXPECT_EQ(BillChargeFigures(loaded, loadedRound, bill, again), expected) << where.toStdString();
                        for (int k = 0; k < kBillChargeColumns.size(); ++k) {
                            const QString figure = got.text(kBillChargeColumns[k]);
                            // Counts what the rules expect, not what was stored, so the check at
                            // the end measures the book itself.
                            if (expected[k] != "0.00") ++charged[kBillChargeColumns[k]];
                            if (figure == expected[k]) continue;
                            // Each wrong figure is reported without stopping, so one failure shows
                            // which columns and clients go wrong together.
                            ++mismatches;
                            ADD_FAILURE() << where.toStdString() << " client " << p.code.toStdString() << " "
                                          << kBillChargeColumns[k].toStdString() << ": expected "
                                          << expected[k].toStdString() << ", stored " << figure.toStdString();
                        }
                    }
                    // Tested after a whole run, so the run that passes the limit still reports all
                    // its mismatches. FAIL then leaves the test, and the remaining runs are
                    // skipped.
                    if (mismatches > 40) FAIL() << "too many mismatches; the first are above";
                }
            }
        }
    }
    // Agreement on zeros would prove little, so each column must have been charged on more than 15
    // of the bills.
    for (const QString& column : kBillChargeColumns)  // the book is not one of empty bills
        EXPECT_GT(charged.value(column), 15) << column.toStdString() << " is 0 on nearly every bill";
}

// The transaction-tax file of a generated day against the rules: the day's sales by client and contract at the
// rate, the clients paid their charges negative, client totals to the rupee unless the exchange takes the tax on
// the bill from that day on, the day total to the rupee.
TEST(SttFileFigures, EveryRowOfAGeneratedDayAgreesWithTheRules) {
    TestCompany c;
    Rng r;
    struct Client {
        QString code, cstt, method;
        bool fixes = true;
    };
    std::vector<Client> clients;
    for (int i = 0; i < 12; ++i)
        clients.push_back({QString("S%1").arg(i, 2, 10, QChar('0')), r.pickText({"Y", "", "N", " ", "Y"}),
                           r.pickText({"Charge", "Pay", "", "Charge"}), !r.chance(10)});
    std::vector<GTrade> trades;
    // Kept in step with trades by index, so an entry must be added to both in the same turn.
    std::vector<QString> options;  // OPTIONTYPE of each trade
    const QStringList fractions = {"", ".5", ".005", ".0050", ".125", ".3333", ".9999", ".0001", ".075"};
    for (const Client& cl : clients) {
        for (int k = r.below(10); k > 0; --k) {
            GTrade t;
            t.client = cl.code;
            t.exchange = r.chance(90) ? "MCX" : "NCDEX";
            // One trade in ten falls on the later day and must stay out of the file for the first.
            t.date = r.chance(90) ? kD0 : kD1;
            t.instrument = r.pickText({"FUTCOM", "FUTCOM", "OPTCOM", "OPTFUT"});
            t.symbol = r.pickText({"GOLD", "SILVER", "ZINC"});
            t.expiry = r.chance(80) ? kLater : kD0;
            t.status = r.pickText({"11", "11", "12", "BF", "CF", "CL", "EX", "AS", "", "11"});
            // Quantities run from -28 to 12, so about two trades in three are sales, the side the
            // file is made from.
            t.qty = Decimal::fromInteger(r.below(41) - 28);
            t.price =
                r.chance(5) ? Decimal() : Decimal::fromText(QString::number(r.below(9000)) + r.pickText(fractions));
            t.mult = Decimal::fromInteger(1);
            trades.push_back(t);
            options.push_back(t.instrument.startsWith("OPT") ? r.pickText({"CE", "PE"}) : QString());
        }
    }
    {
        Transaction tx(c.db());
        std::vector<QVariantList> parties, fixes, rows;
        for (const Client& cl : clients) {
            parties.push_back({cl.code, "Client " + cl.code});
            // A client without settings on MCX is left out of the file by the rules below,
            // although it has an NCDEX row.
            if (cl.fixes) fixes.push_back({cl.code, "MCX", cl.cstt, cl.method});
            fixes.push_back({cl.code, "NCDEX", "N", "Pay"});  // another exchange's settings play no part
        }
        // A zero price is stored as "0" for trades at an even position and as an empty text at an
        // odd one. Both must count as having no price.
        for (size_t i = 0; i < trades.size(); ++i) {
            const GTrade& t = trades[i];
            rows.push_back(
                {t.client, t.date, t.exchange, t.instrument, t.symbol, v(t.expiry), options[i], t.qty.toSqlText(),
                 t.price.isZero() && i % 2 ? QVariant(QString()) : QVariant(t.price.toSqlText()), "1", t.status});
        }
        c.db().copyIn(c.table("PARTYMST"), {"PAR_CODE", "PAR_NAME"}, parties);
        c.db().copyIn(c.table("PARTYMST_FIXES"), {"PARTY_CD", "EXCHANGE", "CSTT", "BROKERAGEMETHOD"}, fixes);
        c.db().copyIn(c.table("COTRNMAST"),
                      {"CLIENTCODE", "TRADE_DATE", "EXCHANGE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "OPTIONTYPE",
                       "TRN_QTY", "TRADEPRICE", "MULTIPLIER", "TRADESTATUS"},
                      rows);
        tx.commit();
    }
    // The four rounds make the file for the same day again and the test does not clear the table,
    // so each run has to replace the rows of the one before.
    for (int n = 0; n < 4; ++n) {
        const Decimal rate = r.pick<Decimal>({D("0.0170"), D("0.01"), D("0.05"), D("0.1234")});
        // Of the three values only the first trade date puts the tax on the bill for this file:
        // the other date is still to come, and an unset one never takes effect.
        const QDate effect = r.pick<QDate>({QDate(), kD0, kD1});
        const QString broker1 = r.chance(50) ? r.pickText({"S01", "S02", "S03"}) : QString();
        const QString broker2 = r.chance(30) ? r.pickText({"S04", "S05"}) : QString();
        c.db().exec("UPDATE " + c.table("PARA") + " SET FOSTTONBILLEFFECTDATE = $1::date WHERE EXCHANGE = 'MCX'",
                    {v(effect)});
        makesttfile(c.session(), "MCX", kD0, rate, broker1, broker2);

        // The rules: "30" rows keyed by client, instrument, symbol, expiry and option type.
        struct Contract {
            Decimal qty, value, futures;
        };
        // The map sorts by its key, and the expected rows must come out in the order of the query
        // below. That is why the key's parts follow its ORDER BY and why the expiry is written
        // year first, so that text order is date order.
        QMap<QString, Contract> contracts;
        for (size_t i = 0; i < trades.size(); ++i) {
            const GTrade& t = trades[i];
            const Client& cl =
                *std::find_if(clients.begin(), clients.end(), [&](const Client& x) { return x.code == t.client; });
            const QString cstt = cl.cstt.trimmed();  // kept departure: a blank flag is no flag
            // Only sales on MCX that day count, by clients with settings there whose flag is blank
            // or "Y". Trades without a status, with one of the five listed statuses or without a
            // price are left out, and so are those of the two broker codes.
            if (t.exchange != "MCX" || t.date != kD0 || !cl.fixes || !t.qty.isNegative() || t.status.isEmpty() ||
                in(t.status, {"BF", "CF", "CL", "EX", "AS"}) || !(cstt.isEmpty() || cstt == "Y") || t.price.isZero() ||
                t.client == broker1 || t.client == broker2)
                continue;
            Contract& k =
                contracts[QStringList{t.client, t.instrument, t.symbol, t.expiry.toString("yyyyMMdd"), options[i]}.join(
                    '|')];
            // Sales are stored as negative quantities, while the file shows amounts without a
            // sign.
            k.qty += t.qty.abs();
            k.value += t.qty.abs() * t.price;
            // The futures part is kept beside the full value, as the file has columns of its own
            // for it; for an option it stays 0.
            if (t.instrument.startsWith("FUT")) k.futures += t.qty.abs() * t.price;
        }
        const bool onBill = effect.isValid() && effect <= kD0;
        QStringList expected;
        QMap<QString, Decimal> perClient;
        for (auto it = contracts.cbegin(); it != contracts.cend(); ++it) {
            const QStringList key = it.key().split('|');
            const Client& cl =
                *std::find_if(clients.begin(), clients.end(), [&](const Client& x) { return x.code == key[0]; });
            // Tax is rounded for each contract: 10 sold at 1234.50 is 12345.00, and at a rate of
            // 0.0170 percent that is 2.09865, stored as 2.10.
            Decimal tax = cents(it->value * rate / Decimal::fromInteger(100));
            // Only the total tax turns negative for a "Pay" client; the futures tax column below
            // keeps its positive figure.
            if (cl.method == "Pay") tax = -tax;
            // Adds the rounded contract figures. Taxing the client's summed value instead could
            // differ in the last digit.
            perClient[key[0]] += tax;
            expected << QStringList{"30",
                                    key[0],
                                    key[0],
                                    key[1],
                                    key[2],
                                    key[4],
                                    it->qty.toText(0),
                                    cents(it->value).toText(2),
                                    cents(it->futures).toText(2),
                                    cents(it->futures * rate / Decimal::fromInteger(100)).toText(2),
                                    tax.toText(2)}
                            .join('|');
        }
        Decimal day;
        for (auto it = perClient.cbegin(); it != perClient.cend(); ++it) {
            // Without the tax on the bill, a client's total goes to the whole rupee, halves away
            // from zero: 2.50 becomes 3.00 and -2.50 becomes -3.00. The day total adds these
            // rounded totals, not the contract figures.
            const Decimal total = onBill ? *it : it->rounded(0, RoundingMode::HalfAwayFromZero);
            day += total;
            expected << QStringList{"20", it.key(), it.key(), "", "", "", "", "", "", "", total.toText(2)}.join('|');
        }
        // Without a single taxed sale there is no day row either, so the expected file is empty.
        if (!perClient.isEmpty())
            expected << QStringList{"10",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    day.rounded(0, RoundingMode::HalfAwayFromZero).toText(2)}
                            .join('|');
        QStringList got;
        // Descending record type gives the "30", "20" and "10" rows in the order expected was
        // built. Expiry takes part in the sorting but is not among the columns, so two contracts
        // that differ in expiry alone appear as two similar rows.
        for (const Row& row : c.db().rows(
                 "SELECT RECORDTYPE, ORGCLIENTCODE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, OPTION_TYPE, SELL_QTY, "
                 "SELL_VALUE,"
                 " FUTURES_SELL, STT_FUTURES, TOTALSTT FROM " +
                     c.table("STTFILECO") +
                     " WHERE EXCHANGE = 'MCX' AND STTDATE = $1::date AND TYPE = 'M'"
                     " ORDER BY RECORDTYPE DESC, ORGCLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTION_TYPE",
                 {kD0})) {
            QStringList cells;
            for (int i = 0; i < row.columnCount(); ++i) cells << row.text(i);
            got << cells.join('|');
        }
        EXPECT_EQ(got, expected) << "seed " << kSeed << " round " << n << " rate " << rate.toText(4).toStdString()
                                 << " effect " << effect.toString("dd-MM-yyyy").toStdString() << " brokers "
                                 << broker1.toStdString() << "/" << broker2.toStdString();
        // Guards against a round that agrees only because next to nothing was left to tax.
        EXPECT_GT(contracts.size(), 10);
    }
}

// The working days of a generated calendar against the rules: Saturdays, Sundays and holidays are passed over,
// every exchange's holidays going forward and only the exchange's own going back; the two worked rest days; and
// (kept departure) a later day on which the exchange traded is its previous working day.
TEST(WorkingDayFigures, NextAndPreviousOfAGeneratedCalendarAgreeWithTheRules) {
    TestCompany c;
    Rng r;
    const QDate first{2019, 10, 1}, last{2020, 3, 15};
    const int span = int(first.daysTo(last));
    struct Holiday {
        QDate day;
        QString exchange;
    };
    std::vector<Holiday> holidays;
    // The list holds MCX, NCDEX and rows with no exchange. Days may repeat and may fall on
    // weekends.
    for (int k = 0; k < 40; ++k) holidays.push_back({first.addDays(r.below(span)), r.pickText({"MCX", "NCDEX", ""})});
    // The Monday after the worked Sunday of 27 October 2019, so going one day on from that Sunday
    // meets a holiday at once.
    holidays.push_back({QDate(2019, 10, 28), "MCX"});
    // Trades may fall on rest days and holidays too, which is where they change the previous
    // working day.
    std::vector<QDate> traded;
    for (int k = 0; k < 8; ++k) traded.push_back(first.addDays(r.below(span)));
    for (const Holiday& h : holidays)
        c.db().exec("INSERT INTO " + c.table("HOLIDAY") + " (EXCHANGE, HDATE) VALUES ($1::text, $2::date)",
                    {h.exchange, h.day});
    for (const QDate& d : traded)
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (TRADE_DATE, EXCHANGE, CLIENTCODE, TRN_QTY)"
                        " VALUES ($1::date, 'MCX', 'C1', 1)",
                    {d});
    // A null exchange asks for a holiday of any exchange. With an exchange given, only rows naming
    // it count, so one stored without an exchange stops the search going forward but not the one
    // going back.
    const auto holiday = [&](const QDate& d, const QString& exchange) {
        return std::any_of(holidays.begin(), holidays.end(), [&](const Holiday& h) {
            return h.day == d && (exchange.isNull() || (!h.exchange.isEmpty() && h.exchange == exchange));
        });
    };
    // The first two starts are the days on which the worked rest days matter: Sunday 27 October
    // 2019 going forward, and Monday 3 February 2020, whose previous day may be Saturday the 1st.
    // The other two are the Saturdays beside them.
    std::vector<QDate> starts = {QDate(2019, 10, 27), QDate(2020, 2, 3), QDate(2019, 10, 26), QDate(2020, 2, 1)};
    // Starts keep at least ten days from either end of the calendar, so the searches run among the
    // generated holidays.
    for (int k = 0; k < 50; ++k) starts.push_back(first.addDays(10 + r.below(span - 20)));
    for (const QDate& start : starts) {
        const int days = r.pick<int>({0, 0, 1, 1, 2, 5});
        QDate next;
        // The days are calendar days, added before the search: a Friday plus 1 gives a Saturday,
        // and the answer is then the Monday unless that is a holiday. The loop has no limit of its
        // own and ends because the holidays do.
        for (int n = days;; ++n) {
            const QDate cand = start.addDays(n);
            const bool rest =
                cand.dayOfWeek() == Qt::Saturday || (cand.dayOfWeek() == Qt::Sunday && start != QDate(2019, 10, 27));
            if (!rest && !holiday(cand, QString())) {
                next = cand;
                break;
            }
        }
        EXPECT_EQ(nextworkday(c.session(), start, "MCX", days), next)
            << "seed " << kSeed << " from " << start.toString("dd-MM-yyyy").toStdString() << " + " << days;
        for (const QString exchange : {"MCX", "NCDEX"}) {
            QDate prev;
            // Starts one day back, so the start itself is never its own previous working day.
            for (int n = 1;; ++n) {
                const QDate cand = start.addDays(-n);
                const bool rest =
                    cand.dayOfWeek() == Qt::Sunday || (cand.dayOfWeek() == Qt::Saturday && start != QDate(2020, 2, 3));
                if (!rest && !holiday(cand, exchange)) {
                    prev = cand;
                    break;
                }
            }
            // The trades are stored for MCX only. The loop keeps the latest traded day between the
            // day found and the start: from Monday 6 January 2020 with Friday the 3rd found, a
            // trade on Saturday the 4th makes the 4th the answer.
            if (exchange == "MCX")
                for (const QDate& d : traded)
                    if (d > prev && d < start) prev = d;
            EXPECT_EQ(prevworkday(c.session(), start, exchange), prev)
                << "seed " << kSeed << " from " << start.toString("dd-MM-yyyy").toStdString() << " "
                << exchange.toStdString();
        }
    }
}

}  // namespace
}  // namespace tarvex::test
