/*
 * Turns one band of a layout, with a table row and the totals in reach, into printed lines: each
 * field becomes a cell holding its typed value and, beside it, the text that fits its width.
 * readNumbers asks the renderer for columns while the renderer keeps a reference to its Numbers,
 * so the numbers must be filled before a band that prints them is rendered. Fields are recognised
 * by their address, so the layout must stay in place for the renderer's lifetime. The memo of last
 * values changes inside const methods, so two threads cannot share a renderer.
 */
#include "platform/report/band_renderer.h"

#include <algorithm>
#include <stdexcept>

namespace tarvex::report::detail {

void layoutFault(const QString& text) { throw std::invalid_argument(text.toStdString()); }

namespace {

// Null means the context has no totals of that scope, and cellOf then prints zero. The field's
// group name matters for GroupRunning alone; for Group the caller has already chosen which group's
// totals the context holds.
const Totals* totalsFor(const Field& f, const Context& c, const Layout& layout) {
    switch (f.scope) {
        case SumScope::Group: return c.group;
        case SumScope::Page: return c.page;
        case SumScope::Report: return c.report;
        case SumScope::Running: return c.running;
        case SumScope::GroupRunning: {
            const int level = groupLevel(layout, f.group);
            if (!c.groupRunning || level < 0) return nullptr;
            return &(*c.groupRunning)[static_cast<size_t>(level)];
        }
    }
    return nullptr;
}

// The value keeps the number unrounded, and rounding touches the text alone. Auto takes its places
// from the number itself: 12.5 has one, so with leastPlaces 2 it prints as 12.50.
void setNumber(CellValue& v, const Decimal& d, const Format& format) {
    v.kind = CellValue::Kind::Number;
    v.number = d;
    v.grouping = format.grouping;
    v.drCr = format.drCr;
    if (format.kind == Format::Kind::Auto) {
        v.text = d.toExactText();
        const qsizetype point = v.text.indexOf(QLatin1Char('.'));
        v.places = std::max(format.leastPlaces, point < 0 ? 0 : static_cast<int>(v.text.size() - point - 1));
    } else {
        v.places = format.places;
    }
    // Tested after rounding, so 0.004 at two places is blank too.
    if (format.blankWhenZero && d.isZeroAt(v.places)) {
        v.text = QStringLiteral("");
    } else if (format.drCr) {
        // The mark is chosen from the rounded number, so -0.004 at two places gets no Dr. Zero
        // gets three blanks, as wide as either mark, which keeps right-aligned amounts in line:
        // -12.5 prints as "12.50 Dr".
        const Decimal shown = d.rounded(v.places, RoundingMode::HalfAwayFromZero);
        const char* mark = shown.isZero() ? "   " : shown.isNegative() ? " Dr" : " Cr";
        v.text = formatNumber(shown.abs(), v.places, v.grouping) + QLatin1String(mark);
    } else {
        v.text = formatNumber(d, v.places, v.grouping);
    }
}

// QDate::toString goes through the locale's formatter for every date; the usual form is written here.
QString dayText(const QDate& day, const QString& format) {
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    // An invalid date leaves the year 0 and so takes the toString path, as does a year without
    // exactly four digits, which would not fill the ten characters below.
    if (format != QLatin1String("dd-MM-yyyy") || year < 1000 || year > 9999) return day.toString(format);
    QString out(10, Qt::Uninitialized);
    QChar* c = out.data();
    const auto two = [&c](int n) {
        *c++ = QLatin1Char(static_cast<char>('0' + n / 10));
        *c++ = QLatin1Char(static_cast<char>('0' + n % 10));
    };
    two(dayOfMonth);
    *c++ = QLatin1Char('-');
    two(month);
    *c++ = QLatin1Char('-');
    // The year goes out as two pairs: 2024 gives 20, then 24.
    two(year / 100);
    two(year % 100);
    return out;
}

}  // namespace

// Every field of the layout that reads a column, once.
template <class Fn>
void forEachColumnField(const Layout& layout, Fn&& fn) {
    // Count, page number, text, fill and picture fields are passed over, since they read no
    // column. Two fields may read the same column, and both are visited.
    const auto bandFields = [&fn](const Band& band) {
        for (const Line& line : band.lines)
            for (const Field& f : line.fields)
                if (f.source == Field::Source::Column || f.source == Field::Source::Sum) fn(f);
    };
    for (const Band* band : {&layout.reportHeader, &layout.pageHeader, &layout.detail, &layout.pageFooter,
                             &layout.reportFooter})
        bandFields(*band);
    for (const Group& g : layout.groups)
        for (const Band* band : {&g.header, &g.footer, &g.lastPageBand}) bandFields(*band);
}

BandRenderer::BandRenderer(const ReportTable& table, const Numbers& numbers, const Layout& layout)
    : t_(table), numbers_(numbers), l_(layout) {
    // Addresses are kept, not copies: stateOf later finds a field by the reference that render was
    // given.
    forEachColumnField(l_, [this](const Field& f) { fields_.push_back(&f); });
    // std::less orders unrelated pointers consistently, which the plain operator does not promise;
    // stateOf must search with the same ordering.
    std::sort(fields_.begin(), fields_.end(), std::less<>());
    // Sized after the sort, so that state i belongs to field i.
    states_.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) states_[i].column = t_.columnIndex(fields_[i]->name);
}

