// Every column of the bill row on a generated book, against a calculation written here from the rules alone: the
// clients' settings, the rate rows (ranges that change between the two trade dates, client, state, branch and
// common rows, rows stored later), and trades of every kind at awkward prices. Deterministic: one fixed seed; a
// mismatch names the seed, the run, the client, the column and both figures.

#include "charge_book.h"

#include "charges/stt_file.h"
#include "charges/taxes.h"
#include "masters/working_days.h"
#include "support/charge_bill_writer.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace tarvex::test {
namespace {

constexpr unsigned kSeed = 20261221;
const QDate kD0{2024, 5, 3};  // a Friday: the old rates
const QDate kD1{2024, 5, 6};  // the Monday the new rates start
const QDate kLater{2024, 5, 31};
const QDate kFrom{2000, 1, 1};
const QDate kTo{2050, 12, 31};

using Opt = std::optional<Decimal>;

Decimal D(const char* text) { return Decimal::fromText(text); }
Decimal cents(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); }
Decimal ceilOf(const Decimal& d) { return d.rounded(0, RoundingMode::Ceil); }
Decimal floorOf(const Decimal& d) { return d.rounded(0, RoundingMode::Floor); }
// A product past twelve places (a duty of twelve places times a percentage): cut there, far below the paisa.
Decimal wide(const Decimal& a, const Decimal& b) {
    return Decimal::multiply(a, b, Decimal::kPlaces, RoundingMode::HalfAwayFromZero);
}
QVariant v(const Opt& d) { return d ? QVariant(d->toSqlText()) : QVariant(QString()); }
QVariant v(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

struct Rng {
    std::mt19937 g{kSeed};
    int below(int n) { return int(g() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& xs) {
        return xs[size_t(below(int(xs.size())))];
    }
    QString pickText(const QStringList& xs) { return xs[below(int(xs.size()))]; }
};

struct GTrade {
    QString client, exchange, instrument, symbol, status, brokflag;
    QDate date, expiry;
    Decimal qty, price, mult;
    Opt multi1, brok;
};
struct GFixes {
    QString STAXMETHOD, TRANSACTIONFEEAPPLIED, STAMPDUTYAPPLIED, TAX1APPLIED, STAXTURNFLAG, STAXSTAMPFLAG, STAXTAX1FLAG;
};
struct GParty {
    QString code, branch, state;
    Opt stampPer;
    std::optional<GFixes> fixes;
};
struct GBranch {
    QString code;
    Opt per, max;
};
struct GRate {  // TAXMASTER, in the order stored
    QString exchange, taxType, code, codeType, symbol;
    QDate from, to;
    Opt taxper, maxTax;
};
struct GFee {  // MARGINTABLE, in the order stored
    QString exchange, client, symbol, type;
    QDate from, to;
    Opt perUnit;
};
struct GStax {
    QString account;
    QDate from, to;
    Decimal percent;
};
struct GDetail {
    QString roundOff, onExp;
};
// What one round sets for the whole exchange.
struct GRound {
    QString turnTaxOnExp, stampRound, firm;
    Opt paraStampPer, staxOld, staxNew;
    QDate newStaxDate;
    std::optional<GDetail> tax1, stamp;
    bool staxTurn = false;
};

struct Book {
    std::vector<GParty> parties;
    std::vector<GBranch> branches;
    std::vector<GRate> rates;
    std::vector<GFee> fees;
    std::vector<GStax> stax;
    std::vector<GTrade> trades;
};

bool valid(const QDate& from, const QDate& to, const QDate& day) {
    return from.isValid() && to.isValid() && from <= day && day <= to;
}
bool in(const QString& x, std::initializer_list<const char*> xs) {
    for (const char* s : xs)
        if (x == QLatin1String(s)) return true;
    return false;
}
QString orN(const QString& x) { return x.isEmpty() ? "N" : x; }
QString orC(const QString& x) { return x.isEmpty() ? "C" : x; }

// --- The generated book ---

Book generate(Rng& r) {
    Book b;
    b.branches = {{"HO", D("0.003"), D("75")}, {"B1", {}, {}}, {"B2", D("0.0045"), D("0")}, {"B3", D("0"), {}}};
    const QStringList symbols = {"GOLD", "SILVER", "ZINC", "CRUDE"};
    for (int i = 0; i < 14; ++i) {
        GParty p;
        p.code = QString("R%1").arg(i, 2, 10, QChar('0'));
        p.branch = r.pickText({"", "HO", "B1", "B2", "B3"});
        p.state = r.pickText({"", "MH", "KA", "GJ"});
        if (r.chance(40)) p.stampPer = r.pick<Decimal>({D("0"), D("0.002"), D("0.0035"), D("0.01")});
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
    for (const QString type : {"STAMPDUTY", "POSTAGE", "TAX1", "STAMPDUTY", "TAX1", "POSTAGE", "TAX2", "TOTMINBROK"}) {
        for (int k = 0; k < 9; ++k) {
            GRate x;
            x.exchange = r.chance(90) ? "MCX" : "NCDEX";
            x.taxType = type;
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
            x.symbol = r.chance(75) ? r.pickText(symbols) : QString();
            range(x.from, x.to);
            if (!r.chance(8)) {
                if (type == "POSTAGE")
                    x.taxper = r.pick<Decimal>({D("15"), D("20.5"), D("7.125"), D("0")});
                else if (type == "STAMPDUTY")
                    x.taxper = r.pick<Decimal>({D("0.05"), D("0.0125"), D("0.33"), D("1.005")});
                else
                    x.taxper = r.pick<Decimal>({D("0.013"), D("0.0005"), D("0.25"), D("1.5")});
            }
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
    std::shuffle(b.rates.begin(), b.rates.end(), r.g);
    // Fee rows: common ones per symbol and type, over ranges that change on D1, and a few clients' own.
    for (const QString& symbol : symbols) {
        for (const QString type : {"NORMAL", "SAME DAY"}) {
            if (r.chance(15)) continue;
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
    b.stax.push_back({"NSEAC", kFrom, kTo, D("50")});
    // Trades of both days, on MCX and a few on NCDEX, of every kind.
    const std::vector<Decimal> multipliers = {D("1"), D("10"), D("100"), D("0.5"), D("2.5")};
    const QStringList fractions = {"", ".5", ".005", ".0050", ".125", ".3333", ".9999", ".0001", ".075", ".6667"};
    for (const GParty& p : b.parties) {
        for (const QDate& day : {kD0, kD1, kD0.addDays(-1)}) {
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
                const int e = r.below(10);
                t.expiry = e < 4 ? day : e < 9 ? kLater : QDate();
                const int q = r.below(51) - 25;
                t.qty = Decimal::fromInteger(q == 0 && r.chance(70) ? 7 : q);
                t.price = Decimal::fromText(QString::number(1 + r.below(4000)) + r.pickText(fractions));
                if (r.chance(3)) t.price = Decimal();
                t.mult = r.pick(multipliers);
                if (r.chance(25)) t.multi1 = r.pick<Decimal>({D("1"), D("2"), D("89.6")});
                if (!r.chance(10))
                    t.brok = Decimal::fromText(QString("%1%2.%3")
                                                   .arg(r.chance(10) ? "-" : "")
                                                   .arg(r.below(60))
                                                   .arg(r.below(10000), 4, 10, QChar('0')));
                b.trades.push_back(t);
            }
        }
    }
    return b;
}

GRound generateRound(Rng& r, int n) {
    GRound x;
    x.turnTaxOnExp = r.pickText({"", "Y", "N"});
    x.stampRound = r.pickText({"", "Y", "N"});
    x.firm = n % 2 ? "QEV Commodities" : TestCompany::kDefaultFirm;
    if (r.chance(70)) x.paraStampPer = r.pick<Decimal>({D("0.0025"), D("0.1")});
    x.staxOld = r.chance(90) ? Opt(D("10.3")) : Opt();
    x.staxNew = r.chance(90) ? Opt(r.pick<Decimal>({D("12.36"), D("18")})) : Opt();
    x.newStaxDate = r.pick<QDate>({kD1, kD0, kD1.addDays(1), QDate()});
    const auto detail = [&r]() -> std::optional<GDetail> {
        if (r.chance(15)) return std::nullopt;
        return GDetail{r.pickText({"", "Y", "N"}), r.pickText({"", "Y", "N"})};
    };
    x.tax1 = n == 0 ? GDetail{"Y", "N"} : detail();
    x.stamp = detail();
    x.staxTurn = n != 1 || r.chance(50);
    return x;
}

void store(TestCompany& c, const Book& b) {
    Db& db = c.db();
    Transaction tx(db);
    db.exec("DELETE FROM " + c.table("BRANCHMST"));
    std::vector<QVariantList> rows;
    for (const GBranch& x : b.branches) rows.push_back({x.code, "Branch " + x.code, v(x.per), v(x.max)});
    db.copyIn(c.table("BRANCHMST"), {"CODE", "NAME", "BRSTAMPDUTYPER", "STAMP_MAX"}, rows);
    rows.clear();
    std::vector<QVariantList> fixes;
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

void storeRound(TestCompany& c, const GRound& x) {
    Db& db = c.db();
    c.session().CompanyName = x.firm;
    setParameters(c, x.turnTaxOnExp);
    db.exec("UPDATE " + c.table("PARA") +
                " SET STAXPER = $1::numeric, STAXPER_OLD = $2::numeric, NEWSTAXDATE = $3::date, NSETAXCD = 'TRNAC',"
                " STAMPDUTYCONTROL = 'STPAC', STAMPDUTYPER = $4::numeric, STAMPDUTY_ROUND = $5::text,"
                " STAXTURN_ACTIVATE = 'Y' WHERE EXCHANGE = 'MCX'",
            {v(x.staxNew), v(x.staxOld), v(x.newStaxDate), v(x.paraStampPer), x.stampRound});
    db.exec("DELETE FROM " + c.table("TAX_DETAIL"));
    if (x.tax1)
        insertRow(c, "TAX_DETAIL",
                  {{"EXCHANGE", "MCX"},
                   {"TAXTYPE", "TAX1"},
                   {"NARRATION", "Tax1"},
                   {"CONTROLAC", "TAX1AC"},
                   {"ROUNDOFF", x.tax1->roundOff},
                   {"ONEXP", x.tax1->onExp}});
    if (x.stamp)
        insertRow(c, "TAX_DETAIL",
                  {{"EXCHANGE", "MCX"},
                   {"TAXTYPE", "STAMPDUTY"},
                   {"NARRATION", "Stamp"},
                   {"CONTROLAC", "STAMPX"},
                   {"ROUNDOFF", x.stamp->roundOff},
                   {"ONEXP", x.stamp->onExp}});
    // Another exchange's set-up plays no part.
    insertRow(c, "TAX_DETAIL",
              {{"EXCHANGE", "NCDEX"},
               {"TAXTYPE", "TAX1"},
               {"NARRATION", "Tax1"},
               {"CONTROLAC", "NSEAC"},
               {"ROUNDOFF", "Y"},
               {"ONEXP", "Y"}});
}

// --- The calculation from the rules ---

struct Bill {
    QDate day;
    QString billType, flag, newStamp;
};

// The one calculation of a client's bill row, from the generated book alone.
class Oracle {
public:
    Oracle(const Book& b, const GRound& x, const Bill& bill) : b_(b), x_(x), bill_(bill) {}

    QStringList row(const GParty& p) const {
        const bool newPattern = bill_.newStamp == "Y";
        QStringList out;
        for (const Decimal& d :
             {staxBrok(p), turnCharge(p, false), gross(p), brok(p), newPattern ? stampNew(p) : stampOld(p),
              x_.staxTurn ? staxTurn(p) : Decimal(), staxStamp(p, newPattern), tax1(p), staxTax1(p), postage(p)})
            out << cents(d).toText(2);
        return out;
    }

private:
    const Book& b_;
    const GRound& x_;
    const Bill& bill_;

    std::vector<const GTrade*> tradesOf(const GParty& p) const {
        std::vector<const GTrade*> out;
        for (const GTrade& t : b_.trades)
            if (t.client == p.code && t.exchange == "MCX" && t.date == bill_.day) out.push_back(&t);
        return out;
    }
    static bool fut(const GTrade& t) { return t.instrument.startsWith("FUT"); }
    static bool opt(const GTrade& t) { return t.instrument.startsWith("OPT"); }
    // SQL comparisons: an empty side is never equal, never unequal.
    bool expiresThatDay(const GTrade& t) const { return t.expiry.isValid() && t.expiry == t.date; }
    bool expiresLater(const GTrade& t) const { return t.expiry.isValid() && t.expiry != t.date; }

    // The bill's trades by bill type. Departure kept by the system: a daily bill takes futures only, whatever the
    // expiry-day flag; the day's options are the daily option bill's, which charges them itself.
    bool selected(const GTrade& t, const QString& flag) const {
        const QString& bt = bill_.billType;
        if (bt == "DLYMTM") return fut(t) && (flag != "Y" || expiresLater(t));
        if (bt == "DLYEXP") return fut(t) && expiresThatDay(t);
        if (bt == "OPTDLY") return opt(t) && !t.status.isEmpty() && !in(t.status, {"EX", "AS"});
        if (bt == "OPTEXP") return opt(t) && in(t.status, {"EX", "AS"});
        return true;
    }
    bool selected(const GTrade& t) const { return selected(t, bill_.flag); }
    // The trades that bear the charges: no brought- or carried-forward rows (nor an empty status).
    bool charged(const GTrade& t) const { return selected(t) && !t.status.isEmpty() && !in(t.status, {"BF", "CF"}); }
    bool closeOut(const GTrade& t) const { return t.status == "CL"; }

    // The value factor: a currency pair's MULTI1 (1 when empty) for futures bills; the system values an option
    // bill's rows without it (kept departure, see the report).
    Decimal factor(const GTrade& t) const {
        return bill_.billType.startsWith("OPT") ? Decimal::fromInteger(1) : t.multi1.value_or(Decimal::fromInteger(1));
    }

    // Gross: minus quantity x price x multiplier x factor. Kept departure: each contract (symbol, instrument,
    // expiry, multiplier) to the paisa as its stock row stores it, the bill the sum of those.
    Decimal gross(const GParty& p) const {
        struct Group {
            QString symbol, instrument;
            QDate expiry;
            Decimal mult, value;
        };
        std::vector<Group> groups;
        for (const GTrade* t : tradesOf(p)) {
            if (!selected(*t)) continue;
            auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
                return x.symbol == t->symbol && x.instrument == t->instrument && x.expiry == t->expiry &&
                       x.mult == t->mult;
            });
            if (g == groups.end()) {
                groups.push_back({t->symbol, t->instrument, t->expiry, t->mult, {}});
                g = groups.end() - 1;
            }
            g->value += t->qty * t->price * t->mult * factor(*t);
        }
        Decimal sum;
        for (const Group& g : groups) sum -= cents(g.value);
        return sum;
    }

    Decimal brok(const GParty& p) const {
        Decimal sum;
        for (const GTrade* t : tradesOf(p))
            if (selected(*t)) sum += t->brok.value_or(Decimal());
        return sum;
    }

    // The fee per unit: the common row of the symbol and rate type must exist; the client's own row, when there is
    // one, gives the fee (left to us: of several, the one of the trade's symbol, else the one without, else the
    // last stored); of each the row stored last. nullopt: no charge.
    Opt fee(const GParty& p, const GTrade& t) const {
        const QString type = t.brokflag == "SD" ? "SAME DAY" : "NORMAL";
        const GFee *common = nullptr, *ofSymbol = nullptr, *noSymbol = nullptr, *last = nullptr;
        for (const GFee& f : b_.fees) {
            if (f.exchange != "MCX" || f.type != type || !valid(f.from, f.to, bill_.day)) continue;
            if (f.client.isEmpty()) {
                if (!t.symbol.isEmpty() && f.symbol == t.symbol) common = &f;
            } else if (f.client == p.code) {
                last = &f;
                if (!t.symbol.isEmpty() && f.symbol == t.symbol) ofSymbol = &f;
                if (f.symbol.isEmpty()) noSymbol = &f;
            }
        }
        if (!common) return std::nullopt;
        const GFee* own = ofSymbol ? ofSymbol : noSymbol ? noSymbol : last;
        return own ? own->perUnit : common->perUnit;
    }

    // The transaction charge: close-outs left out for an expiry bill (or, for its service tax, any bill) when
    // TURNTAXONEXP is "N".
    Decimal turnCharge(const GParty& p, bool forItsTax) const {
        if (!p.fixes) return {};
        const QString applied = p.fixes->TRANSACTIONFEEAPPLIED;
        if (applied != "C" && applied != "P") return {};
        const bool closeOutsFree = x_.turnTaxOnExp == "N" && (forItsTax || bill_.billType == "DLYEXP");
        Decimal sum;
        for (const GTrade* t : tradesOf(p)) {
            if (!charged(*t) || (closeOutsFree && closeOut(*t))) continue;
            if (const Opt f = fee(p, *t)) sum += *f * t->qty.abs();
        }
        return applied == "P" ? -sum : sum;
    }

    Opt staxRate(const QString& account) const {
        for (const GStax& s : b_.stax)
            if (s.account == account && valid(s.from, s.to, bill_.day)) return s.percent;
        return std::nullopt;
    }

    Decimal staxTurn(const GParty& p) const {
        if (!p.fixes || orC(p.fixes->STAXTURNFLAG) == "N") return {};
        return turnCharge(p, true) * staxRate("TRNAC").value_or(Decimal()) / Decimal::fromInteger(100);
    }

    // The exchange's rate: the old one before the change date, the new one from it; no change date, the new one.
    Decimal staxPer() const {
        if (x_.newStaxDate.isValid() && bill_.day < x_.newStaxDate) return x_.staxOld.value_or(Decimal());
        return x_.staxNew.value_or(Decimal());
    }

    Decimal staxBrok(const GParty& p) const {
        if (!p.fixes) return {};
        const QString method = p.fixes->STAXMETHOD;
        Decimal sum;
        for (const GTrade* t : tradesOf(p)) {
            // A daily bill always leaves the contracts expiring that day out of this tax.
            if (!selected(*t, bill_.billType == "DLYMTM" ? "Y" : bill_.flag)) continue;
            const Decimal brokerage = t->brok.value_or(Decimal());
            if (method == "Charge")
                sum += brokerage;
            else if (method == "Pay")
                sum -= brokerage.abs();
        }
        return cents(sum * staxPer() / Decimal::fromInteger(100));
    }

    const GBranch& branchOf(const GParty& p) const {
        const QString code = p.branch.isEmpty() ? "HO" : p.branch;
        return *std::find_if(b_.branches.begin(), b_.branches.end(), [&](const GBranch& x) { return x.code == code; });
    }

    // Earlier pattern: a percentage of the value traded (kept departures: each leg's value without its sign, a
    // currency pair's at its factor), rounded up when the exchange says so, held to the branch's ceiling.
    Decimal stampOld(const GParty& p) const {
        const GBranch& br = branchOf(p);
        const Decimal percent = p.stampPer ? *p.stampPer : br.per ? *br.per : x_.paraStampPer.value_or(Decimal());
        Decimal sum;
        const QString applied = p.fixes ? p.fixes->STAMPDUTYAPPLIED : QString();
        if (applied == "C" || applied == "P")
            for (const GTrade* t : tradesOf(p))
                if (charged(*t))
                    sum += (t->qty * t->price * t->mult * factor(*t)).abs() * percent / Decimal::fromInteger(100);
        if (applied == "P") sum = -sum;
        Decimal amount = orN(x_.stampRound) == "Y" ? ceilOf(sum) : sum;
        const Decimal max = br.max.value_or(Decimal());
        if (!max.isZero() && amount > max) amount = max;
        return amount;
    }

    // The rate row of the client, else its state, else its branch ("HO" for none), else the common row; within a
    // step the row stored last.
    const GRate* stepped(const GParty& p, const QString& taxType) const {
        const auto last = [&](auto matches) -> const GRate* {
            const GRate* found = nullptr;
            for (const GRate& r : b_.rates)
                if (r.exchange == "MCX" && r.taxType == taxType && valid(r.from, r.to, bill_.day) && matches(r))
                    found = &r;
            return found;
        };
        const QString branch = p.branch.isEmpty() ? "HO" : p.branch;
        if (auto r = last([&](const GRate& r) { return r.code == p.code && in(r.codeType, {"CLIENT", ""}); })) return r;
        if (auto r =
                last([&](const GRate& r) { return !p.state.isEmpty() && r.code == p.state && r.codeType == "STATE"; }))
            return r;
        if (auto r = last([&](const GRate& r) { return r.code == branch && r.codeType == "BRANCH"; })) return r;
        return last([&](const GRate& r) { return r.code == "ZZZZZZ"; });
    }

    Decimal stampNew(const GParty& p) const {
        if (!p.fixes || !x_.stamp) return {};
        const QString applied = orN(p.fixes->STAMPDUTYAPPLIED);
        if (applied == "N") return {};
        const GRate* rate = stepped(p, "STAMPDUTY");
        if (!rate || !rate->taxper) return {};
        const bool closeOutsFree = bill_.billType == "DLYEXP" && orN(x_.stamp->onExp) == "N";
        Decimal units;
        for (const GTrade* t : tradesOf(p))
            if (charged(*t) && !(closeOutsFree && closeOut(*t))) units += t->qty.abs();
        Decimal amount = cents(units * *rate->taxper);
        if (orN(x_.stamp->roundOff) == "Y") amount = applied == "P" ? floorOf(amount) : ceilOf(amount);
        const Decimal max = rate->maxTax.value_or(Decimal());
        if (!max.isZero() && amount > max) amount = max;
        return applied == "P" ? -amount : amount;
    }

    bool ownFlags() const {
        return x_.firm.startsWith("QEV") || x_.firm.startsWith("ZOLB") || x_.firm.startsWith("KARVU");
    }

    // Kept departure: the tax is on the duty as billed (after its rounding and ceiling), in both patterns.
    Decimal staxStamp(const GParty& p, bool newPattern) const {
        if (!p.fixes) return {};
        const QString flag = orC(ownFlags() ? p.fixes->STAXSTAMPFLAG : p.fixes->STAXTURNFLAG);
        if (flag == "N" || orN(p.fixes->STAMPDUTYAPPLIED) == "N") return {};
        const Decimal duty = newPattern ? stampNew(p) : stampOld(p);
        return wide(duty, staxRate("STPAC").value_or(Decimal()) / Decimal::fromInteger(100));
    }

    const GRate* tax1Row(const GParty& p) const {
        const auto last = [&](const QString& code) -> const GRate* {
            const GRate* found = nullptr;
            for (const GRate& r : b_.rates)
                if (r.exchange == "MCX" && r.taxType == "TAX1" && valid(r.from, r.to, bill_.day) && r.code == code)
                    found = &r;
            return found;
        };
        const GRate* own = last(p.code);
        return own ? own : last("ZZZZZZ");
    }

    Decimal tax1(const GParty& p) const {
        if (!p.fixes || !x_.tax1) return {};
        const QString applied = orN(p.fixes->TAX1APPLIED);
        if (applied == "N") return {};
        const GRate* rate = tax1Row(p);
        if (!rate || !rate->taxper) return {};
        const bool closeOutsFree = bill_.billType == "DLYEXP" && orN(x_.tax1->onExp) == "N";
        Decimal amount;
        for (const GTrade* t : tradesOf(p))
            if (charged(*t) && !(closeOutsFree && closeOut(*t)) && !t->symbol.isEmpty() && t->symbol == rate->symbol)
                amount += cents(t->qty.abs() * *rate->taxper);
        if (orN(x_.tax1->roundOff) == "Y") amount = ceilOf(amount);
        return applied == "P" ? -amount : amount;
    }

    // Kept departure: the tax on the additional tax as billed (not on the value traded at its rate as a
    // percentage), rounded up like the tax itself, with its sign.
    Decimal staxTax1(const GParty& p) const {
        if (!p.fixes) return {};
        if (orC(ownFlags() ? p.fixes->STAXTAX1FLAG : p.fixes->STAXTURNFLAG) == "N") return {};
        const Decimal tax = tax1(p);
        Decimal stax = wide(tax.abs(), staxRate("TAX1AC").value_or(Decimal()) / Decimal::fromInteger(100));
        if (x_.tax1 && orN(x_.tax1->roundOff) == "Y") stax = ceilOf(stax);
        return tax.isNegative() ? -stax : stax;
    }

    Decimal postage(const GParty& p) const {
        const GRate* rate = stepped(p, "POSTAGE");
        if (!rate) return {};
        for (const GTrade* t : tradesOf(p))
            if (charged(*t) && !closeOut(*t)) return rate->taxper.value_or(Decimal());
        return {};
    }
};

const QStringList kColumns = {"STAX",      "NSETAX",     "GROSSAMT", "BROK",      "STAMP",
                              "STAX_TURN", "STAX_STAMP", "TAX1",     "STAX_TAX1", "POSTCHRG"};

TEST(BillFigures, EveryColumnOfAGeneratedBookAgreesWithTheRules) {
    TestCompany c;
    Rng r;
    const Book book = generate(r);
    store(c, book);
    QStringList clients;
    for (const GParty& p : book.parties) clients << p.code;
    int mismatches = 0;
    QHash<QString, int> charged;  // bills with a figure other than 0, by column
    for (int n = 0; n < 4; ++n) {
        const GRound round = generateRound(r, n);
        storeRound(c, round);
        for (const QDate& day : {kD0, kD1}) {
            for (const auto& [billType, flag] : std::vector<std::pair<QString, QString>>{
                     {"DLYMTM", "Y"}, {"DLYMTM", "N"}, {"DLYEXP", "N"}, {"OPTDLY", "N"}, {"OPTEXP", "Y"}}) {
                for (const QString newStamp : {"N", "Y"}) {
                    const Bill bill{day, billType, flag, newStamp};
                    charges::BillRun run = runOf(billType, flag, newStamp, round.staxTurn);
                    run.tradeDate = day;
                    run.postingDate = day.addDays(3);
                    c.db().exec("DELETE FROM " + c.table("COBILL"));
                    {
                        Transaction tx(c.db());
                        charges::SaveBills(c.session(), run, clients, cobillWriter());
                        tx.commit();
                    }
                    const std::vector<Row> rows =
                        c.db().rows("SELECT CLIENTID, BILLNO, BDATE, BILLDATE, EXCHANGE, BILLTYPE, " +
                                    kColumns.join(", ") + " FROM " + c.table("COBILL"));
                    QHash<QString, const Row*> stored;
                    for (const Row& row : rows) stored.insert(row.text("CLIENTID"), &row);
                    ASSERT_EQ(stored.size(), clients.size());
                    const Oracle oracle(book, round, bill);
                    const QString where = QString("seed %1 round %2 %3 %4 flag %5 new stamp %6")
                                              .arg(kSeed)
                                              .arg(n)
                                              .arg(day.toString("dd-MM-yyyy"), billType, flag, newStamp);
                    for (const GParty& p : book.parties) {
                        ASSERT_TRUE(stored.contains(p.code)) << p.code.toStdString();
                        const Row& got = *stored.value(p.code);
                        EXPECT_EQ(got.text("BILLNO"), billType + "/" + p.code + "-" + day.toString("ddMM"))
                            << where.toStdString();
                        EXPECT_EQ(got.date("BDATE"), day);
                        EXPECT_EQ(got.date("BILLDATE"), run.postingDate);
                        EXPECT_EQ(got.text("EXCHANGE"), "MCX");
                        EXPECT_EQ(got.text("BILLTYPE"), billType);
                        const QStringList expected = oracle.row(p);
                        for (int k = 0; k < kColumns.size(); ++k) {
                            const QString figure = got.text(kColumns[k]);
                            if (expected[k] != "0.00") ++charged[kColumns[k]];
                            if (figure == expected[k]) continue;
                            ++mismatches;
                            ADD_FAILURE() << where.toStdString() << " client " << p.code.toStdString() << " "
                                          << kColumns[k].toStdString() << ": expected " << expected[k].toStdString()
                                          << ", stored " << figure.toStdString();
                        }
                    }
                    if (mismatches > 40) FAIL() << "too many mismatches; the first are above";
                }
            }
        }
    }
    for (const QString& column : kColumns)  // the book is not one of empty bills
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
    std::vector<QString> options;  // OPTIONTYPE of each trade
    const QStringList fractions = {"", ".5", ".005", ".0050", ".125", ".3333", ".9999", ".0001", ".075"};
    for (const Client& cl : clients) {
        for (int k = r.below(10); k > 0; --k) {
            GTrade t;
            t.client = cl.code;
            t.exchange = r.chance(90) ? "MCX" : "NCDEX";
            t.date = r.chance(90) ? kD0 : kD1;
            t.instrument = r.pickText({"FUTCOM", "FUTCOM", "OPTCOM", "OPTFUT"});
            t.symbol = r.pickText({"GOLD", "SILVER", "ZINC"});
            t.expiry = r.chance(80) ? kLater : kD0;
            t.status = r.pickText({"11", "11", "12", "BF", "CF", "CL", "EX", "AS", "", "11"});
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
            if (cl.fixes) fixes.push_back({cl.code, "MCX", cl.cstt, cl.method});
            fixes.push_back({cl.code, "NCDEX", "N", "Pay"});  // another exchange's settings play no part
        }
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
    for (int n = 0; n < 4; ++n) {
        const Decimal rate = r.pick<Decimal>({D("0.0170"), D("0.01"), D("0.05"), D("0.1234")});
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
        QMap<QString, Contract> contracts;
        for (size_t i = 0; i < trades.size(); ++i) {
            const GTrade& t = trades[i];
            const Client& cl =
                *std::find_if(clients.begin(), clients.end(), [&](const Client& x) { return x.code == t.client; });
            const QString cstt = cl.cstt.trimmed();  // kept departure: a blank flag is no flag
            if (t.exchange != "MCX" || t.date != kD0 || !cl.fixes || !t.qty.isNegative() || t.status.isEmpty() ||
                in(t.status, {"BF", "CF", "CL", "EX", "AS"}) || !(cstt.isEmpty() || cstt == "Y") || t.price.isZero() ||
                t.client == broker1 || t.client == broker2)
                continue;
            Contract& k =
                contracts[QStringList{t.client, t.instrument, t.symbol, t.expiry.toString("yyyyMMdd"), options[i]}.join(
                    '|')];
            k.qty += t.qty.abs();
            k.value += t.qty.abs() * t.price;
            if (t.instrument.startsWith("FUT")) k.futures += t.qty.abs() * t.price;
        }
        const bool onBill = effect.isValid() && effect <= kD0;
        QStringList expected;
        QMap<QString, Decimal> perClient;
        for (auto it = contracts.cbegin(); it != contracts.cend(); ++it) {
            const QStringList key = it.key().split('|');
            const Client& cl =
                *std::find_if(clients.begin(), clients.end(), [&](const Client& x) { return x.code == key[0]; });
            Decimal tax = cents(it->value * rate / Decimal::fromInteger(100));
            if (cl.method == "Pay") tax = -tax;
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
            const Decimal total = onBill ? *it : it->rounded(0, RoundingMode::HalfAwayFromZero);
            day += total;
            expected << QStringList{"20", it.key(), it.key(), "", "", "", "", "", "", "", total.toText(2)}.join('|');
        }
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
    for (int k = 0; k < 40; ++k) holidays.push_back({first.addDays(r.below(span)), r.pickText({"MCX", "NCDEX", ""})});
    holidays.push_back({QDate(2019, 10, 28), "MCX"});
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
    const auto holiday = [&](const QDate& d, const QString& exchange) {
        return std::any_of(holidays.begin(), holidays.end(), [&](const Holiday& h) {
            return h.day == d && (exchange.isNull() || (!h.exchange.isEmpty() && h.exchange == exchange));
        });
    };
    std::vector<QDate> starts = {QDate(2019, 10, 27), QDate(2020, 2, 3), QDate(2019, 10, 26), QDate(2020, 2, 1)};
    for (int k = 0; k < 50; ++k) starts.push_back(first.addDays(10 + r.below(span - 20)));
    for (const QDate& start : starts) {
        const int days = r.pick<int>({0, 0, 1, 1, 2, 5});
        QDate next;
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
            for (int n = 1;; ++n) {
                const QDate cand = start.addDays(-n);
                const bool rest =
                    cand.dayOfWeek() == Qt::Sunday || (cand.dayOfWeek() == Qt::Saturday && start != QDate(2020, 2, 3));
                if (!rest && !holiday(cand, exchange)) {
                    prev = cand;
                    break;
                }
            }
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
