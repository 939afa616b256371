#include "trades/trade_entry.h"

#include "common/brokerage_method.h"
#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "masters/contract_rules.h"
#include "masters/client_tables.h"
#include "masters/contracts.h"
#include "masters/held_keys.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <stdexcept>

namespace tarvex::trades {

namespace {

QString jsonText(const QJsonArray& array) { return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)); }

QString numberCell(const Row& r, int column) {
    return r.isNull(column) ? QString() : Decimal::fromText(r.text(column)).toExactText();
}

bool isMcx(const QString& exchange) { return exchange == "MCX"; }

// The clearing account of the exchange, for leaving its mirror rows out.
QString clearingCodeSql(Session& s, const QString& exchangeParam) {
    return "(SELECT max(COMCMID) FROM " + s.table("PARA") + " WHERE EXCHANGE = " + exchangeParam + ")";
}

struct SearchColumn {
    const char* field;
    const char* column;
    bool numeric;
};
constexpr SearchColumn kSearchColumns[] = {
    {"TradeNo", "t.TRADENO", true},   {"Qty", "t.TRN_QTY", true},         {"TradePrice", "t.TRADEPRICE", true},
    {"OrderNo", "t.ORDERNO", true},   {"UserId", "t.USERID", false},      {"OrgClientId", "t.ORGCLIENTID", false},
    {"Ctclid", "t.CTCLID", false},    {"Deal No", "t.REMARK", false},
};

void addSearch(QString& where, QVariantList& params, const QString& field, const QString& value, bool allowCtcl) {
    if (field == "None" || field.isEmpty()) return;
    for (const SearchColumn& c : kSearchColumns) {
        if (field != c.field || (!allowCtcl && field == "Ctclid")) continue;
        if (value.trimmed().isEmpty()) {
            where += " AND false";  // an empty search value matches nothing
            return;
        }
        if (c.numeric) {
            const std::optional<Decimal> number = Decimal::parse(value);
            if (!number) throw std::invalid_argument(kSearchNotNumberMessage);
            params << number->toSqlText();
            where += QString(" AND %1 = $%2::numeric").arg(c.column).arg(params.size());
        } else {
            params << value;
            where += QString(" AND %1 = $%2::text").arg(c.column).arg(params.size());
        }
        return;
    }
}

QString orderSql(const QString& orderBy) {
    if (orderBy == "Symbol-ExpiryDate") return " ORDER BY t.SYMBOL, t.EXPIRYDATE, t.TRN_SLNO";
    if (orderBy == "Trade Time") return " ORDER BY t.TRADE_TIME, t.TRN_SLNO";
    return " ORDER BY t.SYMBOL, t.TRADE_TIME, t.TRN_SLNO";
}

}  // namespace

EntryRow BlankEntryRow() {
    EntryRow row;
    for (int i = 0; i < kEntryColumns; ++i) row << QString();
    return row;
}

