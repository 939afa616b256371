#include "support/bill_oracle.h"

#include "support/test_company.h"

#include <algorithm>

namespace tarvex::test {

namespace {

Decimal cents(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); }
Decimal ceilOf(const Decimal& d) { return d.rounded(0, RoundingMode::Ceil); }
Decimal floorOf(const Decimal& d) { return d.rounded(0, RoundingMode::Floor); }
// A product past twelve places (a duty of twelve places times a percentage): cut there, far below the paisa.
Decimal wide(const Decimal& a, const Decimal& b) {
    return Decimal::multiply(a, b, Decimal::kPlaces, RoundingMode::HalfAwayFromZero);
}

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
        return turnCharge(p, true) * staxRate(x_.trnAc).value_or(Decimal()) / Decimal::fromInteger(100);
    }

    Decimal staxPer() const { return ExchangeStaxPercent(x_, bill_.day); }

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
        return wide(duty, staxRate(x_.stampAc).value_or(Decimal()) / Decimal::fromInteger(100));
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
        Decimal stax = wide(tax.abs(), staxRate(x_.tax1Ac).value_or(Decimal()) / Decimal::fromInteger(100));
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

Opt optional(const Row& r, const QString& column) { return r.isNull(column) ? Opt() : Opt(r.decimal(column)); }

}  // namespace

const QStringList kBillChargeColumns = {"STAX",      "NSETAX",     "GROSSAMT", "BROK",      "STAMP",
                                        "STAX_TURN", "STAX_STAMP", "TAX1",     "STAX_TAX1", "POSTCHRG"};

QStringList BillChargeFigures(const Book& book, const GRound& round, const Bill& bill, const GParty& client) {
    return Oracle(book, round, bill).row(client);
}

Decimal ExchangeStaxPercent(const GRound& x, const QDate& date) {
    if (x.newStaxDate.isValid() && date < x.newStaxDate) return x.staxOld.value_or(Decimal());
    return x.staxNew.value_or(Decimal());
}

Book LoadBook(TestCompany& c) {
    Db& db = c.db();
    Book b;
    for (const Row& r :
         db.rows("SELECT CODE, BRSTAMPDUTYPER, STAMP_MAX FROM " + c.table("BRANCHMST") + " ORDER BY CODE"))
        b.branches.push_back({r.text("CODE"), optional(r, "BRSTAMPDUTYPER"), optional(r, "STAMP_MAX")});
    for (const Row& r :
         db.rows("SELECT p.PAR_CODE, p.BRANCHIND, p.STATECODE, p.STAMPDUTYPER, f.PARTY_CD, f.STAXMETHOD,"
                 " f.TRANSACTIONFEEAPPLIED, f.STAMPDUTYAPPLIED, f.TAX1APPLIED, f.STAXTURNFLAG, f.STAXSTAMPFLAG,"
                 " f.STAXTAX1FLAG FROM " +
                 c.table("PARTYMST") + " p LEFT JOIN " + c.table("PARTYMST_FIXES") +
                 " f ON f.PARTY_CD = p.PAR_CODE AND f.EXCHANGE = 'MCX' ORDER BY p.PAR_CODE")) {
        GParty p{r.text("PAR_CODE"), r.text("BRANCHIND"), r.text("STATECODE"), optional(r, "STAMPDUTYPER"), {}};
        if (!r.isNull("PARTY_CD"))
            p.fixes = GFixes{r.text("STAXMETHOD"),  r.text("TRANSACTIONFEEAPPLIED"), r.text("STAMPDUTYAPPLIED"),
                             r.text("TAX1APPLIED"), r.text("STAXTURNFLAG"),          r.text("STAXSTAMPFLAG"),
                             r.text("STAXTAX1FLAG")};
        b.parties.push_back(p);
    }
    for (const Row& r :
         db.rows("SELECT EXCHANGE, TAXTYPE, CLIENTCD, CODETYPE, SYMBOL, DATEFROM, DATETO, TAXPER, MAX_TAX"
                 " FROM " +
                 c.table("TAXMASTER") + " ORDER BY ROW_ID"))
        b.rates.push_back({r.text("EXCHANGE"), r.text("TAXTYPE"), r.text("CLIENTCD"), r.text("CODETYPE"),
                           r.text("SYMBOL"), r.date("DATEFROM"), r.date("DATETO"), optional(r, "TAXPER"),
                           optional(r, "MAX_TAX")});
    for (const Row& r : db.rows("SELECT EXCHANGE, CLIENTCODE, SYMBOL, TYPE, DATEFROM, DATETO, TRANSACTION_FEE_PERUNIT"
                                " FROM " +
                                c.table("MARGINTABLE") + " ORDER BY ROW_ID"))
        b.fees.push_back({r.text("EXCHANGE"), r.text("CLIENTCODE"), r.text("SYMBOL"), r.text("TYPE"),
                          r.date("DATEFROM"), r.date("DATETO"), optional(r, "TRANSACTION_FEE_PERUNIT")});
    for (const Row& r : db.rows("SELECT TAXTYPE, DATEFROM, DATETO, TAXPER FROM " + c.table("STAXMST") +
                                " WHERE EXCHANGE = 'MCX' ORDER BY DATEFROM"))
        b.stax.push_back({r.text("TAXTYPE"), r.date("DATEFROM"), r.date("DATETO"), r.decimal("TAXPER")});
    for (const Row& r : db.rows("SELECT CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, TRADESTATUS, BROKFLAG,"
                                " TRADE_DATE, EXPIRYDATE, TRN_QTY, TRADEPRICE, MULTIPLIER, MULTI1, TRN_BROK FROM " +
                                c.table("COTRNMAST") + " ORDER BY ROW_ID"))
        b.trades.push_back({r.text("CLIENTCODE"), r.text("EXCHANGE"), r.text("INSTRUMENT_TYPE"), r.text("SYMBOL"),
                            r.text("TRADESTATUS"), r.text("BROKFLAG"), r.date("TRADE_DATE"), r.date("EXPIRYDATE"),
                            r.decimal("TRN_QTY"), r.decimal("TRADEPRICE"), r.decimal("MULTIPLIER"),
                            optional(r, "MULTI1"), optional(r, "TRN_BROK")});
    return b;
}

