#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

std::vector<const Reader*> TerminalReaders() { return {&eosimp, &WMIT}; }

}  // namespace tarvex::trades::readers