std::vector<EntryRow> LoadDayTrades(Session& s, const DayTradeFilter& f) {
    QVariantList params{f.tradeDate, f.exchange};
    const bool mcx = isMcx(f.exchange);
    // On MCX the grid shows lots; a contract without a lot (0 or empty) is shown and saved in units.
    const QString qty = mcx ? "CASE WHEN COALESCE(c.MKTLOT, 0) = 0 THEN t.TRN_QTY ELSE t.TRN_QTY / c.MKTLOT END"
                            : "t.TRN_QTY";
    QString sql = "SELECT t.CLIENTCODE, p.PAR_NAME, t.SECURITYNAME, t.MULTIPLIER, COALESCE(t.OPTIONTYPE, 'FX'),"
                  " COALESCE(t.STRIKEPRICE, 0), " + qty + ", t.TRADEPRICE, t.TRN_BROK, t.TRN_SLNO, t.TRADE_TIME,"
                  " t.TRADENO, t.ORDERNO, t.NETPRICE, t.REFNO, t.REMARK, t.TRN_QTY, md5(ROW(t.*)::text)"
                  " FROM " + s.table("COTRNMAST") + " t LEFT JOIN " + OneClientRows(s, "PAR_NAME") +
                  " p ON p.PAR_CODE = t.CLIENTCODE";
    // The master may list a contract twice: one row of it, the last entered, so that no trade shows twice.
    if (mcx)
        sql += " JOIN " + LatestContractRows(s, "MKTLOT") + " c ON c.CONTNAME = t.SECURITYNAME AND c.EXCHANGE = t.EXCHANGE";
    QString where = " WHERE t.TRADE_DATE = $1::date AND t.POSTINGFLAG IS NULL AND t.EXCHANGE = $2::text"
                    " AND COALESCE(t.TRADESTATUS, '') NOT IN ('BF', 'CF', 'CL')";
    if (!mcx) {
        params << f.instrumentType;
        where += QString(" AND t.INSTRUMENT_TYPE = $%1::text").arg(params.size());
    }
    if (!f.contract.isEmpty()) {
        params << f.contract;
        where += QString(" AND t.SECURITYNAME = $%1::text").arg(params.size());
    }
    if (f.nullClients) {
        where += " AND t.CLIENTCODE IS NULL";
    } else {
        where += " AND t.CLIENTCODE IS NOT NULL";
        if (!f.client.isEmpty()) {
            params << f.client;
            where += QString(" AND t.CLIENTCODE = $%1::text").arg(params.size());
        }
    }
    if (!f.nullClients && !f.clearingRows)
        where += " AND t.CLIENTCODE IS DISTINCT FROM " + clearingCodeSql(s, "$2::text");
    addSearch(where, params, f.search1, f.search1Value, false);
    addSearch(where, params, f.search2, f.search2Value, true);
    if (f.side == "Buy Qty") where += " AND t.TRN_QTY >= 0";
    if (f.side == "Sale Qty") where += " AND t.TRN_QTY < 0";

    std::vector<EntryRow> rows;
    for (const Row& r : s.con3.rows(sql + where + orderSql(f.orderBy), params)) {
        EntryRow row = BlankEntryRow();
        row[kClient] = r.text(0);
        row[kClientName] = r.text(1);
        row[kContract] = r.text(2);
        row[kMultiplier] = numberCell(r, 3);
        row[kOptionType] = r.text(4);
        row[kStrike] = numberCell(r, 5);
        row[kQty] = numberCell(r, 6);
        row[kPrice] = numberCell(r, 7);
        row[kBrok] = numberCell(r, 8);
        row[kControlNo] = numberCell(r, 9);
        row[kRowId] = row[kControlNo];
        row[kTradeTime] = r.text(10);
        row[kTradeNo] = numberCell(r, 11);
        row[kOrderNo] = numberCell(r, 12);
        row[kNetPrice] = numberCell(r, 13);
        row[kRefNo] = r.text(14);
        row[kDealNo] = r.text(15);
        row[kUnits] = numberCell(r, 16);
        row[kLoadedQty] = row[kQty];
        row[kLoadedContract] = row[kContract];
        row[kVersion] = r.text(17);
        rows.push_back(std::move(row));
    }
    return rows;
}

QtyTotals QuantityTotals(const std::vector<QString>& qtyTexts) {
    QtyTotals totals;
    for (const QString& text : qtyTexts) {
        Decimal q;
        try {
            q = Val(text);
        } catch (const std::overflow_error&) {
            continue;  // refused when its cell is left; the totals pass over it meanwhile
        }
        if (q > Decimal()) totals.bought += q;
        if (q < Decimal()) totals.sold += q.abs();
    }
    return totals;
}

DayBrokerage LoadDayBrokerage(Session& s, const QString& exchange, const QDate& tradeDate) {
    DayBrokerage day;
    day.exchange = exchange;
    // Of copied rows of a code the first with a method, then with decimals, counts, as in the brokerage run.
    for (const Row& r : s.con3.rows("SELECT PARTY_CD, BROKERAGEMETHOD, BROKUPTODECIMAL FROM " +
                                        s.table("PARTYMST_FIXES") + " WHERE EXCHANGE = $1::text"
                                        " ORDER BY PARTY_CD, " + kPricingSettingsOrder,
                                    {exchange})) {
        BrokClient c{r.text(1), std::nullopt};
        if (!r.isNull(2)) c.decimals = int(r.integer(2));
        day.clients.emplace(r.text(0), c);
    }
    for (const Row& r : s.con3.rows("SELECT SLB_CLIENTCD, SLB_SYMBOL, BROKTYPE, FIXEDBROK, FIXMIN FROM " +
                                        s.table("COBROKSLAB") +
                                        " WHERE EXCHANGE = $1::text AND SLB_BROKTYPE = 'NN' AND SLBFROM <= $2::date"
                                        " AND SLBTO >= $2::date AND BROKTYPE IN ('Value', 'Unit') ORDER BY ROW_ID DESC",
                                    {exchange, tradeDate})) {
        BrokSlab slab{r.text(0), r.text(1), r.text(2), r.decimal("FIXEDBROK"), std::nullopt};
        if (!r.isNull(4)) slab.minimum = r.decimal("FIXMIN");
        day.slabs.push_back(slab);
    }
    // A contract listed twice counts with its row stored last, as in the brokerage run.
    for (const Row& r : s.con3.rows("SELECT CONTNAME, MKTLOT FROM " + s.table("COCONTRACTS") +
                                        " WHERE EXCHANGE = $1::text AND CONTNAME IS NOT NULL ORDER BY ROW_ID",
                                    {exchange}))
        day.blocks[r.text(0)] = r.isNull(1) ? std::nullopt : std::optional<Decimal>(r.decimal("MKTLOT"));
    if (isMcx(exchange))
        // The lot of the row entered last, as the grid shows it: an older row's lot never stands in for its 0.
        for (const Row& r : s.con3.rows("SELECT CONTNAME, MKTLOT FROM " + LatestContractRows(s, "MKTLOT") +
                                        " c WHERE EXCHANGE = 'MCX' AND COALESCE(MKTLOT, 0) <> 0"))
            day.mcxLots.emplace(r.text(0), r.decimal("MKTLOT"));
    return day;
}

