/*
 * Reads a trade file's bytes, finds its lines and decodes them from Windows-1252, and splits lines
 * and dashed texts into pieces. TradeFileLines keeps the bytes and, for each line, only its place
 * in them, so text is decoded when asked for. The functions that return TextLine values decode
 * every line at once and no longer need the bytes.
 */
#include "trades/tokenizer.h"

#include "common/entry_helpers.h"
#include "platform/import_file.h"
#include "platform/ordered_work.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <stdexcept>

namespace tarvex::trades {

// A large file is cut at line ends into stretches whose lines are found side by side.
TradeFileLines::TradeFileLines(QByteArray bytes) : bytes_(std::move(bytes)) {
    // A stretch is at least 8 MiB and more than an eighth of the file, so there are at most eight.
    // Without the added 1 the rounded-down eighth could leave a ninth; a file of 80 MiB is cut at
    // about every 10 MiB.
    const qsizetype kStretch = std::max<qsizetype>(8 << 20, bytes_.size() / 8 + 1);
    std::vector<qsizetype> cuts{0};
    while (cuts.back() < bytes_.size()) {
        const qsizetype at = cuts.back() + kStretch;
        cuts.push_back(at >= bytes_.size() ? bytes_.size() : NextLineStart(bytes_, at));
    }
    // Each piece of work is one stretch, so begin alone names it. The parts must be appended in
    // the order of the stretches, or lines_ would no longer follow the file.
    OrderedWork<std::vector<Stretch>> finding(cuts.size() - 1, 1, [&](size_t begin, size_t) {
        std::vector<Stretch> part;
        FindLines(bytes_, cuts[begin], cuts[begin + 1], part);
        return part;
    });
    std::vector<Stretch> part;
    while (finding.next(part)) lines_.insert(lines_.end(), part.begin(), part.end());
}

bool TradeFileLines::holdsNothing(size_t i) const {
    const QByteArrayView line = bytes(i);
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '"'; });
}

QString TradeFileLines::text(size_t i) const {
    return fromWindows1252(QByteArrayView(bytes_).sliced(lines_[i].begin, lines_[i].length));
}

namespace {

std::vector<TextLine> decoded(const TradeFileLines& file) {
    std::vector<TextLine> lines(file.size());
    // The vector has its full size beforehand and each piece writes only its own elements, so the
    // pieces need no lock.
    InPieces(file.size(), 20000, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) lines[i] = {file.number(i), file.text(i)};
    });
    return lines;
}

}  // namespace

std::vector<TextLine> SplitTradeText(const QByteArray& bytes) { return decoded(TradeFileLines(bytes)); }

TradeFileLines ReadTradeFileLines(const QString& path) { return TradeFileLines(ReadImportFile(path)); }

std::vector<TextLine> ReadTradeFile(const QString& path) { return decoded(ReadTradeFileLines(path)); }

QStringList SplitQuotedFields(const QString& line) {
    const QStringList pieces = SplitFields(line);
    if (!line.contains(u'"')) return pieces;
    QStringList fields;
    fields.reserve(pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        // A lone quote both starts and ends with one, yet it opens a value; the size test keeps it
        // from counting as closed.
        const bool opens = piece.startsWith(u'"') && (piece.size() == 1 || !piece.endsWith(u'"'));
        qsizetype close = i + 1;
        if (opens)
            while (close < pieces.size() && !pieces[close].endsWith(u'"')) ++close;
        // Without a closing piece the opening one stands as it is, and the pieces after it remain
        // separate fields.
        if (!opens || close == pieces.size()) {
            fields << piece;
            continue;
        }
        // Puts back the commas lost in the split and keeps the quotes that the pieces hold.
        fields << pieces.mid(i, close - i + 1).join(u',');
        i = close;
    }
    return fields;
}

// Counts up to the last field with text; empty fields before it count too, so A, empty, B, empty
// gives 3.
int FilledFields(const QStringList& fields) {
    qsizetype filled = fields.size();
    while (filled > 0 && fields[filled - 1].trimmed().isEmpty()) --filled;
    return static_cast<int>(filled);
}

// A number too large for Val reads as the default Decimal instead of throwing.
Decimal LeadingNumber(const QString& text) {
    try {
        return Val(text);
    } catch (const std::overflow_error&) {
        return Decimal();
    }
}

std::optional<QString> JoinPieces(const QString& text, QChar separator, int from, int to) {
    const QStringList pieces = text.split(separator);
    // Both bounds are inclusive and count from 0, so with to = 3 at least four pieces are needed.
    if (pieces.size() <= to) return std::nullopt;
    return pieces.mid(from, to - from + 1).join(QString());
}

}  // namespace tarvex::trades
