#include "trades/trade_book.h"

#include "masters/contract_rules.h"

#include "platform/db.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <iterator>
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

// The columns RowText writes, in the order of their names below.
enum Field {
    fSerial, fTradeNo, fTradeDate, fInstrument, fSymbol, fExpiry, fStrike, fOptionType, fPrice, fTime, fQty,
    fBranch, fUser, fOrder, fOrgClient, fClient, fSecurity, fBookType, fBookTypeName, fMarket, fOpenClose,
    fExchange, fNetPrice, fImpFlag, fStatus, fMultiplier, fBrok, fBrokRound, fBrokType, fBrokRecal, fBrokFlag,
    fTmid, fMulti1, fMulti2, fCtcl, fSide, fRemark, fRevCode, fUnit, fRun
};
const char* const kFieldNames[] = {
    "TRN_SLNO", "TRADENO", "TRADE_DATE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE",
    "TRADEPRICE", "TRADE_TIME", "TRN_QTY", "BRANCHID", "USERID", "ORDERNO", "ORGCLIENTID", "CLIENTCODE",
    "SECURITYNAME", "BOOKTYPE", "BOOKTYPENAME", "MKT_TYPE", "OPENCLOSFLAG", "EXCHANGE", "NETPRICE", "IMP_FLAG",
    "TRADESTATUS", "MULTIPLIER", "TRN_BROK", "BROKROUND", "BROKTYPE", "BROKRECAL", "BROKFLAG", "TMID", "MULTI1",
    "MULTI2", "CTCLID", "BUYSELLIND", "REMARK", "REVCODE", "UNIT", "IMPORT_RUN"};

void number(QByteArray& out, const Decimal& d) { out.append(d.toExactText().toLatin1()); }
void maybe(QByteArray& out, const std::optional<Decimal>& d) {
    if (d) number(out, *d);
    else out.append("\\N", 2);
}
void day(QByteArray& out, const QDate& d) {
    if (!d.isValid()) {
        out.append("\\N", 2);
        return;
    }
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    out.append(text, 10);
}

void appendField(const BookRow& r, int field, QByteArray& out) {
    switch (field) {
        case fSerial:
            if (r.serial) out.append(QByteArray::number(r.serial));
            else out.append("\\N", 2);
            break;
        case fTradeNo: appendCopyText(out, r.tradeNo); break;
        case fTradeDate: day(out, r.tradeDate); break;
        case fInstrument: appendCopyText(out, r.instrumentType); break;
        case fSymbol: appendCopyText(out, r.symbol); break;
        case fExpiry: day(out, r.expiryDate); break;
        case fStrike: number(out, r.strikePrice); break;
        case fOptionType: appendCopyText(out, r.optionType); break;
        case fPrice: number(out, r.tradePrice); break;
        case fTime: appendCopyText(out, r.tradeTime); break;
        case fQty: number(out, r.qty); break;
        case fBranch: appendCopyText(out, r.branchId); break;
        case fUser: appendCopyText(out, r.userId); break;
        case fOrder: number(out, r.orderNo); break;
        case fOrgClient: appendCopyText(out, r.orgClientId); break;
        case fClient: appendCopyText(out, r.clientCode); break;
        case fSecurity: appendCopyText(out, r.securityName); break;
        case fBookType:
        case fBookTypeName: out.append("RL"); break;
        case fMarket: out.append("01"); break;
        case fOpenClose: out.append("OPEN"); break;
        case fExchange: appendCopyText(out, r.exchange); break;
        case fNetPrice: number(out, r.netPrice); break;
        case fImpFlag: appendCopyText(out, r.impFlag); break;
        case fStatus: appendCopyText(out, r.tradeStatus); break;
        case fMultiplier: maybe(out, r.multiplier); break;
        case fBrok: number(out, r.trnBrok); break;
        case fBrokRound: number(out, r.brokRound); break;
        case fBrokType: appendCopyText(out, r.brokType); break;
        case fBrokRecal: appendCopyText(out, r.brokRecal); break;
        case fBrokFlag: appendCopyText(out, r.brokFlag); break;
        case fTmid: appendCopyText(out, r.tmid); break;
        case fMulti1: maybe(out, r.multi1); break;
        case fMulti2: maybe(out, r.multi2); break;
        case fCtcl: appendCopyText(out, r.ctclId); break;
        case fSide: appendCopyText(out, r.buySellInd); break;
        case fRemark: appendCopyText(out, r.remark); break;
        case fRevCode: appendCopyText(out, r.revCode); break;
        case fUnit: maybe(out, r.unit); break;
        case fRun:
            if (r.importRun) out.append(QByteArray::number(r.importRun));
            else out.append("\\N", 2);
            break;
    }
}

}  // namespace

RowText::RowText(const QStringList& columns) {
    for (const QString& column : columns) {
        const auto* it = std::find_if(std::begin(kFieldNames), std::end(kFieldNames),
                                      [&](const char* name) { return column == QLatin1String(name); });
        if (it == std::end(kFieldNames)) throw std::invalid_argument("no trade column " + column.toStdString());
        fields_.push_back(static_cast<int>(it - std::begin(kFieldNames)));
    }
}

void RowText::append(const BookRow& row, QByteArray& out) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) out.append('\t');
        appendField(row, fields_[i], out);
    }
    out.append('\n');
}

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
                                               "BROKRECAL", "IMP_FLAG", "IMPORT_RUN"});
        c.removeAll("TRN_SLNO");
        return c;
    }();
    return columns;
}

}  // namespace tarvex::trades