namespace {

// The per-trade engine's order: the client's slab for the symbol, the client's for every symbol, then those of
// "COMMON" likewise; at each a unit slab before a value slab, of copies the one stored last (the slabs come newest
// first).
const BrokSlab* findSlab(const DayBrokerage& day, const QString& client, const std::optional<QString>& symbol) {
    auto first = [&](const QString& code, bool bySymbol) -> const BrokSlab* {
        if (bySymbol && !symbol) return nullptr;  // a contract name too short to hold a symbol
        const BrokSlab* found = nullptr;
        for (const BrokSlab& slab : day.slabs)
            if (slab.client == code && (bySymbol ? slab.symbol == *symbol : slab.symbol.isEmpty())) {
                if (slab.type == "Unit") return &slab;
                if (!found) found = &slab;
            }
        return found;
    };
    for (const BrokSlab* slab : {first(client, true), first(client, false), first("COMMON", true), first("COMMON", false)})
        if (slab) return slab;
    return nullptr;
}

Decimal times(const Decimal& a, const Decimal& b) {
    return Decimal::multiply(a, b, Decimal::kPlaces, RoundingMode::HalfAwayFromZero);
}

}  // namespace

std::optional<RowPrice> BrokRecal(const DayBrokerage& day, const QString& client, const QString& contract,
                                  const QString& qtyText, const QString& priceText, const QString& multiplierText) {
    const auto settings = day.clients.find(client);
    if (settings == day.clients.end()) return std::nullopt;
    Decimal lot = Decimal::fromInteger(1);
    if (isMcx(day.exchange))
        if (const auto l = day.mcxLots.find(contract); l != day.mcxLots.end()) lot = l->second;
    std::optional<QString> symbol;
    if (contract.size() >= 15) symbol = contract.mid(6, contract.size() - 15);

    const Decimal q = Val(qtyText), p = Val(priceText), m = Val(multiplierText);
    const Decimal units = times(q.abs(), lot);
    // A client without a method is charged, as the brokerage run reads it.
    const QString method = BrokerageMethodOf(settings->second.method);
    // An "Ignore" client pays no brokerage under any slab, as the brokerage run stores it; a row keyed for it,
    // or moved to it from another client, must not keep a brokerage it never owes.
    if (method == "Ignore") return RowPrice{"0", priceText};
    const BrokSlab* slab = findSlab(day, client, symbol);
    const int decimals = settings->second.decimals && *settings->second.decimals > 2 ? *settings->second.decimals : 2;
    if (slab && slab->type == "Unit") {
        // A unit slab's amount (FIXMIN) is for each market lot of the contract, priced per unit as the brokerage
        // run prices it; what the firm pays a "Pay" client is stored negative, to the book's four places as the
        // run keeps it (not to paise). The price stays as traded.
        const auto stored = day.blocks.find(contract);
        const Decimal block = stored == day.blocks.end() || !stored->second ? Decimal::fromInteger(1) : *stored->second;
        if (block.isZero()) return std::nullopt;  // no lot to divide by: the row waits for its contract's lot
        const Decimal perUnit = Decimal::divide(slab->minimum.value_or(Decimal()), block, Decimal::kPlaces,
                                                RoundingMode::HalfAwayFromZero);
        const Decimal brok = method == "Pay" ? DbRound(-times(units, DbRound(perUnit, 2)), 4)
                                             : times(units, DbRound(perUnit, decimals)).rounded(2, RoundingMode::HalfEven);
        return RowPrice{brok.toExactText(), priceText};
    }

    Decimal rate;
    if (slab) {
        rate = Decimal::divide(times(p, slab->rate), Decimal::fromInteger(100), Decimal::kPlaces,
                               RoundingMode::HalfAwayFromZero);
        if (slab->minimum && rate < *slab->minimum) rate = *slab->minimum;
    }
    const Decimal r = DbRound(rate, decimals);
    const bool sale = q.isNegative();
    if (method == "Pay") {
        const Decimal brok = DbRound(-times(times(units, r), m), 2);
        const Decimal net = (sale ? p + r : p - r).rounded(2, RoundingMode::HalfEven);
        return RowPrice{brok.toExactText(), net.toExactText()};
    }
    if (method == "Charge") {
        const Decimal brok = times(times(units, r), m).rounded(2, RoundingMode::HalfEven);
        const Decimal net = sale ? (p - r).rounded(2, RoundingMode::HalfEven) : (p + r).rounded(4, RoundingMode::HalfEven);
        return RowPrice{brok.toExactText(), net.toExactText()};
    }
    return std::nullopt;
}

