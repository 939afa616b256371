/*
 * Turns one bank's section of the cheque layout into printed text by reading its lines from top to
 * bottom and sending each instruction's output to a FormWriter. The two lines of words and figures
 * are composed apart, so their widths do not depend on the layout. Nothing is saved here: the
 * caller may collect several cheques in one writer.
 */
#include "accounts/cheque_layout.h"

#include "common/entry_helpers.h"
#include "common/form_writer.h"

namespace tarvex {

namespace {

constexpr int kBreakAt = 60;
constexpr int kFirstLineWords = 41;
constexpr int kMoreWords = 100;

int operand(const QString& line) {
    // Takes characters 3 to 5 only: "BL 12" gives 12, "SP140" gives 140, and a fraction is cut
    // off.
    const Decimal n = Val(line.mid(2, 3)).rounded(0, RoundingMode::Truncate);
    return n.isNegative() ? 0 : static_cast<int>(n.toInteger());
}

}  // namespace

QStringList WordsAndFiguresLines(const QString& words, const QString& amount) {
    const QString figures = " ***" + amount + "***";
    // 60 characters give 41 plus " -" and then the other 19, padded to 130 so that the figures
    // keep their column.
    if (words.size() >= kBreakAt)
        return {words.left(kFirstLineWords) + " -",
                QString(10, ' ') + words.mid(kFirstLineWords, kMoreWords).leftJustified(130, ' ') + figures};
    return {words, QString(140, ' ') + figures};
}

bool WriteChequeFromLayout(FormWriter& out, const QStringList& layoutLines, const QString& bankCode,
                           const ChequeFace& cheque) {
    const qsizetype opening = layoutLines.indexOf(bankCode + "{");
    if (opening < 0) return false;
    for (qsizetype i = opening + 1; i < layoutLines.size() && layoutLines[i] != "}"; ++i) {
        const QString& line = layoutLines[i];
        const QString code = line.left(2);
        if (code == "BL") {
            out.endLine(operand(line));
        } else if (code == "SP") {
            out.skip(operand(line));
        } else if (code == "LF") {
            out.endLine();
        } else if (code == "DT") {
            out.text(cheque.date);
        } else if (code == "NA") {
            out.text(cheque.payee);
            out.endLine();
        } else if (code == "WO") {
            for (const QString& part : WordsAndFiguresLines(cheque.words, cheque.amount)) {
                out.text(part);
                out.endLine();
            }
        }
    }
    return true;
}

}  // namespace tarvex
