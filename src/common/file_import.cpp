/*
 * Turns delimited lines into typed rows as a FileLayout describes them. ParseLines takes lines
 * already in memory and ParseFile reads them from a path; both feed parseLine, which applies
 * readField to each rule of the layout. A line ends up either in the parsed lines or in the
 * refused ones with its number and a reason, so one bad line does not stop the rest.
 */
#include "common/file_import.h"

#include "common/column_widths.h"
#include "common/entry_helpers.h"
#include "platform/strict_number.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace tarvex {

// Finds the name in the layout, case-sensitively, and returns the value at the same index; this
// relies on parseLine building the values in the layout's order. An unknown name throws instead of
// reading as empty.
const ImportedLine::Value& ImportedLine::value(QAnyStringView name) const {
    for (size_t i = 0; i < layout_->fields.size(); ++i)
        if (QAnyStringView::equal(layout_->fields[i].name, name)) return values_[i];
    throw std::out_of_range("layout " + layout_->name.toStdString() + " has no field " + name.toString().toStdString());
}

namespace {

// An amount that does not fit the column is refused here, so the database never rounds or overflows it silently.
bool fits(const FieldRule& rule, const Decimal& amount) {
    // Rounding comes before the digit count because it can add a digit: with 2 places and 3 whole
    // digits, 999.995 becomes 1000.00 and is refused. A wholeDigits of 0 or less means no limit.
    return rule.wholeDigits <= 0 ||
           HoldsWholeDigits(amount.rounded(rule.places, RoundingMode::HalfAwayFromZero), rule.wholeDigits);
}

// The characters of the field the rule takes; none where the field is shorter.
QStringView taken(const FieldRule& rule, QStringView field) {
    // rule.from counts from 1 and a negative length means to the end. From 3 with length 2 takes
    // "CD" out of "ABCDE"; on "AB" the start is clamped to 2, which leaves nothing.
    const qsizetype from = std::clamp<qsizetype>(rule.from - 1, 0, field.size());
    const qsizetype rest = field.size() - from;
    return field.sliced(from, rule.length < 0 ? rest : std::min<qsizetype>(rule.length, rest));
}

// The value of one field, or the reason the line is refused.
std::optional<QString> readField(const FieldRule& rule, QStringView field, DateMask mask, ImportedLine::Value& out) {
    out.text = taken(rule, field).toString();
    const auto named = [&](const char* what) {
        return QStringLiteral("field %1 is %2: \"%3\"").arg(rule.field).arg(QLatin1String(what), out.text);
    };
    // No reason returned means the value is accepted. Val and Amount break out to the digit check
    // at the end, while Text and Date return from their own case because they set no amount.
    switch (rule.kind) {
    case FileFieldKind::Text:
        // As the trade and price readers take their text: "C001  " is the client C001, and a padded code fits.
        out.text = out.text.trimmed();
        if (rule.maxLength > 0 && out.text.size() > rule.maxLength)
            return QStringLiteral("field %1 is longer than %2 characters: \"%3\"").arg(rule.field).arg(rule.maxLength).arg(out.text);
        return std::nullopt;
    case FileFieldKind::Val:
        try {
            out.amount = Val(out.text);
        } catch (const std::overflow_error&) {
            return named("too large");
        }
        break;
    case FileFieldKind::Amount: {
        // A blank amount is no error: out.amount keeps the value it was created with.
        if (out.text.trimmed().isEmpty()) break;
        const auto number = ReadStrictNumber(out.text, SignRule::Allowed);
        if (!number) return named("no number");
        out.amount = *number;
        break;
    }
    case FileFieldKind::Date: {
        const auto date = ParseFileDate(out.text, mask);
        if (!date) return named("no date");
        out.date = *date;
        return std::nullopt;
    }
    }
    if (!fits(rule, out.amount)) return named("too large");
    return std::nullopt;
}

// One line into the parse: a row, or the line refused with its reason.
void parseLine(const FileLayout& layout, qsizetype number, const QString& text, bool blank,
               const std::vector<QStringView>& fields, ParsedFile& parsed) {
    // Tested before the field count, so that an empty line is reported as blank and not as having
    // too few fields.
    if (blank) {
        parsed.refused.push_back({number, QStringLiteral("blank line")});
        return;
    }
    const auto count = static_cast<qsizetype>(fields.size());
    if (count < layout.fewestFields) {
        parsed.refused.push_back(
            {number, QStringLiteral("%1 fields, at least %2 expected").arg(count).arg(layout.fewestFields)});
        return;
    }
    std::vector<ImportedLine::Value> values(layout.fields.size());
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldRule& rule = layout.fields[i];
        // rule.field counts from 1 and must not be lower. A layout may name fields beyond
        // fewestFields: with 5 required and a rule for field 7, a line of 6 fields passes the
        // count and that rule reads an empty field.
        const QStringView field = rule.field <= count ? fields[static_cast<size_t>(rule.field - 1)] : QStringView();
        // The first field refused ends the line, so a line gives one reason at most and no partly
        // read row is kept.
        if (std::optional<QString> reason = readField(rule, field, layout.dateMask, values[i])) {
            parsed.refused.push_back({number, *reason});
            return;
        }
    }
    parsed.lines.emplace_back(layout, number, text, std::move(values));
}

}  // namespace

ParsedFile ParseLines(const FileLayout& layout, const std::vector<DelimitedLine>& lines) {
    ParsedFile parsed;
    parsed.lines.reserve(lines.size());
    std::vector<QStringView> fields;
    for (const DelimitedLine& line : lines) {
        fields.assign(line.fields.begin(), line.fields.end());
        parseLine(layout, line.number, line.text, line.blank, fields, parsed);
    }
    return parsed;
}

ParsedFile ParseFile(const FileLayout& layout, const QString& path) {
    ParsedFile parsed;
    ForEachDelimitedLine(path, layout.separator, layout.headingLines, [&](const DelimitedLineView& line) {
        parseLine(layout, line.number, line.text, line.blank, line.fields, parsed);
    });
    return parsed;
}

QString RefusedLineText(const RefusedLine& refused) {
    // The reason goes in last because it can quote text from the file: a "%1" in that text would
    // otherwise be taken for a placeholder by the next arg().
    return QStringLiteral("Line %1: %2").arg(refused.number).arg(refused.reason);
}

}  // namespace tarvex
