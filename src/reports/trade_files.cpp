#include "reports/trade_files.h"

#include "common/trade_status.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/session.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <string>

namespace tarvex::reports {

namespace {

// English month names whatever the machine's locale: the exchanges' files carry these.
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kUpperMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The lines are built in a plain string: a million lines of 27 small fields each.
void add(std::string& out, QByteArrayView bytes) { out.append(bytes.data(), static_cast<size_t>(bytes.size())); }
void add(std::string& out, const QByteArray& bytes) { add(out, QByteArrayView(bytes)); }
void add(std::string& out, const char* text) { out.append(text); }
void add(std::string& out, char c) { out.push_back(c); }

// A date as the server sends it, "yyyy-mm-dd"; nothing for NULL or anything else.
struct DateParts {
    QByteArrayView day, year;
    const char* month;
    const char* upperMonth;
};

std::optional<DateParts> dateParts(QByteArrayView iso) {
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
    const int month = (iso[5] - '0') * 10 + (iso[6] - '0');
    if (month < 1 || month > 12) return std::nullopt;
    const auto m = static_cast<size_t>(month - 1);
    return DateParts{iso.sliced(8, 2), iso.sliced(0, 4), kMonths[m], kUpperMonths[m]};
}

// ddMMMyyyy upper-cased: "31DEC2024".
void appendExpiry(QByteArrayView iso, std::string& out) {
    const auto d = dateParts(iso);
    if (!d) return;
    add(out, d->day);
    add(out, d->upperMonth);
    add(out, d->year);
}

// "31 Dec 2024 10:15:02": the trade date, one blank, the time as stored.
void appendTimeStamp(const ExportTrade& t, std::string& out) {
    if (const auto d = dateParts(t.tradeDate)) {
        add(out, d->day);
        add(out, ' ');
        add(out, d->month);
        add(out, ' ');
        add(out, d->year);
    }
    add(out, ' ');
    add(out, t.tradeTime);
}

bool holdsSeparator(QByteArrayView text) {
    for (const char c : text) {
        if (c == ',' || c == '\r' || c == '\n') return true;
    }
    return false;
}

void appendText(QByteArrayView utf8, std::string& out) {
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            add(out, toWindows1252(QString::fromUtf8(utf8)));
            return;
        }
    }
    add(out, utf8);
}

// A stored number in plain notation without trailing zeros: "72500.5000" -> "72500.5", "10.000" -> "10".
void appendNumber(QByteArrayView stored, std::string& out) {
    if (stored.contains('.')) {
        qsizetype end = stored.size();
        while (end > 0 && stored[end - 1] == '0') --end;
        if (end > 0 && stored[end - 1] == '.') --end;
        stored = stored.first(end);
    }
    add(out, stored);
}

Decimal numberOf(QByteArrayView stored) {
    if (stored.isEmpty()) return Decimal();
    const auto d = Decimal::parse(stored);
    if (!d) throw std::invalid_argument("not a number: " + std::string(stored.data(), static_cast<size_t>(stored.size())));
    return *d;
}

// The line's writer: fields joined by commas, texts checked for the separators the layout cannot quote.
class Line {
public:
    Line(const ExportTrade& t, std::string& out) : t_(t), out_(out), start_(out.size()) {}

    Line& text(QByteArrayView value, const char* what) {
        separate();
        if (holdsSeparator(value) && !refusal_) {
            refusal_ = QString("Trade %1 cannot be exported: its %2 \"%3\" holds a comma or a line break.")
                           .arg(QString::fromUtf8(t_.tradeNo), what, QString::fromUtf8(value).simplified());
        }
        appendText(value, out_);
        return *this;
    }
    Line& literal(const char* value) {
        separate();
        add(out_, value);
        return *this;
    }
    Line& number(QByteArrayView stored) {
        separate();
        appendNumber(stored, out_);
        return *this;
    }
    Line& raw(const QByteArray& value) {
        separate();
        add(out_, value);
        return *this;
    }
    Line& expiry() {
        separate();
        appendExpiry(t_.expiry, out_);
        return *this;
    }
    Line& timeStamp() {
        separate();
        appendTimeStamp(t_, out_);
        return *this;
    }
    Line& contractMonth() {
        text(t_.symbol, "symbol");
        if (const auto d = dateParts(t_.expiry)) add(out_, d->month);
        return *this;
    }
    Line& sideAndQuantity(const Decimal& signedQuantity) {
        literal(signedQuantity > Decimal() ? "1" : "2");
        return raw(signedQuantity.abs().toText(0).toLatin1());
    }

