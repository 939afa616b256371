#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "New Csv-R": the "Csv File" positions, the expiry as dd-mm-yy and the date in field 23 as dd-mm-yyyy; every
// trade takes the window's trade date (set by the pipeline) and its contract name is completed with the expiry.
ParsedLine parse(const QStringList& f) { return parseCsvFilePositions(f, {kCsvFileColumns, DateMask::DD_MM_YYYY, DateMask::DD_MM_YYYY, false, false}); }

// The "Csv File" layout's choices, but a trade already imported is known by its staged key; a line is 26 fields.
ReaderSettings settings() {
    ReaderSettings settings = FileLayoutSettings();
    settings.duplicates = DuplicateTest::StagedKey;
    settings.lines.mostFields = 26;
    return settings;
}

}  // namespace

const Reader newcsv{"newcsv", "New Csv-R", settings(), parse};

}  // namespace tarvex::trades::readers
