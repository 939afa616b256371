/*
 * Builds the refusals that work hands back to its window, and shows them. The checks share one
 * convention: nullopt lets the work go on, and a Refusal carries the text, caption, icon and field
 * to the caller, who shows it through ShowRefusal. TellRefused differs in showing its box at once.
 */
#include "common/refusal.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

void ShowRefusal(UiPort& ui, const Refusal& refusal) { ui.message(refusal.text, refusal.caption, refusal.icon); }

bool TellRefused(Session& s, const QString& text) {
    s.ui().message(text, "Validate", MsgIcon::Exclamation);
    return false;
}

Refusal ValidateRefusal(const QString& text, const QString& field, int row, MsgIcon icon) {
    return Refusal{.text = text, .caption = "Validate", .icon = icon, .field = field, .row = row};
}

// With 32 lines and shown = 30, the text holds 30 lines and then "... and 2 more lines". It starts
// with a line break, ready to follow a heading, and is empty for an empty list.
QString ListedLines(const QStringList& lines, int shown) {
    QString text;
    for (qsizetype i = 0; i < lines.size() && i < shown; ++i) text += "\n" + lines[i];
    if (lines.size() > shown) text += QString("\n... and %1 more lines").arg(lines.size() - shown);
    return text;
}

std::optional<Refusal> ReversedPeriod(const QDate& from, const QDate& to, const QString& field) {
    if (!from.isValid() || !to.isValid() || from <= to) return std::nullopt;
    return Refusal{"From Date cannot be after To Date", "Validate", MsgIcon::Information, field};
}

std::optional<Refusal> LongPeriod(const QDate& from, const QDate& to, const QString& field) {
    if (!from.isValid() || !to.isValid()) return std::nullopt;
    // Both end days count: 1 January to 31 December of a leap year is 365 + 1 = 366 and passes. A
    // reversed period gives 0 or less and passes too, so ReversedPeriod has to catch it.
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 366) return std::nullopt;
    return Refusal{QStringLiteral("The range holds %1 days; at most 366 are taken at a time!").arg(days), "Validate",
                   MsgIcon::Information, field};
}

std::optional<Refusal> DayInUse(const DayLock& lock) {
    if (lock.held()) return std::nullopt;
    return Refusal{.text = lock.refusal(), .caption = "Message", .icon = MsgIcon::Information};
}

std::optional<Refusal> OutsideFinancialYear(Session& s, const QDate& date, const QString& box, const QString& field) {
    if (InFinancialYear(s, date)) return std::nullopt;
    return Refusal{box + " should be in Financial Year!", "Validate", MsgIcon::Information, field};
}

std::optional<Refusal> NoAccount(Session& s, const QString& code, const QString& what, const QString& from,
                                 const QString& field) {
    const QString source = from.isEmpty() ? QString() : " (" + from + ")";
    if (code.trimmed().isEmpty())
        return Refusal{what + source + " is Missing!", "Validate", MsgIcon::Information, field};
    // Only the emptiness test trims; the code is looked up as given. KEY SHARE can be held by
    // several postings at once and still lets updates of the row's non-key columns through.
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = $1::text LIMIT 1 FOR KEY SHARE",
                        {code}))
        return std::nullopt;
    return Refusal{what + " " + code + source + " is not in the Account Master!", "Validate", MsgIcon::Information,
                   field};
}

}  // namespace tarvex
