/*
 * Lists the sheet and file-layout readers, pointing at constants the caller does not own.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

std::vector<const Reader*> SheetReaders() { return {&Tolmerk_new, &Quorva, &OPEN_NEW, &MANUALCSV, &BTMK, &ndf, &ndfsoft}; }

}  // namespace tarvex::trades::readers
