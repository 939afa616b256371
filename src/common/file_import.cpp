#include "common/file_import.h"

#include "common/entry_helpers.h"
#include "platform/strict_number.h"

#include <optional>
#include <stdexcept>

namespace tarvex {

const ImportedLine::Value& ImportedLine::value(const QString& name) const {
    for (size_t i = 0; i < layout_->fields.size(); ++i)
        if (layout_->fields[i].name == name) return values_[i];
    throw std::out_of_range("layout " + layout_->name.toStdString() + " has no field " + name.toStdString());
}

namespace {

// An amount that does not fit the column is refused here, so the database never rounds or overflows it silently.
bool fits(const FieldRule& rule, const Decimal& amount) {
    if (rule.wholeDigits <= 0) return true;
    const Decimal bound = Decimal::fromText(QStringLiteral("1") + QString(rule.wholeDigits, u'0'));
    return amount.rounded(rule.places, RoundingMode::HalfAwayFromZero).abs() < bound;
}

// The value of one field, or the reason the line is refused.
std::optional<QString> readField(const FieldRule& rule, const QString& field, DateMask mask, ImportedLine::Value& out) {
    out.text = rule.length < 0 ? field.mid(rule.from - 1) : field.mid(rule.from - 1, rule.length);
    const auto named = [&](const char* what) {
        return QStringLiteral("field %1 is %2: \"%3\"").arg(rule.field).arg(QLatin1String(what), out.text);
    };
    switch (rule.kind) {
    case FieldKind::Text:
        if (rule.maxLength > 0 && out.text.size() > rule.maxLength)
            return QStringLiteral("field %1 is longer than %2 characters: \"%3\"").arg(rule.field).arg(rule.maxLength).arg(out.text);
        return std::nullopt;
    case FieldKind::Val:
        try {
            out.amount = Val(out.text);
        } catch (const std::overflow_error&) {
            return named("too large");
        }
        break;
    case FieldKind::Amount: {
        if (out.text.trimmed().isEmpty()) break;
        const auto number = ReadStrictNumber(out.text, SignRule::Allowed);
        if (!number) return named("no number");
        out.amount = *number;
        break;
    }
    case FieldKind::Date: {
        const auto date = ParseFileDate(out.text, mask);
        if (!date) return named("no date");
        out.date = *date;
        return std::nullopt;
    }
    }
    if (!fits(rule, out.amount)) return named("too large");
    return std::nullopt;
}

}  // namespace

ParsedFile ParseLines(const FileLayout& layout, const std::vector<DelimitedLine>& lines) {
    ParsedFile parsed;
    parsed.lines.reserve(lines.size());
    for (const DelimitedLine& line : lines) {
        if (line.blank) {
            parsed.refused.push_back({line.number, QStringLiteral("blank line")});
            continue;
        }
        if (line.fields.size() < layout.fewestFields) {
            parsed.refused.push_back(
                {line.number, QStringLiteral("%1 fields, at least %2 expected").arg(line.fields.size()).arg(layout.fewestFields)});
            continue;
        }
        std::vector<ImportedLine::Value> values(layout.fields.size());
        std::optional<QString> reason;
        for (size_t i = 0; i < layout.fields.size() && !reason; ++i) {
            const FieldRule& rule = layout.fields[i];
            const QString field = rule.field <= line.fields.size() ? line.fields[rule.field - 1] : QString();
            reason = readField(rule, field, layout.dateMask, values[i]);
        }
        if (reason) {
            parsed.refused.push_back({line.number, *reason});
            continue;
        }
        parsed.lines.emplace_back(layout, line.number, line.text, std::move(values));
    }
    return parsed;
}

ParsedFile ParseFile(const FileLayout& layout, const QString& path) {
    return ParseLines(layout, ReadDelimitedFile(path, layout.separator, layout.headingLines));
}

QString RefusedLineText(const RefusedLine& refused) {
    return QStringLiteral("Line %1: %2").arg(refused.number).arg(refused.reason);
}

}  // namespace tarvex