namespace {

bool isEdited(const EntryRow& row) { return row[kRowId].isEmpty() || !row[kEdited].isEmpty(); }

// A listed row whose Qty stands in the lots of the contract it was listed with: it is stored in the units it was
// loaded with (MCX lists units over a lot, to any places). Moved to another contract, its lots are that one's.
bool qtyAsLoaded(const EntryRow& row) {
    return !row[kRowId].isEmpty() && row[kQty] == row[kLoadedQty] && row[kContract] == row[kLoadedContract];
}

// The first failing check of the rows for which `checked` holds, each row's own; the others get none.
std::vector<std::optional<QString>> rowFaults(Session& s, const std::vector<EntryRow>& rows,
                                              const std::function<bool(const EntryRow&)>& checked) {
    QJsonArray codes;
    for (const EntryRow& row : rows)
        if (checked(row)) codes.append(row[kClient]);
    QSet<QString> accounts;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                        " WHERE PAR_CODE IN (SELECT jsonb_array_elements_text($1::jsonb))",
                                    {jsonText(codes)}))
        accounts.insert(r.text(0));
    struct Check {
        int column;
        const char* message;
    };
    static constexpr Check kNotBlank[] = {
        {kContract, "Contract can not blank"},       {kMultiplier, "Multiplier can not blank"},
        {kOptionType, "Optiontype can not blank"},   {kStrike, "Strikeprice  can not blank"},
        {kQty, "Qty can not blank"},                 {kPrice, "Trade Price can not blank"},
        {kBrok, "Brokerage is Missing!"},
    };
    struct Number {
        int column;
        const char* name;
        const char* bookColumn;
    };
    static constexpr Number kNumbers[] = {
        {kMultiplier, "Multiplier", "MULTIPLIER"}, {kStrike, "Strike price", "STRIKEPRICE"},
        {kPrice, "Trade price", "TRADEPRICE"},     {kBrok, "Brokerage", "TRN_BROK"},
        {kNetPrice, "Net price", "NETPRICE"},
        {kTradeNo, "Trade No", "TRADENO"},         {kOrderNo, "Order No", "ORDERNO"},
    };
    // A number finer than its column keeps would be stored rounded, not as typed; one wider than it holds would
    // fail the whole save in the server's words, the row unnamed.
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, "COTRNMAST");
    const auto finer = [&](const QString& text, const char* name, const char* bookColumn, size_t i) -> std::optional<QString> {
        const ColumnWidth width = widths.value(bookColumn);
        const std::optional<Decimal> value = ReadStrictNumber(text, SignRule::Allowed);
        if (!value) return std::nullopt;
        switch (FitOf(*value, width)) {
        case ColumnFit::Fits: return std::nullopt;
        case ColumnFit::TooManyWholeDigits:
            return QString("%1 \"%2\" in Row %3 has more whole digits than the %4 the trade book holds")
                .arg(name, text).arg(i + 1).arg(width.wholeDigits);
        case ColumnFit::TooManyPlaces: break;
        }
        return QString("%1 \"%2\" in Row %3 has more decimal places than the %4 the trade book keeps")
            .arg(name, text).arg(i + 1).arg(width.places);
    };
    const auto faultOf = [&](const EntryRow& row, size_t i) -> std::optional<QString> {
        if (row[kClient].isEmpty() || !accounts.contains(row[kClient]))
            return QString("Invalid Client Entered in Row %1").arg(i + 1);
        for (const Check& c : kNotBlank)
            if (row[c.column].isEmpty()) return QString(c.message);
        // The save stores each number by its leading digits: "1,000" or "12O5" would book 1 or 12.
        if (!ReadStrictNumber(row[kQty], SignRule::Allowed)) return QString("Amount must be numeric");
        if (!qtyAsLoaded(row))
            if (auto fault = finer(row[kQty], "Qty", "TRN_QTY", i)) return fault;
        for (const Number& n : kNumbers) {
            if (row[n.column].trimmed().isEmpty()) continue;
            if (!ReadStrictNumber(row[n.column], SignRule::Allowed))
                return QString("%1 \"%2\" in Row %3 is no number").arg(n.name, row[n.column]).arg(i + 1);
            if (auto fault = finer(row[n.column], n.name, n.bookColumn, i)) return fault;
        }
        // The trade is valued at price x quantity x multiplier: 0 would value it at nothing, a sign would turn a buy
        // into a sale.
        if (const std::optional<Decimal> m = ReadStrictNumber(row[kMultiplier], SignRule::Allowed); !m || *m <= Decimal())
            return QString("Multiplier must be above 0 in Row %1").arg(i + 1);
        return std::nullopt;
    };
    std::vector<std::optional<QString>> faults(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (checked(rows[i])) faults[i] = faultOf(rows[i], i);
    return faults;
}

}  // namespace

