/*
 * Turns the text fields of a trade line into numbers, dates, sides and times, and holds the one
 * parser that several comma-separated exchange layouts can share by passing their own columns and
 * date forms. The field functions that take an error list append a message when the text does not
 * fit and return a default value, so a parser carries on and gathers the errors of several fields
 * in one pass. A value in a leg therefore counts only if the line's error list stayed empty.
 * parseCsvFilePositions checks the line's length before it reads by column, and a long enough line
 * of another instrument type gives neither leg nor error.
 */
#include "trades/readers/readers.h"

#include "common/entry_helpers.h"
#include "trades/trade_book.h"

#include <algorithm>
#include <stdexcept>

namespace tarvex::trades::readers {

// The pointers address constants defined in the readers' own files, so the caller owns nothing.
// Taking an address does not read the record, so the order in which those files' constants are
// initialised does not matter here.
std::vector<const Reader*> All() { return {&mcximportCSV, &mcximportTXT, &NcdeximportTXT, &ncdexdirectimportCSV, &newcsvimp,
                                                &newcsv, &mcxnewimptxt, &bfxcsvimp,
                                                &custom}; }

// The index counts from 0 and the message from 1: index 5 on a line of five fields reports field 6
// as missing. Only the upper bound is tested, so the index must not be negative.
QString field(const QStringList& fields, int index, QStringList& errors) {
    if (index < fields.size()) return fields[index];
    const QString missing = QString("the line has %1 fields, field %2 is missing").arg(fields.size()).arg(index + 1);
    // A short line read at several missing places in a row reports just the first of them, since
    // the last message then already starts with "the line has".
    if (!errors.contains(missing) && (errors.isEmpty() || !errors.last().startsWith("the line has")))
        errors << missing;
    return {};
}

namespace {

Decimal number(const QString& text, const char* what, SignRule sign, QStringList& errors) {
    if (const auto n = ReadStrictNumber(text, sign)) return *n;
    // Text that ExactNumber accepts was refused for its sign alone, so "-5" gets the message about
    // the sign and "5x" the one about not being a number.
    if (sign == SignRule::None && ExactNumber(text))
        errors << QString("%1 \"%2\" is negative or signed").arg(what, text);
    else
        errors << QString("%1 \"%2\" is not a number").arg(what, text);
    return {};
}

}  // namespace

Decimal price(const QString& text, const char* what, QStringList& errors) {
    return number(text, what, SignRule::None, errors);
}

Decimal quantity(const QString& text, QStringList& errors, const char* what) {
    return number(text, what, SignRule::None, errors);
}

Decimal wholeQuantity(const QString& text, QStringList& errors) {
    // The list may already hold messages of earlier fields, so its growth, not its being
    // non-empty, shows that this text could not be read.
    const qsizetype before = errors.size();
    const Decimal n = quantity(text, errors);
    // 1.5 rounds to 2, differs from itself rounded and is refused; 2 stays 2 and passes.
    if (errors.size() == before && n.rounded(0, RoundingMode::HalfEven) != n)
        errors << QString("quantity \"%1\" is not a whole number").arg(text);
    return n;
}

Decimal signedQuantity(const QString& text, QStringList& errors) {
    return number(text, "quantity", SignRule::Allowed, errors);
}

// The text is compared exactly, without trimming. False is also the answer for an unknown side, so
// only the added error tells that case from a sale.
bool purchase(const QString& text, QStringView buy, QStringView sell, QStringList& errors) {
    if (text == buy) return true;
    if (text != sell) errors << QString("side \"%1\" is neither \"%2\" nor \"%3\"").arg(text, buy, sell);
    return false;
}

// The letter's case counts: "BUY" and "B" are purchases, while "buy" is an error.
bool purchaseByFirstLetter(const QString& text, QStringList& errors) {
    if (text.startsWith('B')) return true;
    if (!text.startsWith('S')) errors << QString("side \"%1\" is neither \"B...\" nor \"S...\"").arg(text);
    return false;
}

QString tradeNumber(const QString& text, QStringList& errors) {
    if (const auto n = WholeNumberText(text)) return *n;
    errors << QString("trade number \"%1\" is not a whole number").arg(text);
    return {};
}

QDate date(const QString& text, DateMask mask, const char* what, QStringList& errors) {
    if (const auto d = ParseFileDate(text, mask)) return *d;
    errors << QString("%1 \"%2\" is not a date").arg(what, text);
    return {};
}

std::optional<QDate> layoutDate(const QString& text, DateMask mask) {
    // The database reads "DD-MM-YYYY" with the month by number or by name: 05-03-2010 and 05-Mar-2010 alike.
    if (mask == DateMask::DD_MM_YYYY) return ParseLenientDate(text, true, true);
    return ParseFileDate(text, mask);
}

QDate layoutDate(const QString& text, DateMask mask, const char* what, QStringList& errors) {
    if (const auto d = layoutDate(text, mask)) return *d;
    errors << QString("%1 \"%2\" is not a date").arg(what, text);
    return {};
}

namespace {

// Where the time begins: after the blank that follows the date's four-digit year, within the 11 characters the date
// is read from; else after the 12th character.
qsizetype timeStart(const QString& field) {
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Starting at 4 leaves room for the four characters tested before the blank. In "5 JAN 2010
    // 10:15:32" the blank at index 5 follows " JAN" and is passed over; the one at index 10
    // follows "2010" and is taken.
    for (qsizetype p = 4; p < field.size() && p <= 11; ++p)
        if (field[p].isSpace() && std::all_of(field.begin() + p - 4, field.begin() + p, digit)) return p;
    return 12;
}

}  // namespace

void takeTradeTime(PreTrade& t, const QString& dateTime) {
    const qsizetype from = timeStart(dateTime);
    t.row.tradeTime = dateTime.mid(from).trimmed();
    // A time after a blank in the 12th character, or after the 12th character, is where it was read before.
    if (from >= 11) return;
    // For "15-01-2010 10:15:32" the time starts at the blank at index 10 and reads "10:15:32",
    // while the cut at 12 gives "0:15:32", which is kept as earlierTime. With two blanks after
    // that date both cuts agree and nothing is kept.
    QString earlier = dateTime.mid(12).trimmed();
    if (earlier != t.row.tradeTime) t.earlierTime = std::move(earlier);
}

ParsedLine parseCsvFilePositions(const QStringList& f, const CsvFilePositions& form) {
    const CsvFileColumns& at = form.columns;
    ParsedLine out;
    if (f.size() < at.lineFields) {
        out.errors << QString("the line has %1 fields, a trade line at least %2").arg(f.size()).arg(at.lineFields);
        return out;
    }
    // Read before the instrument type is tested, so a line that gives no leg can still report its
    // date. An unreadable date leaves fileDate empty and adds no error at this point.
    if (f.size() > at.dateTime) out.fileDate = layoutDate(f[at.dateTime].left(11), form.fileDate);
    if (f[at.instrumentType] != "FUTCOM") return out;
    // futuresFields must exceed the highest column read below, as these are read without a further
    // bounds test: in kCsvFileColumns 26 fields cover ctclId at index 25.
    if (f.size() < at.futuresFields) {
        out.errors << QString("the line has %1 fields, a futures line %2").arg(f.size()).arg(at.futuresFields);
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[at.tradeNo], out.errors);
    r.instrumentType = f[at.instrumentType];
    r.symbol = f[at.symbol].trimmed();
    r.expiryDate = layoutDate(f[at.expiry].trimmed(), form.expiry, "expiry date", out.errors);
    r.securityName = form.nameFromTheFields ? f[at.instrumentType] + f[at.symbol].trimmed() + f[at.expiry].trimmed()
                                            : TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.tmid = f[at.terminal].trimmed();
    r.userId = f[at.user].trimmed();
    // The filter's code keeps the field as written, blanks included, unlike userId.
    t.filterCode = f[at.user];
    r.qty = SignedQuantity(wholeQuantity(f[at.quantity], out.errors), purchase(f[at.side], u"1", u"2", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[at.price], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[at.client].trimmed();
    r.clientCode = r.orgClientId;
    // The line's date is read whichever date the trade takes: the file's date above, read from the same text.
    const QString& dateTime = f[at.dateTime];
    // The second reading runs only when the first found no date, and then adds the "trade date"
    // error, even for a layout that does not take its trade date from the line.
    const QDate lineDate =
        out.fileDate ? *out.fileDate : layoutDate(dateTime.left(11), form.fileDate, "trade date", out.errors);
    if (form.tradeDateOfTheLine) r.tradeDate = lineDate;
    takeTradeTime(t, dateTime);
    r.orderNo = orderNumber(f[at.orderNo], out.errors);
    r.ctclId = ctclId(f[at.ctclId]);
    out.legs.push_back(std::move(t));
    return out;
}

namespace {

// A field of digits alone, as nearly every line writes its numbers, read without the general scan; nothing for
// anything else, which the general reading takes.
std::optional<Decimal> plainDigits(QStringView text) {
    // Eighteen digits fit a long long, whose largest value has nineteen, so the sum below cannot
    // overflow. Longer text goes to the general reading.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return Decimal::fromInteger(value);
}

}  // namespace

// Tries plain digits first, then an empty field, then the strict reading of the trimmed text. What
// is left is an error, and the two messages tell a number that is too long from text that is no
// number.
std::optional<Decimal> orderNumber(const QString& text, QStringList& errors) {
    if (auto digits = plainDigits(text)) return digits;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (const auto n = ReadStrictNumber(trimmed, SignRule::None)) return n;
    // Its leading digits would make two orders one, and the duplicate test would drop the second order's trade.
    const bool digits = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
    // More than one point makes it no number: "12.34.5" falls to the other message.
    if (digits && trimmed.count(u'.') <= 1)
        errors << QString("order number \"%1\" has more digits than ORDERNO holds").arg(trimmed);
    else
        errors << QString("order number \"%1\" is not a number").arg(trimmed);
    return std::nullopt;
}

void refuseCommaInQuotes(const QStringList& raw, QStringList& errors) {
    // An odd count of quotes means that the value was not closed before the comma: "1,100.50" in
    // quotes leaves one quote in each of its two pieces. The last field is not tested, as no piece
    // follows it.
    for (qsizetype i = 0; i + 1 < raw.size(); ++i)
        if (raw[i].count(u'"') % 2 == 1) {
            errors << QString("field %1 holds a quoted value with a comma (%2,%3), so the line's fields cannot be told apart")
                          .arg(i + 1).arg(raw[i], raw[i + 1]);
            // Stops at the first cut, since the piece that closes the value also has an odd count
            // and would be reported as a second one.
            return;
        }
}

QString ctclId(const QString& text) {
    const std::optional<Decimal> digits = plainDigits(text);
    // Up to 18 plain digits are decided without the general reading, so "000" becomes "0" while
    // "0012" keeps its leading zeros.
    if (digits ? digits->isZero() : LeadingNumber(text).isZero()) return QStringLiteral("0");
    return text.trimmed();
}

}  // namespace tarvex::trades::readers
