#include "common/refusal.h"

namespace tarvex {

void ShowRefusal(UiPort& ui, const Refusal& refusal) { ui.message(refusal.text, refusal.caption, refusal.icon); }

QString ListedLines(const QStringList& lines, int shown) {
    QString text;
    for (qsizetype i = 0; i < lines.size() && i < shown; ++i) text += "\n" + lines[i];
    if (lines.size() > shown) text += QString("\n... and %1 more lines").arg(lines.size() - shown);
    return text;
}

}  // namespace tarvex
