#include "reports/open_position_file.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/symbol_sql.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "prices/price_tables.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <stdexcept>

namespace tarvex::reports {

namespace {

const QStringList kFileMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// dd-Mon-yyyy in English whatever the machine's locale.
QString expiryText(const QDate& d) {
    return QString("%1-%2-%3").arg(d.day(), 2, 10, QChar('0')).arg(kFileMonths[d.month() - 1]).arg(d.year());
}

QString plain(const Decimal& d) { return d.toExactText(); }

// Net quantity times closing price times multiplier, a half cent to the even digit.
QString value(const Decimal& quantity, const Decimal& close, const Decimal& multiplier) {
    return plain(Decimal::multiply(quantity * close, multiplier, 2, RoundingMode::HalfEven));
}

// The file has no quoting: a comma or a line break inside a value would shift the fields after it.
bool holdsSeparator(const QString& text) {
    return text.contains(u',') || text.contains(u'\r') || text.contains(u'\n');
}

Refusal separatorRefusal(const QString& what, const QString& value) {
    return Refusal{.text = what + " \"" + value.simplified() + "\" holds a comma or a line break.",
                   .caption = "Validate",
                   .icon = MsgIcon::Exclamation};
}

Outcome<QString> openPositionLines(Session& s, const OpenPositionRequest& r) {
    QString text = "TMID,BO CODE,TrdClient,SYMBOL,EXPIRY,BUY,BUY VAL.,SELL,SELL VAL.,NET QTY,CLOSE RATE\r\n \r\n";
    // One closing price per exchange, day and contract: the price's own exchange is part of the match, so a
    // contract of the same name elsewhere never counts a leg twice; an option's prices stand under one name for
    // all its strikes and types, so the leg's own strike and type are part of it too.
    const QString series = SeriesStrikeSql("t.STRIKEPRICE") + ", " + SeriesTypeSql("t.OPTIONTYPE");
    // Some trade files leave blanks about the symbol: a leg is of its symbol's line, written trimmed.
    const QString symbol = SymbolSql("t.SYMBOL");
    const auto rows = s.con3.rows(
        "SELECT t.CLIENTCODE, p.SHORTNM, " + symbol + " AS SYMBOL, t.EXPIRYDATE, t.MULTIPLIER, d.CLOSPRICE,"
        " SUM(t.TRN_QTY) AS NETQTY"
        " FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "SHORTNM") + " p ON p.PAR_CODE = t.CLIENTCODE"
        " JOIN " + s.table("CODAILYPRICE") + " d ON d.WDATE = $2 AND d.EXCHANGE = t.EXCHANGE"
        " AND d.CONTNAME = t.SECURITYNAME AND d.EXPIRYDATE = t.EXPIRYDATE"
        " AND " + SameSeriesSql("d", "t") +
        " WHERE t.EXCHANGE = $1 AND COALESCE(t.CLIENTCODE, '') <> '' AND t.TRADE_DATE <= $2 AND t.EXPIRYDATE >= $2"
        " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF"}) +
        // Each option series (strike and type) a line of its own, never netted against another that closed at the
        // same price.
        " GROUP BY t.CLIENTCODE, p.SHORTNM, " + symbol + ", t.EXPIRYDATE, t.MULTIPLIER, d.CLOSPRICE, " + series +
        " HAVING SUM(t.TRN_QTY) <> 0"
        // A stated order, so that the same day gives the same file.
        " ORDER BY t.CLIENTCODE, " + symbol + ", t.EXPIRYDATE, t.MULTIPLIER, d.CLOSPRICE, " + series,
        {r.exchange, r.day});
    for (const Row& row : rows) {
        const Decimal net = row.decimal("NETQTY");
        const Decimal close = row.decimal("CLOSPRICE");
        const Decimal multiplier = row.decimal("MULTIPLIER");
        const QString shortName = row.text("SHORTNM");
        const QString code = r.content == OpenPositionContent::ShortName && !shortName.isEmpty()
                                 ? shortName
                                 : row.text("CLIENTCODE");
        const QString position = "The position of " + row.text("CLIENTCODE") + " in " + row.text("SYMBOL") +
                                 " cannot be exported: its ";
        if (holdsSeparator(code)) return separatorRefusal(position + "BO CODE", code);
        if (holdsSeparator(row.text("SYMBOL"))) return separatorRefusal(position + "symbol", row.text("SYMBOL"));
        const bool isLong = net > Decimal();
        const QStringList fields{
            {},
            code,
            {},
            row.text("SYMBOL"),
            expiryText(row.date("EXPIRYDATE")),
            isLong ? plain(net) : "0",
            isLong ? value(net, close, multiplier) : "0",
            isLong ? "0" : plain(net.abs()),
            isLong ? "0" : value(net.abs(), close, multiplier),
            plain(net),
            plain(close),
        };
        text += fields.join(',') + "\r\n";
    }
    return text;
}

