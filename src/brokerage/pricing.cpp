#include "brokerage/pricing.h"

#include "common/brokerage_method.h"
#include "common/db_helpers.h"

#include <algorithm>
#include <array>
#include <set>

namespace tarvex::brokerage {

namespace {

const Decimal kZero;
// A percentage of a price: price x rate / 100, as one exact product.
const Decimal kPerCent = Decimal::fromText("0.01");

Decimal percentOf(const Decimal& price, const Decimal& rate) { return product(product(price, rate), kPerCent); }

// The row a trade selects for its brokerage; engines treat rows of other statuses as not theirs.
bool isClosedOut(const Trade& t) { return t.tradeStatus == "CL"; }

// Decimals of the per-unit rate where that rule floors them at 2: a setting above 2 counts, anything else gives 2.
int decimalsAtLeastTwo(const ClientSettings* settings) {
    return settings && settings->decimals && *settings->decimals > 2 ? *settings->decimals : 2;
}

// "Unit" before "Value": the basis in ascending order, an empty one last, as the database sorts NULL.
bool basisBefore(const QString& a, const QString& b) {
    if (a.isEmpty() != b.isEmpty()) return b.isEmpty();
    return a < b;
}

bool takesBasis(SlabBasis filter, const QString& basis) {
    switch (filter) {
        case SlabBasis::Any:
            return true;
        case SlabBasis::ValueOrUnit:
            return basis == "Value" || basis == "Unit";
        case SlabBasis::Unit:
            return basis == "Unit";
    }
    return false;
}

}  // namespace

Decimal asHanded(const Decimal& exact) { return exact.roundedSignificant(15, RoundingMode::HalfAwayFromZero); }

Decimal programRound(const Decimal& value, int places) {
    return asHanded(value).rounded(places, RoundingMode::HalfEven);
}

Decimal databaseRound(const Decimal& value, int places) { return DbRound(value, places); }

Decimal storedIn(const Decimal& value, int scale) { return value.rounded(scale, RoundingMode::HalfAwayFromZero); }

Decimal product(const Decimal& a, const Decimal& b) {
    return Decimal::multiply(a, b, Decimal::kPlaces, RoundingMode::Truncate);
}

Decimal quotient(const Decimal& a, const Decimal& b) {
    return Decimal::divide(a, b, Decimal::kPlaces, RoundingMode::Truncate);
}

bool isOpenStatus(const QString& tradeStatus) {
    // A row without a status is no trade to price either: the database's NOT IN leaves NULL out.
    return !tradeStatus.isEmpty() && tradeStatus != "BF" && tradeStatus != "CF";
}

DayIndex indexByClientDay(TradeRows& rows) {
    // Hashed first: a day's million rows fall in a few thousand client days, and the ordered map is made of those.
    QHash<DayKey, std::vector<Trade*>> byDay;
    for (Trade& t : rows) byDay[{t.tradeDate, t.clientCode}].push_back(&t);
    DayIndex days;
    for (auto it = byDay.begin(); it != byDay.end(); ++it) days.emplace(it.key(), std::move(it.value()));
    return days;
}

bool isRecalculable(const Trade& t) { return isOpenStatus(t.tradeStatus) && t.postingFlag.isEmpty(); }

namespace {

template <typename T>
void assign(T& column, const T& value, bool& changed) {
    if (column == value) return;
    column = value;
    changed = true;
}

}  // namespace

void apply(Trade& t, const Priced& p) {
    if (p.trnBrok) assign(t.trnBrok, std::optional<Decimal>(storedIn(*p.trnBrok, kMoneyScale)), t.changed);
    if (p.netPrice) assign(t.netPrice, std::optional<Decimal>(storedIn(*p.netPrice, kMoneyScale)), t.changed);
    if (p.brokRound) assign(t.brokRound, std::optional<Decimal>(storedIn(*p.brokRound, kRateScale)), t.changed);
    if (p.brokType) assign(t.brokType, *p.brokType, t.changed);
    if (p.brokRecal) assign(t.brokRecal, *p.brokRecal, t.changed);
}

void markUnpriced(Trade& t) { assign(t.brokRecal, QString(), t.changed); }

void setBrokFlag(Trade& t, const QString& flag) { assign(t.brokFlag, flag, t.changed); }

void clearNoBrokerageRemarksIn(TradeRows& rows, const std::vector<QDate>& days) {
    if (days.empty()) return;
    const std::set<QDate> cleared(days.begin(), days.end());
    for (Trade& t : rows) {
        if (t.remark != "N" || !isRecalculable(t) || !cleared.count(t.tradeDate)) continue;
        if (t.trnBrok && t.trnBrok->isZero()) continue;
        Priced p;
        p.trnBrok = Decimal();
        apply(t, p);
    }
}

void setQty(Trade& t, const Decimal& qty) { assign(t.qty, storedIn(qty, kMoneyScale), t.changed); }

const ClientSettings* Masters::settingsOf(const QString& client) const {
    const auto it = settings.constFind(client);
    return it == settings.constEnd() ? nullptr : &*it;
}

Decimal Masters::blockSize(const QString& contract) const {
    const auto it = lots.constFind(contract);
    if (it == lots.constEnd() || !it->has_value()) return Decimal::fromInteger(1);
    return **it;
}

const Slab* findSlab(const Masters& m, const SlabLookup& lookup, const QString& client, const QString& symbol,
                     const QDate& day) {
    // Some trade files leave blanks about the symbol: a trade takes the slab of its symbol trimmed, as the slab
    // master stores it.
    const QString trimmed = symbol.trimmed();  // shares the symbol's text when there are none
    for (const SlabLevel& level : lookup.levels) {
        // A trade without a symbol matches no slab for a symbol: the database's = never holds for NULL.
        if (level.symbol == SlabSymbol::Trade && trimmed.isEmpty()) continue;
        const auto slabs = m.slabsByClient.constFind(level.owner ? QString(level.owner) : client);
        if (slabs == m.slabsByClient.constEnd()) continue;
        const Slab* best = nullptr;
        for (const Slab& s : *slabs) {
            if (s.kind != lookup.kind || !s.validOn(day)) continue;
            if (level.symbol == SlabSymbol::Trade ? s.symbol != trimmed : !s.symbol.isEmpty()) continue;
            if (!takesBasis(level.basis, s.basis)) continue;
            if (level.instrument && s.instrument != level.instrument) continue;
            if (!best) {
                best = &s;
            } else if (lookup.unitBeforeValue && s.basis != best->basis) {
                if (basisBefore(s.basis, best->basis)) best = &s;
            } else if (s.rowId > best->rowId) {
                best = &s;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

bool hasZeroSlab(const Masters& m, const QString& client, const QDate& day) {
    const auto slabs = m.slabsByClient.constFind(client);
    if (slabs == m.slabsByClient.constEnd()) return false;
    return std::any_of(slabs->begin(), slabs->end(), [&](const Slab& s) {
        return s.kind == "NN" && s.validOn(day) && s.symbol.isEmpty() && s.fixedBrok.value_or(kZero).isZero() &&
               s.fixMin.value_or(kZero).isZero();
    });
}

// -- The look-up tables, one per engine --

namespace {

// The per-trade engine: the client's slab for the symbol (a "Unit" slab before a "Value" one, each read as at
// every other level), the client's slab for every symbol, then those of "COMMON".
constexpr SlabLevel kCalcBrokerageLevels[] = {
    {nullptr, SlabSymbol::Trade, SlabBasis::ValueOrUnit, nullptr},
    {nullptr, SlabSymbol::None, SlabBasis::Any, nullptr},
    {"COMMON", SlabSymbol::Trade, SlabBasis::Any, nullptr},
    {"COMMON", SlabSymbol::None, SlabBasis::Any, nullptr},
};
// Close-out brokerage: only the client's own unit slabs.
constexpr SlabLevel kOptionBrokerageLevels[] = {
    {nullptr, SlabSymbol::Trade, SlabBasis::Unit, nullptr},
    {nullptr, SlabSymbol::None, SlabBasis::Unit, nullptr},
};
// Same-day brokerage: only the client's own same-day slabs for every instrument type.
constexpr SlabLevel kSameDayLevels[] = {
    {nullptr, SlabSymbol::Trade, SlabBasis::Any, "AllTyp"},
    {nullptr, SlabSymbol::None, SlabBasis::Any, "AllTyp"},
    {nullptr, SlabSymbol::None, SlabBasis::Any, "All Type"},
};
// The set-based engine: the client's, then those of the default code "ZZZZZZ".
constexpr SlabLevel kByLotLevels[] = {
    {nullptr, SlabSymbol::Trade, SlabBasis::Any, nullptr},
    {nullptr, SlabSymbol::None, SlabBasis::Any, nullptr},
    {"ZZZZZZ", SlabSymbol::Trade, SlabBasis::Any, nullptr},
    {"ZZZZZZ", SlabSymbol::None, SlabBasis::Any, nullptr},
};

}  // namespace

const SlabLookup kCalcBrokerageSlabs{"NN", kCalcBrokerageLevels, true};
const SlabLookup kOptionBrokerageSlabs{"NN", kOptionBrokerageLevels, false};
const SlabLookup kSameDaySlabs{"SD", kSameDayLevels, false};
const SlabLookup kByLotSlabs{"NN", kByLotLevels, false};

// -- CalcBrokerage --
//
//   method   read as                  unit rate: TRN_BROK, NETPRICE                 value rate or none: TRN_BROK, NETPRICE
//   Charge   also when empty          half-even(q x DbRound(r, d), 2), price        half-even(q x x x mult, 2), half-even(price +- x, 2)
//   Pay                               -(q x DbRound(r, 2)), price                   DbRound(-(q x x x mult), 2), half-even(price -+ x, 2)
//   Ignore                            0, price                                      0, untouched
//   other                             untouched                                     untouched
// with d the decimals (a setting above 2, else 2), x = DbRound(r, d), BROKROUND half-even(r, d); without a
// settings row only BROKROUND, BROKTYPE and BROKRECAL are written.

bool calcBrokerage(const Masters& m, std::span<Trade* const> rows) {
    bool selected = false;
    for (Trade* t : rows) {
        if (!isRecalculable(*t)) continue;
        selected = true;
        const ClientSettings* settings = m.settingsOf(t->clientCode);
        const Slab* slab = findSlab(m, kCalcBrokerageSlabs, t->clientCode, t->symbol, t->tradeDate);
        Priced p;
        Decimal rate;
        bool unit = false;
        if (slab) {
            if (slab->basis == "Value") {
                const Decimal percent = asHanded(percentOf(t->tradePrice, slab->fixedBrok.value_or(kZero)));
                rate = slab->fixMin && percent < *slab->fixMin ? *slab->fixMin : percent;
                p.brokType = "V";
            } else {
                const Decimal lot = m.blockSize(t->securityName);
                if (lot.isZero()) {  // no block to divide by: the row waits for its contract's lot
                    markUnpriced(*t);
                    continue;
                }
                unit = true;
                rate = asHanded(quotient(slab->fixMin.value_or(kZero), lot));
                p.brokType = "U";
            }
            p.brokRecal = "Y";
        }
        const int decimals = decimalsAtLeastTwo(settings);
        p.brokRound = programRound(rate, decimals);
        if (settings) {
            const QString method = BrokerageMethodOf(settings->method);
            const Decimal q = t->qty.abs();
            if (unit) {
                if (method == "Charge") p.trnBrok = programRound(product(q, databaseRound(rate, decimals)), 2);
                else if (method == "Pay") p.trnBrok = -asHanded(product(q, databaseRound(rate, 2)));
                else if (method == "Ignore") p.trnBrok = kZero;
                if (p.trnBrok) p.netPrice = t->tradePrice;
            } else {
                const Decimal x = databaseRound(rate, decimals);
                const Decimal value = product(product(q, x), t->valueMultiplier());
                // Charged brokerage raises a buy's net price and lowers a sale's; "Pay" turns both round.
                const bool adds = t->isSale() == (method == "Pay");
                if (method == "Charge" || method == "Pay") {
                    p.trnBrok = method == "Charge" ? programRound(value, 2) : databaseRound(-value, 2);
                    p.netPrice = programRound(adds ? t->tradePrice + x : t->tradePrice - x, 2);
                } else if (method == "Ignore") {
                    p.trnBrok = kZero;
                }
            }
        }
        apply(*t, p);
    }
    return selected;
}

// -- CalcOptionBrokerage --
//
//   method   read as             TRN_BROK                    NETPRICE
//   Charge   exactly             half-even(q x x, 2)         half-even(price +- x, 2)
//   Pay                          DbRound(-(q x x), 2)        half-even(price -+ x, 2)
//   Ignore                       0                           untouched
//   other    empty included      untouched                   untouched
// with r the slab's OPTIONEXPIRY (0 without a slab), d as for CalcBrokerage, x = DbRound(r, d); no multiplier.

void calcOptionBrokerage(const Masters& m, std::span<Trade* const> rows) {
    for (Trade* t : rows) {
        if (!isClosedOut(*t)) continue;
        const ClientSettings* settings = m.settingsOf(t->clientCode);
        const Slab* slab = findSlab(m, kOptionBrokerageSlabs, t->clientCode, t->symbol, t->tradeDate);
        const Decimal rate = slab ? slab->optionExpiry.value_or(kZero) : kZero;
        const int decimals = decimalsAtLeastTwo(settings);
        Priced p;
        p.brokRound = programRound(rate, decimals);
        if (settings) {
            const Decimal x = databaseRound(rate, decimals);
            const Decimal value = product(t->qty.abs(), x);
            const Decimal above = programRound(t->tradePrice + x, 2);
            const Decimal below = programRound(t->tradePrice - x, 2);
            if (settings->method == "Pay") {
                p.trnBrok = databaseRound(-value, 2);
                p.netPrice = t->isSale() ? above : below;
            } else if (settings->method == "Charge") {
                p.trnBrok = programRound(value, 2);
                p.netPrice = t->isSale() ? below : above;
            } else if (settings->method == "Ignore") {
                p.trnBrok = kZero;
            }
        }
        apply(*t, p);
    }
}

// -- CalcBrokerageSameDay --
//
//   slab basis        buy (quantity above 0)        sale (0 included)                minimum
//   Value (or empty)  price x FIXEDBROK / 100       price x FIXEDBROKSALE / 100      FIXMIN, unless the percentage is 0
//   other (unit)      FIXMIN / MKTLOT               FIXEDBROKSALE / MKTLOT           none
//
//   method           TRN_BROK                                      NETPRICE
//   N, Ignore        0                                             price
//   Charge, empty    DbRound(mult x q x x, 2); unit: no mult       price +- x (sale: -), unit: price
//   Pay              -(the same)                                   price -+ x, unit: price
//   other            untouched                                     untouched
// with x = DbRound(b, d): d is 9 (and BROKROUND b itself) where the unit or the minimum gave b, else a setting
// above 2 or 2, and BROKROUND half-even(b, d). Every row selected gets BROKRECAL "Y".

void calcBrokerageSameDay(const Masters& m, const QString& contract, std::span<Trade* const> rows) {
    for (Trade* t : rows) {
        if (!isRecalculable(*t) || t->brokFlag != "SD" || t->securityName != contract) continue;
        const ClientSettings* settings = m.settingsOf(t->clientCode);
        const Slab* slab = findSlab(m, kSameDaySlabs, t->clientCode, t->symbol, t->tradeDate);
        const bool buy = t->qty > kZero;
        Decimal b;
        bool unit = false;
        bool minimum = false;
        if (slab) {
            const QString basis = slab->basis.isEmpty() ? QString("Value") : slab->basis;
            const Decimal fixMin = slab->fixMin.value_or(kZero);
            const Decimal saleRate = slab->fixedBrokSale.value_or(kZero);
            if (basis == "Value") {
                const Decimal percent = buy ? slab->fixedBrok.value_or(kZero) : saleRate;
                if (!percent.isZero()) {
                    b = asHanded(percentOf(t->tradePrice, percent));
                    if (b < fixMin) {
                        b = fixMin;
                        minimum = true;
                    }
                }
            } else {
                const Decimal lot = m.blockSize(t->securityName);
                if (lot.isZero()) {
                    markUnpriced(*t);
                    continue;
                }
                b = asHanded(quotient(buy ? fixMin : saleRate, lot));
                unit = true;
            }
        }
        Priced p;
        int decimals = 9;
        if (unit || minimum) {
            p.brokRound = b;
        } else {
            decimals = decimalsAtLeastTwo(settings);
            p.brokRound = programRound(b, decimals);
        }
        p.brokRecal = "Y";
        if (settings) {
            const QString method = BrokerageMethodOf(settings->method);
            const Decimal x = databaseRound(b, decimals);
            const Decimal q = t->qty.abs();
            const Decimal amount =
                databaseRound(unit ? product(q, x) : product(product(t->valueMultiplier(), q), x), 2);
            const bool below = t->qty.isNegative();
            if (method == "N" || method == "Ignore") {
                p.trnBrok = kZero;
                p.netPrice = t->tradePrice;
            } else if (method == "Charge") {
                p.trnBrok = amount;
                p.netPrice = unit ? t->tradePrice : asHanded(below ? t->tradePrice - x : t->tradePrice + x);
            } else if (method == "Pay") {
                p.trnBrok = -amount;
                p.netPrice = unit ? t->tradePrice : asHanded(below ? t->tradePrice + x : t->tradePrice - x);
            }
        }
        apply(*t, p);
    }
}

namespace {

// 10^n for n from 0 to 24, the largest a Decimal holds.
const Decimal& powerOfTen(int n) {
    static const std::array<Decimal, 25> powers = [] {
        std::array<Decimal, 25> p;
        p[0] = Decimal::fromInteger(1);
        for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * Decimal::fromInteger(10);
        return p;
    }();
    return powers.at(static_cast<size_t>(n));
}

// |q| x b with b = minimum / lot as the program hands it to the database: 15 significant digits (1.57666666666667
// for 47.30 / 30), more places than a Decimal keeps. So b is held as its digits over a power of ten, and the
// product rounded to paise half away from zero at once, as the database rounds it.
Decimal unitAmount(const Decimal& qty, const Decimal& minimum, const Decimal& lot) {
    if (minimum.isZero()) return kZero;
    const Decimal rate = quotient(minimum, lot).abs();
    // e: the power of ten of the rate's first digit; k = 14 - e places keep 15 digits.
    int e = 0;
    if (rate >= Decimal::fromInteger(1)) {
        while (e < 14 && rate >= powerOfTen(e + 1)) ++e;
    } else {
        while (e > -10 && Decimal::multiply(rate, powerOfTen(-e), 0, RoundingMode::Truncate).isZero()) --e;
    }
    const int k = std::clamp(14 - e, 0, 24);
    const Decimal digits = Decimal::divide(minimum * powerOfTen(k), lot, 0, RoundingMode::HalfAwayFromZero);
    return Decimal::divide(qty.abs() * digits, powerOfTen(k), 2, RoundingMode::HalfAwayFromZero);
}

}  // namespace

// -- CalcBrokerageByLot and ApplyBrokerage --
//
// All arithmetic is the database's, ties away from zero. b: under a "Value" slab the minimum when price x
// percentage / 100 is at or below it, else that amount rounded to the client's decimals as stored (2 when
// empty, no floor); under a unit slab minimum / block size. m: the multiplier under "Value", else 1.
//
//   method           NETPRICE                        TRN_BROK
//   Pay              round(price -+ b, 2) (sale: +)  round(-(|q| x b x m), 2)
//   Ignore           price                           0
//   any other        round(price +- b, 2) (sale: -)  |round(q x b x m, 2)|
// BROKROUND b, BROKRECAL "Y", BROKTYPE the slab basis's first letter. A client without settings on the exchange
// stays unpriced.

void applyBrokerage(const LotSlab& slab, const ClientSettings& settings, std::span<Trade* const> rows,
                    const std::function<std::optional<Decimal>(const Trade&)>& blockSize) {
    const int decimals = settings.decimals.value_or(2);
    const bool pay = settings.method == "Pay";
    const bool ignore = settings.method == "Ignore";
    const bool value = slab.basis == "Value";
    for (Trade* t : rows) {
        Decimal b;
        Decimal amount;  // |q| x b x m, rounded to paise
        if (value) {
            const Decimal percent = percentOf(t->tradePrice, slab.percentage);
            b = percent > slab.minimum ? percent.rounded(decimals, RoundingMode::HalfAwayFromZero) : slab.minimum;
            amount = storedIn(product(product(t->qty.abs(), b), t->valueMultiplier()), 2);
        } else {
            const std::optional<Decimal> lot = blockSize(*t);
            if (!lot || lot->isZero()) continue;
            b = asHanded(quotient(slab.minimum, *lot));
            amount = unitAmount(t->qty, slab.minimum, *lot);
        }
        const bool sale = t->isSale();
        Priced p;
        p.brokRound = b;
        if (ignore) {  // the client pays no brokerage, whichever engine prices it
            p.netPrice = t->tradePrice;
            p.trnBrok = kZero;
        } else if (pay) {
            p.netPrice = storedIn(sale ? t->tradePrice + b : t->tradePrice - b, 2);
            p.trnBrok = kZero - amount;
        } else {
            p.netPrice = storedIn(sale ? t->tradePrice - b : t->tradePrice + b, 2);
            p.trnBrok = amount.abs();
        }
        p.brokRecal = "Y";
        p.brokType = slab.basis.left(1);
        apply(*t, p);
    }
}

void calcBrokerageByLot(const Masters& m, std::span<Trade* const> rows) {
    // The symbols to price, per client and date, in the order their first row came.
    std::vector<std::pair<const Trade*, QString>> symbols;
    QHash<QString, bool> seen;
    const auto keyOf = [](const Trade& t, const QString& symbol) {
        return t.clientCode + '\n' + t.tradeDate.toString(Qt::ISODate) + '\n' + symbol;
    };
    for (const Trade* t : rows) {
        // A row is of its symbol trimmed: some trade files store blanks about it ("GOLD "). A row without a symbol
        // belongs to no symbol's update: the database's = never holds for NULL.
        const QString symbol = t->symbol.trimmed();
        if (!isRecalculable(*t) || t->brokFlag != "NN" || symbol.isEmpty() || !m.hasContract(t->securityName))
            continue;
        const QString key = keyOf(*t, symbol);
        if (seen.contains(key)) continue;
        seen.insert(key, true);
        symbols.emplace_back(t, symbol);
    }
    for (const auto& [first, symbol] : symbols) {
        const ClientSettings* settings = m.settingsOf(first->clientCode);
        if (!settings) continue;
        const Slab* slab = findSlab(m, kByLotSlabs, first->clientCode, symbol, first->tradeDate);
        if (!slab) continue;
        const LotSlab lotSlab{slab->basis.isEmpty() ? QString("Value") : slab->basis,
                              slab->fixedBrok.value_or(kZero), slab->fixMin.value_or(kZero)};
        std::vector<Trade*> unpriced;
        for (Trade* t : rows) {
            if (isRecalculable(*t) && t->brokRecal.isEmpty() && t->symbol.trimmed() == symbol &&
                t->clientCode == first->clientCode && t->tradeDate == first->tradeDate)
                unpriced.push_back(t);
        }
        // Each contract with its own block size, a contract missing from the master counting 1.
        applyBrokerage(lotSlab, *settings, unpriced,
                       [&m](const Trade& t) -> std::optional<Decimal> { return m.blockSize(t.securityName); });
    }
}

// -- The lot scheme --

Decimal fixedLotAmount(const std::vector<LotRate>& rates, const QString& client, const QDate& day) {
    for (const QString& owner : {client, QString("ZZZZZZ")}) {
        const LotRate* latest = nullptr;
        for (const LotRate& r : rates) {
            if (r.clientCode != owner || !r.from.isValid() || !r.to.isValid() || r.from > day || r.to < day) continue;
            if (!latest || r.from > latest->from || (r.from == latest->from && r.to > latest->to)) latest = &r;
        }
        if (latest) return latest->amount.value_or(kZero);
    }
    return kZero;
}

void lotBrokerage(const Masters& m, const Decimal& amountPerLot, std::span<Trade* const> rows) {
    for (Trade* t : rows) {
        if (!isRecalculable(*t) || !m.hasContract(t->securityName)) continue;
        const Decimal lot = m.blockSize(t->securityName);
        if (lot.isZero()) {
            markUnpriced(*t);
            continue;
        }
        // A part lot is charged in proportion. What the firm pays a "Pay" client is stored negative, as every
        // other engine stores it.
        const Decimal amount = quotient(product(t->qty.abs(), amountPerLot), lot);
        const ClientSettings* settings = m.settingsOf(t->clientCode);
        Priced p;
        p.trnBrok = settings && settings->method == "Pay" ? -amount : amount;
        p.brokRecal = "Y";
        apply(*t, p);
    }
}

// -- Same-day matching --

Trade splitRow(const Trade& cut, const Decimal& remainder) {
    Trade n;
    n.tradeDate = cut.tradeDate;
    n.clientCode = cut.clientCode;
    n.tradeStatus = cut.tradeStatus;
    n.securityName = cut.securityName;
    n.symbol = cut.symbol;
    n.remark = cut.remark;  // a "no brokerage" mark stays with both parts
    n.postingFlag = cut.postingFlag;
    n.tradePrice = cut.tradePrice;
    n.multiplier = cut.multiplier;
    n.trnBrok = cut.trnBrok;
    n.netPrice = cut.netPrice;
    n.brokRound = cut.brokRound;
    n.qty = storedIn(remainder, kMoneyScale);
    n.brokFlag = "NN";
    n.brokRecal = "Y";
    n.cutFrom = cut.isNew() ? cut.cutFrom : cut.rowId;
    n.changed = true;
    return n;
}

Trade* setBFlag(TradeRows& rows, std::vector<Trade*> group, const QString& side) {
    // The row stored first is matched first; a row not yet stored comes after every stored one.
    std::stable_sort(group.begin(), group.end(), [](const Trade* a, const Trade* b) {
        if (a->isNew() != b->isNew()) return b->isNew();
        return a->serial < b->serial;
    });
    std::vector<Trade*> buys, sales;
    Decimal bought, sold;
    for (Trade* t : group) {
        if (t->qty > kZero) {
            buys.push_back(t);
            bought += t->qty;
        } else if (t->qty.isNegative()) {
            sales.push_back(t);
            sold -= t->qty;
        }
    }
    if (bought == sold) {
        for (Trade* t : group)
            if (side != "S" || t->qty > kZero) setBrokFlag(*t, "SD");
        return nullptr;
    }
    if (bought.isZero() || sold.isZero()) return nullptr;

    const bool moreBought = bought > sold;
    std::vector<Trade*>& smaller = moreBought ? sales : buys;
    std::vector<Trade*>& larger = moreBought ? buys : sales;
    const Decimal matched = moreBought ? sold : bought;
    for (Trade* t : smaller) setBrokFlag(*t, "SD");
    Trade* added = nullptr;
    Decimal running;
    for (Trade* t : larger) {
        running += t->qty.abs();
        setBrokFlag(*t, "SD");
        if (running < matched) continue;
        if (running > matched) {
            const Decimal over = running - matched;
            const Decimal kept = t->qty.abs() - over;
            setQty(*t, moreBought ? kept : -kept);
            rows.push_back(splitRow(*t, moreBought ? over : -over));
            added = &rows.back();
        }
        break;
    }
    for (Trade* t : larger)
        if (t->brokFlag.isEmpty()) setBrokFlag(*t, "NN");
    return added;
}

}  // namespace tarvex::brokerage