    std::optional<QString> finish() {
        if (refusal_) {
            out_.resize(start_);
            return refusal_;
        }
        add(out_, "\r\n");
        return std::nullopt;
    }

private:
    void separate() {
        if (fields_++ > 0) add(out_, ',');
    }

    const ExportTrade& t_;
    std::string& out_;
    size_t start_;
    int fields_ = 0;
    std::optional<QString> refusal_;
};

// TRN_QTY in market lots.
std::optional<Decimal> lotsOf(const ExportTrade& t) {
    const Decimal lot = numberOf(t.marketLot);
    if (t.lotMissing || lot.isZero()) return std::nullopt;
    return Decimal::divide(numberOf(t.quantity), lot, 0, RoundingMode::Truncate);
}

// The file carries whole numbers: a quantity that is none in the file's unit would be written rounded, the file
// then holding less or more than the book without a word, so the trade is refused.
std::optional<QString> partQuantity(const ExportTrade& t, const Decimal& whole, const Decimal& unit) {
    if (whole * unit == numberOf(t.quantity)) return std::nullopt;
    return QString("Trade %1 cannot be exported: its quantity %2 is not a whole number%3.")
        .arg(QString::fromUtf8(t.tradeNo), numberOf(t.quantity).toExactText(),
             unit == Decimal::fromInteger(1) ? QString() : " of lots of " + unit.toExactText());
}

void mcxLine(Line& l, const ExportTrade& t, const Decimal& lots, const QByteArray& memberId) {
    l.text(t.tradeNo, "trade number").literal("11").literal("4").text(t.instrumentType, "instrument type");
    l.text(t.symbol, "symbol").expiry().literal("").literal("").literal("").contractMonth();
    l.literal("1").literal("RL").literal("1").text(t.userId, "user id").literal("0").sideAndQuantity(lots);
    l.number(t.price).literal("1").text(t.orgClientId, "client id").raw(memberId).literal("").raw(memberId);
    l.literal("").timeStamp().timeStamp().text(t.orderNo, "order number");
}

void dgcxLine(Line& l, const ExportTrade& t, const Decimal& lots, const QByteArray& memberId) {
    l.text(t.tradeNo, "trade number").literal("11").text(t.instrumentType, "instrument type");
    l.text(t.symbol, "symbol").expiry().number(t.strike).text(t.optionType, "option type");
    l.text(t.securityName, "contract").literal("1").literal("RL").literal("1").text(t.userId, "user id");
    l.literal("0").sideAndQuantity(lots).raw(numberOf(t.price).toText(4).toLatin1()).literal("1");
    l.text(t.orgClientId, "client id").raw(memberId).literal("").raw(memberId).literal("");
    l.timeStamp().timeStamp().text(t.orderNo, "order number").text(t.ctclId, "CTCL id");
}

void ncdexLine(Line& l, const ExportTrade& t) {
    l.text(t.tradeNo, "trade number").literal("11").text(t.instrumentType, "instrument type");
    l.text(t.symbol, "symbol").expiry();
    for (const char* n : {"5", "6", "7", "8", "9", "10"}) l.literal(n);
    l.text(t.userId, "user id").literal("12").sideAndQuantity(numberOf(t.quantity));
    l.number(t.price).literal("16").text(t.orgClientId, "client id").text(t.tmid, "TMID").literal("19").literal("20");
    l.timeStamp().timeStamp().text(t.orderNo, "order number");
}

using Selection = TradeExportStatement;

