/*
 * Turns trade legs into rows for the staging table and the trade book, and works out the values
 * derived from them: value, signed quantity, mirror leg, table name. A RowCopy is built from a
 * column list such as TransferColumns or StagingColumns gives; it turns each name into its
 * position in kFieldNames, which is also a Field value. For each leg, append then writes those
 * fields to the CopyRows in that same order. The positions tie the enum, the name table and the
 * switch in appendField together, so the three change together.
 */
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

Decimal SignedQuantity(const Decimal& quantity, bool purchase) { return purchase ? quantity : -quantity; }

// The sign of the quantity carries through: a sale of 2 at 80 with multiplier 1000 and no MULTI1
// gives -2 x 80 x 1000 x 1 = -160000.
std::optional<Decimal> TradeValue(const BookRow& row) {
    if (!row.multiplier) return std::nullopt;
    return row.qty * row.tradePrice * *row.multiplier * row.multi1.value_or(Decimal::fromInteger(1));
}

QString OppositeSide(const QString& buySellInd) {
    if (buySellInd == "1") return "2";
    if (buySellInd == "2") return "1";
    return {};
}

// Whatever is not reset below is copied as it stands, the net price, BROKFLAG and import run
// included.
BookRow MirrorOf(const BookRow& trade, const QString& mirrorClient) {
    BookRow mirror = trade;
    mirror.qty = -trade.qty;
    mirror.clientCode = mirrorClient;
    mirror.trnBrok = Decimal();
    mirror.brokRound = Decimal();
    mirror.brokType.clear();
    mirror.brokRecal.clear();
    mirror.buySellInd = OppositeSide(trade.buySellInd);
    // The copied serial belongs to the original leg; 0 makes serialOrNull write NULL in its place.
    mirror.serial = 0;
    return mirror;
}

