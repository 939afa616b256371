#include "platform/heap_settings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace tarvex {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
// Each thread's heap grown 64 MiB at a time: in small steps, threads filling memory side by side wait on one
// another for every step. Memory freed at the top of a heap is kept for the next report up to 512 MiB: handed
// back at once, it is faulted in and cleared again by the next read of the same size, which took longer than
// reading the rows. Huge pages are not asked for: on a virtual machine each fresh 2 MiB page took the host
// longer to clear than the work done in it (a day's trade import ran twice as long with them).
constexpr const char* kHeapSettings = "glibc.malloc.top_pad=67108864:glibc.malloc.trim_threshold=536870912";
// The C library's settings as they were before the restart; kUnset when there were none.
constexpr const char* kSaved = "TARVEX_GLIBC_TUNABLES_BEFORE";
constexpr const char* kUnset = "-";

void restoreTunables(const char* saved) {
    if (std::strcmp(saved, kUnset) == 0)
        unsetenv(kTunables);
    else
        setenv(kTunables, saved, 1);
    unsetenv(kSaved);
}

}  // namespace

void SetUpHeap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    if (const char* saved = std::getenv(kSaved)) {
        const std::string before = saved;
        restoreTunables(before.c_str());
        return;
    }
    const char* off = std::getenv("TARVEX_HEAP_SETTINGS");
    if (off && std::strcmp(off, "0") == 0) return;
    const char* current = std::getenv(kTunables);
    if (current && std::strstr(current, "glibc.malloc.")) return;  // the caller chose
    const std::string before = current ? current : kUnset;
    const std::string tunables = current && *current ? std::string(current) + ":" + kHeapSettings : kHeapSettings;
    setenv(kSaved, before.c_str(), 1);
    setenv(kTunables, tunables.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not restarted: the program goes on as it was started.
    restoreTunables(before.c_str());
#else
    (void)argv;
#endif
}

}  // namespace tarvex
