#pragma once

namespace tarvex {

// A day's import or recalculation fills gigabytes of fresh memory; in small pages that is a fault every 4 KiB,
// which on a virtual machine costs more than the work itself. Where the system gives huge pages to programs that
// ask for them, this restarts the program once with the C library told to ask, and to grow each thread's heap in
// large steps and keep what it frees for reuse (its settings are read only when a program starts), then hands child programs the environment as
// it was. Call it first in main(), before any thread starts. TARVEX_HUGE_PAGES=0 leaves the program as started
// (for valgrind, which does not follow the restart).
void UseHugePageHeap(char** argv);

}  // namespace tarvex
