#include "prices/price_import.h"

#include "common/data_lock.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/text_codec.h"
#include "prices/price_tables.h"

#include <QFile>

namespace tarvex {

namespace {

// Why a file cannot be imported; thrown while it is read, so that nothing is stored from it.
struct Refusal {
    QString text;
};

[[noreturn]] void refuse(int line, const QString& what) {
    throw Refusal{QString("Line %1 of the file: %2. Nothing was imported.").arg(line).arg(what)};
}

struct Line {
    int number;
    QList<QStringView> f;
};

void needFields(const Line& x, int count) {
    if (x.f.size() < count)
        refuse(x.number, QString("%1 fields where this file needs %2").arg(x.f.size()).arg(count));
}

QDate dateField(const Line& x, int index, const QString& what) {
    const QDate date = ParseFileDate(x.f[index]);
    if (!date.isValid())
        refuse(x.number, QString("the %1 \"%2\" is no date").arg(what, x.f[index].trimmed().toString()));
    return date;
}

// A sign, digits with at most one point, and an exponent: a number as the database reads it.
bool isPlainNumber(QStringView t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit()) digits = true;
        else if (t[i] == u'.' && !point) point = true;
        else break;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
        const qsizetype start = i;
        while (i < t.size() && t[i].isDigit()) ++i;
        if (i == start) return false;
    }
    return i == t.size();
}

QString numberField(const Line& x, int index, const QString& what, bool emptyIsZero) {
    const QStringView text = x.f[index].trimmed();
    static const QString zero("0");
    if (text.isEmpty() && emptyIsZero) return zero;
    if (!isPlainNumber(text)) refuse(x.number, QString("the %1 \"%2\" is no number").arg(what, text.toString()));
    return text.toString();
}

const QString kFutures("FUTCOM"), kOptions("OPTCOM"), kFuturesType("FX");

QString dayText(const QDate& day) { return day.toString("dd-MM-yyyy"); }

QDate tradeDayOf(const Line& x, const QDate& day) {
    const QDate date = dateField(x, 0, "trade date");
    if (date != day) refuse(x.number, QString("its prices are of %1, not of %2").arg(dayText(date), dayText(day)));
    return date;
}

// DDMONYYYY, built by hand: every row of a file needs one.
QString expiryText(const QDate& expiry) {
    static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    QString text(9, QChar('0'));
    const int day = expiry.day(), year = expiry.year();
    text[0] = QChar('0' + day / 10);
    text[1] = QChar('0' + day % 10);
    for (int i = 0; i < 3; ++i) text[2 + i] = QChar(months[expiry.month() - 1][i]);
    for (int i = 0, y = year; i < 4; ++i, y /= 10) text[8 - i] = QChar('0' + y % 10);
    return text;
}

// The MCX and BFX files: the whole contract name from the instrument, symbol and expiry fields.
std::optional<ClosingPriceRow> exchangeFileRow(const Line& x, const QDate& day, bool bfx) {
    needFields(x, 5);
    const QStringView instrument = x.f[4];
    const bool taken = instrument == u"FUTCOM" || (bfx && (instrument == u"FUTCUR" || instrument == u"FUTIDX"));
    if (!taken) return std::nullopt;
    const int price = bfx ? 14 : 13;
    needFields(x, price + 1);
    ClosingPriceRow row;
    row.day = tradeDayOf(x, day);
    row.strikePrice = numberField(x, 1, "strike price", true);
    row.expiry = dateField(x, 6, "expiry date");
    row.contractName = instrument.trimmed().toString() + x.f[5].trimmed().toString() + expiryText(row.expiry);
    row.closingPrice = numberField(x, price, "closing price", false);
    row.optionType = kFuturesType;
    if (bfx) row.instrument = instrument.trimmed().toString();
    return row;
}