// The pattern checks only the shape, so QDate judges the day: "ABC05032024" is read as 5 March
// 2024 and passes, "ABC31022024" has the shape but no such day. The prefix must be capital
// letters, at least one, and the whole name at most 30 characters.
bool IsStagingTableName(const QString& name) {
    static const QRegularExpression form("^[A-Z]+(\\d{2})(\\d{2})(\\d{4})$");
    const QRegularExpressionMatch m = form.match(name);
    return m.hasMatch() && name.size() <= 30 &&
           QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

// The finished name goes through the same check as any other, so a prefix with a small letter, a
// digit or an underscore gives nothing, even for a valid date.
std::optional<QString> StagingTableName(const QString& prefix, const QDate& tradeDate) {
    if (!tradeDate.isValid()) return std::nullopt;
    const QString name = prefix + tradeDate.toString("ddMMyyyy");
    if (!IsStagingTableName(name)) return std::nullopt;
    return name;
}

namespace {

// The columns RowCopy writes, in the order of their names below.
enum Field {
    fSerial, fTradeNo, fTradeDate, fInstrument, fSymbol, fExpiry, fStrike, fOptionType, fPrice, fTime, fQty,
    fBranch, fUser, fOrder, fOrgClient, fClient, fSecurity, fBookType, fBookTypeName, fMarket, fOpenClose,
    fExchange, fNetPrice, fImpFlag, fStatus, fMultiplier, fBrok, fBrokRound, fBrokType, fBrokRecal, fBrokFlag,
    fTmid, fMulti1, fMulti2, fCtcl, fSide, fRemark, fRevCode, fUnit, fRun
};
// A name's index must equal its Field value: "TRADE_DATE" stands at 2, as fTradeDate does. A name
// out of place would send another member's value to the column without an error here.
const char* const kFieldNames[] = {
    "TRN_SLNO", "TRADENO", "TRADE_DATE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE",
    "TRADEPRICE", "TRADE_TIME", "TRN_QTY", "BRANCHID", "USERID", "ORDERNO", "ORGCLIENTID", "CLIENTCODE",
    "SECURITYNAME", "BOOKTYPE", "BOOKTYPENAME", "MKT_TYPE", "OPENCLOSFLAG", "EXCHANGE", "NETPRICE", "IMP_FLAG",
    "TRADESTATUS", "MULTIPLIER", "TRN_BROK", "BROKROUND", "BROKTYPE", "BROKRECAL", "BROKFLAG", "TMID", "MULTI1",
    "MULTI2", "CTCLID", "BUYSELLIND", "REMARK", "REVCODE", "UNIT", "IMPORT_RUN"};

// An unknown number goes out as NULL, so it stays distinct from a real 0.
void maybe(CopyRows& out, const std::optional<Decimal>& d) {
    if (d) out.number(*d);
    else out.null();
}
void serialOrNull(CopyRows& out, long long serial) {
    if (serial) out.integer(serial);
    else out.null();
}

// Each case writes exactly one value. The switch has no default: a field without a case would
// write nothing and leave its row one value short.
void appendField(const BookRow& r, int field, CopyRows& out) {
    switch (field) {
        case fSerial: serialOrNull(out, r.serial); break;
        case fTradeNo: out.text(r.tradeNo); break;
        case fTradeDate: out.date(r.tradeDate); break;
        case fInstrument: out.text(r.instrumentType); break;
        case fSymbol: out.text(r.symbol); break;
        case fExpiry: out.date(r.expiryDate); break;
        case fStrike: out.number(r.strikePrice); break;
        case fOptionType: out.text(r.optionType); break;
        case fPrice: out.number(r.tradePrice); break;
        case fTime: out.text(r.tradeTime); break;
        case fQty: out.number(r.qty); break;
        case fBranch: out.text(r.branchId); break;
        case fUser: out.text(r.userId); break;
        case fOrder: maybe(out, r.orderNo); break;
        case fOrgClient: out.text(r.orgClientId); break;
        case fClient: out.text(r.clientCode); break;
        case fSecurity: out.text(r.securityName); break;
        case fBookType:
        // Book type, market and open/close flag have no member in BookRow; they are the same
        // constants for every row.
        case fBookTypeName: out.text(u"RL"); break;
        case fMarket: out.text(u"01"); break;
        case fOpenClose: out.text(u"OPEN"); break;
        case fExchange: out.text(r.exchange); break;
        case fNetPrice: out.number(r.netPrice); break;
        case fImpFlag: out.text(r.impFlag); break;
        case fStatus: out.text(r.tradeStatus); break;
        case fMultiplier: maybe(out, r.multiplier); break;
        case fBrok: out.number(r.trnBrok); break;
        case fBrokRound: out.number(r.brokRound); break;
        case fBrokType: out.text(r.brokType); break;
        case fBrokRecal: out.text(r.brokRecal); break;
        case fBrokFlag: out.text(r.brokFlag); break;
        case fTmid: out.text(r.tmid); break;
        case fMulti1: maybe(out, r.multi1); break;
        case fMulti2: maybe(out, r.multi2); break;
        case fCtcl: out.text(r.ctclId); break;
        case fSide: out.text(r.buySellInd); break;
        case fRemark: out.text(r.remark); break;
        case fRevCode: out.text(r.revCode); break;
        case fUnit: maybe(out, r.unit); break;
        case fRun: serialOrNull(out, r.importRun); break;
    }
}

}  // namespace

// Names are matched exactly, capitals included. An unknown one throws here, before any row has
// been started.
RowCopy::RowCopy(const QStringList& columns) {
    for (const QString& column : columns) {
        const auto* it = std::find_if(std::begin(kFieldNames), std::end(kFieldNames),
                                      [&](const char* name) { return column == QLatin1String(name); });
        if (it == std::end(kFieldNames)) throw std::invalid_argument("no trade column " + column.toStdString());
        fields_.push_back(static_cast<int>(it - std::begin(kFieldNames)));
    }
}

// COPY's binary rows carry no column names, so the COPY statement must list the same columns in
// the same order as the constructor got them.
void RowCopy::append(const BookRow& row, CopyRows& out) const {
    out.beginRow();
    for (const int field : fields_) appendField(row, field, out);
}

// The order here is the order in which the values are written. The extra names go last, and are
// checked only when a RowCopy is built from the list.
QStringList TransferColumns(bool withCtclId, const QStringList& extra) {
    QStringList columns{"TRN_SLNO",   "TRADENO",      "TRADE_DATE",  "INSTRUMENT_TYPE", "SYMBOL",   "EXPIRYDATE",
                        "STRIKEPRICE", "OPTIONTYPE",  "TRADEPRICE",  "TRADE_TIME",      "TRN_QTY",  "BRANCHID",
                        "USERID",     "ORDERNO",      "ORGCLIENTID", "CLIENTCODE",      "SECURITYNAME", "BOOKTYPE",
                        "BOOKTYPENAME", "MKT_TYPE",   "OPENCLOSFLAG", "EXCHANGE",       "NETPRICE", "TRADESTATUS",
                        "MULTIPLIER", "TRN_BROK",     "BROKROUND",   "BROKTYPE",        "BROKRECAL", "TMID",
                        "MULTI1",     "MULTI2"};
    if (withCtclId) columns << "CTCLID";
    columns << extra;
    return columns;
}

const QStringList& StagingColumns() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList columns = [] {
        QStringList c = TransferColumns(true, {"BUYSELLIND", "REMARK", "REVCODE", "UNIT", "BROKFLAG", "IMP_FLAG",
                                               "IMPORT_RUN"});
        // The shared list begins with the serial, which staging rows do not take; the other 39
        // names of kFieldNames remain.
        c.removeAll("TRN_SLNO");
        return c;
    }();
    return columns;
}

}  // namespace tarvex::trades