// Null for a field that is not one of the layout's own, a copy for instance. Callers then look the
// column up by name and go without the memo.
BandRenderer::FieldState* BandRenderer::stateOf(const Field& f) const {
    const auto found = std::lower_bound(fields_.begin(), fields_.end(), &f, std::less<>());
    return found != fields_.end() && *found == &f ? &states_[static_cast<size_t>(found - fields_.begin())] : nullptr;
}

int BandRenderer::columnOf(const Field& f) const {
    const FieldState* state = stateOf(f);
    return state ? state->column : t_.columnIndex(f.name);
}

// The first group of that name wins, and an empty name matches no group, even an unnamed one.
int groupLevel(const Layout& layout, const QString& name) {
    for (size_t i = 0; i < layout.groups.size(); ++i)
        if (!name.isEmpty() && layout.groups[i].name == name) return static_cast<int>(i);
    return -1;
}

QString fitted(const QString& text, int width, bool number) {
    if (text.size() <= width) return text;
    // A cut number would print a wrong amount: stars show that it does not fit.
    return number ? QString(width, QLatin1Char('*')) : text.left(width);
}

// A number printed at every place it has that does not fit prints at the most places that do, before stars:
// parts of a lot show where there is room, and a large quantity still shows whole as it did at no places.
QString fewerPlaces(const CellValue& v, int width) {
    // Starts one place down because the caller has found the full text too wide. Each try rounds
    // afresh from the number: 1234.5678 without separators in width 7 fails as 1234.568 and fits
    // as 1234.57.
    for (int places = v.places - 1; places >= 0; --places) {
        const QString text = formatNumber(v.number, places, v.grouping);
        if (text.size() <= width) return text;
    }
    return fitted(v.text, width, true);
}

// Slots are given out in the order the fields are met, and the table is then read row by row into
// one flat array in that same order. That lets Totals::add and Numbers::row work by slot without
// knowing the columns.
Numbers readNumbers(const ReportTable& table, const Layout& layout, const BandRenderer& fields) {
    const auto& columns = table.columns();
    Numbers numbers;
    numbers.slotOf.assign(columns.size(), -1);
    std::vector<int> read;  // the columns of the slots
    forEachColumnField(layout, [&](const Field& f) {
        const int c = fields.columnOf(f);
        // A column already given a slot is not read twice. A column of another type gets none,
        // even if a field formats it as a number; setColumnValue converts that one by itself.
        if (c < 0 || columns[static_cast<size_t>(c)].type != ColumnType::Number || numbers.slotOf[static_cast<size_t>(c)] >= 0)
            return;
        numbers.slotOf[static_cast<size_t>(c)] = static_cast<int>(read.size());
        read.push_back(c);
    });
    numbers.width = read.size();
    numbers.values.resize(static_cast<size_t>(table.rowCount()) * numbers.width);
    Decimal* to = numbers.values.data();
    // Both types are tested before the casts, which are valid for a QString only. Comparing in
    // place spares copying the strings.
    const auto sameText = [](const QVariant& a, const QVariant& b) {
        return a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString &&
               *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    };
    for (int i = 0; i < table.rowCount(); ++i)
        for (const int c : read) {
            // The same slot one row up lies exactly width values back: with width 3, slot 1 of row
            // 2 is index 7 and copies index 4.
            const QVariant& v = table.row(i)[c];
            // The text the row before holds too (a client's charges on each of its legs) is read once.
            if (i > 0 && sameText(v, table.row(i - 1)[c])) {
                *to = *(to - numbers.width);
                ++to;
                continue;
            }
            // NULL and blank text come back as 0 and so add nothing to a sum; other unreadable
            // text stops the report, naming the row counted from 1.
            const auto d = Decimal::fromVariant(v);
            if (!d) layoutFault(QStringLiteral("row %1: %2 holds \"%3\", which is no number")
                                    .arg(i + 1).arg(columns[static_cast<size_t>(c)].name, v.toString()));
            *to++ = *d;
        }
    return numbers;
}

