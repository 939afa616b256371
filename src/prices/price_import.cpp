#include "prices/price_import.h"

#include "common/data_lock.h"
#include "common/column_widths.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/pending_messages.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/delimited_file.h"
#include "platform/import_file.h"
#include "platform/strict_number.h"
#include "platform/session.h"
#include "platform/text_codec.h"
#include "prices/price_tables.h"

#include <QFile>
#include <QHash>

#include <map>

namespace tarvex {

namespace {

// Why a file cannot be imported; thrown while it is read, so that nothing is stored from it.
struct FileRefusal {
    QString text;
};

[[noreturn]] void refuseLine(int line, const QString& what) {
    throw FileRefusal{QString("Line %1 of the file: %2. Nothing was imported.").arg(line).arg(what)};
}

struct Line {
    int number;
    QList<QStringView> f;
};

void needFields(const Line& x, int count) {
    if (x.f.size() < count)
        refuseLine(x.number, QString("%1 fields where this file needs %2").arg(x.f.size()).arg(count));
}

QDate dateField(const Line& x, int index, const QString& what) {
    const QDate date = ParseFileDate(x.f[index]);
    if (!date.isValid())
        refuseLine(x.number, QString("the %1 \"%2\" is no date").arg(what, x.f[index].trimmed().toString()));
    return date;
}

// A value the column cannot hold is refused with the file's line, not the server's.
void checkWidth(const Line& x, const Decimal& value, int wholeDigits, const QString& what) {
    if (!HoldsWholeDigits(value, wholeDigits))
        refuseLine(x.number, QString("the %1 %2 has more than %3 whole digits").arg(what, value.toExactText()).arg(wholeDigits));
}

// Digits with at most one point, a sign where `sign` allows one: a closing price can be below zero (a crude oil
// future settled at -2,884), a strike never.
QString numberField(const Line& x, int index, const QString& what, bool emptyIsZero, int wholeDigits,
                    SignRule sign = SignRule::None) {
    const QStringView text = x.f[index].trimmed();
    static const QString zero("0");
    if (text.isEmpty() && emptyIsZero) return zero;
    const std::optional<Decimal> value = ReadStrictNumber(text, sign);
    if (!value) {
        if (sign == SignRule::None && ReadStrictNumber(text, SignRule::Allowed))
            refuseLine(x.number, QString("the %1 \"%2\" is negative or signed").arg(what, text.toString()));
        refuseLine(x.number, QString("the %1 \"%2\" is no number").arg(what, text.toString()));
    }
    checkWidth(x, *value, wholeDigits, what);
    return text.toString();
}

const QString kFutures("FUTCOM"), kFuturesType("FX");


QDate tradeDayOf(const Line& x, const QDate& day) {
    const QDate date = dateField(x, 0, "trade date");
    if (date != day) refuseLine(x.number, QString("its prices are of %1, not of %2").arg(dateText(date), dateText(day)));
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

// How a line is told to be a price row and which instrument it is of.
struct Kind {
    const char16_t* field;  // the instrument field's text
    const char* instrument;
    int seriesCut;  // characters after the symbol in the symbol field (its expiry, and strike for options)
    int longest;    // a symbol field of this many characters or more is passed over; 0: no limit
};

enum class DateLine { None, MonthName, Digits };
enum class StrikeRead { Number, LeadingNumber, Zero };

// One closing-price file layout: its column map, and what the import does with its rows.
struct PriceLayout {
    DateLine dateLine;
    int fields;           // fields a price row has at least
    int instrumentField;  // -1: every line is a price row of futures
    std::vector<Kind> kinds;
    int day;  // -1: the date line's
    int symbol, expiry, price;
    int optionType;  // -1: futures, "FX"
    int strike;
    StrikeRead strikeRead;
    bool storesInstrument;
    bool removesNameless;
    bool readsDoubleClosingPrice;
    bool readsDeletePrevious;
    SettlementSource settlement;
    CountShownIn count;
    const char* doneText;
    const char* doneCaption;
    MsgIcon doneIcon;
};

const PriceLayout& layoutOf(PriceReader reader) {
    static const PriceLayout mcx{DateLine::MonthName, 14, 4, {{u"FUTCOM", "FUTCOM", 0, 0}}, 0, 5, 6, 13, -1, 1,
                                 StrikeRead::Number, false, true, false, true, SettlementSource::AllRows,
                                 CountShownIn::Text3, "File Successfully Imported", "", MsgIcon::None};
    static const PriceLayout bfx{DateLine::MonthName, 15, 4,
                                 {{u"FUTCOM", "FUTCOM", 0, 0}, {u"FUTCUR", "FUTCUR", 0, 0}, {u"FUTIDX", "FUTIDX", 0, 0}},
                                 0, 5, 6, 14, -1, 1, StrikeRead::Number, true, false, false, true,
                                 SettlementSource::AllRows, CountShownIn::Text3, "File Successfully Imported", "",
                                 MsgIcon::None};
    // A futures series longer than its symbol and expiry is a spread or a calendar contract: not taken.
    static const PriceLayout eos{DateLine::None, 20, 4, {{u"FUTURES", "FUTCOM", 9, 18}, {u"OPTION", "OPTCOM", 19, 0}},
                                 0, 5, 6, 19, 8, 7, StrikeRead::LeadingNumber, true, true, true, false,
                                 SettlementSource::FuturesWithOptionCopy, CountShownIn::Label4,
                                 "Closing Price Imported Successfully", "Information", MsgIcon::Information};
    static const PriceLayout web{DateLine::None, 9, -1, {}, 0, 1, 2, 8, -1, 4, StrikeRead::Number, false, false,
                                 false, true, SettlementSource::AllRows, CountShownIn::Text3,
                                 "File Successfully Imported", "", MsgIcon::None};
    // The CME day gets its settlement prices like the others, so that its expiry days can be billed.
    static const PriceLayout cme{DateLine::Digits, 4, -1, {}, -1, 1, 2, 3, -1, -1, StrikeRead::Zero, true, false,
                                 false, true, SettlementSource::AllRows, CountShownIn::Text3,
                                 "File Successfully Imported", "", MsgIcon::None};
    switch (reader) {
        case PriceReader::MCXImport: return mcx;
        case PriceReader::BFXIMPORT: return bfx;
        case PriceReader::MCXNEWIMP: return eos;
        case PriceReader::webimp: return web;
        case PriceReader::custom: break;
    }
    return cme;
}

QString strikeOf(const PriceLayout& layout, const Line& x, const PriceWidths& widths) {
    switch (layout.strikeRead) {
        case StrikeRead::Number: return numberField(x, layout.strike, "strike price", true, widths.strikeDigits);
        case StrikeRead::LeadingNumber: {
            // The number the field begins with, 0 when none: the file pads some strikes with text.
            const QStringView strike = x.f[layout.strike].trimmed();
            Decimal value;
            try {
                value = Val(strike.toString());
            } catch (const std::overflow_error&) {
                refuseLine(x.number, QString("the strike price \"%1\" has more than 25 whole digits").arg(strike.toString()));
            }
            if (value.isNegative()) refuseLine(x.number, QString("the strike price \"%1\" is negative").arg(strike.toString()));
            checkWidth(x, value, widths.strikeDigits, "strike price");
            return value.toSqlText();
        }
        case StrikeRead::Zero: break;
    }
    return "0";
}

// A row expiring on its day gives a settlement price under its symbol (and, from EOS futures, the symbol with "O"),
// a column narrower than the contract name.
void refuseWideSettlementSymbol(const PriceLayout& layout, const Line& x, const ClosingPriceRow& row,
                                const PriceWidths& widths) {
    if (widths.settlementSymbolCharacters < 0 || row.expiry != row.day) return;
    const bool optionCopy = layout.settlement == SettlementSource::FuturesWithOptionCopy;
    if (optionCopy && row.optionType != kFuturesType) return;
    const QString symbol = SymbolPart(row.contractName);
    if (symbol.size() + (optionCopy ? 1 : 0) > widths.settlementSymbolCharacters)
        refuseLine(x.number, QString("the symbol \"%1\" expires on this day, and a settlement price holds a symbol of at most"
                                     " %2 characters")
                                 .arg(symbol)
                                 .arg(widths.settlementSymbolCharacters));
}

// A price row of the line, or nothing for a line the layout passes over.
std::optional<ClosingPriceRow> priceRow(const PriceLayout& layout, const Line& x, const QDate& day,
                                        const QDate& fileDay, const PriceWidths& widths) {
    QString instrument = kFutures;
    int seriesCut = 0;
    if (layout.instrumentField >= 0) {
        if (x.f.size() <= std::max(layout.instrumentField, layout.symbol)) needFields(x, layout.fields);
        const QStringView field = x.f[layout.instrumentField];
        const auto kind = std::find_if(layout.kinds.begin(), layout.kinds.end(),
                                       [&](const Kind& k) { return field == QStringView(k.field); });
        if (kind == layout.kinds.end()) return std::nullopt;
        if (kind->longest > 0 && x.f[layout.symbol].trimmed().size() >= kind->longest) return std::nullopt;
        instrument = QString::fromLatin1(kind->instrument);
        seriesCut = kind->seriesCut;
    }
    needFields(x, layout.fields);
    ClosingPriceRow row;
    row.day = layout.day >= 0 ? tradeDayOf(x, day) : fileDay;
    row.strikePrice = strikeOf(layout, x, widths);
    row.expiry = dateField(x, layout.expiry, "expiry date");
    const QStringView series = x.f[layout.symbol].trimmed();
    const QStringView symbol = series.left(std::max<qsizetype>(0, series.size() - seriesCut));
    row.contractName = instrument + symbol.toString() + expiryText(row.expiry);
    if (widths.nameCharacters >= 0 && row.contractName.size() > widths.nameCharacters)
        refuseLine(x.number, QString("the contract name \"%1\" is longer than the %2 characters CONTNAME holds")
                                 .arg(row.contractName)
                                 .arg(widths.nameCharacters));
    row.closingPrice = numberField(x, layout.price, "closing price", false, widths.priceDigits, SignRule::Allowed);
    const QStringView optionType = layout.optionType >= 0 ? x.f[layout.optionType].trimmed() : QStringView();
    row.optionType = optionType.isEmpty() ? kFuturesType : optionType.toString();
    if (widths.optionTypeCharacters >= 0 && row.optionType.size() > widths.optionTypeCharacters)
        refuseLine(x.number, QString("the option type \"%1\" is longer than the %2 characters OPTIONTYPE holds")
                                 .arg(row.optionType)
                                 .arg(widths.optionTypeCharacters));
    if (widths.unheld)
        for (const QString* text : {&row.contractName, &row.optionType})
            if (const std::optional<QString> refused = widths.unheld(*text)) refuseLine(x.number, *refused);
    if (layout.storesInstrument) row.instrument = instrument;
    refuseWideSettlementSymbol(layout, x, row, widths);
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

// The date of the first line; the file is refused when it is no date or another day's.
QDate checkDateLine(const PriceLayout& layout, QStringView firstLine, const QDate& day, PriceFile& file) {
    const QStringView first = SplitFields(firstLine).value(0);
    const QDate date = layout.dateLine == DateLine::Digits ? cmeLineDate(first) : ParseFileDate(first);
    if (!date.isValid())
        refuseLine(1, QString("the date line begins \"%1\", which is no date").arg(first.trimmed().toString()));
    if (date != day) {
        file.otherDay = true;
        throw FileRefusal{"File doesn't Belong to Given Date"};
    }
    return date;
}

// A line of the file after its date line: its fields, those up to its last filled one, and whether it is a row.
struct LineWidth {
    int line;
    qsizetype fields, filled;
    bool row;
};

qsizetype filledFields(const QList<QStringView>& fields) {
    qsizetype filled = fields.size();
    while (filled > 0 && fields[filled - 1].trimmed().isEmpty()) --filled;
    return filled;
}

// The number written with its thousands whose commas (up to `commas`), taken out, make the line read as a row other
// than the one it reads as now.
std::optional<QString> movedByThousands(const PriceLayout& layout, const Line& x, int commas, const QDate& day,
                                        const QDate& fileDay, const PriceWidths& widths) {
    const auto read = [&](const QList<QStringView>& fields) -> std::optional<ClosingPriceRow> {
        try {
            return priceRow(layout, Line{x.number, fields}, day, fileDay, widths);
        } catch (const FileRefusal&) {
            return std::nullopt;
        }
    };
    const std::optional<ClosingPriceRow> asRead = read(x.f);
    QStringList fields;
    for (const QStringView field : x.f) fields << field.toString();
    return ThousandsCut(fields, commas, [&](const QStringList& joined) {
        const std::optional<ClosingPriceRow> row = read(QList<QStringView>(joined.begin(), joined.end()));
        return row && row != asRead;
    });
}

// A price written with its thousands ("71,850") is cut into fields and moves every field after it: the layouts read
// no field after the price, and would store 71. Rows differ in width as a spreadsheet writes them (some out to the
// sheet's last column, others ending at their last cell), so a line is refused only where it fills more fields
// than most rows and the price put back whole makes it read as another row. Of two counts as common, the smaller.
void refuseMovedRows(const PriceLayout& layout, const QList<QStringView>& lines, const QDate& day, const QDate& fileDay,
                     const PriceWidths& widths, const std::vector<LineWidth>& lineWidths) {
    const auto usual = [&](qsizetype LineWidth::*count) {
        std::map<qsizetype, int> rowsOf;
        for (const LineWidth& l : lineWidths)
            if (l.row) ++rowsOf[l.*count];
        qsizetype n = 0;
        int most = 0;
        for (const auto& [width, rows] : rowsOf)
            if (rows > most) n = width, most = rows;
        return n;
    };
    const qsizetype usualFields = usual(&LineWidth::fields), usualFilled = usual(&LineWidth::filled);
    if (usualFields == 0) return;
    for (const LineWidth& l : lineWidths) {
        if (l.filled <= usualFilled) continue;
        const Line x{l.line, SplitFields(lines[l.line - 1])};
        const std::optional<QString> number =
            movedByThousands(layout, x, static_cast<int>(l.filled - usualFilled), day, fileDay, widths);
        if (!number) continue;
        if (l.fields > usualFields)
            refuseLine(l.line, QString("the line has %1 fields where the file's other price rows have %2: a number written"
                                       " with a thousands separator, or a text with a comma, moves every field after it")
                                   .arg(l.fields)
                                   .arg(usualFields));
        refuseLine(l.line, QString("%1 is a number written with a thousands separator, which cuts it into fields and moves"
                                   " every field after it")
                               .arg(*number));
    }
}

QVariantList copyRow(const QString& exchange, const ClosingPriceRow& r) {
    return {r.day,        exchange,          r.contractName, r.instrument, r.expiry,
            r.strikePrice, r.optionType, r.closingPrice};
}

void storeRows(Session& s, const QString& exchange, const std::vector<ClosingPriceRow>& rows) {
    std::vector<QVariantList> copy;
    copy.reserve(rows.size());
    for (const ClosingPriceRow& row : rows) copy.push_back(copyRow(exchange, row));
    s.con3.copyIn(s.table("CODAILYPRICE"),
                  {"WDATE", "EXCHANGE", "CONTNAME", "INSTRUMENT", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE", "CLOSPRICE"},
                  copy);
}

// What the layout does to the day once its rows are stored.
void finishDay(Session& s, const PriceImportRequest& r, const PriceLayout& layout) {
    // The nameless and doubled rows were left out before the rows were stored.
    DeriveSettlementPrices(s, r.exchange, r.day, layout.settlement);
}

bool tellWhenLocked(Session& s, const PriceImportRequest& r) {
    if (!DataLocked(s, r.day, s.LoginUserId, r.exchange)) return false;
    s.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
    return true;
}

// The file's text as read in its code page.
std::optional<QString> readText(Session& s, const QString& path) {
    QByteArray bytes;
    try {
        bytes = ReadImportFile(path);
    } catch (const std::runtime_error& e) {
        s.ui().message(QString::fromStdString(e.what()), "Error", MsgIcon::Critical);
        return std::nullopt;
    }
    // Without the bytes 0x80 to 0x9F the code page is Latin-1, which Qt decodes many times faster.
    const bool latin1 = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
    });
    return latin1 ? QString::fromLatin1(bytes) : fromWindows1252(bytes);
}


// A day's price key, as the database compares it: the contract, its strike as a number and its option type.
QString priceKey(const ClosingPriceRow& r) {
    const std::optional<Decimal> strike = Decimal::parse(r.strikePrice);
    return r.contractName + '|' + (strike ? strike->toExactText() : r.strikePrice) + '|' + r.optionType;
}

// The rows as the day will hold them: the layout's nameless rows and, when asked, its doubled contracts left out
// before they are stored, since the day's key admits each contract once. A contract the file lists again at
// the same price is stored once; at another price it refuses the file, naming it.
std::optional<QString> keepStorableRows(const PriceImportRequest& r, const PriceLayout& layout,
                                        std::vector<ClosingPriceRow>& rows) {
    if (layout.removesNameless)
        std::erase_if(rows, [](const ClosingPriceRow& row) { return row.contractName.size() < 16; });
    QHash<QString, int> seen;
    for (const ClosingPriceRow& row : rows) ++seen[priceKey(row)];
    if (layout.readsDoubleClosingPrice && r.doubleClosingPrice) {
        std::erase_if(rows, [&](const ClosingPriceRow& row) { return seen.value(priceKey(row)) > 1; });
        return std::nullopt;
    }
    QHash<QString, std::optional<Decimal>> first;
    std::vector<ClosingPriceRow> kept;
    kept.reserve(rows.size());
    for (ClosingPriceRow& row : rows) {
        const QString key = priceKey(row);
        const std::optional<Decimal> price = Decimal::parse(row.closingPrice);
        const auto known = first.constFind(key);
        if (known == first.constEnd()) {
            first.insert(key, price);
            kept.push_back(std::move(row));
        } else if (*known != price) {
            return "The file gives the contract " + row.contractName + " (strike " + row.strikePrice + ", " +
                   row.optionType + ") more than one closing price. Nothing was imported.";
        }
    }
    rows = std::move(kept);
    return std::nullopt;
}

// How a run under the day's lock ended, said to be shown once the lock is let go.
ImportOutcome ended(PendingMessages& said, ImportOutcome outcome, const QString& text, const QString& caption,
                    MsgIcon icon) {
    said.say(text, caption, icon);
    return outcome;
}

ImportOutcome dayInUse(PendingMessages& said, const DayLock& day) {
    return ended(said, ImportOutcome::Refused, day.refusal(), "Message", MsgIcon::Information);
}
ImportOutcome dataLocked(PendingMessages& said) {
    return ended(said, ImportOutcome::Refused, kDataLockedMessage, "Validate", MsgIcon::Critical);
}

}  // namespace

PriceReader ChooseReader(const QString& exchange, bool eosTicked, bool webSiteTicked) {
    if (exchange == "BFX") return PriceReader::BFXIMPORT;
    if (exchange == "CME") return PriceReader::custom;
    if (eosTicked) return PriceReader::MCXNEWIMP;
    if (webSiteTicked) return PriceReader::webimp;
    return PriceReader::MCXImport;
}

CountShownIn CountBoxOf(PriceReader reader) { return layoutOf(reader).count; }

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
                        const std::function<void(int)>& rowRead, const PriceWidths& widths) {
    return ReadPriceFile(reader, QList<QStringView>(lines.begin(), lines.end()), day, rowRead, widths);
}

PriceFile ReadPriceFile(PriceReader reader, const QList<QStringView>& lines, const QDate& day,
                        const std::function<void(int)>& rowRead, const PriceWidths& widths) {
    const PriceLayout& layout = layoutOf(reader);
    PriceFile file;
    try {
        if (lines.isEmpty() || std::all_of(lines.begin(), lines.end(), [](QStringView l) { return l.trimmed().isEmpty(); }))
            throw FileRefusal{"The file is empty. Nothing was imported."};
        file.rows.reserve(static_cast<size_t>(lines.size()));
        int first = 0;
        QDate fileDay;
        if (layout.dateLine != DateLine::None) {
            fileDay = checkDateLine(layout, lines[0], day, file);
            first = 1;
        }
        std::vector<LineWidth> lineWidths;
        lineWidths.reserve(static_cast<size_t>(lines.size()));
        // A row the sheet left empty, saved as its separators alone or as blanks, holds no price.
        const auto holdsNothing = [](QStringView l) {
            return std::all_of(l.begin(), l.end(), [](QChar c) { return c.isSpace() || c == u',' || c == u'"'; });
        };
        for (int i = first; i < lines.size(); ++i) {
            if (holdsNothing(lines[i])) continue;
            const Line x{i + 1, SplitFields(lines[i])};
            std::optional<ClosingPriceRow> row = priceRow(layout, x, day, fileDay, widths);
            lineWidths.push_back({x.number, x.f.size(), filledFields(x.f), row.has_value()});
            if (!row) continue;
            file.rows.push_back(std::move(*row));
            if (rowRead) rowRead(static_cast<int>(file.rows.size()));
        }
        refuseMovedRows(layout, lines, day, fileDay, widths, lineWidths);
    } catch (const FileRefusal& refusal) {
        file.rows.clear();
        file.refusal = refusal.text;
    }
    return file;
}

ImportOutcome ImportClosingPrices(Session& s, const PriceImportRequest& r, const std::function<void(int)>& rowRead) {
    const PriceLayout& layout = layoutOf(r.reader);
    if (r.deletePrevious && layout.readsDeletePrevious) {
        PendingMessages said;
        const ImportOutcome outcome = [&] {
            const DayLock day(s, DayUse::Prices, r.exchange, r.day, r.day, "Closing Price Import");
            if (!day.held()) return dayInUse(said, day);
            // Under the day's lock, which a change of the lock date takes too.
            if (DataLocked(s, r.day, s.LoginUserId, r.exchange)) return dataLocked(said);
            DeleteClosingPrices(s, r.exchange, r.day);
            return ended(said, ImportOutcome::Deleted, "Closing Rates Successfully Deleted", "Information",
                         MsgIcon::Information);
        }();
        said.show(s.ui());
        return outcome;
    }
    if (r.path.trimmed().isEmpty()) {
        s.ui().message("Path Do Not Left Blank", "Message", MsgIcon::Information);
        return ImportOutcome::Refused;
    }
    const std::optional<QString> text = readText(s, r.path);
    if (!text) return ImportOutcome::Refused;
    const QHash<QString, ColumnWidth> columns = ColumnWidths(s, "CODAILYPRICE");
    HeldCharacters held(s.con3);
    PriceWidths widths{columns.value("CLOSPRICE").wholeDigits, columns.value("STRIKEPRICE").wholeDigits,
                       columns.value("CONTNAME").characters, columns.value("OPTIONTYPE").characters,
                       ColumnWidths(s, "COSYMBOLCLOSPRICE").value("SYMBOL").characters};
    if (!held.holdsAll()) widths.unheld = [&held](const QString& text) { return held.refusal(text); };
    PriceFile file = ReadPriceFile(r.reader, TextLines(*text), r.day, rowRead, widths);
    if (file.refusal.isEmpty())
        if (const std::optional<QString> doubled = keepStorableRows(r, layout, file.rows)) file.refusal = *doubled;
    // Another exchange's or layout's file reads as lines without prices: stored, it would clear the day for nothing.
    if (file.refusal.isEmpty() && file.rows.empty())
        file.refusal = "No line of the file holds a closing price this file type imports. Nothing was imported.";
    if (!file.refusal.isEmpty()) {
        s.ui().message(file.refusal, "Error", MsgIcon::Critical);
        return ImportOutcome::Refused;
    }
    if (tellWhenLocked(s, r)) return ImportOutcome::Refused;

    // Asked before anything is held, then the day's prices are this import's alone until it ends.
    const bool reimport = DayHasPrices(s, r.exchange, r.day);
    if (reimport && !s.ui().question("Rates Already Imported! Want to Reimport?", "Confirm"))
        return ImportOutcome::NotReimported;
    PendingMessages said;
    const ImportOutcome outcome = [&] {
        const DayLock day(s, DayUse::Prices, r.exchange, r.day, r.day, "Closing Price Import");
        if (!day.held()) return dayInUse(said, day);
        // Once more under the day's lock: the lock date may have been moved over the day while the question stood.
        if (DataLocked(s, r.day, s.LoginUserId, r.exchange)) return dataLocked(said);
        Transaction transaction(s.con3);
        if (DayHasPrices(s, r.exchange, r.day)) {
            if (!reimport)
                return ended(said, ImportOutcome::Refused,
                             "Another user has imported the closing prices of this day meanwhile. Import again to"
                             " replace them.",
                             "Message", MsgIcon::Information);
            ClearPriceDay(s, r.exchange, r.day);
        }
        storeRows(s, r.exchange, file.rows);
        try {
            finishDay(s, r, layout);
        } catch (const SettlementConflict& conflict) {
            return ended(said, ImportOutcome::Refused,
                         "The closing prices of " + conflict.symbol() +
                             " expiring on this day differ, so its settlement price is not known. Nothing was"
                             " imported.",
                         "Error", MsgIcon::Critical);
        }
        transaction.commit();
        return ended(said, ImportOutcome::Imported, layout.doneText, layout.doneCaption, layout.doneIcon);
    }();
    said.show(s.ui());
    return outcome;
}

}  // namespace tarvex
