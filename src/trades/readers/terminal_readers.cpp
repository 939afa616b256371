#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

std::vector<const Reader*> TerminalReaders() { return {&eosimp}; }

}  // namespace tarvex::trades::readers