// A line without wrapped fields gives one printed line. Otherwise it gives as many as its tallest
// wrapped field has pieces: with pieces of 3 and 2, the third line holds only the first field's
// cell.
std::vector<PrintedLine> BandRenderer::render(const Band& band, const Context& c) const {
    std::vector<PrintedLine> out;
    out.reserve(band.lines.size());
    for (const Line& line : band.lines) {
        std::vector<Cell> cells;
        cells.reserve(line.fields.size());
        for (const Field& f : line.fields) cells.push_back(cellOf(f, c));
        if (std::none_of(line.fields.begin(), line.fields.end(), [](const Field& f) { return f.wrap; })) {
            PrintedLine printed;
            printed.cells = std::move(cells);
            out.push_back(std::move(printed));
            continue;
        }
        std::vector<QStringList> pieces;
        // Starts at 1 so that the line's other cells still print when the wrapped texts yield no
        // pieces.
        size_t height = 1;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Field& f = line.fields[i];
            pieces.push_back(f.wrap ? wrapText(cells[i].value.text, f.width) : QStringList());
            height = std::max(height, static_cast<size_t>(pieces.back().size()));
        }
        for (size_t j = 0; j < height; ++j) {
            PrintedLine printed;
            printed.continuation = j > 0;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (!line.fields[i].wrap) {
                    if (j == 0) printed.cells.push_back(cells[i]);
                    continue;
                }
                if (j >= static_cast<size_t>(pieces[i].size())) continue;
                Cell piece = cells[i];
                piece.text = pieces[i][static_cast<qsizetype>(j)];
                // The whole value stays with the first piece; repeating it would make one field
                // count as several values.
                if (j > 0) piece.value = CellValue();
                printed.cells.push_back(std::move(piece));
            }
            out.push_back(std::move(printed));
        }
    }
    return out;
}

// Two texts result: the value's text is the full one, while the cell's own text is cut, shortened
// or starred to fit the width.
Cell BandRenderer::cellOf(const Field& f, const Context& c) const {
    Cell cell;
    cell.column = f.column;
    cell.width = f.width;
    cell.align = f.align;
    cell.bold = f.bold;
    cell.pageDependent = f.pageDependent();
    CellValue& v = cell.value;
    switch (f.source) {
        case Field::Source::Text:
            v.kind = CellValue::Kind::Text;
            v.text = f.name;
            break;
        case Field::Source::Fill:
            cell.rule = true;
            v.kind = CellValue::Kind::Text;
            v.text = QString(f.width, f.fillChar);
            break;
        case Field::Source::PageNumber:
            // Filled in once the pages are counted.
            v.kind = CellValue::Kind::Text;
            break;
        case Field::Source::Picture:
            cell.picture = f.picture;
            cell.pictureLines = std::max(f.pictureLines, 1);
            break;
        case Field::Source::Sum: {
            const Totals* t = totalsFor(f, c, l_);
            // checkLayout refuses a sum over a missing or non-number column. Without that, a
            // column or slot of -1 would turn into a huge index here.
            const int slot = numbers_.slotOf[static_cast<size_t>(columnOf(f))];
            setNumber(v, t ? t->sums[static_cast<size_t>(slot)] : Decimal(), f.format);
            break;
        }
        case Field::Source::Count: {
            const Totals* t = totalsFor(f, c, l_);
            setNumber(v, Decimal::fromInteger(t ? t->count : 0), f.format);
            break;
        }
        case Field::Source::Column:
            setColumnValue(v, f, c.row);
            break;
    }
    // The order matters. An Auto number gives up decimal places first; other grouped numbers give
    // up their separators, so 12,34,567.89 fits width 10 as 1234567.89. Dr/Cr amounts stay out of
    // fewerPlaces, which would format them again without their mark.
    const bool number = v.kind == CellValue::Kind::Number;
    // Left whole, since render splits the full text into pieces of the field's width.
    if (f.wrap) {
        cell.text = v.text;
    } else if (number && f.format.kind == Format::Kind::Auto && !v.drCr && v.places > 0 && v.text.size() > f.width) {
        cell.text = fewerPlaces(v, f.width);
    } else if (number && v.grouping != Grouping::None && v.text.size() > f.width) {
        // An amount too wide with its separators prints without them before it prints as stars.
        cell.text = fitted(QString(v.text).remove(QLatin1Char(',')), f.width, true);
    } else {
        cell.text = fitted(v.text, f.width, number);
    }
    // Pictures and page numbers have set no text by now; this gives them an empty one that is not
    // null.
    if (cell.text.isNull()) cell.text = QStringLiteral("");
    return cell;
}

