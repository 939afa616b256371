#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The exchange's "Csv File": one trade a line, futures taken, the date and time in field 23 as "DD MON YYYY hh:mm:ss".
ParsedLine parse(const QStringList& f) { return parseCsvFilePositions(f, {DateMask::DD_MON_YYYY, DateMask::DDMONYYYY, true, true}); }

ReaderSettings settings() {
    ReaderSettings s;
    s.progressNumbering = ProgressNumbering::Numbered;
    s.terminalList = TerminalList::Dgcx;
    return s;
}

}  // namespace

const Reader mcximportCSV{"mcximportCSV", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