// The EOS file: futures and options, the symbol cut from a field that carries the expiry (and strike) after it.
std::optional<ClosingPriceRow> eosRow(const Line& x, const QDate& day) {
    needFields(x, 6);
    const QStringView kind = x.f[4].trimmed();
    const QStringView series = x.f[5].trimmed();
    const bool future = kind == u"FUTURES";
    if (!(kind == u"OPTION" || (future && series.size() < 18))) return std::nullopt;
    needFields(x, 20);
    ClosingPriceRow row;
    row.instrument = future ? kFutures : kOptions;
    row.contractName = row.instrument + series.left(std::max<qsizetype>(0, series.size() - (future ? 9 : 19))).toString();
    row.day = tradeDayOf(x, day);
    row.expiry = dateField(x, 6, "expiry date");
    const QStringView strike = x.f[7].trimmed();
    row.strikePrice = isPlainNumber(strike) ? strike.toString() : Val(strike.toString()).toSqlText();
    row.optionType = x.f[8].trimmed().isEmpty() ? kFuturesType : x.f[8].trimmed().toString();
    row.closingPrice = numberField(x, 19, "closing price", false);
    return row;
}

ClosingPriceRow webRow(const Line& x, const QDate& day) {
    needFields(x, 9);
    ClosingPriceRow row;
    row.day = tradeDayOf(x, day);
    row.contractName = "FUTCOM" + x.f[1].trimmed().toString();
    row.expiry = dateField(x, 2, "expiry date");
    row.strikePrice = numberField(x, 4, "strike price", true);
    row.closingPrice = numberField(x, 8, "closing price", false);
    row.optionType = kFuturesType;
    return row;
}

ClosingPriceRow cmeRow(const Line& x, const QDate& fileDay) {
    needFields(x, 4);
    ClosingPriceRow row;
    row.day = fileDay;
    row.contractName = "FUTCOM" + x.f[1].trimmed().toString();
    row.expiry = dateField(x, 2, "expiry date");
    row.closingPrice = numberField(x, 3, "closing price", false);
    row.strikePrice = "0";
    row.optionType = kFuturesType;
    row.instrument = "FUTCOM";
    return row;
}

// The CME date line: day, month and year in digits at characters 1-2, 4-5 and 7-10, anything between.
QDate cmeLineDate(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.size() < 10) return {};
    const auto number = [](QStringView digits) {
        int value = 0;
        for (const QChar c : digits) {
            if (!c.isDigit()) return -1;
            value = value * 10 + c.digitValue();
        }
        return value;
    };
    return QDate(number(t.mid(6, 4)), number(t.mid(3, 2)), number(t.mid(0, 2)));
}

bool hasDateLine(PriceReader reader) {
    return reader == PriceReader::MCXImport || reader == PriceReader::BFXIMPORT || reader == PriceReader::custom;
}

// The date of the first line; the file is refused when it is no date or another day's.
QDate checkDateLine(PriceReader reader, QStringView firstLine, const QDate& day, PriceFile& file) {
    const QStringView first = SplitFields(firstLine).value(0);
    const QDate date = reader == PriceReader::custom ? cmeLineDate(first) : ParseFileDate(first);
    if (!date.isValid())
        refuse(1, QString("the date line begins \"%1\", which is no date").arg(first.trimmed().toString()));
    if (date != day) {
        file.otherDay = true;
        throw Refusal{"File doesn't Belong to Given Date"};
    }
    return date;
}

QVariantList copyRow(const QString& exchange, const ClosingPriceRow& r) {
    return {r.day,        exchange,          r.contractName, r.instrument, r.expiry.isValid() ? QVariant(r.expiry) : QVariant(),
            r.strikePrice, r.optionType, r.closingPrice};
}

bool completesNames(PriceReader reader) { return reader != PriceReader::MCXImport && reader != PriceReader::BFXIMPORT; }

