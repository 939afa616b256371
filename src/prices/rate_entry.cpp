#include "prices/rate_entry.h"

#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"
#include "prices/price_import.h"
#include "prices/price_tables.h"

#include <QLocale>

namespace tarvex {

namespace {

// The columns every listing returns, under the same names.
RateRow rateRowOf(const Row& r) {
    RateRow row;
    row.contractName = r.text("CONTNAME");
    row.symbol = SymbolPart(row.contractName);
    row.expiry = RateExpiryText(r.date("EXPIRYDATE"));
    // Four places, or every place a price carries beyond them: Save writes back what the grid shows, and the
    // day's other prices would come back rounded.
    const Decimal price = r.decimal("PRICE");
    row.price = price.rounded(4, RoundingMode::HalfEven) == price ? price.toText(4) : price.toExactText();
    row.optionType = r.text("OPT");
    row.strike = shownNumber(r, "STRIKEPRICE");
    // Rows of the readers that store no instrument take it from their name, so that a save keeps the name whole.
    row.instrument = r.text("INSTRUMENT").isEmpty() ? row.contractName.left(6) : r.text("INSTRUMENT");
    row.factor = shownNumber(r, "FACTOR");
    return row;
}

QString symbolFilter(const QString& nameColumn, const QString& symbol, int param) {
    return symbol.isEmpty() ? QString() : " AND " + SymbolPartSql(nameColumn) + " = $" + QString::number(param) + "::text";
}

QVariantList keyParams(const RateKey& key) {
    QVariantList params{key.exchange, key.day};
    if (!key.symbol.isEmpty()) params << key.symbol;
    return params;
}

const QString kOrder = " ORDER BY CONTNAME, STRIKEPRICE, OPT";

// The stored prices a save of the key replaces.
QString storedDigest(Session& s, const RateKey& key) {
    return RowsDigest(s, PriceTableName(key.table),
                      "t.WDATE = $2::date AND t.EXCHANGE = $1::text" + symbolFilter("t.CONTNAME", key.symbol, 3),
                      keyParams(key));
}

std::vector<Row> tradedContracts(Session& s, const RateKey& key) {
    // Ordinary trades and carried-forward rows count; brought-forward rows and rows without a status do not.
    const QString prices = s.table(PriceTableName(key.table));
    const QString symbol = key.symbol.isEmpty() ? QString() : " AND SYMBOL = $3::text";
    return s.con3.rows(
        "SELECT t.SECURITYNAME AS CONTNAME, t.EXPIRYDATE, COALESCE(p.CLOSPRICE, 0) AS PRICE,"
        " t.INSTRUMENT_TYPE AS INSTRUMENT, t.OPTIONTYPE AS OPT, t.STRIKEPRICE,"
        " COALESCE(p.PRICEUNIT, c.PRICEUNIT, 1) AS FACTOR FROM (SELECT DISTINCT SECURITYNAME, EXPIRYDATE,"
        " INSTRUMENT_TYPE, STRIKEPRICE, OPTIONTYPE FROM " + s.table("COTRNMAST") +
            " WHERE TRADE_DATE = $2::date AND EXCHANGE = $1::text AND TRADESTATUS <> 'BF'" + symbol +
            ") t LEFT JOIN LATERAL (SELECT CLOSPRICE, PRICEUNIT FROM " + prices +
            " q WHERE q.WDATE = $2::date AND q.CONTNAME = t.SECURITYNAME AND q.EXCHANGE = $1::text"
            " AND " + SameSeriesSql("q", "t") + " LIMIT 1) p ON true"
            // Of a contract the master lists twice, the row entered last.
            " LEFT JOIN LATERAL (SELECT PRICEUNIT FROM " + s.table("COCONTRACTS") +
            " k WHERE k.EXCHANGE = $1::text AND k.CONTNAME = t.SECURITYNAME ORDER BY k.ROW_ID DESC LIMIT 1) c ON true" +
            " ORDER BY t.SECURITYNAME, t.STRIKEPRICE, t.OPTIONTYPE",
        keyParams(key));
}

std::vector<Row> storedPrices(Session& s, const RateKey& key) {
    return s.con3.rows("SELECT CONTNAME, EXPIRYDATE, COALESCE(CLOSPRICE, 0) AS PRICE, INSTRUMENT,"
                       " COALESCE(NULLIF(OPTIONTYPE, ''), 'FX') AS OPT, STRIKEPRICE, COALESCE(PRICEUNIT, 1) AS FACTOR"
                       " FROM " + s.table(PriceTableName(key.table)) +
                           " WHERE WDATE = $2::date AND EXCHANGE = $1::text" + symbolFilter("CONTNAME", key.symbol, 3) +
                           kOrder,
                       keyParams(key));
}

std::vector<Row> openContracts(Session& s, const RateKey& key) {
    // One row a series, the last entered: a contract the master lists twice would be saved as two prices.
    return s.con3.rows("SELECT * FROM (SELECT DISTINCT ON (CONTNAME, STRIKEPRICE, OPT) CONTNAME, EXPIRYDATE, 0 AS PRICE,"
                       " INSTRUMENT_TYPE AS INSTRUMENT, COALESCE(NULLIF(OPTIONTYPE, ''), 'FX') AS OPT, STRIKEPRICE,"
                       " COALESCE(PRICEUNIT, 1) AS FACTOR FROM " + s.table("COCONTRACTS") +
                           " WHERE EXCHANGE = $1::text AND EXPIRYDATE >= $2::date" +
                           symbolFilter("CONTNAME", key.symbol, 3) + kOrder + ", ROW_ID DESC) c" + kOrder,
                       keyParams(key));
}

}  // namespace

PriceTable ChoosePriceTable(bool fairPrice, bool fairPrice2) {
    if (fairPrice) return PriceTable::FairPrice;
    if (fairPrice2) return PriceTable::FairPrice2;
    return PriceTable::Closing;
}

QString PriceTableName(PriceTable table) {
    switch (table) {
        case PriceTable::FairPrice: return "CODAILYPRICE1";
        case PriceTable::FairPrice2: return "CODAILYPRICE2";
        case PriceTable::Closing: break;
    }
    return "CODAILYPRICE";
}

int RateGridRows(int records) { return records < 10 ? 10 : records + 1; }

QString RateExpiryText(const QDate& date) { return date.isValid() ? QLocale::c().toString(date, "dd-MMM-yyyy") : QString(); }

QDate RateExpiryDate(const QString& text) {
    const QString t = text.trimmed();
    const QDate shown = QLocale::c().toDate(t, "dd-MMM-yyyy");
    return shown.isValid() ? shown : ParseFileDate(t);
}

QString RemoveRates(Session& s, const RateKey& key) {
    const DayLock day(s, DayUse::Prices, key.exchange, key.day, key.day, "Closing Rate Entry");
    if (!day.held()) return day.refusal();
    // Under the day's lock, which a change of the lock date takes too (the window tested it before).
    if (DataLocked(s, key.day, s.LoginUserId, key.exchange)) return kDataLockedMessage;
    s.con3.exec("DELETE FROM " + s.table(PriceTableName(key.table)) + " WHERE WDATE = $2::date AND EXCHANGE = $1::text",
                {key.exchange, key.day});
    return {};
}

RateList ListRates(Session& s, const RateKey& key, RateListing listing) {
    RateList list;
    // Taken before the rows are read: a write between the two then refuses the save rather than slipping by.
    list.stored = storedDigest(s, key);
    std::vector<Row> rows;
    if (listing == RateListing::TradedContractsOnly) {
        rows = tradedContracts(s, key);
    } else {
        rows = storedPrices(s, key);
        if (rows.empty()) rows = openContracts(s, key);
    }
    for (const Row& r : rows) {
        RateRow row = rateRowOf(r);
        if (row.contractName.contains("DINR")) {
            const bool listed = std::any_of(list.factors.begin(), list.factors.end(), [&](const RateFactor& f) {
                return f.symbol == row.symbol && f.factor == row.factor;
            });
            if (!listed) list.factors.push_back({row.symbol, row.factor});
        }
        list.rows.push_back(std::move(row));
    }
    return list;
}

namespace {

// A typed price or factor: empty is 0; otherwise digits with at most one point, a sign only where `sign` allows
// one (a closing price can be below zero, a strike or factor never), and no more whole digits or decimal places
// than the column holds (-1 for no limit), which would store it rounded. Nothing for anything else.
std::optional<Decimal> typedNumber(const QString& text, const ColumnWidth& width, SignRule sign = SignRule::None) {
    if (text.trimmed().isEmpty()) return Decimal();
    const std::optional<Decimal> value = ReadStrictNumber(text, sign);
    if (!value || !Fits(*value, width)) return std::nullopt;
    return value;
}

}  // namespace

QString SaveRates(Session& s, const RateKey& key, RateListing listing, const std::vector<RateRow>& rows,
                  const std::vector<RateFactor>& factors, QString& listed) {
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, PriceTableName(key.table));
    std::vector<QVariantList> inserted;
    QStringList names, strikes, types;  // the inserted rows' keys
    for (size_t i = 0; i < rows.size(); ++i) {
        const RateRow& r = rows[i];
        if (r.symbol.trimmed().isEmpty()) continue;
        if (r.instrument.trimmed().isEmpty())
            return QString("Row %1: the instrument is missing. Nothing was saved.").arg(i + 1);
        const QDate expiry = RateExpiryDate(r.expiry);
        if (!expiry.isValid())
            return QString("Row %1: the expiry date \"%2\" is no date. Nothing was saved.").arg(i + 1).arg(r.expiry);
        const QString name =
            (r.instrument.trimmed() + r.symbol.trimmed() + QLocale::c().toString(expiry, "ddMMMyyyy")).toUpper();
        const std::optional<Decimal> price = typedNumber(r.price, widths.value("CLOSPRICE"), SignRule::Allowed);
        if (!price)
            return QString("Row %1: the closing price \"%2\" is no price. Nothing was saved.").arg(i + 1).arg(r.price);
        const std::optional<Decimal> strike = typedNumber(r.strike, widths.value("STRIKEPRICE"));
        if (!strike)
            return QString("Row %1: the strike price \"%2\" is no price. Nothing was saved.").arg(i + 1).arg(r.strike);
        inserted.push_back({key.day, name, price->toSqlText(), expiry, key.exchange, r.instrument, r.optionType,
                            r.strike.trimmed().isEmpty() ? QVariant() : QVariant(strike->toSqlText())});
        names << name;
        strikes << (r.strike.trimmed().isEmpty() ? QString() : strike->toSqlText());
        types << r.optionType;
    }
    for (const RateFactor& f : factors)
        if (!f.symbol.trimmed().isEmpty() && !typedNumber(f.factor, widths.value("PRICEUNIT")))
            return QString("The conversion factor \"%1\" of %2 is no number. Nothing was saved.").arg(f.factor, f.symbol.trimmed());
    const QString table = s.table(PriceTableName(key.table));
    const DayLock day(s, DayUse::Prices, key.exchange, key.day, key.day, "Closing Rate Entry");
    if (!day.held()) return day.refusal();
    // Under the day's lock, which a change of the lock date takes too (the window tested it before).
    if (DataLocked(s, key.day, s.LoginUserId, key.exchange)) return kDataLockedMessage;
    Transaction transaction(s.con3);
    if (storedDigest(s, key) != listed)
        return "The day's prices were changed on another workstation after they were shown here. Nothing was saved."
               " Press Show(F8) and make the change again.";
    QVariantList params = keyParams(key);
    QString shownOnly;
    if (listing == RateListing::TradedContractsOnly) {
        // The traded listing shows the traded contracts alone: the day's other prices, imported for positions
        // held but not traded, stay. Rows typed for other contracts replace their own.
        const int first = static_cast<int>(params.size()) + 1;
        params << TextArrayParameter(names) << TextArrayParameter(strikes) << TextArrayParameter(types);
        // A series is its name, strike and type; an empty strike or type is a future's 0 and "FX", so that a row
        // stored without them is replaced, never left beside the new one.
        shownOnly = " AND (EXISTS (SELECT 1 FROM " + s.table("COTRNMAST") +
                    " t WHERE t.TRADE_DATE = $2::date AND t.EXCHANGE = $1::text AND t.TRADESTATUS <> 'BF'"
                    " AND t.SECURITYNAME = p.CONTNAME AND " + SameSeriesSql("p", "t") +
                    ") OR EXISTS (SELECT 1 FROM unnest($" + QString::number(first) + "::text[], $" +
                    QString::number(first + 1) + "::text[], $" + QString::number(first + 2) +
                    "::text[]) k(name, strike, type) WHERE k.name = p.CONTNAME AND " +
                    SameSeriesSql("p.STRIKEPRICE", "p.OPTIONTYPE", "NULLIF(k.strike, '')::numeric", "k.type") + "))";
    }
    s.con3.exec("DELETE FROM " + table + " p WHERE p.WDATE = $2::date AND p.EXCHANGE = $1::text" +
                    symbolFilter("p.CONTNAME", key.symbol, 3) + shownOnly,
                params);
    s.con3.copyIn(table, {"WDATE", "CONTNAME", "CLOSPRICE", "EXPIRYDATE", "EXCHANGE", "INSTRUMENT", "OPTIONTYPE", "STRIKEPRICE"},
                  inserted);
    // A factor belongs to the exchange it was typed for; the other exchanges' prices keep theirs.
    for (const RateFactor& f : factors) {
        if (f.symbol.trimmed().isEmpty()) continue;
        s.con3.exec("UPDATE " + table + " SET PRICEUNIT = $4::numeric WHERE WDATE = $2::date AND EXCHANGE = $1::text AND " +
                        SymbolPartSql("CONTNAME") + " = $3::text",
                    {key.exchange, key.day, f.symbol.trimmed(), f.factor.trimmed()});
    }
    const QString saved = storedDigest(s, key);
    transaction.commit();
    listed = saved;
    return {};
}

}  // namespace tarvex
