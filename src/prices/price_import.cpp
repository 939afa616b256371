#include "prices/price_import.h"

#include "common/data_lock.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/text_codec.h"
#include "prices/price_tables.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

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
    QStringList f;
};

void needFields(const Line& x, int count) {
    if (x.f.size() < count)
        refuse(x.number, QString("%1 fields where this file needs %2").arg(x.f.size()).arg(count));
}

QDate dateField(const Line& x, int index, const QString& what) {
    const QDate date = ParseFileDate(x.f[index]);
    if (!date.isValid()) refuse(x.number, QString("the %1 \"%2\" is no date").arg(what, x.f[index].trimmed()));
    return date;
}

QString numberField(const Line& x, int index, const QString& what, bool emptyIsZero) {
    const QString text = x.f[index].trimmed();
    if (text.isEmpty() && emptyIsZero) return "0";
    const std::optional<Decimal> number = Decimal::parse(text);
    if (!number) refuse(x.number, QString("the %1 \"%2\" is no number").arg(what, text));
    return number->toSqlText();
}

QString dayText(const QDate& day) { return day.toString("dd-MM-yyyy"); }

QDate tradeDayOf(const Line& x, const QDate& day) {
    const QDate date = dateField(x, 0, "trade date");
    if (date != day) refuse(x.number, QString("its prices are of %1, not of %2").arg(dayText(date), dayText(day)));
    return date;
}

QString expiryText(const QDate& expiry) { return QLocale::c().toString(expiry, "ddMMMyyyy").toUpper(); }

// The MCX and BFX files: the whole contract name from the instrument, symbol and expiry fields.
std::optional<ClosingPriceRow> exchangeFileRow(const Line& x, const QDate& day, bool bfx) {
    needFields(x, 5);
    const QString instrument = x.f[4];
    static const QStringList bfxInstruments{"FUTCOM", "FUTCUR", "FUTIDX"};
    if (bfx ? !bfxInstruments.contains(instrument) : instrument != "FUTCOM") return std::nullopt;
    const int price = bfx ? 14 : 13;
    needFields(x, price + 1);
    ClosingPriceRow row;
    row.day = tradeDayOf(x, day);
    row.strikePrice = numberField(x, 1, "strike price", true);
    row.expiry = dateField(x, 6, "expiry date");
    row.contractName = instrument.trimmed() + x.f[5].trimmed() + expiryText(row.expiry);
    row.closingPrice = numberField(x, price, "closing price", false);
    row.optionType = "FX";
    if (bfx) row.instrument = instrument.trimmed();
    return row;
}

// The EOS file: futures and options, the symbol cut from a field that carries the expiry (and strike) after it.
std::optional<ClosingPriceRow> eosRow(const Line& x, const QDate& day) {
    needFields(x, 6);
    const QString kind = x.f[4].trimmed();
    const QString series = x.f[5].trimmed();
    const bool future = kind == "FUTURES";
    if (!(kind == "OPTION" || (future && series.size() < 18))) return std::nullopt;
    needFields(x, 20);
    ClosingPriceRow row;
    row.instrument = future ? "FUTCOM" : "OPTCOM";
    row.contractName = row.instrument + series.left(std::max<int>(0, series.size() - (future ? 9 : 19)));
    row.day = tradeDayOf(x, day);
    row.expiry = dateField(x, 6, "expiry date");
    row.strikePrice = Val(x.f[7]).toSqlText();
    row.optionType = x.f[8].trimmed().isEmpty() ? QString("FX") : x.f[8].trimmed();
    row.closingPrice = numberField(x, 19, "closing price", false);
    return row;
}

ClosingPriceRow webRow(const Line& x, const QDate& day) {
    needFields(x, 9);
    ClosingPriceRow row;
    row.day = tradeDayOf(x, day);
    row.contractName = "FUTCOM" + x.f[1].trimmed();
    row.expiry = dateField(x, 2, "expiry date");
    row.strikePrice = numberField(x, 4, "strike price", true);
    row.closingPrice = numberField(x, 8, "closing price", false);
    row.optionType = "FX";
    return row;
}

