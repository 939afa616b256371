/*
 * Turns import files into lines and fields, and single fields into numbers and dates, giving
 * nullopt where a text does not fit. A file's bytes are cut into stretches, each stretch into
 * lines, and each line is decoded and split into views that the callback reads before the next
 * line replaces them; the list-returning reader is built on that and copies what it is handed. The
 * date readers cut a text into day, month and year and leave the calendar check to QDate. One
 * helper puts a number cut by thousands separators back together, and the last one quotes a cell
 * for writing.
 */
#include "platform/delimited_file.h"

#include "platform/import_file.h"
#include "platform/text_codec.h"

#include "platform/strict_number.h"

#include <algorithm>

namespace tarvex {

namespace {

// The views point into the caller's text, so that text must outlive them unchanged. Clearing
// rather than replacing the vector lets a long run of lines reuse its storage.
void splitInto(QStringView text, QChar separator, std::vector<QStringView>& fields) {
    fields.clear();
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
        fields.push_back(text.sliced(start, at - start));
        start = at + 1;
    }
    // What follows the last separator is a field even when empty: "a,,b" gives three fields and
    // "a," gives two.
    fields.push_back(text.sliced(start));
}

}  // namespace

void ForEachDelimitedLine(const QString& path, QChar separator, int headingLines,
                          const std::function<void(const DelimitedLineView&)>& each) {
    const QByteArray bytes = ReadImportFile(path);
    // CR, LF and CR LF each end a line, as every other reader of the program's files has it; the lines are found
    // a stretch at a time so that a large file's are never all held at once.
    constexpr qsizetype kStretch = qsizetype(1) << 20;
    std::vector<LineStretch> stretches;
    DelimitedLineView line;
    for (qsizetype begin = 0; begin < bytes.size();) {
        // The tentative end is moved on to a line start, so that no line is divided between two
        // stretches; the last stretch takes what is left.
        const qsizetype end = begin + kStretch >= bytes.size() ? bytes.size() : NextLineStart(bytes, begin + kStretch);
        stretches.clear();
        FindLines(bytes, begin, end, stretches);
        for (const LineStretch& stretch : stretches) {
            // Counted before headings are skipped and kept across stretches, so the number is the
            // line's place in the file.
            ++line.number;
            if (line.number <= headingLines) continue;
            // Replacing the text leaves the previous line's views pointing at nothing valid, so
            // the fields are cleared or refilled below before the callback sees them.
            line.text = fromWindows1252(QByteArrayView(bytes).sliced(stretch.begin, stretch.length));
            line.blank = QStringView(line.text).trimmed().isEmpty();
            // A line of separators alone, such as ",,", is not blank and gives three empty fields;
            // with a tab as separator it trims to nothing and counts as blank.
            if (line.blank) line.fields.clear();
            else splitInto(line.text, separator, line.fields);
            each(line);
        }
        begin = end;
    }
}

std::vector<DelimitedLine> ReadDelimitedFile(const QString& path, QChar separator, int headingLines) {
    std::vector<DelimitedLine> lines;
    ForEachDelimitedLine(path, separator, headingLines, [&](const DelimitedLineView& view) {
        DelimitedLine line;
        line.number = view.number;
        line.blank = view.blank;
        line.text = view.text;
        line.fields.reserve(static_cast<qsizetype>(view.fields.size()));
        // Each field is copied into a string of its own, because the views end with the callback.
        for (const QStringView field : view.fields) line.fields << field.toString();
        lines.push_back(std::move(line));
    });
    return lines;
}

QStringList SplitFields(const QString& line, QChar separator) { return line.split(separator); }