// The day holds no other rows when these are stored, so the names are completed here as the table operation
// would complete them after the store, without a second pass over the day's rows.
void storeRows(Session& s, const PriceImportRequest& r, std::vector<ClosingPriceRow>& rows) {
    std::vector<QVariantList> copy;
    copy.reserve(rows.size());
    for (ClosingPriceRow& row : rows) {
        if (completesNames(r.reader) && row.expiry.isValid()) row.contractName += expiryText(row.expiry);
        copy.push_back(copyRow(r.exchange, row));
    }
    s.con3.copyIn(s.table("CODAILYPRICE"),
                  {"WDATE", "EXCHANGE", "CONTNAME", "INSTRUMENT", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE", "CLOSPRICE"},
                  copy);
}

// What each reader does to the day once its rows are stored.
void finishDay(Session& s, const PriceImportRequest& r) {
    switch (r.reader) {
        case PriceReader::MCXImport:
            RemoveNamelessRows(s, r.exchange, r.day);
            DeriveSettlementPrices(s, r.exchange, r.day, SettlementSource::AllRows);
            break;
        case PriceReader::BFXIMPORT:
            DeriveSettlementPrices(s, r.exchange, r.day, SettlementSource::AllRows);
            break;
        case PriceReader::MCXNEWIMP:
            RemoveNamelessRows(s, r.exchange, r.day);
            if (r.doubleClosingPrice) RemoveDoubledContracts(s, r.exchange, r.day);
            DeriveSettlementPrices(s, r.exchange, r.day, SettlementSource::FuturesWithOptionCopy);
            break;
        case PriceReader::webimp:
        case PriceReader::custom:
            // The CME day gets its settlement prices like the others, so that its expiry days can be billed.
            DeriveSettlementPrices(s, r.exchange, r.day, SettlementSource::AllRows);
            break;
    }
}

void tellImported(Session& s, PriceReader reader) {
    if (reader == PriceReader::MCXNEWIMP)
        s.ui().message("Closing Price Imported Successfully", "Information", MsgIcon::Information);
    else
        s.ui().message("File Successfully Imported", {}, MsgIcon::None);
}

bool tellWhenLocked(Session& s, const PriceImportRequest& r) {
    if (!DataLocked(s, r.day, s.LoginUserId, r.exchange)) return false;
    s.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
    return true;
}

// The file's text as read in its code page.
std::optional<QString> readText(Session& s, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.ui().message("The file " + path + " cannot be read: " + file.errorString(), "Error", MsgIcon::Critical);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Without the bytes 0x80 to 0x9F the code page is Latin-1, which Qt decodes many times faster.
    const bool latin1 = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
    });
    return latin1 ? QString::fromLatin1(bytes) : fromWindows1252(bytes);
}

// The lines of a text without their line ends; a last line end gives no empty line.
QList<QStringView> linesOf(const QString& text) {
    QList<QStringView> lines = QStringView(text).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QStringView& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    return lines;
}

}  // namespace

PriceReader ChooseReader(const QString& exchange, bool eosTicked, bool webSiteTicked) {
    if (exchange == "BFX") return PriceReader::BFXIMPORT;
    if (exchange == "CME") return PriceReader::custom;
    if (eosTicked) return PriceReader::MCXNEWIMP;
    if (webSiteTicked) return PriceReader::webimp;
    return PriceReader::MCXImport;
}

CountShownIn CountBoxOf(PriceReader reader) {
    return reader == PriceReader::MCXNEWIMP ? CountShownIn::Label4 : CountShownIn::Text3;
}

QList<QStringView> SplitFields(QStringView line) {
    QList<QStringView> fields;
    fields.reserve(24);
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u',') continue;
        fields.append(line.mid(start, i - start));
        start = i + 1;
    }
    fields.append(line.mid(start));
    return fields;
}