std::vector<std::optional<QString>> TradeRowFaults(Session& s, const std::vector<EntryRow>& rows) {
    return rowFaults(s, rows, [](const EntryRow&) { return true; });
}

std::optional<QString> ValidTradeRows(Session& s, const std::vector<EntryRow>& rows) {
    for (const std::optional<QString>& fault : rowFaults(s, rows, isEdited))
        if (fault) return fault;
    return std::nullopt;
}

namespace {

// Units per lot of the MCX contracts named; a contract without an MCX row refuses the save.
std::map<QString, Decimal> mcxLots(Session& s, const QSet<QString>& contracts) {
    QJsonArray names;
    for (const QString& c : contracts) names.append(c);
    std::map<QString, Decimal> lots;
    // The lot of the row entered last, the one the grid divided by.
    for (const Row& r : s.con3.rows("SELECT CONTNAME, MKTLOT FROM " + LatestContractRows(s, "MKTLOT") +
                                        " c WHERE EXCHANGE = 'MCX' AND CONTNAME IN (SELECT jsonb_array_elements_text($1::jsonb))",
                                    {jsonText(names)}))
        lots[r.text(0)] = r.isNull(1) || r.decimal("MKTLOT").isZero() ? Decimal::fromInteger(1) : r.decimal("MKTLOT");
    return lots;
}

QString storedQuantity(const EntryRow& row, bool mcx, const std::map<QString, Decimal>& lots) {
    if (!mcx) return Val(row[kQty]).toSqlText();
    if (qtyAsLoaded(row) && !row[kUnits].isEmpty()) return row[kUnits];
    return times(Val(row[kQty]), lots.at(row[kContract])).toSqlText();
}

QJsonObject rowRecord(const EntryRow& row, const QString& qty) {
    QJsonObject o;
    if (!row[kRowId].isEmpty()) o["slno"] = row[kRowId];
    o["client"] = row[kClient];
    o["contract"] = row[kContract];
    o["mult"] = Val(row[kMultiplier]).toSqlText();
    o["opt"] = row[kOptionType];
    o["strike"] = Val(row[kStrike]).toSqlText();
    o["qty"] = qty;
    o["bsi"] = Val(row[kQty]).isNegative() ? "2" : "1";
    o["price"] = Val(row[kPrice]).toSqlText();
    o["net"] = Val(row[kNetPrice]).toSqlText();
    o["brok"] = Val(row[kBrok]).toSqlText();
    o["ttime"] = row[kTradeTime];
    o["tradeno"] = row[kTradeNo];
    o["orderno"] = row[kOrderNo];
    o["refno"] = row[kRefNo];
    o["deal"] = row[kDealNo];
    return o;
}

constexpr const char* kRecordColumns =
    "(slno numeric, client text, contract text, mult numeric, opt text, strike numeric, qty numeric, bsi text,"
    " price numeric, net numeric, brok numeric, ttime text, tradeno text, orderno text, refno text, deal text)";

// Locks the stored rows to be written or deleted and names those that no longer match what was loaded.
QStringList changedMeanwhile(Session& s, const QJsonArray& stored) {
    const QString recordset = "jsonb_to_recordset($1::jsonb) AS u(slno numeric, version text)";
    s.con3.exec("SELECT 1 FROM " + s.table("COTRNMAST") + " t WHERE t.TRN_SLNO IN (SELECT slno FROM " + recordset +
                    ") FOR UPDATE",
                {jsonText(stored)});
    QStringList changed;
    for (const Row& r : s.con3.rows("SELECT u.slno FROM " + recordset + " LEFT JOIN " + s.table("COTRNMAST") +
                                        " t ON t.TRN_SLNO = u.slno AND md5(ROW(t.*)::text) = u.version"
                                        " WHERE t.TRN_SLNO IS NULL ORDER BY u.slno",
                                    {jsonText(stored)}))
        changed << r.decimal("slno").toExactText();
    return changed;
}

// The locked stored rows that are not of the day and exchange the save holds: boxes changed after the listing.
QStringList ofAnotherDay(Session& s, const QJsonArray& stored, const QString& exchange, const QDate& day) {
    QStringList others;
    for (const Row& r : s.con3.rows("SELECT t.TRN_SLNO FROM " + s.table("COTRNMAST") + " t WHERE t.TRN_SLNO IN"
                                        " (SELECT slno FROM jsonb_to_recordset($1::jsonb) AS u(slno numeric))"
                                        " AND (t.TRADE_DATE IS DISTINCT FROM $2::date OR t.EXCHANGE IS DISTINCT FROM $3::text)"
                                        " ORDER BY 1",
                                    {jsonText(stored), day, exchange}))
        others << r.decimal("TRN_SLNO").toExactText();
    return others;
}

}  // namespace