namespace {

// With `least` 0 an empty text passes, which is how "500." is allowed to have no decimals.
bool digitsOf(QStringView t, qsizetype least, qsizetype most) {
    return t.size() >= least && t.size() <= most && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

// The order is fixed: blanks, then one quote, then one sign, so "-16 after an opening quote passes
// and a sign before the quote does not.
bool firstPiece(QStringView t) {
    while (!t.isEmpty() && t.front().isSpace()) t = t.sliced(1);
    if (!t.isEmpty() && t.front() == u'"') t = t.sliced(1);
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) t = t.sliced(1);
    return digitsOf(t, 1, 3);
}

bool lastPiece(QStringView t) {
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    if (!t.isEmpty() && t.back() == u'"') t.chop(1);
    const qsizetype point = t.indexOf(u'.');
    // "500" and "500.25" pass, "50.25" does not: three digits must stand before the point.
    return point < 0 ? digitsOf(t, 3, 3) : digitsOf(t.first(point), 3, 3) && digitsOf(t.sliced(point + 1), 0, t.size());
}

// `tries` bounds the readings of a line holding many short numbers side by side.
std::optional<QString> joinFrom(const QStringList& fields, qsizetype from, int commas, int& tries,
                                const std::function<bool(const QStringList&)>& reads) {
    // Each possible first piece is tried with the shortest number first. With {"16", "500", "1",
    // "250"} and two commas, "16500" is joined and offered; if refused, the recursion goes on
    // behind it with one comma left and offers {"16500", "1250"}. The text returned is that of the
    // number joined last, here "1,250".
    for (qsizetype i = from; i + 1 < fields.size() && tries > 0; ++i) {
        if (!firstPiece(fields[i])) continue;
        for (qsizetype j = i + 1; j < fields.size() && j - i <= commas; ++j) {
            if (lastPiece(fields[j])) {
                QStringList joined = fields.first(i);
                joined << fields.mid(i, j - i + 1).join(QString()) << fields.sliced(j + 1);
                // The recursion shares this count and may have used it up while this loop still
                // runs, so it is checked again before each reading.
                if (--tries < 0) return std::nullopt;
                if (reads(joined)) return fields.mid(i, j - i + 1).join(u',').trimmed();
                if (auto further = joinFrom(joined, i + 1, commas - static_cast<int>(j - i), tries, reads)) return further;
            }
            // A piece that ended a number may also be a middle one: after "16,500" is refused,
            // "16,500,000" can still be tried. Anything but two or three plain digits ends the
            // search from this first piece.
            if (!digitsOf(fields[j], 2, 3)) break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> ThousandsCut(const QStringList& fields, int commas,
                                    const std::function<bool(const QStringList&)>& reads) {
    int tries = 256;
    if (commas <= 0) return std::nullopt;
    return joinFrom(fields, 0, commas, tries, reads);
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!isDigit(c)) return false;
    return true;
}

// There is no check for digits or overflow here; callers pass at most four characters they have
// already tested.
int number(QStringView t) {
    int n = 0;
    for (const QChar c : t) n = n * 10 + (c.unicode() - u'0');
    return n;
}

bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A month by its English name, whole or its first three letters, in any case.
int monthByName(QStringView name) {
    static const char* const months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    for (int m = 0; m < 12; ++m) {
        const QLatin1String full(months[m]);
        if (name.compare(full, Qt::CaseInsensitive) == 0 || name.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// Import file dates take the short form alone, so "JUNE" gives 0 here though monthByName knows it.
int monthOf(QStringView name) { return name.size() == 3 ? monthByName(name) : 0; }

// A year of four digits, or of two read as 20YY.
int yearOf(QStringView digits) {
    // 0 stands for a year that cannot be read, and made() refuses it; "10" gives 2010.
    if (!allDigits(digits) || (digits.size() != 2 && digits.size() != 4)) return 0;
    return digits.size() == 2 ? 2000 + number(digits) : number(digits);
}

// Zero year or month is a failed reading from the helpers; QDate then refuses days the month
// lacks, such as 31 February.
std::optional<QDate> made(int year, int month, QStringView day) {
    if (year == 0 || month == 0 || !allDigits(day) || day.size() > 2) return std::nullopt;
    const QDate d(year, month, number(day));
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

std::optional<Decimal> ExactNumber(const QString& text) { return ReadStrictNumber(text, SignRule::Allowed); }

std::optional<Decimal> UnsignedNumber(const QString& text) { return ReadStrictNumber(text, SignRule::None); }

std::optional<QString> WholeNumberText(const QString& text) {
    QStringView t = QStringView(text).trimmed();
    // The limit counts leading zeros too, as they are dropped afterwards. The result stays text
    // because twenty digits can exceed a 64-bit integer; "000" becomes "0".
    if (!allDigits(t) || t.size() > 20) return std::nullopt;
    while (t.size() > 1 && t[0] == u'0') t = t.mid(1);
    return t.toString();
}

std::optional<QDate> ParseFileDate(const QString& text, DateMask mask) {
    const QStringView t = QStringView(text).trimmed();
    const auto parts = [&](QChar separator) { return t.split(separator); };
    switch (mask) {
    case DateMask::DDMONYYYY: {
        // One or two digits of day, three letters of month, two or four of year.
        qsizetype d = 0;
        while (d < t.size() && isDigit(t[d])) ++d;
        // Three letters and at least two year digits must follow the day: "5FEB10" has one digit
        // of day and just reaches the needed six characters.
        if (d < 1 || d > 2 || t.size() < d + 5) return std::nullopt;
        return made(yearOf(t.mid(d + 3)), monthOf(t.mid(d, 3)), t.left(d));
    }
    case DateMask::DD_MON_YYYY:
    case DateMask::DD_MON_YYYY_D: {
        const auto p = parts(mask == DateMask::DD_MON_YYYY ? u' ' : u'-');
        if (p.size() != 3) return std::nullopt;
        return made(yearOf(p[2]), monthOf(p[1]), p[0]);
    }
    case DateMask::YYYYMMDD:
        if (t.size() != 8 || !allDigits(t)) return std::nullopt;
        return made(number(t.left(4)), number(t.mid(4, 2)), t.mid(6, 2));
    case DateMask::MM_DD_YYYY:
    case DateMask::MM_DD_YYYY_S:
    case DateMask::DD_MM_YYYY:
    case DateMask::DD_MM_YYYY_S: {
        const bool slashes = mask == DateMask::DD_MM_YYYY_S || mask == DateMask::MM_DD_YYYY_S;
        const bool monthFirst = mask == DateMask::MM_DD_YYYY || mask == DateMask::MM_DD_YYYY_S;
        const auto p = parts(slashes ? u'/' : u'-');
        if (p.size() != 3) return std::nullopt;
        const QStringView month = monthFirst ? p[0] : p[1];
        const QStringView day = monthFirst ? p[1] : p[0];
        // made() tests the day but takes the month as a number, so its digits are tested here
        // before number() reads them.
        if (!allDigits(month) || month.size() > 2) return std::nullopt;
        return made(yearOf(p[2]), number(month), day);
    }
    }
    return std::nullopt;
}

std::optional<QDate> ParseLenientDate(QStringView text, bool numericMonth, bool shortYear) {
    const QStringView t = text.trimmed();
    if (numericMonth && t.size() == 8 && std::all_of(t.begin(), t.end(), isDigit)) {
        const QDate d(number(t.mid(4)), number(t.mid(2, 2)), number(t.left(2)));
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    qsizetype i = 0;
    const auto run = [&](bool (*test)(QChar)) {
        const qsizetype from = i;
        while (i < t.size() && test(t[i])) ++i;
        return t.mid(from, i - from);
    };
    const auto separator = [&] {
        // Takes exactly one character, so a doubled separator leaves the second in place and the
        // next run comes back empty.
        if (i >= t.size() || isDigit(t[i]) || isLetter(t[i])) return false;
        ++i;
        return true;
    };
    const QStringView day = run(isDigit);
    const bool afterDay = separator();
    QStringView month = run(isLetter);
    const bool named = !month.isEmpty();
    if (!named) {
        if (!numericMonth || !afterDay) return std::nullopt;
        month = run(isDigit);
    }
    // separator() must be called first: with `named` tested ahead of it, the dash after "FEB" in
    // "05-FEB-2010" would stay unread and the year would be empty.
    if (!separator() && !named) return std::nullopt;
    const QStringView year = run(isDigit);
    // Text left over after the year refuses the whole date; nine letters is the length of
    // "SEPTEMBER".
    if (i != t.size() || day.isEmpty() || day.size() > 2 || month.isEmpty() || month.size() > (named ? 9 : 2))
        return std::nullopt;
    if (year.size() != 4 && !(shortYear && year.size() == 2)) return std::nullopt;
    const int m = named ? monthByName(month) : number(month);
    const QDate d(year.size() == 2 ? 2000 + number(year) : number(year), m, number(day));
    if (m == 0 || !d.isValid()) return std::nullopt;
    return d;
}

QString CsvCell(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) return text;
    return "\"" + QString(text).replace("\"", "\"\"") + "\"";
}

}  // namespace tarvex