QDate ParseFileDate(QStringView text) {
    // Read by hand: a price file has two dates a line and hundreds of thousands of lines.
    const QStringView t = text.trimmed();
    qsizetype at = 0;
    const auto digits = [&](int most) {
        int value = 0, count = 0;
        while (at < t.size() && count < most && t[at].isDigit()) {
            value = value * 10 + t[at++].digitValue();
            ++count;
        }
        return count == 0 ? -1 : value;
    };
    const auto separator = [&]() -> QChar {
        if (at < t.size() && QStringView(u"-/. ").contains(t[at])) return t[at++];
        return QChar();
    };
    const int day = digits(2);
    const QChar first = separator();
    int month = -1;
    if (at + 3 <= t.size() && t[at].isLetter()) {
        static const char16_t* months[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                           u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
        const QStringView name = t.mid(at, 3);
        for (int m = 0; m < 12 && month < 0; ++m)
            if (name.compare(QStringView(months[m]), Qt::CaseInsensitive) == 0) month = m + 1;
        at += 3;
    } else {
        month = digits(2);
    }
    if (separator() != first) return {};
    const qsizetype yearStart = at;
    const int year = digits(4);
    if (day < 0 || month <= 0 || at != t.size() || at - yearStart != 4) return {};
    return QDate(year, month, day);
}

PriceFile ReadPriceFile(PriceReader reader, const QStringList& lines, const QDate& day,
                        const std::function<void(int)>& rowRead) {
    return ReadPriceFile(reader, QList<QStringView>(lines.begin(), lines.end()), day, rowRead);
}

PriceFile ReadPriceFile(PriceReader reader, const QList<QStringView>& lines, const QDate& day,
                        const std::function<void(int)>& rowRead) {
    PriceFile file;
    try {
        if (lines.isEmpty() || std::all_of(lines.begin(), lines.end(), [](QStringView l) { return l.trimmed().isEmpty(); }))
            throw Refusal{"The file is empty. Nothing was imported."};
        file.rows.reserve(static_cast<size_t>(lines.size()));
        int first = 0;
        QDate fileDay;
        if (hasDateLine(reader)) {
            fileDay = checkDateLine(reader, lines[0], day, file);
            first = 1;
        }
        for (int i = first; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty()) continue;
            const Line x{i + 1, SplitFields(lines[i])};
            std::optional<ClosingPriceRow> row;
            switch (reader) {
                case PriceReader::MCXImport: row = exchangeFileRow(x, day, false); break;
                case PriceReader::BFXIMPORT: row = exchangeFileRow(x, day, true); break;
                case PriceReader::MCXNEWIMP: row = eosRow(x, day); break;
                case PriceReader::webimp: row = webRow(x, day); break;
                case PriceReader::custom: row = cmeRow(x, fileDay); break;
            }
            if (!row) continue;
            file.rows.push_back(std::move(*row));
            if (rowRead) rowRead(static_cast<int>(file.rows.size()));
        }
    } catch (const Refusal& refusal) {
        file.rows.clear();
        file.refusal = refusal.text;
    }
    return file;
}

ImportOutcome ImportClosingPrices(Session& s, const PriceImportRequest& r, const std::function<void(int)>& rowRead) {
    if (r.deletePrevious && r.reader != PriceReader::MCXNEWIMP) {
        if (tellWhenLocked(s, r)) return ImportOutcome::Refused;
        DeleteClosingPrices(s, r.exchange, r.day);
        s.ui().message("Closing Rates Successfully Deleted", "Information", MsgIcon::Information);
        return ImportOutcome::Deleted;
    }
    if (r.path.trimmed().isEmpty()) {
        s.ui().message("Path Do Not Left Blank", "Message", MsgIcon::Information);
        return ImportOutcome::Refused;
    }
    const std::optional<QString> text = readText(s, r.path);
    if (!text) return ImportOutcome::Refused;
    PriceFile file = ReadPriceFile(r.reader, linesOf(*text), r.day, rowRead);
    if (!file.refusal.isEmpty()) {
        s.ui().message(file.refusal, "Error", MsgIcon::Critical);
        return ImportOutcome::Refused;
    }
    if (tellWhenLocked(s, r)) return ImportOutcome::Refused;

    Transaction transaction(s.con3);
    if (DayHasPrices(s, r.exchange, r.day)) {
        if (!s.ui().question("Rates Already Imported! Want to Reimport?", "Confirm")) return ImportOutcome::NotReimported;
        ClearPriceDay(s, r.exchange, r.day);
    }
    storeRows(s, r, file.rows);
    try {
        finishDay(s, r);
    } catch (const SettlementConflict& conflict) {
        s.ui().message("The closing prices of " + conflict.symbol() +
                           " expiring on this day differ, so its settlement price is not known. Nothing was imported.",
                       "Error", MsgIcon::Critical);
        return ImportOutcome::Refused;
    }
    transaction.commit();
    tellImported(s, r.reader);
    return ImportOutcome::Imported;
}

}  // namespace tarvex