void BandRenderer::setColumnValue(CellValue& v, const Field& f, int row) const {
    static const QVariant none;
    FieldState* state = stateOf(f);
    const int index = state ? state->column : t_.columnIndex(f.name);
    // Row -1 reads as NULL, and NULL prints blank whatever the format. A number column thus shows
    // nothing where readNumbers stored 0 for the sums.
    const QVariant& value = row >= 0 ? t_.row(row)[index] : none;
    if (value.isNull() || !value.isValid()) {
        v.text = QStringLiteral("");
        return;
    }
    const ColumnType type = t_.columns()[static_cast<size_t>(index)].type;
    Format::Kind kind = f.format.kind;
    // Only this local kind is resolved from the column's type. The format handed to setNumber
    // still says Auto, so the places still follow the value.
    if (kind == Format::Kind::Auto)
        kind = type == ColumnType::Number ? Format::Kind::Number
               : (type == ColumnType::Date || type == ColumnType::DateTime) ? Format::Kind::Date
                                                                             : Format::Kind::Text;
    switch (kind) {
        case Format::Kind::Number:
            // Number columns were converted by readNumbers; a number format over another column
            // converts here at each row, so bad text there is found only while rendering.
            if (type == ColumnType::Number) {
                const Decimal& d = numbers_.row(row)[numbers_.slotOf[static_cast<size_t>(index)]];
                // Decimals are compared, so 5.0 after 5.00 is a match. The finished value can be
                // reused because a state belongs to one field and hence to one format.
                if (state && state->lastNumber == d) {
                    v = state->lastValue;
                    return;
                }
                setNumber(v, d, f.format);
                if (state) {
                    state->lastNumber = d;
                    state->lastValue = v;
                }
            } else {
                const auto d = Decimal::fromVariant(value);
                if (!d) layoutFault(QStringLiteral("row %1: %2 holds \"%3\", which is no number")
                                        .arg(row + 1).arg(f.name, value.toString()));
                setNumber(v, *d, f.format);
            }
            return;
        case Format::Kind::Date: {
            v.kind = CellValue::Kind::Date;
            v.dateFormat = f.format.dateFormat;
            // A value with a time of day keeps it and bypasses the memo, which compares days only.
            if (value.typeId() == QMetaType::QDateTime) {
                v.date = value.toDateTime();
                v.text = v.date.toString(f.format.dateFormat);
                return;
            }
            // A business date has no time of day and no zone: kept in UTC so no zone is ever looked up.
            const QDate day = value.toDate();
            // The validity test is needed: the remembered day starts out invalid and would equal
            // another invalid day, returning an empty value instead of the source text.
            if (state && day.isValid() && state->lastDay == day) {
                v = state->lastValue;
                return;
            }
            v.date = QDateTime(day, QTime(0, 0), Qt::UTC);
            // A value that yields no date prints as its own text.
            v.text = day.isValid() ? dayText(day, f.format.dateFormat) : value.toString();
            if (state && day.isValid()) {
                state->lastDay = day;
                state->lastValue = v;
            }
            return;
        }
        default:
            v.kind = CellValue::Kind::Text;
            v.text = value.toString();
            return;
    }
}

}  // namespace tarvex::report::detail
