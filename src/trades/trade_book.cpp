#include "trades/trade_book.h"

#include "masters/contract_rules.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>

namespace tarvex::trades {

QString TradeContractName(const QString& instrumentType, const QString& symbol, const QDate& expiry) {
    return ContractName(instrumentType, symbol, expiry);
}

Decimal SignedQuantity(const Decimal& quantity, bool purchase) {
    const Decimal whole = quantity.rounded(0, RoundingMode::HalfEven);
    return purchase ? whole : -whole;
}

std::optional<Decimal> TradeValue(const BookRow& row) {
    if (!row.multiplier) return std::nullopt;
    return row.qty * row.tradePrice * *row.multiplier * row.multi1.value_or(Decimal::fromInteger(1));
}

QString OppositeSide(const QString& buySellInd) {
    if (buySellInd == "1") return "2";
    if (buySellInd == "2") return "1";
    return {};
}

BookRow MirrorOf(const BookRow& trade, const QString& mirrorClient) {
    BookRow mirror = trade;
    mirror.qty = -trade.qty;
    mirror.clientCode = mirrorClient;
    mirror.trnBrok = Decimal();
    mirror.brokRound = Decimal();
    mirror.buySellInd = OppositeSide(trade.buySellInd);
    mirror.serial = 0;
    return mirror;
}

bool IsStagingTableName(const QString& name) {
    static const QRegularExpression form("^[A-Z]+(\\d{2})(\\d{2})(\\d{4})$");
    const QRegularExpressionMatch m = form.match(name);
    return m.hasMatch() && name.size() <= 30 &&
           QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

std::optional<QString> StagingTableName(const QString& prefix, const QDate& tradeDate) {
    if (!tradeDate.isValid()) return std::nullopt;
    const QString name = prefix + tradeDate.toString("ddMMyyyy");
    if (!IsStagingTableName(name)) return std::nullopt;
    return name;
}

namespace {

QVariant text(const QString& s) { return s; }
QVariant number(const Decimal& d) { return d.toSqlText(); }
QVariant maybe(const std::optional<Decimal>& d) { return d ? QVariant(d->toSqlText()) : QVariant(); }
QVariant day(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

using Getter = std::function<QVariant(const BookRow&)>;

const QHash<QString, Getter>& getters() {
    static const QHash<QString, Getter> table{
        {"TRN_SLNO", [](const BookRow& r) { return r.serial ? QVariant(r.serial) : QVariant(); }},
        {"TRADENO", [](const BookRow& r) { return text(r.tradeNo); }},
        {"TRADE_DATE", [](const BookRow& r) { return day(r.tradeDate); }},
        {"INSTRUMENT_TYPE", [](const BookRow& r) { return text(r.instrumentType); }},
        {"SYMBOL", [](const BookRow& r) { return text(r.symbol); }},
        {"EXPIRYDATE", [](const BookRow& r) { return day(r.expiryDate); }},
        {"STRIKEPRICE", [](const BookRow& r) { return number(r.strikePrice); }},
        {"OPTIONTYPE", [](const BookRow& r) { return text(r.optionType); }},
        {"TRADEPRICE", [](const BookRow& r) { return number(r.tradePrice); }},
        {"TRADE_TIME", [](const BookRow& r) { return text(r.tradeTime); }},
        {"TRN_QTY", [](const BookRow& r) { return number(r.qty); }},
        {"BRANCHID", [](const BookRow& r) { return text(r.branchId); }},
        {"USERID", [](const BookRow& r) { return text(r.userId); }},
        {"ORDERNO", [](const BookRow& r) { return number(r.orderNo); }},
        {"ORGCLIENTID", [](const BookRow& r) { return text(r.orgClientId); }},
        {"CLIENTCODE", [](const BookRow& r) { return text(r.clientCode); }},
        {"SECURITYNAME", [](const BookRow& r) { return text(r.securityName); }},
        {"BOOKTYPE", [](const BookRow&) { return text("RL"); }},
        {"BOOKTYPENAME", [](const BookRow&) { return text("RL"); }},
        {"MKT_TYPE", [](const BookRow&) { return text("01"); }},
        {"OPENCLOSFLAG", [](const BookRow&) { return text("OPEN"); }},
        {"EXCHANGE", [](const BookRow& r) { return text(r.exchange); }},
        {"NETPRICE", [](const BookRow& r) { return number(r.netPrice); }},
        {"IMP_FLAG", [](const BookRow& r) { return text(r.impFlag); }},
        {"TRADESTATUS", [](const BookRow& r) { return text(r.tradeStatus); }},
        {"MULTIPLIER", [](const BookRow& r) { return maybe(r.multiplier); }},
        {"TRN_BROK", [](const BookRow& r) { return number(r.trnBrok); }},
        {"BROKROUND", [](const BookRow& r) { return number(r.brokRound); }},
        {"BROKTYPE", [](const BookRow& r) { return text(r.brokType); }},
        {"BROKRECAL", [](const BookRow& r) { return text(r.brokRecal); }},
        {"BROKFLAG", [](const BookRow& r) { return text(r.brokFlag); }},
        {"TMID", [](const BookRow& r) { return text(r.tmid); }},
        {"MULTI1", [](const BookRow& r) { return maybe(r.multi1); }},
        {"MULTI2", [](const BookRow& r) { return maybe(r.multi2); }},
        {"CTCLID", [](const BookRow& r) { return text(r.ctclId); }},
        {"BUYSELLIND", [](const BookRow& r) { return text(r.buySellInd); }},
        {"REMARK", [](const BookRow& r) { return text(r.remark); }},
        {"REVCODE", [](const BookRow& r) { return text(r.revCode); }},
        {"UNIT", [](const BookRow& r) { return maybe(r.unit); }},
    };
    return table;
}

}  // namespace

QStringList TransferColumns(bool withCtclId, const QStringList& extra) {
    QStringList columns{"TRN_SLNO",   "TRADENO",      "TRADE_DATE",  "INSTRUMENT_TYPE", "SYMBOL",   "EXPIRYDATE",
                        "STRIKEPRICE", "OPTIONTYPE",  "TRADEPRICE",  "TRADE_TIME",      "TRN_QTY",  "BRANCHID",
                        "USERID",     "ORDERNO",      "ORGCLIENTID", "CLIENTCODE",      "SECURITYNAME", "BOOKTYPE",
                        "BOOKTYPENAME", "MKT_TYPE",   "OPENCLOSFLAG", "EXCHANGE",       "NETPRICE", "TRADESTATUS",
                        "MULTIPLIER", "TRN_BROK",     "BROKROUND",   "TMID",            "MULTI1",   "MULTI2"};
    if (withCtclId) columns << "CTCLID";
    columns << extra;
    return columns;
}

const QStringList& StagingColumns() {
    static const QStringList columns = [] {
        QStringList c = TransferColumns(true, {"BUYSELLIND", "REMARK", "REVCODE", "UNIT", "BROKFLAG", "BROKTYPE",
                                               "BROKRECAL", "IMP_FLAG"});
        c.removeAll("TRN_SLNO");
        return c;
    }();
    return columns;
}

void FillColumnValues(const BookRow& row, const QStringList& columns, QVariantList& out) {
    const auto& table = getters();
    for (const QString& column : columns) {
        const auto it = table.constFind(column);
        if (it == table.constEnd()) throw std::invalid_argument("no trade column " + column.toStdString());
        out << (*it)(row);
    }
}

QVariantList ColumnValues(const BookRow& row, const QStringList& columns) {
    QVariantList values;
    values.reserve(columns.size());
    FillColumnValues(row, columns, values);
    return values;
}

}  // namespace tarvex::trades
