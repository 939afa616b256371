#pragma once

namespace tarvex {

// A day's import or a run of notes fills gigabytes of fresh memory from several threads. This restarts the
// program once with the C library told to grow each thread's heap in large steps and to keep what it frees for
// reuse (its settings are read only when a program starts), then hands child programs the environment as it was.
// Call it first in main(), before any thread starts. TARVEX_HEAP_SETTINGS=0 leaves the program as started (for
// valgrind, which does not follow the restart).
void SetUpHeap(char** argv);

}  // namespace tarvex
