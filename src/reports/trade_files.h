#pragma once

#include "common/refusal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>

namespace tarvex {
class Session;
}

namespace tarvex::reports {

// The exchanges' own trade-file layouts; KOTAK writes the MCX one.
enum class TradeFileLayout { Mcx, Dgcx, Ncdex };

// The layout of an exchange code, compared exactly; nothing for a code without one ("NDF", "DG").
std::optional<TradeFileLayout> tradeFileLayoutOf(const QString& exchange);

// The file a chosen exchange suggests: the folder, the code, the first date as ddMMyyyy, ".csv".
QString tradeExportFileName(const QString& folder, const QString& exchange, const QDate& from);

// The distinct non-empty terminal user ids of an exchange's trades on one date.
QStringList tradeFileUserIds(Session& s, const QString& exchange, const QDate& day);

struct TradeExportRequest {
    QString exchange{};
    QDate from{};
    QDate to{};
    QString userId{};       // untrimmed, as the box holds it
    QString orgClientId{};  // trimmed before use
    QString clientCode{};   // trimmed before use
    QString group{};        // untrimmed
    QString path{};
};

struct TradeExportStatement {
    QString sql;
    QVariantList params;
};

// The statement the export reads its trades by (for a measure of the bare reading too).
TradeExportStatement TradeExportSelection(Session& s, const TradeExportRequest& request);

// One trade as the export reads it: the texts as the database gave them (UTF-8).
struct ExportTrade {
    QByteArrayView tradeNo{}, instrumentType{}, symbol{}, expiry{}, strike{}, optionType{}, securityName{}, userId{},
        quantity{}, price{}, orgClientId{}, tmid{}, tradeDate{}, tradeTime{}, orderNo{}, ctclId{}, marketLot{};
    bool lotMissing{false};  // the contract has no row, or two with different market lots
};

// Appends the trade's line of the layout (CR LF ended, Windows-1252), or says why the trade cannot be written:
// a field holding a comma or a line break, no market lot to count lots by, or a quantity that is no whole number
// of lots (of units on NCDEX).
std::optional<QString> appendTradeLine(TradeFileLayout layout, const ExportTrade& trade, const QByteArray& memberId,
                                       std::string& out);

// Writes the selected trades to the request's file through a save file, so that a refusal or a failure leaves
// no file and an earlier one as it was. `written` is told the count as lines are written. Returns the count, or
// the refusal ("No Trades Found", a path that cannot be written, a trade that cannot be laid out).
Outcome<long long> ExportTradeFile(Session& s, const TradeExportRequest& request,
                                   const std::function<void(long long written)>& written = {});

}  // namespace tarvex::reports