ClosingPriceRow cmeRow(const Line& x, const QDate& fileDay) {
    needFields(x, 4);
    ClosingPriceRow row;
    row.day = fileDay;
    row.contractName = "FUTCOM" + x.f[1].trimmed();
    row.expiry = dateField(x, 2, "expiry date");
    row.closingPrice = numberField(x, 3, "closing price", false);
    row.strikePrice = "0";
    row.optionType = "FX";
    row.instrument = "FUTCOM";
    return row;
}

// The CME date line: day, month and year in digits at characters 1-2, 4-5 and 7-10, anything between.
QDate cmeLineDate(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression digits("^\\d+$");
    if (t.size() < 10) return {};
    const QString d = t.mid(0, 2), m = t.mid(3, 2), y = t.mid(6, 4);
    if (!digits.match(d).hasMatch() || !digits.match(m).hasMatch() || !digits.match(y).hasMatch()) return {};
    return QDate(y.toInt(), m.toInt(), d.toInt());
}

bool hasDateLine(PriceReader reader) {
    return reader == PriceReader::MCXImport || reader == PriceReader::BFXIMPORT || reader == PriceReader::custom;
}

// The date of the first line; the file is refused when it is no date or another day's.
QDate checkDateLine(PriceReader reader, const QString& firstLine, const QDate& day, PriceFile& file) {
    const QString first = SplitFields(firstLine).value(0);
    const QDate date = reader == PriceReader::custom ? cmeLineDate(first) : ParseFileDate(first);
    if (!date.isValid()) refuse(1, QString("the date line begins \"%1\", which is no date").arg(first.trimmed()));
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

void storeRows(Session& s, const QString& exchange, const std::vector<ClosingPriceRow>& rows) {
    std::vector<QVariantList> copy;
    copy.reserve(rows.size());
    for (const ClosingPriceRow& r : rows) copy.push_back(copyRow(exchange, r));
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
            CompleteContractNames(s, r.exchange, r.day);
            RemoveNamelessRows(s, r.exchange, r.day);
            if (r.doubleClosingPrice) RemoveDoubledContracts(s, r.exchange, r.day);
            DeriveSettlementPrices(s, r.exchange, r.day, SettlementSource::FuturesWithOptionCopy);
            break;
        case PriceReader::webimp:
        case PriceReader::custom:
            // The CME day gets its settlement prices like the others, so that its expiry days can be billed.
            CompleteContractNames(s, r.exchange, r.day);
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

// The file's lines as read in its code page, without line ends; a last line end gives no empty line.
std::optional<QStringList> readLines(Session& s, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.ui().message("The file " + path + " cannot be read: " + file.errorString(), "Error", MsgIcon::Critical);
        return std::nullopt;
    }
    QStringList lines = fromWindows1252(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r')) line.chop(1);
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

QStringList SplitFields(const QString& line) { return line.split(','); }

QDate ParseFileDate(const QString& text) {
    static const QRegularExpression form("^(\\d{1,2})([-/. ]?)([A-Za-z]{3}|\\d{1,2})\\2(\\d{4})$");
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const QString month = m.captured(3);
    int monthNumber = 0;
    if (month.at(0).isDigit()) {
        monthNumber = month.toInt();
    } else {
        static const QStringList months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        monthNumber = static_cast<int>(months.indexOf(month.toUpper())) + 1;
    }
    return QDate(m.captured(4).toInt(), monthNumber, m.captured(1).toInt());
}

PriceFile ReadPriceFile(PriceReader reader, const QStringList& lines, const QDate& day,
                        const std::function<void(int)>& rowRead) {
    PriceFile file;
    try {
        if (lines.isEmpty() || std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed().isEmpty(); }))
            throw Refusal{"The file is empty. Nothing was imported."};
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
    const std::optional<QStringList> lines = readLines(s, r.path);
    if (!lines) return ImportOutcome::Refused;
    const PriceFile file = ReadPriceFile(r.reader, *lines, r.day, rowRead);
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
    storeRows(s, r.exchange, file.rows);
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