Selection tradeSelection(Session& s, const TradeExportRequest& r, const QString& clearingMember) {
    Selection sel;
    sel.sql = "SELECT t.TRADENO, t.INSTRUMENT_TYPE, t.SYMBOL, t.EXPIRYDATE, t.STRIKEPRICE, t.OPTIONTYPE,"
              " t.SECURITYNAME, t.USERID, t.TRN_QTY, t.TRADEPRICE, t.ORGCLIENTID, t.TMID, t.TRADE_DATE,"
              " t.TRADE_TIME, t.ORDERNO, t.CTCLID, c.LOT_LO, c.LOT_HI"
              " FROM " + s.table("COTRNMAST") + " t"
              // One lot per contract name, so that a contract entered twice never writes a trade twice.
              " LEFT JOIN (SELECT CONTNAME, MIN(MKTLOT) AS LOT_LO, MAX(MKTLOT) AS LOT_HI FROM " +
              s.table("COCONTRACTS") + " WHERE EXCHANGE = $1 GROUP BY CONTNAME) c ON c.CONTNAME = t.SECURITYNAME"
              " WHERE t.EXCHANGE = $1 AND t.TRADE_DATE BETWEEN $2 AND $3"
              " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF", "CL"});
    sel.params = {r.exchange, r.from, r.to};
    const auto condition = [&sel](const QString& sql, const QString& value) {
        if (value.isEmpty()) return;
        sel.params << value;
        sel.sql += QString(sql).replace("$?", "$" + QString::number(sel.params.size()));
    };
    condition(" AND t.CLIENTCODE = $?", r.clientCode.trimmed());
    condition(" AND t.ORGCLIENTID = $?", r.orgClientId.trimmed());
    condition(" AND t.USERID = $?", r.userId);
    condition(" AND t.CLIENTCODE IN (SELECT PAR_CODE FROM " + s.table("PARTYMST") + " WHERE GROUPCLIENT = $?)",
              r.group);
    // The exchange's mirror rows stand under its clearing-member code.
    condition(" AND t.CLIENTCODE IS DISTINCT FROM $?", clearingMember);
    return sel;
}

// The exchange's trading-member id and clearing-member code; empty when it has no PARA row.
std::pair<QString, QString> memberAndClearing(Session& s, const QString& exchange) {
    const auto para = s.con3.firstRow("SELECT COALESCE(NSETRDID, ''), COALESCE(COMCMID, '') FROM " + s.table("PARA") +
                                          " WHERE EXCHANGE = $1 LIMIT 1",
                                      {exchange});
    return para ? std::pair{para->text(0), para->text(1)} : std::pair<QString, QString>{};
}

Refusal message(const QString& text, MsgIcon icon = MsgIcon::Information, const QString& field = {}) {
    return Refusal{.text = text, .caption = "Message", .icon = icon, .field = field};
}

std::optional<Refusal> checkPath(const QString& path) {
    if (path.trimmed().isEmpty()) return message("Export File is Missing!", MsgIcon::Information, "Text4");
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        return message("Cannot write the export file: the folder " + QDir::toNativeSeparators(folder.filePath()) +
                           " does not exist or is not writable.",
                       MsgIcon::Critical, "Text4");
    }
    if (file.isDir()) return message("The export file names a folder.", MsgIcon::Critical, "Text4");
    return std::nullopt;
}

ExportTrade tradeOf(const Row& r) {
    ExportTrade t;
    QByteArrayView* fields[] = {&t.tradeNo,  &t.instrumentType, &t.symbol,      &t.expiry,    &t.strike,
                                &t.optionType, &t.securityName, &t.userId,      &t.quantity,  &t.price,
                                &t.orgClientId, &t.tmid,        &t.tradeDate,   &t.tradeTime, &t.orderNo,
                                &t.ctclId,   &t.marketLot};
    for (int i = 0; i < 17; ++i) *fields[i] = r.bytes(i);
    t.lotMissing = r.isNull(16) || r.bytes(16) != r.bytes(17);
    return t;
}

}  // namespace

std::optional<TradeFileLayout> tradeFileLayoutOf(const QString& exchange) {
    if (exchange == "MCX" || exchange == "KOTAK") return TradeFileLayout::Mcx;
    if (exchange == "DGCX") return TradeFileLayout::Dgcx;
    if (exchange == "NCDEX") return TradeFileLayout::Ncdex;
    return std::nullopt;
}

QString tradeExportFileName(const QString& folder, const QString& exchange, const QDate& from) {
    return QDir(folder).filePath(exchange + from.toString("ddMMyyyy") + ".csv");
}

