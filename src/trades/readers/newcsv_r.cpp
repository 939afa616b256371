#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "New Csv-R": the "Csv File" positions, the expiry as dd-mm-yy and the date in field 23 as dd-mm-yyyy; every
// trade takes the window's trade date (set by the pipeline) and its contract name is completed with the expiry.
ParsedLine parse(const QStringList& f) { return parseCsvFilePositions(f, {DateMask::DD_MM_YYYY, DateMask::DD_MM_YYYY, false, false}); }

ReaderSettings settings() {
    ReaderSettings s;
    s.prefix = StagingPrefix::Fixed;
    s.fixedPrefix = "DGCX";
    s.normaliseCtclIds = false;
    s.proCtclPass = ProCtclPass::RowPrefix;
    s.proCtclChars = 2;
    s.proCodeRows = ProCodeRows::NoMapping;
    s.tradeDateOfTheWindow = true;
    s.listMissingContracts = true;
    return s;
}

}  // namespace

const Reader newcsv{"newcsv", "New Csv-R", settings(), parse};

}  // namespace tarvex::trades::readers