GRound LoadRound(TestCompany& c) {
    Db& db = c.db();
    GRound x;
    x.firm = c.session().CompanyName;
    const auto para = db.firstRow(
        "SELECT STAXPER, STAXPER_OLD, NEWSTAXDATE, NSETAXCD, STAMPDUTYCONTROL, STAMPDUTYPER,"
        " STAMPDUTY_ROUND, STAXTURN_ACTIVATE FROM " +
        c.table("PARA") + " WHERE EXCHANGE = 'MCX' ORDER BY ROW_ID LIMIT 1");
    x.staxNew = optional(*para, "STAXPER");
    x.staxOld = optional(*para, "STAXPER_OLD");
    x.newStaxDate = para->date("NEWSTAXDATE");
    x.trnAc = para->text("NSETAXCD");
    x.stampAc = para->text("STAMPDUTYCONTROL");
    x.paraStampPer = optional(*para, "STAMPDUTYPER");
    x.stampRound = para->text("STAMPDUTY_ROUND");
    x.staxTurn = para->text("STAXTURN_ACTIVATE") == "Y";
    const auto parameters = db.firstRow("SELECT TURNTAXONEXP FROM " + c.table("PARAMETERS") + " LIMIT 1");
    x.turnTaxOnExp = parameters ? parameters->text(0) : QString();
    x.tax1Ac.clear();
    for (const Row& r : db.rows("SELECT TAXTYPE, ROUNDOFF, ONEXP, CONTROLAC FROM " + c.table("TAX_DETAIL") +
                                " WHERE EXCHANGE = 'MCX' AND TAXTYPE IN ('TAX1', 'STAMPDUTY')")) {
        const GDetail d{r.text("ROUNDOFF"), r.text("ONEXP")};
        if (r.text("TAXTYPE") == "TAX1") {
            x.tax1 = d;
            x.tax1Ac = r.text("CONTROLAC");
        } else {
            x.stamp = d;
        }
    }
    return x;
}

}  // namespace tarvex::test