SaveOutcome SaveTrades(Session& s, const SaveRequest& req, const std::function<bool()>& confirm) {
    if (DataLocked(s, req.tradeDate, req.userId, req.exchange)) return {SaveStatus::Refused, kDataLockedMessage};
    if (const std::optional<QString> failed = ValidTradeRows(s, req.rows)) return {SaveStatus::Refused, *failed};
    // Listed rows always carry their version; an entry without one was typed into the list.
    for (const QueuedDeletion& d : req.deletions)
        if (d.version.isEmpty())
            return {SaveStatus::Refused, "The deletion list holds " + d.serial +
                                             ", which the grid did not list: nothing was saved. Refresh(F2) empties the list."};

    std::vector<const EntryRow*> written;
    QSet<QString> contracts;
    for (size_t i = 0; i < req.rows.size(); ++i) {
        const EntryRow& row = req.rows[i];
        if (!isEdited(row)) continue;
        if (row[kContract].size() < 15)
            return {SaveStatus::Refused, QString("Invalid contract name in Row %1").arg(i + 1)};
        written.push_back(&row);
        contracts.insert(row[kContract]);
    }

    // Asked before the day is held and the transaction begins, so that nothing waits on the user; what another
    // user changed meanwhile is found inside.
    if (!confirm()) return {SaveStatus::Cancelled, {}};
    const DayLock day(s, DayUse::Trades, req.exchange, req.tradeDate, req.tradeDate, "Trade Entry");
    if (!day.held()) return {SaveStatus::Refused, day.refusal()};
    // Once more under the day's lock: the lock date may have been moved over the day while the question stood.
    if (DataLocked(s, req.tradeDate, req.userId, req.exchange)) return {SaveStatus::Refused, kDataLockedMessage};
    Transaction tx(s.con3);
    // The rows' clients and the exchange's contracts are held to the commit: a deletion meanwhile would leave the
    // trades on a client or contract that is gone. One deleted since the check refuses the save.
    ShareContractNames(s, {req.exchange});
    QStringList clients;
    for (const EntryRow* row : written) clients << row->at(kClient);
    const QSet<QString> held = HoldAccounts(s, clients);
    for (size_t i = 0; i < req.rows.size(); ++i)
        if (isEdited(req.rows[i]) && !held.contains(req.rows[i][kClient]))
            return {SaveStatus::Refused, QString("Invalid Client Entered in Row %1").arg(i + 1)};
    const bool mcx = isMcx(req.exchange);
    std::map<QString, Decimal> lots;
    if (mcx) {
        lots = mcxLots(s, contracts);
        for (const QString& c : contracts)
            if (!lots.count(c))
                return {SaveStatus::Refused, "The contract " + c + " has no MCX row in the contract master; nothing was saved."};
    }

    QJsonArray stored, inserts, updates, deletions;
    for (const EntryRow* row : written) {
        const QJsonObject record = rowRecord(*row, storedQuantity(*row, mcx, lots));
        if (row->at(kRowId).isEmpty()) {
            inserts.append(record);
        } else {
            updates.append(record);
            stored.append(QJsonObject{{"slno", row->at(kRowId)}, {"version", row->at(kVersion)}});
        }
    }
    for (const QueuedDeletion& d : req.deletions) {
        deletions.append(d.serial);
        stored.append(QJsonObject{{"slno", d.serial}, {"version", d.version}});
    }
    if (!stored.isEmpty()) {
        const QStringList changed = changedMeanwhile(s, stored);
        if (!changed.isEmpty())
            return {SaveStatus::Refused, "These trades were changed or removed by another user since they were shown; "
                                         "nothing was saved. Control No " + changed.join(", ")};
        // Written under this day's lock and lock date, a trade of another day would escape both.
        const QStringList others = ofAnotherDay(s, stored, req.exchange, req.tradeDate);
        if (!others.isEmpty())
            return {SaveStatus::Refused, "These trades are not of " + req.exchange + " on " + dateText(req.tradeDate) +
                                         ", the exchange and date in the boxes; show the day again. Nothing was "
                                         "saved. Control No " + others.join(", ")};
    }

    const QString book = s.table("COTRNMAST");
    const QString symbol = "substr(u.contract, 7, length(u.contract) - 15)";
    const QString expiry = "to_date(right(u.contract, 9), 'DDMONYYYY')";
    if (!inserts.isEmpty())
        s.con3.exec("INSERT INTO " + book +
                        " (TRADE_DATE, TRADENO, CLIENTCODE, SECURITYNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                        " TRADESTATUS, BOOKTYPE, MKT_TYPE, BUYSELLIND, TRN_QTY, TRADEPRICE, NETPRICE, TRADE_TIME,"
                        " ORDERNO, TRN_SLNO, TRN_BROK, BROKROUND, MULTIPLIER, BROKTYPE, EXCHANGE, REFNO, OPTIONTYPE,"
                        " STRIKEPRICE, REMARK)"
                        " SELECT $2::date, NULLIF(trim(u.tradeno), '')::numeric, NULLIF(trim(u.client), ''),"
                        " NULLIF(trim(u.contract), ''), substr(u.contract, 1, 6), " + symbol + ", " + expiry + ","
                        " '11', 'RL', '01', u.bsi, u.qty, u.price, u.net, NULLIF(trim(u.ttime), ''),"
                        " NULLIF(trim(u.orderno), '')::numeric, nextval('" + s.table("SYSDBSEQUENCE") + "'), u.brok, 0,"
                        " u.mult, 'V', $3::text, NULLIF(u.refno, ''), u.opt, u.strike, NULLIF(u.deal, '')"
                        " FROM jsonb_to_recordset($1::jsonb) AS u" + QString(kRecordColumns),
                    {jsonText(inserts), req.tradeDate, req.exchange});
    // A currency pair's factor is the day's euro or pound rate of that pair: a pair's trade moved to another
    // symbol keeps none (another pair then waits for Update Trade, as bill posting asks).
    if (!updates.isEmpty())
        s.con3.exec("UPDATE " + book + " t SET CLIENTCODE = NULLIF(trim(u.client), ''),"
                        " MULTI1 = CASE WHEN t.SYMBOL IN ('DINREUR', 'DINRGBP') AND t.SYMBOL IS DISTINCT FROM " + symbol +
                        " THEN NULL ELSE t.MULTI1 END,"
                        " SECURITYNAME = upper(u.contract), INSTRUMENT_TYPE = upper(substr(u.contract, 1, 6)),"
                        " SYMBOL = " + symbol + ", TRN_QTY = u.qty, BUYSELLIND = u.bsi, MULTIPLIER = u.mult,"
                        " TRADEPRICE = u.price, NETPRICE = u.net, TRN_BROK = u.brok, EXPIRYDATE = " + expiry + ","
                        " ORDERNO = NULLIF(trim(u.orderno), '')::numeric, REFNO = NULLIF(u.refno, ''),"
                        " TRADENO = NULLIF(trim(u.tradeno), '')::numeric, TRADE_TIME = NULLIF(trim(u.ttime), ''),"
                        " OPTIONTYPE = COALESCE(NULLIF(trim(u.opt), ''), 'FX'), REMARK = NULLIF(u.deal, ''),"
                        " STRIKEPRICE = u.strike"
                        " FROM jsonb_to_recordset($1::jsonb) AS u" + QString(kRecordColumns) +
                        " WHERE t.TRN_SLNO = u.slno",
                    {jsonText(updates)});
    if (!deletions.isEmpty())
        s.con3.exec("DELETE FROM " + book + " WHERE TRN_SLNO IN (SELECT jsonb_array_elements_text($1::jsonb)::numeric)",
                    {jsonText(deletions)});
    tx.commit();
    return {SaveStatus::Saved, {}};
}