Outcome<QString> userIdLines(Session& s, const OpenPositionRequest& r) {
    QString text = "userid,ctclid,clientid ,proclient\r\n";
    for (const Row& row : s.con3.rows("SELECT b.BRANCHCODE, b.CTCLID, b.PROCLIENT, p.PAR_NAME FROM " +
                                          s.table("COBRANCHFILE") + " b JOIN " + OneClientRows(s, "PAR_NAME") +
                                          " p ON p.PAR_CODE = b.PROCLIENT WHERE b.EXCHANGE = $1 ORDER BY b.BRANCHCODE, b.CTCLID",
                                      {r.exchange})) {
        const QStringList fields{row.text(0), row.text(1), row.text(2), row.text(3)};
        const QString user = "User id " + fields[0] + " cannot be exported: ";
        const QString what[] = {"the user id", "its CTCL id", "its client code", "the name of " + fields[2]};
        for (int i = 0; i < 4; ++i)
            if (holdsSeparator(fields[i])) return separatorRefusal(user + what[i], fields[i]);
        text += fields.join(',') + "\r\n";
    }
    return text;
}

Outcome<QString> linesOf(Session& s, const OpenPositionRequest& request) {
    return request.content == OpenPositionContent::UserIds ? userIdLines(s, request) : openPositionLines(s, request);
}

QByteArray utf16Bytes(const QString& text) {
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return utf16.encode(text);
}

// A refused file name, on its box.
Refusal fileNameRefusal(const QString& text) { return ValidateRefusal(text, "Text3", 0, MsgIcon::Exclamation); }

}  // namespace

QString openPositionDefaultPath(const QString& exchange, const QDate& day) {
    return QDir(programFolder()).filePath(exchange + "_" + day.toString("ddMMyyyy"));
}

QByteArray OpenPositionFile(Session& s, const OpenPositionRequest& request) {
    const Outcome<QString> text = linesOf(s, request);
    if (text.refused()) throw std::invalid_argument(text.refusal().text.toStdString());
    return utf16Bytes(text.value());
}

Outcome<QString> ExportOpenPositions(Session& s, const OpenPositionRequest& request) {
    const QString path = request.path.trimmed();
    if (path.isEmpty()) return fileNameRefusal("Not A Valid File Name");
    if (!path.contains('/') || !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        return fileNameRefusal("Not A Valid File Path");
    }
    // Without the day's closing prices every position is left out: a file of headings alone would pass for none.
    if (request.content != OpenPositionContent::UserIds && !DayHasPrices(s, request.exchange, request.day))
        return Refusal{.text = "Closing Rate Not Found for : " + request.day.toString(kDateFormat),
                       .caption = "Error",
                       .icon = MsgIcon::Critical,
                       .field = "DTPicker1"};
    const Outcome<QString> text = linesOf(s, request);
    if (text.refused()) return text.refusal();
    const QString file = path + ".CSV";
    QString error;
    if (!writeFileAtomically(file, utf16Bytes(text.value()), &error)) throw std::runtime_error(error.toStdString());
    return QString(request.content == OpenPositionContent::UserIds ? "Userid Successfully Exorted At "
                                                                    : "Financial Successfully Exorted At ") +
           file;
}

}  // namespace tarvex::reports
