#include "common/refusal.h"

namespace tarvex {

void ShowRefusal(UiPort& ui, const Refusal& refusal) { ui.message(refusal.text, refusal.caption, refusal.icon); }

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

}  // namespace tarvex