std::optional<int> RecodeTrades(Session& s, const QString& exchange, const QDate& tradeDate, const QString& userId,
                                const QString& client, const QStringList& serials, const BrokeragePricer& pricer) {
    if (DataLocked(s, tradeDate, userId, exchange)) return std::nullopt;
    if (!pricer) throw std::logic_error("no brokerage pricing joined to trade entry");
    QJsonArray list;
    for (const QString& serial : serials) list.append(serial);
    const QString book = s.table("COTRNMAST");
    const DayLock day(s, DayUse::Trades, exchange, tradeDate, tradeDate, "Trade Entry");
    day.requireHeld();
    // Once more under the day's lock, which a change of the lock date takes too.
    if (DataLocked(s, tradeDate, userId, exchange)) return std::nullopt;
    Transaction tx(s.con3);
    // Held to the commit, so that a deletion of the client waits and then finds its trades; a client deleted
    // already takes none.
    if (!HoldAccounts(s, {client}).contains(client)) return 0;
    const int count = s.con3.execAffected(
        "UPDATE " + book + " SET CLIENTCODE = $1::text WHERE TRN_SLNO IN (SELECT jsonb_array_elements_text($2::jsonb)::numeric)"
        " AND EXCHANGE = $3::text AND TRADE_DATE = $4::date AND POSTINGFLAG IS NULL"
        " AND CLIENTCODE IS DISTINCT FROM " + clearingCodeSql(s, "$3::text"),
        {client, jsonText(list), exchange, tradeDate});

    std::vector<BookRow> legs;
    for (const Row& r : s.con3.rows("SELECT TRN_SLNO, TRADESTATUS, SECURITYNAME, SYMBOL, REMARK, TRN_QTY, TRADEPRICE,"
                                        " MULTIPLIER, TRN_BROK, NETPRICE, BROKROUND, BROKFLAG FROM " + book +
                                        " WHERE CLIENTCODE = $1::text AND TRADE_DATE = $2::date AND EXCHANGE = $3::text"
                                        " AND POSTINGFLAG IS NULL AND COALESCE(TRADESTATUS, '') NOT IN ('BF', 'CF')"
                                        " ORDER BY TRN_SLNO",
                                    {client, tradeDate, exchange})) {
        BookRow leg;
        leg.serial = r.integer("TRN_SLNO");
        leg.tradeDate = tradeDate;
        leg.exchange = exchange;
        leg.clientCode = client;
        leg.tradeStatus = r.text("TRADESTATUS");
        leg.securityName = r.text("SECURITYNAME");
        leg.symbol = r.text("SYMBOL");
        leg.remark = r.text("REMARK");
        leg.qty = r.decimal("TRN_QTY");
        leg.tradePrice = r.decimal("TRADEPRICE");
        if (!r.isNull("MULTIPLIER")) leg.multiplier = r.decimal("MULTIPLIER");
        leg.trnBrok = r.decimal("TRN_BROK");
        leg.netPrice = r.decimal("NETPRICE");
        leg.brokRound = r.decimal("BROKROUND");
        leg.brokFlag = r.text("BROKFLAG");
        legs.push_back(std::move(leg));
    }
    std::vector<BookRow*> pointers;
    for (BookRow& leg : legs) pointers.push_back(&leg);
    pricer(s, exchange, tradeDate, pointers);
    QJsonArray priced;
    for (const BookRow& leg : legs)
        priced.append(QJsonObject{{"slno", QString::number(leg.serial)}, {"brok", leg.trnBrok.toSqlText()},
                                  {"net", leg.netPrice.toSqlText()}, {"round", leg.brokRound.toSqlText()},
                                  {"btype", leg.brokType}, {"recal", leg.brokRecal}});
    if (!priced.isEmpty())
        s.con3.exec("UPDATE " + book + " t SET TRN_BROK = u.brok, NETPRICE = u.net, BROKROUND = u.round,"
                        " BROKTYPE = NULLIF(u.btype, ''), BROKRECAL = NULLIF(u.recal, '')"
                        " FROM jsonb_to_recordset($1::jsonb) AS u(slno numeric, brok numeric, net numeric,"
                        " round numeric, btype text, recal text) WHERE t.TRN_SLNO = u.slno",
                    {jsonText(priced)});
    tx.commit();
    return count;
}

