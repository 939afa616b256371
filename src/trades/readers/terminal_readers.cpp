/*
 * Joins the pieces of a terminal's dashed numbers and lists the terminal readers.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

QString reworkedNumber(const QString& text, const char* what, QStringList& errors) {
    // Pieces count from 0, so "A-12-34-56" gives "123456"; a fifth piece would be ignored.
    const std::optional<QString> joined = JoinPieces(text.trimmed(), '-', 1, 3);
    if (!joined) {
        errors << QString("%1 \"%2\" has fewer than four \"-\" pieces").arg(what, text);
        return {};
    }
    if (const auto n = WholeNumberText(*joined)) return *n;
    errors << QString("%1 \"%2\" is not a whole number").arg(what, text);
    return {};
}

std::vector<const Reader*> TerminalReaders() { return {&eosimp, &WMIT, &ttnewcsv, &term, &algo, &wmcomb, &ATMK, &greek, &neo}; }

}  // namespace tarvex::trades::readers