QStringList tradeFileUserIds(Session& s, const QString& exchange, const QDate& day) {
    QStringList ids;
    for (const Row& r : s.con3.rows("SELECT DISTINCT USERID FROM " + s.table("COTRNMAST") +
                                        " WHERE EXCHANGE = $1 AND TRADE_DATE = $2 AND COALESCE(USERID, '') <> ''"
                                        " ORDER BY USERID",
                                    {exchange, day})) {
        ids << r.text(0);
    }
    return ids;
}

TradeExportStatement TradeExportSelection(Session& s, const TradeExportRequest& request) {
    return tradeSelection(s, request, memberAndClearing(s, request.exchange).second);
}

std::optional<QString> appendTradeLine(TradeFileLayout layout, const ExportTrade& trade, const QByteArray& memberId,
                                       std::string& out) {
    if (layout == TradeFileLayout::Ncdex) {
        const Decimal units = numberOf(trade.quantity).rounded(0, RoundingMode::Truncate);
        if (auto refused = partQuantity(trade, units, Decimal::fromInteger(1))) return refused;
        Line line(trade, out);
        ncdexLine(line, trade);
        return line.finish();
    }
    const auto lots = lotsOf(trade);
    if (!lots) {
        return QString("Trade %1 cannot be exported: its contract %2 has no market lot for the exchange.")
            .arg(QString::fromUtf8(trade.tradeNo), QString::fromUtf8(trade.securityName));
    }
    if (auto refused = partQuantity(trade, *lots, numberOf(trade.marketLot))) return refused;
    Line line(trade, out);
    if (layout == TradeFileLayout::Mcx) {
        mcxLine(line, trade, *lots, memberId);
    } else {
        dgcxLine(line, trade, *lots, memberId);
    }
    return line.finish();
}

Outcome<long long> ExportTradeFile(Session& s, const TradeExportRequest& request,
                                   const std::function<void(long long)>& written) {
    const auto layout = tradeFileLayoutOf(request.exchange);
    if (!layout) {
        return message("There is no trade file layout for the exchange " + request.exchange +
                           "; the export writes MCX, KOTAK, DGCX and NCDEX files.",
                       MsgIcon::Information, "Combo1");
    }
    if (const auto refusal = checkPath(request.path)) return *refusal;

    const auto [member, clearing] = memberAndClearing(s, request.exchange);
    const QByteArray memberId = toWindows1252(member);
    const Selection sel = tradeSelection(s, request, clearing);

    QSaveFile file(request.path);
    if (!file.open(QIODevice::WriteOnly)) {
        return message("Cannot write " + QDir::toNativeSeparators(request.path) + ": " + file.errorString(),
                       MsgIcon::Critical, "Text4");
    }
    // Written in pieces of about a megabyte; the buffer keeps its room between them.
    constexpr size_t kPiece = 1 << 20;
    std::string buffer;
    buffer.reserve(kPiece + (1 << 16));
    long long count = 0;
    bool whole = true;  // every piece reached the file: a full disk takes part of one without an error
    const auto writePiece = [&] {
        whole = whole && file.write(buffer.data(), static_cast<qint64>(buffer.size())) == qint64(buffer.size());
        buffer.clear();
    };
    std::optional<QString> refused;
    Transaction tx(s.con3);
    s.con3.forEach(
        sel.sql, sel.params,
        [&](const Row& r) {
        if (refused) return;
        refused = appendTradeLine(*layout, tradeOf(r), memberId, buffer);
        if (refused) return;
        ++count;
        if (buffer.size() >= kPiece) writePiece();
            if (written) written(count);
        });
    tx.commit();
    if (refused) {
        file.cancelWriting();
        return message(*refused, MsgIcon::Exclamation);
    }
    if (count == 0) {
        file.cancelWriting();
        return message("No Trades Found");
    }
    writePiece();
    // Flushed before the commit, which would otherwise put a file whose last bytes never reached the disk in place.
    if (!whole || !file.flush() || !file.commit()) {
        return message("Cannot write " + QDir::toNativeSeparators(request.path) + ": " + file.errorString(),
                       MsgIcon::Critical, "Text4");
    }
    return count;
}

}  // namespace tarvex::reports