std::vector<QStringList> DuplicateTrades(Session& s, const QString& exchange, const QDate& tradeDate) {
    const QString counted = " FROM " + s.table("COTRNMAST") +
                            " t WHERE t.TRADE_DATE = $2::date AND t.EXCHANGE = $1::text"
                            " AND COALESCE(t.TRADESTATUS, '') NOT IN ('BF', 'CF')"
                            " AND t.CLIENTCODE <> " + clearingCodeSql(s, "$1::text");
    const QString sql =
        "SELECT t.CLIENTCODE, t.SYMBOL, to_char(t.EXPIRYDATE, 'DD-MM-YYYY'), t.TRN_QTY, t.TRADEPRICE, t.NETPRICE,"
        " t.ORDERNO, t.TRADENO, t.TRADE_TIME" + counted +
        " AND (t.TRADENO, t.ORDERNO) IN (SELECT t.TRADENO, t.ORDERNO" + counted +
        " AND t.TRADENO IS NOT NULL AND t.ORDERNO IS NOT NULL GROUP BY t.TRADENO, t.ORDERNO HAVING count(*) > 1)"
        " ORDER BY t.TRADENO, t.ORDERNO, t.TRN_SLNO";
    std::vector<QStringList> rows;
    for (const Row& r : s.con3.rows(sql, {exchange, tradeDate})) {
        QStringList cells{r.text(0), r.text(1), r.text(2)};
        for (int c = 3; c <= 7; ++c) cells << numberCell(r, c);
        cells << r.text(8);
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace tarvex::trades
