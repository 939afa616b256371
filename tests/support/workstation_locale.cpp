/*
 * Switches one locale category and restores it at the end of the scope.
 */
#include "support/workstation_locale.h"

#include <clocale>

namespace tarvex::test {

// A null name only asks for the current locale; the answer is copied because later setlocale calls
// may overwrite it.
WorkstationLocale::WorkstationLocale(int category, std::initializer_list<const char*> names)
    : category_(category), before_(std::setlocale(category, nullptr)) {
    for (const char* name : names)
        if (std::setlocale(category, name)) {
            active_ = true;
            return;
        }
}

WorkstationLocale::~WorkstationLocale() { std::setlocale(category_, before_.c_str()); }

}  // namespace tarvex::test
