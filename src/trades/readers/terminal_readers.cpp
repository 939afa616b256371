#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

std::vector<const Reader*> TerminalReaders() { return {&eosimp, &WMIT, &ttnewcsv, &term}; }

}  // namespace tarvex::trades::readers
