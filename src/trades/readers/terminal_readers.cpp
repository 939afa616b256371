#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

std::vector<const Reader*> TerminalReaders() { return {&eosimp, &WMIT, &ttnewcsv}; }

}  // namespace tarvex::trades::readers
